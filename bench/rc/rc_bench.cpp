// Route search of the engine against two baselines on the demo data set, 100 city-scale
// queries from node to node, the same for all:
// - Boost's dijkstra_shortest_paths on the same graph, its links taken in either direction
//   and turn restrictions applied (one vertex per link direction, as the engine searches it);
//   the costs must match.
// - Routino on an OSM export of the graph (osm_export.cpp says what it leaves out), its
//   database prepared at build time, called through libroutino with the shortest route and
//   a profile that prefers no road over another, against the engine's shortest route type.
//   The engine and Routino each run in a child process of their own, so that each one's peak
//   resident memory is its own: no other engine's graph is in the process.
#include <benchmark/benchmark.h>
#include <routino.h>
#include <spawn.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <boost/graph/compressed_sparse_row_graph.hpp>
#include <boost/graph/dijkstra_shortest_paths.hpp>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <unordered_map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "bench/BenchMemory.h"
#include "bench/BenchRoot.h"
#include "bench/BenchSupport.h"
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
    std::vector<Query> queries;   // within a city
    std::vector<Query> across;    // across the map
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

uint64_t Cost(const MapDataGraph& g, rc::Router& router, const Query& q, int type) {
    rc::RouteResult r = router.Search(AtNode(g, q.from), AtNode(g, q.to), type, nullptr, nullptr);
    return r.status == rc::SearchStatus::kFound ? r.cost : rc::kInfinity;
}

uint64_t OurCost(Fixture& f, const Query& q) { return Cost(*f.g, *f.router, q, kType); }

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

// The demo map of the build, or the map folder NAVI_BENCH_MAP names (a large map made by
// scripts/bigmap) with its Routino database in NAVI_BENCH_ROUTINO.
std::string MapPath() {
    return BenchRoot(NAVI_BENCH_ROOT) + "/MapData/navi_map.db";
}
std::string RoutinoDir() {
    const char* dir = std::getenv("NAVI_BENCH_ROUTINO");
    return dir && *dir ? dir : NAVI_ROUTINO_DIR;
}

