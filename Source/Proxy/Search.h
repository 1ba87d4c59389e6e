// Search interface: the proxy-thread handlers of the search service.
#pragma once

int proxy_SRH_Register(void);     // requests 10 and 11
int proxy_SRH_Unregister(void);

int proxy_SRH_ResultUpdate(void);   // request 10
int proxy_SRH_GetLinkID(void);      // request 11
