// Fixed-size records that cross between the engine database and its callers
// (service layer, route and guidance engines). Little-endian, no packing: every
// offset below is checked.
#pragma once

#include <cstddef>
#include <cstdint>

typedef int32_t CourseID;   // -1: no course
#define EDBA_INVALID_COURSEID (-1)

enum { EDBS_COURSE_POINTS = 6, EDBS_COURSE_SECTIONS = 5 };

// One point of a course.
struct CoursePoint {
    uint32_t opaque0;
    uint32_t opaque4;
    uint32_t kind;          // nonzero: the point is present
    uint32_t passed;        // 1 once passed or reached
    uint32_t skipped;
    uint32_t sectionWord;
    uint32_t flags;
    int32_t x;
    int32_t y;
    int32_t roadX;
    int32_t roadY;
    uint32_t opaque44;
    uint32_t extraWord;
    uint16_t conditionFlags;
    uint16_t opaque54;
    uint32_t calcState;     // 0 none, 1 waiting or running, 2 finished
    uint32_t calcResult;    // 0..2
    uint32_t calcDetail;    // bit 0: the route uses avoided sections
    char name[128];         // GBK, zero-terminated
};
static_assert(sizeof(CoursePoint) == 196, "CoursePoint is 196 bytes");
static_assert(offsetof(CoursePoint, kind) == 8 && offsetof(CoursePoint, passed) == 12 &&
                  offsetof(CoursePoint, skipped) == 16 && offsetof(CoursePoint, sectionWord) == 20 &&
                  offsetof(CoursePoint, flags) == 24 && offsetof(CoursePoint, x) == 28 &&
                  offsetof(CoursePoint, roadX) == 36 && offsetof(CoursePoint, extraWord) == 48 &&
                  offsetof(CoursePoint, conditionFlags) == 52 && offsetof(CoursePoint, calcState) == 56 &&
                  offsetof(CoursePoint, calcResult) == 60 && offsetof(CoursePoint, calcDetail) == 64 &&
                  offsetof(CoursePoint, name) == 68,
              "CoursePoint layout");

// Names one section's calculation result; {0, 0} names none.
struct EDBS_ResultPair {
    int32_t a;
    int32_t b;
};
static_assert(sizeof(EDBS_ResultPair) == 8, "result pair is two words");

// The points of a course; also the layout of the course backup.
struct CoursePointList {
    CourseID course;
    CoursePoint points[EDBS_COURSE_POINTS];
    uint32_t calcType;                           // route engine numbering 0..11
    EDBS_ResultPair sections[EDBS_COURSE_SECTIONS];   // section i ends at point i + 1
    uint32_t routeCondition;                     // multi-route slot 0..3
};
static_assert(sizeof(CoursePointList) == 1228, "CoursePointList is 1228 bytes");
static_assert(offsetof(CoursePointList, points) == 4 && offsetof(CoursePointList, calcType) == 1180 &&
                  offsetof(CoursePointList, sections) == 1184 &&
                  offsetof(CoursePointList, routeCondition) == 1224,
              "CoursePointList layout");

// Destination information as stored (the service layer's entry is 164 bytes).
struct EDBS_DestInfo {
    uint8_t byteValue;
    uint8_t reserved1;
    uint16_t value16;
    uint16_t reserved4;
    uint16_t length;
    uint32_t start;
    uint32_t valueB;
    uint32_t valueC;
    char name[128];
    uint32_t valueA;
    uint32_t kind;
};
static_assert(sizeof(EDBS_DestInfo) == 156, "destination info is 156 bytes");
static_assert(offsetof(EDBS_DestInfo, value16) == 2 && offsetof(EDBS_DestInfo, length) == 6 &&
                  offsetof(EDBS_DestInfo, start) == 8 && offsetof(EDBS_DestInfo, valueB) == 12 &&
                  offsetof(EDBS_DestInfo, valueC) == 16 && offsetof(EDBS_DestInfo, name) == 20 &&
                  offsetof(EDBS_DestInfo, valueA) == 148 && offsetof(EDBS_DestInfo, kind) == 152,
              "destination info layout");

// Rectangle in map units.
struct EDBS_Rect {
    int32_t minX;
    int32_t minY;
    int32_t maxX;
    int32_t maxY;
};
static_assert(sizeof(EDBS_Rect) == 16, "rectangle is 16 bytes");

// One link of a section's result.
struct ResultLinkRecord {
    uint16_t kind;
    uint16_t startAttr;
    uint16_t endAttr;
    uint16_t reserved6;
    int32_t startX;
    int32_t startY;
    int32_t endX;
    int32_t endY;
    EDBS_Rect rect;
    uint32_t opaque40;
    uint32_t opaque44;
};
static_assert(sizeof(ResultLinkRecord) == 48, "link record is 48 bytes");
static_assert(offsetof(ResultLinkRecord, startAttr) == 2 && offsetof(ResultLinkRecord, endAttr) == 4 &&
                  offsetof(ResultLinkRecord, startX) == 8 && offsetof(ResultLinkRecord, startY) == 12 &&
                  offsetof(ResultLinkRecord, endX) == 16 && offsetof(ResultLinkRecord, endY) == 20 &&
                  offsetof(ResultLinkRecord, rect) == 24,
              "link record layout");

// One point of a section's shape.
struct ShapeRecord {
    uint32_t opaque[10];
    int32_t x;
    int32_t y;
};
static_assert(sizeof(ShapeRecord) == 48 && offsetof(ShapeRecord, x) == 40 && offsetof(ShapeRecord, y) == 44,
              "shape record layout");

