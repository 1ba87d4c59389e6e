// Map-matching proxy: the map-matching engine's notifications, the vehicle's match state
// and matched position.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/engines/MM.h"

// Match state as reported: the engine's 0, 1 or 2; 3 when it cannot be read. The vehicle is
// on the road network in states 1 (moving along a road) and 2 (standing on one).
enum { RMP_MATCH_STATE_UNKNOWN = 3 };

// Kind of road the vehicle is on.
enum {
    RMP_ROAD_KIND_NONE = 0,      // off the road network
    RMP_ROAD_KIND_ORDINARY = 1,
    RMP_ROAD_KIND_EXPRESS = 2,   // highway or city expressway
};

// The vehicle's position and the road state at it.
struct CurrentRoadInfo {
    int32_t x, y;          // the matched position
    uint32_t roadKind;     // RMP_ROAD_KIND_*
    uint32_t link;         // map link, 0xFFFFFFFF none
    uint16_t heading;      // degrees clockwise from north
    uint16_t speed;        // km/h
    uint32_t matchState;   // as RMP_GetMatchState
    uint32_t quality;      // as word 2 of RMP_GetCurrentPosition
};
static_assert(sizeof(CurrentRoadInfo) == 28 && offsetof(CurrentRoadInfo, roadKind) == 8,
              "current road record layout");

// Lifecycle of the map-matching group (the director's names, then the module's own).
int SF_RMProxy_Initialize(void);
int SF_RMProxy_Start(void);
int SF_RMProxy_Stop(void);
int SF_RMProxy_Finalize(void);
int RMP_Initialize(void);   // registers the 11 notification handlers
int RMP_Start(void);
int RMP_Stop(void);
int RMP_Finalize(void);     // removes them

// Notification handlers, on the engine's thread; each returns 0.
int RMP_OnMatchNotice(uint32_t value);   // 267; value not 0 also posts request 3
int RMP_OnNotice283(void);
int RMP_OnNotice288(void);
int RMP_OnNotice296(void);   // travel-plan flag A, then 296
int RMP_OnNotice297(void);   // travel-plan flag B (one full recalculation), then 297
int RMP_OnNotice313(uint32_t flag);   // 313 when set, else 314
int RMP_OnNotice320(void);
int RMP_OnNotice321(void);

// Queries.
int RMP_GetMatchState(uint32_t* state);
int RMP_IsVehicleOnRoad(void);   // 1 when the match state is 1 or 2
int RMP_MatchCommand(void);
// words 0, 1: the matched position; word 2: quality 0 none, 1 2D or 3D fix, 2 simulated.
int RMP_GetCurrentPosition(int32_t record[3]);
// The vehicle set at a position with a heading in degrees (the driver's start-up position).
int RMP_SetCarPosition(int32_t x, int32_t y, uint16_t heading);
// Zeroed, then the matched position with the road under it; -1 (failed check) when no
// position is known.
int RMP_GetCurrentRoadInfo(CurrentRoadInfo* info);
int RMP_GetMatchValue(int32_t* out, int32_t a, int32_t b, int32_t c);   // out: four words
int RMP_GetMatchFlag(void);
int RMP_DatabaseCall(void);
// state: 0x31, 0x32 or 0x33 (no fix, 2D, 3D); the record and the bytes as the engine gives them.
int RMP_GetPositioningState(uint32_t* state, MM_PositionRecord* record, uint8_t bytes[3]);
int RMP_GetShortRecord(uint8_t record[7], int32_t a, int32_t b);

// Diagnosis forwarders (the diagnosis interface's). Recording start and stop: 0, or -1 with a
// failed check; the data-log start and switch (1 on, 0 off): 0 / -1 without one.
int RMP_StartRecord(uint32_t a, uint32_t b);
int RMP_StopRecord(uint32_t a, uint32_t b, uint32_t c, uint32_t d);
int RMP_StartDataLog(uint32_t first, uint32_t second);
int RMP_SetDataLog(uint32_t on, uint32_t spare);

// The engine's diagnosis reads (platform/engines/MM.h, MM_Diag_*): four words each, 0, or -1
// with a failed check. The last fix and the fix counts refuse a null values array themselves.
int RMP_GetLastFix(int32_t values[4], uint32_t* quality, int32_t a, int32_t b);
#define RMP_DECLARE_DIAG_READ(name) int RMP_Get##name(int32_t values[4], int32_t a, int32_t b, int32_t c);
MM_DIAG_READS(RMP_DECLARE_DIAG_READ)
#undef RMP_DECLARE_DIAG_READ
// The engine's diagnosis command (MM_DIAG_*): 0 / -1, no failed check.
int RMP_DiagCommand(int32_t command, int32_t a, int32_t b, int32_t c);

// Pass-throughs: the engine's result unchanged.
int RMP_TransformPoint(int32_t* pair, int32_t datum);
int RMP_GetTravelCounter(uint32_t* value);
int RMP_GetSpeedValue(int32_t channel, int16_t* value);   // the simulator's speed of a channel
int RMP_EngineReset(void);
int RMP_SetTripCounting(int32_t on);                       // trip statistics on (1) or off (0)
int RMP_GetTripValues(int32_t values[4]);                  // turns, peak speed, accelerations, brakings
int RMP_GetParallelRoads(int32_t values[2]);               // the kind of the pair, 1 on the first road
// The travel plan's notice flags A and B.
uint8_t RMP_GetTPDValueA(void);
uint8_t RMP_GetTPDValueB(void);
