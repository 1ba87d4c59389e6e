// Route-plan interface: the route changes the guidance engine asks for on its own
// while it guides (automatic reroute, detour, roundabout, ITS detour). Each is
// calculated on a temporary course from the current course while guidance goes on;
// the automatic result update decides whether the new route is taken, announces it
// and tells the interface (model event 262), which then keeps it.
#pragma once

#include <cstdint>

#include "platform/edbs/EDBS_Records.h"

enum { ME_SF_AUTO_REROUTE = 302, ME_SF_AUTO_ROUTE_DONE = 262 };

// An accepted automatic route that no screen has kept after this long is kept by
// the next automatic request itself, so that it does not find the route plan busy
// for the rest of the drive.
enum { TP_AUTO_ROUTE_ADOPT_MS = 15000 };

// Proxy-thread handlers (requests 9, 19, 13, 14): "C_SF_COMMON", the body, and the
// recovery of the route plan when the body fails.
int proxy_TP_AutoReroute_Inner(void);
int proxy_TP_ITSCircuity_Inner(void);
int proxy_TP_AutoCircuity_Inner(void);
int proxy_TP_AutoRotary_Inner(void);

// Bodies: 0 also when nothing is to be done (a calculation under way, the last
// destination reached, the reroute cancelled).
int proxy_TP_AutoReroute(void);
int proxy_TP_ITSCircuity(void);
int proxy_TP_AutoCircuity(void);
int proxy_TP_AutoRotary(void);
// Removes a reroute in progress; calculates the current course again when its own
// calculation had not finished.
int proxy_TP_CancelAutoReroute(void);

// Result update of the automatic calc types 4, 5, 7, 8 and 12.
int proxy_TP_AutoCalcUpdate(CourseID current, CourseID temporary, uint32_t type);
