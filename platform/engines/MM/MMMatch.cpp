/*
 * Places a vehicle on the road network and turns a planned course into a line that can be
 * travelled by distance. MatchFix weighs nearby road segments by distance, heading and connection
 * to the link followed so far, while SnapNearest takes the nearest road without a distance limit.
 * ReadCourseLine builds the polyline that PointAlong then interpolates. Both sides share a flat
 * local plane, in which longitude units shrink with latitude. No state is kept here, so the caller
 * passes the previous link and heading in again.
 */
#include "platform/engines/MM/MMMatch.h"

#include <algorithm>
#include <cmath>

#include "platform/edbs/EDBS.h"
#include "platform/engines/MapData.h"

namespace mm {

namespace {

constexpr double kMetresPerUnit = 111195.0 / MAPDATA_UNITS_PER_DEGREE;   // along a meridian
constexpr double kSearchRadius = 80.0;     // metres: farther fixes are off the road network
constexpr double kHeadingSpeed = 5.0;      // km/h: below it the GPS heading is noise
constexpr double kMaxHeadingDiff = 45.0;   // degrees between the heading and the road
constexpr double kHeadingWeight = 0.3;     // metres of cost per degree of difference
// Larger than the greatest heading cost, 45 * 0.3 = 13.5 m, so at equal distance a joining road
// beats an unconnected one whatever their permitted angles.
constexpr double kFollowBonus = 20.0;      // metres: the road followed and the links joining it
constexpr int kMaxCandidates = 256;

double MetresPerLonUnit(int32_t y) {
    // A unit of longitude shortens with the cosine of latitude: at 60 degrees it covers half the
    // metres of a unit of latitude.
    return kMetresPerUnit * std::cos(static_cast<double>(y) / MAPDATA_UNITS_PER_DEGREE * M_PI / 180.0);
}

double AngleDiff(double a, double b) {
    // Differences are taken the short way round: 350 and 10 give 340, then 20.
    double d = std::fmod(std::fabs(a - b), 360.0);
    return d > 180.0 ? 360.0 - d : d;
}

// The way along a road (`forward` its bearing in degrees) nearer a heading; a one-way road
// has only its own.
double WayNearer(double forward, bool oneway, double heading) {
    const double back = std::fmod(forward + 180.0, 360.0);
    return !oneway && AngleDiff(heading, back) < AngleDiff(heading, forward) ? back : forward;
}

// True for the same link or one sharing an end node. The range test also turns away 0xFFFFFFFF,
// the value for no previous link.
bool Joins(const MapDataGraph* g, uint32_t link, uint32_t previous) {
    if (previous >= g->linkCount) return false;
    const MapDataLink& a = g->Link(link);
    const MapDataLink& b = g->Link(previous);
    return link == previous || a.fromNode == b.fromNode || a.fromNode == b.toNode || a.toNode == b.fromNode ||
           a.toNode == b.toNode;
}

}  // namespace

double Metres(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    // Widened to double first, as longitudes on opposite sides of the map can differ by more than
    // an int32_t holds. Halving the latitudes before adding keeps their sum in range too.
    const double east = (static_cast<double>(x2) - x1) * MetresPerLonUnit((y1 / 2) + (y2 / 2));
    const double north = (static_cast<double>(y2) - y1) * kMetresPerUnit;
    return std::hypot(east, north);
}

void Offset(int32_t x, int32_t y, double east, double north, int32_t* ox, int32_t* oy) {
    *ox = static_cast<int32_t>(std::lround(x + east / MetresPerLonUnit(y)));
    *oy = static_cast<int32_t>(std::lround(y + north / kMetresPerUnit));
}

void Beside(int32_t x, int32_t y, uint16_t heading, double right, int32_t* ox, int32_t* oy) {
    const double h = heading * M_PI / 180.0;
    // The right-hand unit vector is (cos h, -sin h): heading 0 moves the point east, heading 90
    // moves it south.
    Offset(x, y, right * std::cos(h), -right * std::sin(h), ox, oy);
}

uint16_t Bearing(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    const double east = (static_cast<double>(x2) - x1) * MetresPerLonUnit((y1 / 2) + (y2 / 2));
    const double north = (static_cast<double>(y2) - y1) * kMetresPerUnit;
    if (east == 0 && north == 0) return 0;
    // East comes first in atan2, which makes the angle run clockwise from north instead of
    // counter-clockwise from east.
    double deg = std::atan2(east, north) * 180.0 / M_PI;
    if (deg < 0) deg += 360.0;
    // The remainder is needed after rounding: 359.6 rounds to 360 and must become 0.
    return static_cast<uint16_t>(std::lround(deg) % 360);
}

Matched MatchFix(const Fix& fix, uint32_t previous, uint16_t standing) {
    Matched out;
    out.x = fix.x, out.y = fix.y, out.heading = fix.heading;
    const MapDataGraph* g = MapData_GetGraph();
    if (!g || fix.quality == 0) return out;

    const double kx = MetresPerLonUnit(fix.y);
    // The cast truncates, so one unit is added to keep the box from falling short of the radius.
    // For latitude, 80 m is about 6630.5 units, giving 6631.
    const int32_t dx = static_cast<int32_t>(kSearchRadius / kx) + 1;
    const int32_t dy = static_cast<int32_t>(kSearchRadius / kMetresPerUnit) + 1;
    const MapDataRect rect{fix.x - dx, fix.y - dy, fix.x + dx, fix.y + dy};
    uint32_t links[kMaxCandidates];
    // The call reports how many links exist, possibly more than were written, so the count is
    // capped to the array. A result of -1 simply skips the loop.
    const int found = std::min(MapData_GetLinksInRect(&rect, links, kMaxCandidates), kMaxCandidates);
    const bool useHeading = fix.speed >= kHeadingSpeed;

    double bestCost = 0;
    for (int k = 0; k < found; ++k) {
        const MapDataPoint* pts = nullptr;
        uint32_t count = 0;
        if (MapData_GetLinkShape(links[k], &pts, &count) != 0 || count < 2) continue;
        const bool oneway = (g->Link(links[k]).flags & MAPDATA_LINK_ONEWAY) != 0;
        double along = 0;
        for (uint32_t s = 0; s + 1 < count; ++s) {
            // The segment in metres, the fix at the origin.
            const double ax = (static_cast<double>(pts[s].x) - fix.x) * kx;
            const double ay = (static_cast<double>(pts[s].y) - fix.y) * kMetresPerUnit;
            const double bx = (static_cast<double>(pts[s + 1].x) - fix.x) * kx;
            const double by = (static_cast<double>(pts[s + 1].y) - fix.y) * kMetresPerUnit;
            const double len = std::hypot(bx - ax, by - ay);
            if (len <= 0) continue;
            // Projects the origin, which is the fix, onto the segment. From (-30, 40) to (70, 40),
            // t is 3000 / 10000 = 0.3, the nearest point is (0, 40) and d is 40.
            double t = -(ax * (bx - ax) + ay * (by - ay)) / (len * len);
            t = std::clamp(t, 0.0, 1.0);
            const double px = ax + (bx - ax) * t, py = ay + (by - ay) * t;
            const double d = std::hypot(px, py);
            const double forward = Bearing(pts[s].x, pts[s].y, pts[s + 1].x, pts[s + 1].y);
            const double travel = WayNearer(forward, oneway, useHeading ? fix.heading : standing);
            // At low speed the difference is zero, so no segment is rejected for its direction and
            // only distance and connection decide.
            const double diff = useHeading ? AngleDiff(fix.heading, travel) : 0;
            if (diff > kMaxHeadingDiff) {
                // A rejected segment still counts towards the length, or later matches on this
                // link would lie too near its from node.
                along += len;
                continue;
            }
            // For example, 10 m away and 20 degrees off costs 16, or -4 on a joining link, which
            // beats an unconnected road 5 m away at the same angle (11).
            double cost = d + kHeadingWeight * diff;
            if (Joins(g, links[k], previous)) cost -= kFollowBonus;
            // The cost can be negative, so onRoad, not a starting value of bestCost, marks the
            // first hit. The radius applies to the real distance, without the bonus.
            if (d <= kSearchRadius && (!out.onRoad || cost < bestCost)) {
                bestCost = cost;
                out.onRoad = true;
                out.headingChecked = useHeading;
                out.link = links[k];
                out.distance = d;
                out.along = along + len * t;
                out.heading = static_cast<uint16_t>(std::lround(travel) % 360);
                Offset(fix.x, fix.y, px, py, &out.x, &out.y);
            }
            along += len;
        }
    }
    if (!out.onRoad) {
        out.x = fix.x, out.y = fix.y, out.heading = fix.heading;
    }
    return out;
}

Matched SnapNearest(int32_t x, int32_t y, uint16_t heading) {
    Matched out;
    out.x = x, out.y = y, out.heading = heading;
    MapDataSnap snap{};
    if (!MapData_GetGraph() || MapData_SnapToRoad(x, y, &snap) != 0) return out;
    out.onRoad = true;
    out.link = snap.link;
    out.x = snap.point.x, out.y = snap.point.y;
    out.along = snap.offset;
    out.distance = snap.distance;
    // A vehicle standing on a road points along it: the way of the road nearer the heading
    // it had (a one-way road only its own way), as a fix would have matched it.
    const MapDataPoint* pts = nullptr;
    uint32_t count = 0;
    if (MapData_GetLinkShape(snap.link, &pts, &count) == 0 && count >= 2) {
        // Keeps s + 1 inside the shape; count is at least 2 here, so the subtraction cannot wrap.
        const uint32_t s = std::min<uint32_t>(snap.segment, count - 2);
        const bool oneway = (MapData_GetGraph()->Link(snap.link).flags & MAPDATA_LINK_ONEWAY) != 0;
        const double travel = WayNearer(Bearing(pts[s].x, pts[s].y, pts[s + 1].x, pts[s + 1].y), oneway, heading);
        out.heading = static_cast<uint16_t>(std::lround(travel) % 360);
    }
    return out;
}

std::vector<Vertex> ReadCourseLine(CourseID course) {
    std::vector<Vertex> line;
    for (int32_t section = 0; section < EDBS_COURSE_SECTIONS; ++section) {
        EDBS_ResultPair pair{};
        if (EDBS_GetSectionResult(course, section, &pair) != EDBS_OK) continue;
        if (!EDBS_Result_Open(&pair)) continue;
        EDBS_ResultHeader header = 0;
        if (EDBS_Result_GetHeader(&pair, 0, &header) != EDBS_OK) continue;
        const uint16_t shapes = EDBS_Shape_GetCount(header);
        for (uint32_t k = 0; k < shapes; ++k) {
            ShapeRecord s{};
            if (EDBS_Shape_GetRecord(header, k, &s) != EDBS_OK) continue;
            // Drops a point repeated in succession, such as where one section ends and the next
            // begins, so neighbouring vertices always differ.
            if (!line.empty() && line.back().x == s.x && line.back().y == s.y) continue;
            const double pos = line.empty() ? 0.0 : line.back().pos + Metres(line.back().x, line.back().y, s.x, s.y);
            line.push_back({s.x, s.y, pos});
        }
        EDBS_Result_Close(&pair, header);
    }
    // A single point has no direction, and PointAlong needs two vertices for a segment.
    if (line.size() < 2) line.clear();
    return line;
}

// The line must be empty or have at least two vertices, with pos ascending. Positions beyond
// either end are clamped to it.
LinePoint PointAlong(const std::vector<Vertex>& line, double pos, double right) {
    if (line.empty()) return {0, 0, 0};
    pos = std::clamp(pos, 0.0, line.back().pos);
    size_t k = 1;
    while (k + 1 < line.size() && line[k].pos < pos) ++k;
    const Vertex& a = line[k - 1];
    const Vertex& b = line[k];
    const double len = b.pos - a.pos;
    // With vertices at 0, 100 and 250 m, pos 160 picks the second segment and t = 60 / 150 = 0.4.
    // Exactly at 100 the first segment is kept, so the heading is that of the road arriving there.
    const double t = len > 0 ? (pos - a.pos) / len : 0.0;
    const uint16_t heading = Bearing(a.x, a.y, b.x, b.y);
    int32_t x = static_cast<int32_t>(std::lround(a.x + (static_cast<double>(b.x) - a.x) * t));
    int32_t y = static_cast<int32_t>(std::lround(a.y + (static_cast<double>(b.y) - a.y) * t));
    if (right != 0) Beside(x, y, heading, right, &x, &y);
    return {x, y, heading};
}

}  // namespace mm
