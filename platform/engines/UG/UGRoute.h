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
};

struct Route {
    CourseID course = EDBA_INVALID_COURSEID;
    std::vector<Vertex> line;
    std::vector<RouteLink> links;
    std::vector<RouteSection> sections;
    std::vector<Manoeuvre> manoeuvres;
    int32_t firstPoint = 1;   // the first route point still to be reached at the start
    double Length() const { return line.empty() ? 0.0 : line.back().pos; }
};

// Reads the course; -1 when the database does not know it. Sections without a stored
// result are left out.
int BuildRoute(CourseID course, Route* route);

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
