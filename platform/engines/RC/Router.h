// Shortest-path search of the route engine over the road graph.
//
// The search runs over directed links rather than nodes, so that turn restrictions and the
// ban on turning back on the same link hold exactly. It is A* with landmark lower bounds
// (for each route type and each separate part of the network, so that every city has
// landmarks of its own); avoided links and penalties only raise costs, so the bounds stay
// valid for every request. The edge costs, banned turns and landmark distances are made with
// the map (the ".route" file beside it) and mapped read-only; the search's own labels live
// in blocks taken where a search goes, the same blocks for every search.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/engines/MapData.h"
#include "platform/engines/MapData/MapFile.h"
#include "platform/engines/MapData/RouteTables.h"

namespace rc {

// Route types: recommended, highways first, economical, shortest.
enum RouteType { kRecommended = 0, kHighwaysFirst = 1, kEconomical = 2, kShortest = 3, kRouteTypeCount = 4 };

constexpr uint64_t kInfinity = UINT64_MAX;

// A point on a link: the link, the shape segment it lies on, the point and how far along the
// link it lies (0 at the from node, 1 at the to node).
struct RoadPoint {
    uint32_t link = 0;
    uint32_t segment = 0;
    MapDataPoint point{};
    double frac = 0;
};

// Per-link modifiers of one request: links avoided one by one (blocked areas, roads the driver
// left out) or by their class (highways, ferries, roads closed by the hour), and cost factors.
// Kept as a bit per link where any is set, the factors themselves only of the links that have
// one, and the classes read where a search reaches a link: a request on a map of millions of
// links then holds, and reads, what it modifies and what it goes by rather than something of
// every link.
class LinkMods {
public:
    bool allowAvoided = false;   // false: avoided links are not driven at all

    void Reset(uint32_t links) {
        links_ = links;
        avoided_.clear(), penalised_.clear(), penalties_.clear();
        classes_ = nullptr, avoidHighways_ = false, avoidFlags_ = 0;
        allowAvoided = false;
    }
    void Avoid(uint32_t link) { Set(avoided_, link); }
    // Links of these classes avoided, read from the map data's packed classes.
    void AvoidClasses(const MapDataLinkClass* classes, bool highways, uint8_t linkFlags) {
        classes_ = classes, avoidHighways_ = highways, avoidFlags_ = linkFlags;
    }
    bool Avoided(uint32_t link) const {
        if (Has(avoided_, link)) return true;
        if (!classes_ || link >= links_) return false;
        const MapDataLinkClass c = classes_[link];
        return (avoidHighways_ && c.roadClass == MAPDATA_CLASS_HIGHWAY) || (c.flags & avoidFlags_) != 0;
    }
    // Whether a link may be avoided at all (false: none is).
    bool AvoidsAny() const { return !avoided_.empty() || (classes_ && (avoidHighways_ || avoidFlags_)); }
    // Cost factor in tenths, 0 or 10 = none.
    void SetPenalty(uint32_t link, uint8_t penalty) {
        if (link >= links_) return;
        if (penalty == 0 && !Has(penalised_, link)) return;
        Set(penalised_, link);
        penalties_[link] = penalty;
    }
    uint8_t Penalty(uint32_t link) const {
        if (!Has(penalised_, link)) return 0;
        const auto it = penalties_.find(link);
        return it != penalties_.end() ? it->second : 0;
    }

private:
    bool Has(const std::vector<uint64_t>& bits, uint32_t link) const {
        return !bits.empty() && link < links_ && ((bits[link >> 6] >> (link & 63)) & 1);
    }
    void Set(std::vector<uint64_t>& bits, uint32_t link) {
        if (link >= links_) return;
        if (bits.empty()) bits.assign((links_ + 63) / 64, 0);
        bits[link >> 6] |= uint64_t{1} << (link & 63);
    }
    uint32_t links_ = 0;
    std::vector<uint64_t> avoided_, penalised_;   // empty: none
    std::unordered_map<uint32_t, uint8_t> penalties_;
    const MapDataLinkClass* classes_ = nullptr;
    bool avoidHighways_ = false;
    uint8_t avoidFlags_ = 0;   // MAPDATA_LINK_*
};

enum class SearchStatus { kFound, kUnreachable, kCancelled };

// One step of a route: an index into MapDataGraph::outEdges (a link in one direction).
struct RouteResult {
    SearchStatus status = SearchStatus::kUnreachable;
    uint64_t cost = kInfinity;
    std::vector<uint32_t> edges;   // first and last are travelled only in part when they are the
                                   // links of the start and end points
    bool sameLink = false;         // start and end on one link, driven between them directly
};

// Per-search records by element (a link direction, a node), kept in blocks of consecutive
// elements taken from a pool where a search first reaches them: a search's memory is that of
// the blocks it reached, and a new search takes the same pool again from its start. Every
// element of a block taken reads as T's initial value until written. The pool grows in chunks
// of kChunkBytes; Release gives back the chunks beyond a bound once searches are done, so that
// one search across the whole map does not leave its memory with the engine.
template <class T>
class SearchBlocks {
public:
    static constexpr uint32_t kShift = 6;
    static constexpr uint32_t kSize = 1u << kShift;
    static constexpr size_t kChunkBytes = 256 * 1024;
    static constexpr size_t kChunkBlocks = kChunkBytes / (kSize * sizeof(T)) ? kChunkBytes / (kSize * sizeof(T)) : 1;

