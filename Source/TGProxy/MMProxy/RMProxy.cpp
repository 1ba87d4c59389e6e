/*
 * Connects the map-matching engine to the rest of the program in both directions. RMP_Initialize
 * registers handlers that turn engine notices into model events, requests, track samples and
 * travel-plan flags, and RMP_Finalize removes them. Queries go the other way: they check the
 * output pointer, mostly write defaults first, then copy or convert what the engine returns. The
 * module keeps no state of its own; the simulator's notices are handed straight to the DSP
 * handlers.
 */
#include "Source/TGProxy/MMProxy/RMProxy.h"

#include <cstring>

#include "Source/ISProxy/UserDataProxy.h"
#include "Source/Library/SF_Assert.h"
#include "Source/Proxy/SF_PifScope.h"
#include "Source/Proxy/SF_ProxyThread.h"
#include "Source/TGProxy/MMProxy/DSProxy.h"
#include "Source/TGProxy/TPProxy/TPData.h"
#include "platform/engines/UG.h"
#include "platform/vkl/VKL.h"

namespace {

const uint32_t kRequestMatchNotice = 3;
// The character code of '1', the lowest state RMP_GetPositioningState accepts from the engine.
const uint32_t kPositioningNone = 0x31;

// Returns 0 so that a handler can fire its event and return in one statement.
int Fire(uint32_t event) {
    SF_PIF_FireModelEvent(event);
    return 0;
}

}  // namespace

// ---- Lifecycle ----------------------------------------------------------------------------------

int SF_RMProxy_Initialize(void) { return RMP_Initialize(); }
int SF_RMProxy_Start(void) { return RMP_Start(); }
int SF_RMProxy_Stop(void) { return RMP_Stop(); }
int SF_RMProxy_Finalize(void) { return RMP_Finalize(); }

int RMP_Initialize(void) {
    // Each registration is tried even after one has failed, and a single failure makes the result
    // -1. Handlers that did register stay in place until RMP_Finalize. A handler added here needs
    // its matching removal there.
    int ret = 0;
    if (MM_RegisterMatchNotice(RMP_OnMatchNotice) != 0) ret = -1;
    if (MM_RegisterNotice283(RMP_OnNotice283) != 0) ret = -1;
    if (MM_RegisterNotice288(RMP_OnNotice288) != 0) ret = -1;
    if (MM_RegisterCourseEnd(DSP_OnCourseEnd) != 0) ret = -1;
    if (MM_RegisterNotice293(DSP_OnNotice293) != 0) ret = -1;
    if (MM_RegisterNotice294(DSP_OnNotice294) != 0) ret = -1;
    if (MM_RegisterNotice296(RMP_OnNotice296) != 0) ret = -1;
    if (MM_RegisterNotice297(RMP_OnNotice297) != 0) ret = -1;
    if (MM_RegisterNotice313(RMP_OnNotice313) != 0) ret = -1;
    if (MM_RegisterNotice320(RMP_OnNotice320) != 0) ret = -1;
    if (MM_RegisterNotice321(RMP_OnNotice321) != 0) ret = -1;
    if (ret != 0) SF_ASSERT_FAIL();
    return ret;
}

int RMP_Start(void) { return 0; }
int RMP_Stop(void) { return 0; }

int RMP_Finalize(void) {
    MM_UnregisterMatchNotice();
    MM_UnregisterNotice283();
    MM_UnregisterNotice288();
    MM_UnregisterCourseEnd();
    MM_UnregisterNotice293();
    MM_UnregisterNotice294();
    MM_UnregisterNotice296();
    MM_UnregisterNotice297();
    MM_UnregisterNotice313();
    MM_UnregisterNotice320();
    MM_UnregisterNotice321();
    return 0;
}

// ---- Notification handlers ------------------------------------------------------------------------

int RMP_OnMatchNotice(uint32_t value) {
    // Only a nonzero value posts the request; the sample, the event and the hand-over below happen
    // for 0 as well.
    if (value != 0) SF_PT_PostRequest(kRequestMatchNotice);
    int32_t x = 0, y = 0;
    // The track gets a sample only when the engine knows a position; otherwise the preset 0, 0
    // would be recorded as a real point.
    if (DSP_GetCurrentPosition(&x, &y) == 0) UDP_Track_Sample(x, y);
    Fire(267);
    // Passes the address of the parameter, which is valid only until this handler returns.
    UG_PassMatchValue(&value);
    return 0;
}

int RMP_OnNotice283(void) { return Fire(283); }
int RMP_OnNotice288(void) { return Fire(288); }

int RMP_OnNotice296(void) {
    // Set before the event fires, so a listener to 296 already finds the flag at 1.
    TPD_PutTPDValueA(1);
    return Fire(296);
}

int RMP_OnNotice297(void) {
    // The same order as for 296: flag first, then event.
    TPD_PutTPDValueB(1);
    return Fire(297);
}

// One engine notice becomes two model events: flag 1 fires 313 and flag 0 fires 314.
int RMP_OnNotice313(uint32_t flag) { return Fire(flag != 0 ? 313 : 314); }
int RMP_OnNotice320(void) { return Fire(320); }
int RMP_OnNotice321(void) { return Fire(321); }

