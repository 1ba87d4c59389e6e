/*
 * Turns one calculated route section into the flat arrays and summary that EDBS stores.
 * StoreSection cuts the route's edges into pieces, each holding a link, the share of it driven and
 * its points in driving order, then walks the pieces once to build per-link records, merged road
 * records, the section's shape and the totals. Everything is built in local vectors and handed
 * over in a single put call at the end, so a section that fails earlier leaves nothing stored by
 * this code.
 */
#include "platform/engines/RC/RouteResultWriter.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/edbs/EDBS.h"
#include "platform/vkl/VKL.h"

namespace rcw {

namespace {

constexpr size_t kMaxCount = 0xFFFF;   // counts of a result are 16 bits

struct Piece {
    uint32_t link;
    double share;   // part of the link driven, 0..1
    std::vector<MapDataPoint> points;
};

void Extend(EDBS_Rect& r, const MapDataPoint& p) {
    r.minX = std::min(r.minX, p.x);
    r.minY = std::min(r.minY, p.y);
    r.maxX = std::max(r.maxX, p.x);
    r.maxY = std::max(r.maxY, p.y);
}

// Inverted on purpose: the first Extend sets all four sides, so no made-up origin gets into the
// box.
EDBS_Rect EmptyRect() { return {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN}; }

// Drops only a repeat of the point just before, so a route that comes back to an earlier place
// keeps that point.
void Push(std::vector<MapDataPoint>& v, const MapDataPoint& p) {
    if (v.empty() || v.back().x != p.x || v.back().y != p.y) v.push_back(p);
}

// The part of a link driven in one direction, from `start` (or its first node) to `end`
// (or its last node).
Piece MakePiece(const MapDataGraph& g, uint32_t edge, const rc::RoadPoint* start, const rc::RoadPoint* end) {
    const MapDataEdge& e = g.OutEdge(edge);
    const MapDataLink& l = g.Link(e.link);
    const MapDataPoint* s = g.shapePoints + l.shapeFirst;
    // Signed, because the reverse loop below counts down past 0 to finish.
    const int64_t n = l.shapeCount;
    Piece piece{e.link, 1.0, {}};
    if (start) Push(piece.points, start->point);
    if (!e.reverse) {
        // Segment k runs from shape point k to k + 1. With the start on segment 2 and the end on
        // segment 5, points 3, 4 and 5 lie between them; driven in reverse, from 5 to 2, the same
        // points come out as 5, 4, 3.
        const int64_t lo = start ? start->segment + 1 : 0, hi = end ? end->segment : n - 1;
        for (int64_t k = lo; k <= hi; ++k) Push(piece.points, s[k]);
        piece.share = (end ? end->frac : 1.0) - (start ? start->frac : 0.0);
    } else {
        const int64_t hi = start ? start->segment : n - 1, lo = end ? end->segment + 1 : 0;
        for (int64_t k = hi; k >= lo; --k) Push(piece.points, s[k]);
        // frac is measured along the stored shape whichever way the link is driven, so the
        // operands swap here: a start at 0.75 and an end at 0.25 give 0.5.
        piece.share = (start ? start->frac : 1.0) - (end ? end->frac : 0.0);
    }
    if (end) Push(piece.points, end->point);
    // Callers read front and back as two separate ends, so a lone point is doubled.
    if (piece.points.size() == 1) piece.points.push_back(piece.points[0]);
    piece.share = std::clamp(piece.share, 0.0, 1.0);
    return piece;
}

// Rounds to the nearest unit, halves upward: 101 at share 0.5 gives 51.
uint32_t Scaled(uint32_t value, double share) { return static_cast<uint32_t>(std::lround(value * share)); }

// The factor 3.6 turns metres and km/h into seconds: 500 m at share 0.5 and speed 50 take 18 s. A
// speed of 0 counts as 1 to avoid dividing by zero.
uint32_t DriveSeconds(const MapDataLink& l, double share) {
    return static_cast<uint32_t>(std::lround(l.length * share * 3.6 / std::max<uint32_t>(1, l.speed)));
}

}  // namespace

// The tests rely on lower class values being the bigger roads; the first match wins.
uint16_t LinkKind(const MapDataLink& link) {
    if (link.roadClass <= MAPDATA_CLASS_CITY_EXPRESSWAY) return 1;
    if (link.roadClass <= MAPDATA_CLASS_SECONDARY) return 3;
    return 4;
}

// Returns 0 once the section is stored and -1 otherwise. totals may be null and is written only on
// success.
int StoreSection(const rc::Router& router, CourseID course, int slot, int point, const rc::RoadPoint& from,
                 const rc::RoadPoint& to, const rc::RouteResult& route, int routeType, SectionTotals* totals) {
    const MapDataGraph& g = router.Graph();
    std::vector<Piece> pieces;
    const size_t n = route.edges.size();
    for (size_t k = 0; k < n; ++k) {
        const bool first = k == 0, last = k + 1 == n;
        if (route.sameLink) {
            // Both ends lie on this one link, so a single piece is cut at both and any further
            // edges are ignored.
            pieces.push_back(MakePiece(g, route.edges[k], &from, &to));
            break;
        }
        // A route that starts or ends on a node drives whole links there.
        const uint32_t link = g.OutEdge(route.edges[k]).link;
        Piece p = MakePiece(g, route.edges[k], first && link == from.link ? &from : nullptr,
                            last && link == to.link ? &to : nullptr);
        // A start or end right on a node leaves an empty piece that says nothing.
        const bool empty = p.points.front().x == p.points.back().x && p.points.front().y == p.points.back().y &&
                           p.points.size() <= 2;
        // A sole piece is kept even when empty, so a route of one edge still yields a record.
        if (empty && n > 1 && (first || last)) continue;
        pieces.push_back(std::move(p));
    }
    // Also catches a route without edges. The upper limit keeps the 16-bit link, road, time and
    // length counts below from being cut off.
    if (pieces.empty() || pieces.size() > kMaxCount) {
        VKL_Error_Report_Write_SrcFile(__FILE__, __LINE__, 0, 2, "route calculation: course %d section %d has %u links",
                                       course, slot, static_cast<unsigned>(pieces.size()));
        return -1;
    }
    // Each piece starts where the one before ended.
    for (size_t k = 1; k < pieces.size(); ++k) pieces[k].points.front() = pieces[k - 1].points.back();

    // links, linkValues, times and lengths run in parallel, one entry per piece; roads can be
    // shorter.
    std::vector<ResultLinkRecord> links, roads;
    std::vector<int32_t> linkValues, times, lengths;
    std::vector<MapDataPoint> shape;
    EDBS_SectionSummary summary{};
    EDBS_Rect all = EmptyRect();
    bool highway = false, ferry = false;
    uint32_t lastName = 0;
    for (const Piece& p : pieces) {
        const MapDataLink& l = g.Link(p.link);
        ResultLinkRecord r{};
        r.kind = LinkKind(l);
        r.startAttr = l.roadClass;
        r.endAttr = l.flags;
        r.startX = p.points.front().x;
        r.startY = p.points.front().y;
        r.endX = p.points.back().x;
        r.endY = p.points.back().y;
        r.rect = EmptyRect();
        for (const MapDataPoint& pt : p.points) {
            Extend(r.rect, pt);
            Extend(all, pt);
            Push(shape, pt);
        }
        const uint32_t length = Scaled(l.length, p.share), seconds = DriveSeconds(l, p.share);
        r.opaque40 = p.link;
        r.opaque44 = length;
        // The road list: consecutive links of one named road of one kind make one record.
        if (!roads.empty() && l.nameId != 0 && l.nameId == lastName && roads.back().kind == r.kind) {
            // The road keeps the start, startAttr and opaque40 of its first link; the end moves on
            // with each link added.
            ResultLinkRecord& road = roads.back();
            road.endX = r.endX;
            road.endY = r.endY;
            road.endAttr = r.endAttr;
            road.rect = {std::min(road.rect.minX, r.rect.minX), std::min(road.rect.minY, r.rect.minY),
                         std::max(road.rect.maxX, r.rect.maxX), std::max(road.rect.maxY, r.rect.maxY)};
            road.opaque44 += length;
        } else {
            roads.push_back(r);
        }
        lastName = l.nameId;
        links.push_back(r);
        linkValues.push_back(static_cast<int32_t>(p.link));
        times.push_back(static_cast<int32_t>(seconds));
        lengths.push_back(static_cast<int32_t>(length));
        // Sums the rounded values, so the section's totals equal the sum of its per-link entries.
        summary.distance += length;
        summary.time += seconds;
        if (l.flags & MAPDATA_LINK_TOLL) summary.toll += length;
        highway = highway || l.roadClass == MAPDATA_CLASS_HIGHWAY;
        ferry = ferry || (l.flags & MAPDATA_LINK_FERRY);
    }
    if (shape.size() == 1) shape.push_back(shape[0]);
    if (shape.size() > kMaxCount) {
        // Keep both ends and an even spread of the bends in between.
        std::vector<MapDataPoint> thin;
        // The step is at least 1, so no point is taken twice: 131069 points give a step of 2,
        // which keeps every second one.
        const double step = static_cast<double>(shape.size() - 1) / (kMaxCount - 1);
        for (size_t k = 0; k < kMaxCount; ++k) thin.push_back(shape[std::min(shape.size() - 1, size_t(k * step + 0.5))]);
        thin.back() = shape.back();
        shape.swap(thin);
    }
    std::vector<ShapeRecord> shapes(shape.size());
    for (size_t k = 0; k < shape.size(); ++k) {
        memset(&shapes[k], 0, sizeof shapes[k]);
        shapes[k].x = shape[k].x;
        shapes[k].y = shape[k].y;
    }
    summary.count = static_cast<uint32_t>(links.size());
    summary.byte16 = highway ? 1 : 0;
    summary.byte17 = ferry ? 1 : 0;

    EDBS_SectionResultData data{};
    // These pointers lead into the local vectors, which must not grow or go away before the put
    // call returns.
    data.linksA = links.data();
    data.countA = static_cast<uint16_t>(links.size());
    data.linksB = roads.data();
    data.countB = static_cast<uint16_t>(roads.size());
    data.linkValues = linkValues.data();
    data.valuesA = times.data();
    data.valueCountA = static_cast<uint16_t>(times.size());
    data.valuesB = lengths.data();
    data.valueCountB = static_cast<uint16_t>(lengths.size());
    data.shapes = shapes.data();
    data.shapeCount = static_cast<uint16_t>(shapes.size());
    data.startIndex = 0;
    data.rect = all;
    data.rectAhead = all;
    data.summary = summary;
    data.pointInfo.pointIndex = static_cast<uint32_t>(point);
    // The casts keep the bits of negative coordinates, so a reader has to cast back to signed.
    data.pointInfo.words[0] = static_cast<uint32_t>(to.point.x);
    data.pointInfo.words[1] = static_cast<uint32_t>(to.point.y);
    data.pointInfo.words[2] = static_cast<uint32_t>(from.point.x);
    data.pointInfo.words[3] = static_cast<uint32_t>(from.point.y);
    data.pointInfo.words[4] = summary.distance;
    data.pointInfo.words[5] = summary.time;
    // The last piece kept, which is not the route's last edge when an empty end piece was dropped.
    data.pointInfo.words[6] = pieces.back().link;
    data.pointInfo.words[7] = static_cast<uint32_t>(routeType);
    // Capped, so a huge cost cannot turn negative.
    data.sectionValue = static_cast<int32_t>(std::min<uint64_t>(route.cost, INT32_MAX));
    EDBS_ResultPair pair{};
    if (EDBS_Engine_PutSectionResult(course, slot, &data, &pair) != EDBS_OK) return -1;
    if (totals) *totals = {summary.distance, summary.time, summary.toll};
    return 0;
}

}  // namespace rcw
