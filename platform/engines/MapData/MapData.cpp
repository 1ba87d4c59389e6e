// Loader and queries of the shared map data set.
#include "platform/engines/MapData.h"

#include "platform/engines/MapData/MapDataTables.h"
#include "platform/engines/MapData/MapFile.h"
#include "platform/vkl/VKL.h"

#include <sqlite3.h>
#include <iconv.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <type_traits>
#include <string>
#include <unordered_map>
#include <vector>

using namespace mapdata;

namespace {

constexpr double kEarthRadius = 6371000.0;
constexpr double kPi = 3.14159265358979323846;
// Coordinates are whole fractions of a degree. Multiplying by this gives radians, and by
// kMetresPerUnit gives metres along a meridian; an east-west length also needs the cosine of the
// latitude.
constexpr double kRadPerUnit = kPi / 180.0 / MAPDATA_UNITS_PER_DEGREE;
constexpr double kMetresPerUnit = kEarthRadius * kRadPerUnit;
// Rings 0 to 6 around a point cover a square of 13 by 13 cells.
constexpr int kMaxRings = 6;     // beyond this a snap falls back to a full scan

// An array of the mapped graph file.
template <class T>
struct Span {
    // Not owned: it points into the mapping held by Data::graphFile, so a span is good only while
    // that reader keeps the file mapped. operator[] does not check its index; the caller bounds it
    // first.
    const T* p = nullptr;
    size_t n = 0;
    const T& operator[](size_t k) const { return p[k]; }
    const T* begin() const { return p; }
    const T* end() const { return p + n; }
    size_t size() const { return n; }
    bool empty() const { return n == 0; }
    const T* data() const { return p; }
};

// Everything one opened map holds. LoadTables copies the small tables into the vectors, and
// MapGraphFile points the spans into the mapped file. Callers are handed pointers into this object
// (names, area lists, the graph), and these end with it at the last MapData_Close.
struct Data {
    std::string path;
    MapDataVersion version{};
    mapfile::Reader graphFile;
    Span<MapDataPoint> nodes;
    Span<MapDataLink> links;
    Span<MapDataPoint> shape;
    Span<uint32_t> outFirst, inFirst;
    Span<MapDataEdge> outEdges, inEdges;
    // The same arrays as the spans above, as raw pointers and 32-bit counts for callers outside
    // this file.
    MapDataGraph graph{};
    std::vector<std::string> nameText, nameInitials;   // index = name id
    std::vector<uint32_t> nameKind;
    // In ascending order of code, which MapData_GetAreaByCode needs for its binary search.
    std::vector<MapDataArea> areas;
    std::vector<std::string> areaNames;
    std::vector<MapDataCategory> categories;
    std::vector<MapDataBrand> brands;
    std::vector<std::string> categoryNames, brandNames;
    std::vector<MapDataCamera> cameras;
    // Must be sorted by the order of Turn: MapData_IsTurnAllowed searches it by halves.
    Span<Turn> restrictions;
    // Must be sorted by key, as FindCell searches it by halves. A cell without links need not have
    // a record.
    Span<Cell> cells;
    Span<uint32_t> cellLinks;
    Span<uint32_t> wideLinks;   // too big for the grid
    Span<MapDataRect> linkBounds;
    Span<MapDataLinkLook> linkLooks;
    Span<uint32_t> linkNames;
    Span<MapDataLinkClass> linkClasses;
    MapDataLinkGrid linkGrid{};
    // Read and written under g_mutex in MapData_GetLinkGrid, so the costly check runs once for an
    // opened map.
    int linkGridState = 0;   // 0 not checked yet, 1 good, -1 refused
    Span<MapDataRect> nodeBounds;   // one, or none without nodes
    GuideTables guide;
    std::atomic<bool> damaged{false};   // a damaged record was read and reported
    std::string damage;                 // what it was, under g_damageMutex
};

// Held while the data set is opened or closed, and wherever g_generation or g_lastError is read or
// written. It is not recursive, so a helper called with it held must not take it again.
std::mutex g_mutex;
std::unique_ptr<Data> g_data;
// Opens of the same file are counted, and the data goes when the closes have brought this back to
// 0.
int g_openCount = 0;
uint64_t g_generation = 0;   // tells the per-thread connections that the file changed
std::string g_lastError;
std::mutex g_damageMutex;   // taken after g_mutex where both are

// A damaged record found where it is read: reported once for the opened map (a damaged file
// would otherwise fill the report at every read of it).
void ReportDamage(const char* what, uint64_t id) {
    Data* d = g_data.get();
    // exchange returns the old value, so when several threads meet damage at once exactly one gets
    // past this line and the others leave without building a text.
    if (!d || d->damaged.exchange(true)) return;
    const std::string text = std::string("graph file: bad ") + what + " " + std::to_string(id);
    {
        // MapData_GetLastError may copy this string from another thread at the same moment. The
        // lock ends before the report is written, so that readers do not wait for it.
        std::lock_guard<std::mutex> lock(g_damageMutex);
        d->damage = text;
    }
    VKL_Error_Report_Write_SrcFile(__FILE__, __LINE__, 0, 2, "map data %s: %s", d->path.c_str(), text.c_str());
}

// Closed with sqlite3_close_v2: a statement a thread keeps prepared may still be alive on
// it (the name query of MapData_SearchNames, finalized on that query's next run), and a
// plain close would then fail and leave the connection open for good.
struct Connection {
    sqlite3* db = nullptr;
    uint64_t generation = 0;   // of the data it was opened for
    // Statements prepared on it, by their text: a search reads its places one query each,
    // thousands of queries with a handful of texts, and preparing one costs more than running it.
    std::unordered_map<std::string, sqlite3_stmt*> statements;
    // The kept statements go first, since a connection with live statements would linger after the
    // close. A null db is accepted by sqlite3_close_v2, so closing twice, or closing a connection
    // that was never opened, does nothing.
    void Close() {
        for (auto& s : statements) sqlite3_finalize(s.second);
        statements.clear();
        sqlite3_close_v2(db);
        db = nullptr;
    }
    ~Connection() { Close(); }
};

// Copies at most size - 1 bytes and ends the text with a zero: with size 4 and n 6, n becomes 3
// and dst[3] is the zero. The source needs no terminator, as its length is given.
void CopyText(char* dst, size_t size, const void* src, size_t n) {
    if (!dst || size == 0) return;
    n = std::min(n, size - 1);
    // SQLite gives a null pointer for an empty blob, and memcpy must not be called with null even
    // for no bytes.
    if (n) memcpy(dst, src, n);
    dst[n] = '\0';
}

// ---------------------------------------------------------------------------
// Loading
// ---------------------------------------------------------------------------

void LoadTables(sqlite3* db, Data& d) {
    {
        // The order matters: the check below relies on the ids coming in ascending order.
        Query q(db, "SELECT id, kind, gbk, initials FROM name ORDER BY id");
        // Entry 0 stands for "no name" and is empty, so that a name id is directly the index. The
        // first row of the table must therefore have id 1.
        d.nameText.emplace_back();
        d.nameInitials.emplace_back();
        d.nameKind.push_back(0);
        while (q.Next()) {
            // The size before the push is the id expected next. Rows 1, 2, 4 fail at the third:
            // the size is 3 but the id is 4. Without this a gap would shift every later name to a
            // wrong id.
            if (q.Int(0) != static_cast<int64_t>(d.nameText.size())) throw LoadError{"name ids are not dense"};
            d.nameKind.push_back(static_cast<uint32_t>(q.Int(1)));
            d.nameText.push_back(q.Bytes(2));
            d.nameInitials.push_back(q.Bytes(3));
        }
    }
    {
        Query q(db, "SELECT code, parent, level, name_id, min_x, min_y, max_x, max_y FROM area ORDER BY code");
        while (q.Next()) {
            MapDataArea a{};
            a.code = static_cast<uint32_t>(q.Int(0));
            a.parent = static_cast<uint32_t>(q.Int(1));
            a.level = static_cast<uint32_t>(q.Int(2));
            a.nameId = static_cast<uint32_t>(q.Int(3));
            // Keeps the index into nameText below in range. Id 0 passes and gives the area an
            // empty name.
            if (a.nameId >= d.nameText.size()) throw LoadError{"area " + std::to_string(a.code) + " has no name"};
            a.bounds = {static_cast<int32_t>(q.Int(4)), static_cast<int32_t>(q.Int(5)), static_cast<int32_t>(q.Int(6)),
                        static_cast<int32_t>(q.Int(7))};
            d.areas.push_back(a);
        }
        // nameText was filled by the block before and does not grow again, so these pointers stay
        // good as long as the Data object does.
        for (auto& a : d.areas) a.name = d.nameText[a.nameId].c_str();
    }
    {
        Query q(db, "SELECT code, gbk FROM category ORDER BY code");
        while (q.Next()) {
            // The name stays null until the list is complete; see the pass below.
            d.categories.push_back({static_cast<uint16_t>(q.Int(0)), nullptr});
            d.categoryNames.push_back(q.Bytes(1));
        }
        // The pointers are taken in a second pass because a growing vector moves its strings, and
        // a short string keeps its text inside itself: a pointer taken in the first loop could be
        // left dangling.
        for (size_t k = 0; k < d.categories.size(); ++k) d.categories[k].name = d.categoryNames[k].c_str();
        Query b(db, "SELECT code, category, gbk FROM brand ORDER BY code");
        while (b.Next()) {
            d.brands.push_back({static_cast<uint16_t>(b.Int(0)), static_cast<uint16_t>(b.Int(1)), nullptr});
            d.brandNames.push_back(b.Bytes(2));
        }
        for (size_t k = 0; k < d.brands.size(); ++k) d.brands[k].name = d.brandNames[k].c_str();
    }
    {
        // The id order also shows in results: MapData_GetCamerasNear keeps it among cameras at the
        // same distance.
        Query q(db, "SELECT id, x, y, heading, kind, speed_limit, link_id FROM camera ORDER BY id");
        while (q.Next()) {
            // The distance stays 0 here; MapData_GetCamerasNear fills it in on the copies it
            // returns.
            MapDataCamera c{};
            c.id = static_cast<uint32_t>(q.Int(0));
            c.position = {static_cast<int32_t>(q.Int(1)), static_cast<int32_t>(q.Int(2))};
            c.heading = static_cast<uint16_t>(q.Int(3));
            c.kind = static_cast<uint8_t>(q.Int(4));
            c.speedLimit = static_cast<uint8_t>(q.Int(5));
            c.link = static_cast<uint32_t>(q.Int(6));
            d.cameras.push_back(c);
        }
    }
}

// A view of one section, without copying it. A missing section throws LoadError, which
// MapData_Open turns into a failed open; with `required` false it gives an empty span instead.
template <class T>
Span<T> SectionOf(const mapfile::Reader& file, uint32_t id, bool required = true) {
    uint64_t n = 0;
    const T* p = file.Get<T>(id, &n);
    if (!p && required) throw LoadError{"graph file: section " + std::to_string(id) + " is missing"};
    return {p, static_cast<size_t>(n)};
}

// Maps the graph file. Its header, map version, section table and counts are checked here;
// the ids inside the records are bounded where they are read (MapDataGraph's accessors, the
// grid's reads below), so that a start reads none of the records.
void MapGraphFile(Data& d) {
    std::string error;
    // The graph file lies beside the database, its name made from the database path and
    // kGraphSuffix. The version already read from the database is passed along to be checked, so
    // ReadVersion has to run before this function.
    if (!d.graphFile.Open(mapfile::SiblingPath(d.path, kGraphSuffix), kGraphMagic, d.version, &error, kGraphFormat))
        throw LoadError{error};
    const mapfile::Reader& f = d.graphFile;
    d.nodes = SectionOf<MapDataPoint>(f, kNodes);
    d.links = SectionOf<MapDataLink>(f, kLinks);
    d.shape = SectionOf<MapDataPoint>(f, kShape);
    d.outFirst = SectionOf<uint32_t>(f, kOutFirst);
    d.outEdges = SectionOf<MapDataEdge>(f, kOutEdges);
    d.inFirst = SectionOf<uint32_t>(f, kInFirst);
    d.inEdges = SectionOf<MapDataEdge>(f, kInEdges);
    d.restrictions = SectionOf<Turn>(f, kTurns);
    d.cells = SectionOf<Cell>(f, kCells);
    d.cellLinks = SectionOf<uint32_t>(f, kCellLinks);
    d.wideLinks = SectionOf<uint32_t>(f, kWideLinks);
    d.linkBounds = SectionOf<MapDataRect>(f, kLinkBounds);
    d.linkLooks = SectionOf<MapDataLinkLook>(f, kLinkLooks);
    d.linkNames = SectionOf<uint32_t>(f, kLinkNames);
    d.linkClasses = SectionOf<MapDataLinkClass>(f, kLinkClasses);
    d.nodeBounds = SectionOf<MapDataRect>(f, kNodeBounds);
    // Gathered over the four guide tables and judged with the other counts below.
    bool fenced = true;
    // Fills one guide table with its records and its fence, which has one entry for each
    // kFenceStride records, a last partial group included. With a stride of 16, say, 33 records
    // need (33 + 15) / 16 = 3 entries. The record type is taken from the table's own pointer, with
    // const removed.
    auto sorted = [&](auto& out, uint32_t records, uint32_t fence) {
        using T = std::remove_const_t<std::remove_pointer_t<decltype(out.records)>>;
        const Span<T> r = SectionOf<T>(f, records);
        const Span<uint64_t> k = SectionOf<uint64_t>(f, fence);
        out = {r.data(), r.size(), k.data(), k.size()};
        fenced = fenced && k.size() == (r.size() + kFenceStride - 1) / kFenceStride;
    };
    sorted(d.guide.lanes, kLanes, kLaneFence);
    sorted(d.guide.signs, kSigns, kSignFence);
    sorted(d.guide.zoneLinks, kZoneLinks, kZoneLinkFence);
    sorted(d.guide.zones, kZones, kZoneFence);
    // The counts are tested as 64-bit values before the graph below cuts them to 32 bits. The
    // per-link sections must be exactly as long as the links, so that one check of a link id
    // against links.size() serves for all of them. The two first-edge sections have one entry more
    // than there are nodes.
    const uint64_t n = d.nodes.size(), links = d.links.size();
    // The empty records a damaged read gives name node 0 and link 0: a graph with edges has them.
    if (n >= UINT32_MAX || links >= UINT32_MAX || d.outEdges.size() >= UINT32_MAX || d.inEdges.size() >= UINT32_MAX ||
        d.shape.size() >= UINT32_MAX || d.outFirst.size() != n + 1 || d.inFirst.size() != n + 1 ||
        d.linkBounds.size() != links || d.linkLooks.size() != links || d.linkNames.size() != links ||
        d.linkClasses.size() != links || (links > 0 && n == 0) || d.nodeBounds.size() != (n > 0 ? 1u : 0u) || !fenced ||
        ((!d.outEdges.empty() || !d.inEdges.empty()) && links == 0))
        throw LoadError{"graph file: bad counts"};
    // Pages of the file cached by an earlier start would be mapped with their neighbours at a
    // query's first read of them.
    f.DropCache();
    // Filled by position, so the order here must follow the fields of MapDataGraph; several
    // neighbours have the same type, and the compiler would not notice a swap.
    d.graph = {static_cast<uint32_t>(n),
               static_cast<uint32_t>(links),
               d.nodes.data(),
               d.links.data(),
               d.shape.data(),
               d.outFirst.data(),
               d.outEdges.data(),
               d.inFirst.data(),
               d.inEdges.data(),
               static_cast<uint32_t>(d.outEdges.size()),
               static_cast<uint32_t>(d.inEdges.size()),
               static_cast<uint32_t>(d.shape.size())};
}

// A cell's links, bounded by the cell links' section.
Span<uint32_t> LinksOf(const Data& d, const Cell& c) {
    // A bad range is cut short, not refused. In a section of 100 entries, first 98 with count 5
    // gives the 2 entries left, and first 120 gives an empty span at the end. first is bounded
    // before the subtraction, so that it cannot wrap below zero. The link ids themselves are not
    // checked here.
    const size_t first = std::min<size_t>(c.first, d.cellLinks.size());
    const size_t count = std::min<size_t>(c.count, d.cellLinks.size() - first);
    if (first != c.first || count != c.count) ReportDamage("grid cell", c.key);
    return {d.cellLinks.data() + first, count};
}

// Null means that the grid has no record of this cell. Callers take that as an empty cell, not as
// an error.
const Cell* FindCell(const Data& d, int32_t cx, int32_t cy) {
    uint64_t key = CellKey(cx, cy);
    auto it = std::lower_bound(d.cells.begin(), d.cells.end(), key,
                               [](const Cell& c, uint64_t k) { return c.key < k; });
    return it != d.cells.end() && it->key == key ? &*it : nullptr;
}

// Takes no lock and counts no use. The result holds only until the last MapData_Close, so a caller
// must have the map open for as long as it uses the data.
Data* Current() { return g_data.get(); }

// ---------------------------------------------------------------------------
// Per-thread connection for the tables that stay in the file
// ---------------------------------------------------------------------------

// The page cache of each thread's connection, in KiB.
constexpr int kThreadCacheKiB = 1024;

// The calling thread's own connection, opened on first use and opened anew when the generation
// shows that the map was reopened since. Null when no map is open or the file cannot be opened.
Connection* ThreadConnection() {
    thread_local Connection conn;
    // Path and generation are copied under one lock so that they belong together, and the file is
    // then opened without holding up other threads.
    std::string path;
    uint64_t generation;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (!g_data) return nullptr;
        path = g_data->path;
        generation = g_generation;
    }
    if (conn.db && conn.generation == generation) return &conn;
    // Drops the statements of the old file along with its connection, so a kept statement cannot
    // run against replaced data.
    conn.Close();
    // The connection and its statements are this thread's alone: the library need not lock
    // them on every call.
    if (sqlite3_open_v2(path.c_str(), &conn.db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        // SQLite may hand out a connection even when opening fails, and it has to be closed. db is
        // null again afterwards, so the next call tries anew.
        conn.Close();
        return nullptr;
    }
    // Every thread that reads the map keeps a page cache of its own, and a long drive reads
    // ever new pages of the places and names: left at the library's default each would grow
    // to 2 MB, together megabytes past what the drive began with. The file is read-only and
    // the system keeps its pages, so a smaller cache costs a read call now and then.
    sqlite3_exec(conn.db, ("PRAGMA cache_size=-" + std::to_string(kThreadCacheKiB)).c_str(), nullptr, nullptr,
                 nullptr);
    // The generation read together with the path, not the present one: if the map was reopened
    // meanwhile, the next call sees the difference and opens again.
    conn.generation = generation;
    return &conn;
}

// For callers that prepare a statement of their own and must finalize it themselves.
sqlite3* ThreadDb() {
    Connection* c = ThreadConnection();
    return c ? c->db : nullptr;
}

// The statement of `sql` on this thread's connection, ready to bind (reset and unbound);
// null when there is no connection or the text does not prepare.
sqlite3_stmt* ThreadStatement(const std::string& sql) {
    Connection* c = ThreadConnection();
    if (!c) return nullptr;
    auto it = c->statements.find(sql);
    // Given out just as its last user left it. Whoever runs one must therefore reset it and clear
    // its bindings afterwards, also when the run failed, or the next query of the same text would
    // start with old values.
    if (it != c->statements.end()) return it->second;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(c->db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        return nullptr;
    }
    // Entries stay until the connection closes, so the texts must come from a small fixed set. Put
    // values in as bindings, not into the text, or each value would add a statement.
    c->statements.emplace(sql, st);
    return st;
}

// Gives an empty string on failure as well as for empty input. MapData_SearchNames tells the two
// apart by looking at the keyword itself.
std::string GbkToUtf8(const char* gbk) {
    iconv_t cd = iconv_open("UTF-8", "GBK");
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::string();
    size_t inLeft = strlen(gbk);
    // Large enough for a single pass: a two-byte GBK character takes at most three bytes of UTF-8,
    // and ASCII takes one. Four bytes of input need at most 6, and the buffer has 12.
    std::string out(inLeft * 2 + 4, '\0');
    char* in = const_cast<char*>(gbk);
    char* dst = &out[0];
    size_t outLeft = out.size();
    size_t rc = iconv(cd, &in, &inLeft, &dst, &outLeft);
    iconv_close(cd);
    if (rc == static_cast<size_t>(-1)) return std::string();
    // outLeft is the part iconv did not fill, so this cuts the string to the converted text.
    out.resize(out.size() - outLeft);
    return out;
}

// Flat-Earth frame around a point: metres east and north.
struct Frame {
    int32_t x0, y0;
    double mx, my;
    // A step of longitude shrinks with the cosine of the latitude: at 60 degrees an x unit is half
    // as many metres as a y unit. One factor serves the whole frame, which holds near the point
    // and drifts far from it.
    explicit Frame(int32_t x, int32_t y) : x0(x), y0(y) {
        my = kMetresPerUnit;
        mx = kMetresPerUnit * std::cos(y * kRadPerUnit);
    }
    // Widened before the subtraction, since the difference of two 32-bit coordinates may not fit
    // in 32 bits.
    double X(int32_t x) const { return (static_cast<double>(x) - x0) * mx; }
    double Y(int32_t y) const { return (static_cast<double>(y) - y0) * my; }
};

struct Candidate {
    // Infinite until a segment was measured, so the first one wins. MapData_SnapToLink also reads
    // it as the sign that the link had no segment.
    double dist2 = INFINITY;
    MapDataSnap snap{};
};

// Measures the frame's origin against each segment of one link and updates `best` only when
// strictly nearer. On a tie the link tried first stays, so the order in which callers try links
// decides the result.
void TrySnap(const Data& d, uint32_t id, const Frame& f, Candidate& best) {
    const MapDataLink& l = d.graph.Link(id);
    double along = 0;
    // Written as s + 1 < count because the count is unsigned: count - 1 would wrap for a link
    // without points. Links with fewer than two points are passed over.
    for (uint32_t s = 0; s + 1 < l.shapeCount; ++s) {
        const MapDataPoint& a = d.shape[l.shapeFirst + s];
        const MapDataPoint& b = d.shape[l.shapeFirst + s + 1];
        double ax = f.X(a.x), ay = f.Y(a.y), bx = f.X(b.x), by = f.Y(b.y);
        double vx = bx - ax, vy = by - ay, len2 = vx * vx + vy * vy;
        // The point is the origin, so the projection needs only a and the segment's direction.
        // With a = (-30, 40) and b = (70, 40), t = 3000 / 10000 = 0.3, the nearest spot is (0, 40)
        // and dist2 is 1600. The clamp keeps the spot between the ends, and a segment of no length
        // uses its start.
        double t = len2 > 0 ? std::clamp(-(ax * vx + ay * vy) / len2, 0.0, 1.0) : 0.0;
        double px = ax + t * vx, py = ay + t * vy, dist2 = px * px + py * py;
        if (dist2 < best.dist2) {
            best.dist2 = dist2;
            best.snap.link = id;
            best.snap.segment = s;
            // Interpolated between the stored coordinates, which avoids converting metres back to
            // map units.
            best.snap.point = {static_cast<int32_t>(std::lround(a.x + t * (b.x - a.x))),
                               static_cast<int32_t>(std::lround(a.y + t * (b.y - a.y)))};
            // Metres from the link's first point: the whole segments before this one plus the part
            // of it up to the spot.
            best.snap.offset = along + t * std::sqrt(len2);
        }
        // Added for each segment, nearer or not, since later offsets count from the start of the
        // link.
        along += std::sqrt(len2);
    }
}

// The nearest link to a point far from the roads, as a scan of every link in id order after
// the rings would find it, without reading every link: the cells nearest first give the
// distance, then the links of every cell that near are tried in id order.
void SnapFar(const Data& d, int32_t x, int32_t y, const Frame& f, Candidate& best) {
    const double side = 1 << kCellShift;
    auto reach2 = [&](const Cell& c) {   // from the point to the nearest spot of the cell, squared
        // Takes the key apart again: column in the upper 32 bits, row in the lower. The casts
        // through int32_t bring back negative cell numbers.
        const double cx = static_cast<int32_t>(c.key >> 32), cy = static_cast<int32_t>(static_cast<uint32_t>(c.key));
        // Clamping the point into the cell's rectangle gives the nearest spot of the cell. Inside
        // the cell that is the point itself, and the distance is 0.
        const double dx = (std::clamp(static_cast<double>(x), cx * side, cx * side + side) - f.x0) * f.mx;
        const double dy = (std::clamp(static_cast<double>(y), cy * side, cy * side + side) - f.y0) * f.my;
        return dx * dx + dy * dy;
    };
    // Distance first, then the index of the cell, so that cells at equal distance sort the same
    // way each time.
    std::vector<std::pair<double, uint32_t>> order;
    order.reserve(d.cells.size());
    for (uint32_t k = 0; k < d.cells.size(); ++k) order.push_back({reach2(d.cells[k]), k});
    std::sort(order.begin(), order.end());
    // A copy that starts from what the rings found. The first pass only establishes the smallest
    // distance; which link wins is settled in id order at the end.
    Candidate nearest = best;
    for (const auto& [r2, k] : order) {
        // The cells come nearest first, so once one lies farther off than the best link, no later
        // cell can improve on it.
        if (r2 > nearest.dist2) break;
        for (uint32_t id : LinksOf(d, d.cells[k])) TrySnap(d, id, f, nearest);
    }
    // At 1 km, dist2 is 1000000 and the limit 1000000.001001: just enough that rounding does not
    // leave out a cell which ties. If nothing was found the limit is infinite and the links of all
    // cells are tried.
    const double limit = nearest.dist2 * (1 + 1e-9) + 1e-6;   // rounding of the cell distances
    std::vector<uint32_t> links;
    for (const auto& [r2, k] : order) {
        if (r2 > limit) break;
        const Span<uint32_t> in = LinksOf(d, d.cells[k]);
        links.insert(links.end(), in.begin(), in.end());
    }
    // The wide links are in no cell and must be added, so that they compete in id order with the
    // rest.
    links.insert(links.end(), d.wideLinks.begin(), d.wideLinks.end());
    // A link can be listed in several cells. Sorting gives the id order that decides ties, and
    // brings the repeats together for unique to drop.
    std::sort(links.begin(), links.end());
    links.erase(std::unique(links.begin(), links.end()), links.end());
    for (uint32_t id : links) TrySnap(d, id, f, best);
}

// The caller must hold g_mutex, which guards g_lastError; this function cannot take it itself.
void ReportOpenFailure(const std::string& path, const std::string& reason) {
    g_lastError = reason;
    VKL_Error_Report_Write_SrcFile(__FILE__, __LINE__, 0, 2, "map data %s: %s", path.c_str(), reason.c_str());
}

// Codes nest by pairs of decimal digits, and a code ending in zeros stands for all below it:
// 120000 covers 120000 to 129999, 120300 covers 120300 to 120399, and 120305 only itself.
// Multiples of 10000 are tested first because they are multiples of 100 too. Code 0 names no area
// and leaves lo and hi unset.
bool PoiAreaRange(uint32_t code, int64_t& lo, int64_t& hi) {
    if (code == 0) return false;
    if (code % 10000 == 0) {
        lo = code;
        hi = code + 9999;
    } else if (code % 100 == 0) {
        lo = code;
        hi = code + 99;
    } else {
        lo = hi = code;
    }
    return true;
}

}  // namespace

