#include "Source/TGProxy/MMProxy/RMProxy.h"

int SF_RMProxy_Initialize(void) { return 0; }
int SF_RMProxy_Start(void) { return 0; }
int SF_RMProxy_Stop(void) { return 0; }
int SF_RMProxy_Finalize(void) { return 0; }
