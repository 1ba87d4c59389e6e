#include "platform/engines/RC/Router.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <queue>

namespace rc {

namespace {

constexpr uint32_t kNoDistance = UINT32_MAX;
constexpr int kLandmarkCount = 8;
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

struct HeapItem {
    uint64_t key;
    uint64_t g;
    uint32_t item;
    bool operator>(const HeapItem& o) const { return key > o.key; }
};
using MinHeap = std::priority_queue<HeapItem, std::vector<HeapItem>, std::greater<HeapItem>>;

}  // namespace

// Distances from (forward) and to (backward) a few far-apart nodes, by route type, stored
// node by node so that one bound reads one cache line.
struct Router::Landmarks {
    int count = 0;
    std::vector<uint32_t> forward;    // node * kLandmarkCount + k
    std::vector<uint32_t> backward;
};

Router::Router(const MapDataGraph* graph) : graph_(graph) {
    for (int t = 0; t < kRouteTypeCount; ++t) {
        base_[t].resize(graph_->linkCount);
        for (uint32_t l = 0; l < graph_->linkCount; ++l) base_[t][l] = TypeCost(t, graph_->links[l]);
    }
    const uint32_t edges = graph_->outFirst[graph_->nodeCount];
    edgeOfLink_.assign(static_cast<size_t>(graph_->linkCount) * 2, -1);
    for (uint32_t e = 0; e < edges; ++e)
        edgeOfLink_[static_cast<size_t>(graph_->outEdges[e].link) * 2 + graph_->outEdges[e].reverse] = e;
    dist_.assign(edges, kInfinity);
    parent_.assign(edges, -1);
    stamp_.assign(edges, 0);
    targetRest_.assign(edges, kInfinity);
    targetStamp_.assign(edges, 0);
    hCache_.assign(graph_->nodeCount, 0);
    hStamp_.assign(graph_->nodeCount, 0);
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
    const uint32_t link = graph_->outEdges[edge].link;
    uint64_t c = base_[type][link];
    if (mods) {
        if (mods->flags[link] & kLinkAvoided) {
            if (!mods->allowAvoided) return kInfinity;
            c *= kAvoidedFactor;
        }
        if (mods->penalty[link] > 10) c = c * mods->penalty[link] / 10;
    }
    return c;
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

void Router::NodeDijkstra(int type, uint32_t source, bool backward, std::vector<uint32_t>& dist) const {
    dist.assign(graph_->nodeCount, kNoDistance);
    MinHeap heap;
    dist[source] = 0;
    heap.push({0, 0, source});
    const uint32_t* first = backward ? graph_->inFirst : graph_->outFirst;
    const MapDataEdge* edges = backward ? graph_->inEdges : graph_->outEdges;
    while (!heap.empty()) {
        HeapItem top = heap.top();
        heap.pop();
        if (top.g != dist[top.item]) continue;
        for (uint32_t k = first[top.item]; k < first[top.item + 1]; ++k) {
            uint64_t d = top.g + base_[type][edges[k].link];
            if (d < dist[edges[k].node]) {
                dist[edges[k].node] = static_cast<uint32_t>(std::min<uint64_t>(d, kNoDistance - 1));
                heap.push({d, d, edges[k].node});
            }
        }
    }
}

void Router::BuildLandmarks(int type) {
    auto lm = std::make_unique<Landmarks>();
    const uint32_t n = graph_->nodeCount;
    lm->forward.assign(static_cast<size_t>(n) * kLandmarkCount, kNoDistance);
    lm->backward.assign(static_cast<size_t>(n) * kLandmarkCount, kNoDistance);
    if (n > 0) {
        // Farthest-first choice: each new landmark is the node farthest from those chosen.
        // Start from a node of the main network, not of some small island of it.
        std::vector<uint32_t> nearest, fwd, bwd;
        size_t bestReach = 0;
        for (uint32_t probe = 1; probe <= 8; ++probe) {
            NodeDijkstra(type, static_cast<uint32_t>(static_cast<uint64_t>(n) * probe / 9), false, fwd);
            size_t reach = static_cast<size_t>(std::count_if(fwd.begin(), fwd.end(), [](uint32_t d) { return d != kNoDistance; }));
            if (reach > bestReach) {
                bestReach = reach;
                nearest.swap(fwd);
            }
            if (bestReach * 2 > n) break;
        }
        for (int k = 0; k < kLandmarkCount; ++k) {
            uint32_t pick = 0, far = 0;
            for (uint32_t v = 0; v < n; ++v)
                if (nearest[v] != kNoDistance && nearest[v] >= far) {
                    far = nearest[v];
                    pick = v;
                }
            if (k > 0 && far == 0) break;
            NodeDijkstra(type, pick, false, fwd);
            NodeDijkstra(type, pick, true, bwd);
            for (uint32_t v = 0; v < n; ++v) {
                lm->forward[static_cast<size_t>(v) * kLandmarkCount + k] = fwd[v];
                lm->backward[static_cast<size_t>(v) * kLandmarkCount + k] = bwd[v];
                if (k == 0 || fwd[v] < nearest[v]) nearest[v] = fwd[v];
            }
            lm->count = k + 1;
        }
    }
    landmarks_[type] = std::move(lm);
}

void Router::PrepareType(int type) {
    if (type >= 0 && type < kRouteTypeCount && !landmarks_[type]) BuildLandmarks(type);
}

// Lower bound of the cost from `node` to the nearest of the target nodes, from the
// landmarks chosen for this search.
uint64_t Router::Bound(const Landmarks& lm, uint32_t node, const uint32_t* targets, int targetCount) {
    if (hStamp_[node] == generation_) return hCache_[node];
    const uint32_t* fv = &lm.forward[static_cast<size_t>(node) * kLandmarkCount];
    const uint32_t* bv = &lm.backward[static_cast<size_t>(node) * kLandmarkCount];
    uint64_t best = kInfinity;
    for (int t = 0; t < targetCount; ++t) {
        const uint32_t* ft = &lm.forward[static_cast<size_t>(targets[t]) * kLandmarkCount];
        const uint32_t* bt = &lm.backward[static_cast<size_t>(targets[t]) * kLandmarkCount];
        uint64_t b = 0;
        for (int a = 0; a < activeCount_; ++a) {
            const int k = active_[a];
            if (ft[k] != kNoDistance && fv[k] != kNoDistance && ft[k] > fv[k]) b = std::max<uint64_t>(b, ft[k] - fv[k]);
            if (bv[k] != kNoDistance && bt[k] != kNoDistance && bv[k] > bt[k]) b = std::max<uint64_t>(b, bv[k] - bt[k]);
        }
        best = std::min(best, b);
    }
    hStamp_[node] = generation_;
    hCache_[node] = best;
    return best;
}

// The landmarks that bound the distance between the two points best.
void Router::ChooseLandmarks(const Landmarks& lm, uint32_t from, uint32_t to) {
    std::pair<uint64_t, int> score[kLandmarkCount];
    const uint32_t* ff = &lm.forward[static_cast<size_t>(from) * kLandmarkCount];
    const uint32_t* bf = &lm.backward[static_cast<size_t>(from) * kLandmarkCount];
    const uint32_t* ft = &lm.forward[static_cast<size_t>(to) * kLandmarkCount];
    const uint32_t* bt = &lm.backward[static_cast<size_t>(to) * kLandmarkCount];
    for (int k = 0; k < lm.count; ++k) {
        uint64_t b = 0;
        if (ft[k] != kNoDistance && ff[k] != kNoDistance && ft[k] > ff[k]) b = ft[k] - ff[k];
        if (bf[k] != kNoDistance && bt[k] != kNoDistance && bf[k] > bt[k]) b = std::max<uint64_t>(b, bf[k] - bt[k]);
        score[k] = {b, k};
    }
    // Insertion sort, best bound first: there are only a few.
    for (int k = 1; k < lm.count; ++k)
        for (int m = k; m > 0 && score[m].first > score[m - 1].first; --m) std::swap(score[m], score[m - 1]);
    activeCount_ = std::min(lm.count, kActiveLandmarks);
    for (int a = 0; a < activeCount_; ++a) active_[a] = score[a].second;
}

bool Router::TurnAllowed(uint32_t fromEdge, uint32_t node, uint32_t toEdge) const {
    if (!restrictedNode_[node]) return true;
    return !std::binary_search(bannedTurns_.begin(), bannedTurns_.end(), std::make_pair(fromEdge, toEdge));
}

RouteResult Router::Search(const RoadPoint& from, const RoadPoint& to, int type, const LinkMods* mods,
                           const std::atomic<bool>* cancel) {
    RouteResult result;
    if (type < 0 || type >= kRouteTypeCount || from.link >= graph_->linkCount || to.link >= graph_->linkCount)
        return result;
    PrepareType(type);
    const Landmarks& lm = *landmarks_[type];
    const MapDataLink& target = graph_->links[to.link];

    if (++generation_ == 0) {
        std::fill(stamp_.begin(), stamp_.end(), 0);
        std::fill(targetStamp_.begin(), targetStamp_.end(), 0);
        std::fill(hStamp_.begin(), hStamp_.end(), 0);
        generation_ = 1;
    }
    auto dist = [&](uint32_t e) { return stamp_[e] == generation_ ? dist_[e] : kInfinity; };

    // Ways onto the end: the end link entered at either node, or, for an end right on a node,
    // every link into that node.
    targets_.clear();
    uint32_t targetNodes[2];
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
    if (targetNodeCount == 0) return result;
    ChooseLandmarks(lm, graph_->links[from.link].fromNode, targetNodes[0]);

    uint64_t best = kInfinity;
    int64_t bestLast = -1, bestPrev = -1;
    MinHeap heap;
    auto seed = [&](uint32_t e, uint64_t g) {
        if (g >= dist(e)) return;
        stamp_[e] = generation_;
        dist_[e] = g;
        parent_[e] = -1;
        heap.push({g + Bound(lm, graph_->outEdges[e].node, targetNodes, targetNodeCount), g, e});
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
                bestLast = e;
                bestPrev = -1;
                result.sameLink = true;
            }
        }
        seed(static_cast<uint32_t>(e), Partial(c, d == 0 ? 1.0 - from.frac : from.frac));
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
                bestPrev = -1;
                result.sameLink = false;
            }
            seed(e, c);
        }

    uint32_t pops = 0;
    while (!heap.empty()) {
        HeapItem top = heap.top();
        heap.pop();
        if (top.key >= best) break;
        if (top.g != dist(top.item)) continue;
        if ((++pops & 1023) == 0 && cancel && cancel->load(std::memory_order_relaxed)) {
            result.status = SearchStatus::kCancelled;
            return result;
        }
        const MapDataEdge& in = graph_->outEdges[top.item];
        const uint32_t v = in.node;
        const uint32_t degree = graph_->outFirst[v + 1] - graph_->outFirst[v];
        for (uint32_t j = graph_->outFirst[v]; j < graph_->outFirst[v + 1]; ++j) {
            const MapDataEdge& out = graph_->outEdges[j];
            if (out.link == in.link && degree > 1) continue;   // no turning back, except at a dead end
            uint64_t c = EdgeCost(type, j, mods);
            if (c == kInfinity || !TurnAllowed(top.item, v, j)) continue;
            if (targetStamp_[j] == generation_ && top.g + targetRest_[j] < best) {
                best = top.g + targetRest_[j];
                bestLast = j;
                bestPrev = top.item;
                result.sameLink = false;
            }
            uint64_t g = top.g + c;
            if (g >= dist(j)) continue;
            uint64_t h = Bound(lm, out.node, targetNodes, targetNodeCount);
            stamp_[j] = generation_;
            dist_[j] = g;
            parent_[j] = top.item;
            heap.push({g + h, g, j});
        }
    }
    if (best == kInfinity) return result;
    result.status = SearchStatus::kFound;
    result.cost = best;
    result.edges.push_back(static_cast<uint32_t>(bestLast));
    for (int64_t e = bestPrev; e >= 0; e = parent_[e]) result.edges.push_back(static_cast<uint32_t>(e));
    std::reverse(result.edges.begin(), result.edges.end());
    return result;
}

}  // namespace rc
