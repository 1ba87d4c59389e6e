/*
 * Generates map databases, opens them and compares the engine's answers with known places, with
 * plain scans of the same data or with the SQLite file itself. The MapDataSmall tests share one
 * file generated for the suite, but each opens and closes it for itself. The open data belongs to
 * the whole process and opens are counted, so a test that leaves one behind changes what the
 * following tests see. Expected names are written in UTF-8 and turned into GBK before they meet
 * stored text. The MapDataFull tests read a large map that must already stand under the test root.
 */
#include "platform/engines/MapData.h"
#include "platform/engines/MapData/MapDataTables.h"
#include "tests/GbkText.h"
#include "tools/mapgen/MapGen.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <queue>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// NAVI_SOURCE_DIR has to be a string literal, since the two parts are joined by the compiler.
const char* const kSources = NAVI_SOURCE_DIR "/data/map";

std::string Gbk(const std::string& utf8) { return ToGbk(utf8); }

// Makes a new directory, which the caller removes; an empty string means failure. mkdtemp writes
// the chosen name over the six X's, so it needs the string's own writable buffer.
std::string MakeTempDir() {
    std::string tmpl = (fs::temp_directory_path() / "mapdata-XXXXXX").string();
    if (!mkdtemp(&tmpl[0])) return std::string();
    return tmpl;
}

// Returns the path even if generating failed, because a function with a result cannot use ASSERT;
// the failure is recorded here and opening the file then fails in the test.
std::string Generate(const std::string& dir, const std::string& file, int grid) {
    MapGenOptions options;
    options.dataDir = kSources;
    options.outPath = dir + "/" + file;
    options.gridLines = grid;
    std::string error;
    EXPECT_EQ(MapGen_Generate(options, &error), 0) << error;
    return options.outPath;
}

// Digest of every stored row of every table, in storage order.
uint64_t ContentDigest(const std::string& path) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    std::vector<std::string> tables;
    sqlite3_stmt* st = nullptr;
    // Sorting by name keeps the digest independent of the order in which the tables were created.
    // Virtual tables are left out, as their rows come from a module and are not stored as such.
    sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type='table' AND sql NOT LIKE 'CREATE VIRTUAL%' ORDER BY name",
                       -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    uint64_t h = 1469598103934665603ull;
    // Takes in one byte at a time, xor first and multiplication after, so that the order of the
    // bytes counts and not just which ones occur.
    auto mix = [&h](const void* p, size_t n) {
        for (size_t k = 0; k < n; ++k) h = (h ^ static_cast<const unsigned char*>(p)[k]) * 1099511628211ull;
    };
    for (const auto& t : tables) {
        mix(t.data(), t.size());
        std::string sql = "SELECT * FROM \"" + t + "\"";
        sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW)
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                // For NULL and for an empty value SQLite gives a null pointer and a length of 0;
                // the empty string stands in for the pointer. The pointer is fetched before the
                // length, the order SQLite advises.
                const void* p = sqlite3_column_blob(st, c);
                mix(p ? p : "", static_cast<size_t>(sqlite3_column_bytes(st, c)));
                // The separator keeps column borders in the digest: without it "ab", "c" and "a",
                // "bc" would give the same bytes.
                mix("|", 1);
            }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return h;
}

// A drive between two crossings, with the road at its end. twoChars is a neighbouring pair out of
// destName, not always its beginning, and initials has one Latin letter for each of its
// characters. The Chinese strings pass through Gbk() where they are used.
struct PresetRoute {
    MapDataPoint start, dest;
    const char* destName;
    const char* twoChars;
    const char* initials;
};

// Tests pick entries by index, so the order matters: the start of 0 must lie in area 110100 and
// that of 1 in area 310100, 2 and 4 are centres for the link tests, and 0 to 3 serve one thread
// each.
const PresetRoute kPresets[] = {
    {{1072541385, 367779521}, {1072398955, 367847260}, "广宁伯街", "宁伯", "GNBJ"},
    {{1119440520, 287819769}, {1119498786, 287749398}, "淮海中路", "淮海", "HHZL"},
    {{1044031205, 213232786}, {1043740062, 213403596}, "广园西路", "园西", "GYXL"},
    {{1051444080, 207831285}, {1051407120, 207733716}, "深南中路", "深南", "SNZL"},
    {{982244204, 272413046}, {982152904, 272349258}, "中兴路", "中兴", "ZXL"},
    {{1042510200, 212066490}, {1042572115, 212259793}, "南桂西路", "桂西", "NGXL"},
};

// Node reached by a point that sits on a road crossing.
uint32_t NodeAt(const MapDataPoint& p) {
    MapDataSnap snap;
    EXPECT_EQ(MapData_SnapToRoad(p.x, p.y, &snap), 0);
    const MapDataGraph* g = MapData_GetGraph();
    const MapDataLink& l = g->links[snap.link];
    const MapDataPoint& a = g->nodes[l.fromNode];
    // The snap gives a link, not a node. If its from end is a metre or more away, the other end is
    // taken without a check, so a point in the middle of a link would give a wrong node.
    return MapData_Distance(p.x, p.y, a.x, a.y) < 1.0 ? l.fromNode : l.toNode;
}

