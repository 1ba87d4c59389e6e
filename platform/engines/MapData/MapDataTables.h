// What the loader of the map data and the maker of its compact files share: the records of
// the graph file, the spatial grid's cells, and reading the database.
#pragma once

#include <sqlite3.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/engines/MapData.h"

namespace mapdata {

constexpr int kFormat = 1;   // of the database
constexpr int kCellShift = MAPDATA_GRID_SHIFT;   // spatial grid cells of 65536 units (about 700 m)
constexpr int64_t kMaxLinkCells = MAPDATA_GRID_MAX_CELLS;   // longer links are kept out of the grid and always checked

constexpr char kGraphMagic[8] = {'N', 'A', 'V', 'G', 'R', 'A', 'P', 'H'};
constexpr const char* kGraphSuffix = ".graph";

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
};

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
