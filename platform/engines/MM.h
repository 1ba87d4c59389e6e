// Map-matching engine with the driving simulator.
//
// Real mode: GPS fixes (from the platform's GPS path, receiver lines or log playback; tests may feed them
// through MM_Test_FeedFix) are snapped to the roads of the map data with a heading check and
// a preference for the road already followed. Simulator: MM_DS_Start drives along the shapes
// of a course's section results on a fixed 100 ms tick, at the speed of channel 0 (km/h).
//
// Every notice is called on the engine's own thread, never under a lock of the engine.
// Positions are map positions (longitude, latitude in 1/2560 arc-second).
#pragma once

#include <cstdint>

#include "platform/edbs/EDBS_Records.h"

// ---- Lifecycle --------------------------------------------------------------------------
int32_t MM_Initialize(int32_t mode);   // mode 0..3; -1 when refused
int32_t MM_Start();                    // opens the map data (absent data: fixes stay unmatched)
int32_t MM_Stop();
int32_t MM_Finalize();

// ---- Notices ------------------------------------------------------------------------------
// MatchNotice(value): a new current position; value 1 when the vehicle went onto or off the
// road network with it, else 0. CourseEnd: the simulated drive reached the end of its course.
// Notice313(flag): positioning gained (1) or lost (0). Notice297: the first position a fix
// gave since the start. The others carry no data; the demo data never causes them (see
// MM_Test_FireNotice).
typedef int32_t (*MM_ValueCallback)(uint32_t value);
typedef int32_t (*MM_NoticeCallback)();

#define MM_NOTICES(X)                       \
    X(1, MatchNotice, MM_ValueCallback)     \
    X(2, Notice283, MM_NoticeCallback)      \
    X(3, Notice288, MM_NoticeCallback)      \
    X(4, CourseEnd, MM_NoticeCallback)      \
    X(5, Notice293, MM_NoticeCallback)      \
    X(6, Notice294, MM_NoticeCallback)      \
    X(7, Notice296, MM_NoticeCallback)      \
    X(8, Notice297, MM_NoticeCallback)      \
    X(9, Notice313, MM_ValueCallback)       \
    X(10, Notice320, MM_NoticeCallback)     \
    X(11, Notice321, MM_NoticeCallback)

#define MM_DECLARE_NOTICE(number, name, type) \
    int32_t MM_Register##name(type callback);  \
    int32_t MM_Unregister##name();
MM_NOTICES(MM_DECLARE_NOTICE)
#undef MM_DECLARE_NOTICE

// ---- Queries ------------------------------------------------------------------------------
enum {
    MM_QUALITY_NONE = 0,        // no fix
    MM_QUALITY_2D = 1,
    MM_QUALITY_3D = 2,
    MM_QUALITY_SIMULATED = 3,   // the simulator drives
};
// 1 while the vehicle moves along a road, 2 while it stands (or creeps) on one: the
// interface tells driving from standing by them.
enum {
    MM_MATCH_OFF_ROAD = 0,        // no fix, or no road near it
    MM_MATCH_ON_ROAD_HEADING = 1, // snapped to a road that agrees with the heading
    MM_MATCH_ON_ROAD = 2,         // snapped to the nearest road (too slow for a heading)
};

// The matched (or simulated) position; -1 outside Start..Stop or while no position is known.
// From the start the engine knows one without a fix: the last real position kept on the card
// (MM_POSITION_FILE, written at the stop and every few seconds while fixes come), else the
// platform's initial position (VKL_Get_Init_Position), else the middle of the map data; it
// stands on the nearest road, heading along it (the way nearer the heading it was kept or
// given with), quality MM_QUALITY_NONE, match state MM_MATCH_ON_ROAD, until fixes or the
// simulator move it. A simulated drive leaves the real position as it was.
#define MM_POSITION_FILE "MMPosition.dat"
int32_t MM_GetCurrentPosition(int32_t* x, int32_t* y);
// The driver's start-up position: the vehicle stands at (x, y) heading `heading` degrees
// (on the nearest road, along it the way nearer that heading), kept on the card as the last real position; -1 outside Start..Stop,
// while the simulator drives or for a heading of 360 or more.
int32_t MM_SetCarPosition(int32_t x, int32_t y, uint16_t heading);

