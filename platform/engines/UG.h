// Guidance engine. While it guides a course it follows the matched vehicle position
// along the course's stored links and shapes on a thread of its own, keeps the route
// progress (metres from the start of the course) and the vehicle's (section, link), and
// reports through the notifications below. Every notification runs on the guidance
// thread; the engine holds no lock of its own while it calls one, and a stop waits for
// a notification in flight. Results: 0 success, -1 refused, UG_NO_DATA where stated.
//
// Positions are map units (longitude, latitude in 1/2560 arc-second). Route positions,
// distances and the route progress are metres along the course.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/edbs/EDBS_Records.h"

enum {
    UG_NO_DATA = -12,

    // Distances of the guidance, metres.
    UG_SHOW_DISTANCE = 300,      // a guide point is shown this far ahead
    UG_PROMPT_NEAR = 60,         // the second, short prompt of a manoeuvre
    UG_ARRIVAL_DISTANCE = 30,    // a route point counts as reached this close
    UG_OFFROUTE_DISTANCE = 40,   // farther from the course is off the route
    UG_OFFROUTE_FIXES = 3,       // consecutive off-route fixes before a reroute notice
    UG_POLL_MS = 200,            // position poll period while following map matching
    UG_MIN_TURN_DEGREES = 20,    // a smaller change of heading is no manoeuvre
    UG_DEPART_LOOK = 15,         // the way a course leaves is taken over its first metres
    UG_DEPART_DISTANCE = 10,     // a turn onto the course at its start is guided this far along it
    UG_LANE_DISTANCE = 200,      // the lanes of a junction are shown this far ahead
    UG_SIGN_DISTANCE = 200,      // a road sign is shown this far ahead
    // The guide view shows a junction picture this far ahead, by the kind of road that leads
    // to the junction, and prepares it up to as far again before that.
    UG_PICTURE_SHOW_EXPRESSWAY = 1000,
    UG_PICTURE_SHOW_URBAN = 500,      // city expressway
    UG_PICTURE_SHOW_ORDINARY = 300,
    UG_PICTURE_LEAD = 100,            // a picture is announced this much before it is prepared
};

// Lane bits of the lane notice (one byte per lane): the ways a lane leads, in the bits the
// guidance service turns into the lane pictures (the map data counts its lanes otherwise).
enum {
    UG_LANE_LEFT = 0x01,
    UG_LANE_RIGHT = 0x02,
    UG_LANE_SLIGHT_LEFT = 0x04,
    UG_LANE_SLIGHT_RIGHT = 0x08,
    UG_LANE_SHARP_RIGHT = 0x10,
    UG_LANE_SHARP_LEFT = 0x20,
    UG_LANE_UTURN = 0x40,
    UG_LANE_STRAIGHT = 0x80,
};

// Guide-point types (16 bits in the notices; 8 in a guide-list entry), numbered as the
// guidance service reads them into the interface's manoeuvre kinds (1 straight, 2 slight
// right, 4 right, 8 sharp right, 16 u-turn, 32 sharp left, 64 left, 128 slight left), so
// that the manoeuvre's picture shows the way its words say.
enum {
    UG_TYPE_NONE = 0,
    UG_TYPE_WAYPOINT = 2,
    UG_TYPE_DESTINATION = 3,
    UG_TYPE_SHARP_RIGHT = 4,
    UG_TYPE_UTURN = 6,
    UG_TYPE_RIGHT = 12,
    UG_TYPE_LEFT = 13,
    UG_TYPE_SLIGHT_RIGHT = 32,
    UG_TYPE_SHARP_LEFT = 33,
    UG_TYPE_SLIGHT_LEFT = 34,
};

// Notice states.
enum { UG_STATE_SHOW = 1, UG_STATE_UPDATE = 2, UG_STATE_HIDE = 3 };

// Guide-item flags (word at offset 12 of an item).
enum {
    UG_ITEM_TURN = 0x1,
    UG_ITEM_WAYPOINT = 0x4,
    UG_ITEM_DESTINATION = 0x8,
    UG_ITEM_FOLDED = 0x200,   // a stretch without a manoeuvre; its distance belongs to the next item
};

