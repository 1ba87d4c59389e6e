// The three spare operations of the map-view engine: nothing to do, refused.
#include "platform/engines/IS_View.h"

int IS_View_AuxA(uint32_t, uint32_t, uint32_t, uint32_t) { return -1; }
int IS_View_AuxB(uint32_t, uint32_t, uint32_t, uint32_t) { return -1; }
int IS_View_AuxC(uint32_t, uint32_t, uint32_t, uint32_t) { return -1; }
