// Making the route engine's file: edge tables, parts of the network, banned turns, and the
// landmark distances of every route type.
#include "platform/engines/MapData/RouteTables.h"

#include "platform/engines/MapData/MapFile.h"
#include "platform/vkl/VKL_SpinWait.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>

namespace routefile {

namespace {

constexpr uint32_t kFar = UINT32_MAX;   // not reached
constexpr uint32_t kMaxLandmarkThreads = 4;
constexpr uint32_t kMinLandmarkPart = 4;   // nodes; smaller parts are searched without bounds

// Tenths of a second to drive a link.
uint32_t DriveTime(const MapDataLink& l) {
    uint64_t t = (static_cast<uint64_t>(l.length) * 36 + l.speed / 2) / std::max<uint32_t>(1, l.speed);
    return static_cast<uint32_t>(std::max<uint64_t>(1, t));
}

struct Tables {
    const MapDataGraph& g;
    std::vector<uint32_t> component;
    uint32_t parts = 0;
    std::vector<uint32_t> base;   // of the route type being made, by link
};

// Dijkstra over nodes on the unmodified costs, turns ignored: distances never longer than the
// engine's, hence lower bounds for it. Heap entries pack distance and node into one word.
void NodeDijkstra(const Tables& t, uint32_t source, bool backward, std::vector<uint32_t>& dist,
                  std::vector<uint32_t>& reached) {
    reached.clear();
    std::vector<uint64_t> heap;
    const auto later = std::greater<uint64_t>();
    dist[source] = 0;
    reached.push_back(source);
    heap.push_back(source);
    const uint32_t* first = backward ? t.g.inFirst : t.g.outFirst;
    const MapDataEdge* edges = backward ? t.g.inEdges : t.g.outEdges;
    const uint32_t* cost = t.base.data();
    while (!heap.empty()) {
        std::pop_heap(heap.begin(), heap.end(), later);
        const uint64_t top = heap.back();
        heap.pop_back();
        const uint32_t v = static_cast<uint32_t>(top), d = static_cast<uint32_t>(top >> 32);
        if (d != dist[v]) continue;
        for (uint32_t k = first[v]; k < first[v + 1]; ++k) {
            const uint32_t w = edges[k].node;
            const uint32_t nd =
                static_cast<uint32_t>(std::min<uint64_t>(uint64_t{d} + cost[edges[k].link], kFar - 1));
            if (nd < dist[w]) {
                if (dist[w] == kFar) reached.push_back(w);
                dist[w] = nd;
                heap.push_back(uint64_t{nd} << 32 | w);
                std::push_heap(heap.begin(), heap.end(), later);
            }
        }
    }
}

// Each part of the network gets its own landmarks, farthest-first: each new one is the node
// of the part farthest from those chosen. A node's row holds the landmarks of its part.
uint32_t BuildLandmarks(const Tables& t, std::vector<uint32_t>& dist) {
    const uint32_t n = t.g.nodeCount, parts = t.parts;
    constexpr size_t K = kLandmarks;
    dist.assign(static_cast<size_t>(n) * 2 * K, kFar);
    // Nodes grouped by part.
    std::vector<uint32_t> partFirst(parts + 1, 0), order(n);
    for (uint32_t v = 0; v < n; ++v) ++partFirst[t.component[v] + 1];
    for (uint32_t c = 0; c < parts; ++c) partFirst[c + 1] += partFirst[c];
    {
        std::vector<uint32_t> fill(partFirst.begin(), partFirst.end() - 1);
        for (uint32_t v = 0; v < n; ++v) order[fill[t.component[v]]++] = v;
    }
    // Parts are independent: a few threads take them in turn, each with its own work arrays.
    std::atomic<uint32_t> nextPart{0};
    auto work = [&](int* count) {
        std::vector<uint32_t> nearest(n, kFar), fwd(n, kFar), bwd(n, kFar), reachedF, reachedB;
        auto both = [&](uint32_t node) {
            NodeDijkstra(t, node, false, fwd, reachedF);
            NodeDijkstra(t, node, true, bwd, reachedB);
        };
        auto clear = [&] {
            for (uint32_t v : reachedF) fwd[v] = kFar;
            for (uint32_t v : reachedB) bwd[v] = kFar;
        };
        for (uint32_t c = nextPart++; c < parts; c = nextPart++) {
            const uint32_t* nodes = &order[partFirst[c]];
            const uint32_t size = partFirst[c + 1] - partFirst[c];
            if (size < kMinLandmarkPart) continue;   // too small to search far in
            // Far from a node of the part, either way: a node may have no way out, or in.
            both(nodes[size / 2]);
            for (uint32_t i = 0; i < size; ++i) nearest[nodes[i]] = std::min(fwd[nodes[i]], bwd[nodes[i]]);
            clear();
            for (size_t k = 0; k < K; ++k) {
                uint32_t pick = nodes[0], far = 0;
                for (uint32_t i = 0; i < size; ++i)
                    if (nearest[nodes[i]] != kFar && nearest[nodes[i]] >= far) {
                        far = nearest[nodes[i]];
                        pick = nodes[i];
                    }
                if (k > 0 && far == 0) break;
                both(pick);
                for (uint32_t i = 0; i < size; ++i) {
                    const uint32_t v = nodes[i];
                    dist[v * 2 * K + k] = fwd[v];
                    dist[v * 2 * K + K + k] = bwd[v];
                    const uint32_t d = std::min(fwd[v], bwd[v]);
                    if (k == 0 || d < nearest[v]) nearest[v] = d;
                }
                clear();
                *count = std::max(*count, static_cast<int>(k + 1));
            }
        }
    };
    uint32_t bigParts = 0;
    for (uint32_t c = 0; c < parts; ++c) bigParts += partFirst[c + 1] - partFirst[c] >= kMinLandmarkPart;
    const uint32_t threads = std::clamp<uint32_t>(std::min(vkl::Processors(), bigParts), 1, kMaxLandmarkThreads);
    std::vector<int> counts(threads, 0);
    std::vector<std::thread> pool;
    for (uint32_t k = 1; k < threads; ++k) pool.emplace_back(work, &counts[k]);
    work(&counts[0]);
    for (std::thread& th : pool) th.join();
    return static_cast<uint32_t>(*std::max_element(counts.begin(), counts.end()));
}

// The distances in 16 bits: each part's in a unit of its own, the smallest that holds its
// longest, rounded down (the search widens them back into bounds that stay below the truth).
void Narrow(const Tables& t, const std::vector<uint32_t>& dist, std::vector<uint16_t>& out, std::vector<uint32_t>& unit) {
    constexpr size_t K = kLandmarks;
    const uint32_t n = t.g.nodeCount;
    std::vector<uint32_t> longest(t.parts, 0);
    for (uint32_t v = 0; v < n; ++v)
        for (size_t k = 0; k < 2 * K; ++k) {
            const uint32_t d = dist[v * 2 * K + k];
            if (d != kFar) longest[t.component[v]] = std::max(longest[t.component[v]], d);
        }
    unit.resize(t.parts);
    for (uint32_t c = 0; c < t.parts; ++c) unit[c] = longest[c] / kNoDistance + 1;   // longest / unit < kNoDistance
    out.resize(dist.size());
    for (uint32_t v = 0; v < n; ++v)
        for (size_t k = 0; k < 2 * K; ++k) {
            const uint32_t d = dist[v * 2 * K + k];
            out[v * 2 * K + k] = d == kFar ? kNoDistance : static_cast<uint16_t>(d / unit[t.component[v]]);
        }
}

}  // namespace

uint32_t TypeCost(int type, const MapDataLink& l) {
    // Factors in tenths by road class, highway first.
    static const uint32_t kRecommendedF[5] = {10, 10, 11, 12, 14};
    static const uint32_t kHighways[5] = {10, 10, 15, 18, 22};
    const uint32_t cls = std::min<uint32_t>(l.roadClass, 4);
    uint64_t c = 1;
    switch (type) {
    case 0: c = static_cast<uint64_t>(DriveTime(l)) * kRecommendedF[cls] / 10; break;
    case 1: c = static_cast<uint64_t>(DriveTime(l)) * kHighways[cls] / 10; break;
    case 2:   // distance and time alike, tolls avoided where it is cheap to do so
        c = (static_cast<uint64_t>(l.length) + DriveTime(l)) * ((l.flags & MAPDATA_LINK_TOLL) ? 3 : 1);
        break;
    default: c = l.length; break;
    }
    return static_cast<uint32_t>(std::clamp<uint64_t>(c, 1, UINT32_MAX / 64));
}

bool Write(const std::string& path, const MapDataGraph& g, const std::vector<mapdata::Turn>& turns,
           const MapDataVersion& version, std::string* error) {
    const uint32_t n = g.nodeCount, edges = g.outFirst[n];
    Tables t{g, {}, 0, {}};
    std::vector<uint32_t> link(edges), edgeOfLink(static_cast<size_t>(g.linkCount) * 2, kNone);
    std::vector<int16_t> step(edges);
    std::vector<FarHead> farHeads;
    for (uint32_t v = 0; v < n; ++v)
        for (uint32_t e = g.outFirst[v]; e < g.outFirst[v + 1]; ++e) {
            const int64_t d = int64_t{g.outEdges[e].node} - v;
            if (d > kFarStep && d <= INT16_MAX) {
                step[e] = static_cast<int16_t>(d);
            } else {
                step[e] = kFarStep;
                farHeads.push_back({e, g.outEdges[e].node});   // in edge order
            }
            link[e] = g.outEdges[e].link;
            edgeOfLink[static_cast<size_t>(g.outEdges[e].link) * 2 + g.outEdges[e].reverse] = e;
        }
    // Parts of the network, links taken either way: no route leaves its part.
    t.component.assign(n, kFar);
    {
        uint32_t& parts = t.parts;
        std::vector<uint32_t> stack;
        for (uint32_t s = 0; s < n; ++s) {
            if (t.component[s] != kFar) continue;
            t.component[s] = parts;
            stack.push_back(s);
            while (!stack.empty()) {
                const uint32_t v = stack.back();
                stack.pop_back();
                for (int side = 0; side < 2; ++side) {
                    const uint32_t* first = side ? g.inFirst : g.outFirst;
                    const MapDataEdge* e = side ? g.inEdges : g.outEdges;
                    for (uint32_t k = first[v]; k < first[v + 1]; ++k)
                        if (t.component[e[k].node] == kFar) {
                            t.component[e[k].node] = parts;
                            stack.push_back(e[k].node);
                        }
                }
            }
            ++parts;
        }
    }
    // Turn restrictions, looked up once: the searches ask for every turn they make.
    std::vector<uint8_t> restricted(n, 0);
    std::vector<BannedTurn> banned;
    for (uint32_t v = 0; v < n; ++v)
        for (uint32_t i = g.inFirst[v]; i < g.inFirst[v + 1]; ++i) {
            const uint32_t in = edgeOfLink[static_cast<size_t>(g.inEdges[i].link) * 2 + g.inEdges[i].reverse];
            for (uint32_t j = g.outFirst[v]; j < g.outFirst[v + 1]; ++j)
                if (std::binary_search(turns.begin(), turns.end(), mapdata::Turn{g.inEdges[i].link, v, g.outEdges[j].link})) {
                    restricted[v] = 1;
                    banned.push_back({in, j});
                }
        }
    std::sort(banned.begin(), banned.end());

    mapfile::Writer w;
    w.Add(kEdgeStep, step);
    w.Add(kFarHeads, farHeads);
    w.Add(kEdgeLink, link);
    w.Add(kEdgeOfLink, edgeOfLink);
    w.Add(kComponent, t.component);
    w.Add(kRestricted, restricted);
    w.Add(kBannedTurns, banned);
    std::vector<uint32_t> counts(kRouteTypes), dist, unit;
    std::vector<uint16_t> narrow, cost(edges);
    std::vector<LongCost> longCosts;
    for (int type = 0; type < kRouteTypes; ++type) {
        t.base.resize(g.linkCount);
        for (uint32_t l = 0; l < g.linkCount; ++l) t.base[l] = TypeCost(type, g.links[l]);
        longCosts.clear();
        for (uint32_t e = 0; e < edges; ++e) {
            const uint32_t c = t.base[link[e]];
            cost[e] = static_cast<uint16_t>(std::min<uint32_t>(c, kLongCost));
            if (c >= kLongCost) longCosts.push_back({e, c});   // in edge order
        }
        w.Add(kEdgeCost + type, cost);
        w.Add(kLongCosts + type, longCosts);
        counts[type] = BuildLandmarks(t, dist);
        Narrow(t, dist, narrow, unit);
        w.Add(kLandmarkDist + type, narrow);
        w.Add(kLandmarkUnit + type, unit);
    }
    w.Add(kLandmarkCount, counts);
    return w.Write(path, kMagic, version, error, kFormat);
}

}  // namespace routefile
