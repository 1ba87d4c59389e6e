// What the map-matching engine computes without its state: snapping a fix to the roads and
// the simulated course as one polyline in metres.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/edbs/EDBS_Records.h"

namespace mm {

struct Fix {
    int32_t x, y;
    uint16_t heading;   // degrees clockwise from north
    uint16_t speed;     // km/h
    uint32_t quality;
};

struct Matched {
    bool onRoad = false;
    bool headingChecked = false;
    int32_t x = 0, y = 0;       // the fix itself when not on a road
    uint32_t link = 0xFFFFFFFFu;
    double along = 0;           // metres from the link's from node
    double distance = 0;        // metres from the fix
    uint16_t heading = 0;       // direction of travel along the link
};

// Snaps the fix to the map data's roads. `previous` is the link followed so far
// (0xFFFFFFFF none): it and the links joining it are preferred, so that noise does not throw
// the vehicle onto a parallel road. Without map data nothing is on a road.
// Too slow for a heading, the vehicle goes on along the road the way nearer `standing`, the
// heading it had.
Matched MatchFix(const Fix& fix, uint32_t previous, uint16_t standing);
// The nearest point of the nearest road, however far it is (a position known without a fix:
// the vehicle stands on a road, heading along it the way nearer `heading`). Without map data
// nothing is on a road.
Matched SnapNearest(int32_t x, int32_t y, uint16_t heading);

struct Vertex {
    int32_t x, y;
    double pos;   // metres from the start of the course
};

// The shapes of the course's sections 0..4 laid end to end; empty when none is stored.
std::vector<Vertex> ReadCourseLine(CourseID course);

struct LinePoint {
    int32_t x, y;
    uint16_t heading;
};
// The point `pos` metres along the line, moved `right` metres to the right of it.
LinePoint PointAlong(const std::vector<Vertex>& line, double pos, double right);

// Local plane helpers: metres between two positions, a position moved by metres.
double Metres(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void Offset(int32_t x, int32_t y, double east, double north, int32_t* ox, int32_t* oy);
// The position `right` metres to the right of a direction of travel (degrees from north).
void Beside(int32_t x, int32_t y, uint16_t heading, double right, int32_t* ox, int32_t* oy);
uint16_t Bearing(int32_t x1, int32_t y1, int32_t x2, int32_t y2);   // degrees, 0 north

}  // namespace mm
