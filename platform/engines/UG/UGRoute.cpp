/*
 * Turns the stored section results of a course into one polyline measured in metres, with links,
 * sections, turns, lanes, signs and zones placed on it by route position. BuildRoute must come
 * first: it fills the Route section by section, then adds the map records in a last pass over the
 * finished links. AddDeparture may then put a turn in front, judged from the vehicle's heading.
 * MatchPosition and LinkAt only read the result, leading from a map position to a route position
 * and on to a link index. Vertex positions must not decrease along the line, since the lookups
 * search by them.
 */
#include "platform/engines/UG/UGRoute.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/edbs/EDBS.h"
#include "platform/engines/MapData.h"
#include "platform/engines/UG.h"
#include "platform/vkl/VKL.h"

namespace ug {

namespace {

// links, values and seconds run in parallel: index k means the same link in all three, and
// BuildRoute relies on it.
struct SectionData {
    std::vector<ResultLinkRecord> links, roads;
    std::vector<int32_t> values, seconds;
    std::vector<ShapeRecord> shapes;
};

// Returns 0 only when all records could be read and there is at least one link, so BuildRoute may
// use links[0] unchecked. On -1 the vectors can hold a partial section and must be dropped.
int ReadSection(CourseID course, int32_t section, SectionData* out) {
    EDBS_ResultPair pair{};
    if (EDBS_GetSectionResult(course, section, &pair) != EDBS_OK) return -1;
    if (!EDBS_Result_Open(&pair)) return -1;
    EDBS_ResultHeader header = 0;
    if (EDBS_Result_GetHeader(&pair, 0, &header) != EDBS_OK) return -1;
    const uint16_t links = EDBS_Result_GetCountA(header), roads = EDBS_Result_GetCountB(header),
                   shapes = EDBS_Shape_GetCount(header);
    // The first failing record stops its loop and keeps the later loops from starting, yet control
    // still reaches the close below.
    int rc = 0;
    for (uint32_t k = 0; k < links && rc == 0; ++k) {
        ResultLinkRecord r{};
        int32_t value = 0, seconds = 0;
        rc = EDBS_Result_GetRecord(header, k, &r);
        // A missing link value or drive time does not fail the section; it becomes 0, which
        // LinkName turns into an empty name.
        if (rc == 0 && EDBS_Result_GetLinkValue(header, k, &value) != EDBS_OK) value = 0;
        if (rc == 0 && EDBS_Result_GetValueA(header, k, &seconds) != EDBS_OK) seconds = 0;
        out->links.push_back(r);
        out->values.push_back(value);
        out->seconds.push_back(std::max(0, seconds));
    }
    for (uint32_t k = 0; k < roads && rc == 0; ++k) {
        ResultLinkRecord r{};
        rc = EDBS_Result_GetRecordB(header, k, &r);
        out->roads.push_back(r);
    }
    for (uint32_t k = 0; k < shapes && rc == 0; ++k) {
        ShapeRecord s{};
        rc = EDBS_Shape_GetRecord(header, k, &s);
        out->shapes.push_back(s);
    }
    EDBS_Result_Close(&pair, header);
    return rc == 0 && !out->links.empty() ? 0 : -1;
}

double Metres(int32_t x1, int32_t y1, int32_t x2, int32_t y2) { return MapData_Distance(x1, y1, x2, y2); }

// Heading (0 north, clockwise, 65536 a full turn) of a step on the ground: a turn to the right
// adds to it. The platform counts its directions the other way round, from east.
int32_t Heading(const Vertex& a, const Vertex& b) {
    const double lat = (a.y + b.y) / 2.0 / MAPDATA_UNITS_PER_DEGREE * M_PI / 180.0;
    // A degree of longitude covers less ground than one of latitude away from the equator, so dx
    // is shrunk by the cosine of the mean latitude. Without it the angles would be skewed towards
    // east and west.
    const double dx = (b.x - a.x) * std::cos(lat), dy = b.y - a.y;
    const uint32_t direction =
        VKL_Fenrik_VectorDirection(static_cast<int32_t>(std::lround(dx)), static_cast<int32_t>(dy));
    // East is direction 0 and gives 16384, a quarter turn clockwise from north; south is 49152 and
    // gives -32768, which the mask wraps to 32768.
    return static_cast<int32_t>((16384u - direction) & 0xFFFFu);
}

// The manoeuvre of a change of heading from `from` to `to` (both as Heading gives them).
uint16_t TurnOf(int32_t from, int32_t to) {
    // The difference is brought into (-32768, 32768] so that the shorter way round counts. From
    // 60000 to 2000 is -58000, which becomes 7536, about 41 degrees and so a slight right.
    int32_t turn = to - from;
    while (turn > 32768) turn -= 65536;
    while (turn <= -32768) turn += 65536;
    const double degrees = turn * 360.0 / 65536.0, size = std::fabs(degrees);
    const bool right = degrees > 0;
    // Each limit belongs to the class above it: exactly 45 degrees is a full turn, exactly 170 a
    // U-turn. Sides no longer matter from 170 on.
    if (size < UG_MIN_TURN_DEGREES) return UG_TYPE_NONE;
    if (size < 45) return right ? UG_TYPE_SLIGHT_RIGHT : UG_TYPE_SLIGHT_LEFT;
    if (size < 135) return right ? UG_TYPE_RIGHT : UG_TYPE_LEFT;
    if (size < 170) return right ? UG_TYPE_SHARP_RIGHT : UG_TYPE_SHARP_LEFT;
    return UG_TYPE_UTURN;
}

// Looks outwards from the vertex for neighbours at a different place, because repeated points have
// no direction between them.
uint16_t TurnType(const std::vector<Vertex>& line, size_t at) {
    size_t before = at, after = at;
    while (before > 0 && line[before].x == line[at].x && line[before].y == line[at].y) --before;
    while (after + 1 < line.size() && line[after].x == line[at].x && line[after].y == line[at].y) ++after;
    // The first vertex has no way in and the last no way out, so neither can be a turn.
    if (before == at || after == at) return UG_TYPE_NONE;
    return TurnOf(Heading(line[before], line[at]), Heading(line[at], line[after]));
}

// Keeps pos as the running length: each new vertex lies as far past the last one as the ground
// distance between them. Repeated points are kept and share one pos.
void Append(std::vector<Vertex>& line, int32_t x, int32_t y) {
    if (line.empty()) {
        line.push_back({x, y, 0.0});
        return;
    }
    const Vertex& last = line.back();
    // The new vertex is complete before push_back can move the storage, so reading through the
    // reference here is still valid.
    line.push_back({x, y, last.pos + Metres(last.x, last.y, x, y)});
}

// Gives an empty name for values of 0 or below and while the map is closed; the zeroed buffer also
// covers a lookup that writes nothing.
std::string LinkName(int32_t value) {
    char name[UG_ADDRESS_TEXT] = {};
    if (value > 0 && MapData_IsOpen()) MapData_GetLinkName(static_cast<uint32_t>(value), name, sizeof name);
    return name;
}

// The point of the course's polyline at a route position.
Vertex PointAt(const std::vector<Vertex>& line, double pos) {
    if (line.empty()) return {0, 0, 0};
    // Finds the first vertex at or past pos. Positions outside the line are clamped to its ends,
    // and the vertex returned then carries its own pos, not the one asked for.
    auto it = std::lower_bound(line.begin(), line.end(), pos, [](const Vertex& v, double p) { return v.pos < p; });
    if (it == line.begin()) return line.front();
    if (it == line.end()) return line.back();
    const Vertex &a = *(it - 1), &b = *it;
    // With vertices at 100 and 140 metres, position 110 gives t = 0.25, a quarter of the way from
    // a to b.
    const double t = b.pos > a.pos ? (pos - a.pos) / (b.pos - a.pos) : 0;
    return {static_cast<int32_t>(std::lround(a.x + (b.x - a.x) * t)), static_cast<int32_t>(std::lround(a.y + (b.y - a.y) * t)),
            pos};
}

// How a course link runs over its map link: the direction and the metres (counted from where
// that traffic enters the map link) at which the course enters and leaves it.
struct OnLink {
    bool valid = false, reverse = false;
    double entered = 0, left = 0;
    uint32_t entryNode = 0, exitNode = 0;
};

// Stays invalid without a map graph, for a link value outside it, or when either end cannot be
// placed on the link. The direction follows from comparing the two offsets.
OnLink Along(const RouteLink& l, const std::vector<Vertex>& line) {
    OnLink out;
    const MapDataGraph* g = MapData_GetGraph();
    if (!g || l.value < 0 || static_cast<uint32_t>(l.value) >= g->linkCount) return out;
    const uint32_t link = static_cast<uint32_t>(l.value);
    // Metres from the from node to the points of the link nearest where the course enters and
    // leaves it.
    const Vertex enter = PointAt(line, l.start), leave = PointAt(line, l.end);
    double a = 0, b = 0, length = 0;
    if (MapData_OffsetOnLink(link, enter.x, enter.y, &a, &length) != 0 ||
        MapData_OffsetOnLink(link, leave.x, leave.y, &b, nullptr) != 0)
        return out;
    const MapDataLink& ml = g->Link(l.value);
    out.valid = true;
    // Offsets count from the from node, so a falling offset means driving against the link, and
    // both are then mirrored. On a link of 200 metres, a = 150 and b = 30 give entered 50 and left
    // 170.
    out.reverse = b < a;
    out.entered = out.reverse ? length - a : a;
    out.left = out.reverse ? length - b : b;
    out.entryNode = out.reverse ? ml.toNode : ml.fromNode;
    out.exitNode = out.reverse ? ml.fromNode : ml.toNode;
    return out;
}

// Lanes at the junctions between the course's links, signs on its links and the stretches it
// drives through zones, from the map data (nothing without it).
void AddMapRecords(Route* route) {
    if (!MapData_IsOpen()) return;
    // Worked out for all links beforehand, index for index with route->links, because the lane
    // step below also needs the link after the current one.
    std::vector<OnLink> on;
    for (const RouteLink& l : route->links) on.push_back(Along(l, route->line));
    uint32_t laneId = 1;
    for (size_t k = 0; k < route->links.size(); ++k) {
        const RouteLink& l = route->links[k];
        if (!on[k].valid) continue;
        // Signs for this direction of travel, on the part of the link the course drives.
        MapDataSign signs[16];
        // The cap keeps the loop inside the array whatever count comes back.
        const int n = std::min(MapData_GetSigns(static_cast<uint32_t>(l.value), signs, 16), 16);
        for (int s = 0; s < n; ++s) {
            if ((signs[s].reverse != 0) != on[k].reverse) continue;
            // Half a metre of tolerance keeps signs right at the point where the course enters or
            // leaves the link.
            if (signs[s].offset + 0.5 < on[k].entered || signs[s].offset > on[k].left + 0.5) continue;
            // With the link starting at route position 1000 and entered at 50 metres, a sign at 80
            // lands at 1030. One at 49.7 passes the tolerance and is held at 1000 rather than
            // before the link.
            route->signs.push_back({signs[s].id, l.start + std::max(0.0, signs[s].offset - on[k].entered),
                                    static_cast<uint32_t>(l.value), signs[s].code, signs[s].position.x,
                                    signs[s].position.y});
        }
        // Zones: consecutive links of one zone make one stretch.
        uint32_t zones[8];
        const int z = std::min(MapData_GetZonesOfLink(static_cast<uint32_t>(l.value), zones, 8), 8);
        for (int m = 0; m < z; ++m) {
            ZoneStretch* open = nullptr;
            // A stretch is continued only if it has the same zone and ends where this link starts.
            // A zone met again after a gap gets a stretch of its own.
            for (ZoneStretch& st : route->zones)
                if (st.id == zones[m] && std::fabs(st.end - l.start) < 0.5) open = &st;
            if (!open) {
                MapDataZone info{};
                if (MapData_GetZone(zones[m], &info) != 0) continue;
                route->zones.push_back({info.id, info.kind, info.picture, info.speedLimit, l.start, l.end, 0, 0});
                // Taken only after the push, which may move the vector's elements.
                open = &route->zones.back();
            }
            open->end = l.end;
            const Vertex end = PointAt(route->line, l.end);
            open->endX = end.x, open->endY = end.y;
        }
        // Lanes where this link meets the next one at a junction.
        if (k + 1 >= route->links.size() || !on[k + 1].valid || route->links[k + 1].value == l.value) continue;
        // Lanes are looked up only when both links agree on the node between them, seen in the
        // direction of travel.
        if (on[k].exitNode != on[k + 1].entryNode) continue;
        MapDataLanes lanes{};
        if (MapData_GetLanes(on[k].exitNode, static_cast<uint32_t>(l.value), &lanes) != 0) continue;
        const Vertex at = PointAt(route->line, l.end);
        // The turn is judged over 15 metres on either side, so a tiny step at the junction does
        // not decide it. The limits keep both points within the two links that meet here.
        const Vertex before = PointAt(route->line, std::max(l.start, l.end - 15)),
                     after = PointAt(route->line, std::min(route->links[k + 1].end, l.end + 15));
        int32_t turn = Heading(at, after) - Heading(before, at);
        while (turn > 32768) turn -= 65536;
        while (turn <= -32768) turn += 65536;
        const double degrees = turn * 360.0 / 65536.0;
        // Lanes are matched on four coarse ways only, so slight and sharp turns count as plain
        // left or right here. Below the minimum turn the course wants the straight lanes.
        uint16_t type = UG_TYPE_NONE;
        uint8_t wanted = MAPDATA_LANE_STRAIGHT;
        if (std::fabs(degrees) >= 170) type = UG_TYPE_UTURN, wanted = MAPDATA_LANE_UTURN;
        else if (degrees >= UG_MIN_TURN_DEGREES) type = UG_TYPE_RIGHT, wanted = MAPDATA_LANE_RIGHT;
        else if (degrees <= -UG_MIN_TURN_DEGREES) type = UG_TYPE_LEFT, wanted = MAPDATA_LANE_LEFT;
        LaneStop stop{laneId++, l.end, at.x, at.y, type, lanes.count, {}, 0};
        for (uint32_t i = 0; i < lanes.count && i < 16; ++i) {
            stop.lanes[i] = lanes.lanes[i];
            // Lane 0 is bit 15. For a right turn over lanes left, straight, straight plus right,
            // only lane 2 matches and the mask is 0x2000.
            if (lanes.lanes[i] & wanted) stop.recommended |= static_cast<uint16_t>(1u << (15 - i));
        }
        route->lanes.push_back(stop);
    }
    // Signs were collected link by link in the order the map gave them, which need not be the
    // driving order within a link. Signs at equal positions keep that order.
    std::stable_sort(route->signs.begin(), route->signs.end(),
                     [](const SignStop& a, const SignStop& b) { return a.pos < b.pos; });
    std::stable_sort(route->zones.begin(), route->zones.end(),
                     [](const ZoneStretch& a, const ZoneStretch& b) { return a.start < b.start; });
}

}  // namespace

// The text must end in a zero unit. A failed conversion gives an empty string, and the result has
// to fit the 256-byte buffer.
std::string Gbk(const char16_t* text) {
    size_t n = 0;
    while (text[n]) ++n;
    char out[256] = {};
    if (VKL_Fenrik_UTF16_To_GBK(reinterpret_cast<const uint16_t*>(text), n, out, sizeof out) < 0) return "";
    return out;
}

// Only a waypoint uses the point number, added as plain digits that read the same in GBK.
std::string ActionText(uint16_t type, int32_t point) {
    switch (type) {
        case UG_TYPE_WAYPOINT: return Gbk(u"到达途经地") + std::to_string(point);
        case UG_TYPE_DESTINATION: return Gbk(u"到达目的地");
        case UG_TYPE_RIGHT: return Gbk(u"右转");
        case UG_TYPE_SLIGHT_RIGHT: return Gbk(u"稍向右转");
        case UG_TYPE_LEFT: return Gbk(u"左转");
        case UG_TYPE_SLIGHT_LEFT: return Gbk(u"稍向左转");
        case UG_TYPE_UTURN: return Gbk(u"掉头");
        case UG_TYPE_SHARP_RIGHT: return Gbk(u"向右急转");
        case UG_TYPE_SHARP_LEFT: return Gbk(u"向左急转");
        default: return "";
    }
}

// Section point - 1 leads to route point `point`. If the points cannot be read, the route is left
// untouched; otherwise it is reset first. A result of 0 can still come with an empty route, when
// no section could be read.
int BuildRoute(CourseID course, Route* route) {
    CoursePointList list;
    memset(&list, 0, sizeof list);
    if (EDBS_GetCoursePoints(course, &list) != EDBS_OK) return -1;
    *route = Route{};
    route->course = course;
    int32_t next = 0;
    if (EDBS_GetNextCoursePoint(course, &next) == EDBS_OK) route->firstPoint = next;
    else route->firstPoint = EDBS_COURSE_POINTS;   // nothing left to reach
    uint32_t nextId = 1;
    for (int32_t point = 1; point < EDBS_COURSE_POINTS; ++point) {
        if (!list.points[point].kind) continue;
        SectionData data;
        if (ReadSection(course, point - 1, &data) != 0) continue;
        // Start and first link are taken before anything of this section is added; the end is
        // filled in once its vertices are on the line.
        RouteSection sec{point - 1, point, route->Length(), 0, static_cast<int32_t>(route->links.size()),
                         static_cast<int32_t>(data.links.size()), data.roads, {}};
        for (const ResultLinkRecord& r : data.roads) sec.roadLinkValues.push_back(static_cast<int32_t>(r.opaque40));
        // The section's polyline: its shapes, or the link ends where it has none.
        std::vector<Vertex> own;
        // Both ways give at least two vertices, as ReadSection guarantees a link.
        if (data.shapes.size() >= 2) {
            for (const ShapeRecord& s : data.shapes) Append(own, s.x, s.y);
        } else {
            Append(own, data.links[0].startX, data.links[0].startY);
            for (const ResultLinkRecord& r : data.links) Append(own, r.endX, r.endY);
        }
        // Length and vertex count must be read before the section is appended, as both place it on
        // the course.
        const double base = route->Length();
        // Index on the whole line that matches own[0]. With 10 vertices present it is 9: own[0] is
        // dropped as the shared point and own[1] lands at index 10, so own[j] is always at offset
        // + j.
        const size_t offset = route->line.empty() ? 0 : route->line.size() - 1;
        for (size_t k = 0; k < own.size(); ++k) {
            if (k == 0 && !route->line.empty()) continue;   // the sections meet at the route point
            route->line.push_back({own[k].x, own[k].y, base + own[k].pos});
        }
        // Each link ends at the first vertex (from where the last one ended) that is its end.
        size_t from = 0;
        for (size_t k = 0; k < data.links.size(); ++k) {
            const ResultLinkRecord& r = data.links[k];
            // The last link takes the section's last vertex without a search, so the links cover
            // the section right to its end.
            size_t at = own.size() - 1;
            if (k + 1 < data.links.size()) {
                double best = -1;
                // Falls back to the nearest vertex when none matches exactly. Starting at `from`
                // keeps links in order, and the break stops at the first exact hit should the
                // course pass that place again.
                for (size_t j = from; j < own.size(); ++j) {
                    const double d = Metres(own[j].x, own[j].y, r.endX, r.endY);
                    if (best < 0 || d < best) best = d, at = j;
                    if (d == 0) break;
                }
            }
            RouteLink link{point - 1, static_cast<int32_t>(k), data.values[k], r.kind, r.startAttr, r.endAttr,
                           base + own[from].pos, base + own[at].pos, LinkName(data.values[k]),
                           static_cast<double>(data.seconds[k])};
            route->links.push_back(link);
            // The section's last link is left out because the route point's own manoeuvre goes
            // there.
            if (k + 1 < data.links.size()) {
                const uint16_t type = TurnType(route->line, offset + at);
                if (type != UG_TYPE_NONE) {
                    // The turn belongs to the link just added, which it ends, but carries the name
                    // of the link being entered.
                    route->manoeuvres.push_back({nextId++, type, link.end, own[at].x, own[at].y,
                                                 static_cast<int32_t>(route->links.size()) - 1, 0,
                                                 LinkName(data.values[k + 1])});
                }
            }
            // The next link starts at this vertex, so its start equals this link's end exactly.
            from = at;
        }
        sec.end = route->Length();
        route->sections.push_back(sec);
        route->manoeuvres.push_back({nextId++, UG_TYPE_WAYPOINT, sec.end, route->line.back().x, route->line.back().y,
                                     static_cast<int32_t>(route->links.size()) - 1, point, list.points[point].name});
    }
    // Each section read closes with a waypoint, so the last entry is the end of the course.
    if (!route->manoeuvres.empty()) route->manoeuvres.back().type = UG_TYPE_DESTINATION;
    // Needs the finished links and line, so it comes last.
    AddMapRecords(route);
    return 0;
}

void AddDeparture(Route* route, int32_t heading) {
    if (heading < 0 || route->links.empty() || route->line.size() < 2) return;
    // The way the course leaves, over its first metres (a first step to the road can be short).
    const Vertex& start = route->line.front();
    // PointAt already interpolates, so the look-ahead point need not be a vertex.
    const Vertex ahead = PointAt(route->line, std::min(route->Length(), double(UG_DEPART_LOOK)));
    if (ahead.x == start.x && ahead.y == start.y) return;
    // Degrees become 65536ths of a turn, the unit of Heading: 90 gives 16384, and 360 wraps to 0.
    const int32_t vehicle = static_cast<int32_t>(std::lround((heading % 360) * 65536.0 / 360.0));
    const uint16_t type = TurnOf(vehicle, Heading(start, ahead));
    if (type == UG_TYPE_NONE) return;
    uint32_t id = 1;
    // The new id is one above the highest in use, so existing ids stay as they are; ids therefore
    // do not follow the order along the course.
    for (const Manoeuvre& m : route->manoeuvres) id = std::max(id, m.id + 1);
    // x and y are the start of the course, while pos is where guidance for this turn ends, held to
    // the course's length.
    Manoeuvre m{id, type, std::min(route->Length(), double(UG_DEPART_DISTANCE)), start.x, start.y, 0, 0,
                route->links.front().name};
    m.departure = true;
    route->manoeuvres.insert(route->manoeuvres.begin(), m);
}

// Tries each segment not wholly before `from` and keeps the closest projection. An empty line
// gives offset -1, which callers must check before using the position.
Match MatchPosition(const Route& route, int32_t x, int32_t y, double from) {
    Match best{from, -1};
    for (size_t k = 0; k + 1 < route.line.size(); ++k) {
        const Vertex &a = route.line[k], &b = route.line[k + 1];
        if (b.pos < from) continue;
        // Project on the segment in a local plane (longitude shrunk by the latitude).
        const double lat = a.y / double(MAPDATA_UNITS_PER_DEGREE) * M_PI / 180.0, c = std::cos(lat);
        const double ax = 0, ay = 0, bx = (b.x - a.x) * c, by = b.y - a.y, px = (x - a.x) * c, py = y - a.y;
        const double len2 = (bx - ax) * (bx - ax) + (by - ay) * (by - ay);
        // t is the fraction of the segment at the foot of the perpendicular; a segment without
        // length gives 0, its start. The clamp moves a foot beyond either end to that end.
        double t = len2 > 0 ? ((px - ax) * (bx - ax) + (py - ay) * (by - ay)) / len2 : 0;
        t = std::clamp(t, 0.0, 1.0);
        const int32_t qx = static_cast<int32_t>(std::lround(a.x + (b.x - a.x) * t));
        const int32_t qy = static_cast<int32_t>(std::lround(a.y + (b.y - a.y) * t));
        const double offset = Metres(x, y, qx, qy);
        // A segment that straddles `from` may project before it, so the position is raised to
        // `from` and never runs backwards.
        const double pos = std::max(from, a.pos + (b.pos - a.pos) * t);
        // A later segment must be closer by more than a centimetre, so where the course uses the
        // same road twice the earlier pass wins.
        if (best.offset < 0 || offset < best.offset - 0.01) best = {pos, offset};
    }
    // No segment was tried, as when `from` lies past the end or the line is a single vertex; the
    // last vertex then stands in.
    if (best.offset < 0 && !route.line.empty()) {
        const Vertex& v = route.line.back();
        best = {v.pos, Metres(x, y, v.x, v.y)};
    }
    return best;
}

// A link owns its start but not its end. With links ending at 100 and 250, position 100 gives
// index 1, and so does 300, past the end.
int32_t LinkAt(const Route& route, double pos) {
    if (route.links.empty()) return -1;
    for (size_t k = 0; k < route.links.size(); ++k)
        if (pos < route.links[k].end) return static_cast<int32_t>(k);
    return static_cast<int32_t>(route.links.size()) - 1;
}

}  // namespace ug
