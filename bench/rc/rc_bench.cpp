// Route search of the engine against Boost's dijkstra_shortest_paths, on the same graph: the
// demo data set with its links taken in either direction and turn restrictions applied (one
// vertex per link direction, as the engine searches it). 100 city-scale queries from node to
// node, the same in both; the costs must match.
#include <benchmark/benchmark.h>

#include <boost/graph/compressed_sparse_row_graph.hpp>
#include <boost/graph/dijkstra_shortest_paths.hpp>

#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

#include "platform/engines/MapData.h"
#include "platform/engines/RC/Router.h"

namespace {

using Graph = boost::compressed_sparse_row_graph<boost::directedS, boost::no_property, uint64_t>;
constexpr int kType = rc::kRecommended;

struct Query {
    uint32_t from, to;
};

struct Fixture {
    const MapDataGraph* g = nullptr;
    std::unique_ptr<rc::Router> router;
    Graph bgl;
    uint32_t edges = 0;
    std::vector<Query> queries;
    std::vector<uint64_t> expected;
};
Fixture* F = nullptr;

rc::RoadPoint AtNode(const MapDataGraph& g, uint32_t node) {
    const MapDataEdge& e = g.outEdges[g.outFirst[node]];
    const MapDataLink& l = g.links[e.link];
    rc::RoadPoint p;
    p.link = e.link;
    p.point = g.nodes[node];
    p.frac = e.reverse ? 1.0 : 0.0;
    p.segment = e.reverse ? l.shapeCount - 2 : 0;
    return p;
}

// Vertices: link directions 0..E-1, then a start vertex per node, then an end vertex per node.
void BuildBgl(Fixture& f) {
    const MapDataGraph& g = *f.g;
    const uint32_t n = g.nodeCount;
    f.edges = g.outFirst[n];
    std::vector<std::pair<uint32_t, uint32_t>> arcs;
    std::vector<uint64_t> weights;
    for (uint32_t i = 0; i < f.edges; ++i) {
        const MapDataEdge& in = g.outEdges[i];
        const uint32_t v = in.node, degree = g.outFirst[v + 1] - g.outFirst[v];
        for (uint32_t j = g.outFirst[v]; j < g.outFirst[v + 1]; ++j) {
            const MapDataEdge& out = g.outEdges[j];
            if ((out.link == in.link && degree > 1) || !MapData_IsTurnAllowed(in.link, v, out.link)) continue;
            arcs.push_back({i, j});
            weights.push_back(f.router->EdgeCost(kType, j, nullptr));
        }
        arcs.push_back({i, f.edges + n + v});
        weights.push_back(0);
    }
    for (uint32_t v = 0; v < n; ++v)
        for (uint32_t j = g.outFirst[v]; j < g.outFirst[v + 1]; ++j) {
            arcs.push_back({f.edges + v, j});
            weights.push_back(f.router->EdgeCost(kType, j, nullptr));
        }
    f.bgl = Graph(boost::edges_are_unsorted_multi_pass, arcs.begin(), arcs.end(), weights.begin(), f.edges + 2 * n);
}

struct Reached {};
struct StopAt : boost::default_dijkstra_visitor {
    explicit StopAt(Graph::vertex_descriptor t) : target(t) {}
    void examine_vertex(Graph::vertex_descriptor v, const Graph&) const {
        if (v == target) throw Reached{};
    }
    Graph::vertex_descriptor target;
};

uint64_t BglCost(Fixture& f, const Query& q, std::vector<uint64_t>& dist) {
    const uint32_t n = f.g->nodeCount, s = f.edges + q.from, t = f.edges + n + q.to;
    try {
        boost::dijkstra_shortest_paths(
            f.bgl, s,
            boost::distance_map(boost::make_iterator_property_map(dist.begin(), boost::get(boost::vertex_index, f.bgl)))
                .weight_map(boost::get(boost::edge_bundle, f.bgl)).visitor(StopAt(t)));
    } catch (const Reached&) {
    }
    return dist[t];
}

uint64_t OurCost(Fixture& f, const Query& q) {
    rc::RouteResult r = f.router->Search(AtNode(*f.g, q.from), AtNode(*f.g, q.to), kType, nullptr, nullptr);
    return r.status == rc::SearchStatus::kFound ? r.cost : rc::kInfinity;
}

void BM_Engine(benchmark::State& state) {
    for (auto _ : state)
        for (const Query& q : F->queries) benchmark::DoNotOptimize(OurCost(*F, q));
    state.SetItemsProcessed(state.iterations() * F->queries.size());
}

void BM_BoostDijkstra(benchmark::State& state) {
    std::vector<uint64_t> dist(boost::num_vertices(F->bgl));
    for (auto _ : state)
        for (const Query& q : F->queries) benchmark::DoNotOptimize(BglCost(*F, q, dist));
    state.SetItemsProcessed(state.iterations() * F->queries.size());
}

template <class Fn>
double Seconds(Fn fn) {
    auto t0 = std::chrono::steady_clock::now();
    fn();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
    const char* path = NAVI_BENCH_ROOT "/MapData/navi_map.db";
    if (MapData_Open(path) != 0) {
        fprintf(stderr, "no map data at %s\n", path);
        return 1;
    }
    Fixture f;
    F = &f;
    f.g = MapData_GetGraph();
    const double setUp = Seconds([&] { f.router = std::make_unique<rc::Router>(f.g); });
    printf("route tables mapped in %.1f ms\n", setUp * 1e3);
    BuildBgl(f);

    // City-scale: destinations 2 to 15 km from the start, in the same connected network.
    std::mt19937 rng(2026);
    std::uniform_int_distribution<uint32_t> pick(0, f.g->nodeCount - 1);
    while (f.queries.size() < 100) {
        uint32_t a = pick(rng), b = pick(rng);
        if (f.g->outFirst[a] == f.g->outFirst[a + 1] || f.g->outFirst[b] == f.g->outFirst[b + 1]) continue;
        double d = MapData_Distance(f.g->nodes[a].x, f.g->nodes[a].y, f.g->nodes[b].x, f.g->nodes[b].y);
        if (d < 2000 || d > 15000) continue;
        Query q{a, b};
        if (OurCost(f, q) == rc::kInfinity) continue;
        f.queries.push_back(q);
    }
    std::vector<uint64_t> dist(boost::num_vertices(f.bgl));
    int mismatches = 0;
    for (const Query& q : f.queries) {
        uint64_t ours = OurCost(f, q), theirs = BglCost(f, q, dist);
        if (ours != theirs) {
            ++mismatches;
            fprintf(stderr, "cost differs %u -> %u: engine %llu, boost %llu\n", q.from, q.to,
                    static_cast<unsigned long long>(ours), static_cast<unsigned long long>(theirs));
        }
    }
    printf("graph: %u nodes, %u links, %u link directions; %zu queries; route costs %s\n", f.g->nodeCount,
           f.g->linkCount, f.edges, f.queries.size(), mismatches ? "DIFFER" : "identical");

    benchmark::RegisterBenchmark("Engine/100_city_queries", BM_Engine)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BoostDijkstra/100_city_queries", BM_BoostDijkstra)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();

    double ours = 1e9, theirs = 1e9;
    for (int k = 0; k < 3; ++k) {
        ours = std::min(ours, Seconds([&] {
                            for (const Query& q : f.queries) benchmark::DoNotOptimize(OurCost(f, q));
                        }));
        theirs = std::min(theirs, Seconds([&] {
                              for (const Query& q : f.queries) benchmark::DoNotOptimize(BglCost(f, q, dist));
                          }));
    }
    printf("100 queries: engine %.1f ms, boost dijkstra %.1f ms, engine %.1fx faster\n", ours * 1e3, theirs * 1e3,
           theirs / ours);
    f.router.reset();
    MapData_Close();
    return mismatches ? 2 : 0;
}
