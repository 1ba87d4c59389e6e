// The route engine's file beside the map database: per link direction its head node, its
// link and its cost under each route type (the heads and costs in 16 bits where they fit), and, by route type, landmark distances for the
// lower bounds of the search. Made once when the map is made (RouteTables.cpp), mapped
// read-only by the engine.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/engines/MapData.h"
#include "platform/engines/MapData/MapDataTables.h"

namespace routefile {

constexpr char kMagic[8] = {'N', 'A', 'V', 'R', 'O', 'U', 'T', 'E'};
constexpr const char* kSuffix = ".route";
constexpr int kRouteTypes = 4;      // recommended, highways first, economical, shortest
constexpr int kLandmarks = 8;       // per part of the network
constexpr uint32_t kNone = UINT32_MAX;
// The format of the file's header, for the layout of the sections below; a file of another
// one is refused. 3: edge heads, edge costs and landmark distances in 16 bits.
constexpr uint32_t kFormat = 3;
constexpr int16_t kFarStep = INT16_MIN;        // an edge whose head is kept among the far ones
constexpr uint16_t kNoDistance = UINT16_MAX;   // a landmark that does not reach the node, or is not reached
constexpr uint16_t kLongCost = UINT16_MAX;     // an edge cost that is kept among the long ones

enum Section : uint32_t {
    kEdgeStep = 1,       // int16_t by out edge: the node it leads to less the node it leaves, or kFarStep
    kEdgeLink = 2,       // uint32_t by out edge
    kEdgeOfLink = 3,     // uint32_t by link * 2 + reverse: the out edge, or kNone
    kComponent = 4,      // uint32_t by node: its part of the network, links taken either way
    kRestricted = 5,     // uint8_t by node: 1 when some turn there is banned
    kBannedTurns = 6,    // BannedTurn, sorted
    kLandmarkCount = 7,  // uint32_t by route type
    kFarHeads = 9,       // FarHead, sorted by edge: the edges of kFarStep
    kEdgeCost = 10,      // + type: uint16_t by out edge, or kLongCost
    kLongCosts = 40,     // + type: LongCost, sorted by edge: the costs of kLongCost and above
    kLandmarkDist = 20,  // + type: uint16_t, node * 2K + k: landmark k -> node, + K: node -> landmark k,
                         // rounded down to the unit of the node's part, or kNoDistance
    kLandmarkUnit = 30,  // + type: uint32_t by part of the network (kComponent), at least 1
};

struct BannedTurn {
    uint32_t in, out;   // out edges
    bool operator<(const BannedTurn& o) const { return in != o.in ? in < o.in : out < o.out; }
    bool operator==(const BannedTurn& o) const { return in == o.in && out == o.out; }
};
static_assert(sizeof(BannedTurn) == 8, "banned turn layout");

struct FarHead {
    uint32_t edge, node;
    bool operator<(const FarHead& o) const { return edge < o.edge; }
};
static_assert(sizeof(FarHead) == 8, "far head layout");

struct LongCost {
    uint32_t edge, cost;
    bool operator<(const LongCost& o) const { return edge < o.edge; }
};
static_assert(sizeof(LongCost) == 8, "long cost layout");

// Cost of driving a whole link under a route type.
uint32_t TypeCost(int type, const MapDataLink& link);

// Writes the file for a graph and its sorted turn restrictions; false with a reason.
bool Write(const std::string& path, const MapDataGraph& graph, const std::vector<mapdata::Turn>& turns,
           const MapDataVersion& version, std::string* error);

}  // namespace routefile
