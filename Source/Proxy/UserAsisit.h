// Driving-simulator interface: its proxy-thread handlers.
#pragma once

int SF_UA_RegisterHandlers(void);     // requests 3, 5, 12, 15
int SF_UA_UnregisterHandlers(void);

int proxy_UA_MatchNotice(void);             // request 3
int proxy_UA_DSPointNotice(void);           // request 5
int proxy_UA_StopDS(void);                  // request 12
int proxy_UA_ArrivalCourseEnd_Inner(void);  // request 15
