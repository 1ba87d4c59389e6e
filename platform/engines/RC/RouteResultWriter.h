// Turns a found route into the section result that the engine database keeps.
#pragma once

#include <cstdint>

#include "platform/edbs/EDBS_Records.h"
#include "platform/engines/RC/Router.h"

namespace rcw {

struct SectionTotals {
    uint32_t distance;   // metres
    uint32_t time;       // seconds
    uint32_t toll;       // metres on toll roads
};

// Link kinds of the link records: 1 highway or city expressway, 3 arterial or secondary road,
// 4 local street.
uint16_t LinkKind(const MapDataLink& link);

// Stores the route from `from` to `to` in result slot `slot` of the course, with the point
// information of route point `point`. 0, or -1 when the database refuses it or the route is
// too long for one result.
int StoreSection(const rc::Router& router, CourseID course, int slot, int point, const rc::RoadPoint& from,
                 const rc::RoadPoint& to, const rc::RouteResult& route, int routeType, SectionTotals* totals);

}  // namespace rcw
