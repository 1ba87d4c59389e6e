// The router's landmark search against a plain Dijkstra over link directions, on random
// street grids with one-way streets, turn restrictions, a separate island, every route type
// and the request modifiers (avoided links, penalties).
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <queue>
#include <random>
#include <string>
#include <vector>

#include "platform/engines/MapData.h"
#include "platform/engines/MapData/MapFile.h"
#include "platform/engines/MapData/RouteTables.h"
#include "platform/engines/RC/Router.h"
#include "tests/support/AsciiMap.h"

namespace {

// A grid of `rows` x `cols` nodes named from `first`, `width` columns apart, with random roads
// between neighbours.
void DrawGrid(std::mt19937& rng, char first, int rows, int cols, int top, int width, std::vector<std::string>& art) {
    static const char kAcross[] = {'-', '-', '=', '+', '%', '>', '<', '~', ' '};
    static const char kDown[] = {'|', '|', '#', '/', '!', 'v', '^', ':', ' '};
    std::uniform_int_distribution<int> kind(0, 8);
    art.resize(std::max<size_t>(art.size(), static_cast<size_t>(top + rows * 2)), std::string(cols * width, ' '));
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            const int row = top + r * 2, col = c * width;
            art[row][col] = static_cast<char>(first + r * cols + c);
            if (c + 1 < cols) art[row].replace(col + 1, width - 1, width - 1, kAcross[kind(rng)]);
            if (r + 1 < rows) art[row + 1][col] = kDown[kind(rng)];
        }
}

// What of a route file's tables is kept coarse or apart: the largest unit of the landmark
// distances of the shortest route type, and how many edge costs are long ones, of any type.
struct Rounding {
    uint32_t largestUnit = 0;
    uint64_t longCosts = 0;
};
Rounding RoundingOf(const std::string& dbPath) {
    MapDataVersion version{};
    MapData_GetVersion(&version);
    mapfile::Reader file;
    std::string error;
    Rounding r;
    const std::string route = mapfile::SiblingPath(dbPath, routefile::kSuffix);
    if (!file.Open(route, routefile::kMagic, version, &error, routefile::kFormat)) return r;
    uint64_t parts = 0;
    const uint32_t* unit = file.Get<uint32_t>(routefile::kLandmarkUnit + rc::kShortest, &parts);
    if (unit && parts) r.largestUnit = *std::max_element(unit, unit + parts);
    for (int type = 0; type < rc::kRouteTypeCount; ++type) {
        uint64_t count = 0;
        file.Get<routefile::LongCost>(routefile::kLongCosts + type, &count);
        r.longCosts += count;
    }
    return r;
}

rc::RoadPoint PointAt(const MapDataGraph& g, uint32_t node) {
    rc::RoadPoint p;
    const bool out = g.outFirst[node] < g.outFirst[node + 1];
    const MapDataEdge& e = out ? g.outEdges[g.outFirst[node]] : g.inEdges[g.inFirst[node]];
    const MapDataLink& l = g.links[e.link];
    p.link = e.link;
    p.point = g.nodes[node];
    p.frac = l.fromNode == node ? 0.0 : 1.0;
    p.segment = l.fromNode == node ? 0 : l.shapeCount - 2;
    return p;
}

// Cheapest cost from node to node over link directions, under the router's own edge costs.
uint64_t PlainCost(const rc::Router& router, int type, const rc::LinkMods* mods, uint32_t from, uint32_t to) {
    const MapDataGraph& g = router.Graph();
    const uint32_t edges = g.outFirst[g.nodeCount];
    std::vector<uint64_t> dist(edges, rc::kInfinity);
    using Item = std::pair<uint64_t, uint32_t>;
    std::priority_queue<Item, std::vector<Item>, std::greater<Item>> heap;
    for (uint32_t j = g.outFirst[from]; j < g.outFirst[from + 1]; ++j) {
        const uint64_t c = router.EdgeCost(type, j, mods);
        if (c != rc::kInfinity && c < dist[j]) heap.push({dist[j] = c, j});
    }
    while (!heap.empty()) {
        const Item top = heap.top();
        heap.pop();
        if (top.first != dist[top.second]) continue;
        const MapDataEdge& in = g.outEdges[top.second];
        if (in.node == to) return top.first;
        const uint32_t v = in.node, degree = g.outFirst[v + 1] - g.outFirst[v];
        for (uint32_t j = g.outFirst[v]; j < g.outFirst[v + 1]; ++j) {
            const MapDataEdge& out = g.outEdges[j];
            if ((out.link == in.link && degree > 1) || !MapData_IsTurnAllowed(in.link, v, out.link)) continue;
            const uint64_t c = router.EdgeCost(type, j, mods);
            if (c == rc::kInfinity || top.first + c >= dist[j]) continue;
            heap.push({dist[j] = top.first + c, j});
        }
    }
    return rc::kInfinity;
}

