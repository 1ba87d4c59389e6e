// Route-plan interface: the proxy-thread handlers of the route plan.
#pragma once

int TP_Proxy_Initialize(void);
int TP_Proxy_Start(void);      // registers the handlers of requests 1, 6, 9, 13, 14, 19
int TP_Proxy_Stop(void);       // unregisters them
int TP_Proxy_Finalize(void);

int proxy_TP_CalcResultUpdate(void);        // request 1
int proxy_TP_RestoreCalculate_Inner(void);  // request 6
int proxy_TP_AutoReroute_Inner(void);       // request 9
int proxy_TP_AutoCircuity_Inner(void);      // request 13
int proxy_TP_AutoRotary_Inner(void);        // request 14
int proxy_TP_ITSCircuity_Inner(void);       // request 19