    explicit SearchBlocks(const T& initial) : initial_(initial) {}
    void Reset(size_t count);   // for elements 0 .. count-1, none reached
    void NewSearch();           // every element back to its initial value
    // Every element back to its initial value, and the pool's chunks beyond `keptBytes` freed.
    void Release(size_t keptBytes);
    // The element's record, taken for this search when `k` had none.
    T& operator[](uint32_t k) {
        Slot& s = slots_[k >> kShift];
        if (s.stamp != generation_) Take(s);
        return s.block[k & (kSize - 1)];
    }
    size_t Blocks() const { return pool_.size() * kChunkBlocks; }

private:
    struct Slot {
        T* block = nullptr;
        uint32_t stamp = 0;   // the search that took it
    };
    void Take(Slot& s);

    T initial_;
    std::vector<Slot> slots_;
    std::vector<std::unique_ptr<T[]>> pool_;   // chunks of kChunkBlocks blocks
    size_t used_ = 0;   // blocks of the pool taken by this search
    uint32_t generation_ = 1;
};

class Router {
public:
    // Maps the route file of the open map data; see Ready().
    explicit Router(const MapDataGraph* graph);
    ~Router();
    Router(const Router&) = delete;
    Router& operator=(const Router&) = delete;

    // False when the route file is missing, cut or made for another map; Error() says why.
    // The ids inside its records are bounded where a search reads them: a search that meets a
    // damaged one finds no route, and so does every later one (Error() then says why).
    bool Ready() const { return ready_; }
    const std::string& Error() const { return error_; }

    const MapDataGraph& Graph() const { return *graph_; }

    // Cost of driving a whole link under a route type, before modifiers.
    uint32_t BaseCost(int type, uint32_t link) const;
    // Cost of an edge under a route type and the request's modifiers; kInfinity when barred.
    uint64_t EdgeCost(int type, uint32_t edge, const LinkMods* mods) const;
    // Index into outEdges of a link in a direction (reverse: to node -> from node), or -1.
    int64_t EdgeOf(uint32_t link, bool reverse) const;

    // Nearest road to a position; false without map data.
    bool Snap(int32_t x, int32_t y, RoadPoint* out) const;

    RouteResult Search(const RoadPoint& from, const RoadPoint& to, int type, const LinkMods* mods,
                       const std::atomic<bool>* cancel);
    // The route tables are read by searches only, and a search across the map reads megabytes
    // of them: after a search their pages can be the system's again (it keeps them cached),
    // the next search maps those it reads anew.
    void DropTablePages() const;
    // After the searches of a calculation: what they took beyond what a search across a city
    // needs goes back (the next search takes it again where it goes further).
    void ReleaseSearch();
    // Bytes the search records hold now (tests).
    size_t SearchBytes() const;

private:
    struct Landmarks {
        int count = 0;
        // node * 2K + k: landmark k -> node; node * 2K + K + k: node -> landmark k; in the
        // units of the node's part of the network, rounded down
        const uint16_t* dist = nullptr;
        const uint32_t* unit = nullptr;   // by part
        uint64_t parts = 0;
    };
    struct Label {
        uint64_t dist;      // kInfinity: not reached
        uint32_t parent;    // edge, or kNoEdge
        uint32_t heapPos;   // where it sits in heap_, kNoEdge when not there
        uint32_t head;      // the node the edge leads to
        uint32_t link;      // the edge's link
    };
    static constexpr uint32_t kNoBound = UINT32_MAX;
    struct HeapEntry {
        uint64_t key;
        uint32_t item;
        uint32_t h;   // of equal keys, the one with the larger bound goes first
        bool operator<(const HeapEntry& o) const { return key < o.key || (key == o.key && h > o.h); }
    };
    static constexpr uint32_t kNoEdge = UINT32_MAX;
    static constexpr int kActiveLandmarks = 6;
    static constexpr int kMaxTargetNodes = 2;