// Measures the calling thread's connection, opening it if need be; -1 when there is none. The last
// argument 0 leaves SQLite's high-water mark as it is.
int64_t MapData_Test_ThreadCacheBytes() {
    Connection* c = ThreadConnection();
    int used = 0, highest = 0;
    if (!c || sqlite3_db_status(c->db, SQLITE_DBSTATUS_CACHE_USED, &used, &highest, 0) != SQLITE_OK) return -1;
    return used;
}

// ---------------------------------------------------------------------------
// Lifecycle
// ---------------------------------------------------------------------------

int MapData_GetDefaultPath(char* buffer, size_t size) {
    if (!buffer || size == 0) return -1;
    char dir[1024];
    if (VKL_Get_MapData_Dir(dir, sizeof dir) != 0) return -1;
    // Joined without a separator, so the folder must come with its trailing one.
    std::string path = std::string(dir) + "navi_map.db";
    // The terminator counts too. A path that does not fit leaves an empty string, not a cut path
    // that could name another file.
    if (path.size() + 1 > size) {
        buffer[0] = '\0';
        return -1;
    }
    memcpy(buffer, path.c_str(), path.size() + 1);
    return 0;
}

// Null or an empty path chooses the default file. Opening the file that is already open only adds
// to the count, and each successful open needs its own MapData_Close.
int MapData_Open(const char* path) {
    std::string file;
    if (path && *path) {
        file = path;
    } else {
        char buf[1024];
        if (MapData_GetDefaultPath(buf, sizeof buf) != 0) {
            // Held just for the report and released on return; the lock for the real work is taken
            // further down.
            std::lock_guard<std::mutex> lock(g_mutex);
            ReportOpenFailure("(default)", "no program folder");
            return -1;
        }
        file = buf;
    }
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_data) {
        // The paths are compared as text, so another spelling of the same file counts as another
        // file and is refused.
        if (g_data->path != file) {
            ReportOpenFailure(file, "another map data file is open: " + g_data->path);
            return -1;
        }
        ++g_openCount;
        return 0;
    }
    // Built aside and moved into g_data only when complete. A failed load leaves no map open and
    // the count at 0.
    auto data = std::make_unique<Data>();
    data->path = file;
    // Serves the loading alone and is closed on each way out of the function. Later queries use
    // the connections of their own threads.
    Connection conn;
    try {
        CheckFile(file);
        // A failed open normally still leaves a connection that holds the message. It is null only
        // when SQLite had no memory for one, hence the fixed text.
        if (sqlite3_open_v2(file.c_str(), &conn.db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            throw LoadError{std::string("cannot open: ") + (conn.db ? sqlite3_errmsg(conn.db) : "out of memory")};
        // This order is needed: MapGraphFile compares the graph file with the version read here.
        data->version = ReadVersion(conn.db);
        LoadTables(conn.db, *data);
        MapGraphFile(*data);
    } catch (const LoadError& e) {
        ReportOpenFailure(file, e.text);
        return -1;
    } catch (const std::exception& e) {
        ReportOpenFailure(file, std::string("cannot load: ") + e.what());
        return -1;
    }
    g_data = std::move(data);
    g_openCount = 1;
    // Raised even when the same path is opened again, since the file may have been replaced
    // between; each thread then opens its connection anew.
    ++g_generation;
    // An old failure would otherwise hide a damage text of the new map in MapData_GetLastError.
    g_lastError.clear();
    return 0;
}

// A close too many is ignored. At the last one the data goes, and with it the pointers callers
// were given. The threads' connections are not closed from here: a thread closes its own when it
// next needs one for a newly opened map, or when it ends.
void MapData_Close() {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_openCount > 0 && --g_openCount == 0) {
        g_data.reset();
        ++g_generation;
    }
}

