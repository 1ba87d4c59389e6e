#include "platform/engines/RC/Router.h"

#include "platform/vkl/VKL.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <type_traits>

namespace rc {

namespace {

constexpr uint16_t kNoDistance = routefile::kNoDistance;
constexpr int kLandmarkCount = routefile::kLandmarks;
constexpr uint64_t kAvoidedFactor = 20;   // an avoided link driven anyway costs this much more
static_assert(routefile::kRouteTypes == kRouteTypeCount, "route types of the route file");

// A request's modifiers only ever raise a cost (or bar the link), which keeps the landmark
// bounds, taken on the plain costs, valid for every request.
inline uint64_t ModifiedCost(uint64_t c, uint32_t link, const LinkMods* mods) {
    if (mods) {
        if (mods->Avoided(link)) {
            if (!mods->allowAvoided) return kInfinity;
            c *= kAvoidedFactor;
        }
        const uint8_t penalty = mods->Penalty(link);
        if (penalty > 10) c = c * penalty / 10;
    }
    return c;
}

}  // namespace

template <class T>
void SearchBlocks<T>::Reset(size_t count) {
    slots_.assign((count + kSize - 1) >> kShift, Slot{});
    pool_.clear();
    used_ = 0;
    generation_ = 1;
}

template <class T>
void SearchBlocks<T>::NewSearch() {
    used_ = 0;
    if (++generation_ == 0) {   // stamps would repeat: none is of this search
        for (Slot& s : slots_) s.stamp = 0;
        generation_ = 1;
    }
}

template <class T>
void SearchBlocks<T>::Release(size_t keptBytes) {
    NewSearch();   // no slot names a block of the pool any more
    const size_t chunks = keptBytes / (kChunkBlocks * kSize * sizeof(T));
    if (pool_.size() > chunks) pool_.resize(chunks);
}

template <class T>
void SearchBlocks<T>::Take(Slot& s) {
    // (left uninitialised: a chunk's pages become resident as its blocks are taken)
    if (used_ == pool_.size() * kChunkBlocks) pool_.emplace_back(new T[kChunkBlocks * kSize]);
    s.block = pool_[used_ / kChunkBlocks].get() + (used_ % kChunkBlocks) * kSize;
    ++used_;
    s.stamp = generation_;
    std::fill(s.block, s.block + kSize, initial_);
}

template class SearchBlocks<uint32_t>;

Router::Router(const MapDataGraph* graph) : graph_(graph) {
    ready_ = MapTables();
    if (!ready_) file_.Close();
}

// Maps the route file and checks its header, map version and section sizes against the graph
// (the ids inside the records are bounded where they are read: a start reads none of them).
bool Router::MapTables() {
    char path[1024];
    MapDataVersion version{};
    if (!graph_ || MapData_GetOpenFile(path, sizeof path, nullptr) != 0 || MapData_GetVersion(&version) != 0) {
        error_ = "no map data";
        return false;
    }
    const std::string file = mapfile::SiblingPath(path, routefile::kSuffix);
    if (!file_.Open(file, routefile::kMagic, version, &error_, routefile::kFormat)) return false;
    const uint64_t n = graph_->nodeCount, links = graph_->linkCount, edges = graph_->outEdgeCount;
    auto fail = [&](const std::string& what) {
        error_ = "route file: bad " + what;
        return false;
    };
    auto section = [&](uint32_t id, uint64_t expected, auto*& out) {
        using T = std::remove_const_t<std::remove_reference_t<decltype(*out)>>;
        uint64_t count = 0;
        out = file_.Get<T>(id, &count);
        return out != nullptr && count == expected;
    };
    edgeCount_ = static_cast<uint32_t>(edges);
    farHeads_ = file_.Get<routefile::FarHead>(routefile::kFarHeads, &farHeadCount_);
    if (!section(routefile::kEdgeStep, edges, edgeStep_) || !farHeads_ || !section(routefile::kEdgeLink, edges, edgeLink_) ||
        !section(routefile::kEdgeOfLink, links * 2, edgeOfLink_) || !section(routefile::kComponent, n, component_) ||
        !section(routefile::kRestricted, n, restrictedNode_))
        return fail("tables");
    bannedTurns_ = file_.Get<routefile::BannedTurn>(routefile::kBannedTurns, &bannedTurnCount_);
    const uint32_t* counts = nullptr;
    if (!bannedTurns_ || !section(routefile::kLandmarkCount, kRouteTypeCount, counts)) return fail("tables");
    for (int t = 0; t < kRouteTypeCount; ++t) {
        Landmarks& lm = landmarks_[t];
        lm.unit = file_.Get<uint32_t>(routefile::kLandmarkUnit + t, &lm.parts);
        longCosts_[t] = file_.Get<routefile::LongCost>(routefile::kLongCosts + t, &longCostCount_[t]);
        if (!section(routefile::kEdgeCost + t, edges, edgeCost_[t]) || !longCosts_[t] ||
            !section(routefile::kLandmarkDist + t, n * 2 * kLandmarkCount, lm.dist) || !lm.unit ||
            counts[t] > static_cast<uint32_t>(kLandmarkCount))
            return fail("costs or landmarks");
        lm.count = static_cast<int>(counts[t]);
    }
    // Pages of the file cached by an earlier start would be mapped with their neighbours at a
    // query's first read of them.
    file_.DropCache();
    label_.Reset(edges);
    bound_.Reset(n);
    return true;
}

int Router::AtNode(const RoadPoint& p) const {
    const MapDataLink& l = graph_->Link(p.link);
    const MapDataPoint& a = graph_->Node(l.fromNode);
    const MapDataPoint& b = graph_->Node(l.toNode);
    if (p.point.x == a.x && p.point.y == a.y) return static_cast<int>(l.fromNode);
    if (p.point.x == b.x && p.point.y == b.y) return static_cast<int>(l.toNode);
    return -1;
}

Router::~Router() = default;

namespace {
// What the search records keep between calculations: a search across a city reaches some
// tens of thousands of link directions.
constexpr size_t kKeptLabelBytes = 1024 * 1024;
constexpr size_t kKeptBoundBytes = 256 * 1024;
constexpr size_t kKeptHeapBytes = 256 * 1024;
}  // namespace

void Router::DropTablePages() const { file_.DropResident(); }

void Router::ReleaseSearch() {
    DropTablePages();
    label_.Release(kKeptLabelBytes);
    bound_.Release(kKeptBoundBytes);
    heap_.clear();
    if (heap_.capacity() * sizeof(HeapEntry) > kKeptHeapBytes) std::vector<HeapEntry>().swap(heap_);
}

size_t Router::SearchBytes() const {
    return label_.Blocks() * SearchBlocks<Label>::kSize * sizeof(Label) +
           bound_.Blocks() * SearchBlocks<uint32_t>::kSize * sizeof(uint32_t) + heap_.capacity() * sizeof(HeapEntry);
}

void Router::Damaged(const char* what, uint64_t id) const {
    if (damaged_) return;
    damaged_ = true;
    error_ = "route file: bad " + std::string(what) + " " + std::to_string(id);
    VKL_Error_Report_Write_SrcFile(__FILE__, __LINE__, 0, 2, "route engine: %s", error_.c_str());
}

int64_t Router::EdgeOf(uint32_t link, bool reverse) const {
    if (!ready_ || link >= graph_->linkCount) return -1;
    const uint32_t e = edgeOfLink_[static_cast<size_t>(link) * 2 + (reverse ? 1 : 0)];
    if (e == routefile::kNone) return -1;
    if (e >= edgeCount_) {
        Damaged("edge of link", link);
        return -1;
    }
    return int64_t{e};
}

uint32_t Router::BaseCost(int type, uint32_t link) const {
    const int64_t e = EdgeOf(link, false);
    if (e < 0 || type < 0 || type >= kRouteTypeCount) return 0;
    const uint64_t c = Cost(type, static_cast<uint32_t>(e));
    return c == kInfinity ? 0 : static_cast<uint32_t>(c);
}

uint64_t Router::LongCostOf(int type, uint32_t edge) const {
    const routefile::LongCost* first = longCosts_[type];
    const routefile::LongCost* last = first + longCostCount_[type];
    const routefile::LongCost* it = std::lower_bound(first, last, routefile::LongCost{edge, 0});
    if (it != last && it->edge == edge && it->cost >= routefile::kLongCost) return it->cost;
    Damaged("long cost of edge", edge);
    return kInfinity;
}

int64_t Router::FarHead(uint32_t edge) const {
    const routefile::FarHead* last = farHeads_ + farHeadCount_;
    const routefile::FarHead* it = std::lower_bound(farHeads_, last, routefile::FarHead{edge, 0});
    return it != last && it->edge == edge ? int64_t{it->node} : -1;
}

uint64_t Router::EdgeCost(int type, uint32_t edge, const LinkMods* mods) const {
    if (!ready_ || edge >= edgeCount_ || type < 0 || type >= kRouteTypeCount) return kInfinity;
    const uint32_t link = edgeLink_[edge];
    if (link >= graph_->linkCount) {
        Damaged("edge link", edge);
        return kInfinity;
    }
    const uint64_t c = Cost(type, edge);
    return c == kInfinity ? kInfinity : ModifiedCost(c, link, mods);
}

uint64_t Router::Partial(uint64_t cost, double frac) const {
    return static_cast<uint64_t>(std::llround(static_cast<double>(cost) * std::clamp(frac, 0.0, 1.0)));
}

bool Router::Snap(int32_t x, int32_t y, RoadPoint* out) const {
    MapDataSnap s;
    if (MapData_SnapToRoad(x, y, &s) != 0 || s.link >= graph_->linkCount) return false;
    const MapDataLink& l = graph_->Link(s.link);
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

// Lower bound of the cost from `node` to the nearest end node, from the landmarks chosen for
// this search; a landmark that does not reach a node, or is not reached from it, says nothing.
uint32_t Router::Bound(uint32_t node) {
    uint32_t& h = bound_[node];
    if (h != kNoBound) return h;
    constexpr size_t K = kLandmarkCount;
    const uint16_t* row = &lm_->dist[static_cast<size_t>(node) * 2 * K];
    const int64_t unit = static_cast<int64_t>(unit_);
    int64_t best = INT64_MAX;
    for (int t = 0; t < targetNodeCount_; ++t) {
        int64_t b = 0;
        for (int a = 0; a < activeCount_; ++a) {
            const uint16_t f = row[active_[a]], r = row[K + active_[a]];
            if (f != kNoDistance) b = std::max<int64_t>(b, toEnd_[t][a] - f * unit);
            if (r != kNoDistance) b = std::max<int64_t>(b, r * unit - fromEnd_[t][a]);
        }
        best = std::min(best, b);
    }
    h = static_cast<uint32_t>(std::min<int64_t>(best, kNoBound - 1));
    return h;
}

// The landmarks that bound the distance between the start and the end best. A distance d
// stored as q in unit u lies in [q u, q u + u - 1]: differences are taken between the ends of
// those ranges that keep them below the truth.
void Router::ChooseLandmarks(const Landmarks& lm, uint32_t from, const uint32_t* targets, int targetCount) {
    constexpr size_t K = kLandmarkCount;
    const int64_t u = static_cast<int64_t>(unit_), slack = u - 1;
    std::pair<int64_t, int> score[K];
    const uint16_t* rf = &lm.dist[static_cast<size_t>(from) * 2 * K];
    for (int k = 0; k < lm.count; ++k) {
        int64_t worst = INT64_MAX;
        for (int t = 0; t < targetCount; ++t) {
            const uint16_t* rt = &lm.dist[static_cast<size_t>(targets[t]) * 2 * K];
            int64_t b = 0;
            if (rt[k] != kNoDistance && rf[k] != kNoDistance) b = std::max<int64_t>(b, (int64_t{rt[k]} - rf[k]) * u - slack);
            if (rf[K + k] != kNoDistance && rt[K + k] != kNoDistance)
                b = std::max<int64_t>(b, (int64_t{rf[K + k]} - rt[K + k]) * u - slack);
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
            const uint16_t* rt = &lm.dist[static_cast<size_t>(targets[t]) * 2 * K];
            // landmark -> node: the end's lowest, less the node's rounding
            toEnd_[t][a] = rt[k] == kNoDistance ? -1 : int64_t{rt[k]} * u - slack;
            // node -> landmark: against the end's highest
            fromEnd_[t][a] = rt[K + k] == kNoDistance ? INT64_MAX / 4 : int64_t{rt[K + k]} * u + slack;
        }
    }
}

bool Router::TurnAllowed(uint32_t fromEdge, uint32_t node, uint32_t toEdge) const {
    if (!restrictedNode_[node]) return true;
    return !std::binary_search(bannedTurns_, bannedTurns_ + bannedTurnCount_, routefile::BannedTurn{fromEdge, toEdge});
}

// 4-ary heap of edges by key; each label's heap position follows every move, so that keys can be
// lowered.
void Router::SiftUp(uint32_t i, HeapEntry e) {
    while (i > 0) {
        const uint32_t p = (i - 1) / 4;
        if (!(e < heap_[p])) break;
        heap_[i] = heap_[p];
        label_[heap_[i].item].heapPos = i;
        i = p;
    }
    heap_[i] = e;
    label_[e.item].heapPos = i;
}

void Router::HeapPush(HeapEntry e) {
    heap_.push_back(e);
    SiftUp(static_cast<uint32_t>(heap_.size() - 1), e);
}

void Router::HeapDecrease(HeapEntry e) { SiftUp(label_[e.item].heapPos, e); }

Router::HeapEntry Router::HeapPop() {
    const HeapEntry top = heap_[0];
    label_[top.item].heapPos = kNoEdge;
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
            label_[heap_[i].item].heapPos = i;
            i = m;
        }
        heap_[i] = last;
        label_[last.item].heapPos = i;
    }
    return top;
}

