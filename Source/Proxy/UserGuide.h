// Guidance interface: the proxy-thread handler of the destination arrival.
#pragma once

int SF_UG_RegisterHandlers(void);     // request 0
int SF_UG_UnregisterHandlers(void);

int proxy_UG_ArrivalDest_Locked(void);
