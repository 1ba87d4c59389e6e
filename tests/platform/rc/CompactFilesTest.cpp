// The compact files beside the map database (the graph, the route tables): missing, cut,
// from another map, of another kind, or damaged anywhere, they are refused or read safely,
// never past their end.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/engines/MapData.h"
#include "platform/engines/RC/Router.h"
#include "tests/support/AsciiMap.h"
#include "tests/platform/rc/FileDamage.h"

namespace fs = std::filesystem;

namespace {

// A town of one-way and two-way streets with a banned turn.
const std::vector<std::string> kTown = {
    "A---B>>>C---D",
    "|   |   |   v",
    "E===F---G+++H",
    "^   !   |   |",
    "I---J<<<K---L",
};

std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void Put(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

class CompactFiles : public testing::Test {
protected:
    void SetUp() override {
        dir_ = (fs::path(testing::TempDir()) / ("compact_" + std::to_string(getpid()))).string();
        fs::create_directories(dir_);
        db_ = dir_ + "/town.db";
        std::string error;
        ASSERT_TRUE(map_.Parse(kTown, &error)) << error;
        map_.restrictions = {"FGC"};
        ASSERT_TRUE(map_.Write(db_, &error)) << error;
        graph_ = Bytes(dir_ + "/town.graph");
        route_ = Bytes(dir_ + "/town.route");
        ASSERT_GT(graph_.size(), 64u);
        ASSERT_GT(route_.size(), 64u);
    }
    void TearDown() override {
        MapData_Close();
        fs::remove_all(dir_);
    }

    // Opens the map and its route tables; "" when both are taken, else the reason given.
    std::string Open() {
        if (MapData_Open(db_.c_str()) != 0) {
            char reason[256];
            MapData_GetLastError(reason, sizeof reason);
            return reason[0] ? reason : "refused";
        }
        const MapDataGraph* g = MapData_GetGraph();
        rc::Router router(g);
        std::string reason = router.Ready() ? "" : router.Error().empty() ? "refused" : router.Error();
        if (reason.empty()) Use(*g, router);
        MapData_Close();
        return reason;
    }

    // Opens the map, which must be taken, reads it through every call and gives what was
    // reported of damaged records ("" for none) and whether routes were still found after.
    std::string ReadDamage(bool* routes) {
        *routes = false;
        if (MapData_Open(db_.c_str()) != 0) return "refused";
        const MapDataGraph* g = MapData_GetGraph();
        rc::Router router(g);
        if (!router.Ready()) {
            MapData_Close();
            return "refused: " + router.Error();
        }
        Use(*g, router);
        rc::RoadPoint a, b;
        *routes = router.Snap(g->nodes[0].x, g->nodes[0].y, &a) && router.Snap(g->nodes[1].x, g->nodes[1].y, &b) &&
                  router.Search(a, b, rc::kRecommended, nullptr, nullptr).status == rc::SearchStatus::kFound;
        char reason[256];
        MapData_GetLastError(reason, sizeof reason);
        std::string text = router.Error().empty() ? reason : router.Error();
        MapData_Close();
        return text;
    }

    // Reads everything a map that was taken offers.
    static void Use(const MapDataGraph& g, rc::Router& router) {
        for (uint32_t l = 0; l < g.linkCount; ++l) {
            const MapDataPoint* points = nullptr;
            uint32_t count = 0;
            if (MapData_GetLinkShape(l, &points, &count) == 0)
                for (uint32_t k = 0; k < count; ++k) (void)points[k].x;
            const MapDataLink& link = g.Link(l);
            (void)g.Node(link.fromNode).x, (void)g.Node(link.toNode).y;
            char name[64];
            MapData_GetLinkName(l, name, sizeof name);
            for (int reverse = 0; reverse < 2; ++reverse) router.EdgeOf(l, reverse != 0);
        }
        for (uint32_t v = 0; v < g.nodeCount; ++v) {
            uint32_t first, last;
            g.OutRange(v, &first, &last);
            for (uint32_t e = first; e < last; ++e) {
                (void)g.Node(g.OutEdge(e).node).x, (void)g.Link(g.OutEdge(e).link).length;
                router.EdgeCost(rc::kShortest, e, nullptr);
            }
            g.InRange(v, &first, &last);
            for (uint32_t e = first; e < last; ++e) (void)g.Node(g.InEdge(e).node).x, (void)g.Link(g.InEdge(e).link).length;
        }
        for (uint32_t v = 0; v < g.nodeCount; ++v) {
            MapDataSnap snap;
            MapData_SnapToRoad(g.nodes[v].x + 7, g.nodes[v].y - 5, &snap);
        }
        const MapDataRect all = {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
        uint32_t links[64];
        MapData_GetLinksInRect(&all, links, 64);
        rc::RoadPoint a, b;
        if (!router.Snap(g.nodes[0].x, g.nodes[0].y, &a)) return;
        for (uint32_t v = 0; v < g.nodeCount; v += 3)
            if (router.Snap(g.nodes[v].x, g.nodes[v].y, &b))
                for (int type = 0; type < rc::kRouteTypeCount; ++type) router.Search(a, b, type, nullptr, nullptr);
    }

    // Where a section's records begin in a compact file's bytes, and how many there are.
    static size_t SectionAt(const std::string& file, uint32_t id, uint64_t* count) {
        uint32_t sections;
        memcpy(&sections, &file[56], 4);
        for (uint32_t k = 0; k < sections; ++k) {
            uint32_t at;
            uint64_t offset;
            memcpy(&at, &file[64 + 24 * k], 4);
            memcpy(&offset, &file[64 + 24 * k + 8], 8);
            memcpy(count, &file[64 + 24 * k + 16], 8);
            if (at == id) return offset;
        }
        ADD_FAILURE() << "no section " << id;
        return 0;
    }

    std::string dir_, db_, graph_, route_;
    AsciiMap map_;
};

TEST_F(CompactFiles, MissingCutOrForeignFilesAreRefusedWithAReason) {
    ASSERT_EQ(Open(), "");
    std::string otherVersion = graph_, outside = route_, olderRoute = route_;
    uint32_t number;
    memcpy(&number, &graph_[12], 4);    // the map version number of the header
    Patch32(otherVersion, 12, number + 1);
    Patch32(outside, 64 + 8, 0x7FFFFFC0);   // the first section's offset
    std::string olderGraph = graph_, unfenced = graph_;
    Patch32(olderGraph, 8, 2);   // the format of the header: before the guidance records
    uint32_t sections;
    memcpy(&sections, &graph_[56], 4);
    uint64_t count = 0;
    const uint64_t nodesAt = SectionAt(graph_, 1, &count);
    for (uint32_t k = 0; k < sections; ++k) {   // the lanes' fence given a key that no record has
        uint32_t id;
        memcpy(&id, &graph_[64 + 24 * k], 4);
        if (id != 18) continue;
        SectionAt(graph_, 17, &count);
        Patch32(unfenced, 64 + 24 * k + 8, static_cast<uint32_t>(nodesAt));   // inside the file
        Patch32(unfenced, 64 + 24 * k + 16, static_cast<uint32_t>((count + 63) / 64 + 1));
    }
    Patch32(olderRoute, 8, 2);   // the format of the header: before the 16-bit tables
    struct Case {
        const char* name;
        std::string file;   // ".graph" or ".route"
        std::function<void()> damage;
        const char* reason;
    } cases[] = {
        {"graph missing", ".graph", [&] { fs::remove(dir_ + "/town.graph"); }, "missing"},
        {"route missing", ".route", [&] { fs::remove(dir_ + "/town.route"); }, "missing"},
        {"graph cut", ".graph", [&] { Put(dir_ + "/town.graph", graph_.substr(0, graph_.size() - 64)); }, "truncated"},
        {"route header cut", ".route", [&] { Put(dir_ + "/town.route", route_.substr(0, 40)); }, "truncated"},
        {"graph of another map", ".graph", [&] { Put(dir_ + "/town.graph", otherVersion); }, "another map version"},
        {"graph of the older format", ".graph", [&] { Put(dir_ + "/town.graph", olderGraph); }, "format 2"},
        {"route file as graph", ".graph", [&] { Put(dir_ + "/town.graph", route_); }, "not a file of this kind"},
        {"section outside", ".route", [&] { Put(dir_ + "/town.route", outside); }, "outside the file"},
        {"route tables of the older format", ".route", [&] { Put(dir_ + "/town.route", olderRoute); },
         "format 2, this program reads format 3"},
        {"graph is a folder", ".graph",
         [&] {
             fs::remove(dir_ + "/town.graph");
             fs::create_directory(dir_ + "/town.graph");
         },
         "not a file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.damage();
        const std::string reason = Open();
        EXPECT_NE(reason.find(std::string("town") + c.file), std::string::npos) << reason;
        EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
        fs::remove_all(dir_ + "/town" + c.file);
        Put(dir_ + "/town.graph", graph_);
        Put(dir_ + "/town.route", route_);
        ASSERT_EQ(Open(), "");
    }
    Put(dir_ + "/town.graph", unfenced);
    EXPECT_EQ(Open(), "graph file: bad counts");
    Put(dir_ + "/town.graph", graph_);
    EXPECT_EQ(Open(), "");
}

// The records are not read at start: an id out of range inside one is found where it is read,
// never followed, and reported; a route file found damaged finds no more routes.
TEST_F(CompactFiles, DamagedRecordsAreReportedWhereTheyAreRead) {
    bool routes = false;
    ASSERT_EQ(ReadDamage(&routes), "");
    ASSERT_TRUE(routes);
    struct Case {
        const char* name;
        bool graph;
        uint32_t section;
        size_t record, field;   // bytes: the size of a record, the offset of the word changed
        uint32_t value;
        const char* reason;
        bool noRoutes;   // none found after
    } cases[] = {
        {"a link's to node", true, 2, 52, 4, 0xFFFFFFFFu, "graph file: bad link", false},
        {"a link's shape", true, 2, 52, 20, 0x7FFFFFFFu, "graph file: bad link", false},
        {"a link's name", true, 2, 52, 12, 0x10000u, "graph file: bad name of link", false},
        {"an edge's link", true, 5, 12, 0, 0x10000u, "graph file: bad edge", false},
        {"an edge's node", true, 7, 12, 4, 0xFFFFFFFFu, "graph file: bad edge", false},
        {"the edges of a node", true, 4, 4, 0, 0x7FFFFFFFu, "graph file: bad edges of node", false},
        {"a grid cell's links", true, 9, 16, 12, 0xFFFFFFFFu, "graph file: bad grid cell", false},
        {"an edge's head", false, 1, 2, 0, 0x7FFF, "route file: bad edge head", true},
        {"an edge's link", false, 2, 4, 0, 0x10000u, "route file: bad edge link", true},
        {"a link's edge", false, 3, 4, 0, 0x7FFFFFFFu, "route file: bad edge of link", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = c.graph ? graph_ : route_;
        uint64_t count = 0;
        const size_t at = SectionAt(bytes, c.section, &count);
        // Every record of the section, so that whatever reads any of them meets one.
        for (uint64_t k = 0; k < count; ++k) {
            if (c.record == 2) memcpy(&bytes[at + k * 2], &c.value, 2);   // 16-bit records, little-endian
            else Patch32(bytes, at + k * c.record + c.field, c.value);
        }
        Put(dir_ + (c.graph ? "/town.graph" : "/town.route"), bytes);
        EXPECT_NE(ReadDamage(&routes).find(c.reason), std::string::npos) << ReadDamage(&routes);
        if (c.noRoutes) {
            EXPECT_FALSE(routes);
        }
        Put(dir_ + (c.graph ? "/town.graph" : "/town.route"), c.graph ? graph_ : route_);
    }
    ASSERT_EQ(ReadDamage(&routes), "");
}

// An edge cost marked as a long one that the table of long ones lacks.
TEST_F(CompactFiles, ALongCostMissingFromItsTableIsReported) {
    std::string bytes = route_;
    uint64_t count = 0;
    const size_t at = SectionAt(bytes, 10, &count);   // the recommended route type's edge costs, 16 bits
    for (uint64_t k = 0; k < count; ++k) bytes[at + 2 * k] = bytes[at + 2 * k + 1] = '\xFF';
    Put(dir_ + "/town.route", bytes);
    bool routes = true;
    EXPECT_NE(ReadDamage(&routes).find("route file: bad long cost of edge"), std::string::npos);
    EXPECT_FALSE(routes);
}

// Word changes, byte flips and cuts from a fixed seed, anywhere in either file.
TEST_F(CompactFiles, DamagedFilesAreNeverReadPastTheirEnd) {
    std::mt19937 rng(40);
    int refused = 0, taken = 0;
    for (int round = 0; round < 200; ++round) {
        const bool graph = round % 2 == 0;
        const std::string m = Damage(graph ? graph_ : route_, rng);
        Put(dir_ + (graph ? "/town.graph" : "/town.route"), m);
        (Open().empty() ? taken : refused) += 1;
        Put(dir_ + (graph ? "/town.graph" : "/town.route"), graph ? graph_ : route_);
    }
    EXPECT_GT(refused, 0);
    EXPECT_GT(taken, 0);   // damage to costs, coordinates and distances reads as other values
    EXPECT_EQ(Open(), "");
}

}  // namespace
