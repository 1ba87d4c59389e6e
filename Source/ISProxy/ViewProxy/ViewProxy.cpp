#include "Source/ISProxy/ViewProxy/ViewProxy.h"

#include "Source/Proxy/SF_HandlerTable.h"

namespace {
const SF_HandlerEntry kHandlers[] = {
    {16, proxy_VIEW_Notify16},
    {17, proxy_VIEW_Notify17},
    {18, proxy_VIEW_Notify18},
};
}  // namespace

int ISP_VIEW_Initialize(uint32_t /*mode*/) { return ISP_VIEW_OK; }

int ISP_VIEW_Start(void) {
    SF_RegisterHandlerTable(kHandlers);
    return ISP_VIEW_OK;
}

int ISP_VIEW_OnSysStart(void) { return ISP_VIEW_OK; }
int ISP_VIEW_OnSysStop(void) { return ISP_VIEW_OK; }

int ISP_VIEW_Stop(void) {
    SF_UnregisterHandlerTable(kHandlers);
    return ISP_VIEW_OK;
}

int ISP_VIEW_UnInitialize(void) { return ISP_VIEW_OK; }

int proxy_VIEW_Notify16(void) { return 0; }
int proxy_VIEW_Notify17(void) { return 0; }
int proxy_VIEW_Notify18(void) { return 0; }