// Point information at a section's end; word 0 is the route point index.
struct SectionPointInfo {
    uint32_t pointIndex;
    uint32_t words[34];
};
static_assert(sizeof(SectionPointInfo) == 140, "point information is 140 bytes");

// Summary of a section: four words (distance, time, toll, link count) and two bytes.
struct EDBS_SectionSummary {
    uint32_t distance;
    uint32_t time;
    uint32_t toll;
    uint32_t count;
    uint8_t byte16;
    uint8_t byte17;
    uint8_t reserved[2];
};
static_assert(sizeof(EDBS_SectionSummary) == 20 && offsetof(EDBS_SectionSummary, byte16) == 16,
              "summary layout");

// Multi-route condition block: 20 entries of 16 bytes, by engine route condition.
struct EDBS_ConditionEntry {
    uint32_t words[4];
};
struct EDBS_MultiRouteCondition {
    EDBS_ConditionEntry entries[20];
};
static_assert(sizeof(EDBS_MultiRouteCondition) == 320, "condition block is 320 bytes");

// ---------------------------------------------------------------------------
// User data
// ---------------------------------------------------------------------------

// Address-book entry; also the home entry, a quick point and the saved place.
struct AddrBookEntry {
    uint32_t opaque0;
    uint32_t opaque4;
    uint32_t kind;          // 0 home, 1 ordinary, 2 quick point
    uint16_t value12;       // quick-point index 0..3
    uint16_t value14;
    uint32_t value16;
    int32_t x;
    int32_t y;
    int32_t x2;
    int32_t y2;
    uint8_t opaque36[32];
    char name[128];
    char text2[128];
    char phone[20];
};
static_assert(sizeof(AddrBookEntry) == 344, "address-book entry is 344 bytes");
static_assert(offsetof(AddrBookEntry, value12) == 12 && offsetof(AddrBookEntry, x) == 20 &&
                  offsetof(AddrBookEntry, x2) == 28 && offsetof(AddrBookEntry, name) == 68 &&
                  offsetof(AddrBookEntry, text2) == 196 && offsetof(AddrBookEntry, phone) == 324,
              "address-book entry layout");

// Start or destination history entry.
struct HistoryEntry {
    uint32_t kind;          // 1 start, 0 destination
    int32_t values[4];      // of the route point (position first)
    uint16_t value20;
    uint8_t opaque22[10];
    char name[128];
    char text2[128];
};
static_assert(sizeof(HistoryEntry) == 288, "history entry is 288 bytes");
static_assert(offsetof(HistoryEntry, values) == 4 && offsetof(HistoryEntry, value20) == 20 &&
                  offsetof(HistoryEntry, name) == 32 && offsetof(HistoryEntry, text2) == 160,
              "history entry layout");

// Route-history or saved-route entry.
struct RouteHistEntry {
    uint16_t value0;
    uint16_t value2;
    uint8_t opaque4[8];
    char name[128];
    HistoryEntry points[6];
};
static_assert(sizeof(RouteHistEntry) == 1868, "route-history entry is 1868 bytes");
static_assert(offsetof(RouteHistEntry, name) == 12 && offsetof(RouteHistEntry, points) == 140,
              "route-history entry layout");

// Own safety camera.
struct EEyeEntry {
    int32_t x;
    int32_t y;
    uint8_t value8;
    uint8_t opaque9;
    uint8_t value10;
    uint8_t value11;
    char name[128];
    char text2[128];
};
static_assert(sizeof(EEyeEntry) == 268, "camera entry is 268 bytes");
static_assert(offsetof(EEyeEntry, value8) == 8 && offsetof(EEyeEntry, value10) == 10 &&
                  offsetof(EEyeEntry, name) == 12 && offsetof(EEyeEntry, text2) == 140,
              "camera entry layout");

// Blocked area: the interface's own fields.
struct BlockedAreaEntry {
    uint8_t bytes[188];
};
static_assert(sizeof(BlockedAreaEntry) == 188, "blocked area is 188 bytes");

// 8-byte local time, as the platform's clock gives it.
struct EDBS_Time {
    uint16_t year;
    uint8_t month;
    uint8_t day;
    uint8_t weekday;
    uint8_t hour;
    uint8_t minute;
    uint8_t second;
};
static_assert(sizeof(EDBS_Time) == 8, "time is 8 bytes");

// Track as read.
struct TrackRecord {
    uint8_t flag;           // 1 while it is being recorded
    uint8_t position;
    uint8_t reserved2[2];
    uint32_t value4;
    EDBS_Time startTime;
    EDBS_Time endTime;
    uint32_t value24;
    uint32_t value28;
    uint32_t value32;
    char name[128];
    uint32_t values164[4];
};
static_assert(sizeof(TrackRecord) == 180, "track record is 180 bytes");
static_assert(offsetof(TrackRecord, value4) == 4 && offsetof(TrackRecord, startTime) == 8 &&
                  offsetof(TrackRecord, endTime) == 16 && offsetof(TrackRecord, value24) == 24 &&
                  offsetof(TrackRecord, name) == 36 && offsetof(TrackRecord, values164) == 164,
              "track record layout");

// Track key, as written when recording starts.
struct TrackKey {
    uint32_t value0;
    uint32_t value4;
    char name[128];
};
static_assert(sizeof(TrackKey) == 136, "track key is 136 bytes");

// Interface blocks and view records are opaque here: only their sizes are fixed.
enum {
    EDBS_UI_STATUS_SIZE = 52,
    EDBS_SEARCH_STATE_SIZE = 540,
    EDBS_VIEW_RECORD_SIZE = 92,
    EDBS_PAGE_MAX = 7,   // records per page read
};
