/*
 * Ties requests 10 and 11 to their search handlers through one table, used both to register and to
 * unregister them; a result update goes to SP_ResultUpdate, whose code is returned unchanged after
 * a debug line on failure.
 */
#include "Source/Proxy/Search.h"

#include "Source/ISProxy/SearchProxy/SearchProxyComn.h"
#include "Source/Proxy/SF_HandlerTable.h"
#include "platform/vkl/VKL.h"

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

int proxy_SRH_ResultUpdate(void) {
    int rc = SP_ResultUpdate();
    if (rc != 0) VKL_Fenrik_DebugPrintf("[Search]proxy_SRH_ResultUpdate: Failuer\n");
    return rc;
}
// The link-id step has nothing to do in this system.
int proxy_SRH_GetLinkID(void) { return 0; }