// Breadth-first search along the allowed travel directions.
bool Reaches(uint32_t from, uint32_t to) {
    const MapDataGraph* g = MapData_GetGraph();
    std::vector<char> seen(g->nodeCount, 0);
    std::queue<uint32_t> open;
    open.push(from);
    seen[from] = 1;
    while (!open.empty()) {
        uint32_t n = open.front();
        open.pop();
        if (n == to) return true;
        // The edges leaving node n are outFirst[n] up to, but not including, outFirst[n + 1]. With
        // outFirst = 0, 2, 5, node 1 has edges 2, 3 and 4. The last node needs the extra entry at
        // the end.
        for (uint32_t e = g->outFirst[n]; e < g->outFirst[n + 1]; ++e) {
            uint32_t next = g->outEdges[e].node;
            if (!seen[next]) {
                // Marked when queued, not when taken out, so a node is queued once at most and
                // loops in the road net end.
                seen[next] = 1;
                open.push(next);
            }
        }
    }
    return false;
}

// A file that cannot be opened gives an empty string, so a search in the result fails and no
// separate check is needed.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A small generated map, shared by the tests of one process.
class MapDataSmall : public ::testing::Test {
protected:
    // Generating is the slow part and is done once before the first test of the suite; the tests
    // only read the file. The path is static because this function has no test object to keep it
    // in.
    static void SetUpTestSuite() {
        dir_ = MakeTempDir();
        path_ = Generate(dir_, "small.db", 31);
    }
    static void TearDownTestSuite() {
        // With an error code remove_all does not throw, so a directory that cannot be cleared does
        // not disturb the result.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    void SetUp() override { ASSERT_EQ(MapData_Open(path_.c_str()), 0); }
    void TearDown() override { MapData_Close(); }

    static std::string dir_, path_;
};
std::string MapDataSmall::dir_;
std::string MapDataSmall::path_;

}  // namespace

TEST(MapGen, SameSourcesGiveTheSameContent) {
    std::string dir = MakeTempDir();
    std::string a = Generate(dir, "a.db", 13), b = Generate(dir, "b.db", 13);
    EXPECT_EQ(ContentDigest(a), ContentDigest(b));
    // A map with other grid lines must differ, or the equality above could come from a digest that
    // notices nothing.
    EXPECT_NE(ContentDigest(a), ContentDigest(Generate(dir, "c.db", 16)));
    fs::remove_all(dir);
}

