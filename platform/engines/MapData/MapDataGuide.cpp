// Guidance records of the map data set: the lanes of junction approaches, road signs and
// zones. They are read from the open file on first use, once per open, and kept in memory.
#include "platform/engines/MapData.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Guide {
    uint64_t generation = 0;
    std::vector<MapDataLanes> lanes;                  // by (node, from link)
    std::vector<MapDataSign> signs;                   // by (link, id)
    std::vector<std::pair<uint32_t, uint32_t>> zoneLinks;   // (link, zone id), ascending
    std::vector<MapDataZone> zones;                   // by id
};

std::mutex g_guideMutex;
std::shared_ptr<const Guide> g_guide;

bool HasTable(sqlite3* db, const char* name) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_master WHERE type='table' AND name=?", -1, &st, nullptr) != SQLITE_OK)
        return false;
    sqlite3_bind_text(st, 1, name, -1, SQLITE_STATIC);
    const bool found = sqlite3_step(st) == SQLITE_ROW;
    sqlite3_finalize(st);
    return found;
}

// The rows a table holds, to size its copy before it is read (a vector grown row by row
// holds up to twice its rows while it moves); 0 when it cannot be counted.
size_t RowCount(sqlite3* db, const char* table) {
    sqlite3_stmt* st = nullptr;
    const std::string sql = std::string("SELECT count(*) FROM ") + table;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) return 0;
    const size_t n = sqlite3_step(st) == SQLITE_ROW ? static_cast<size_t>(sqlite3_column_int64(st, 0)) : 0;
    sqlite3_finalize(st);
    return n;
}

// Runs a query over every row; false when it fails.
template <typename Row>
bool ForRows(sqlite3* db, const char* sql, Row row) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) return false;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) row(st);
    sqlite3_finalize(st);
    return rc == SQLITE_DONE;
}

uint32_t U32(sqlite3_stmt* st, int k) { return static_cast<uint32_t>(sqlite3_column_int64(st, k)); }

bool Load(const std::string& path, Guide& g) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return false;
    }
    // The tables are read once, whole and in their stored order: the pages read need not stay
    // cached, and an ORDER BY on a column without an index would sort the whole table in memory
    // beside the copy. The copies are sorted in place once read.
    sqlite3_exec(db, "PRAGMA cache_size=16", nullptr, nullptr, nullptr);
    bool ok = true;
    if (HasTable(db, "lane")) {
        g.lanes.reserve(RowCount(db, "lane"));
        ok = ok && ForRows(db, "SELECT node, from_link, lanes FROM lane", [&](sqlite3_stmt* st) {
                 MapDataLanes l{};
                 l.node = U32(st, 0);
                 l.fromLink = U32(st, 1);
                 const int n = sqlite3_column_bytes(st, 2);
                 const void* bits = sqlite3_column_blob(st, 2);
                 if (!bits || n < 1) return;
                 l.count = static_cast<uint32_t>(std::min(n, static_cast<int>(MAPDATA_MAX_LANES)));
                 memcpy(l.lanes, bits, l.count);
                 g.lanes.push_back(l);
             });
        std::sort(g.lanes.begin(), g.lanes.end(), [](const MapDataLanes& a, const MapDataLanes& b) {
            return std::make_pair(a.node, a.fromLink) < std::make_pair(b.node, b.fromLink);
        });
    }
    if (HasTable(db, "sign")) {
        g.signs.reserve(RowCount(db, "sign"));
        ok = ok && ForRows(db, "SELECT id, link_id, reverse, offset, code, x, y FROM sign", [&](sqlite3_stmt* st) {
                 MapDataSign s{};
                 s.id = U32(st, 0);
                 s.link = U32(st, 1);
                 s.reverse = U32(st, 2) ? 1 : 0;
                 s.offset = U32(st, 3);
                 s.code = U32(st, 4);
                 s.position = {static_cast<int32_t>(sqlite3_column_int64(st, 5)),
                               static_cast<int32_t>(sqlite3_column_int64(st, 6))};
                 g.signs.push_back(s);
             });
        std::sort(g.signs.begin(), g.signs.end(), [](const MapDataSign& a, const MapDataSign& b) {
            return std::make_pair(a.link, a.id) < std::make_pair(b.link, b.id);
        });
    }
    if (HasTable(db, "zone") && HasTable(db, "zone_link")) {
        g.zones.reserve(RowCount(db, "zone"));
        g.zoneLinks.reserve(RowCount(db, "zone_link"));
        ok = ok && ForRows(db, "SELECT id, kind, picture, speed_limit, x, y FROM zone ORDER BY id", [&](sqlite3_stmt* st) {
                 MapDataZone z{};
                 z.id = U32(st, 0);
                 z.kind = U32(st, 1);
                 z.picture = U32(st, 2);
                 z.speedLimit = U32(st, 3);
                 z.position = {static_cast<int32_t>(sqlite3_column_int64(st, 4)),
                               static_cast<int32_t>(sqlite3_column_int64(st, 5))};
                 g.zones.push_back(z);
             });
        ok = ok && ForRows(db, "SELECT link_id, zone_id FROM zone_link",
                           [&](sqlite3_stmt* st) { g.zoneLinks.push_back({U32(st, 0), U32(st, 1)}); });
        std::sort(g.zoneLinks.begin(), g.zoneLinks.end());
        for (auto& zl : g.zoneLinks) {
            auto it = std::lower_bound(g.zones.begin(), g.zones.end(), zl.second,
                                       [](const MapDataZone& z, uint32_t id) { return z.id < id; });
            if (it != g.zones.end() && it->id == zl.second) ++it->linkCount;
        }
    }
    sqlite3_close(db);
    return ok;
}

