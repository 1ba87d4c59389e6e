// The guidance information's area of the vehicle position, as the tests set it.
#include "tests/service/search/AreaDouble.h"

uint32_t g_carArea = 0;
int g_carAreaResult = 0;

int RGP_GetAreaCode(uint32_t* code) {
    if (g_carAreaResult == 0 && code) *code = g_carArea;
    return g_carAreaResult;
}