TEST(MapGen, BadSourcesFailWithoutOutput) {
    std::string dir = MakeTempDir();
    MapGenOptions options;
    // This directory is never made. The failure has to name a source table and must leave no
    // half-written database behind.
    options.dataDir = dir + "/none";
    options.outPath = dir + "/out.db";
    std::string error;
    EXPECT_EQ(MapGen_Generate(options, &error), -1);
    EXPECT_NE(error.find("areas.csv"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(options.outPath));
    fs::remove_all(dir);
}

TEST_F(MapDataSmall, VersionRecord) {
    MapDataVersion v;
    ASSERT_EQ(MapData_GetVersion(&v), 0);
    EXPECT_STREQ(v.text, "DEMO-2026.12");
    // The number is the year times 100 plus the month of the text: 2026 * 100 + 12.
    EXPECT_EQ(v.number, 202612u);
}

TEST_F(MapDataSmall, PresetRoutesAreOnRoadsAndConnected) {
    for (const auto& p : kPresets) {
        SCOPED_TRACE(p.destName);
        MapDataSnap start, dest;
        ASSERT_EQ(MapData_SnapToRoad(p.start.x, p.start.y, &start), 0);
        ASSERT_EQ(MapData_SnapToRoad(p.dest.x, p.dest.y, &dest), 0);
        EXPECT_LT(start.distance, 5.0);
        EXPECT_LT(dest.distance, 5.0);

        // The destination lies on the road of its name.
        bool named = false;
        const MapDataGraph* g = MapData_GetGraph();
        uint32_t node = NodeAt(p.dest);
        // Several roads meet at a crossing, so one leaving link with the right name is enough.
        for (uint32_t e = g->outFirst[node]; e < g->outFirst[node + 1]; ++e) {
            char name[64];
            MapData_GetLinkName(g->outEdges[e].link, name, sizeof name);
            named = named || Gbk(p.destName) == name;
        }
        EXPECT_TRUE(named);

        uint32_t a = NodeAt(p.start), b = NodeAt(p.dest);
        // Both ways, since one-way streets could cut off either the drive or the return.
        EXPECT_TRUE(Reaches(a, b));
        EXPECT_TRUE(Reaches(b, a));
    }
}

TEST_F(MapDataSmall, DestinationNamesFoundByTwoCharactersAndInitials) {
    for (const auto& p : kPresets) {
        SCOPED_TRACE(p.destName);
        for (int field : {MAPDATA_FIELD_TEXT, MAPDATA_FIELD_INITIALS}) {
            // Initials are plain ASCII and need no conversion.
            std::string keyword = field == MAPDATA_FIELD_TEXT ? Gbk(p.twoChars) : p.initials;
            uint32_t ids[64];
            // The third argument has one bit for each kind of name; here just the road bit is set,
            // and the loop checks that no other kind comes back.
            int n = MapData_SearchNames(keyword.c_str(), field, 1u << MAPDATA_NAME_ROAD, ids, 64);
            ASSERT_GT(n, 0);
            bool found = false;
            for (int k = 0; k < n; ++k) {
                MapDataName name;
                ASSERT_EQ(MapData_GetName(ids[k], &name), 0);
                EXPECT_EQ(name.kind, static_cast<uint32_t>(MAPDATA_NAME_ROAD));
                // Other roads may contain the same two characters or initials, so the wanted one
                // need only be among the results.
                found = found || Gbk(p.destName) == name.text;
            }
            EXPECT_TRUE(found) << "field " << field;
        }
    }
}

TEST_F(MapDataSmall, KeywordSyntaxIsText) {
    uint32_t ids[8];
    // Quotes, OR, * and NEAR( mean something in a full-text query. Taken as ordinary text they
    // match no name, which gives 0 and not an error, and so does the empty keyword.
    for (const char* keyword : {"\"", "a\" OR \"b", "*", "NEAR(", ""})
        EXPECT_EQ(MapData_SearchNames(keyword, MAPDATA_FIELD_TEXT, ~0u, ids, 8), 0) << keyword;
    // 0xFF cannot begin a GBK character, so this is refused as bad text, which differs from
    // finding nothing.
    EXPECT_EQ(MapData_SearchNames("\xff\xff", MAPDATA_FIELD_TEXT, ~0u, ids, 8), -1);
}

TEST_F(MapDataSmall, AreaCodesResolve) {
    // Codes have two digits for each level: 440304 is a level 3 area in 440300, which is in
    // 440000. At level 1 the parent is 0. 110000 and 110100 share a name, so the name alone does
    // not tell the level.
    struct Case {
        uint32_t code, parent, level;
        const char* name;
    } cases[] = {
        {110000, 0, 1, "北京市"},       {110100, 110000, 2, "北京市"}, {110101, 110100, 3, "东城区"},
        {440000, 0, 1, "广东省"},       {440304, 440300, 3, "福田区"}, {330100, 330000, 2, "杭州市"},
        {500103, 500100, 3, "渝中区"},
    };
    for (const auto& c : cases) {
        MapDataArea a;
        ASSERT_EQ(MapData_GetAreaByCode(c.code, &a), 0) << c.code;
        EXPECT_EQ(a.parent, c.parent);
        EXPECT_EQ(a.level, c.level);
        EXPECT_EQ(Gbk(c.name), a.name);
    }
    MapDataArea a;
    EXPECT_EQ(MapData_GetAreaByCode(999999, &a), -1);

    // A point belongs to a district of the city around it.
    ASSERT_EQ(MapData_GetAreaAt(kPresets[0].start.x, kPresets[0].start.y, &a), 0);
    EXPECT_EQ(a.level, 3u);
    EXPECT_EQ(a.parent, 110100u);
    // Outside every area the lookup fails; it does not fall back to the nearest one.
    EXPECT_EQ(MapData_GetAreaAt(0, 0, &a), -1);
}

TEST_F(MapDataSmall, PoisWithinRadiusAreExactlyThoseInside) {
    const MapDataPoint centre = kPresets[1].start;
    const uint32_t radius = 800;
    MapDataPoiQuery q{};
    q.filters = MAPDATA_POI_RADIUS;
    q.centre = centre;
    q.radius = radius;
    std::vector<MapDataPoi> near(4096);
    int n = MapData_QueryPois(&q, near.data(), static_cast<int>(near.size()));
    ASSERT_GT(n, 0);
    std::set<uint32_t> got;
    for (int k = 0; k < n; ++k) {
        EXPECT_LE(MapData_Distance(centre.x, centre.y, near[k].position.x, near[k].position.y), radius);
        // Results come nearest first.
        if (k > 0) {
            EXPECT_GE(near[k].distance, near[k - 1].distance);
        }
        got.insert(near[k].id);
    }

    // Every point of the city within the radius is among them.
    MapDataArea city;
    // The comparison set is found another way: all places in the city's rectangle, measured one by
    // one. That works only while the whole circle lies inside the rectangle.
    ASSERT_EQ(MapData_GetAreaByCode(310100, &city), 0);
    q = MapDataPoiQuery{};
    q.filters = MAPDATA_POI_RECT;
    q.rect = city.bounds;
    std::vector<MapDataPoi> all(8192);
    int m = MapData_QueryPois(&q, all.data(), static_cast<int>(all.size()));
    // More places than in the circle, so the radius really has something to leave out.
    ASSERT_GT(m, n);
    std::set<uint32_t> expected;
    for (int k = 0; k < m; ++k)
        if (MapData_Distance(centre.x, centre.y, all[k].position.x, all[k].position.y) <= radius)
            expected.insert(all[k].id);
    EXPECT_EQ(got, expected);
}

TEST_F(MapDataSmall, PoiFiltersByCategoryBrandAndArea) {
    // A place matches when its category equals the wanted one in the bits of the mask: 0x4020 with
    // 0xFFE0 takes 0x4020 to 0x403F, 0x1000 with 0xF000 takes 0x1000 to 0x1FFF. A brand or area of
    // 0 leaves that filter off.
    struct Case {
        uint16_t category, mask, brand;
        uint32_t area;
    } cases[] = {
        {0x5020, 0xFFFF, 1, 0},        // one car brand's dealers
        {0x5020, 0xFFFF, 0, 440000},   // every dealer of a province
        {0x4060, 0xFFFF, 0, 440300},   // charging stations of a city
        {0x4040, 0xFFFF, 0, 0},        // parking
        {0x4020, 0xFFE0, 0, 0},        // petrol stations
        {0x1000, 0xF000, 0, 500100},   // all food and drink
    };
    std::vector<MapDataPoi> out(4096);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.category);
        MapDataPoiQuery q{};
        q.filters = MAPDATA_POI_CATEGORY | (c.brand ? MAPDATA_POI_BRAND : 0) | (c.area ? MAPDATA_POI_AREA : 0);
        q.category = c.category;
        q.categoryMask = c.mask;
        q.brand = c.brand;
        q.areaCode = c.area;
        int n = MapData_QueryPois(&q, out.data(), static_cast<int>(out.size()));
        ASSERT_GT(n, 0);
        int noAddress = 0;
        for (int k = 0; k < n; ++k) {
            EXPECT_EQ(out[k].category & c.mask, c.category & c.mask);
            if (c.brand) {
                EXPECT_EQ(out[k].brand, c.brand);
            }
            // An area stands for all below it. For a province the first two digits must agree,
            // 440304 / 10000 = 44; for a city the first four, 440304 / 100 = 4403.
            if (c.area == 440000) {
                EXPECT_EQ(out[k].areaCode / 10000, 44u);
            }
            if (c.area == 440300 || c.area == 500100) {
                EXPECT_EQ(out[k].areaCode / 100, c.area / 100);
            }
            EXPECT_GT(strlen(out[k].name), 0u);
            if (out[k].address[0] == 0) ++noAddress;
        }
        // Every generated place has an address; one fixed dealer of the demo data has none,
        // for the lists' case of a place without one.
        EXPECT_LE(noAddress, 1);
    }
}