int MapData_GetOpenFile(char* buffer, size_t size, uint64_t* generation) {
    if (!buffer || size == 0) return -1;
    std::lock_guard<std::mutex> lock(g_mutex);
    // Emptied first, so that a failure leaves an empty string and not old contents.
    buffer[0] = '\0';
    if (!g_data || g_data->path.size() + 1 > size) return -1;
    memcpy(buffer, g_data->path.c_str(), g_data->path.size() + 1);
    // Read under the same lock as the path, so the two describe the same opening.
    if (generation) *generation = g_generation;
    return 0;
}

int MapData_IsOpen() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_data ? 1 : 0;
}

int MapData_GetLastError(char* buffer, size_t size) {
    if (!buffer || size == 0) return -1;
    std::lock_guard<std::mutex> lock(g_mutex);
    std::string text = g_lastError;
    // A failed open comes first, and damage met while reading shows only when there is none. With
    // neither, the caller gets an empty string and 0.
    if (text.empty() && g_data) {
        std::lock_guard<std::mutex> damage(g_damageMutex);
        text = g_data->damage;
    }
    CopyText(buffer, size, text.data(), text.size());
    return 0;
}

int MapData_GetVersion(MapDataVersion* out) {
    const Data* d = Current();
    if (!d || !out) return -1;
    *out = d->version;
    return 0;
}

