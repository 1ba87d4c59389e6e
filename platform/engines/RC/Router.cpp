#include "platform/engines/RC/Router.h"

#include "platform/vkl/VKL_SpinWait.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <thread>

namespace rc {

namespace {

constexpr uint32_t kNoDistance = UINT32_MAX;
constexpr int kLandmarkCount = 8;
constexpr uint32_t kMaxLandmarkThreads = 4;
constexpr uint32_t kMinLandmarkPart = 4;   // nodes; smaller parts are searched without bounds
constexpr uint64_t kAvoidedFactor = 20;   // an avoided link driven anyway costs this much more

// Tenths of a second to drive a link.
uint32_t DriveTime(const MapDataLink& l) {
    uint64_t t = (static_cast<uint64_t>(l.length) * 36 + l.speed / 2) / std::max<uint32_t>(1, l.speed);
    return static_cast<uint32_t>(std::max<uint64_t>(1, t));
}

uint32_t TypeCost(int type, const MapDataLink& l) {
    // Factors in tenths by road class, highway first.
    static const uint32_t kRecommendedF[5] = {10, 10, 11, 12, 14};
    static const uint32_t kHighways[5] = {10, 10, 15, 18, 22};
    const uint32_t cls = std::min<uint32_t>(l.roadClass, 4);
    uint64_t c = 1;
    switch (type) {
    case kRecommended: c = static_cast<uint64_t>(DriveTime(l)) * kRecommendedF[cls] / 10; break;
    case kHighwaysFirst: c = static_cast<uint64_t>(DriveTime(l)) * kHighways[cls] / 10; break;
    case kEconomical:   // distance and time alike, tolls avoided where it is cheap to do so
        c = (static_cast<uint64_t>(l.length) + DriveTime(l)) * ((l.flags & MAPDATA_LINK_TOLL) ? 3 : 1);
        break;
    default: c = l.length; break;
    }
    return static_cast<uint32_t>(std::clamp<uint64_t>(c, 1, UINT32_MAX / 64));
}

// A request's modifiers only ever raise a cost (or bar the link), which keeps the landmark
// bounds, taken on the plain costs, valid for every request.
inline uint64_t ModifiedCost(uint64_t c, uint32_t link, const LinkMods* mods) {
    if (mods) {
        if (mods->flags[link] & kLinkAvoided) {
            if (!mods->allowAvoided) return kInfinity;
            c *= kAvoidedFactor;
        }
        if (mods->penalty[link] > 10) c = c * mods->penalty[link] / 10;
    }
    return c;
}

}  // namespace

// Distances from (forward) and to (backward) a few far-apart nodes of each part of the
// network, by route type, stored node by node so that the bound of a node reads one row.
struct Router::Landmarks {
    int count = 0;
    std::vector<uint32_t> dist;   // node * 2K + k: landmark k -> node; node * 2K + K + k: node -> landmark k
};

Router::Router(const MapDataGraph* graph) : graph_(graph) {
    const uint32_t edges = graph_->outFirst[graph_->nodeCount];
    edgeHead_.resize(edges);
    edgeLink_.resize(edges);
    for (uint32_t e = 0; e < edges; ++e) {
        edgeHead_[e] = graph_->outEdges[e].node;
        edgeLink_[e] = graph_->outEdges[e].link;
    }
    for (int t = 0; t < kRouteTypeCount; ++t) {
        base_[t].resize(graph_->linkCount);
        for (uint32_t l = 0; l < graph_->linkCount; ++l) base_[t][l] = TypeCost(t, graph_->links[l]);
        edgeCost_[t].resize(edges);
        for (uint32_t e = 0; e < edges; ++e) edgeCost_[t][e] = base_[t][edgeLink_[e]];
    }
    edgeOfLink_.assign(static_cast<size_t>(graph_->linkCount) * 2, -1);
    for (uint32_t e = 0; e < edges; ++e)
        edgeOfLink_[static_cast<size_t>(graph_->outEdges[e].link) * 2 + graph_->outEdges[e].reverse] = e;
    label_.assign(edges, Label{kInfinity, kNoEdge, 0});
    heapPos_.assign(edges, kNoEdge);
    targetRest_.assign(edges, kInfinity);
    targetStamp_.assign(edges, 0);
    mark_.assign(graph_->nodeCount, Mark{0, 0});
    // Parts of the network, links taken either way: no route leaves its part.
    component_.assign(graph_->nodeCount, kNoDistance);
    {
        uint32_t parts = 0;
        std::vector<uint32_t> stack;
        for (uint32_t s = 0; s < graph_->nodeCount; ++s) {
            if (component_[s] != kNoDistance) continue;
            component_[s] = parts;
            stack.push_back(s);
            while (!stack.empty()) {
                const uint32_t v = stack.back();
                stack.pop_back();
                for (int side = 0; side < 2; ++side) {
                    const uint32_t* first = side ? graph_->inFirst : graph_->outFirst;
                    const MapDataEdge* e = side ? graph_->inEdges : graph_->outEdges;
                    for (uint32_t k = first[v]; k < first[v + 1]; ++k)
                        if (component_[e[k].node] == kNoDistance) {
                            component_[e[k].node] = parts;
                            stack.push_back(e[k].node);
                        }
                }
            }
            ++parts;
        }
    }
    // Turn restrictions, looked up once: the searches ask for every turn they make.
    restrictedNode_.assign(graph_->nodeCount, 0);
    for (uint32_t v = 0; v < graph_->nodeCount; ++v)
        for (uint32_t i = graph_->inFirst[v]; i < graph_->inFirst[v + 1]; ++i) {
            const int64_t in = EdgeOf(graph_->inEdges[i].link, graph_->inEdges[i].reverse != 0);
            for (uint32_t j = graph_->outFirst[v]; j < graph_->outFirst[v + 1]; ++j)
                if (!MapData_IsTurnAllowed(graph_->inEdges[i].link, v, graph_->outEdges[j].link)) {
                    restrictedNode_[v] = 1;
                    bannedTurns_.push_back({static_cast<uint32_t>(in), j});
                }
        }
    std::sort(bannedTurns_.begin(), bannedTurns_.end());
}

int Router::AtNode(const RoadPoint& p) const {
    const MapDataLink& l = graph_->links[p.link];
    const MapDataPoint& a = graph_->nodes[l.fromNode];
    const MapDataPoint& b = graph_->nodes[l.toNode];
    if (p.point.x == a.x && p.point.y == a.y) return static_cast<int>(l.fromNode);
    if (p.point.x == b.x && p.point.y == b.y) return static_cast<int>(l.toNode);
    return -1;
}

Router::~Router() = default;

int64_t Router::EdgeOf(uint32_t link, bool reverse) const {
    if (link >= graph_->linkCount) return -1;
    return edgeOfLink_[static_cast<size_t>(link) * 2 + (reverse ? 1 : 0)];
}

uint64_t Router::EdgeCost(int type, uint32_t edge, const LinkMods* mods) const {
    return ModifiedCost(edgeCost_[type][edge], edgeLink_[edge], mods);
}

uint64_t Router::Partial(uint64_t cost, double frac) const {
    return static_cast<uint64_t>(std::llround(static_cast<double>(cost) * std::clamp(frac, 0.0, 1.0)));
}

bool Router::Snap(int32_t x, int32_t y, RoadPoint* out) const {
    MapDataSnap s;
    if (MapData_SnapToRoad(x, y, &s) != 0 || s.link >= graph_->linkCount) return false;
    const MapDataLink& l = graph_->links[s.link];
    double total = 0;
    for (uint32_t k = 0; k + 1 < l.shapeCount; ++k) {
        const MapDataPoint& a = graph_->shapePoints[l.shapeFirst + k];
        const MapDataPoint& b = graph_->shapePoints[l.shapeFirst + k + 1];
        total += MapData_Distance(a.x, a.y, b.x, b.y);
    }
    out->link = s.link;
    out->segment = s.segment;
    out->point = s.point;
    out->frac = total > 0 ? std::clamp(s.offset / total, 0.0, 1.0) : 0.0;
    return true;
}

// Dijkstra over nodes on the unmodified costs, turns ignored: distances never longer than the
// engine's, hence lower bounds for it. Heap entries pack distance and node into one word.
void Router::NodeDijkstra(int type, uint32_t source, bool backward, std::vector<uint32_t>& dist,
                          std::vector<uint32_t>& reached) const {
    reached.clear();
    std::vector<uint64_t> heap;
    const auto later = std::greater<uint64_t>();
    dist[source] = 0;
    reached.push_back(source);
    heap.push_back(source);
    const uint32_t* first = backward ? graph_->inFirst : graph_->outFirst;
    const MapDataEdge* edges = backward ? graph_->inEdges : graph_->outEdges;
    const uint32_t* cost = base_[type].data();
    while (!heap.empty()) {
        std::pop_heap(heap.begin(), heap.end(), later);
        const uint64_t top = heap.back();
        heap.pop_back();
        const uint32_t v = static_cast<uint32_t>(top), d = static_cast<uint32_t>(top >> 32);
        if (d != dist[v]) continue;
        for (uint32_t k = first[v]; k < first[v + 1]; ++k) {
            const uint32_t w = edges[k].node;
            const uint32_t nd = static_cast<uint32_t>(std::min<uint64_t>(uint64_t{d} + cost[edges[k].link], kNoDistance - 1));
            if (nd < dist[w]) {
                if (dist[w] == kNoDistance) reached.push_back(w);
                dist[w] = nd;
                heap.push_back(uint64_t{nd} << 32 | w);
                std::push_heap(heap.begin(), heap.end(), later);
            }
        }
    }
}

// Each part of the network gets its own landmarks, farthest-first: each new one is the node
// of the part farthest from those chosen. A node's row holds the landmarks of its part.
void Router::BuildLandmarks(int type) {
    auto lm = std::make_unique<Landmarks>();
    const uint32_t n = graph_->nodeCount;
    constexpr size_t K = kLandmarkCount;
    lm->dist.assign(static_cast<size_t>(n) * 2 * K, kNoDistance);
    // Nodes grouped by part.
    uint32_t parts = 0;
    for (uint32_t v = 0; v < n; ++v) parts = std::max(parts, component_[v] + 1);
    std::vector<uint32_t> partFirst(parts + 1, 0), order(n);
    for (uint32_t v = 0; v < n; ++v) ++partFirst[component_[v] + 1];
    for (uint32_t c = 0; c < parts; ++c) partFirst[c + 1] += partFirst[c];
    {
        std::vector<uint32_t> fill(partFirst.begin(), partFirst.end() - 1);
        for (uint32_t v = 0; v < n; ++v) order[fill[component_[v]]++] = v;
    }
    // Parts are independent: a few threads take them in turn, each with its own work arrays.
    std::atomic<uint32_t> nextPart{0};
    auto work = [&](int* count) {
        std::vector<uint32_t> nearest(n, kNoDistance), fwd(n, kNoDistance), bwd(n, kNoDistance), reachedF, reachedB;
        auto both = [&](uint32_t node) {
            NodeDijkstra(type, node, false, fwd, reachedF);
            NodeDijkstra(type, node, true, bwd, reachedB);
        };
        auto clear = [&] {
            for (uint32_t v : reachedF) fwd[v] = kNoDistance;
            for (uint32_t v : reachedB) bwd[v] = kNoDistance;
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
                    if (nearest[nodes[i]] != kNoDistance && nearest[nodes[i]] >= far) {
                        far = nearest[nodes[i]];
                        pick = nodes[i];
                    }
                if (k > 0 && far == 0) break;
                both(pick);
                for (uint32_t i = 0; i < size; ++i) {
                    const uint32_t v = nodes[i];
                    lm->dist[v * 2 * K + k] = fwd[v];
                    lm->dist[v * 2 * K + K + k] = bwd[v];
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
    for (uint32_t t = 1; t < threads; ++t) pool.emplace_back(work, &counts[t]);
    work(&counts[0]);
    for (std::thread& t : pool) t.join();
    lm->count = *std::max_element(counts.begin(), counts.end());
    landmarks_[type] = std::move(lm);
}

void Router::PrepareType(int type) {
    if (type >= 0 && type < kRouteTypeCount && !landmarks_[type]) BuildLandmarks(type);
}

// Lower bound of the cost from `node` to the nearest end node, from the landmarks chosen for
// this search; a landmark that does not reach a node, or is not reached from it, says nothing.
uint32_t Router::Bound(uint32_t node) {
    Mark& m = mark_[node];
    if (m.stamp == generation_) return m.h;
    constexpr size_t K = kLandmarkCount;
    const uint32_t* row = &lm_->dist[static_cast<size_t>(node) * 2 * K];
    int64_t best = INT64_MAX;
    for (int t = 0; t < targetNodeCount_; ++t) {
        int64_t b = 0;
        for (int a = 0; a < activeCount_; ++a) {
            const uint32_t f = row[active_[a]], r = row[K + active_[a]];
            if (f != kNoDistance) b = std::max<int64_t>(b, toEnd_[t][a] - f);
            if (r != kNoDistance) b = std::max<int64_t>(b, int64_t{r} - fromEnd_[t][a]);
        }
        best = std::min(best, b);
    }
    m.stamp = generation_;
    m.h = static_cast<uint32_t>(best);
    return m.h;
}

// The landmarks that bound the distance between the start and the end best.
void Router::ChooseLandmarks(const Landmarks& lm, uint32_t from, const uint32_t* targets, int targetCount) {
    constexpr size_t K = kLandmarkCount;
    std::pair<int64_t, int> score[K];
    const uint32_t* rf = &lm.dist[static_cast<size_t>(from) * 2 * K];
    for (int k = 0; k < lm.count; ++k) {
        int64_t worst = INT64_MAX;
        for (int t = 0; t < targetCount; ++t) {
            const uint32_t* rt = &lm.dist[static_cast<size_t>(targets[t]) * 2 * K];
            int64_t b = 0;
            if (rt[k] != kNoDistance && rf[k] != kNoDistance) b = std::max<int64_t>(b, int64_t{rt[k]} - rf[k]);
            if (rf[K + k] != kNoDistance && rt[K + k] != kNoDistance)
                b = std::max<int64_t>(b, int64_t{rf[K + k]} - rt[K + k]);
            worst = std::min(worst, b);
        }
        score[k] = {worst, k};
    }
    // Insertion sort, best bound first: there are only a few.
    for (int k = 1; k < lm.count; ++k)
        for (int m = k; m > 0 && score[m].first > score[m - 1].first; --m) std::swap(score[m], score[m - 1]);
    activeCount_ = std::min(lm.count, kActiveLandmarks);
    targetNodeCount_ = targetCount;
    for (int a = 0; a < activeCount_; ++a) {
        const int k = active_[a] = score[a].second;
        for (int t = 0; t < targetCount; ++t) {
            const uint32_t* rt = &lm.dist[static_cast<size_t>(targets[t]) * 2 * K];
            toEnd_[t][a] = rt[k] == kNoDistance ? -1 : int64_t{rt[k]};
            fromEnd_[t][a] = rt[K + k] == kNoDistance ? INT64_MAX / 4 : int64_t{rt[K + k]};
        }
    }
}

bool Router::TurnAllowed(uint32_t fromEdge, uint32_t node, uint32_t toEdge) const {
    if (!restrictedNode_[node]) return true;
    return !std::binary_search(bannedTurns_.begin(), bannedTurns_.end(), std::make_pair(fromEdge, toEdge));
}

// 4-ary heap of edges by key; heapPos_ follows every move so that keys can be lowered.
void Router::SiftUp(uint32_t i, HeapEntry e) {
    while (i > 0) {
        const uint32_t p = (i - 1) / 4;
        if (!(e < heap_[p])) break;
        heap_[i] = heap_[p];
        heapPos_[heap_[i].item] = i;
        i = p;
    }
    heap_[i] = e;
    heapPos_[e.item] = i;
}

void Router::HeapPush(HeapEntry e) {
    heap_.push_back(e);
    SiftUp(static_cast<uint32_t>(heap_.size() - 1), e);
}

void Router::HeapDecrease(HeapEntry e) { SiftUp(heapPos_[e.item], e); }

Router::HeapEntry Router::HeapPop() {
    const HeapEntry top = heap_[0];
    heapPos_[top.item] = kNoEdge;
    const HeapEntry last = heap_.back();
    heap_.pop_back();
    const uint32_t size = static_cast<uint32_t>(heap_.size());
    if (size > 0) {
        uint32_t i = 0;
        for (;;) {
            const uint32_t c = 4 * i + 1;
            if (c >= size) break;
            uint32_t m = c;
            const uint32_t end = std::min(c + 4, size);
            for (uint32_t k = c + 1; k < end; ++k)
                if (heap_[k] < heap_[m]) m = k;
            if (!(heap_[m] < last)) break;
            heap_[i] = heap_[m];
            heapPos_[heap_[i].item] = i;
            i = m;
        }
        heap_[i] = last;
        heapPos_[last.item] = i;
    }
    return top;
}

RouteResult Router::Search(const RoadPoint& from, const RoadPoint& to, int type, const LinkMods* mods,
                           const std::atomic<bool>* cancel) {
    RouteResult result;
    if (type < 0 || type >= kRouteTypeCount || from.link >= graph_->linkCount || to.link >= graph_->linkCount)
        return result;
    PrepareType(type);
    lm_ = landmarks_[type].get();
    const MapDataLink& target = graph_->links[to.link];

    if (++generation_ == 0) {
        for (Label& l : label_) l.stamp = 0;
        std::fill(targetStamp_.begin(), targetStamp_.end(), 0);
        for (Mark& m : mark_) m.stamp = 0;
        generation_ = 1;
    }
    heap_.clear();

    // Ways onto the end: the end link entered at either node, or, for an end right on a node,
    // every link into that node.
    targets_.clear();
    uint32_t targetNodes[kMaxTargetNodes];
    int targetNodeCount = 0;
    const int endNode = AtNode(to);
    if (endNode >= 0) {
        targetNodes[targetNodeCount++] = static_cast<uint32_t>(endNode);
        for (uint32_t k = graph_->inFirst[endNode]; k < graph_->inFirst[endNode + 1]; ++k) {
            const MapDataEdge& in = graph_->inEdges[k];
            int64_t e = EdgeOf(in.link, in.reverse != 0);
            if (e >= 0) targets_.push_back({static_cast<uint32_t>(e), EdgeCost(type, static_cast<uint32_t>(e), mods)});
        }
    }
    for (int d = 0; d < 2; ++d) {
        int64_t e = EdgeOf(to.link, d == 1);
        if (e < 0) continue;
        uint64_t c = EdgeCost(type, static_cast<uint32_t>(e), mods);
        if (c == kInfinity) continue;
        targets_.push_back({static_cast<uint32_t>(e), Partial(c, d == 0 ? to.frac : 1.0 - to.frac)});
        if (endNode < 0) targetNodes[targetNodeCount++] = d == 0 ? target.fromNode : target.toNode;
    }
    for (const Target& t : targets_) {
        if (t.rest == kInfinity) continue;
        if (targetStamp_[t.edge] != generation_ || t.rest < targetRest_[t.edge]) targetRest_[t.edge] = t.rest;
        targetStamp_[t.edge] = generation_;
    }
    if (targetNodeCount == 0 || component_[graph_->links[from.link].fromNode] != component_[targetNodes[0]])
        return result;
    ChooseLandmarks(*lm_, graph_->links[from.link].fromNode, targetNodes, targetNodeCount);

    uint64_t best = kInfinity;
    uint32_t bestLast = kNoEdge, bestPrev = kNoEdge;
    // Labels an edge with a cost from the start; false when it has a cheaper one already.
    auto reach = [&](uint32_t e, uint64_t g, uint32_t parent) {
        Label& l = label_[e];
        if (l.stamp == generation_) {
            if (g >= l.dist) return;
            l.dist = g;
            l.parent = parent;
            const uint32_t h = Bound(edgeHead_[e]);
            if (heapPos_[e] == kNoEdge) HeapPush({g + h, e, h});   // settled before: only with a bound that is not consistent
            else HeapDecrease({g + h, e, h});
            return;
        }
        l.stamp = generation_;
        l.dist = g;
        l.parent = parent;
        const uint32_t h = Bound(edgeHead_[e]);
        HeapPush({g + h, e, h});
    };
    for (int d = 0; d < 2; ++d) {
        int64_t e = EdgeOf(from.link, d == 1);
        if (e < 0) continue;
        uint64_t c = EdgeCost(type, static_cast<uint32_t>(e), mods);
        if (c == kInfinity) continue;
        if (from.link == to.link && ((d == 0 && to.frac >= from.frac) || (d == 1 && to.frac <= from.frac))) {
            uint64_t direct = Partial(c, std::fabs(to.frac - from.frac));
            if (direct < best) {
                best = direct;
                bestLast = static_cast<uint32_t>(e);
                bestPrev = kNoEdge;
                result.sameLink = true;
            }
        }
        reach(static_cast<uint32_t>(e), Partial(c, d == 0 ? 1.0 - from.frac : from.frac), kNoEdge);
    }
    // A start right on a node may leave it by any link.
    const int startNode = AtNode(from);
    if (startNode >= 0)
        for (uint32_t e = graph_->outFirst[startNode]; e < graph_->outFirst[startNode + 1]; ++e) {
            uint64_t c = EdgeCost(type, e, mods);
            if (c == kInfinity) continue;
            if (targetStamp_[e] == generation_ && targetRest_[e] < best) {   // the end lies on this link
                best = targetRest_[e];
                bestLast = e;
                bestPrev = kNoEdge;
                result.sameLink = false;
            }
            reach(e, c, kNoEdge);
        }

    const uint32_t* cost = edgeCost_[type].data();
    const uint32_t* outFirst = graph_->outFirst;
    uint32_t pops = 0;
    while (!heap_.empty()) {
        if (heap_[0].key >= best) break;
        const uint32_t e = HeapPop().item;
        if ((++pops & 1023) == 0 && cancel && cancel->load(std::memory_order_relaxed)) {
            result.status = SearchStatus::kCancelled;
            return result;
        }
        const uint64_t g = label_[e].dist;
        const uint32_t v = edgeHead_[e], inLink = edgeLink_[e];
        const uint32_t first = outFirst[v], last = outFirst[v + 1];
        const bool restricted = restrictedNode_[v] != 0;
        for (uint32_t j = first; j < last; ++j) {
            const uint32_t link = edgeLink_[j];
            if (link == inLink && last - first > 1) continue;   // no turning back, except at a dead end
            const uint64_t c = mods ? ModifiedCost(cost[j], link, mods) : cost[j];
            if (c == kInfinity || (restricted && !TurnAllowed(e, v, j))) continue;
            if (targetStamp_[j] == generation_ && g + targetRest_[j] < best) {
                best = g + targetRest_[j];
                bestLast = j;
                bestPrev = e;
                result.sameLink = false;
            }
            reach(j, g + c, e);
        }
    }
    if (best == kInfinity) return result;
    result.status = SearchStatus::kFound;
    result.cost = best;
    result.edges.push_back(bestLast);
    for (uint32_t e = bestPrev; e != kNoEdge; e = label_[e].parent) result.edges.push_back(e);
    std::reverse(result.edges.begin(), result.edges.end());
    return result;
}

}  // namespace rc
