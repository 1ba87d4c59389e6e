// View proxy: the map-view engine's lifecycle and its notifications.
#pragma once

#include <cstdint>

// Lifecycle results: 1 success, 2 failure.
enum { ISP_VIEW_OK = 1, ISP_VIEW_FAILED = 2 };

int ISP_VIEW_Initialize(uint32_t mode);
int ISP_VIEW_Start(void);        // registers the handlers of requests 16, 17, 18
int ISP_VIEW_OnSysStart(void);
int ISP_VIEW_OnSysStop(void);
int ISP_VIEW_Stop(void);         // unregisters them
int ISP_VIEW_UnInitialize(void);

int proxy_VIEW_Notify16(void);
int proxy_VIEW_Notify17(void);
int proxy_VIEW_Notify18(void);