const MapDataGraph* MapData_GetGraph() {
    const Data* d = Current();
    return d ? &d->graph : nullptr;
}

int MapData_GetNodeBounds(MapDataRect* out) {
    const Data* d = Current();
    // A map without nodes has no bounds record and gives -1, as when no map is open.
    if (!out || !d || d->nodeBounds.empty()) return -1;
    *out = d->nodeBounds[0];
    return 0;
}

const GuideTables* mapdata::CurrentGuide() {
    const Data* d = Current();
    return d ? &d->guide : nullptr;
}

// Stands in for a record whose id is out of range. The caller gets a zeroed record and goes on
// without an error path; being static, it stays valid after the map closes.
const MapDataPoint& MapData_BadNode(uint32_t node) {
    static const MapDataPoint none{};
    ReportDamage("node", node);
    return none;
}

// The zeroed link has a shapeCount of 0, so loops over its shape end at once, and its name id 0
// means no name.
const MapDataLink& MapData_BadLink(uint32_t link) {
    static const MapDataLink none{};
    ReportDamage("link", link);
    return none;
}

const MapDataEdge& MapData_BadEdge(uint32_t edge) {
    static const MapDataEdge none{};
    ReportDamage("edge", edge);
    return none;
}

void MapData_BadRange(uint32_t node) { ReportDamage("edges of node", node); }