// The road under the current position: its map link (0xFFFFFFFF and road class 0xFF when the
// vehicle is off the road network), the vehicle's heading (degrees) and speed (km/h).
// Road classes as the map data's: 0 highway, 1 city expressway, 2 arterial, 3 secondary road,
// 4 local street.
enum { MM_ROAD_CLASS_HIGHWAY = 0, MM_ROAD_CLASS_CITY_EXPRESSWAY = 1, MM_ROAD_CLASS_NONE = 0xFF };
struct MM_RoadInfo {
    uint32_t link;
    uint8_t roadClass;    // MM_ROAD_CLASS_*
    uint8_t matchState;   // MM_MATCH_*
    uint16_t heading;
    uint16_t speed;
    uint16_t reserved;
};
static_assert(sizeof(MM_RoadInfo) == 12, "road record is 12 bytes");
int32_t MM_GetCurrentRoad(MM_RoadInfo* info);   // -1 as MM_GetCurrentPosition
int32_t MM_GetQuality(uint32_t* quality);
int32_t MM_GetMatchState(uint32_t* state);

// The last fix as received: position, heading (degrees clockwise from north), speed (tenths of km/h)
// and the map link it was matched to (0xFFFF none).
struct MM_PositionRecord {
    int32_t x;
    int32_t y;
    uint16_t heading;
    uint16_t speed;
    uint16_t link;
    uint16_t reserved;
};
static_assert(sizeof(MM_PositionRecord) == 16, "positioning record is 16 bytes");
// state: '1' no fix, '2' 2D fix, '3' 3D fix (or simulated); bytes: quality, match state,
// 1 while the simulator drives.
int32_t MM_GetPositioningState(char* state, MM_PositionRecord* record, uint8_t bytes[3]);

// Heading of the current position (degrees) and five bytes: speed (km/h, at most 255),
// quality, match state, simulator state (MM_DS_*), simulation mode.
struct MM_ShortRecord {
    uint16_t heading;
    uint8_t bytes[5];
};
int32_t MM_GetShortRecord(MM_ShortRecord* record, int32_t a, int32_t b);
// values[0]: matched link (-1 none), [1]: metres along it, [2]: metres from the fix, [3]: match state.
int32_t MM_GetMatchValue(int32_t values[4], int32_t a, int32_t b, int32_t c);
int32_t MM_GetMatchFlag(uint32_t* flag);   // 1 while matched to a road
int32_t MM_MatchCommand();                 // matches the last fix again
int32_t MM_DatabaseCall();                 // -1 while the map data is absent
int32_t MM_EngineReset();                  // forgets the fixes and the road followed

// ---- Diagnosis ----------------------------------------------------------------------------
// Both files sit in the storage card's folder under these fixed names; a session appends.
#define MM_RECORD_FILE "MMRecord.log"
#define MM_DATA_LOG_FILE "MMDataLog.log"

// Recording: every fix received ("F x y heading speed quality") and every position the engine
// then gives ("P x y heading match-state link", link -1 off the road or simulated), between
// "R start a b" and "R stop". -1 when the engine is not started, while already recording, or
// when the file cannot be opened; the stop gives -1 when nothing records. The words are
// written into the start line and otherwise not used. Stopping the engine ends the recording.
int32_t MM_StartRecord(uint32_t a, uint32_t b);
int32_t MM_StopRecord(uint32_t a, uint32_t b, uint32_t c, uint32_t d);

// Data log of the matching decisions (the road chosen for each fix and why, or why none; the
// simulator's progress). The start opens it and writes "D start first second" (the caller's
// tags for the session); MM_SetDataLog(1, 0) then logs, MM_SetDataLog(0, 0) pauses it, which is
// harmless when the log was never started. -1 when the engine is not started, for on without
// a start, or for another switch value. Stopping the engine closes the log.
int32_t MM_StartDataLog(uint32_t first, uint32_t second);
int32_t MM_SetDataLog(uint32_t on, uint32_t spare);

