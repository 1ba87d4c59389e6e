// Diagnosis interface (see Diag.h).
#include "Source/Proxy/Diag.h"

#include "Source/Library/SF_Assert.h"
#include "Source/Proxy/SF_PifScope.h"
#include "Source/TGProxy/MMProxy/RMProxy.h"
#include "Source/TGProxy/UGProxy/RGProxy.h"

namespace {

const char kSource[] = "SF_Proxy_Diag";
// Each traced operation reports this base plus its own number, 1 to 28, so PIF_DIAG_StopRecord
// shows up as 0x2109002. Reusing a number would make two operations look alike in a trace.
const uint32_t kTraceBase = 0x2109000;

// A failing forward: the assertion trace and -1.
int Failed(int line) {
    // The line comes from the caller, so the trace points at the operation that failed and not at
    // this helper.
    SF_AssertFail(kSource, line);
    return -1;
}

}  // namespace

int PIF_DIAG_StartRecord(void) {
    SF_PifTrace trace(kTraceBase, 1);
    // The assertion trace is written while `trace` is still alive, so it falls between the in and
    // out markers of the operation.
    return RMP_StartRecord(0, 0) == 0 ? 0 : Failed(__LINE__);
}

int PIF_DIAG_StopRecord(void) {
    SF_PifTrace trace(kTraceBase, 2);
    return RMP_StopRecord(0, 0, 0, 0) == 0 ? 0 : Failed(__LINE__);
}

int PIF_DIAG_GetMatchedPosition(uint32_t* state, MM_PositionRecord* record, uint8_t* bytes3) {
    SF_PifTrace trace(kTraceBase, 3);
    // The result goes back unconverted and a failure leaves no assertion trace here.
    return RMP_GetPositioningState(state, record, bytes3);
}

int PIF_DIAG_GetTravelCounter(uint32_t* value) {
    SF_PifTrace trace(kTraceBase, 4);
    // The check has to come before the query, because the division below writes through the
    // pointer whatever the query returned. The division drops the remainder: a counter of 12345 is
    // handed out as 123.
    if (!value) return Failed(__LINE__);
    const int ret = RMP_GetTravelCounter(value);
    *value /= 100;   // also after a failed query: the caller's word is what it is
    return ret;
}

int PIF_DIAG_StartDataLog(uint32_t first, uint32_t second) {
    SF_PifTrace trace(kTraceBase, 5);
    const int ret = RMP_StartDataLog(first, second);
    // The road data service is told even when the map-matching call failed, so the two logs are
    // switched together. Its own result is not looked at; the return value speaks for the
    // map-matching side alone.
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
    // The first argument is the switch: 0 here, 1 in PIF_DIAG_DataLogOn.
    const int ret = RMP_SetDataLog(0, 0);
    RGP_DataLogOff(0, 0, 0, 0);
    return ret == 0 ? 0 : -1;
}

int PIF_DIAG_TransformPoint(int32_t* pair, int32_t value) {
    SF_PifTrace trace(kTraceBase, 8);
    // The pair is both input and output, so null is refused before the proxy is asked.
    if (!pair) return Failed(__LINE__);
    return RMP_TransformPoint(pair, value);
}

int PIF_DIAG_GetShortRecord(uint8_t* record7, int32_t a, int32_t b) {
    SF_PifTrace trace(kTraceBase, 9);
    return RMP_GetShortRecord(record7, a, b);
}

// Touches nothing, and is the one operation here without trace markers.
int PIF_DIAG_Nop(void) { return 0; }

uint8_t PIF_DIAG_GetTPDValueA(void) {
    SF_PifTrace trace(kTraceBase, 10);
    return RMP_GetTPDValueA();
}

uint8_t PIF_DIAG_GetTPDValueB(void) {
    SF_PifTrace trace(kTraceBase, 11);
    return RMP_GetTPDValueB();
}

// ---- Diagnosis reads, command and pass-throughs ------------------------------------------------