// Streets 4 columns apart, and roads 1,000 columns (42 km) apart, whose distances need a
// landmark unit above 1 in the route file (the bounds are rounded) and some of whose costs are
// too long for the table of short ones.
TEST(RouterSearch, LandmarkSearchCostsMatchAPlainSearch) {
    const std::string path = (std::filesystem::path(testing::TempDir()) /
                              ("router_search_" + std::to_string(getpid()) + ".db"))
                                 .string();
    struct Case {
        int width;
        uint32_t seeds;
        bool coarse;   // some landmark unit above 1, some long costs
    } cases[] = {{4, 12, false}, {1000, 4, true}};
    for (const Case& c : cases) {
        for (uint32_t seed = 1; seed <= c.seeds; ++seed) {
            SCOPED_TRACE("width " + std::to_string(c.width));
            std::mt19937 rng(seed);
            // A town of 20 nodes and, apart from it, an island of 6.
            std::vector<std::string> art;
            DrawGrid(rng, 'A', 4, 5, 0, c.width, art);
            DrawGrid(rng, 'U', 2, 3, 8, c.width, art);
            AsciiMap map;
            std::string error;
            ASSERT_TRUE(map.Parse(art, &error)) << error;
            // Random bans on turning from one road into the next.
            std::uniform_int_distribution<int> pickNode(0, 25);
            for (int k = 0; k < 12; ++k) {
                const char via = static_cast<char>('A' + pickNode(rng));
                std::string ends;
                for (const auto& l : map.links)
                    if (l.first[1] == via) ends += l.first[0];
                if (ends.size() < 2) continue;
                std::shuffle(ends.begin(), ends.end(), rng);
                map.restrictions.push_back(std::string{ends[0], via, ends[1]});
            }
            ASSERT_TRUE(map.Write(path, &error)) << error;
            ASSERT_EQ(MapData_Open(path.c_str()), 0);
            const MapDataGraph* g = MapData_GetGraph();
            ASSERT_NE(g, nullptr);
            rc::Router router(g);
            ASSERT_TRUE(router.Ready()) << router.Error();
            const Rounding rounding = RoundingOf(path);
            if (c.coarse) {
                ASSERT_GT(rounding.largestUnit, 1u);
                ASSERT_GT(rounding.longCosts, 0u);
            } else {
                ASSERT_EQ(rounding.largestUnit, 1u);
                ASSERT_EQ(rounding.longCosts, 0u);
            }
            // The plain search takes the router's costs: they are the links' own, long or short.
            for (int type = 0; type < rc::kRouteTypeCount; ++type)
                for (uint32_t e = 0; e < g->outEdgeCount; ++e)
                    ASSERT_EQ(router.EdgeCost(type, e, nullptr), routefile::TypeCost(type, g->links[g->outEdges[e].link]))
                        << "type " << type << " edge " << e;

            rc::LinkMods mods[3];
            for (rc::LinkMods& m : mods) m.Reset(g->linkCount);
            static const uint8_t kPenalties[] = {0, 10, 15, 30, 120};
            std::uniform_int_distribution<int> pickPenalty(0, 4), coin(0, 5);
            for (uint32_t l = 0; l < g->linkCount; ++l) {
                mods[1].SetPenalty(l, kPenalties[pickPenalty(rng)]);
                if (coin(rng) == 0) mods[2].Avoid(l);
                mods[2].SetPenalty(l, kPenalties[pickPenalty(rng)]);
            }
            mods[2].allowAvoided = seed % 2 == 0;

            for (int type = 0; type < rc::kRouteTypeCount; ++type)
                for (int m = -1; m < 3; ++m) {
                    const rc::LinkMods* mod = m < 0 ? nullptr : &mods[m];
                    for (uint32_t from = 0; from < g->nodeCount; ++from) {
                        if (g->outFirst[from] == g->outFirst[from + 1]) continue;
                        for (uint32_t to = 0; to < g->nodeCount; ++to) {
                            if (to == from || (g->inFirst[to] == g->inFirst[to + 1] && g->outFirst[to] == g->outFirst[to + 1]))
                                continue;
                            const rc::RouteResult r = router.Search(PointAt(*g, from), PointAt(*g, to), type, mod, nullptr);
                            const uint64_t expected = PlainCost(router, type, mod, from, to);
                            ASSERT_EQ(r.status == rc::SearchStatus::kFound ? r.cost : rc::kInfinity, expected)
                                << "seed " << seed << " type " << type << " mods " << m << " from " << from << " to " << to;
                            if (expected != rc::kInfinity) {
                                ASSERT_FALSE(r.edges.empty());
                            }
                        }
                    }
                }
            MapData_Close();
        }
    }
    std::filesystem::remove(path);
}

// The search records of a search that went far are given back beyond what is kept: the pool
// is no larger than the bound, and every record reads as untouched until a later search
// writes it, far or near.
TEST(RouterSearch, SearchRecordsBeyondTheKeptBoundAreGivenBack) {
    using Blocks = rc::SearchBlocks<uint32_t>;
    constexpr uint32_t kUntouched = ~uint32_t{0};
    constexpr uint32_t kElements = 1u << 20;
    const size_t chunk = Blocks::kChunkBlocks * Blocks::kSize * sizeof(uint32_t);
    Blocks blocks(kUntouched);
    blocks.Reset(kElements);
    for (uint32_t k = 0; k < kElements; k += 7) blocks[k] = k;   // every block
    const size_t far = blocks.Blocks();
    ASSERT_GE(far * Blocks::kSize * sizeof(uint32_t), 4 * chunk);
    blocks.Release(2 * chunk);
    EXPECT_LE(blocks.Blocks() * Blocks::kSize * sizeof(uint32_t), 2 * chunk);
    for (uint32_t k = 0; k < kElements; k += 7) ASSERT_EQ(blocks[k], kUntouched) << k;
    for (uint32_t k = 3; k < kElements; k += 11) blocks[k] = k;
    for (uint32_t k = 3; k < kElements; k += 11) ASSERT_EQ(blocks[k], k);
    EXPECT_EQ(blocks.Blocks(), far);   // as far again: the pool grows back to it
    blocks.Release(0);
    EXPECT_EQ(blocks.Blocks(), 0u);
    blocks.NewSearch();
    blocks[5] = 5;
    EXPECT_EQ(blocks[5], 5u);
    EXPECT_EQ(blocks[6], kUntouched);
}

}  // namespace
