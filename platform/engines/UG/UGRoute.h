// The guided course as the guidance engine sees it: the sections' links laid end to end
// on one polyline measured in metres from the start of the course, and the manoeuvres
// along it (turns, route points). Built from the section results of the engine database.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/edbs/EDBS_Records.h"

namespace ug {

struct Vertex {
    int32_t x, y;
    double pos;   // metres from the start of the course
};

struct RouteLink {
    int32_t section;   // database section index
    int32_t index;     // link index within the section
    int32_t value;     // the result's link value
    uint16_t kind, roadClass, attributes;
    double start, end;
    std::string name;   // GBK
    double seconds = 0;   // drive time of the whole link as calculated, 0 when not stored
};

struct RouteSection {
    int32_t section;
    int32_t point;   // the route point it ends at
    double start, end;
    int32_t firstLink, linkCount;   // into Route::links
    std::vector<ResultLinkRecord> roads;
    std::vector<int32_t> roadLinkValues;   // first map link of each road stretch
};

struct Manoeuvre {
    uint32_t id;
    uint16_t type;
    double pos;
    int32_t x, y;
    int32_t link;    // the link it ends (into Route::links)
    int32_t point;   // route point index for a via point or the destination, else 0
    std::string name;   // GBK: road entered or point name
    bool departure = false;   // the turn onto the course where it starts (no junction of it)
};

// The lanes of a junction the course passes, from the map data.
struct LaneStop {
    uint32_t id;
    double pos;          // route position of the junction
    int32_t x, y;
    uint16_t type;       // UG_TYPE_* of the way the course goes on there (UG_TYPE_NONE: straight on)
    uint32_t count;
    uint8_t lanes[16];   // MAPDATA_LANE_* of each lane, leftmost first
    uint16_t recommended;   // bit 15 - i: lane i leads the way the course goes
};

// A road sign along the course.
struct SignStop {
    uint32_t id;         // the map's sign id
    double pos;
    uint32_t link;       // map link
    uint32_t code;
    int32_t x, y;
};

// A stretch of the course inside one zone of the map.
struct ZoneStretch {
    uint32_t id;         // the map's zone id
    uint32_t kind, picture, speedLimit;
    double start, end;
    int32_t endX, endY;  // where the course leaves the zone
};

struct Route {
    CourseID course = EDBA_INVALID_COURSEID;
    std::vector<Vertex> line;
    std::vector<RouteLink> links;
    std::vector<RouteSection> sections;
    std::vector<Manoeuvre> manoeuvres;
    std::vector<LaneStop> lanes;       // by route position
    std::vector<SignStop> signs;       // by route position
    std::vector<ZoneStretch> zones;    // by start
    int32_t firstPoint = 1;   // the first route point still to be reached at the start
    double Length() const { return line.empty() ? 0.0 : line.back().pos; }
};

// Reads the course; -1 when the database does not know it. Sections without a stored
// result are left out.
int BuildRoute(CourseID course, Route* route);

// When the vehicle, heading `heading` degrees (0 north, clockwise; -1 unknown), must turn to
// leave the way the course does, that turn as the first manoeuvre, at the course's start and
// guided for its first UG_DEPART_DISTANCE metres.
void AddDeparture(Route* route, int32_t heading);

struct Match {
    double pos;        // route position of the projection
    double offset;     // metres from the course
};
// Nearest point of the course at or after `from` metres.
Match MatchPosition(const Route& route, int32_t x, int32_t y, double from);

// The link at a route position (the last one at or past the end); -1 for an empty route.
int32_t LinkAt(const Route& route, double pos);

// The manoeuvre in words (GBK), e.g. "右转"; "" for none.
std::string ActionText(uint16_t type, int32_t point);
// GBK from UTF-16 text.
std::string Gbk(const char16_t* text);

}  // namespace ug