// ---- Queries --------------------------------------------------------------------------------------

int RMP_GetMatchState(uint32_t* state) {
    if (!state) {
        SF_ASSERT_FAIL();
        return -1;
    }
    *state = RMP_MATCH_STATE_UNKNOWN;
    uint32_t engine = 0;
    // The engine's value goes to a local and is checked before it is handed out. A reading of 5,
    // for example, gives -1 and leaves the caller with state 3.
    if (MM_GetMatchState(&engine) != 0 || engine > 2) {
        SF_ASSERT_FAIL();
        return -1;
    }
    *state = engine;
    return 0;
}

int RMP_IsVehicleOnRoad(void) {
    uint32_t state = RMP_MATCH_STATE_UNKNOWN;
    // The result can be ignored because a failure leaves state at 3, which counts as not on a
    // road.
    RMP_GetMatchState(&state);
    return state == 1 || state == 2 ? 1 : 0;
}

int RMP_MatchCommand(void) {
    // A refusal is only traced; the caller gets 0 either way.
    if (MM_MatchCommand() != 0) VKL_Fenrik_DebugPrintf("[SF]: map-matching command refused\n");
    return 0;
}

int RMP_SetCarPosition(int32_t x, int32_t y, uint16_t heading) {
    if (MM_SetCarPosition(x, y, heading) != 0) {
        SF_ASSERT_FAIL();
        return -1;
    }
    return 0;
}

int RMP_GetCurrentPosition(int32_t record[3]) {
    if (!record) {
        SF_ASSERT_FAIL();
        return -1;
    }
    std::memset(record, 0, 3 * sizeof record[0]);
    // The engine writes straight into the record, so both words are cleared again if it fails.
    if (MM_GetCurrentPosition(&record[0], &record[1]) != 0) {
        SF_ASSERT_FAIL();
        record[0] = record[1] = 0;
        return -1;
    }
    uint32_t quality = 0;
    // From here on a failure returns -1 with the position already in words 0 and 1 and word 2
    // still 0, so callers must go by the result.
    if (MM_GetQuality(&quality) != 0) {
        SF_ASSERT_FAIL();
        return -1;
    }
    // Folds four engine qualities into three: 1 and 2 both become 1, and 3 becomes 2. Any other
    // value, such as 4, is a failure.
    switch (quality) {
    case 0: record[2] = 0; break;
    case 1: case 2: record[2] = 1; break;
    case 3: record[2] = 2; break;
    default: SF_ASSERT_FAIL(); return -1;
    }
    return 0;
}

int RMP_GetCurrentRoadInfo(CurrentRoadInfo* info) {
    if (!info) {
        SF_ASSERT_FAIL();
        return -1;
    }
    // These defaults are what the caller sees on either failure below: no link, match state 3 and
    // zeros elsewhere. The position is copied only after the road has been read too, so a failed
    // road read does not leave a partial record.
    std::memset(info, 0, sizeof *info);
    info->link = 0xFFFFFFFFu;
    info->matchState = RMP_MATCH_STATE_UNKNOWN;
    int32_t position[3];
    if (RMP_GetCurrentPosition(position) != 0) return -1;
    MM_RoadInfo road{};
    if (MM_GetCurrentRoad(&road) != 0) {
        SF_ASSERT_FAIL();
        return -1;
    }
    info->x = position[0], info->y = position[1];
    info->quality = static_cast<uint32_t>(position[2]);
    info->heading = road.heading;
    info->speed = road.speed;
    // An out-of-range match state becomes 3 without failing the call, unlike in RMP_GetMatchState,
    // since the rest of the record is still usable.
    info->matchState = road.matchState <= 2 ? road.matchState : uint32_t{RMP_MATCH_STATE_UNKNOWN};
    // The road class counts only when there is a link. Without one, roadKind keeps the 0 from the
    // memset, which is RMP_ROAD_KIND_NONE; testing the class anyway could report a road that is
    // not there.
    if (road.link != 0xFFFFFFFFu) {
        info->link = road.link;
        info->roadKind = road.roadClass <= MM_ROAD_CLASS_CITY_EXPRESSWAY ? RMP_ROAD_KIND_EXPRESS
                                                                          : RMP_ROAD_KIND_ORDINARY;
    }
    return 0;
}

int RMP_GetMatchValue(int32_t* out, int32_t a, int32_t b, int32_t c) {
    if (!out) return -1;
    return MM_GetMatchValue(out, a, b, c) == 0 ? 0 : -1;
}

int RMP_GetMatchFlag(void) {
    uint32_t flag = 0;
    // A failed read returns 0 and so looks the same as a cleared flag.
    if (MM_GetMatchFlag(&flag) != 0) {
        SF_ASSERT_FAIL();
        return 0;
    }
    return flag != 0 ? 1 : 0;
}

int RMP_DatabaseCall(void) { return MM_DatabaseCall() == 0 ? 0 : -1; }