// Distance driven since MM_Start, GPS or simulated, in centimetres (so that value / 100 is in
// metres), counted modulo 2^32 (differences of two readings stay right). GPS fixes count from
// one fix to the next while the reported speed is above 0; the simulator counts what it drives.
// -1 outside Start..Stop.
int32_t MM_GetTravelCounter(uint32_t* value);

// Trip statistics of the driving, GPS or simulated: Operation3037(1) starts counting from
// zero, (0) stops it (the counts stay readable). Operation3038 gives sharp turns, the peak
// speed in tenths of km/h, hard accelerations and hard brakings. An event counts once
// however long it lasts: a speed gain of 8 km/h or more within a second, a loss of 10 km/h
// or more, a turn of 40 degrees or more within a second at 15 km/h or faster. GPS fixes are
// taken one second apart. -1 outside Start..Stop or for a null array.
int32_t MM_Operation3037(int32_t on);
int32_t MM_Operation3038(int32_t values[4]);

// Two parallel roads the matching cannot tell apart: Operation2025 gives the kind of the pair
// (values[0]: 1 main/side road, 2 expressway/ordinary road, 3 on/under a bridge, 4 left/right)
// and values[1], 1 when the vehicle is taken to be on the first of the two. Operation2024 is
// the driver's answer: 1 the first road, 2 the second (other values are refused). -1 outside
// Start..Stop.
int32_t MM_Operation2024(int32_t road);
int32_t MM_Operation2025(int32_t values[2]);

// Coordinate transformation of a position in tenths of a map unit (degrees x 921,600) from
// the datum `datum` to the map data's. The map data are in the GPS datum: the pair stays as
// it is. -1 (pair untouched) for a null pair, a longitude beyond +-180 degrees or a latitude
// beyond +-90 degrees. Needs no started engine.
int32_t MM_TransformPoint(int32_t* pair, int32_t datum);

// Diagnosis reads: each fills four words at `values`; the trailing words are the caller's tags
// and are not used. -1 for a null `values` or outside Start..Stop.
//   LastFix       x, y, heading, speed (km/h) of the last fix received, zeros before the first;
//                 *quality (when not null) its quality
//   FixCounts     fixes received since the start (or the last MM_DIAG_CLEAR_COUNTS), those with a
//                 fix, those matched to a road, those left off the road (the last two only while
//                 the simulator does not drive)
//   MatchedRoad   link (-1 none), its road class (-1 none), metres along it, metres from the fix
//   Heading       the vehicle's heading, the last fix's, their difference (0..180), 1 when the
//                 match checked the fix's heading against the road
//   Simulator     MM_DS_* state, metres driven, the course's length in metres, channel 0's speed
//   Channels      the speeds of channels 0..3
//   RealPosition  x, y, heading, quality of the real position (the one before the drive while the
//                 simulator drives); -1 when none is known
//   KeptPosition  x, y, heading of the position kept on the card and 1; zeros when none is kept
//   Logs          1 while recording, 1 while the data log is open, 1 while it logs, 1 while the
//                 trip statistics count
//   Clock         simulator ticks since the start (low, high word), ticks per 100 ms, 1 in
//                 simulation mode
//   Engine        1 when the map data opened, metres moved off the route (MM_Test_MoveOffRoute),
//                 1 while the simulator's point is on, 1 while a position is known
int32_t MM_Diag_LastFix(int32_t values[4], uint32_t* quality, int32_t a, int32_t b);
#define MM_DIAG_READS(X) \
    X(FixCounts)         \
    X(MatchedRoad)       \
    X(Heading)           \
    X(Simulator)         \
    X(Channels)          \
    X(RealPosition)      \
    X(KeptPosition)      \
    X(Logs)              \
    X(Clock)             \
    X(Engine)
