#include "Source/Proxy/UserGuide.h"

#include "Source/Proxy/SF_HandlerTable.h"

namespace {
const SF_HandlerEntry kHandlers[] = {
    {0, proxy_UG_ArrivalDest_Locked},
};
}  // namespace

int SF_UG_RegisterHandlers(void) {
    SF_RegisterHandlerTable(kHandlers);
    return 0;
}

int SF_UG_UnregisterHandlers(void) {
    SF_UnregisterHandlerTable(kHandlers);
    return 0;
}

int proxy_UG_ArrivalDest_Locked(void) { return 0; }
