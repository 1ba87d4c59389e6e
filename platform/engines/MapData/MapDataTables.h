// What the loader of the map data and the maker of its compact files share: the records of
// the graph file, the spatial grid's cells, and reading the database.
#pragma once

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/engines/MapData.h"

namespace mapdata {

constexpr int kFormat = 1;   // of the database
constexpr int kCellShift = MAPDATA_GRID_SHIFT;   // spatial grid cells of 65536 units (about 700 m)
constexpr int64_t kMaxLinkCells = MAPDATA_GRID_MAX_CELLS;   // longer links are kept out of the grid and always checked

constexpr char kGraphMagic[8] = {'N', 'A', 'V', 'G', 'R', 'A', 'P', 'H'};
constexpr const char* kGraphSuffix = ".graph";
// 3: the node bounds and the guidance records in the graph file.
constexpr uint32_t kGraphFormat = 3;

// Sections of the graph file.
enum GraphSection : uint32_t {
    kNodes = 1,        // MapDataPoint by node
    kLinks = 2,        // MapDataLink by link
    kShape = 3,        // MapDataPoint
    kOutFirst = 4,     // uint32_t, nodes + 1
    kOutEdges = 5,     // MapDataEdge
    kInFirst = 6,
    kInEdges = 7,
    kTurns = 8,        // Turn, sorted
    kCells = 9,        // Cell, sorted by key
    kCellLinks = 10,   // uint32_t
    kWideLinks = 11,   // uint32_t: links too big for the grid
    kLinkBounds = 12,  // MapDataRect by link
    kLinkLooks = 13,   // MapDataLinkLook by link
    kLinkNames = 14,   // uint32_t by link: its name id
    kLinkClasses = 15, // MapDataLinkClass by link
    kNodeBounds = 16,  // MapDataRect: one, or none without nodes
    kLanes = 17,       // MapDataLanes, sorted by (node, from link)
    kLaneFence = 18,   // uint64_t: the key of every kFenceStride-th lane record
    kSigns = 19,       // MapDataSign, sorted by (link, id)
    kSignFence = 20,
    kZoneLinks = 21,   // ZoneLink, sorted
    kZoneLinkFence = 22,
    kZones = 23,       // MapDataZone, sorted by id, with their link counts
    kZoneFence = 24,
};

// The sorted guidance records are looked up through a fence, the keys of every
// kFenceStride-th record: a lookup then reads the fence, which is small, and one or two pages
// of the records, where a search of the records alone would read a page at each of its steps.
constexpr uint32_t kFenceStride = 64;

struct ZoneLink {
    uint32_t link, zone;
    bool operator<(const ZoneLink& o) const { return link != o.link ? link < o.link : zone < o.zone; }
};
static_assert(sizeof(ZoneLink) == 8, "zone link record layout");
static_assert(sizeof(MapDataLanes) == 12 + MAPDATA_MAX_LANES && sizeof(MapDataSign) == 28 && sizeof(MapDataZone) == 28,
              "guidance record layouts");

inline uint64_t LaneKey(const MapDataLanes& l) { return (static_cast<uint64_t>(l.node) << 32) | l.fromLink; }
inline uint64_t SignKey(const MapDataSign& s) { return s.link; }
inline uint64_t ZoneLinkKey(const ZoneLink& z) { return z.link; }
inline uint64_t ZoneKey(const MapDataZone& z) { return z.id; }

// The fence of records sorted by `key`.
template <class T, class Key>
std::vector<uint64_t> MakeFence(const std::vector<T>& records, Key key) {
    std::vector<uint64_t> fence;
    for (size_t k = 0; k < records.size(); k += kFenceStride) fence.push_back(key(records[k]));
    return fence;
}

// The first of `n` records sorted by `key` whose key is not below `wanted`, found through their
// fence (`fenceCount` keys); the index, n when there is none. A fence that does not match its
// records gives a wrong index, never one outside them.
template <class T, class Key>
size_t LowerBound(const T* records, size_t n, const uint64_t* fence, size_t fenceCount, uint64_t wanted, Key key) {
    // The records before fence j - 1's all lie below it, and the one at fence j is not below.
    const size_t j = static_cast<size_t>(std::lower_bound(fence, fence + fenceCount, wanted) - fence);
    size_t lo = j > 0 ? std::min(n, (j - 1) * kFenceStride) : 0;
    size_t hi = std::min(n, j * kFenceStride);
    while (lo < hi) {
        const size_t mid = lo + (hi - lo) / 2;
        if (key(records[mid]) < wanted) lo = mid + 1;
        else hi = mid;
    }
    return lo;
}

struct Turn {
    uint32_t from, via, to;
    bool operator<(const Turn& o) const {
        return from != o.from ? from < o.from : via != o.via ? via < o.via : to < o.to;
    }
};
static_assert(sizeof(Turn) == 12, "turn record layout");

using Cell = MapDataGridCell;
static_assert(sizeof(Cell) == 16 && sizeof(MapDataLinkLook) == 8 && sizeof(MapDataRect) == 16 &&
                  sizeof(MapDataLinkClass) == 2, "grid record layouts");
static_assert(sizeof(MapDataLink) == 52 && sizeof(MapDataEdge) == 12 && sizeof(MapDataPoint) == 8,
              "graph record layouts");

inline uint64_t CellKey(int32_t cx, int32_t cy) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(cx)) << 32) | static_cast<uint32_t>(cy);
}
inline int32_t CellOf(int32_t v) { return v >> kCellShift; }

