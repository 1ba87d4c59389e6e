// The lanes, signs and zones of the generated demo map fit its roads: lanes sit where their
// road enters the junction, signs on the road and direction they are for, zones over links in
// a row; and the map data reads back exactly what the file holds.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/engines/MapData.h"
#include "tools/mapgen/MapGen.h"

namespace {

// Generates the demo map once for the whole suite and opens it twice: through MapData, whose
// answers are tested, and directly with SQLite, which gives the expected values. The handles are
// static and shared, so tests must only read.
class GeneratedRecords : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        char pattern[] = "/tmp/navi-ugmap-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        MapGenOptions options;
        options.dataDir = NAVI_SOURCE_DIR "/data/map";
        options.outPath = dir_ + "/map.db";
        options.gridLines = 25;
        std::string error;
        ASSERT_EQ(MapGen_Generate(options, &error), 0) << error;
        ASSERT_EQ(MapData_Open(options.outPath.c_str()), 0);
        ASSERT_EQ(sqlite3_open_v2(options.outPath.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    }
    static void TearDownTestSuite() {
        sqlite3_close(db_);
        MapData_Close();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    // Calls `row` for each row of a query.
    template <typename Row>
    static void Rows(const char* sql, Row row) {
        sqlite3_stmt* st = nullptr;
        // A failed ASSERT leaves only the function it stands in. Here that ends the query, and in
        // a row callback just that row, while the test itself goes on. Callers therefore also
        // check how many rows they saw, or a query that gave none would pass.
        ASSERT_EQ(sqlite3_prepare_v2(db_, sql, -1, &st, nullptr), SQLITE_OK) << sql;
        while (sqlite3_step(st) == SQLITE_ROW) row(st);
        sqlite3_finalize(st);
    }
    static uint32_t U32(sqlite3_stmt* st, int k) { return static_cast<uint32_t>(sqlite3_column_int64(st, k)); }

    static std::string dir_;
    static sqlite3* db_;
};
std::string GeneratedRecords::dir_;
sqlite3* GeneratedRecords::db_ = nullptr;

TEST_F(GeneratedRecords, LanesSitWhereTheirRoadEntersTheJunction) {
    const MapDataGraph* g = MapData_GetGraph();
    ASSERT_NE(g, nullptr);
    int count = 0;
    Rows("SELECT node, from_link, lanes FROM lane", [&](sqlite3_stmt* st) {
        ++count;
        const uint32_t node = U32(st, 0), link = U32(st, 1);
        MapDataLanes lanes{};
        ASSERT_EQ(MapData_GetLanes(node, link, &lanes), 0);
        ASSERT_LT(link, g->linkCount);
        const MapDataLink& l = g->links[link];
        // A link leads into the junction if it ends there, or if it starts there and may also be
        // driven backwards, which a one-way link may not.
        EXPECT_TRUE(l.toNode == node || (l.fromNode == node && !(l.flags & MAPDATA_LINK_ONEWAY))) << link;
        EXPECT_LE(l.roadClass, MAPDATA_CLASS_SECONDARY);
        // The column holds one byte per lane, so its size in bytes is the number of lanes.
        EXPECT_EQ(lanes.count, static_cast<uint32_t>(sqlite3_column_bytes(st, 2)));
        EXPECT_GE(lanes.count, 2u);
        EXPECT_LE(lanes.count, 4u);
        uint8_t all = 0;
        for (uint32_t i = 0; i < lanes.count; ++i) {
            EXPECT_NE(lanes.lanes[i], 0);
            // Lane directions use the low four bits only; a value such as 0x10 would fail.
            EXPECT_EQ(lanes.lanes[i] & ~0x0F, 0);
            all |= lanes.lanes[i];
        }
        // The leftmost lane turns left when any does.
        if (all & MAPDATA_LANE_LEFT) {
            EXPECT_TRUE(lanes.lanes[0] & MAPDATA_LANE_LEFT);
        }
    });
    EXPECT_GT(count, 20);
    MapDataLanes none{};
    // No node has a number at or above nodeCount, so this asks for a junction that does not exist.
    EXPECT_EQ(MapData_GetLanes(g->nodeCount + 5, 0, &none), -1);
    EXPECT_EQ(MapData_GetLanes(0, 0, nullptr), -1);
}

TEST_F(GeneratedRecords, SignsStandOnTheirRoadForItsDirection) {
    const MapDataGraph* g = MapData_GetGraph();
    int count = 0;
    std::set<uint32_t> codes;
    Rows("SELECT id, link_id, reverse, offset, code, x, y FROM sign", [&](sqlite3_stmt* st) {
        ++count;
        const uint32_t link = U32(st, 1);
        MapDataSign signs[8];
        const int n = MapData_GetSigns(link, signs, 8);
        ASSERT_GE(n, 1);
        bool found = false;
        // A link may carry several signs, so the row's own is searched for by id.
        for (int k = 0; k < n; ++k) found = found || signs[k].id == U32(st, 0);
        EXPECT_TRUE(found);
        const MapDataLink& l = g->links[link];
        if (U32(st, 2)) {
            EXPECT_FALSE(l.flags & MAPDATA_LINK_ONEWAY) << "a sign against a one-way street";
        }
        EXPECT_LE(U32(st, 3), l.length);
        codes.insert(U32(st, 4));
        // Its position is `offset` metres from where its traffic enters the link.
        const MapDataPoint entry = g->nodes[U32(st, 2) ? l.toNode : l.fromNode];
        const double d = MapData_Distance(entry.x, entry.y, static_cast<int32_t>(sqlite3_column_int64(st, 5)),
                                          static_cast<int32_t>(sqlite3_column_int64(st, 6)));
        // The tolerance grows with the link: at 200 m the distance may differ from the offset by
        // 22 m.
        EXPECT_NEAR(d, U32(st, 3), 0.1 * l.length + 2);
    });
    EXPECT_GT(count, 5);
    // Comparing whole sets demands that each of the three codes occurs and that no other does.
    EXPECT_EQ(codes, (std::set<uint32_t>{MAPDATA_SIGN_CROSSROADS, MAPDATA_SIGN_PEDESTRIANS, MAPDATA_SIGN_CHILDREN}));
    EXPECT_EQ(MapData_GetSigns(0, nullptr, 1), -1);
}

// Every link's signs and zones read back whole and in id order, whatever order the file keeps
// its rows in.
TEST_F(GeneratedRecords, EachLinkGivesAllItsSignsAndZonesInIdOrder) {
    // The expected ids come straight from the file, sorted by the query, so the order MapData
    // gives is checked against one that does not depend on how the rows are stored.
    std::map<uint32_t, std::vector<uint32_t>> signs, zones;
    Rows("SELECT link_id, id FROM sign ORDER BY link_id, id", [&](sqlite3_stmt* st) { signs[U32(st, 0)].push_back(U32(st, 1)); });
    Rows("SELECT link_id, zone_id FROM zone_link ORDER BY link_id, zone_id",
         [&](sqlite3_stmt* st) { zones[U32(st, 0)].push_back(U32(st, 1)); });
    ASSERT_GT(signs.size(), 5u);
    ASSERT_GT(zones.size(), 5u);
    for (const auto& [link, ids] : signs) {
        MapDataSign got[16];
        const int n = MapData_GetSigns(link, got, 16);
        // The buffer takes 16 signs, so a link with more would fail here and not pass with part of
        // its list.
        ASSERT_EQ(n, static_cast<int>(ids.size())) << link;
        for (int k = 0; k < n; ++k) {
            EXPECT_EQ(got[k].id, ids[k]) << link;
            EXPECT_EQ(got[k].link, link);
        }
    }
    for (const auto& [link, ids] : zones) {
        uint32_t got[16];
        const int n = MapData_GetZonesOfLink(link, got, 16);
        ASSERT_EQ(n, static_cast<int>(ids.size())) << link;
        EXPECT_EQ(std::vector<uint32_t>(got, got + n), ids) << link;
    }
    // A link between two that have signs, without any of its own.
    for (auto it = signs.begin(); std::next(it) != signs.end(); ++it)
        if (std::next(it)->first > it->first + 1) {
            // The map is sorted by link, so if neighbouring keys are 7 and 10, link 8 has no sign.
            // The answer must then be 0, an empty list, and not the -1 that a null buffer gets.
            MapDataSign none[4];
            EXPECT_EQ(MapData_GetSigns(it->first + 1, none, 4), 0);
            break;
        }
}

TEST_F(GeneratedRecords, ZonesCoverLinksInARow) {
    const MapDataGraph* g = MapData_GetGraph();
    int count = 0;
    std::set<uint32_t> kinds;
    Rows("SELECT id FROM zone", [&](sqlite3_stmt* st) {
        ++count;
        MapDataZone z{};
        ASSERT_EQ(MapData_GetZone(U32(st, 0), &z), 0);
        kinds.insert(z.kind);
        EXPECT_EQ(z.linkCount, 2u);
        std::vector<uint32_t> links;
        // A second query runs inside the callback of the first. SQLite allows this on one
        // connection, as each call to Rows has its own statement.
        Rows(("SELECT link_id FROM zone_link WHERE zone_id=" + std::to_string(z.id)).c_str(),
             [&](sqlite3_stmt* r) { links.push_back(U32(r, 0)); });
        ASSERT_EQ(links.size(), 2u);
        const MapDataLink &a = g->links[links[0]], &b = g->links[links[1]];
        // Two links follow each other if they share a node, and since either may be stored in
        // either direction, all four pairs of ends are compared.
        EXPECT_TRUE(a.fromNode == b.fromNode || a.fromNode == b.toNode || a.toNode == b.fromNode || a.toNode == b.toNode);
        EXPECT_EQ(a.roadClass, b.roadClass);
        for (uint32_t link : links) {
            uint32_t ids[4];
            // There is room for four ids although one is expected, so an overlapping zone would
            // show up as a count of 2.
            const int n = MapData_GetZonesOfLink(link, ids, 4);
            ASSERT_EQ(n, 1);   // zones do not overlap
            EXPECT_EQ(ids[0], z.id);
        }
        if (z.kind == MAPDATA_ZONE_SCHOOL) {
            EXPECT_EQ(z.speedLimit, 30u);
        }
    });
    EXPECT_GT(count, 5);
    // Each zone adds its kind to the set, so the map must contain exactly three different kinds.
    EXPECT_EQ(kinds.size(), 3u);
    MapDataZone z{};
    EXPECT_EQ(MapData_GetZone(0, &z), -1);
}

}  // namespace