// ---- Records of the notifications --------------------------------------------------

// (2) Guide point.
struct UG_GuidePointNotice {
    uint32_t id;              // manoeuvre id, unique per guided course
    uint32_t state;           // UG_STATE_*
    uint16_t type;            // UG_TYPE_*
    uint16_t reserved10;
    uint32_t distance;        // metres from the vehicle to the point
    int32_t x;
    int32_t y;
    uint32_t routePosition;   // of the point
    uint32_t keepMark;        // nonzero: a hide keeps the point's map mark
    char name[128];           // GBK: the road entered, or the route point's name
};
static_assert(sizeof(UG_GuidePointNotice) == 160 && offsetof(UG_GuidePointNotice, state) == 4 &&
                  offsetof(UG_GuidePointNotice, type) == 8 && offsetof(UG_GuidePointNotice, distance) == 12 &&
                  offsetof(UG_GuidePointNotice, x) == 16 && offsetof(UG_GuidePointNotice, y) == 20 &&
                  offsetof(UG_GuidePointNotice, routePosition) == 24 &&
                  offsetof(UG_GuidePointNotice, keepMark) == 28 && offsetof(UG_GuidePointNotice, name) == 32,
              "guide-point notice layout");

// (3) Short guide point.
struct UG_ShortGuidePointNotice {
    uint32_t id;
    uint32_t state;
    uint32_t distance;
    int32_t x;
    int32_t y;
    uint32_t routePosition;
};
static_assert(sizeof(UG_ShortGuidePointNotice) == 24 && offsetof(UG_ShortGuidePointNotice, distance) == 8 &&
                  offsetof(UG_ShortGuidePointNotice, x) == 12 &&
                  offsetof(UG_ShortGuidePointNotice, routePosition) == 20,
              "short guide-point notice layout");

// (4), (9), (10) Map marks.
struct UG_MarkNotice {
    uint32_t state;
    uint32_t flag;
    int32_t x;
    int32_t y;
};
static_assert(sizeof(UG_MarkNotice) == 16 && offsetof(UG_MarkNotice, x) == 8, "mark notice layout");

// (5) A small notice record.
struct UG_SmallNotice {
    uint32_t words[3];
};
static_assert(sizeof(UG_SmallNotice) == 12, "small notice layout");

// (6) Lanes of the next junction of the course that has lane data: shown (state 1) once it is
// UG_LANE_DISTANCE or less ahead, updated (2) as it comes nearer, hidden (3) once passed.
// id: a number per junction of the guided course; type: UG_TYPE_* of the way the course goes
// on there (UG_TYPE_NONE straight on); value12: metres to the junction; value36: bit 15 - i
// set for each lane i that leads the way the course goes; lanes[i].code: UG_LANE_* bits, the
// leftmost lane first.
struct UG_Lane {
    uint8_t code;   // lane bits
    uint8_t opaque[7];
};
struct UG_LaneNotice {
    uint32_t id;
    uint32_t state;
    uint16_t type;
    uint16_t reserved10;
    uint32_t value12;
    uint8_t byte16;
    uint8_t laneCount;        // at most 16
    uint8_t info18[5];
    uint8_t reserved23[13];
    uint16_t value36;
    UG_Lane lanes[16];
    uint16_t reserved166;
};
static_assert(sizeof(UG_LaneNotice) == 168 && offsetof(UG_LaneNotice, type) == 8 &&
                  offsetof(UG_LaneNotice, value12) == 12 && offsetof(UG_LaneNotice, laneCount) == 17 &&
                  offsetof(UG_LaneNotice, value36) == 36 && offsetof(UG_LaneNotice, lanes) == 38,
              "lane notice layout");