RouteResult Router::Search(const RoadPoint& from, const RoadPoint& to, int type, const LinkMods* mods,
                           const std::atomic<bool>* cancel) {
    RouteResult result;
    if (!ready_ || damaged_ || type < 0 || type >= kRouteTypeCount || from.link >= graph_->linkCount ||
        to.link >= graph_->linkCount)
        return result;
    lm_ = &landmarks_[type];
    // The ends' links give the nodes the search starts from and bounds by: a damaged one (the
    // map data reports it) gives no route.
    const MapDataLink& start = graph_->Link(from.link);
    const MapDataLink& target = graph_->Link(to.link);
    if (&start != &graph_->links[from.link] || &target != &graph_->links[to.link]) return result;

    label_.NewSearch();
    bound_.NewSearch();
    heap_.clear();

    // Ways onto the end: the end link entered at either node, or, for an end right on a node,
    // every link into that node.
    targets_.clear();
    uint32_t targetNodes[kMaxTargetNodes];
    int targetNodeCount = 0;
    const int endNode = AtNode(to);
    if (endNode >= 0) {
        targetNodes[targetNodeCount++] = static_cast<uint32_t>(endNode);
        uint32_t first, last;
        graph_->InRange(static_cast<uint32_t>(endNode), &first, &last);
        for (uint32_t k = first; k < last; ++k) {
            const MapDataEdge& in = graph_->InEdge(k);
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
    // Each target edge once, with the least of its ways onto the end.
    std::sort(targets_.begin(), targets_.end(),
              [](const Target& a, const Target& b) { return a.edge != b.edge ? a.edge < b.edge : a.rest < b.rest; });
    targets_.erase(std::unique(targets_.begin(), targets_.end(), [](const Target& a, const Target& b) { return a.edge == b.edge; }),
                   targets_.end());
    targets_.erase(std::remove_if(targets_.begin(), targets_.end(), [](const Target& t) { return t.rest == kInfinity; }),
                   targets_.end());
    for (uint64_t& m : targetMask_) m = 0;
    for (const Target& t : targets_) targetMask_[(t.edge >> 6) & 3] |= uint64_t{1} << (t.edge & 63);
    const uint32_t fromNode = start.fromNode;
    if (targetNodeCount == 0 || component_[fromNode] != component_[targetNodes[0]]) return result;
    if (component_[fromNode] >= lm_->parts) {
        Damaged("part of node", fromNode);
        return result;
    }
    unit_ = std::max<uint32_t>(1, lm_->unit[component_[fromNode]]);
    ChooseLandmarks(*lm_, fromNode, targetNodes, targetNodeCount);

    uint64_t best = kInfinity;
    uint32_t bestLast = kNoEdge, bestPrev = kNoEdge;
    // Labels an edge with a cost from the start; false when it has a cheaper one already.
    auto reach = [&](uint32_t e, uint64_t g, uint32_t parent, uint32_t tail, uint32_t link) {
        Label& l = label_[e];
        if (g >= l.dist) return;
        const bool queued = l.heapPos != kNoEdge;   // else new, or settled before (only with a bound that is not consistent)
        l.dist = g;
        l.parent = parent;
        l.head = Head(tail, e);
        l.link = link;
        const uint32_t h = Bound(l.head);
        if (queued) HeapDecrease({g + h, e, h});
        else HeapPush({g + h, e, h});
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
        reach(static_cast<uint32_t>(e), Partial(c, d == 0 ? 1.0 - from.frac : from.frac), kNoEdge,
              d == 0 ? start.fromNode : start.toNode, from.link);
    }
    // A start right on a node may leave it by any link.
    const int startNode = AtNode(from);
    uint32_t startFirst = 0, startLast = 0;
    if (startNode >= 0) graph_->OutRange(static_cast<uint32_t>(startNode), &startFirst, &startLast);
    for (uint32_t e = startFirst; e < startLast; ++e) {
        uint64_t c = EdgeCost(type, e, mods);
        if (c == kInfinity) continue;
        const uint64_t rest = TargetRest(e);
        if (rest < best) {   // the end lies on this link
            best = rest;
            bestLast = e;
            bestPrev = kNoEdge;
            result.sameLink = false;
        }
        reach(e, c, kNoEdge, static_cast<uint32_t>(startNode), edgeLink_[e]);
    }

    const uint16_t* cost = edgeCost_[type];
    const uint32_t links = graph_->linkCount;
    uint32_t pops = 0;
    while (!heap_.empty()) {
        if (heap_[0].key >= best) break;
        const uint32_t e = HeapPop().item;
        if ((++pops & 1023) == 0 && cancel && cancel->load(std::memory_order_relaxed)) {
            result.status = SearchStatus::kCancelled;
            return result;
        }
        const Label& settled = label_[e];
        const uint64_t g = settled.dist;
        const uint32_t v = settled.head, inLink = settled.link;
        if (damaged_) break;
        uint32_t first, last;
        graph_->OutRange(v, &first, &last);
        const bool restricted = restrictedNode_[v] != 0;
        for (uint32_t j = first; j < last; ++j) {
            const uint32_t link = edgeLink_[j];
            if (link >= links) {
                Damaged("edge link", j);
                break;
            }
            if (link == inLink && last - first > 1) continue;   // no turning back, except at a dead end
            uint64_t c = cost[j] != routefile::kLongCost ? cost[j] : LongCostOf(type, j);
            if (mods && c != kInfinity) c = ModifiedCost(c, link, mods);
            if (c == kInfinity || (restricted && !TurnAllowed(e, v, j))) continue;
            const uint64_t rest = TargetRest(j);
            if (rest != kInfinity && g + rest < best) {
                best = g + rest;
                bestLast = j;
                bestPrev = e;
                result.sameLink = false;
            }
            reach(j, g + c, e, v, link);
        }
    }
    if (best == kInfinity || damaged_) return RouteResult{};
    result.status = SearchStatus::kFound;
    result.cost = best;
    result.edges.push_back(bestLast);
    for (uint32_t e = bestPrev; e != kNoEdge; e = label_[e].parent) result.edges.push_back(e);
    std::reverse(result.edges.begin(), result.edges.end());
    return result;
}

}  // namespace rc
