// Making the compact graph file of a map database, and from it the route engine's file.
#include "platform/engines/MapData/MapDataBuild.h"

#include "platform/engines/MapData/MapDataTables.h"
#include "platform/engines/MapData/MapFile.h"
#include "platform/engines/MapData/RouteTables.h"
#include "platform/engines/MapData/SearchTables.h"

#include <algorithm>
#include <vector>

using namespace mapdata;

namespace {

// Turns a map database into binary files for the map view and the route engine. Rows are read and
// checked into one in-memory graph plus the lane, sign and zone records, then adjacency lists and
// a spatial grid are derived from the links, and the arrays are written out. Node and link ids
// double as array positions throughout, so loading rejects gaps before anything is indexed by
// them. Loading throws on bad data, and the entry point turns that into an error text and a return
// code. The database stays open to the end because the search file is written from it as well as
// from the graph.
struct Graph {
    std::vector<MapDataPoint> nodes;
    std::vector<MapDataLink> links;
    std::vector<MapDataPoint> shape;
    // One entry more than there are nodes: the edges of node k run from outFirst[k] up to, not
    // including, outFirst[k + 1], and inFirst works the same way on inEdges.
    std::vector<uint32_t> outFirst, inFirst;
    std::vector<MapDataEdge> outEdges, inEdges;
    std::vector<Turn> restrictions;
    std::vector<Cell> cells;
    std::vector<uint32_t> cellLinks;
    std::vector<uint32_t> wideLinks;   // too big for the grid
};

// Closes the handle on every way out, including a failed open, where SQLite may still have handed
// one back. Closing a null handle does nothing.
struct Db {
    sqlite3* db = nullptr;
    ~Db() { sqlite3_close(db); }
};

// Nodes must be read before links, since each link checks its ends against them and copies their
// coordinates into its shape.
void LoadGraph(sqlite3* db, Graph& d) {
    {
        Query q(db, "SELECT id, x, y FROM node ORDER BY id");
        while (q.Next()) {
            // Ids have to run 0, 1, 2 and so on, because an id is used directly as an index: with
            // 0, 1, 3 the third row throws.
            if (q.Int(0) != static_cast<int64_t>(d.nodes.size())) throw LoadError{"node ids are not dense"};
            d.nodes.push_back({static_cast<int32_t>(q.Int(1)), static_cast<int32_t>(q.Int(2))});
        }
    }
    {
        Query q(db,
                "SELECT id, from_node, to_node, class, speed, length, oneway, toll, ferry, closed_from, closed_to,"
                " name_id, area_code, shape FROM link ORDER BY id");
        while (q.Next()) {
            if (q.Int(0) != static_cast<int64_t>(d.links.size())) throw LoadError{"link ids are not dense"};
            MapDataLink l{};
            // Kept in 64 bits until the range check is done; narrowed first, an id of 4294967296
            // would turn into node 0 and pass.
            int64_t from = q.Int(1), to = q.Int(2);
            if (from < 0 || to < 0 || from >= static_cast<int64_t>(d.nodes.size()) ||
                to >= static_cast<int64_t>(d.nodes.size()))
                throw LoadError{"link " + std::to_string(q.Int(0)) + " has an unknown node"};
            l.fromNode = static_cast<uint32_t>(from);
            l.toNode = static_cast<uint32_t>(to);
            l.roadClass = static_cast<uint8_t>(std::clamp<int64_t>(q.Int(3), 0, 255));
            // Held to 1..255, so 0 becomes 1 and 300 becomes 255; the length below is likewise at
            // least 1.
            l.speed = static_cast<uint8_t>(std::clamp<int64_t>(q.Int(4), 1, 255));
            l.length = static_cast<uint32_t>(std::max<int64_t>(1, q.Int(5)));
            l.flags = (q.Int(6) ? MAPDATA_LINK_ONEWAY : 0) | (q.Int(7) ? MAPDATA_LINK_TOLL : 0) |
                      (q.Int(8) ? MAPDATA_LINK_FERRY : 0);
            // A null closed_from means the link has no closing hours; the flag tells that apart
            // from hours that start at 0.
            if (!q.IsNull(9)) {
                l.flags |= MAPDATA_LINK_CLOSED_HOURS;
                l.closedFrom = static_cast<uint16_t>(std::clamp<int64_t>(q.Int(9), 0, 1440));
                l.closedTo = static_cast<uint16_t>(std::clamp<int64_t>(q.Int(10), 0, 1440));
            }
            l.nameId = static_cast<uint32_t>(q.Int(11));
            l.areaCode = static_cast<uint32_t>(q.Int(12));
            std::string blob = q.Bytes(13);
            // Each inner point takes 8 bytes, and the two end nodes are added to them. The total
            // must fit the 16-bit shapeCount, so at most 65533 inner points are accepted.
            if (blob.size() % 8 != 0 || blob.size() / 8 + 2 > 0xFFFF)
                throw LoadError{"link " + std::to_string(q.Int(0)) + " has a bad shape"};
            l.shapeFirst = static_cast<uint32_t>(d.shape.size());
            // The node positions open and close the line, so a link with an empty blob still has
            // two points. A blob of 24 bytes gives 3 inner points and a shapeCount of 5.
            d.shape.push_back(d.nodes[l.fromNode]);
            for (size_t k = 0; k < blob.size(); k += 8) {
                uint32_t v[2];
                for (int c = 0; c < 2; ++c) {
                    v[c] = 0;
                    // Puts the value together from its lowest byte up, whatever the byte order of
                    // the machine: 01 02 00 00 gives 513. The cast to unsigned char keeps bytes
                    // above 127 from being sign-extended into the higher bits.
                    for (int b = 0; b < 4; ++b)
                        v[c] |= static_cast<uint32_t>(static_cast<unsigned char>(blob[k + 4 * c + b])) << (8 * b);
                }
                d.shape.push_back({static_cast<int32_t>(v[0]), static_cast<int32_t>(v[1])});
            }
            d.shape.push_back(d.nodes[l.toNode]);
            l.shapeCount = static_cast<uint16_t>(d.shape.size() - l.shapeFirst);
            // Starts inside out so that the first point sets all four sides.
            l.bounds = {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
            for (uint32_t k = l.shapeFirst; k < d.shape.size(); ++k) {
                l.bounds.minX = std::min(l.bounds.minX, d.shape[k].x);
                l.bounds.minY = std::min(l.bounds.minY, d.shape[k].y);
                l.bounds.maxX = std::max(l.bounds.maxX, d.shape[k].x);
                l.bounds.maxY = std::max(l.bounds.maxY, d.shape[k].y);
            }
            d.links.push_back(l);
        }
    }
    {
        Query q(db, "SELECT from_link, via_node, to_link FROM turn_restriction");
        while (q.Next())
            d.restrictions.push_back({static_cast<uint32_t>(q.Int(0)), static_cast<uint32_t>(q.Int(1)),
                                      static_cast<uint32_t>(q.Int(2))});
        std::sort(d.restrictions.begin(), d.restrictions.end());
    }
}

bool HasTable(sqlite3* db, const char* name) {
    Query q(db, "SELECT 1 FROM sqlite_master WHERE type='table' AND name=?");
    // SQLITE_STATIC makes SQLite use the caller's text without copying it, so the name must
    // outlive the query; the callers here pass literals.
    sqlite3_bind_text(q.get(), 1, name, -1, SQLITE_STATIC);
    return q.Next();
}

// After loading, lanes are ordered by LaneKey, signs by link and then id, zones by id, and
// zoneLinks by their own comparison.
struct GuideRecords {
    std::vector<MapDataLanes> lanes;
    std::vector<MapDataSign> signs;
    std::vector<ZoneLink> zoneLinks;
    std::vector<MapDataZone> zones;
};

// The lanes, signs and zones of the database, sorted as they are looked up; a database
// without their tables has none.
void LoadGuide(sqlite3* db, GuideRecords& g) {
    auto u32 = [](Query& q, int k) { return static_cast<uint32_t>(q.Int(k)); };
    if (HasTable(db, "lane")) {
        Query q(db, "SELECT node, from_link, lanes FROM lane");
        while (q.Next()) {
            const std::string bits = q.Bytes(2);
            // A row without lane bytes yields no record; a row with more than MAPDATA_MAX_LANES is
            // cut to that many below.
            if (bits.empty()) continue;
            MapDataLanes l{};
            l.node = u32(q, 0);
            l.fromLink = u32(q, 1);
            l.count = static_cast<uint32_t>(std::min<size_t>(bits.size(), MAPDATA_MAX_LANES));
            memcpy(l.lanes, bits.data(), l.count);
            g.lanes.push_back(l);
        }
        std::sort(g.lanes.begin(), g.lanes.end(),
                  [](const MapDataLanes& a, const MapDataLanes& b) { return LaneKey(a) < LaneKey(b); });
    }
    if (HasTable(db, "sign")) {
        Query q(db, "SELECT id, link_id, reverse, offset, code, x, y FROM sign");
        while (q.Next()) {
            MapDataSign s{};
            s.id = u32(q, 0);
            s.link = u32(q, 1);
            s.reverse = q.Int(2) ? 1 : 0;
            s.offset = u32(q, 3);
            s.code = u32(q, 4);
            s.position = {static_cast<int32_t>(q.Int(5)), static_cast<int32_t>(q.Int(6))};
            g.signs.push_back(s);
        }
        std::sort(g.signs.begin(), g.signs.end(), [](const MapDataSign& a, const MapDataSign& b) {
            return a.link != b.link ? a.link < b.link : a.id < b.id;
        });
    }
    // Both tables are needed: if either is absent, neither zones nor zone links are loaded.
    if (HasTable(db, "zone") && HasTable(db, "zone_link")) {
        // The order by id is what the binary search further down relies on.
        Query z(db, "SELECT id, kind, picture, speed_limit, x, y FROM zone ORDER BY id");
        while (z.Next()) {
            MapDataZone r{};
            r.id = u32(z, 0);
            r.kind = u32(z, 1);
            r.picture = u32(z, 2);
            r.speedLimit = u32(z, 3);
            r.position = {static_cast<int32_t>(z.Int(4)), static_cast<int32_t>(z.Int(5))};
            g.zones.push_back(r);
        }
        Query q(db, "SELECT link_id, zone_id FROM zone_link");
        while (q.Next()) g.zoneLinks.push_back({u32(q, 0), u32(q, 1)});
        std::sort(g.zoneLinks.begin(), g.zoneLinks.end());
        for (const ZoneLink& zl : g.zoneLinks) {
            auto it = std::lower_bound(g.zones.begin(), g.zones.end(), zl.zone,
                                       [](const MapDataZone& r, uint32_t id) { return r.id < id; });
            // linkCount starts at zero and grows by one for each zone_link row naming the zone. A
            // row naming an unknown zone is counted nowhere but stays in zoneLinks.
            if (it != g.zones.end() && it->id == zl.zone) ++it->linkCount;
        }
    }
}

// Adjacency lists in both directions and the spatial grid of the links.
void BuildIndexes(Graph& d) {
    const uint32_t n = static_cast<uint32_t>(d.nodes.size());
    d.outFirst.assign(n + 1, 0);
    d.inFirst.assign(n + 1, 0);
    for (const auto& l : d.links) {
        // Counts go one slot past their node, so that the running sum below turns them into start
        // positions. With three nodes, a two-way link 0 from 0 to 1 and a one-way link 1 from 1 to
        // 2, outFirst goes from 0, 1, 2, 0 to 0, 1, 3, 3: node 1 owns outEdges 1 and 2.
        ++d.outFirst[l.fromNode + 1];
        ++d.inFirst[l.toNode + 1];
        if (!(l.flags & MAPDATA_LINK_ONEWAY)) {
            ++d.outFirst[l.toNode + 1];
            ++d.inFirst[l.fromNode + 1];
        }
    }
    for (uint32_t k = 0; k < n; ++k) {
        d.outFirst[k + 1] += d.outFirst[k];
        d.inFirst[k + 1] += d.inFirst[k];
    }
    d.outEdges.resize(d.outFirst[n]);
    d.inEdges.resize(d.inFirst[n]);
    // Write cursors, one per node, advanced as edges are placed while outFirst and inFirst keep
    // the starts. The last entry is left out because it is the end mark and belongs to no node.
    std::vector<uint32_t> outPos(d.outFirst.begin(), d.outFirst.end() - 1);
    std::vector<uint32_t> inPos(d.inFirst.begin(), d.inFirst.end() - 1);
    for (uint32_t id = 0; id < d.links.size(); ++id) {
        const auto& l = d.links[id];
        // An edge holds the link, the node at its other end, and 1 if it runs against the link's
        // own direction. The conditions must match the counting pass above, or edges would spill
        // into the next node's range.
        d.outEdges[outPos[l.fromNode]++] = {id, l.toNode, 0};
        d.inEdges[inPos[l.toNode]++] = {id, l.fromNode, 0};
        if (!(l.flags & MAPDATA_LINK_ONEWAY)) {
            d.outEdges[outPos[l.toNode]++] = {id, l.fromNode, 1};
            d.inEdges[inPos[l.fromNode]++] = {id, l.toNode, 1};
        }
    }

    std::vector<std::pair<uint64_t, uint32_t>> pairs;
    pairs.reserve(d.links.size() * 2);
    for (uint32_t id = 0; id < d.links.size(); ++id) {
        const auto& b = d.links[id].bounds;
        // Number of grid cells the bounding box touches, both ends included: columns 3 to 5 and
        // rows 7 to 8 make 3 * 2 = 6. Widened to 64 bits before subtracting.
        int64_t cells = (static_cast<int64_t>(CellOf(b.maxX)) - CellOf(b.minX) + 1) *
                        (static_cast<int64_t>(CellOf(b.maxY)) - CellOf(b.minY) + 1);
        if (cells > kMaxLinkCells) {
            // Such a link is entered in no cell, so a lookup by area has to go through wideLinks
            // as well as the grid.
            d.wideLinks.push_back(id);
            continue;
        }
        for (int32_t cy = CellOf(b.minY); cy <= CellOf(b.maxY); ++cy)
            for (int32_t cx = CellOf(b.minX); cx <= CellOf(b.maxX); ++cx) pairs.push_back({CellKey(cx, cy), id});
    }
    // Brings the links of a cell together, in rising id order within it. Pairs (A, 4), (A, 9), (B,
    // 4) then give cellLinks 4, 9, 4, with cell A starting at 0 with count 2 and cell B at 2 with
    // count 1.
    std::sort(pairs.begin(), pairs.end());
    d.cellLinks.resize(pairs.size());
    for (size_t k = 0; k < pairs.size(); ++k) {
        d.cellLinks[k] = pairs[k].second;
        if (d.cells.empty() || d.cells.back().key != pairs[k].first)
            d.cells.push_back({pairs[k].first, static_cast<uint32_t>(k), 0});
        ++d.cells.back().count;
    }
}

}  // namespace

// Returns 0 when the graph, route and search files are all written, otherwise -1. The error
// pointer must not be null, as a load failure writes through it. The files are written one after
// another, and a later failure does not remove the earlier ones here.
int MapData_BuildFiles(const std::string& dbPath, std::string* error) {
    Graph d;
    GuideRecords guide;
    MapDataVersion version{};
    Db db;
    try {
        CheckFile(dbPath);
        // Opened read-only, so a missing database is not created. The message is read from the
        // handle when there is one; it is null if SQLite could not allocate it.
        if (sqlite3_open_v2(dbPath.c_str(), &db.db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            throw LoadError{std::string("cannot open: ") + (db.db ? sqlite3_errmsg(db.db) : "out of memory")};
        version = ReadVersion(db.db);
        LoadGraph(db.db, d);
        LoadGuide(db.db, guide);
    } catch (const LoadError& e) {
        *error = dbPath + ": " + e.text;
        return -1;
    }
    // Needs the checked graph: it indexes by the end nodes of each link and uses the bounds
    // computed during loading.
    BuildIndexes(d);
    mapfile::Writer w;
    w.Add(kNodes, d.nodes);
    w.Add(kLinks, d.links);
    w.Add(kShape, d.shape);
    w.Add(kOutFirst, d.outFirst);
    w.Add(kOutEdges, d.outEdges);
    w.Add(kInFirst, d.inFirst);
    w.Add(kInEdges, d.inEdges);
    w.Add(kTurns, d.restrictions);
    w.Add(kCells, d.cells);
    w.Add(kCellLinks, d.cellLinks);
    w.Add(kWideLinks, d.wideLinks);
    // Copies of what the view and the route engine read of every link, packed apart from the
    // link records.
    std::vector<MapDataRect> bounds;
    std::vector<MapDataLinkLook> looks;
    std::vector<uint32_t> names;
    std::vector<MapDataLinkClass> classes;
    // Going through the links in order keeps all four arrays indexed by link id, just like the
    // link records.
    for (const MapDataLink& l : d.links) {
        classes.push_back({l.roadClass, l.flags});
        bounds.push_back(l.bounds);
        // The last field only tells whether the link has a name, that is, a nameId other than 0.
        looks.push_back({l.shapeFirst, l.shapeCount, l.roadClass, static_cast<uint8_t>(l.nameId != 0)});
        names.push_back(l.nameId);
    }
    w.Add(kLinkBounds, bounds);
    w.Add(kLinkLooks, looks);
    w.Add(kLinkNames, names);
    w.Add(kLinkClasses, classes);
    std::vector<MapDataRect> nodeBounds;
    // Without nodes the list stays empty, so the inside-out starting box is never written.
    // Otherwise it holds one box around all nodes; shape points between nodes do not widen it.
    if (!d.nodes.empty()) {
        MapDataRect c{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
        for (const MapDataPoint& p : d.nodes) {
            c.minX = std::min(c.minX, p.x), c.minY = std::min(c.minY, p.y);
            c.maxX = std::max(c.maxX, p.x), c.maxY = std::max(c.maxY, p.y);
        }
        nodeBounds.push_back(c);
    }
    w.Add(kNodeBounds, nodeBounds);
    w.Add(kLanes, guide.lanes);
    // The fence is made with the same key the lanes were sorted by, so the two have to change
    // together.
    w.Add(kLaneFence, MakeFence(guide.lanes, LaneKey));
    w.Add(kSigns, guide.signs);
    w.Add(kSignFence, MakeFence(guide.signs, SignKey));
    w.Add(kZoneLinks, guide.zoneLinks);
    w.Add(kZoneLinkFence, MakeFence(guide.zoneLinks, ZoneLinkKey));
    w.Add(kZones, guide.zones);
    w.Add(kZoneFence, MakeFence(guide.zones, ZoneKey));
    if (!w.Write(mapfile::SiblingPath(dbPath, kGraphSuffix), kGraphMagic, version, error, kGraphFormat)) return -1;
    const uint32_t n = static_cast<uint32_t>(d.nodes.size());
    // Only borrows the arrays of d, so d must stay alive and unchanged until both writers below
    // have returned.
    const MapDataGraph graph{n, static_cast<uint32_t>(d.links.size()), d.nodes.data(), d.links.data(),
                             d.shape.data(), d.outFirst.data(), d.outEdges.data(), d.inFirst.data(),
                             d.inEdges.data(),   static_cast<uint32_t>(d.outEdges.size()),
                             static_cast<uint32_t>(d.inEdges.size()), static_cast<uint32_t>(d.shape.size())};
    // The search file is tried only once the route file has been written. Both get the same
    // version as the graph file.
    return routefile::Write(mapfile::SiblingPath(dbPath, routefile::kSuffix), graph, d.restrictions, version, error) &&
                   searchfile::Write(mapfile::SiblingPath(dbPath, searchfile::kSuffix), db.db, graph, version, error)
               ? 0
               : -1;
}