double Ms(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

std::vector<Query> ReadQueries(const char* path) {
    std::vector<Query> out;
    std::ifstream in(path);
    Query q;
    double ends[4];
    while (in >> q.from >> q.to >> ends[0] >> ends[1] >> ends[2] >> ends[3]) out.push_back(q);
    return out;
}

// Best of three rounds of all queries, in ms per query.
template <class Fn>
double PerQuery(size_t count, Fn one) {
    double best = 1e18;
    for (int round = 0; round < 3; ++round) {
        auto t0 = std::chrono::steady_clock::now();
        for (size_t k = 0; k < count; ++k) one(k);
        best = std::min(best, Ms(t0));
    }
    return best / static_cast<double>(count);
}

// The engine as it starts: the map data opened, the route tables mapped; then the queries,
// of the route type compared with Routino only (another type would map its own tables).
int EngineChild(const char* queryFile) {
    const std::vector<Query> queries = ReadQueries(queryFile);
    auto t0 = std::chrono::steady_clock::now();
    if (MapData_Open(MapPath().c_str()) != 0) return 1;
    const MapDataGraph* g = MapData_GetGraph();
    rc::Router router(g);
    if (!router.Ready()) return 1;
    printf("start %.3f\n", Ms(t0));
    for (size_t k = 0; k < queries.size(); ++k) {
        const uint64_t c = Cost(*g, router, queries[k], rc::kShortest);
        printf("cost %zu %lld\n", k, c == rc::kInfinity ? -1ll : static_cast<long long>(c));
    }
    printf("shortest %.4f\n", PerQuery(queries.size(), [&](size_t k) {
               benchmark::DoNotOptimize(Cost(*g, router, queries[k], rc::kShortest));
           }));
    printf("peak %ld\n", PeakKb());
    return 0;
}

// Routino: its database loaded, with a car profile that prefers no road over another (the
// shortest route then is the shortest in distance) and obeys one-ways and turn restrictions.
int RoutinoChild(const char* queryFile) {
    std::vector<std::pair<double, double>> points;   // latitude, longitude of each end, in degrees
    {
        std::ifstream in(queryFile);
        uint32_t a, b;
        double la, lo, lb, lob;
        while (in >> a >> b >> la >> lo >> lb >> lob) {
            points.push_back({la, lo});
            points.push_back({lb, lob});
        }
    }
    auto t0 = std::chrono::steady_clock::now();
    if (Routino_CheckAPIVersion() != ROUTINO_ERROR_NONE) return 1;
    Routino_Database* db = Routino_LoadDatabase(RoutinoDir().c_str(), "demo");
    if (!db || Routino_ParseXMLProfiles(NAVI_ROUTINO_PROFILES) != 0 ||
        Routino_ParseXMLTranslations("/usr/share/routino/translations.xml") != 0) {
        fprintf(stderr, "routino: cannot load (error %d)\n", Routino_errno);
        return 1;
    }
    Routino_Profile* profile = Routino_GetProfile("navi");
    Routino_Translation* translation = Routino_GetTranslation("en");
    if (!profile || !translation || Routino_ValidateProfile(db, profile) != ROUTINO_ERROR_NONE) {
        fprintf(stderr, "routino: bad profile or translation (profile %d, translation %d, error %d)\n", profile != nullptr,
                translation != nullptr, Routino_errno);
        return 1;
    }
    printf("start %.3f\n", Ms(t0));
    std::vector<Routino_Waypoint*> wp;
    for (const auto& p : points) wp.push_back(Routino_FindWaypoint(db, profile, p.first, p.second));
    constexpr double kDegrees = 180.0 / 3.14159265358979323846;
    bool path = false;   // print the points of each route, once
    auto route = [&](size_t k) -> double {
        Routino_Waypoint* ends[2] = {wp[2 * k], wp[2 * k + 1]};
        if (!ends[0] || !ends[1]) return -1;
        Routino_Output* out = Routino_CalculateRoute(db, profile, translation, ends, 2,
                                                     ROUTINO_ROUTE_SHORTEST | ROUTINO_ROUTE_LIST_TEXT_ALL, nullptr);
        if (!out) return -1;
        double km = 0;
        for (Routino_Output* o = out; o; o = o->next) km = o->dist;
        if (path) {
            printf("path %zu", k);
            for (Routino_Output* o = out; o; o = o->next) printf(" %.9f %.9f", o->lat * kDegrees, o->lon * kDegrees);
            printf("\n");
        }
        Routino_DeleteRoute(out);
        return km * 1000.0;
    };
    const size_t count = points.size() / 2;
    path = true;
    for (size_t k = 0; k < count; ++k) printf("cost %zu %.1f\n", k, route(k));
    path = false;
    printf("shortest %.4f\n", PerQuery(count, [&](size_t k) { benchmark::DoNotOptimize(route(k)); }));
    printf("peak %ld\n", PeakKb());
    for (Routino_Waypoint* w : wp) free(w);
    Routino_FreeXMLTranslations();
    Routino_FreeXMLProfiles();
    Routino_UnloadDatabase(db);
    return 0;
}

struct ChildRun {
    bool ok = false;
    long peakKb = 0;
    std::map<std::string, double> figures;
    std::vector<double> costs;
    std::vector<std::vector<std::pair<double, double>>> paths;   // latitude, longitude
};

// Runs this program again as a child of the given kind; its figures come back on its output.
ChildRun RunChild(const char* kind, const std::string& queryFile) {
    ChildRun run;
    const std::string outFile = queryFile + "." + kind;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::string self = "/proc/self/exe";
    char* argv[] = {const_cast<char*>(self.c_str()), const_cast<char*>("--child"), const_cast<char*>(kind),
                    const_cast<char*>(queryFile.c_str()), nullptr};
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return run;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return run;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    std::ifstream in(outFile);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string key;
        words >> key;
        if (key == "cost") {
            size_t k;
            double v;
            words >> k >> v;
            if (run.costs.size() <= k) run.costs.resize(k + 1, -1);
            run.costs[k] = v;
        } else if (key == "path") {
            size_t k;
            words >> k;
            if (run.paths.size() <= k) run.paths.resize(k + 1);
            double lat, lon;
            while (words >> lat >> lon) run.paths[k].push_back({lat, lon});
        } else if (key == "peak") {
            words >> run.peakKb;
        } else {
            words >> run.figures[key];
        }
    }
    std::remove(outFile.c_str());
    return run;
}