// (7) Road sign along the course: shown (state 1) once it is UG_SIGN_DISTANCE or less ahead,
// hidden (state 2) once passed. id: the map's sign id; value4: metres to the sign when shown
// (0 when hidden); value8: route position of the sign; value16: the map link it stands on;
// byte25: the sign code of the map data (MAPDATA_SIGN_*); x, y: where it stands.
struct UG_SignNotice {
    uint32_t id;
    uint16_t value4;
    uint16_t reserved6;
    uint32_t value8;
    uint32_t reserved12;
    uint32_t value16;
    uint32_t state;   // 1 show, 2 hide
    uint8_t byte24;
    uint8_t byte25;
    uint8_t reserved26[10];
    int32_t x;
    int32_t y;
};
static_assert(sizeof(UG_SignNotice) == 44 && offsetof(UG_SignNotice, value16) == 16 &&
                  offsetof(UG_SignNotice, state) == 20 && offsetof(UG_SignNotice, byte25) == 25 &&
                  offsetof(UG_SignNotice, x) == 36 && offsetof(UG_SignNotice, y) == 40,
              "sign notice layout");

// (32) Zone the course drives through: begin (kind 1) on entering, update (2) at every new
// route progress inside, end (3) on leaving. subKind: the map's zone kind - 1; position: the
// route progress; end: route position where the course leaves the zone; x, y: that place;
// value24: the map's zone id; value28: metres of the course inside the zone; byte30: the
// zone's warning picture; byte31: its speed limit (km/h, 0 none).
struct UG_ZoneNotice {
    uint32_t kind;       // 1 begin, 2 update, 3 end
    uint32_t subKind;
    uint32_t position;   // route position of the vehicle
    uint32_t end;        // route position where the zone ends
    int32_t x;
    int32_t y;
    uint32_t value24;
    uint16_t value28;
    uint8_t byte30;
    uint8_t byte31;
};
static_assert(sizeof(UG_ZoneNotice) == 32 && offsetof(UG_ZoneNotice, x) == 16 &&
                  offsetof(UG_ZoneNotice, value28) == 28 && offsetof(UG_ZoneNotice, byte31) == 31,
              "zone notice layout");

// (33), (34) A record whose first word is its kind.
struct UG_KindNotice {
    uint32_t kind;
    uint32_t words[3];
};
static_assert(sizeof(UG_KindNotice) == 16, "kind notice layout");

// (28) Guide display item.
struct UG_GuideDisplayItem {
    CourseID routeId;
    uint32_t word4;
    uint32_t kind;   // 1 add, 3 passed
    uint32_t words12[2];
    int32_t routePosition;
    uint32_t words24[2];
    uint32_t type;
};
static_assert(sizeof(UG_GuideDisplayItem) == 36 && offsetof(UG_GuideDisplayItem, kind) == 8 &&
                  offsetof(UG_GuideDisplayItem, routePosition) == 20 && offsetof(UG_GuideDisplayItem, type) == 32,
              "guide display item layout");