// ---------------------------------------------------------------------------
// Roads
// ---------------------------------------------------------------------------

int MapData_GetLinkShape(uint32_t link, const MapDataPoint** points, uint32_t* count) {
    // Hands out a pointer into the mapped shape points, not a copy: read only, and good until the
    // map is closed.
    const Data* d = Current();
    if (!d || !points || !count || link >= d->links.size()) return -1;
    const MapDataLink& l = d->graph.Link(link);
    *points = d->shape.data() + l.shapeFirst;
    *count = l.shapeCount;
    return 0;
}

// Where along the link the spot nearest to the point lies, and how long the link is, both in
// metres. Either result may be null. They are set to 0 before anything can fail, so a failed call
// leaves defined values.
int MapData_OffsetOnLink(uint32_t link, int32_t x, int32_t y, double* offset, double* length) {
    if (offset) *offset = 0;
    if (length) *length = 0;
    const MapDataPoint* pts = nullptr;
    uint32_t n = 0;
    if (MapData_GetLinkShape(link, &pts, &n) != 0 || n < 2) return -1;
    // Brings longitude steps to the scale of latitude steps at the point, so the segments are
    // compared in one unit. It only serves to find the nearest spot; the lengths come from
    // MapData_Distance.
    const double c = std::cos(y / double(MAPDATA_UNITS_PER_DEGREE) * M_PI / 180.0);
    double best = -1, at = 0, along = 0;
    for (uint32_t k = 0; k + 1 < n; ++k) {
        const double bx = (pts[k + 1].x - pts[k].x) * c, by = pts[k + 1].y - pts[k].y;
        const double px = (x - pts[k].x) * c, py = y - pts[k].y;
        const double len2 = bx * bx + by * by;
        const double t = len2 > 0 ? std::clamp((px * bx + py * by) / len2, 0.0, 1.0) : 0;
        const double d = std::hypot(px - t * bx, py - t * by);
        const double step = MapData_Distance(pts[k].x, pts[k].y, pts[k + 1].x, pts[k + 1].y);
        // A negative best means that no segment was measured yet. With segments of 100 m and 50 m
        // and the nearest spot halfway along the second, the offset is 100 + 0.5 * 50 = 125 and
        // the length ends as 150.
        if (best < 0 || d < best) best = d, at = along + t * step;
        along += step;
    }
    if (offset) *offset = at;
    if (length) *length = along;
    return 0;
}

// Searches the grid in growing square rings around the point and stops as soon as no cell farther
// out could hold a nearer link. If the rings do not settle it, SnapFar does.
int MapData_SnapToRoad(int32_t x, int32_t y, MapDataSnap* out) {
    const Data* d = Current();
    if (!d || !out || d->links.empty()) return -1;
    Frame f(x, y);
    Candidate best;
    const int32_t cx = CellOf(x), cy = CellOf(y);
    // Whatever lies outside ring r is at least r cells away.
    const double cellMetres = std::min(f.mx, f.my) * (1 << kCellShift);
    // No cell lists these, so the rings alone would miss them.
    for (uint32_t id : d->wideLinks) TrySnap(*d, id, f, best);
    bool certain = false;
    for (int r = 0; r <= kMaxRings && !certain; ++r) {
        // Visits only the border of the square: the top and bottom rows cell by cell, the rows
        // between at their two ends through the step of 2 * r. For r = 2 that is 5 + 5 + 3 * 2 =
        // 16 cells. In ring 0 the single row counts as a border row, so the step is not 0 there.
        for (int32_t j = cy - r; j <= cy + r; ++j)
            for (int32_t i = cx - r; i <= cx + r; i += (j == cy - r || j == cy + r || r == 0) ? 1 : 2 * r) {
                const Cell* c = FindCell(*d, i, j);
                if (!c) continue;
                for (uint32_t id : LinksOf(*d, *c)) TrySnap(*d, id, f, best);
            }
        double reach = r * cellMetres;
        // With cells of 500 m, ring 2 reaches 1000 m, and a link at 900 m is final. Ring 0 reaches
        // nothing, so it settles only a point lying exactly on a link.
        certain = best.dist2 <= reach * reach;
    }
    if (!certain) SnapFar(*d, x, y, f, best);
    *out = best.snap;
    // Measured again on the sphere from the rounded spot, as the flat frame served only for
    // comparing.
    out->distance = MapData_Distance(x, y, out->point.x, out->point.y);
    return 0;
}

int MapData_SnapToLink(uint32_t link, int32_t x, int32_t y, MapDataSnap* out) {
    const Data* d = Current();
    if (!d || !out || link >= d->links.size()) return -1;
    Candidate best;
    TrySnap(*d, link, Frame(x, y), best);
    // Still infinite when the link has fewer than two points, as TrySnap then measured nothing.
    if (!std::isfinite(best.dist2)) return -1;   // no shape
    *out = best.snap;
    out->distance = MapData_Distance(x, y, out->point.x, out->point.y);
    return 0;
}

// Gives the links whose bounding box meets the rectangle, edges included, in ascending id order.
// The line itself may still pass outside. The result is the full number found, which can exceed
// `max`; a call with max 0 and no array just counts.
int MapData_GetLinksInRect(const MapDataRect* rect, uint32_t* links, int max) {
    const Data* d = Current();
    if (!d || !rect || max < 0 || (max > 0 && !links) || rect->minX > rect->maxX || rect->minY > rect->maxY)
        return -1;
    auto meets = [rect](const MapDataRect& b) {
        return b.minX <= rect->maxX && b.maxX >= rect->minX && b.minY <= rect->maxY && b.maxY >= rect->minY;
    };
    std::vector<uint32_t> found;
    // Widened before the subtraction, so that a rectangle over the whole range neither overflows
    // here nor in the product below.
    int64_t cellsX = static_cast<int64_t>(CellOf(rect->maxX)) - CellOf(rect->minX) + 1;
    int64_t cellsY = static_cast<int64_t>(CellOf(rect->maxY)) - CellOf(rect->minY) + 1;
    // A rectangle of 300 by 200 cells would need 60000 lookups. If the grid has fewer cells than
    // that, reading the bounds of all links in order is the simpler way.
    if (cellsX * cellsY > static_cast<int64_t>(d->cells.size())) {
        for (uint32_t id = 0; id < d->links.size(); ++id)
            if (meets(d->linkBounds[id])) found.push_back(id);
    } else {
        for (int32_t j = CellOf(rect->minY); j <= CellOf(rect->maxY); ++j)
            for (int32_t i = CellOf(rect->minX); i <= CellOf(rect->maxX); ++i) {
                const Cell* c = FindCell(*d, i, j);
                if (!c) continue;
                // The ids come unchecked from the file, so each is bounded before it is used as an
                // index.
                for (uint32_t id : LinksOf(*d, *c))
                    if (id < d->links.size() && meets(d->linkBounds[id])) found.push_back(id);
            }
        for (uint32_t id : d->wideLinks)
            if (id < d->links.size() && meets(d->linkBounds[id])) found.push_back(id);
        // A link that crosses several cells is found in each of them. Sorting and dropping the
        // repeats also gives the order the full scan has.
        std::sort(found.begin(), found.end());
        found.erase(std::unique(found.begin(), found.end()), found.end());
    }
    size_t n = std::min(found.size(), static_cast<size_t>(max));
    std::copy(found.begin(), found.begin() + n, links);
    return static_cast<int>(std::min<size_t>(found.size(), INT32_MAX));
}

const MapDataLinkClass* MapData_GetLinkClasses() {
    // An array indexed by link id with one entry per link, which MapGraphFile made sure of.
    const Data* d = Current();
    return d ? d->linkClasses.data() : nullptr;
}