// Places read together come as the query by id gives each, in the order asked, past the
// size of one batch, with an id asked twice and ids of no place.
TEST_F(MapDataSmall, PlacesByIdAreThoseOfTheQueryInTheOrderAsked) {
    MapDataPoiQuery q{};
    q.filters = MAPDATA_POI_CATEGORY;
    q.category = 0x1000;
    q.categoryMask = 0xF000;
    std::vector<MapDataPoi> some(150);
    some.resize(static_cast<size_t>(MapData_QueryPois(&q, some.data(), static_cast<int>(some.size()))));
    ASSERT_GT(some.size(), 130u);
    std::vector<uint32_t> ids;
    // Backwards, so that results merely returned in the query's own order would be noticed.
    for (auto it = some.rbegin(); it != some.rend(); ++it) ids.push_back(it->id);
    // The id at index 3 comes again at 70, and the 0 put in at 10 then moves it to 71. With 150
    // places the list has 153 ids, of which the two that belong to no place are not counted: 151.
    ids.insert(ids.begin() + 70, ids[3]);
    ids.insert(ids.begin() + 10, 0u);
    ids.push_back(0xFFFFFFF0u);
    std::vector<MapDataPoi> got(ids.size());
    // Filled with 7, neither of the two valid answers, so an entry the call leaves unwritten shows
    // up.
    std::vector<uint8_t> found(ids.size(), 7);
    ASSERT_EQ(MapData_GetPois(ids.data(), static_cast<int>(ids.size()), got.data(), found.data()),
              static_cast<int>(ids.size()) - 2);
    for (size_t k = 0; k < ids.size(); ++k) {
        SCOPED_TRACE(k);
        MapDataPoiQuery one{};
        one.filters = MAPDATA_POI_ID;
        one.id = ids[k];
        MapDataPoi expected{};
        const int n = MapData_QueryPois(&one, &expected, 1);
        ASSERT_EQ(found[k], n == 1 ? 1 : 0);
        // Compares all bytes of the records. For an id without a place both sides must be all
        // zero, as they were when created.
        EXPECT_EQ(std::memcmp(&got[k], &expected, sizeof expected), 0);
    }

    // Asking for nothing succeeds even without output arrays, while a null id list, a negative
    // count and closed data are errors.
    EXPECT_EQ(MapData_GetPois(ids.data(), 0, nullptr, nullptr), 0);
    EXPECT_EQ(MapData_GetPois(nullptr, 1, got.data(), found.data()), -1);
    EXPECT_EQ(MapData_GetPois(ids.data(), -1, got.data(), found.data()), -1);
    MapData_Close();
    EXPECT_EQ(MapData_GetPois(ids.data(), 1, got.data(), found.data()), -1);
}