// (29) Guide picture announcement. Each junction of the guided course where it turns (not a
// route point) gets a picture. It is announced (kind 1) at the first fix within its prepare
// distance plus UG_PICTURE_LEAD, the prepare distance being the show distance of its road
// kind plus the smaller of that and the display limit; it is withdrawn (kind 3) at the first
// fix at or past the junction. One picture is announced at a time: the next one after the one
// before is withdrawn. pointId: the junction's guide-point id (as in notice 2); sequenceA: a
// number new with every announcement; sequenceB: 0 (a picture never continues another one);
// flags28: UG_PICTURE_JUNCTION; routePosition, x, y: the junction; displayLimit: metres from
// the manoeuvre before it (or from the start of the course); roadClassShow, roadClassName: 0
// expressway, 1 city expressway, 2 other, of the road that leads to it; name: the road
// entered; roadArgs: the metres of road wanted behind the junction, and 0 ahead (up to the
// next manoeuvre). A junction right after one with a picture of its own (no route point
// between) and closer to it than its own show distance shares that picture: one announcement for both (paired 1, the first
// junction in the record, the second in the record behind `second`, a handle for
// UG_AttachedBuffer valid during the call), withdrawn with the second one's ids once the
// second junction is reached. A picture whose (first) junction the vehicle passes before it is
// announced is never announced. A course change, a new start and the end of guidance withdraw
// what is announced (also between UG_BeginStop and UG_EndStop).
enum { UG_PICTURE_JUNCTION = 0x1 };
struct UG_MVGuideInfo {
    uint32_t paired;
    uint32_t pointId;
    uint32_t word8;
    uint32_t sequenceA;
    uint32_t sequenceB;
    uint32_t kind;   // 1 add, 3 remove
    uint32_t value24;
    uint32_t flags28;
    uint32_t flags32;
    int32_t routePosition;
    int32_t displayLimit;
    int32_t x;
    int32_t y;
    uint32_t roadClassShow;
    uint32_t roadClassName;
    uint32_t values60[3];
    char name[128];
    uint32_t roadArgs[2];
    int32_t offset208;
    uint32_t values212[2];
    uint8_t data220[120];
    uint8_t data340[24];
    uint32_t value364;
    uint32_t second;
    uint8_t data372[24];
};
static_assert(sizeof(UG_MVGuideInfo) == 396 && offsetof(UG_MVGuideInfo, kind) == 20 &&
                  offsetof(UG_MVGuideInfo, routePosition) == 36 && offsetof(UG_MVGuideInfo, x) == 44 &&
                  offsetof(UG_MVGuideInfo, name) == 72 && offsetof(UG_MVGuideInfo, roadArgs) == 200 &&
                  offsetof(UG_MVGuideInfo, data220) == 220 && offsetof(UG_MVGuideInfo, second) == 368 &&
                  offsetof(UG_MVGuideInfo, data372) == 372,
              "guide picture announcement layout");

// ---- Records of the queries ------------------------------------------------------------

// Guide item (one link of the route ahead). The attached buffers are handles of blocks on
// the allocator "MODULE_ID_SF_TG" that the caller owns once it has the item: resolve with
// UG_AttachedBuffer, release with UG_FreeAttachedBuffer.
struct UG_GuideItemRecord {
    uint32_t key;             // walk key
    uint32_t endPosition;     // route position of the item's end
    uint32_t section;
    uint32_t flags;           // UG_ITEM_*
    uint8_t data16[128];
    uint32_t type;            // UG_TYPE_* of the manoeuvre at its end
    uint32_t distance;        // metres to the next item
    uint32_t words152[3];
    uint32_t validity;        // 1 valid
    uint32_t attachedWord;    // one word: the link value
    uint32_t attachedB;       // two 128-byte texts
    uint32_t attachedA;       // two 128-byte texts: road entered, manoeuvre text
    char roadName[128];       // GBK
    uint8_t data308[128];
    uint8_t opaque436[12];
};
static_assert(sizeof(UG_GuideItemRecord) == 448 && offsetof(UG_GuideItemRecord, flags) == 12 &&
                  offsetof(UG_GuideItemRecord, type) == 144 && offsetof(UG_GuideItemRecord, distance) == 148 &&
                  offsetof(UG_GuideItemRecord, validity) == 164 &&
                  offsetof(UG_GuideItemRecord, attachedWord) == 168 &&
                  offsetof(UG_GuideItemRecord, attachedB) == 172 && offsetof(UG_GuideItemRecord, attachedA) == 176 &&
                  offsetof(UG_GuideItemRecord, roadName) == 180 && offsetof(UG_GuideItemRecord, data308) == 308,
              "guide item layout");