const MapDataLinkGrid* MapData_GetLinkGrid() {
    // Held throughout the check as well: a second thread waits for the verdict instead of scanning
    // the same sections again.
    std::lock_guard<std::mutex> lock(g_mutex);
    Data* d = g_data.get();
    if (!d) return nullptr;
    if (d->linkGridState == 0) {
        // Checked here rather than at the open: only the map view reads them whole.
        const uint64_t shape = d->shape.size(), names = d->nameText.size();
        const uint64_t links = d->links.size(), cellLinks = d->cellLinks.size();
        auto isLink = [links](uint32_t id, uint64_t) { return id < links; };
        // Stops at the first section that fails. Unlike LinksOf, which shortens a bad cell, this
        // refuses the whole grid, because its user gets raw pointers with no check at each read.
        const bool ok =
            d->graphFile.Scan<Cell>(kCells, [cellLinks](const Cell& c, uint64_t) {
                return c.first <= cellLinks && c.count <= cellLinks - c.first;
            }) &&
            d->graphFile.Scan<uint32_t>(kCellLinks, isLink) && d->graphFile.Scan<uint32_t>(kWideLinks, isLink) &&
            d->graphFile.Scan<MapDataLinkLook>(kLinkLooks, [shape](const MapDataLinkLook& l, uint64_t) {
                return l.shapeCount >= 2 && l.shapeFirst <= shape && l.shapeCount <= shape - l.shapeFirst;
            }) &&
            d->graphFile.Scan<uint32_t>(kLinkNames, [names](uint32_t v, uint64_t) { return v < names; });
        d->linkGridState = ok ? 1 : -1;
        // Filled whatever the verdict was, but given out only when the state is 1.
        d->linkGrid = {static_cast<uint32_t>(d->cells.size()), d->cells.data(),      d->cellLinks.data(),
                       static_cast<uint32_t>(d->wideLinks.size()), d->wideLinks.data(), d->linkBounds.data(),
                       d->linkLooks.data(),  d->linkNames.data()};
        if (!ok)
            VKL_Error_Report_Write_SrcFile(__FILE__, __LINE__, 0, 2, "map data %s: graph file: bad link grid",
                                           d->path.c_str());
    }
    return d->linkGridState == 1 ? &d->linkGrid : nullptr;
}

// A turn is allowed unless the table lists it exactly, from link over node to link. Without a map
// everything is allowed.
int MapData_IsTurnAllowed(uint32_t fromLink, uint32_t viaNode, uint32_t toLink) {
    const Data* d = Current();
    if (!d) return 1;
    return std::binary_search(d->restrictions.begin(), d->restrictions.end(), Turn{fromLink, viaNode, toLink})
               ? 0
               : 1;
}

int MapData_GetName(uint32_t nameId, MapDataName* out) {
    const Data* d = Current();
    // Id 0 means no name and is refused here. The text pointers given out below belong to the map
    // and end when it closes.
    if (!d || !out || nameId == 0 || nameId >= d->nameText.size()) return -1;
    out->kind = d->nameKind[nameId];
    out->text = d->nameText[nameId].c_str();
    out->initials = d->nameInitials[nameId].c_str();
    return 0;
}

int MapData_GetLinkName(uint32_t link, char* buffer, size_t size) {
    const Data* d = Current();
    if (!d || !buffer || size == 0 || link >= d->links.size()) return -1;
    const uint32_t nameId = d->links[link].nameId;
    // The id comes from the mapped file and is bounded here, where it is used. A link with name id
    // 0 passes and gives an empty text with result 0.
    if (nameId >= d->nameText.size()) {
        ReportDamage("name of link", link);
        return -1;
    }
    const std::string& name = d->nameText[nameId];
    CopyText(buffer, size, name.data(), name.size());
    return 0;
}

// ---------------------------------------------------------------------------
// Areas, categories, brands
// ---------------------------------------------------------------------------

int MapData_GetAreaAt(int32_t x, int32_t y, MapDataArea* out) {
    const Data* d = Current();
    if (!d || !out) return -1;
    // The boxes of nested areas overlap, so the one with the highest level wins. At equal level
    // the lower code stays, since the areas are in code order and only a strictly higher level
    // replaces it. These are bounding boxes, not borders: near an edge the point may lie in a
    // neighbour's box.
    const MapDataArea* best = nullptr;
    for (const auto& a : d->areas)
        if (x >= a.bounds.minX && x <= a.bounds.maxX && y >= a.bounds.minY && y <= a.bounds.maxY &&
            (!best || a.level > best->level))
            best = &a;
    if (!best) return -1;
    *out = *best;
    return 0;
}

int MapData_GetAreaByCode(uint32_t code, MapDataArea* out) {
    const Data* d = Current();
    if (!d || !out) return -1;
    auto it = std::lower_bound(d->areas.begin(), d->areas.end(), code,
                               [](const MapDataArea& a, uint32_t c) { return a.code < c; });
    if (it == d->areas.end() || it->code != code) return -1;
    *out = *it;
    return 0;
}

// Gives the stored array in code order, not a copy; it must not be used after the map closes.
int MapData_GetAreas(const MapDataArea** list, uint32_t* count) {
    const Data* d = Current();
    if (!d || !list || !count) return -1;
    *list = d->areas.data();
    *count = static_cast<uint32_t>(d->areas.size());
    return 0;
}

int MapData_GetCategories(const MapDataCategory** list, uint32_t* count) {
    const Data* d = Current();
    if (!d || !list || !count) return -1;
    *list = d->categories.data();
    *count = static_cast<uint32_t>(d->categories.size());
    return 0;
}

int MapData_GetBrands(const MapDataBrand** list, uint32_t* count) {
    const Data* d = Current();
    if (!d || !list || !count) return -1;
    *list = d->brands.data();
    *count = static_cast<uint32_t>(d->brands.size());
    return 0;
}

// ---------------------------------------------------------------------------
// Points of interest and names (read from the file)
// ---------------------------------------------------------------------------

namespace {

// Columns of a point-of-interest row: id, category, brand, name id, area, x, y, then name,
// address, telephone.
void ReadPoiKey(sqlite3_stmt* st, MapDataPoi& p) {
    // The column numbers are shared by all the place queries, so each SELECT must begin with these
    // seven columns in this order.
    p.id = static_cast<uint32_t>(sqlite3_column_int64(st, 0));
    p.category = static_cast<uint16_t>(sqlite3_column_int64(st, 1));
    p.brand = static_cast<uint16_t>(sqlite3_column_int64(st, 2));
    p.nameId = static_cast<uint32_t>(sqlite3_column_int64(st, 3));
    p.areaCode = static_cast<uint32_t>(sqlite3_column_int64(st, 4));
    p.position = {static_cast<int32_t>(sqlite3_column_int64(st, 5)), static_cast<int32_t>(sqlite3_column_int64(st, 6))};
}

// Only for queries that join the name table. MapData_GetPois has no name column, so its texts sit
// one column earlier and it copies them itself.
void ReadPoiTexts(sqlite3_stmt* st, MapDataPoi& p) {
    // Name and address are read as raw bytes, so that SQLite does not treat the GBK text as its
    // own encoding.
    CopyText(p.name, sizeof p.name, sqlite3_column_blob(st, 7), sqlite3_column_bytes(st, 7));
    CopyText(p.address, sizeof p.address, sqlite3_column_blob(st, 8), sqlite3_column_bytes(st, 8));
    CopyText(p.telephone, sizeof p.telephone, sqlite3_column_text(st, 9), sqlite3_column_bytes(st, 9));
}

}  // namespace