// The records of the open data set; null when it is absent or cannot be read.
std::shared_ptr<const Guide> Current() {
    char path[1100];
    uint64_t generation = 0;
    if (MapData_GetOpenFile(path, sizeof path, &generation) != 0) return nullptr;
    std::lock_guard<std::mutex> lock(g_guideMutex);
    if (g_guide && g_guide->generation == generation) return g_guide;
    auto g = std::make_shared<Guide>();
    g->generation = generation;
    if (!Load(path, *g)) return nullptr;
    g_guide = g;
    return g_guide;
}

}  // namespace

int MapData_GetLanes(uint32_t node, uint32_t fromLink, MapDataLanes* out) {
    if (!out) return -1;
    const auto g = Current();
    if (!g) return -1;
    auto it = std::lower_bound(g->lanes.begin(), g->lanes.end(), std::make_pair(node, fromLink),
                               [](const MapDataLanes& l, const std::pair<uint32_t, uint32_t>& key) {
                                   return std::make_pair(l.node, l.fromLink) < key;
                               });
    if (it == g->lanes.end() || it->node != node || it->fromLink != fromLink) return -1;
    *out = *it;
    return 0;
}

int MapData_GetSigns(uint32_t link, MapDataSign* out, int max) {
    if (max < 0 || (max > 0 && !out)) return -1;
    const auto g = Current();
    if (!g) return -1;
    auto first = std::lower_bound(g->signs.begin(), g->signs.end(), link,
                                  [](const MapDataSign& s, uint32_t key) { return s.link < key; });
    int n = 0;
    for (auto it = first; it != g->signs.end() && it->link == link; ++it, ++n)
        if (n < max) out[n] = *it;
    return n;
}

int MapData_GetZonesOfLink(uint32_t link, uint32_t* zoneIds, int max) {
    if (max < 0 || (max > 0 && !zoneIds)) return -1;
    const auto g = Current();
    if (!g) return -1;
    auto first = std::lower_bound(g->zoneLinks.begin(), g->zoneLinks.end(), std::make_pair(link, uint32_t{0}));
    int n = 0;
    for (auto it = first; it != g->zoneLinks.end() && it->first == link; ++it, ++n)
        if (n < max) zoneIds[n] = it->second;
    return n;
}

int MapData_GetZone(uint32_t id, MapDataZone* out) {
    if (!out) return -1;
    const auto g = Current();
    if (!g) return -1;
    auto it = std::lower_bound(g->zones.begin(), g->zones.end(), id,
                               [](const MapDataZone& z, uint32_t key) { return z.id < key; });
    if (it == g->zones.end() || it->id != id) return -1;
    *out = *it;
    return 0;
}