TEST_F(MapDataSmall, LandmarksAreFoundByName) {
    uint32_t ids[8];
    ASSERT_EQ(MapData_SearchNames(Gbk("体育场").c_str(), MAPDATA_FIELD_TEXT, 1u << MAPDATA_NAME_POI, ids, 8), 2);
    MapDataPoiQuery q{};
    q.filters = MAPDATA_POI_NAME;
    MapDataPoi poi;
    // A set, as the order in which the two ids come back is not part of the test.
    std::set<int32_t> xs;
    for (uint32_t id : {ids[0], ids[1]}) {
        q.nameId = id;
        ASSERT_EQ(MapData_QueryPois(&q, &poi, 1), 1);
        EXPECT_EQ(poi.category, 0x8020);
        xs.insert(poi.position.x);
    }
    EXPECT_EQ(xs, (std::set<int32_t>{1051472512, 1072701568}));   // Shenzhen, Beijing
}

TEST_F(MapDataSmall, SnapFindsTheNearestLinkAnywhere) {
    const MapDataGraph* g = MapData_GetGraph();
    // Measures to 65 evenly spaced spots on each segment of every link. The true nearest spot may
    // lie between two of them, so the result can be slightly too long, which the tolerance below
    // allows for.
    auto bruteForce = [g](int32_t x, int32_t y) {
        double best = INFINITY;
        for (uint32_t id = 0; id < g->linkCount; ++id) {
            const MapDataPoint* pts;
            uint32_t n;
            MapData_GetLinkShape(id, &pts, &n);
            for (uint32_t s = 0; s + 1 < n; ++s)
                for (int t = 0; t <= 64; ++t) {
                    double px = pts[s].x + (pts[s + 1].x - pts[s].x) * t / 64.0;
                    double py = pts[s].y + (pts[s + 1].y - pts[s].y) * t / 64.0;
                    best = std::min(best, MapData_Distance(x, y, static_cast<int32_t>(px), static_cast<int32_t>(py)));
                }
        }
        return best;
    };
    // Points on, between and far off the roads of one city, and far from every city.
    const MapDataPoint c = kPresets[4].start;
    const MapDataPoint points[] = {
        c, {c.x + 700, c.y + 500}, {c.x - 30000, c.y + 9000}, {c.x + 150000, c.y - 20000}, {c.x, c.y + 900000}, {0, 0},
    };
    for (const auto& p : points) {
        MapDataSnap snap;
        ASSERT_EQ(MapData_SnapToRoad(p.x, p.y, &snap), 0);
        double expected = bruteForce(p.x, p.y);
        // Two metres up to an expected distance of 1000 m, and 0.2 percent beyond: at 14 km that
        // is 28 m.
        EXPECT_NEAR(snap.distance, expected, std::max(2.0, expected * 0.002)) << p.x << "," << p.y;
    }
}

// Far from every road the answer is what a look at every link in id order gives: where
// several links are equally near (their common node is the nearest spot), the first of them.
TEST_F(MapDataSmall, FarPointsSnapAsAScanOfEveryLink) {
    const MapDataGraph* g = MapData_GetGraph();
    const MapDataPoint c = kPresets[4].start;
    // About 14 km off in each direction: near enough for the flat measure of the snap to
    // rank the links as the distances on the sphere do.
    const MapDataPoint points[] = {{c.x + 900000, c.y + 900000}, {c.x - 900000, c.y + 900000},
                                   {c.x + 900000, c.y - 900000}, {c.x - 900000, c.y - 900000}};
    for (const auto& p : points) {
        SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
        double best = INFINITY;
        uint32_t first = 0;
        for (uint32_t id = 0; id < g->linkCount; ++id) {
            MapDataSnap one;
            // A link has to be nearer by more than the rounding margin to replace the best so far,
            // so among equals the lowest id stays.
            if (MapData_SnapToLink(id, p.x, p.y, &one) == 0 && one.distance < best - 1e-6) best = one.distance, first = id;
        }
        MapDataSnap snap;
        ASSERT_EQ(MapData_SnapToRoad(p.x, p.y, &snap), 0);
        EXPECT_EQ(snap.link, first);
        EXPECT_NEAR(snap.distance, best, 1e-6);
    }
}

TEST_F(MapDataSmall, LinksInRectAreThoseWhoseBoundsMeetIt) {
    const MapDataGraph* g = MapData_GetGraph();
    const MapDataPoint c = kPresets[2].start;
    MapDataRect r{c.x - 20000, c.y - 15000, c.x + 25000, c.y + 10000};
    std::vector<uint32_t> got(g->linkCount);
    int n = MapData_GetLinksInRect(&r, got.data(), static_cast<int>(got.size()));
    // Checked before the resize, which a negative result would turn into a huge size.
    ASSERT_GT(n, 0);
    got.resize(n);
    std::vector<uint32_t> expected;
    for (uint32_t id = 0; id < g->linkCount; ++id) {
        const MapDataRect& b = g->links[id].bounds;
        // Rectangles that only touch count as meeting. Ids are collected in rising order, so the
        // comparison also fixes the order of the engine's list.
        if (b.minX <= r.maxX && b.maxX >= r.minX && b.minY <= r.maxY && b.maxY >= r.minY) expected.push_back(id);
    }
    EXPECT_EQ(got, expected);
    EXPECT_EQ(MapData_GetLinksInRect(&r, got.data(), 3), n);   // counts beyond the buffer
}

