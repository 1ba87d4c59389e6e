// The search engine's file beside the map database: its places in name order with what an
// index record of them holds (names, addresses and details stay in the database, read a
// few at a time when shown), and the links of each road name. Made once when the map is made
// (SearchTables.cpp), mapped read-only by the engine.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string>

#include "platform/engines/MapData.h"

namespace searchfile {

constexpr char kMagic[8] = {'N', 'A', 'V', 'S', 'E', 'A', 'R', 'C'};
constexpr const char* kSuffix = ".search";

enum Section : uint32_t {
    kPlaces = 1,      // Place, by name id, then ascending ids
    kNameFirst = 2,   // uint32_t by name id, one more at the end: its first place
    kRoadFirst = 3,   // uint32_t by name id, one more at the end: its first link in kRoadLinks
    kRoadLinks = 4,   // uint32_t: the links of each road name, ascending
};

struct Place {
    uint32_t id;
    uint16_t category;
    uint16_t brand;
    uint32_t nameId;
    uint32_t areaCode;
    MapDataPoint position;
};
static_assert(sizeof(Place) == 24, "search place layout");

// Writes the file for the database's places and the graph's links; false with a reason.
bool Write(const std::string& path, sqlite3* db, const MapDataGraph& graph, const MapDataVersion& version,
           std::string* error);

}  // namespace searchfile