// Guide-list entry (one manoeuvre ahead).
struct UG_GuideListRecord {
    uint32_t id;
    uint32_t flagsA;
    uint32_t flagsB;
    uint32_t routePosition;
    uint32_t section;
    uint32_t link;
    uint32_t word24;
    uint8_t byte28;
    uint8_t code;             // 4 via point, 6 destination
    uint8_t type;             // UG_TYPE_*
    uint8_t byte31;
    int32_t x;
    int32_t y;
    uint32_t valid;           // 1
    char roadName[128];       // GBK: the road before the manoeuvre
    char text172[128];
    char nextRoad[128];       // the road entered, or the route point's name
    char action[128];         // the manoeuvre in words
};
static_assert(sizeof(UG_GuideListRecord) == 556 && offsetof(UG_GuideListRecord, routePosition) == 12 &&
                  offsetof(UG_GuideListRecord, code) == 29 && offsetof(UG_GuideListRecord, type) == 30 &&
                  offsetof(UG_GuideListRecord, x) == 32 && offsetof(UG_GuideListRecord, valid) == 40 &&
                  offsetof(UG_GuideListRecord, roadName) == 44 && offsetof(UG_GuideListRecord, text172) == 172 &&
                  offsetof(UG_GuideListRecord, nextRoad) == 300 && offsetof(UG_GuideListRecord, action) == 428,
              "guide-list entry layout");

// Road-list row (one named stretch of the route).
enum {
    UG_ROAD_EXPRESSWAY = 1,   // row kinds: an expressway or city expressway
    UG_ROAD_ORDINARY = 2,
    UG_ROAD_FERRY = 5,        // driven by boat: not avoidable as a road
};
struct UG_RoadListRecord {
    uint32_t kind;            // UG_ROAD_*
    uint16_t number;          // index of the road along the course (as UG_GetCurrentRoad counts)
    uint16_t attributes;      // the map's road class
    uint32_t length;          // metres
    int32_t x, y;             // where the course enters the road
    // Runs of consecutive map link ids the road is made of, as (first + 1, last + 1);
    // a zero pair ends them.
    int32_t pairs[5][2];
    char name[80];            // GBK
};
static_assert(sizeof(UG_RoadListRecord) == 140 && offsetof(UG_RoadListRecord, pairs) == 20 &&
                  offsetof(UG_RoadListRecord, name) == 60,
              "road-list row layout");

struct UG_GuidanceEntry {
    uint32_t words[6];
    uint32_t state;
    uint32_t words28[5];
};
static_assert(sizeof(UG_GuidanceEntry) == 48 && offsetof(UG_GuidanceEntry, state) == 24, "guidance entry layout");

struct UG_RoadNumbers {
    uint16_t number1;
    uint16_t number2;
    uint8_t letter1;          // 1..26 for 'A'..'Z', 0 none
    uint8_t letter2;
    char text[128];           // GBK: the road's name
};
static_assert(sizeof(UG_RoadNumbers) == 134 && offsetof(UG_RoadNumbers, letter1) == 4 &&
                  offsetof(UG_RoadNumbers, text) == 6,
              "road numbers layout");

enum { UG_ADDRESS_TEXT = 128 };   // an address is three texts of this size (384 bytes)

// ---- Lifecycle ----------------------------------------------------------------------------
int32_t UG_Initialize(int32_t mode);
int32_t UG_Start();
int32_t UG_Stop();       // ends guidance and its thread
int32_t UG_Finalize();   // also removes every registration

// ---- Notifications: one registration and one removal per notification ----------------------
typedef int32_t (*UG_CourseCallback)(CourseID course);
typedef int32_t (*UG_CourseValueCallback)(CourseID course, uint32_t value);
typedef int32_t (*UG_GuidePointCallback)(CourseID course, const UG_GuidePointNotice* notice);
typedef int32_t (*UG_ShortGuidePointCallback)(CourseID course, const UG_ShortGuidePointNotice* notice);
typedef int32_t (*UG_MarkCallback)(CourseID course, const UG_MarkNotice* notice);
typedef int32_t (*UG_SmallNoticeCallback)(CourseID course, const UG_SmallNotice* notice);
typedef int32_t (*UG_LaneCallback)(CourseID course, const UG_LaneNotice* notice);
typedef int32_t (*UG_SignCallback)(CourseID course, const UG_SignNotice* notice);
typedef int32_t (*UG_RerouteCallback)(CourseID course, uint32_t paramB, uint32_t cancelled, uint32_t announce,
                                      uint32_t fullRequest, uint32_t paramA);