TEST_F(MapDataSmall, NodeBoundsHoldEveryNodeAndTouchTheOuterOnes) {
    const MapDataGraph* g = MapData_GetGraph();
    ASSERT_GT(g->nodeCount, 0u);
    // Starts inside out, with the smallest values at the maximum and the largest at the minimum,
    // so that the first node replaces all four.
    MapDataRect expected{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (uint32_t n = 0; n < g->nodeCount; ++n) {
        expected.minX = std::min(expected.minX, g->nodes[n].x), expected.minY = std::min(expected.minY, g->nodes[n].y);
        expected.maxX = std::max(expected.maxX, g->nodes[n].x), expected.maxY = std::max(expected.maxY, g->nodes[n].y);
    }
    for (int again = 0; again < 2; ++again) {   // read once, then kept
        MapDataRect got{};
        ASSERT_EQ(MapData_GetNodeBounds(&got), 0);
        EXPECT_EQ(got.minX, expected.minX);
        EXPECT_EQ(got.minY, expected.minY);
        EXPECT_EQ(got.maxX, expected.maxX);
        EXPECT_EQ(got.maxY, expected.maxY);
    }
    EXPECT_EQ(MapData_GetNodeBounds(nullptr), -1);
}

// The fenced lookup of the guidance records finds what a search of the records alone finds:
// keys before, between and after the records, and runs of one key longer than a fence's stride
// that begin and end inside a stretch or at its edges.
TEST(MapDataFence, LowerBoundAsTheRecordsAlone) {
    // The cases are built from the stride itself, so they still meet the edges of the stretches if
    // it changes.
    const uint32_t stride = mapdata::kFenceStride;
    struct Case {
        const char* name;
        std::vector<std::pair<uint64_t, uint32_t>> runs;   // key, how many
    } cases[] = {
        {"none", {}},
        {"one", {{5, 1}}},
        {"a stretch exactly", {{2, stride}}},
        {"a long run inside", {{1, 3}, {7, 2 * stride + 5}, {9, 1}}},
        {"a run from a stretch's start", {{1, stride}, {4, stride + 1}, {6, stride - 1}}},
        {"gaps", {{0, 10}, {100, stride - 10}, {200, 1}, {300, stride}, {UINT64_MAX, 2}}},
    };
    // The records here are bare keys; the fence functions take the key out of a record through
    // this.
    auto key = [](uint64_t v) { return v; };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint64_t> records;
        for (const auto& [k, n] : c.runs) records.insert(records.end(), n, k);
        const std::vector<uint64_t> fence = mapdata::MakeFence(records, key);
        std::set<uint64_t> wanted = {0, 1, UINT64_MAX};
        // Next to each key its two neighbours are looked for, to hit the gaps. At 0 and UINT64_MAX
        // the unsigned arithmetic wraps round to the other one, which is in the set anyway.
        for (uint64_t k : records) wanted.insert({k - 1, k, k + 1});
        for (uint64_t w : wanted) {
            // The first record not below w, or the number of records if there is none; for the
            // case without records that is 0.
            const size_t expected = std::lower_bound(records.begin(), records.end(), w) - records.begin();
            EXPECT_EQ(mapdata::LowerBound(records.data(), records.size(), fence.data(), fence.size(), w, key), expected)
                << w;
        }
    }
}

// Needs a process in which no data is open, so it also depends on the tests before it having
// closed theirs.
TEST(MapDataOpen, NoNodeBoundsWithoutData) {
    MapDataRect r{};
    EXPECT_EQ(MapData_GetNodeBounds(&r), -1);
}

