// Shortest-path search of the route engine over the road graph.
//
// The search runs over directed links rather than nodes, so that turn restrictions and the
// ban on turning back on the same link hold exactly. It is A* with landmark lower bounds
// (for each route type and each separate part of the network, so that every city has
// landmarks of its own); avoided links and penalties only raise costs, so the bounds stay
// valid for every request. The edge costs, banned turns and landmark distances are made with
// the map (the ".route" file beside it) and mapped read-only; the search's own labels live
// in zero pages that become resident only where a search goes.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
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

// Per-link modifiers of one request.
enum { kLinkAvoided = 0x01 };
struct LinkMods {
    std::vector<uint8_t> flags;     // kLinkAvoided
    std::vector<uint8_t> penalty;   // cost factor in tenths, 0 or 10 = none
    bool allowAvoided = false;      // false: avoided links are not driven at all
    void Reset(uint32_t links) {
        flags.assign(links, 0);
        penalty.assign(links, 0);
        allowAvoided = false;
    }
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

// An array of zeroed memory whose pages are only taken when written.
template <class T>
class ZeroArray {
public:
    ZeroArray() = default;
    ~ZeroArray() { Release(); }
    ZeroArray(const ZeroArray&) = delete;
    ZeroArray& operator=(const ZeroArray&) = delete;
    bool Reset(size_t count);   // every element zero; false when the memory is not there
    void Zero();                // every element back to zero, the pages given back
    T& operator[](size_t k) { return p_[k]; }
    const T& operator[](size_t k) const { return p_[k]; }

private:
    void Release();
    T* p_ = nullptr;
    size_t bytes_ = 0;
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

private:
    struct Landmarks {
        int count = 0;
        const uint32_t* dist = nullptr;   // node * 2K + k: landmark k -> node; node * 2K + K + k: node -> landmark k
    };
    struct Label {
        uint64_t dist;
        uint32_t parent;   // edge, or kNoEdge
        uint32_t stamp;    // generation that wrote the label
    };
    struct Mark {
        uint32_t stamp;
        uint32_t h;        // lower bound from the node to the end, this search
    };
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
    // The node an edge leads to; node 0 for a damaged record.
    uint32_t Head(uint32_t edge) const;
    void Damaged(const char* what, uint64_t id) const;
    bool MapTables();
    void ChooseLandmarks(const Landmarks& lm, uint32_t from, const uint32_t* targets, int targetCount);
    bool TurnAllowed(uint32_t fromEdge, uint32_t node, uint32_t toEdge) const;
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
    const uint32_t* edgeCost_[kRouteTypeCount] = {};   // base cost by edge, read in the search
    const uint32_t* edgeHead_ = nullptr;                // the node an edge leads to
    const uint32_t* edgeLink_ = nullptr;
    const uint32_t* edgeOfLink_ = nullptr;   // link * 2 + reverse -> out edge, or routefile::kNone
    Landmarks landmarks_[kRouteTypeCount];

    // Search labels, reused between searches (stamped instead of cleared).
    ZeroArray<Label> label_;
    ZeroArray<uint32_t> heapPos_;    // where a labelled edge sits in heap_, kNoEdge once settled
    std::vector<HeapEntry> heap_;      // 4-ary min-heap by key
    struct Target {
        uint32_t edge;
        uint64_t rest;   // cost from the edge's start to the end point
    };
    std::vector<Target> targets_;
    ZeroArray<uint64_t> targetRest_;
    ZeroArray<uint32_t> targetStamp_;
    uint32_t generation_ = 0;
    ZeroArray<Mark> mark_;   // bound by node, for the current search
    // The landmarks of this search and their distances from and to each end node.
    const Landmarks* lm_ = nullptr;
    int active_[kActiveLandmarks] = {};
    int activeCount_ = 0;
    int targetNodeCount_ = 0;
    int64_t toEnd_[kMaxTargetNodes][kActiveLandmarks] = {};     // landmark -> end node
    int64_t fromEnd_[kMaxTargetNodes][kActiveLandmarks] = {};   // end node -> landmark
    const uint32_t* component_ = nullptr;       // node -> its part of the network, links taken either way
    const uint8_t* restrictedNode_ = nullptr;
    const routefile::BannedTurn* bannedTurns_ = nullptr;   // sorted
    uint64_t bannedTurnCount_ = 0;
};

}  // namespace rc