typedef int32_t (*UG_ITSCircuityCallback)(CourseID course, uint32_t cancelled, uint32_t announce,
                                          uint32_t fullRequest, uint32_t paramA);
typedef int32_t (*UG_ListProgressCallback)(CourseID course, uint32_t value, uint32_t kind);
typedef int32_t (*UG_KindCallback)(uint32_t kind);
typedef int32_t (*UG_PassInfoCallback)(CourseID course, uint32_t linkValue, uint32_t total, uint32_t passed);
typedef int32_t (*UG_EventCallback)();
typedef int32_t (*UG_ProgressCallback)(CourseID course, int32_t routePosition, const uint32_t* positionA,
                                       const uint32_t* positionB, int16_t value);
typedef int32_t (*UG_DisplayCallback)(const UG_GuideDisplayItem* item);
typedef int32_t (*UG_MVGuideInfoCallback)(const UG_MVGuideInfo* info);
typedef int32_t (*UG_ZoneCallback)(const UG_ZoneNotice* notice);
typedef int32_t (*UG_KindNoticeCallback)(const UG_KindNotice* notice);
typedef int32_t (*UG_ValuePairCallback)(uint32_t a, uint32_t b);

// X(number, name, callback type). Number 19 (road data) belongs to RoadDataService.
#define UG_NOTICES(X)                                        \
    X(1, Arrival, UG_CourseValueCallback)          /* point index 1..5 */ \
    X(2, GuidePoint, UG_GuidePointCallback)                  \
    X(3, GuidePointShort, UG_ShortGuidePointCallback)        \
    X(4, Mark80, UG_MarkCallback)                            \
    X(5, NoticeNoop, UG_SmallNoticeCallback)                 \
    X(6, Lane, UG_LaneCallback)                              \
    X(7, Sign, UG_SignCallback)                              \
    X(8, Notice8, UG_CourseValueCallback)                    \
    X(9, Mark200, UG_MarkCallback)                           \
    X(10, Mark2000, UG_MarkCallback)                         \
    X(11, GuideUpdate, UG_CourseCallback)                    \
    X(12, AutoReroute, UG_RerouteCallback)                   \
    X(13, ITSCircuity, UG_ITSCircuityCallback)               \
    X(14, AutoRotary, UG_CourseCallback)                     \
    X(15, AutoCircuity, UG_CourseValueCallback)    /* detour-notice flag */ \
    X(16, GuideState1, UG_CourseValueCallback)               \
    X(17, GuideState2, UG_CourseValueCallback)               \
    X(18, ListProgress, UG_ListProgressCallback)             \
    X(20, Notice304, UG_KindCallback)                        \
    X(21, PassInfo, UG_PassInfoCallback)                     \
    X(22, Notice270, UG_EventCallback)                       \
    X(23, Notice271, UG_EventCallback)                       \
    X(24, Notice269, UG_EventCallback)                       \
    X(25, Notice268, UG_EventCallback)                       \
    X(26, ProgressNotice, UG_ProgressCallback)               \
    X(27, RouteProgress, UG_CourseValueCallback)             \
    X(28, DisplayNotice, UG_DisplayCallback)                 \
    X(29, MVGuideInfo, UG_MVGuideInfoCallback)               \
    X(30, Notice284, UG_EventCallback)                       \
    X(31, Notice287, UG_EventCallback)                       \
    X(32, Zone, UG_ZoneCallback)                             \
    X(33, Notice328, UG_KindNoticeCallback)                  \
    X(34, Notice309, UG_KindNoticeCallback)                  \
    X(35, ValuePair, UG_ValuePairCallback)

#define UG_DECLARE_NOTICE(number, name, type) \
    int32_t UG_Register##name(type callback);  \
    int32_t UG_Unregister##name();
UG_NOTICES(UG_DECLARE_NOTICE)
#undef UG_DECLARE_NOTICE