namespace {

// Takes the line as an argument because __LINE__ written here would name this helper for every
// read.
int Read(int ret, int line) { return ret == 0 ? 0 : Failed(line); }

}  // namespace

int PIF_DIAG_GetLastFix(int32_t* values, uint32_t* quality, int32_t a, int32_t b) {
    SF_PifTrace trace(kTraceBase, 12);
    if (!quality) return Failed(__LINE__);
    return Read(RMP_GetLastFix(values, quality, a, b), __LINE__);
}

// A four-word read through the proxy; `refuseNull`: a null array is refused before asking.
#define PIF_DIAG_DEFINE_READ(name, number, refuseNull)                                 \
    int PIF_DIAG_Get##name(int32_t* values, int32_t a, int32_t b, int32_t c) {        \
        SF_PifTrace trace(kTraceBase, number);                                        \
        if ((refuseNull) && !values) return Failed(__LINE__);                         \
        return Read(RMP_Get##name(values, a, b, c), __LINE__);                        \
    }
// __LINE__ inside a macro expands to the line where the macro is used, so each generated read
// reports its own line. With `true` a null array gives -1 without reaching the proxy; with `false`
// the pointer is handed on as it came.
PIF_DIAG_DEFINE_READ(FixCounts, 13, true)
PIF_DIAG_DEFINE_READ(MatchedRoad, 14, true)
PIF_DIAG_DEFINE_READ(Heading, 15, true)
PIF_DIAG_DEFINE_READ(Simulator, 16, false)
PIF_DIAG_DEFINE_READ(RealPosition, 17, false)
PIF_DIAG_DEFINE_READ(KeptPosition, 18, false)
PIF_DIAG_DEFINE_READ(Logs, 19, false)
PIF_DIAG_DEFINE_READ(Clock, 20, false)
#undef PIF_DIAG_DEFINE_READ

// The channels and the engine state take the values array alone.
int PIF_DIAG_GetChannels(int32_t* values) {
    SF_PifTrace trace(kTraceBase, 21);
    // The proxy's read has three further parameters that this interface does not offer, so they
    // are filled with zeros.
    return values ? Read(RMP_GetChannels(values, 0, 0, 0), __LINE__) : Failed(__LINE__);
}

int PIF_DIAG_GetEngineState(int32_t* values) {
    SF_PifTrace trace(kTraceBase, 22);
    return values ? Read(RMP_GetEngine(values, 0, 0, 0), __LINE__) : Failed(__LINE__);
}

// The command and the pass-throughs: the proxy's result as it is.
#define PIF_DIAG_DEFINE_PASS(name, params, number, call) \
    int name params {                                    \
        SF_PifTrace trace(kTraceBase, number);           \
        return call;                                     \
    }
// The parameter list travels as one macro argument because its own parentheses shield its commas.
// A failure leaves no assertion trace here, unlike in the reads above.
PIF_DIAG_DEFINE_PASS(PIF_DIAG_Command, (int32_t command, int32_t a, int32_t b, int32_t c), 23,
                     RMP_DiagCommand(command, a, b, c))
PIF_DIAG_DEFINE_PASS(PIF_DIAG_GetSpeedValue, (int32_t channel, int16_t* value), 24, RMP_GetSpeedValue(channel, value))
PIF_DIAG_DEFINE_PASS(PIF_DIAG_EngineReset, (void), 25, RMP_EngineReset())
PIF_DIAG_DEFINE_PASS(PIF_DIAG_SetTripCounting, (int32_t on), 26, RMP_SetTripCounting(on))
PIF_DIAG_DEFINE_PASS(PIF_DIAG_GetTripValues, (int32_t* values4), 27, RMP_GetTripValues(values4))
PIF_DIAG_DEFINE_PASS(PIF_DIAG_GetParallelRoads, (int32_t* values2), 28, RMP_GetParallelRoads(values2))
#undef PIF_DIAG_DEFINE_PASS