TEST_F(MapDataSmall, TurnRestrictionsAndLinkKinds) {
    sqlite3* db = nullptr;
    // A connection of the test's own to the file the engine has open; both only read.
    ASSERT_EQ(sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT from_link, via_node, to_link FROM turn_restriction", -1, &st, nullptr);
    int restrictions = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        uint32_t from = sqlite3_column_int(st, 0), via = sqlite3_column_int(st, 1), to = sqlite3_column_int(st, 2);
        EXPECT_EQ(MapData_IsTurnAllowed(from, via, to), 0);
        // A restriction holds for one direction of travel. This expects that the generated map
        // never forbids both directions of the same turn.
        EXPECT_EQ(MapData_IsTurnAllowed(to, via, from), 1);
        ++restrictions;
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    // An empty table or a failed query would pass the loop without checking anything.
    EXPECT_GT(restrictions, 0);

    // Every kind of road the route conditions care about is there.
    const MapDataGraph* g = MapData_GetGraph();
    std::set<int> classes;
    uint32_t flags = 0;
    for (uint32_t id = 0; id < g->linkCount; ++id) {
        classes.insert(g->links[id].roadClass);
        // All flags in use are gathered into one value; the equality below demands that each of
        // the four occurs somewhere and that no other bit does.
        flags |= g->links[id].flags;
    }
    EXPECT_EQ(classes, (std::set<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(flags, static_cast<uint32_t>(MAPDATA_LINK_ONEWAY | MAPDATA_LINK_TOLL | MAPDATA_LINK_FERRY |
                                           MAPDATA_LINK_CLOSED_HOURS));
}

TEST_F(MapDataSmall, CamerasNearAPoint) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT id, x, y FROM camera ORDER BY id LIMIT 1", -1, &st, nullptr);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    uint32_t id = sqlite3_column_int(st, 0);
    int32_t x = sqlite3_column_int(st, 1), y = sqlite3_column_int(st, 2);
    sqlite3_finalize(st);
    sqlite3_close(db);

    MapDataCamera cams[64];
    // Asked from slightly beside the camera, so that its distance is not simply zero; it must
    // still be among the results.
    int n = MapData_GetCamerasNear(x + 200, y, 2000, cams, 64);
    ASSERT_GT(n, 0);
    bool seen = false;
    for (int k = 0; k < n; ++k) {
        EXPECT_LE(cams[k].distance, 2000u);
        if (k > 0) {
            EXPECT_GE(cams[k].distance, cams[k - 1].distance);
        }
        seen = seen || cams[k].id == id;
    }
    EXPECT_TRUE(seen);
}

TEST_F(MapDataSmall, QueriesFromSeveralThreads) {
    const std::string keyword = Gbk("路");
    uint32_t expectedIds[512];
    int expected = MapData_SearchNames(keyword.c_str(), MAPDATA_FIELD_TEXT, ~0u, expectedIds, 512);
    ASSERT_GT(expected, 0);
    // One counter for each thread, written by that thread alone, so no lock is needed; they are
    // read after the joins.
    std::vector<int> failures(4, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int k = 0; k < 20; ++k) {
                uint32_t ids[512];
                // The answer found on a single thread before the others started is the measure for
                // all of them.
                if (MapData_SearchNames(keyword.c_str(), MAPDATA_FIELD_TEXT, ~0u, ids, 512) != expected) ++failures[t];
                MapDataSnap snap;
                if (MapData_SnapToRoad(kPresets[t].dest.x, kPresets[t].dest.y, &snap) != 0 || snap.distance > 5)
                    ++failures[t];
                MapDataPoiQuery q{};
                q.filters = MAPDATA_POI_RADIUS;
                q.centre = kPresets[t].start;
                q.radius = 500;
                MapDataPoi pois[64];
                if (MapData_QueryPois(&q, pois, 64) < 0) ++failures[t];
            }
        });
    for (auto& th : threads) th.join();
    EXPECT_EQ(failures, std::vector<int>(4, 0));
}

TEST_F(MapDataSmall, OpensAreCounted) {
    // The second open after that of SetUp. The count goes 2, 1, 0, and only at 0 is the graph
    // gone.
    ASSERT_EQ(MapData_Open(path_.c_str()), 0);
    MapData_Close();
    EXPECT_EQ(MapData_IsOpen(), 1);
    MapData_Close();
    EXPECT_EQ(MapData_IsOpen(), 0);
    EXPECT_EQ(MapData_GetGraph(), nullptr);
    ASSERT_EQ(MapData_Open(path_.c_str()), 0);   // for TearDown
}

TEST(MapDataOpen, DefaultPathIsInTheProgramFolder) {
    std::string home = MakeTempDir();
    setenv("NAVI_HOME", home.c_str(), 1);
    char path[1024];
    ASSERT_EQ(MapData_GetDefaultPath(path, sizeof path), 0);
    EXPECT_EQ(std::string(path), home + "/MapData/navi_map.db");
    // The test does not make the MapData folder itself; the generator has to create it.
    Generate(home + "/MapData", "navi_map.db", 7);
    // A null path means the default one, which follows NAVI_HOME.
    EXPECT_EQ(MapData_Open(nullptr), 0);
    MapData_Close();
    unsetenv("NAVI_HOME");
    fs::remove_all(home);
}