// ---- Control ------------------------------------------------------------------------------
// mode 0 or 1; value: the start word of the section being travelled; simulation: 1 while the
// driving simulator drives. -1 before UG_Start or for a course the database does not know.
int32_t UG_StartGuidance(CourseID course, int32_t mode, uint32_t value, int32_t simulation);
int32_t UG_StopGuidance(CourseID course);   // ends the notices and the guidance thread
int32_t UG_UpdateCourse(const CourseID* course);   // guide the updated course from here on
int32_t UG_SetRerouteFlag(CourseID course, int32_t flag);   // off-route detection on (1) / off (0)
int32_t UG_SetSimulationMode(int32_t on);   // no off-route detection while simulating
int32_t UG_SetUserCalcFlag(int32_t flag);
int32_t UG_TouchSound();   // speaks the current prompt again; -1 when not guiding
int32_t UG_BeginStop();    // holds the notices back until UG_EndStop
int32_t UG_EndStop();
int32_t UG_PassMatchValue(const uint32_t* value);   // a new matched position is there

// ---- Queries ------------------------------------------------------------------------------
// The vehicle's (section, link). A course that is not guided answers (fromSection, 0).
int32_t UG_GetRoutePosition(CourseID course, int32_t* section, int32_t* link, int32_t fromSection);
// a: seconds and b: metres of driving from the vehicle (or, for a course that is not guided,
// from the start of the section) to the link's end, both 0 once passed; the seconds are the
// calculated drive times of the links on the way.
int32_t UG_GetPointGuidance(CourseID course, int32_t section, int32_t link, uint32_t* a, uint32_t* b);
int32_t UG_GetAddress(char* texts384);   // of the vehicle position
int32_t UG_GetPointAddress(int32_t x, int32_t y, char* texts384);
// The name (GBK) of the place of interest nearest the vehicle within UG_PLACE_RADIUS metres,
// empty when there is none; -1 without a vehicle position.
enum { UG_PLACE_RADIUS = 50 };
int32_t UG_GetPlaceName(char* name128);
int32_t UG_GetRoadNumbers(UG_RoadNumbers* record);
// Division code of the vehicle position, two decimal digits a byte (440305 -> 0x440305).
int32_t UG_GetAreaCode(uint32_t* code);
int32_t UG_GetParam(uint32_t* value, uint32_t key1, uint32_t key2);
int32_t UG_SetParam(const uint32_t* value, uint32_t key1, uint32_t key2, uint32_t key3);
// Total length, remaining length and remaining route points of the guided course.
int32_t UG_GetCourseData(CourseID course, uint32_t* total, uint32_t* remaining, uint32_t* points);

// Where a guide point of the guided course lies (its id as in the guide-point notices): the
// course, the (section, link) of the course link that ends at it and its route position.
// -1 for a null record, when nothing is guided or when no guide point has that id.
struct UG_GuidePointPlace {
    CourseID course;
    int32_t section;
    int32_t link;
    uint32_t routePosition;
    int32_t x;
    int32_t y;
};
int32_t UG_GetGuidePointPlace(uint32_t pointId, UG_GuidePointPlace* place);

// Guide items: the links of the route ahead of the vehicle, walked by key. Kind 1 is the
// walk; for the other kinds `start` is a key too (0: from the first item). UG_NO_DATA when
// the course is not guided or nothing is ahead.
int32_t UG_CheckGuideItem(CourseID course, int32_t kind, uint32_t key);   // 1 when it exists
// Kind 1: *value = the first key; other kinds: *value = the number of items.
int32_t UG_GetGuideListHead(CourseID course, int32_t kind, uint32_t* value);
int32_t UG_GetGuideItems(CourseID course, int32_t kind, uint32_t start, int32_t mode, uint32_t n, uint32_t* count,
                         UG_GuideItemRecord* items);
