// The roads of a stored course, read from its section results and placed on the map links.
#include "platform/engines/RoadData/RoadDataCourse.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/edbs/EDBS.h"
#include "platform/engines/MapData.h"

namespace rds {

namespace {

// Turns a stored course into a chain of roads and each road into a record callers can use.
// ReadCourse walks the course points, opens the result of the section leading to each one and
// appends its links, adding up metres so that a road starts where the one before it ended.
// MakeRecord then takes one road of that chain, fills in what the map link knows and compares
// headings with the following road to mark turns. Nothing is kept between calls.
constexpr double kTurnDegrees = 20;   // a smaller change of heading is no turn

// Metres from the from node of a map link to the point of it nearest (x, y), and its length.
std::pair<double, double> OffsetOnLink(uint32_t link, int32_t x, int32_t y) {
    double offset = 0, length = 0;
    MapData_OffsetOnLink(link, x, y, &offset, &length);
    return {offset, length};
}

// Heading in degrees (clockwise from north) of a step.
uint16_t Heading(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    // A degree of longitude shrinks with latitude, so the x step is scaled by the cosine of the
    // mean latitude. At 60 degrees a step of 200 east and 100 north counts as 100 by 100, heading
    // 45.
    const double c = std::cos((y0 + y1) / 2.0 / MAPDATA_UNITS_PER_DEGREE * M_PI / 180.0);
    if (x0 == x1 && y0 == y1) return 0;
    const double deg = std::atan2((x1 - x0) * c, static_cast<double>(y1 - y0)) * 180.0 / M_PI;
    // Adding 360 keeps the value positive (-90 becomes 270), and the remainder is taken after
    // rounding, so -0.3 gives 0 and not 360.
    return static_cast<uint16_t>(static_cast<int>(std::lround(deg + 360.0)) % 360);
}

// Degrees the course turns from road a into road b (positive to the right).
double Turn(const RoadDataRoad& a, const RoadDataRoad& b) {
    // The raw difference can pass half a circle: from 350 into 10 it is -340, which the loops
    // bring to 20. Results lie above -180 and up to 180.
    double t = static_cast<double>(b.headingIn) - a.headingOut;
    while (t > 180) t -= 360;
    while (t <= -180) t += 360;
    return t;
}

}  // namespace

int ReadCourse(CourseID course, std::vector<CourseRoad>* roads) {
    roads->clear();
    CoursePointList list;
    memset(&list, 0, sizeof list);
    if (EDBS_GetCoursePoints(course, &list) != EDBS_OK) return -1;
    const MapDataGraph* g = MapData_GetGraph();
    double pos = 0;
    // Section n leads to point n + 1, so the walk starts at point 1. A section without a readable
    // result is skipped and adds no metres.
    for (int32_t point = 1; point < EDBS_COURSE_POINTS; ++point) {
        if (!list.points[point].kind) continue;
        EDBS_ResultPair pair{};
        if (EDBS_GetSectionResult(course, point - 1, &pair) != EDBS_OK || !EDBS_Result_Open(&pair)) continue;
        EDBS_ResultHeader header = 0;
        if (EDBS_Result_GetHeader(&pair, 0, &header) != EDBS_OK) continue;
        const uint16_t count = EDBS_Result_GetCountA(header);
        const size_t first = roads->size();
        for (uint32_t k = 0; k < count; ++k) {
            ResultLinkRecord r{};
            int32_t value = -1;
            // An unreadable record ends this section, but the roads read before it stay.
            if (EDBS_Result_GetRecord(header, k, &r) != EDBS_OK) break;
            if (EDBS_Result_GetLinkValue(header, k, &value) != EDBS_OK) value = -1;
            CourseRoad road{};
            road.section = point - 1;
            road.index = static_cast<int32_t>(k);
            // The sign is tested before the cast, since -1 as unsigned would be a huge link
            // number. Roads off the map are kept, with link 0 as a mere filler.
            road.onMap = g && value >= 0 && static_cast<uint32_t>(value) < g->linkCount;
            road.link = road.onMap ? static_cast<uint32_t>(value) : 0;
            road.sx = r.startX, road.sy = r.startY, road.ex = r.endX, road.ey = r.endY;
            double length = MapData_Distance(r.startX, r.startY, r.endX, r.endY);
            if (road.onMap) {
                // Both ends are measured from the link's from node, so entering at 120 m and
                // leaving at 30 m means driven in reverse for 90 m. Off the map, the straight
                // distance stands in.
                const auto a = OffsetOnLink(road.link, r.startX, r.startY), b = OffsetOnLink(road.link, r.endX, r.endY);
                road.reverse = b.first < a.first;
                length = std::fabs(b.first - a.first);
            }
            road.start = pos;
            road.end = pos += length;
            roads->push_back(road);
        }
        EDBS_Result_Close(&pair, header);
        // Only a section that added roads may mark its end; otherwise the flag would land on a
        // road of an earlier section.
        if (roads->size() > first) roads->back().sectionEnd = true;
    }
    return 0;
}

// Needs k below roads.size(). index and distance stay 0 here, because they depend on the guide
// point and are set by the caller.
RoadDataRoad MakeRecord(const std::vector<CourseRoad>& roads, size_t k) {
    const CourseRoad& r = roads[k];
    RoadDataRoad out;
    memset(&out, 0, sizeof out);
    out.reverse = r.reverse ? 1 : 0;
    // Rounded from the exact difference, so it can differ by a metre from the rounded positions:
    // 10.4 to 20.6 gives length 10 but positions 10 and 21.
    out.length = static_cast<uint32_t>(std::lround(r.end - r.start));
    out.section = r.section;
    out.linkIndex = r.index;
    out.startX = r.sx, out.startY = r.sy, out.endX = r.ex, out.endY = r.ey;
    out.startPosition = static_cast<uint32_t>(std::lround(r.start));
    out.endPosition = static_cast<uint32_t>(std::lround(r.end));
    // The straight line from start to end serves until the link's shape gives better headings
    // below.
    out.headingIn = out.headingOut = Heading(r.sx, r.sy, r.ex, r.ey);
    const MapDataGraph* g = MapData_GetGraph();
    if (r.onMap && g) {
        const MapDataLink& l = g->Link(r.link);
        out.roadId = r.link + 1;
        out.roadClass = l.roadClass;
        out.speed = l.speed;
        out.linkFlags = l.flags;
        out.nameId = l.nameId;
        out.areaCode = l.areaCode;
        out.entryNode = r.reverse ? l.toNode : l.fromNode;
        out.exitNode = r.reverse ? l.fromNode : l.toNode;
        const MapDataPoint* pts = nullptr;
        uint32_t n = 0;
        if (MapData_GetLinkShape(r.link, &pts, &n) == 0 && n >= 2) {
            // a to b is the first step driven and y to z the last. In reverse with five points
            // these are 4 to 3 and 1 to 0.
            const MapDataPoint a = r.reverse ? pts[n - 1] : pts[0], b = r.reverse ? pts[n - 2] : pts[1];
            const MapDataPoint y = r.reverse ? pts[1] : pts[n - 2], z = r.reverse ? pts[0] : pts[n - 1];
            out.headingIn = Heading(a.x, a.y, b.x, b.y);
            out.headingOut = Heading(y.x, y.y, z.x, z.y);
        }
        MapDataLanes lanes{};
        if (MapData_GetLanes(out.exitNode, r.link, &lanes) == 0) out.exitLanes = lanes.count;
    }
    if (r.sectionEnd) out.flags |= RDS_ROAD_ENDS_AT_POINT;
    if (k + 1 < roads.size() && !r.sectionEnd) {
        CourseRoad next = roads[k + 1];
        next.sectionEnd = true;   // only its headings are wanted
        // In a list of two the next road is the last, so the inner call stops there instead of
        // recursing through the rest of the section.
        std::vector<CourseRoad> pairOf{r, next};
        const RoadDataRoad after = MakeRecord(pairOf, 1);
        if (std::fabs(Turn(out, after)) >= kTurnDegrees) out.flags |= RDS_ROAD_ENDS_AT_JUNCTION;
    }
    return out;
}

}  // namespace rds
