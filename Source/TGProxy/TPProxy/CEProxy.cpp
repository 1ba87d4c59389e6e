#include "Source/TGProxy/TPProxy/CEProxy.h"

int SF_CEProxy_Initialize(void) { return 0; }
int SF_CEProxy_Start(void) { return 0; }
int SF_CEProxy_Stop(void) { return 0; }
int SF_CEProxy_Finalize(void) { return 0; }
