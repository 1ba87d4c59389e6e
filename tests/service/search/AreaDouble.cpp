// The guidance side of the search service as the tests set it.
#include "tests/service/search/AreaDouble.h"

#include "Source/TGProxy/UGProxy/UGData.h"

uint32_t g_carArea = 0;
int g_carAreaResult = 0;
int32_t g_guidedCourse = -1;

int RGP_GetAreaCode(uint32_t* code) {
    if (g_carAreaResult == 0 && code) *code = g_carArea;
    return g_carAreaResult;
}

int UGD_GetCourseID(CourseID* id) {
    if (!id) return -1;
    *id = g_guidedCourse;
    return 0;
}
