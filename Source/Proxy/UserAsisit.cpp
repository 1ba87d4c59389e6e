#include "Source/Proxy/UserAsisit.h"

#include "Source/Proxy/SF_HandlerTable.h"

namespace {
const SF_HandlerEntry kHandlers[] = {
    {3, proxy_UA_MatchNotice},
    {5, proxy_UA_DSPointNotice},
    {12, proxy_UA_StopDS},
    {15, proxy_UA_ArrivalCourseEnd_Inner},
};
}  // namespace

int SF_UA_RegisterHandlers(void) {
    SF_RegisterHandlerTable(kHandlers);
    return 0;
}

int SF_UA_UnregisterHandlers(void) {
    SF_UnregisterHandlerTable(kHandlers);
    return 0;
}

int proxy_UA_MatchNotice(void) { return 0; }
int proxy_UA_DSPointNotice(void) { return 0; }
int proxy_UA_StopDS(void) { return 0; }
int proxy_UA_ArrivalCourseEnd_Inner(void) { return 0; }