TEST(MapDataOpen, DamagedFilesLeaveTheDataAbsent) {
    std::string dir = MakeTempDir();
    // The engine writes ErrorReport.txt into the folder this variable names, where the loop below
    // reads it.
    setenv("NAVI_CARD", dir.c_str(), 1);
    std::string good = Generate(dir, "good.db", 7);
    const std::string bytes = ReadFile(good);

    // "missing" and "empty" have the same content, but no file is written for the first. "zeroed"
    // keeps the length and the first 4096 bytes, so the start looks right and the damage lies
    // further in.
    struct Case {
        const char* name;
        std::string content;
        const char* reason;
    } cases[] = {
        {"missing", "", "not found"},
        {"empty", "", "not a map database"},
        {"text", "this is not a map", "not a map database"},
        {"truncated", bytes.substr(0, bytes.size() / 2), "truncated"},
        {"zeroed", bytes.substr(0, 4096) + std::string(bytes.size() - 4096, '\0'), "database"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = dir + "/" + c.name + ".db";
        if (strcmp(c.name, "missing") != 0) std::ofstream(path, std::ios::binary) << c.content;
        // Removed for each case, so a path found in the report comes from this very open.
        fs::remove(dir + "/ErrorReport.txt");

        EXPECT_EQ(MapData_Open(path.c_str()), -1);
        EXPECT_EQ(MapData_IsOpen(), 0);
        EXPECT_EQ(MapData_GetGraph(), nullptr);
        MapDataSnap snap;
        // A failed open must leave every query refusing, not answering from leftovers.
        EXPECT_EQ(MapData_SnapToRoad(0, 0, &snap), -1);
        uint32_t ids[4];
        EXPECT_EQ(MapData_SearchNames("a", MAPDATA_FIELD_INITIALS, ~0u, ids, 4), -1);
        char error[256];
        MapData_GetLastError(error, sizeof error);
        EXPECT_NE(std::string(error).find(c.reason), std::string::npos) << error;
        std::string report = ReadFile(dir + "/ErrorReport.txt");
        EXPECT_NE(report.find(path), std::string::npos) << report;
    }
    // A good file still opens afterwards.
    EXPECT_EQ(MapData_Open(good.c_str()), 0);
    MapData_Close();
    unsetenv("NAVI_CARD");
    fs::remove_all(dir);
}

TEST(MapDataFull, BuiltDataSetIsBigAndRoutable) {
    // This map is not generated here; without it the test stops at the open.
    const std::string path = NAVI_TEST_ROOT "/MapData/navi_map.db";
    ASSERT_EQ(MapData_Open(path.c_str()), 0) << path;
    const MapDataGraph* g = MapData_GetGraph();
    EXPECT_GE(g->nodeCount, 200000u);
    for (const auto& p : kPresets) {
        SCOPED_TRACE(p.destName);
        uint32_t a = NodeAt(p.start), b = NodeAt(p.dest);
        EXPECT_TRUE(Reaches(a, b));
        EXPECT_TRUE(Reaches(b, a));
    }
    MapData_Close();
}

// A long drive has the map view and the guidance read the places of ever new stretches of
// the map, each on a thread of its own: no thread's page cache grows past its bound.
TEST(MapDataFull, AThreadsPageCacheStaysBoundedOverTheWholeMap) {
    const std::string path = NAVI_TEST_ROOT "/MapData/navi_map.db";
    ASSERT_EQ(MapData_Open(path.c_str()), 0) << path;
    const MapDataArea* areas = nullptr;
    uint32_t count = 0;
    ASSERT_EQ(MapData_GetAreas(&areas, &count), 0);
    int64_t highest = 0;
    size_t found = 0;
    // The cache belongs to the thread that queries, so the reading and the measuring have to
    // happen on the same one.
    std::thread reader([&] {
        std::vector<MapDataPoi> pois(512);
        for (uint32_t a = 0; a < count; ++a) {
            if (areas[a].level != 2) continue;   // every city, in windows of a screen or so
            const MapDataRect& b = areas[a].bounds;
            const int32_t step = 40000;
            for (int32_t x = b.minX; x <= b.maxX; x += step)
                for (int32_t y = b.minY; y <= b.maxY; y += step) {
                    MapDataPoiQuery q{};
                    q.filters = MAPDATA_POI_RECT;
                    // Both ends belong to a window, hence the - 1: the first covers b.minX to
                    // b.minX + 39999 and the next begins at b.minX + 40000.
                    q.rect = {x, y, x + step - 1, y + step - 1};
                    const int n = MapData_QueryPois(&q, pois.data(), static_cast<int>(pois.size()));
                    if (n > 0) found += static_cast<size_t>(n);
                    // Measured after each window, since a peak in the middle of the map could be
                    // gone by the end.
                    highest = std::max(highest, MapData_Test_ThreadCacheBytes());
                }
        }
    });
    reader.join();
    MapData_Close();
    EXPECT_GT(found, 10000u) << "the windows cover the places of the map";
    // The bound of 1 MiB and the library's own headers of its pages.
    EXPECT_LE(highest, 1280 * 1024) << "a thread's page cache grew to " << highest << " bytes";
}

TEST(MapDataDistance, KnownDistances) {
    const int32_t deg = MAPDATA_UNITS_PER_DEGREE;
    // One degree along a great circle of a sphere with a radius of 6371 km: 6,371,000 * pi / 180
    // is about 111,195 m.
    EXPECT_NEAR(MapData_Distance(0, 0, deg, 0), 111195.0, 1.0);
    // A degree of longitude shrinks with the cosine of the latitude, and at 60 degrees that is one
    // half.
    EXPECT_NEAR(MapData_Distance(116 * deg, 60 * deg, 117 * deg, 60 * deg), 111195.0 / 2, 30.0);
    EXPECT_DOUBLE_EQ(MapData_Distance(5, 5, 5, 5), 0.0);
}