// Builds one statement from the chosen filters, which all have to match. The result is the number
// of places copied, at most `max`, and not the number that matched.
int MapData_QueryPois(const MapDataPoiQuery* query, MapDataPoi* out, int max) {
    if (!query || max < 0 || (max > 0 && !out)) return -1;
    const uint32_t fl = query->filters;
    const bool radius = fl & MAPDATA_POI_RADIUS;

    // Fixed clauses only; every value is bound.
    std::string sql =
        "SELECT p.id, p.category, p.brand, p.name_id, p.area_code, p.x, p.y, n.gbk, p.address, p.telephone"
        " FROM poi p JOIN name n ON n.id = p.name_id";
    // The spatial index is joined only when a box is asked for. With both a rectangle and a
    // radius, both boxes apply to the same index row.
    if (fl & (MAPDATA_POI_RECT | MAPDATA_POI_RADIUS)) sql += " JOIN poi_rtree r ON r.id = p.id";
    // Always true, so that each filter can begin with AND whether or not one went before.
    sql += " WHERE 1";
    std::vector<int64_t> binds;
    // Adds a clause together with its values, which keeps the values in the order of the question
    // marks they are bound to.
    auto where = [&](const char* clause, std::initializer_list<int64_t> values) {
        sql += clause;
        binds.insert(binds.end(), values);
    };
    // An overlap test: each minimum is compared with the other side's maximum. The values must
    // therefore come as maxX, minX, maxY, minY.
    const char* const kBox = " AND r.min_x <= ? AND r.max_x >= ? AND r.min_y <= ? AND r.max_y >= ?";
    if (fl & MAPDATA_POI_RECT) where(kBox, {query->rect.maxX, query->rect.minX, query->rect.maxY, query->rect.minY});
    if (radius) {
        const Frame f(query->centre.x, query->centre.y);
        // A box around the circle, with one unit added because the cast cuts off the fraction. It
        // only narrows the search; the exact distance is tested on each row.
        int64_t rx = static_cast<int64_t>(query->radius / f.mx) + 1, ry = static_cast<int64_t>(query->radius / f.my) + 1;
        where(kBox, {query->centre.x + rx, query->centre.x - rx, query->centre.y + ry, query->centre.y - ry});
    }
    // With category 0x1234 and mask 0xFF00 the range is 0x1200 to 0x12FF. A full mask leaves just
    // the one code.
    if (fl & MAPDATA_POI_CATEGORY) {
        // Category codes nest by their leading bits, so a level is a range of codes.
        uint32_t lo = query->category & query->categoryMask;
        where(" AND p.category BETWEEN ? AND ?", {lo, lo | (~static_cast<uint32_t>(query->categoryMask) & 0xFFFF)});
    }
    if (fl & MAPDATA_POI_BRAND) where(" AND p.brand = ?", {query->brand});
    if (fl & MAPDATA_POI_AREA) {
        int64_t lo, hi;
        // An area code of 0 matches no place, which is an empty result and not an error.
        if (!PoiAreaRange(query->areaCode, lo, hi)) return 0;
        where(" AND p.area_code BETWEEN ? AND ?", {lo, hi});
    }
    if (fl & MAPDATA_POI_NAME) where(" AND p.name_id = ?", {query->nameId});
    if (fl & MAPDATA_POI_ID) where(" AND p.id = ?", {query->id});
    sql += " ORDER BY p.id";
    // A radius query must see all its rows: a limit in id order could drop the nearest places
    // before they are sorted by distance.
    if (!radius) where(" LIMIT ?", {max});

    sqlite3_stmt* st = ThreadStatement(sql);
    if (!st) return -1;
    for (size_t k = 0; k < binds.size(); ++k) sqlite3_bind_int64(st, static_cast<int>(k + 1), binds[k]);
    std::vector<MapDataPoi> found;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        MapDataPoi p{};
        ReadPoiKey(st, p);
        if (radius) {
            double dist = MapData_Distance(query->centre.x, query->centre.y, p.position.x, p.position.y);
            // Drops the places in the corners of the box that lie outside the circle.
            if (dist > query->radius) continue;
            p.distance = static_cast<uint32_t>(std::lround(dist));
        }
        ReadPoiTexts(st, p);
        found.push_back(p);
    }
    sqlite3_reset(st);   // kept for the next query of the same text
    sqlite3_clear_bindings(st);
    // Tested after the reset, so that the kept statement is ready again on this path too. Rows
    // read before an error are not returned.
    if (rc != SQLITE_DONE) return -1;
    // Sorted by whole metres. The sort is stable, so places at the same rounded distance stay in
    // id order.
    if (radius)
        std::stable_sort(found.begin(), found.end(),
                         [](const MapDataPoi& a, const MapDataPoi& b) { return a.distance < b.distance; });
    size_t n = std::min(found.size(), static_cast<size_t>(max));
    std::copy(found.begin(), found.begin() + n, out);
    return static_cast<int>(n);
}

// Answers position by position: out[k] and found[k] belong to ids[k], in the order and with the
// repeats the caller gave. The result counts positions filled, so ids 7, 7, 9 with 9 missing give
// 2.
int MapData_GetPois(const uint32_t* ids, int count, MapDataPoi* out, uint8_t* found) {
    if (count < 0 || (count > 0 && (!ids || !out || !found))) return -1;
    const Data* d = Current();
    if (!d) return -1;
    if (count == 0) return 0;
    // A batch of ids at a time in one statement, and so in one read of the file. A batch is
    // bound to a statement of the next power of two of places (at most 64), the places left
    // over bound to nothing, which matches no row. The names come from the name table in
    // memory; a place whose name the table lacks is not found, as with the query's join.
    // Each row goes to every position that asked for its id.
    constexpr size_t kWidest = 64;
    // Width 4 gives "(?,?,?,?)". Fixed widths keep the number of different texts, and so of kept
    // statements, at seven.
    auto sqlOf = [](size_t width) {
        std::string text = "SELECT id, category, brand, name_id, area_code, x, y, address, telephone FROM poi WHERE id IN (?";
        for (size_t k = 1; k < width; ++k) text += ",?";
        return text + ")";
    };
    static const std::string kStatements[] = {sqlOf(1), sqlOf(2), sqlOf(4), sqlOf(8), sqlOf(16), sqlOf(32), sqlOf(64)};
    std::vector<std::pair<uint32_t, int>> order(static_cast<size_t>(count));
    // Each id with its position, so that sorting puts equal ids side by side while the way back to
    // the caller's order is kept.
    for (int k = 0; k < count; ++k) order[k] = {ids[k], k};
    std::sort(order.begin(), order.end());
    std::memset(found, 0, static_cast<size_t>(count));
    int hits = 0;
    for (size_t first = 0; first < order.size();) {
        const size_t last = std::min(order.size(), first + kWidest);
        // shape ends as the power of two that makes width, and so as the index into kStatements.
        // With 70 ids the first batch has 64 (shape 6), the second 6, which takes width 8 (shape
        // 3) with two places left unbound.
        size_t width = 1, shape = 0;
        while (width < last - first) width *= 2, ++shape;
        sqlite3_stmt* st = ThreadStatement(kStatements[shape]);
        if (!st) return -1;
        for (size_t k = first; k < last; ++k) sqlite3_bind_int64(st, static_cast<int>(k - first + 1), order[k].first);
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            MapDataPoi p{};
            ReadPoiKey(st, p);
            if (p.nameId == 0 || p.nameId >= d->nameText.size()) continue;
            const std::string& name = d->nameText[p.nameId];
            CopyText(p.name, sizeof p.name, name.data(), name.size());
            CopyText(p.address, sizeof p.address, sqlite3_column_blob(st, 7), sqlite3_column_bytes(st, 7));
            CopyText(p.telephone, sizeof p.telephone, sqlite3_column_text(st, 8), sqlite3_column_bytes(st, 8));
            // Position 0 is the lowest there is, so this finds the first request for the id within
            // the batch, and the loop below goes through its repeats. Repeats that fall into the
            // next batch are served by that batch's own query.
            auto at = std::lower_bound(order.begin() + first, order.begin() + last, std::make_pair(p.id, 0));
            for (; at != order.begin() + last && at->first == p.id; ++at) {
                if (found[at->second]) continue;
                out[at->second] = p;
                found[at->second] = 1;
                ++hits;
            }
        }
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
        if (rc != SQLITE_DONE) return -1;
        first = last;
    }
    // Positions without a place are zeroed, so that the caller does not read leftovers there.
    for (int k = 0; k < count; ++k)
        if (!found[k]) out[k] = MapDataPoi{};
    return hits;
}

// Visits all places in id order. A visit that returns nonzero ends the walk, which still counts as
// success; the result is the number visited, the last one included.
int MapData_ForEachPoi(int (*visit)(const MapDataPoi* poi, void* context), void* context) {
    if (!visit) return -1;
    sqlite3* db = ThreadDb();
    if (!db) return -1;
    sqlite3_stmt* st = nullptr;
    const char* sql =
        "SELECT p.id, p.category, p.brand, p.name_id, p.area_code, p.x, p.y, n.gbk, p.address, p.telephone"
        " FROM poi p JOIN name n ON n.id = p.name_id ORDER BY p.id";
    // A statement of its own, not a kept one, so a visit may run other place queries on this
    // thread without disturbing the walk.
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) return -1;
    int count = 0, rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        MapDataPoi p{};
        // The record handed to visit lives only for that call, so what is to be kept must be
        // copied.
        ReadPoiKey(st, p);
        ReadPoiTexts(st, p);
        ++count;
        if (visit(&p, context) != 0) {
            // Makes the chosen stop look like the end of the rows, so that the return below does
            // not take it for an error.
            rc = SQLITE_DONE;
            break;
        }
    }
    sqlite3_finalize(st);
    return rc == SQLITE_DONE ? count : -1;
}