#define MM_DECLARE_DIAG_READ(name) int32_t MM_Diag_##name(int32_t values[4], int32_t a, int32_t b, int32_t c);
MM_DIAG_READS(MM_DECLARE_DIAG_READ)
#undef MM_DECLARE_DIAG_READ
// MM_DIAG_CLEAR_COUNTS starts the fix counts from zero; MM_DIAG_KEEP_POSITION writes the real
// position to the card now. -1 for another command, outside Start..Stop, or when no position
// is known to keep.
enum { MM_DIAG_CLEAR_COUNTS = 1, MM_DIAG_KEEP_POSITION = 2 };
int32_t MM_Diag_Command(int32_t command, int32_t a, int32_t b, int32_t c);

// ---- Driving simulator --------------------------------------------------------------------
enum { MM_DS_IDLE = 0, MM_DS_RUNNING = 1, MM_DS_PAUSED = 2, MM_DS_ENDED = 3 };
enum { MM_DS_CHANNELS = 4, MM_DS_SPEED_LIMIT = 600 };

int32_t MM_DS_Start(CourseID course);   // -1 when the course has no stored shape
int32_t MM_DS_Stop();                   // 0 also when nothing drives
int32_t MM_DS_Pause();                  // -1 unless running
int32_t MM_DS_Continue();               // -1 unless paused
// Speed of a channel in km/h (1..MM_DS_SPEED_LIMIT); channel 0 drives the vehicle.
int32_t MM_DS_SetSpeed(int32_t channel, int16_t value);
int32_t MM_DS_GetSpeed(int32_t channel, int16_t* value);

// byte 0: 1 while a course is loaded; state: 0 running, 1 paused, 2 at the course end or idle.
struct MM_DSInfo {
    uint8_t loaded;
    uint8_t reserved[3];
    uint32_t state;
};
static_assert(sizeof(MM_DSInfo) == 8, "simulator info is 8 bytes");
int32_t MM_DS_GetInfo(MM_DSInfo* info);
int32_t MM_DS_PointOn();
int32_t MM_DS_PointOff();
int32_t MM_DS_SimModeOn();
int32_t MM_DS_SimModeOff();
int32_t MM_DS_GetState();   // MM_DS_*

// ---- Tests ----------------------------------------------------------------------------------
// A fix from the GPS; heading in degrees, speed in km/h, quality MM_QUALITY_NONE..3D. Returns
// the fix number that MM_Test_WaitFix waits for (0 when the engine is not started).
uint32_t MM_Test_FeedFix(int32_t x, int32_t y, uint16_t heading, uint16_t speed, uint32_t quality);
int32_t MM_Test_WaitFix(uint32_t fix, uint32_t timeoutMs);   // 0, or -1 on timeout
// Simulator ticks per 100 ms of real time (1: real time). 0 stops the clock: the simulator
// then moves only through MM_Test_Step, which runs n ticks and waits for them.
void MM_Test_SetClockScale(uint32_t scale);
int32_t MM_Test_Step(uint32_t ticks, uint32_t timeoutMs);
uint64_t MM_Test_GetTicks();   // simulator ticks run since the start
double MM_Test_GetDriven();    // metres along the simulated course
// Moves the vehicle `metres` to the right of the road it follows (0: back onto it); the
// vehicle is then off the road network. Works while simulating and on the last fix.
int32_t MM_Test_MoveOffRoute(int32_t metres);
// Fires notice 1..11 (as in MM_NOTICES) with the value, on the engine's thread; waits until
// it has been delivered. -1 for an unknown notice or when the engine is not started.
int32_t MM_Test_FireNotice(int32_t notice, uint32_t value, uint32_t timeoutMs);
// The pair that Operation2025 reports, and the last answer given through Operation2024 (0 none).
void MM_Test_SetParallelRoads(int32_t kind, int32_t first);
int32_t MM_Test_GetParallelAnswer();
// Answers the match-state and positioning queries with these (-1: real answers).
void MM_Test_ForceAnswers(int32_t matchState, int32_t positioningState);
// Make MM_DS_Stop refuse (1) or work again (0).
void MM_Test_FailDSStop(int32_t fail);
// Channels whose bit is set refuse MM_DS_SetSpeed.
void MM_Test_RefuseSpeedChannels(uint32_t mask);
