#include "Source/ISProxy/SearchProxy/SearchProxy.h"

int SP_Initialize(int32_t /*mode*/) { return 0; }
int SP_Start(void) { return 0; }
int SP_Stop(void) { return 0; }
int SP_UnInitialize(void) { return 0; }