// The length of a route of Routino's as the engine measures it: its points matched to the
// graph's nodes (the shape points between them match none), and between two nodes in a row
// the shortest link that joins them. Routino keeps its own lengths (a few tenths of a metre
// shorter per segment than ours), so routes are compared in one measure, ours. -1 when a
// point pair is joined by no link.
double EngineLength(const MapDataGraph& g, const std::vector<std::pair<double, double>>& path) {
    static std::unordered_map<uint64_t, std::vector<uint32_t>> cells;   // nodes by 256-unit cell
    auto key = [](int64_t cx, int64_t cy) { return static_cast<uint64_t>(cx) << 32 ^ static_cast<uint32_t>(cy); };
    if (cells.empty())
        for (uint32_t v = 0; v < g.nodeCount; ++v) cells[key(g.nodes[v].x >> 8, g.nodes[v].y >> 8)].push_back(v);
    std::vector<uint32_t> nodes;
    for (const auto& p : path) {
        const int32_t x = static_cast<int32_t>(std::lround(p.second * MAPDATA_UNITS_PER_DEGREE));
        const int32_t y = static_cast<int32_t>(std::lround(p.first * MAPDATA_UNITS_PER_DEGREE));
        int64_t best = INT64_MAX;
        uint32_t node = UINT32_MAX;
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy) {
                auto it = cells.find(key((x >> 8) + dx, (y >> 8) + dy));
                if (it == cells.end()) continue;
                for (uint32_t v : it->second) {
                    const int64_t ex = g.nodes[v].x - x, ey = g.nodes[v].y - y, d = ex * ex + ey * ey;
                    if (d < best) best = d, node = v;
                }
            }
        if (node != UINT32_MAX && best <= 100 * 100 && (nodes.empty() || nodes.back() != node)) nodes.push_back(node);
    }
    double metres = 0;
    for (size_t k = 0; k + 1 < nodes.size(); ++k) {
        uint32_t shortest = UINT32_MAX;
        for (uint32_t e = g.outFirst[nodes[k]]; e < g.outFirst[nodes[k] + 1]; ++e)
            if (g.outEdges[e].node == nodes[k + 1]) shortest = std::min(shortest, g.links[g.outEdges[e].link].length);
        if (shortest == UINT32_MAX) return -1;
        metres += shortest;
    }
    return metres;
}

