// What the road data service shares between its parts: the roads of a stored course and the
// data log.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/edbs/EDBS_Records.h"
#include "platform/engines/RoadDataService.h"

namespace rds {

// One link of a course's stored result, placed on the map.
struct CourseRoad {
    int32_t section, index;
    uint32_t link;          // map link
    bool onMap;             // the link is in the map data
    bool reverse;
    double start, end;      // metres from the start of the course
    int32_t sx, sy, ex, ey;
    bool sectionEnd;        // the last link of its section (ends at a route point)
};

// Every section of the course that has a stored result, in order; -1 when the database does
// not know the course.
int ReadCourse(CourseID course, std::vector<CourseRoad>* roads);
// The record of road k of the course.
RoadDataRoad MakeRecord(const std::vector<CourseRoad>& roads, size_t k);

// Data log: one line per call and one per road handed out, while the log is on.
void LogRoads(const char* what, uint32_t key, int32_t direction, const RoadDataRoad* roads, uint32_t n);
int32_t LogStart(uint32_t a, uint32_t b, uint32_t c, uint32_t d);
int32_t LogSwitch(bool on);

}  // namespace rds