// *next = the key after `key`; *next == key at the end of the list, and for a key that does
// not exist (then UG_NO_DATA). The walk always ends.
int32_t UG_NextGuideItem(int32_t kind, uint32_t key, int32_t mode, uint32_t* next);
void* UG_AttachedBuffer(uint32_t handle);      // null for an unknown handle
void UG_FreeAttachedBuffer(uint32_t handle);   // 0 and unknown handles are ignored
// At most n of the manoeuvres ahead (kind 0) or of the highway facilities ahead (kind 1,
// none in our road data).
int32_t UG_GetGuideItemList(CourseID course, uint32_t n, int32_t kind, uint32_t* got, UG_GuideListRecord* entries);
// Road list of the course from row `first`: the guided course's, or that of a course
// calculated but not guided (read from the database). UG_NO_DATA past the end.
int32_t UG_GetRoadList(CourseID course, uint32_t first, uint32_t mode, uint32_t n, uint32_t* count,
                       uint32_t option, UG_RoadListRecord* rows);
// The road-list number of the road the vehicle is on (0 before the course is located).
int32_t UG_GetCurrentRoad(uint32_t* number);
int32_t UG_GetCourseGuidance(uint32_t a, CourseID course, uint32_t b, uint32_t c, uint32_t d, uint32_t e, uint32_t f,
                             uint32_t g, uint32_t h);
// The roadside entries ahead (petrol stations), at most `max`.
int32_t UG_GetGuidanceEntries(uint32_t max, uint32_t* count, UG_GuidanceEntry* entries, uint32_t option);
// Key 240: the points of the route strip (0 until UG_GetCourseGuidance has handed its area,
// d to g being left, top, right and bottom in pixels). Other keys read the stored parameters.
int32_t UG_GetGuidanceValueA(uint32_t* value, uint32_t key);
// Strip point `index` in pixels (the course's line fitted into the area, north up).
int32_t UG_GetGuidancePair(uint32_t index, uint32_t* pair2);
// With a strip area: the map position (a, b) in strip pixels, out[0] and out[1]; without,
// one stored parameter into out[0].
int32_t UG_GetGuidanceValueB(uint32_t a, uint32_t b, uint32_t* out, uint32_t d);
int32_t UG_GuidanceCommandC(uint32_t command);
int32_t UG_GuidanceQueryD(uint32_t* out, uint32_t b, uint32_t c, uint32_t d);

// ---- Tests ----------------------------------------------------------------------------------
// A fixed position instead of map matching; returns the fix number, which UG_Test_WaitFix
// waits for (0 once the guidance thread has worked on it, -1 after the timeout or when
// nothing is guided).
uint32_t UG_Test_SetPosition(int32_t x, int32_t y);
// The roadside entries UG_GetGuidanceEntries gives from now on (the map data has none).
void UG_Test_SetGuidanceEntries(const UG_GuidanceEntry* entries, uint32_t n);
void UG_Test_ClearPosition();
// The vehicle's heading (degrees, -1 unknown) that a guidance started or updated takes instead of
// map matching's; -2 gives map matching's again.
void UG_Test_SetHeading(int32_t degrees);
int32_t UG_Test_WaitFix(uint32_t fix, uint32_t timeoutMs);
// The guidance thread follows map matching on its own time: 0 once it has taken the
// position map matching gives now (at once when nothing is guided), -1 after the timeout.
int32_t UG_Test_WaitFollowed(uint32_t timeoutMs);
// The guidance thread waits `ms` before each look at map matching (0: none), as on a busy
// machine; UG_Finalize ends it.
void UG_Test_SetFollowDelay(uint32_t ms);
// Notices the map data cannot cause; sent from the guidance thread before the call returns.
int32_t UG_Test_FireAutoReroute(uint32_t paramB, uint32_t cancelled, uint32_t announce, uint32_t fullRequest,
                                uint32_t paramA);
int32_t UG_Test_FireITSCircuity(uint32_t cancelled, uint32_t announce, uint32_t fullRequest, uint32_t paramA);
int32_t UG_Test_FireAutoRotary();
int32_t UG_Test_FireAutoCircuity(uint32_t flag);
// Make the walk step from `key` lead to `next` (a broken chain).
void UG_Test_BreakGuideChain(uint32_t key, uint32_t next);
int32_t UG_Test_IsThreadRunning();   // 1 / 0