// Both engines, each in its own process, on the same queries. This process lets go of its
// own map data and route tables meanwhile: pages it maps stay cached, and the engine's child
// would map them with every neighbour of a page it reads (and its start could not drop them).
int CompareWithRoutino(Fixture& f, const std::vector<Query>& queries, const char* title) {
    char file[] = "/tmp/navi-rc-bench-XXXXXX";
    const int fd = mkstemp(file);
    if (fd < 0) return 1;
    close(fd);
    {
        std::ofstream out(file);
        out.precision(10);
        const double perUnit = 1.0 / MAPDATA_UNITS_PER_DEGREE;
        for (const Query& q : queries)
            out << q.from << ' ' << q.to << ' ' << f.g->nodes[q.from].y * perUnit << ' ' << f.g->nodes[q.from].x * perUnit
                << ' ' << f.g->nodes[q.to].y * perUnit << ' ' << f.g->nodes[q.to].x * perUnit << '\n';
    }
    f.router.reset();
    MapData_Close();
    const ChildRun idle = RunChild("idle", file), ours = RunChild("engine", file), theirs = RunChild("routino", file);
    std::remove(file);
    if (MapData_Open(MapPath().c_str()) != 0) return 1;
    f.g = MapData_GetGraph();
    if (!ours.ok || !theirs.ok) {
        fprintf(stderr, "a child failed: engine %s, routino %s\n", ours.ok ? "ok" : "FAILED", theirs.ok ? "ok" : "FAILED");
        return 1;
    }
    int agree = 0;
    const size_t n = std::min(ours.costs.size(), theirs.paths.size());
    for (size_t k = 0; k < n; ++k) {
        const double a = ours.costs[k], b = EngineLength(*f.g, theirs.paths[k]);
        if (a >= 0 && b >= 0 && std::fabs(a - b) <= 0.001 * a) ++agree;
        else fprintf(stderr, "shortest route %zu: engine %.0f m, routino's route %.0f m (%.0f m by its own measure)\n", k, a, b, theirs.costs[k]);
    }
    printf("\n%-28s %12s %12s\n", title, "engine", "routino");
    printf("%-28s %12.3f %12.3f\n", "time per query (ms)", ours.figures.at("shortest"), theirs.figures.at("shortest"));
    printf("%-28s %12.1f %12.1f\n", "peak resident (MB)", ours.peakKb / 1024.0, theirs.peakKb / 1024.0);
    printf("%-28s %12.1f %12.1f\n", "start (ms)", ours.figures.at("start"), theirs.figures.at("start"));
    printf("the same program doing nothing peaks at %.1f MB; engine peak / routino peak = %.2f\n", idle.peakKb / 1024.0,
           static_cast<double>(ours.peakKb) / static_cast<double>(theirs.peakKb));
    printf("routes agreeing in cost within 0.1%%: %d of %zu\n", agree, queries.size());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && !strcmp(argv[1], "--child")) {
        if (!strcmp(argv[2], "engine")) return EngineChild(argv[3]);
        if (!strcmp(argv[2], "routino")) return RoutinoChild(argv[3]);
        printf("peak %ld\n", PeakKb());   // "idle": what the program itself takes
        return 0;
    }
    const std::string path = MapPath();
    if (MapData_Open(path.c_str()) != 0) {
        fprintf(stderr, "no map data at %s\n", path.c_str());
        return 1;
    }
    Fixture f;
    F = &f;
    f.g = MapData_GetGraph();
    const double setUp = Seconds([&] { f.router = std::make_unique<rc::Router>(f.g); });
    printf("route tables mapped in %.1f ms\n", setUp * 1e3);
    BuildBgl(f);

    // City-scale: destinations 2 to 15 km from the start, in the same connected network. The
    // once run takes each path with a tenth of the queries and one round.
    const size_t cityQueries = BenchOnce() ? 10 : 100, acrossQueries = BenchOnce() ? 2 : 20;
    std::mt19937 rng(2026);
    std::uniform_int_distribution<uint32_t> pick(0, f.g->nodeCount - 1);
    while (f.queries.size() < cityQueries) {
        uint32_t a = pick(rng), b = pick(rng);
        if (f.g->outFirst[a] == f.g->outFirst[a + 1] || f.g->outFirst[b] == f.g->outFirst[b + 1]) continue;
        double d = MapData_Distance(f.g->nodes[a].x, f.g->nodes[a].y, f.g->nodes[b].x, f.g->nodes[b].y);
        if (d < 2000 || d > 15000) continue;
        Query q{a, b};
        if (OurCost(f, q) == rc::kInfinity) continue;
        f.queries.push_back(q);
    }
    // Across the map: 20 destinations 30 km or more from the start, where a road leads there
    // (the demo cities are not joined by road: across one of the large ones).
    for (int tries = 0; f.across.size() < acrossQueries && tries < 20000; ++tries) {
        uint32_t a = pick(rng), b = pick(rng);
        if (f.g->outFirst[a] == f.g->outFirst[a + 1] || f.g->outFirst[b] == f.g->outFirst[b + 1]) continue;
        if (MapData_Distance(f.g->nodes[a].x, f.g->nodes[a].y, f.g->nodes[b].x, f.g->nodes[b].y) < 30000) continue;
        Query q{a, b};
        if (OurCost(f, q) == rc::kInfinity) continue;
        f.across.push_back(q);
    }
    std::vector<uint64_t> dist(boost::num_vertices(f.bgl));
    int mismatches = 0;
    std::vector<Query> all = f.queries;
    all.insert(all.end(), f.across.begin(), f.across.end());
    for (const Query& q : all) {
        uint64_t ours = OurCost(f, q), theirs = BglCost(f, q, dist);
        if (ours != theirs) {
            ++mismatches;
            fprintf(stderr, "cost differs %u -> %u: engine %llu, boost %llu\n", q.from, q.to,
                    static_cast<unsigned long long>(ours), static_cast<unsigned long long>(theirs));
        }
    }
    printf("graph: %u nodes, %u links, %u link directions; %zu city and %zu across-map queries; route costs %s\n",
           f.g->nodeCount, f.g->linkCount, f.edges, f.queries.size(), f.across.size(), mismatches ? "DIFFER" : "identical");

    benchmark::RegisterBenchmark("Engine/100_city_queries", BM_Engine)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BoostDijkstra/100_city_queries", BM_BoostDijkstra)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();

    // Best of three rounds of a set of queries, the engine against Boost's Dijkstra.
    auto againstBoost = [&](const std::vector<Query>& queries, const char* what) {
        double ours = 1e9, theirs = 1e9;
        for (int k = 0; k < BenchIterations(3); ++k) {
            ours = std::min(ours, Seconds([&] {
                                for (const Query& q : queries) benchmark::DoNotOptimize(OurCost(f, q));
                            }));
            theirs = std::min(theirs, Seconds([&] {
                                  for (const Query& q : queries) benchmark::DoNotOptimize(BglCost(f, q, dist));
                              }));
        }
        printf("%zu %s queries: engine %.1f ms, boost dijkstra %.1f ms, engine %.1fx faster\n", queries.size(), what,
               ours * 1e3, theirs * 1e3, theirs / ours);
    };
    againstBoost(f.queries, "city");
    if (!f.across.empty()) {
        againstBoost(f.across, "across-map");
    } else {
        printf("no two places 30 km apart are joined by road: no across-map queries\n");
    }
    int failed = CompareWithRoutino(f, f.queries, "shortest routes, 100 city");
    if (!failed && !f.across.empty()) failed = CompareWithRoutino(f, f.across, "shortest routes, across map");
    f.router.reset();
    MapData_Close();
    return mismatches ? 2 : failed;
}
