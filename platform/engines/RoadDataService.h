// Road data service: the roads of a course as the map data knows them. It hands out the roads
// behind and ahead of a guide point of the guided course (for the junction pictures of the
// guidance sub-view), prepares the roads of a stored course for the course queries, tells a
// registered listener on its own thread when prepared road data is ready, and keeps a data log
// of what it hands out. It needs no start: it works as soon as the map data and the engine
// database are there. Results: 0 success, -1 refused.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/edbs/EDBS_Records.h"

// Road flags (u16 at offset 4 of a road record).
enum {
    RDS_ROAD_ENDS_AT_JUNCTION = 0x1,   // the course turns where the road ends
    RDS_ROAD_ENDS_AT_POINT = 0x4,      // a route point (via point or destination) is where it ends
};

// One road (one map link as the course drives it), 92 bytes.
struct RoadDataRoad {
    uint32_t index;          // place in the list, 0 nearest the guide point
    uint16_t flags;          // RDS_ROAD_*
    uint16_t roadClass;      // MAPDATA_CLASS_*
    uint16_t speed;          // km/h
    uint16_t linkFlags;      // MAPDATA_LINK_*
    uint16_t headingIn;      // degrees clockwise from north where the course enters the road
    uint16_t headingOut;     // the same where it leaves it
    uint32_t reverse;        // 1: driven from the link's to node to its from node
    uint32_t roadId;         // map link id + 1 (0 ends a list)
    uint32_t length;         // metres of the road the course drives
    uint32_t distance;       // metres between the guide point and the road's near end
    uint32_t nameId;         // MapData name id, 0 none
    uint32_t areaCode;
    int32_t section;         // of the course
    int32_t linkIndex;       // within the section
    int32_t startX, startY;  // where the course enters it
    int32_t endX, endY;      // where the course leaves it
    uint32_t startPosition;  // metres from the start of the course
    uint32_t endPosition;
    uint32_t entryNode;      // map nodes in the direction of travel
    uint32_t exitNode;
    uint32_t exitLanes;      // lanes the road has at its exit junction, 0 none known
    uint32_t reserved[2];
};
static_assert(sizeof(RoadDataRoad) == 92 && offsetof(RoadDataRoad, flags) == 4 &&
                  offsetof(RoadDataRoad, roadClass) == 6 && offsetof(RoadDataRoad, speed) == 8 &&
                  offsetof(RoadDataRoad, headingIn) == 12 && offsetof(RoadDataRoad, headingOut) == 14 &&
                  offsetof(RoadDataRoad, roadId) == 20 && offsetof(RoadDataRoad, nameId) == 32 &&
                  offsetof(RoadDataRoad, startX) == 48 && offsetof(RoadDataRoad, entryNode) == 72 &&
                  offsetof(RoadDataRoad, exitNode) == 76,
              "road record layout");

// The road records as their callers keep them: arrays of 92-byte blocks in the RoadDataRoad
// layout.
struct RoadDataRecord;

// Roads next to the guide point `pointId` of the guided course (the id of the guidance
// engine's guide-point notices): direction -1 the roads that lead to it, nearest first (the
// first one ends at the point), 1 the roads after it, in driving order, up to and including the
// first road that ends at a junction where the course turns or at a route point. `value`: the
// most metres of road to give, counted from the point (0: no limit). At most `max` records.
// -1 for a null pointer, max 0, a direction other than -1 and 1, a point that is not guided, or
// a course the engine database cannot read; *count is 0 then.
int32_t RoadDataService_GetRoadsAhead(uint32_t pointId, uint32_t value, int32_t direction, uint32_t max,
                                      uint32_t* count, RoadDataRecord* records);

// Prepares the roads of links first .. first + count - 1 (count 0: to the end) of section
// `section` (-1: every section) of a stored course for RoadDataService_QueryArea, and then
// gives the road-data notice (flag 0) on the service's thread. -1 for a course the database
// does not know, a section outside -1..5, negative link arguments, or when nothing is selected.
int32_t RoadDataService_CourseQuery(CourseID course, int32_t section, int32_t first, int32_t count);
// The area of the prepared roads, selected as by the course query (section, first, count),
// as up to `max` coordinate pairs: the minimum corner, the maximum corner, where the first
// road starts and where the last one ends; *count the pairs written. -1 for null pointers,
// max below 1, no prepared roads or nothing selected.
int32_t RoadDataService_QueryArea(int32_t section, int32_t first, int32_t max, int32_t count, int32_t* pairs,
                                  int32_t* pairCount);
// Mode 0 forgets the prepared roads and any road-data notice still to come; other modes -1.
int32_t RoadDataService_Reset(int32_t mode);

// ---- Notification ------------------------------------------------------------------------
// Flag 0: prepared road data is ready. Runs on the service's own thread; removing the listener
// waits for a notice in flight (unless called from it).
typedef int32_t (*RoadDataService_RoadDataCallback)(uint32_t flag);
int32_t RoadDataService_RegisterRoadData(RoadDataService_RoadDataCallback callback);
int32_t RoadDataService_UnregisterRoadData();

// ---- Data log ------------------------------------------------------------------------------
// Every road handed out, in the file of this name in the storage card's folder (appended).
// The start opens it and writes "D start a b c d" (the caller's four words); on ("D on")
// logs, off ("D off") pauses it, which is harmless when it was never started. The start gives
// -1 when the file cannot be opened, on gives -1 before a start.
#define RDS_DATA_LOG_FILE "RDSDataLog.log"
int32_t RoadDataService_StartDataLog(uint32_t a, uint32_t b, uint32_t c, uint32_t d);
int32_t RoadDataService_DataLogOn(uint32_t a, uint32_t b, uint32_t c, uint32_t d);
int32_t RoadDataService_DataLogOff(uint32_t a, uint32_t b, uint32_t c, uint32_t d);
