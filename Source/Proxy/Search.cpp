#include "Source/Proxy/Search.h"

#include "Source/Proxy/SF_HandlerTable.h"

namespace {
const SF_HandlerEntry kHandlers[] = {
    {10, proxy_SRH_ResultUpdate},
    {11, proxy_SRH_GetLinkID},
};
}  // namespace

int proxy_SRH_Register(void) {
    SF_RegisterHandlerTable(kHandlers);
    return 0;
}

int proxy_SRH_Unregister(void) {
    SF_UnregisterHandlerTable(kHandlers);
    return 0;
}

int proxy_SRH_ResultUpdate(void) { return 0; }
int proxy_SRH_GetLinkID(void) { return 0; }
