#include "Source/TGProxy/UGProxy/RGProxy.h"

int SF_RGProxy_Initialize(void) { return 0; }
int SF_RGProxy_Start(void) { return 0; }
int SF_RGProxy_Stop(void) { return 0; }
int SF_RGProxy_Finalize(void) { return 0; }