int RMP_GetPositioningState(uint32_t* state, MM_PositionRecord* record, uint8_t bytes[3]) {
    if (!state || !record) {
        SF_ASSERT_FAIL();
        return -1;
    }
    *state = kPositioningNone;
    std::memset(record, 0, sizeof *record);
    char engine = '1';
    uint8_t local[3] = {};
    // The bytes are optional: with a null pointer the engine fills the local array, which is then
    // dropped. The state must be one of the characters '1' to '3'.
    if (MM_GetPositioningState(&engine, record, bytes ? bytes : local) != 0 || engine < '1' || engine > '3') {
        SF_ASSERT_FAIL();
        return -1;
    }
    *state = static_cast<uint32_t>(engine);
    return 0;
}

int RMP_GetShortRecord(uint8_t record[7], int32_t a, int32_t b) {
    if (!record) return -1;
    MM_ShortRecord engine{};
    if (MM_GetShortRecord(&engine, a, b) != 0) return -1;
    // Packs the fields by hand: the heading at offset 0 in the machine's byte order, the single
    // bytes from offset 2. Copying bytewise needs no alignment of the caller's array.
    std::memcpy(record, &engine.heading, sizeof engine.heading);
    std::memcpy(record + 2, engine.bytes, sizeof engine.bytes);
    return 0;
}

// ---- Diagnosis forwarders -------------------------------------------------------------------------

int RMP_StartRecord(uint32_t a, uint32_t b) {
    if (MM_StartRecord(a, b) != 0) {
        SF_ASSERT_FAIL();
        return -1;
    }
    return 0;
}

int RMP_StopRecord(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    if (MM_StopRecord(a, b, c, d) != 0) {
        SF_ASSERT_FAIL();
        return -1;
    }
    return 0;
}

int RMP_StartDataLog(uint32_t first, uint32_t second) { return MM_StartDataLog(first, second) == 0 ? 0 : -1; }

int RMP_SetDataLog(uint32_t on, uint32_t spare) { return MM_SetDataLog(on, spare) == 0 ? 0 : -1; }

// ---- Diagnosis reads, command and pass-throughs ---------------------------------------------------

namespace {

// Folds any failure into -1 and trips the check. RMP_DiagCommand and the data-log calls do without
// it, so their refusals stay silent.
int Checked(int32_t ret) {
    if (ret == 0) return 0;
    SF_ASSERT_FAIL();
    return -1;
}

}  // namespace

int RMP_GetLastFix(int32_t values[4], uint32_t* quality, int32_t a, int32_t b) {
    // Passing -1 makes a null array trip the same check as an engine failure. The quality pointer
    // goes to the engine untested.
    if (!values) return Checked(-1);
    return Checked(MM_Diag_LastFix(values, quality, a, b));
}

int RMP_GetFixCounts(int32_t values[4], int32_t a, int32_t b, int32_t c) {
    if (!values) return Checked(-1);
    return Checked(MM_Diag_FixCounts(values, a, b, c));
}

// The name is pasted into both functions: MatchedRoad defines RMP_GetMatchedRoad, which calls
// MM_Diag_MatchedRoad. These reads do not test values for null before passing it on. The names
// listed must match those the header declares through MM_DIAG_READS.
#define RMP_DEFINE_DIAG_READ(name)                                          \
    int RMP_Get##name(int32_t values[4], int32_t a, int32_t b, int32_t c) { \
        return Checked(MM_Diag_##name(values, a, b, c));                   \
    }
RMP_DEFINE_DIAG_READ(MatchedRoad)
RMP_DEFINE_DIAG_READ(Heading)
RMP_DEFINE_DIAG_READ(Simulator)
RMP_DEFINE_DIAG_READ(Channels)
RMP_DEFINE_DIAG_READ(RealPosition)
RMP_DEFINE_DIAG_READ(KeptPosition)
RMP_DEFINE_DIAG_READ(Logs)
RMP_DEFINE_DIAG_READ(Clock)
RMP_DEFINE_DIAG_READ(Engine)
#undef RMP_DEFINE_DIAG_READ

int RMP_DiagCommand(int32_t command, int32_t a, int32_t b, int32_t c) {
    return MM_Diag_Command(command, a, b, c) == 0 ? 0 : -1;
}

int RMP_TransformPoint(int32_t* pair, int32_t datum) { return MM_TransformPoint(pair, datum); }
int RMP_GetTravelCounter(uint32_t* value) { return MM_GetTravelCounter(value); }
int RMP_GetSpeedValue(int32_t channel, int16_t* value) { return MM_DS_GetSpeed(channel, value); }
int RMP_EngineReset(void) { return MM_EngineReset(); }
int RMP_SetTripCounting(int32_t on) { return MM_Operation3037(on); }
int RMP_GetTripValues(int32_t values[4]) { return MM_Operation3038(values); }
int RMP_GetParallelRoads(int32_t values[2]) { return MM_Operation2025(values); }
// RMP_OnNotice296 sets this flag to 1; reading it here does not go through the engine.
uint8_t RMP_GetTPDValueA(void) { return TPD_GetTPDValueA(); }
uint8_t RMP_GetTPDValueB(void) { return TPD_GetTPDValueB(); }
