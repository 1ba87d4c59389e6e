// Diagnosis interface (see Diag.h).
#include "Source/Proxy/Diag.h"

#include "Source/Library/SF_Assert.h"
#include "Source/Proxy/SF_PifScope.h"
#include "Source/TGProxy/MMProxy/RMProxy.h"
#include "Source/TGProxy/TPProxy/TPData.h"
#include "Source/TGProxy/UGProxy/RGProxy.h"

namespace {

const char kSource[] = "SF_Proxy_Diag";
const uint32_t kTraceBase = 0x2109000;

// A failing forward: the assertion trace and -1.
int Failed(int line) {
    SF_AssertFail(kSource, line);
    return -1;
}

}  // namespace

int PIF_DIAG_StartRecord(void) {
    SF_PifTrace trace(kTraceBase, 1);
    return RMP_StartRecord(0, 0) == 0 ? 0 : Failed(__LINE__);
}

int PIF_DIAG_StopRecord(void) {
    SF_PifTrace trace(kTraceBase, 2);
    return RMP_StopRecord(0, 0, 0, 0) == 0 ? 0 : Failed(__LINE__);
}

int PIF_DIAG_GetMatchedPosition(uint32_t* state, MM_PositionRecord* record, uint8_t* bytes3) {
    SF_PifTrace trace(kTraceBase, 3);
    return RMP_GetPositioningState(state, record, bytes3);
}

int PIF_DIAG_GetTravelCounter(uint32_t* value) {
    SF_PifTrace trace(kTraceBase, 4);
    if (!value) return Failed(__LINE__);
    const int ret = MM_GetTravelCounter(value);
    *value /= 100;   // also after a failed query: the caller's word is what it is
    return ret;
}

int PIF_DIAG_StartDataLog(uint32_t first, uint32_t second) {
    SF_PifTrace trace(kTraceBase, 5);
    const int ret = RMP_StartDataLog(first, second);
    RGP_StartDataLog(first, second, 0, 0);
    return ret == 0 ? 0 : -1;
}

int PIF_DIAG_DataLogOn(void) {
    SF_PifTrace trace(kTraceBase, 6);
    const int ret = RMP_SetDataLog(1, 0);
    RGP_DataLogOn(0, 0, 0, 0);
    return ret == 0 ? 0 : -1;
}

int PIF_DIAG_DataLogOff(void) {
    SF_PifTrace trace(kTraceBase, 7);
    const int ret = RMP_SetDataLog(0, 0);
    RGP_DataLogOff(0, 0, 0, 0);
    return ret == 0 ? 0 : -1;
}

int PIF_DIAG_TransformPoint(int32_t* pair, int32_t value) {
    SF_PifTrace trace(kTraceBase, 8);
    if (!pair) return Failed(__LINE__);
    return MM_TransformPoint(pair, value);
}

int PIF_DIAG_GetShortRecord(uint8_t* record7, int32_t a, int32_t b) {
    SF_PifTrace trace(kTraceBase, 9);
    return RMP_GetShortRecord(record7, a, b);
}

int PIF_DIAG_Nop(void) { return 0; }

uint8_t PIF_DIAG_GetTPDValueA(void) {
    SF_PifTrace trace(kTraceBase, 10);
    return TPD_GetTPDValueA();
}

uint8_t PIF_DIAG_GetTPDValueB(void) {
    SF_PifTrace trace(kTraceBase, 11);
    return TPD_GetTPDValueB();
}
