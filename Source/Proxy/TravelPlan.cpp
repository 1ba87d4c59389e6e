#include "Source/Proxy/TravelPlan.h"

#include "Source/Proxy/SF_HandlerTable.h"

namespace {
const SF_HandlerEntry kHandlers[] = {
    {1, proxy_TP_CalcResultUpdate},    {6, proxy_TP_RestoreCalculate_Inner}, {9, proxy_TP_AutoReroute_Inner},
    {13, proxy_TP_AutoCircuity_Inner}, {14, proxy_TP_AutoRotary_Inner},      {19, proxy_TP_ITSCircuity_Inner},
};
}  // namespace

int TP_Proxy_Initialize(void) { return 0; }
int TP_Proxy_Finalize(void) { return 0; }

int TP_Proxy_Start(void) {
    SF_RegisterHandlerTable(kHandlers);
    return 0;
}

int TP_Proxy_Stop(void) {
    SF_UnregisterHandlerTable(kHandlers);
    return 0;
}

int proxy_TP_CalcResultUpdate(void) { return 0; }
int proxy_TP_RestoreCalculate_Inner(void) { return 0; }
int proxy_TP_AutoReroute_Inner(void) { return 0; }
int proxy_TP_AutoCircuity_Inner(void) { return 0; }
int proxy_TP_AutoRotary_Inner(void) { return 0; }
int proxy_TP_ITSCircuity_Inner(void) { return 0; }