    uint64_t Partial(uint64_t cost, double frac) const;
    // The node a road point lies on, or -1 when it lies inside its link.
    int AtNode(const RoadPoint& p) const;
    uint32_t Bound(uint32_t node);
    // The node an edge out of `tail` leads to; node 0 for a damaged record.
    uint32_t Head(uint32_t tail, uint32_t edge) const {
        const int16_t step = edgeStep_[edge];
        const int64_t v = step != routefile::kFarStep ? int64_t{tail} + step : FarHead(edge);
        if (v >= 0 && v < graph_->nodeCount) return static_cast<uint32_t>(v);
        Damaged("edge head", edge);
        return 0;
    }
    int64_t FarHead(uint32_t edge) const;   // -1 when the far heads lack it
    // The base cost of an edge; kInfinity for a damaged record.
    uint64_t Cost(int type, uint32_t edge) const {
        const uint16_t c = edgeCost_[type][edge];
        return c != routefile::kLongCost ? c : LongCostOf(type, edge);
    }
    uint64_t LongCostOf(int type, uint32_t edge) const;
    void Damaged(const char* what, uint64_t id) const;
    bool MapTables();
    void ChooseLandmarks(const Landmarks& lm, uint32_t from, const uint32_t* targets, int targetCount);
    bool TurnAllowed(uint32_t fromEdge, uint32_t node, uint32_t toEdge) const;
    // The cost from an edge's start to the end point when the end lies on it, or kInfinity.
    uint64_t TargetRest(uint32_t edge) const {
        if (!((targetMask_[(edge >> 6) & 3] >> (edge & 63)) & 1)) return kInfinity;
        for (const Target& t : targets_)
            if (t.edge == edge) return t.rest;
        return kInfinity;
    }
    void HeapPush(HeapEntry e);
    void HeapDecrease(HeapEntry e);
    HeapEntry HeapPop();
    void SiftUp(uint32_t i, HeapEntry e);

    const MapDataGraph* graph_;
    bool ready_ = false;
    mutable bool damaged_ = false;   // a damaged record was read: no more routes
    mutable std::string error_;
    mapfile::Reader file_;
    uint32_t edgeCount_ = 0;
    // Base cost by edge, read in the search; kLongCost: the cost is among the long ones.
    const uint16_t* edgeCost_[kRouteTypeCount] = {};
    const routefile::LongCost* longCosts_[kRouteTypeCount] = {};
    uint64_t longCostCount_[kRouteTypeCount] = {};
    const int16_t* edgeStep_ = nullptr;                 // the node an edge leads to, from the one it leaves
    const routefile::FarHead* farHeads_ = nullptr;
    uint64_t farHeadCount_ = 0;
    const uint32_t* edgeLink_ = nullptr;
    const uint32_t* edgeOfLink_ = nullptr;   // link * 2 + reverse -> out edge, or routefile::kNone
    Landmarks landmarks_[kRouteTypeCount];

    // Search labels by edge and bounds by node, of the current search.
    SearchBlocks<Label> label_{Label{kInfinity, kNoEdge, kNoEdge, 0, 0}};
    SearchBlocks<uint32_t> bound_{kNoBound};
    std::vector<HeapEntry> heap_;      // 4-ary min-heap by key
    struct Target {
        uint32_t edge;
        uint64_t rest;   // cost from the edge's start to the end point, the least of its ways
    };
    std::vector<Target> targets_;
    uint64_t targetMask_[4] = {};   // bit (edge mod 256): some target edge may be that edge
    uint64_t unit_ = 1;             // of the landmark distances of this search's part
    // The landmarks of this search and their distances from and to each end node.
    const Landmarks* lm_ = nullptr;
    int active_[kActiveLandmarks] = {};
    int activeCount_ = 0;
    int targetNodeCount_ = 0;
    // In cost: landmark -> end node, made smaller by what rounding may have taken from the
    // distance to a node; end node -> landmark, rounded up.
    int64_t toEnd_[kMaxTargetNodes][kActiveLandmarks] = {};
    int64_t fromEnd_[kMaxTargetNodes][kActiveLandmarks] = {};
    const uint32_t* component_ = nullptr;       // node -> its part of the network, links taken either way
    const uint8_t* restrictedNode_ = nullptr;
    const routefile::BannedTurn* bannedTurns_ = nullptr;   // sorted
    uint64_t bannedTurnCount_ = 0;
};

}  // namespace rc