// Records of the mapped graph file sorted by a key, with their fence.
template <class T>
struct Sorted {
    const T* records = nullptr;
    size_t count = 0;
    const uint64_t* fence = nullptr;
    size_t fenceCount = 0;
    template <class Key>
    size_t LowerBound(uint64_t wanted, Key key) const {
        return mapdata::LowerBound(records, count, fence, fenceCount, wanted, key);
    }
};

// The guidance records of the open map data; null when none is open. Valid until it is closed.
struct GuideTables {
    Sorted<MapDataLanes> lanes;
    Sorted<MapDataSign> signs;
    Sorted<ZoneLink> zoneLinks;
    Sorted<MapDataZone> zones;
};
const GuideTables* CurrentGuide();

struct LoadError {
    std::string text;
};

// SQLite opens any file and only fails at the first read, and reads a cut-off file as zero
// pages; check the header and the size up front so that such a file is refused whole.
inline void CheckFile(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) throw LoadError{"file not found"};
    if (!S_ISREG(st.st_mode)) throw LoadError{"not a file"};
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) throw LoadError{"cannot read the file"};
    unsigned char h[100];
    size_t got = fread(h, 1, sizeof h, f);
    fclose(f);
    if (got < sizeof h || memcmp(h, "SQLite format 3", 16) != 0) throw LoadError{"not a map database"};
    uint32_t pageSize = (h[16] << 8) | h[17];
    if (pageSize == 1) pageSize = 65536;
    uint32_t pages = (static_cast<uint32_t>(h[28]) << 24) | (h[29] << 16) | (h[30] << 8) | h[31];
    if (pageSize < 512 || static_cast<uint64_t>(st.st_size) < static_cast<uint64_t>(pageSize) * pages)
        throw LoadError{"file is truncated"};
}

class Query {
public:
    Query(sqlite3* db, const char* sql) : db_(db) {
        if (sqlite3_prepare_v2(db, sql, -1, &st_, nullptr) != SQLITE_OK) Fail();
    }
    ~Query() { sqlite3_finalize(st_); }
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;
    bool Next() {
        int rc = sqlite3_step(st_);
        if (rc == SQLITE_ROW) return true;
        if (rc != SQLITE_DONE) Fail();
        return false;
    }
    int64_t Int(int k) { return sqlite3_column_int64(st_, k); }
    bool IsNull(int k) { return sqlite3_column_type(st_, k) == SQLITE_NULL; }
    std::string Bytes(int k) {
        const void* p = sqlite3_column_blob(st_, k);
        int n = sqlite3_column_bytes(st_, k);
        return p ? std::string(static_cast<const char*>(p), n) : std::string();
    }
    sqlite3_stmt* get() { return st_; }

private:
    [[noreturn]] void Fail() { throw LoadError{std::string("database error: ") + sqlite3_errmsg(db_)}; }
    sqlite3* db_;
    sqlite3_stmt* st_ = nullptr;
};

// The version record; throws LoadError when it is missing or of another format.
inline MapDataVersion ReadVersion(sqlite3* db) {
    Query q(db, "SELECT text, number, format FROM version WHERE id=1");
    if (!q.Next()) throw LoadError{"no version record"};
    if (q.Int(2) != kFormat) throw LoadError{"unknown data format " + std::to_string(q.Int(2))};
    MapDataVersion v{};
    std::string text = q.Bytes(0);
    memcpy(v.text, text.data(), std::min(text.size(), sizeof v.text - 1));
    v.number = static_cast<uint32_t>(q.Int(1));
    return v;
}

}  // namespace mapdata