int MapData_SearchNames(const char* keyword, int field, uint32_t kindMask, uint32_t* nameIds, int max) {
    if (!keyword || max < 0 || (max > 0 && !nameIds) ||
        (field != MAPDATA_FIELD_TEXT && field != MAPDATA_FIELD_INITIALS))
        return -1;
    // Each thread keeps the name query prepared on its connection and only resets and
    // rebinds it. It is finalized on its first run after the data changed and at thread
    // exit, where its guard, made after the connection, goes first. When another query of
    // the thread reopens the connection for changed data first, the old connection is closed
    // with sqlite3_close_v2 and is freed with this statement.
    thread_local sqlite3_stmt* t_names = nullptr;
    thread_local sqlite3* t_namesDb = nullptr;
    thread_local uint64_t t_namesGeneration = 0;
    if (t_names) {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (t_namesGeneration != g_generation) {
            sqlite3_finalize(t_names);
            t_names = nullptr;
        }
    }
    sqlite3* db = ThreadDb();
    if (!db) return -1;
    struct NamesGuard {
        ~NamesGuard() {
            sqlite3_finalize(t_names);
            t_names = nullptr;
        }
    };
    thread_local NamesGuard t_namesGuard;
    (void)t_namesGuard;
    std::string utf8 = GbkToUtf8(keyword);
    // Nothing came out although something went in: the conversion failed.
    if (utf8.empty() && *keyword) return -1;   // not GBK

    // The index holds one token per character: the keyword becomes a phrase of its
    // characters, each quoted, so that nothing in it acts as query syntax.
    std::string phrase;
    for (size_t i = 0; i < utf8.size();) {
        unsigned char c = utf8[i];
        // The length of a UTF-8 character from its first byte: below 0x80 one, 110xxxxx two,
        // 1110xxxx three, otherwise four. For 0xE4, 0xE4 >> 4 is 14, so three bytes are taken.
        size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
        std::string ch = utf8.substr(i, n);
        i += n;
        // Blanks hold no token, so "a b" and "ab" search for the same phrase.
        if (ch == " " || ch == "\t") continue;
        if (!phrase.empty()) phrase += ' ';
        // Within a quoted phrase a quote is written twice. The keyword ab" becomes a b "" and with
        // the outer quotes "a b """.
        phrase += ch == "\"" ? "\"\"" : ch;
    }
    // A keyword of nothing but blanks finds nothing, instead of sending an empty phrase to the
    // index.
    if (phrase.empty()) return 0;
    // The prefix limits the match to one column of the index.
    std::string match = std::string(field == MAPDATA_FIELD_TEXT ? "text" : "initials") + " : \"" + phrase + "\"";

    // Bit k of the mask admits names of kind k, so 6 admits kinds 1 and 2 and a mask of 0 finds
    // nothing.
    const char* sql =
        "SELECT f.rowid FROM name_fts f JOIN name n ON n.id = f.rowid"
        " WHERE name_fts MATCH ? AND ((1 << n.kind) & ?) != 0 ORDER BY f.rowid LIMIT ?";
    // A statement works only on the connection it was prepared on, so it cannot be kept when the
    // thread now has another.
    if (t_names && t_namesDb != db) {
        sqlite3_finalize(t_names);
        t_names = nullptr;
    }
    if (!t_names) {
        if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &t_names, nullptr) != SQLITE_OK) {
            sqlite3_finalize(t_names);
            t_names = nullptr;
            return -1;
        }
        t_namesDb = db;
        std::lock_guard<std::mutex> lock(g_mutex);
        t_namesGeneration = g_generation;
    }
    sqlite3_stmt* st = t_names;
    // The keyword stays a bound value; the statement's bindings are dropped after the run.
    sqlite3_bind_text(st, 1, match.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(st, 2, kindMask);
    // The limit in the query is what keeps the loop below inside nameIds, which has no check of
    // its own.
    sqlite3_bind_int(st, 3, max);
    int count = 0, rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) nameIds[count++] = static_cast<uint32_t>(sqlite3_column_int64(st, 0));
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    return rc == SQLITE_DONE ? count : -1;
}

// ---------------------------------------------------------------------------
// Cameras, distance
// ---------------------------------------------------------------------------

int MapData_GetCamerasNear(int32_t x, int32_t y, uint32_t radius, MapDataCamera* out, int max) {
    const Data* d = Current();
    if (!d || max < 0 || (max > 0 && !out)) return -1;
    std::vector<MapDataCamera> found;
    for (const auto& c : d->cameras) {
        double dist = MapData_Distance(x, y, c.position.x, c.position.y);
        if (dist > radius) continue;
        found.push_back(c);
        // Set on the copy in the result, so the shared camera table stays unchanged. The radius is
        // tested on the exact distance before this rounding.
        found.back().distance = static_cast<uint32_t>(std::lround(dist));
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const MapDataCamera& a, const MapDataCamera& b) { return a.distance < b.distance; });
    size_t n = std::min(found.size(), static_cast<size_t>(max));
    std::copy(found.begin(), found.begin() + n, out);
    return static_cast<int>(n);
}

// The great-circle distance in metres by the haversine formula, which stays accurate for points
// close together. One degree of latitude gives about 111195 m.
double MapData_Distance(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    double lat1 = y1 * kRadPerUnit, lat2 = y2 * kRadPerUnit;
    double dlat = lat2 - lat1, dlon = (static_cast<double>(x2) - x1) * kRadPerUnit;
    double a = std::sin(dlat / 2) * std::sin(dlat / 2) +
               std::cos(lat1) * std::cos(lat2) * std::sin(dlon / 2) * std::sin(dlon / 2);
    // Rounding can bring the root slightly above 1 for points on opposite sides of the Earth, and
    // asin would then give NaN.
    return 2 * kEarthRadius * std::asin(std::min(1.0, std::sqrt(a)));
}

// ---------------------------------------------------------------------------
// Point details
// ---------------------------------------------------------------------------

int MapData_GetPoiDetails(MapDataPoiDetail* out, int max) {
    // The result is the number of rows in the table, even beyond `max`, so a call with max 0 tells
    // how large the array has to be.
    if (max < 0 || (max > 0 && !out)) return -1;
    sqlite3* db = ThreadDb();
    if (!db) return -1;
    sqlite3_stmt* st = nullptr;
    // Data sets made before details were kept have no table: no details.
    if (sqlite3_prepare_v2(db, "SELECT id, length(description), length(picture) FROM poi_detail ORDER BY id", -1, &st,
                           nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        return 0;
    }
    int count = 0, rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        if (count < max) {
            out[count].id = static_cast<uint32_t>(sqlite3_column_int64(st, 0));
            out[count].descriptionLength = static_cast<uint32_t>(sqlite3_column_int64(st, 1));
            out[count].pictureLength = static_cast<uint32_t>(sqlite3_column_int64(st, 2));
        }
        // Counted also when the array is full, which makes the result the total.
        ++count;
    }
    sqlite3_finalize(st);
    return rc == SQLITE_DONE ? count : -1;
}

int MapData_ReadPoiDetail(uint32_t id, char* description, uint32_t descriptionLength, void* picture,
                          uint32_t pictureLength) {
    if ((descriptionLength > 0 && !description) || (pictureLength > 0 && !picture)) return -1;
    sqlite3* db = ThreadDb();
    if (!db) return -1;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT description, picture FROM poi_detail WHERE id = ?", -1, &st, nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        return -1;
    }
    sqlite3_bind_int64(st, 1, id);
    int result = -1;
    if (sqlite3_step(st) == SQLITE_ROW) {
        const void* text = sqlite3_column_blob(st, 0);
        const uint32_t textBytes = static_cast<uint32_t>(sqlite3_column_bytes(st, 0));
        const void* bytes = sqlite3_column_blob(st, 1);
        const uint32_t pictureBytes = static_cast<uint32_t>(sqlite3_column_bytes(st, 1));
        // The caller must name both lengths exactly. On a mismatch nothing is written and the
        // result is -1, as for an unknown id, so neither buffer is filled in part or overrun.
        if (textBytes == descriptionLength && pictureBytes == pictureLength) {
            if (textBytes) std::memcpy(description, text, textBytes);
            if (pictureBytes) std::memcpy(picture, bytes, pictureBytes);
            result = 0;
        }
    }
    // The two blobs belong to the statement and end with it, so the copying has to come before
    // this.
    sqlite3_finalize(st);
    return result;
}
