#include "platform/edbs/EDBS.h"
#include "platform/engines/IS_Search.h"
#include "platform/engines/MapData.h"
#include "tests/platform/search/SearchTestMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace {

struct Delivery {
    int32_t request;
    int32_t list;
    uint32_t count;
    std::thread::id thread;
    std::vector<uint8_t> data;
};

std::mutex g_mu;
std::condition_variable g_cv;
std::vector<Delivery> g_got;

int Collect(int32_t request, int32_t list, const IS_SearchResult* r) {
    std::lock_guard<std::mutex> lock(g_mu);
    const uint8_t* p = static_cast<const uint8_t*>(r->data);
    g_got.push_back({request, list, r->count, std::this_thread::get_id(), std::vector<uint8_t>(p, p + r->byteSize)});
    g_cv.notify_all();
    return 0;
}

class SearchEngine : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(map_.ok()) << map_.error();
        g_got.clear();
        ASSERT_EQ(IS_Search_Initialize(1), 0);
        IS_Search_RegisterResultCallback(Collect, 0);
        ASSERT_EQ(IS_Search_Start(), 0);
    }
    void TearDown() override { IS_Search_Terminate(); }

    int32_t Request(int32_t kind, int32_t list, const void* cond, size_t size) {
        uint8_t frame[IS_SEARCH_FRAME_SIZE] = {};
        std::memcpy(frame, &kind, 4);
        uint32_t bits = IS_Search_ListToBits(list);
        std::memcpy(frame + 8, &bits, 4);
        std::memcpy(frame + 28, cond, size);
        int32_t h = -1;
        EXPECT_EQ(IS_Search_CreateRequest(&h), 0);
        EXPECT_EQ(IS_Search_SetCondition(h, frame), 0);
        return h;
    }

    SearchTestMap map_;
};

TEST_F(SearchEngine, RunDeliversOnTheCallersThreadBeforeItReturns) {
    uint8_t cond[204] = {};
    std::string kw = ToGbk("饭店");
    std::memcpy(cond, kw.data(), kw.size());
    int32_t h = Request(17, 1, cond, sizeof cond);
    ASSERT_EQ(IS_Search_RunRequest(h), 0);
    ASSERT_EQ(g_got.size(), 1u);
    EXPECT_EQ(g_got[0].thread, std::this_thread::get_id());
    EXPECT_EQ(g_got[0].list, 1);
    EXPECT_GT(g_got[0].count, 0u);
    EXPECT_EQ(IS_Search_Test_OpenRequests(), 0);
}

TEST_F(SearchEngine, StartDeliversFromAWorkerTask) {
    uint8_t cond[204] = {};
    int32_t h = Request(21, 23, cond, sizeof cond);
    ASSERT_EQ(IS_Search_StartRequest(h), 0);
    std::unique_lock<std::mutex> lock(g_mu);
    ASSERT_TRUE(g_cv.wait_for(lock, std::chrono::seconds(5), [] { return !g_got.empty(); }));
    EXPECT_NE(g_got[0].thread, std::this_thread::get_id());
    EXPECT_EQ(g_got[0].list, 23);
    EXPECT_GT(g_got[0].count, 0u);   // dealer brands of the demo data
}

TEST_F(SearchEngine, NoAnswerComesAfterACancelReturns) {
    uint8_t cond[204] = {};
    std::vector<int32_t> handles;
    for (int k = 0; k < 40; ++k) {
        int32_t h = Request(21, 23, cond, sizeof cond);
        ASSERT_EQ(IS_Search_StartRequest(h), 0);
        handles.push_back(h);
    }
    for (int32_t h : handles) IS_Search_CancelRequest(h);
    size_t seen;
    {
        std::lock_guard<std::mutex> lock(g_mu);
        seen = g_got.size();
    }
    IS_Search_Stop();   // joins the tasks: whatever was still going has ended
    EXPECT_EQ(g_got.size(), seen);
    EXPECT_EQ(IS_Search_CancelRequest(handles[0]), -1);
}

TEST_F(SearchEngine, FreeTasksCountQueuedWork) {
    EXPECT_EQ(IS_Search_HasFreeTasks(IS_SEARCH_WORKER_TASKS), 1);
    EXPECT_EQ(IS_Search_HasFreeTasks(IS_SEARCH_WORKER_TASKS + 1), 0);
}

// The search's form of a division code of the map: two digits a byte, province, city, 0,
// district; the municipalities have no city byte.
uint32_t SearchArea(uint32_t division) {
    auto bcd = [](uint32_t v) { return ((v / 10 % 10) << 4) | (v % 10); };
    uint32_t province = bcd(division / 10000), city = bcd(division / 100), district = bcd(division);
    if (province == 0x11 || province == 0x12 || province == 0x31 || province == 0x50) city = 0;
    return (province << 24) | (city << 16) | district;
}

// The engine answers a name search from places it keeps in memory: the same places, in the
// same order (name ids ascending, ids ascending within a name), as the map data's queries.
std::vector<MapDataPoi> PoisNamed(const std::string& keyword, uint32_t area) {
    std::vector<uint32_t> names(4000);
    int n = MapData_SearchNames(keyword.c_str(), MAPDATA_FIELD_TEXT, 1u << MAPDATA_NAME_POI, names.data(), 4000);
    std::vector<MapDataPoi> out;
    for (int k = 0; k < n && out.size() < 2000; ++k) {
        MapDataPoiQuery q{};
        q.filters = MAPDATA_POI_NAME | (area ? MAPDATA_POI_AREA : 0);
        q.nameId = names[k];
        q.areaCode = area;
        std::vector<MapDataPoi> part(2000);
        int m = MapData_QueryPois(&q, part.data(), 2000);
        for (int j = 0; j < m && out.size() < 2000; ++j) out.push_back(part[j]);
    }
    return out;
}

TEST_F(SearchEngine, NameSearchFindsWhatTheMapDataQueriesFind) {
    std::string kw = ToGbk("饭店");
    std::vector<MapDataPoi> all = PoisNamed(kw, 0);
    ASSERT_FALSE(all.empty());
    uint32_t city = all.front().areaCode / 100 * 100;
    for (uint32_t area : {0u, city, all.front().areaCode}) {
        std::vector<MapDataPoi> want = PoisNamed(kw, area);
        uint8_t cond[204] = {};
        std::memcpy(cond, kw.data(), kw.size());
        uint32_t searchArea = area ? SearchArea(area) : 0;
        std::memcpy(cond + 100, &searchArea, 4);
        g_got.clear();
        ASSERT_EQ(IS_Search_RunRequest(Request(17, 1, cond, sizeof cond)), 0);
        ASSERT_EQ(g_got.size(), 1u);
        ASSERT_EQ(g_got[0].count, want.size()) << area;
        const IS_SearchIndexRecord* got = reinterpret_cast<const IS_SearchIndexRecord*>(g_got[0].data.data());
        for (size_t k = 0; k < want.size(); ++k) {
            EXPECT_EQ(got[k].objectKind, static_cast<uint32_t>(IS_SEARCH_OBJ_POI));
            EXPECT_EQ(got[k].objectId, want[k].id) << k;
            EXPECT_EQ(got[k].nameId, want[k].nameId);
            EXPECT_EQ(got[k].areaCode, SearchArea(want[k].areaCode));
            EXPECT_EQ(got[k].classCode, want[k].category);
            EXPECT_EQ(got[k].groupKey, static_cast<int8_t>(want[k].category >> 12));
            EXPECT_EQ(got[k].classCode32 & 0xFFFF, want[k].brand);
            EXPECT_EQ(got[k].x, want[k].position.x);
            EXPECT_EQ(got[k].y, want[k].position.y);
            EXPECT_EQ(got[k].searchKind, 17u);
        }
    }
}

TEST_F(SearchEngine, NameSearchFindsAKeywordInsideANameNotOnlyAtItsStart) {
    // "路停" stands in the middle of the parking places named after their road.
    const std::string kw = ToGbk("路停");
    uint8_t cond[204] = {};
    std::memcpy(cond, kw.data(), kw.size());
    ASSERT_EQ(IS_Search_RunRequest(Request(17, 1, cond, sizeof cond)), 0);
    ASSERT_EQ(g_got.size(), 1u);
    ASSERT_GT(g_got[0].count, 0u);
    const IS_SearchIndexRecord* got = reinterpret_cast<const IS_SearchIndexRecord*>(g_got[0].data.data());
    for (uint32_t k = 0; k < g_got[0].count; ++k) {
        MapDataName name{};
        ASSERT_EQ(MapData_GetName(got[k].nameId, &name), 0);
        const std::string text(name.text);
        const size_t at = text.find(kw);
        EXPECT_NE(at, std::string::npos) << k;
        EXPECT_GT(at, 0u) << k;
    }
}

TEST_F(SearchEngine, DataRecordsCarryTheTextsOfTheMapData) {
    std::vector<MapDataPoi> want = PoisNamed(ToGbk("饭店"), 0);
    ASSERT_FALSE(want.empty());
    want.resize(std::min<size_t>(want.size(), 30));
    std::reverse(want.begin(), want.end());   // the records come in the order handed, not by id
    std::vector<IS_SearchIndexRecord> index(want.size() + 1);
    for (size_t k = 0; k < want.size(); ++k) {
        index[k].objectKind = IS_SEARCH_OBJ_POI;
        index[k].objectId = want[k].id;
        index[k].distance = static_cast<uint32_t>(k);
        index[k].searchKind = 17;
    }
    index.back().objectKind = IS_SEARCH_OBJ_POI;   // no such place: a zeroed record in its place
    index.back().objectId = 0xFFFFFF;
    uint8_t cond[204] = {};
    int32_t h = Request(17, 13, cond, sizeof cond);
    IS_SearchIndexList list{1, index.data(), static_cast<uint32_t>(index.size() * sizeof index[0]),
                            static_cast<uint32_t>(index.size()), 0, 0, 0};
    ASSERT_EQ(IS_Search_SetIndexList(h, &list), 0);
    ASSERT_EQ(IS_Search_RunRequest(h), 0);
    ASSERT_EQ(g_got.size(), 1u);
    ASSERT_EQ(g_got[0].count, index.size());
    const IS_SearchDataRecord* got = reinterpret_cast<const IS_SearchDataRecord*>(g_got[0].data.data());
    for (size_t k = 0; k < want.size(); ++k) {
        EXPECT_STREQ(got[k].name, want[k].name) << k;
        EXPECT_STREQ(got[k].address, want[k].address);
        EXPECT_STREQ(got[k].telephone, want[k].telephone);
        EXPECT_EQ(got[k].objectId, want[k].id);
        EXPECT_EQ(got[k].nameId, want[k].nameId);
        EXPECT_EQ(got[k].category, want[k].category);
        EXPECT_EQ(got[k].brand, want[k].brand);
        EXPECT_EQ(got[k].areaCode, SearchArea(want[k].areaCode));
        EXPECT_EQ(got[k].x, want[k].position.x);
        EXPECT_EQ(got[k].distance, static_cast<uint32_t>(k));
        EXPECT_EQ(got[k].flag, 1);
    }
    EXPECT_EQ(got[want.size()].objectId, 0u);
    EXPECT_EQ(got[want.size()].flag, 0);
}

// A guided course handed with the search: the charging stations along it, in the order the
// course passes them, and the nearby detail search's places along it, with how far along
// and on which side.
TEST_F(SearchEngine, GuidedCourseLeadsTheStationsAndTheDetailSearch) {
    ASSERT_EQ(EDBS_Prepare(1), 0);
    ASSERT_EQ(EDBS_StartService(), 0);
    auto stations = [&](int32_t course) {
        uint8_t cond[204] = {};
        std::memcpy(cond + 128, &course, 4);
        g_got.clear();
        EXPECT_EQ(IS_Search_RunRequest(Request(29, 1, cond, sizeof cond)), 0);
        const IS_SearchIndexRecord* r = reinterpret_cast<const IS_SearchIndexRecord*>(g_got.at(0).data.data());
        return std::vector<IS_SearchIndexRecord>(r, r + g_got[0].count);
    };
    std::vector<IS_SearchIndexRecord> all = stations(-1), south;
    // The two generated ones, far from Beijing's stations at fixed spots.
    for (const IS_SearchIndexRecord& r : all)
        if (r.areaCode >> 24 != 0x11) south.push_back(r);
    ASSERT_GE(south.size(), 2u);
    const IS_SearchIndexRecord a = south[0], b = south.back();
    const double ab = MapData_Distance(a.x, a.y, b.x, b.y);
    ASSERT_GT(ab, 3000.0);
    auto makeCourse = [](std::vector<std::pair<int32_t, int32_t>> points) {
        CourseID id = -1;
        EXPECT_EQ(EDBS_CreateCourse(&id), 0);
        for (size_t k = 0; k < points.size(); ++k) {
            CoursePoint p{};
            p.kind = 1;
            p.x = points[k].first, p.y = points[k].second;
            EXPECT_EQ(EDBS_PutCoursePoint(id, static_cast<int32_t>(k), &p), 0);
        }
        return id;
    };
    // From b to a: both, in that order. From a away from b: a only.
    std::vector<IS_SearchIndexRecord> along = stations(makeCourse({{b.x, b.y}, {a.x, a.y}}));
    ASSERT_EQ(along.size(), 2u);
    EXPECT_EQ(along[0].objectId, b.objectId);
    EXPECT_EQ(along[1].objectId, a.objectId);
    const double away = 5000 / ab;
    CourseID course = makeCourse({{a.x, a.y}, {static_cast<int32_t>(a.x - (b.x - a.x) * away),
                                                 static_cast<int32_t>(a.y - (b.y - a.y) * away)}});
    along = stations(course);
    ASSERT_EQ(along.size(), 1u);
    EXPECT_EQ(along[0].objectId, a.objectId);
    EXPECT_EQ(stations(course + 1000).size(), all.size());   // a course the database does not know

    // Along the course b -> a and back, a corridor of 500 m, any category.
    auto alongCourse = [&](int32_t id) {
        uint8_t six[204] = {};
        uint32_t range = 500;
        std::memcpy(six + 28, &range, 4);
        std::memcpy(six + 40, &id, 4);
        g_got.clear();
        EXPECT_EQ(IS_Search_RunRequest(Request(6, 41, six, sizeof six)), 0);
        EXPECT_EQ(g_got.at(0).list, 41);
        const IS_SearchDataRecord* r = reinterpret_cast<const IS_SearchDataRecord*>(g_got[0].data.data());
        return std::vector<IS_SearchDataRecord>(r, r + g_got[0].count);
    };
    std::vector<IS_SearchDataRecord> there = alongCourse(makeCourse({{b.x, b.y}, {a.x, a.y}}));
    std::vector<IS_SearchDataRecord> back = alongCourse(makeCourse({{a.x, a.y}, {b.x, b.y}}));
    ASSERT_GE(there.size(), 2u);   // the two stations at least
    ASSERT_EQ(there.size(), back.size());
    std::map<uint32_t, IS_SearchDataRecord> byId, thereById;
    for (const auto& r : back) byId[r.objectId] = r;
    for (const auto& r : there) thereById[r.objectId] = r;
    ASSERT_EQ(thereById.count(a.objectId) + thereById.count(b.objectId), 2u);
    const double slack = 2 + ab / 1000;   // the course's legs are taken as flat
    EXPECT_NEAR(thereById[b.objectId].detail[0], 0, slack);
    EXPECT_NEAR(thereById[a.objectId].detail[0], ab, slack);
    for (size_t k = 0; k < there.size(); ++k) {
        SCOPED_TRACE(there[k].name);
        if (k > 0) {
            EXPECT_GE(there[k].detail[0], there[k - 1].detail[0]);   // in the order passed
        }
        ASSERT_EQ(byId.count(there[k].objectId), 1u);
        const IS_SearchDataRecord& r = byId[there[k].objectId];
        EXPECT_NEAR(there[k].detail[0] + r.detail[0], ab, slack);
        // The other way round a place off the course changes sides.
        if (there[k].detail[1] != 0) {
            EXPECT_EQ(there[k].detail[1] + r.detail[1], 3u);
        }
    }
    EXPECT_TRUE(alongCourse(-1).empty());   // no course: nothing along it
    EDBS_Finalize();
}

// Area codes go by bytes, province, city, district: the area menu, the area names and the
// area filter of a search all read and hand out that form, the municipalities without a city.
TEST_F(SearchEngine, AreaCodesFollowTheByteRule) {
    auto menu = [&](uint32_t parent) {
        uint8_t cond[204] = {};
        std::memcpy(cond, &parent, 4);
        g_got.clear();
        EXPECT_EQ(IS_Search_RunRequest(Request(1, 23, cond, sizeof cond)), 0);
        std::map<uint32_t, uint32_t> codes;   // code -> has areas below
        for (uint32_t k = 0; k < g_got.at(0).count; ++k) {
            uint32_t code, sub;
            std::memcpy(&code, &g_got[0].data[k * 420 + 4], 4);
            std::memcpy(&sub, &g_got[0].data[k * 420 + 416], 4);
            codes[code] = sub;
        }
        return codes;
    };
    std::map<uint32_t, uint32_t> provinces = menu(0);
    EXPECT_EQ(provinces.count(0x11000000), 1u);
    EXPECT_EQ(provinces.count(0x44000000), 1u);
    for (const auto& p : provinces) EXPECT_EQ(p.first & 0x00FFFFFFu, 0u) << std::hex << p.first;
    std::map<uint32_t, uint32_t> beijing = menu(0x11000000), guangdong = menu(0x44000000);
    EXPECT_EQ(beijing.count(0x11000005), 1u);    // 110105: the districts straight below
    for (const auto& d : beijing) EXPECT_EQ(d.second, 0u);
    EXPECT_EQ(guangdong.count(0x44030000), 1u);  // 440300: a city, with districts below
    EXPECT_EQ(guangdong[0x44030000], 1u);
    EXPECT_EQ(menu(0x44030000).count(0x44030005), 1u);

    char names[240];
    ASSERT_EQ(IS_Search_GetAreaNames(0x44030005, names), 0);
    EXPECT_EQ(FromGbk(names), "广东省");
    EXPECT_EQ(FromGbk(names + 80), "深圳市");
    // A municipality's city is its province: a full name says "北京市" once.
    ASSERT_EQ(IS_Search_GetAreaNames(0x11000001, names), 0);
    EXPECT_EQ(FromGbk(names), "北京市");
    EXPECT_EQ(FromGbk(names + 80), "");
    EXPECT_EQ(FromGbk(names + 160), "东城区");
    EXPECT_EQ(IS_Search_GetAreaNames(440305, names), -1);   // a division code is not a search code

    // Hotels by category in Shenzhen: every one of them there, none in an area the map lacks.
    for (uint32_t area : {0x44030000u, 0x45000000u}) {
        uint8_t cat[204] = {};
        uint32_t one = 1;
        uint16_t hotel = 0x3020;
        std::memcpy(cat, &one, 4);
        std::memcpy(cat + 4, &hotel, 2);
        std::memcpy(cat + 24, &area, 4);
        g_got.clear();
        ASSERT_EQ(IS_Search_RunRequest(Request(2, 1, cat, sizeof cat)), 0);
        const IS_SearchIndexRecord* r = reinterpret_cast<const IS_SearchIndexRecord*>(g_got.at(0).data.data());
        if (area == 0x45000000u) {
            EXPECT_EQ(g_got[0].count, 0u);
        } else {
            EXPECT_GT(g_got[0].count, 0u);
        }
        for (uint32_t k = 0; k < g_got[0].count; ++k) EXPECT_EQ(r[k].areaCode & 0xFFFF0000u, area);
    }
}

// What the shipped screens search for is on the demo map: car parks within the parking
// offer's 500 m of every preset destination (by the interface's parking code), and upgrade
// outlets for the dealer search's outlet kind. Addresses hold no area names, which the
// lists put in front of them.
TEST_F(SearchEngine, TheDemoMapHasWhatTheScreensSearchFor) {
    std::ifstream presets(NAVI_SOURCE_DIR "/data/map/presets.csv");
    std::string line;
    int destinations = 0;
    while (std::getline(presets, line)) {
        if (line.empty() || line[0] == '#') continue;
        int32_t x = 0, y = 0;
        ASSERT_EQ(std::sscanf(line.c_str(), "%*u,%*d,%*d,%d,%d", &x, &y), 2) << line;
        uint8_t cond[204] = {};
        const uint32_t one = 1, radius = 500;
        const uint16_t parking = 0x2180;
        std::memcpy(cond + 100, &x, 4);
        std::memcpy(cond + 104, &y, 4);
        std::memcpy(cond + 108, &one, 4);
        std::memcpy(cond + 112, &parking, 2);
        std::memcpy(cond + 132, &radius, 4);
        g_got.clear();
        ASSERT_EQ(IS_Search_RunRequest(Request(15, 1, cond, sizeof cond)), 0);
        EXPECT_GE(g_got.at(0).count, 3u) << line;
        ++destinations;
    }
    EXPECT_GT(destinations, 0);

    for (const auto& [area, least] : std::vector<std::pair<uint32_t, uint32_t>>{{0x11000000u, 3}, {0x44030000u, 0}}) {
        uint8_t cond[204] = {};
        const uint32_t outlets = 1;
        const uint16_t levelCode = 0x5020;
        std::memcpy(cond, &outlets, 4);
        std::memcpy(cond + 4, &levelCode, 2);
        std::memcpy(cond + 8, &area, 4);
        g_got.clear();
        ASSERT_EQ(IS_Search_RunRequest(Request(18, 1, cond, sizeof cond)), 0);
        const IS_SearchIndexRecord* r = reinterpret_cast<const IS_SearchIndexRecord*>(g_got.at(0).data.data());
        EXPECT_GE(g_got[0].count, least) << std::hex << area;
        if (least == 0) {
            EXPECT_EQ(g_got[0].count, 0u);
        }
        for (uint32_t k = 0; k < g_got[0].count; ++k) EXPECT_EQ(r[k].classCode, 0x5060) << k;
    }

    const MapDataArea* areas = nullptr;
    uint32_t areaCount = 0;
    ASSERT_EQ(MapData_GetAreas(&areas, &areaCount), 0);
    MapDataPoiQuery all{};
    std::vector<MapDataPoi> pois(20000);
    const int n = MapData_QueryPois(&all, pois.data(), static_cast<int>(pois.size()));
    ASSERT_GT(n, 0);
    for (int k = 0; k < n; ++k)
        for (uint32_t a = 0; a < areaCount; ++a)
            ASSERT_NE(std::string(pois[k].address).rfind(areas[a].name, 0), 0u)
                << FromGbk(pois[k].name) << ": " << FromGbk(pois[k].address);
}

TEST(SearchEngineCodes, ListBitsRoundTripAndLeaveTheTopBitsFree) {
    for (int32_t list : {0, 1, 4, 7, 9, 10, 13, 17, 22, 23, 30, 31, 32, 33, 36, 39, 41}) {
        uint32_t bits = IS_Search_ListToBits(list);
        ASSERT_NE(bits, 0u) << list;
        EXPECT_EQ(bits & 0xC0000000u, 0u);
        EXPECT_EQ(IS_Search_BitsToList(bits), list);
    }
    EXPECT_EQ(IS_Search_BitsToList(IS_Search_ListToBits(1) | IS_Search_ListToBits(23)), 1);
}

TEST(SearchEngineCodes, FullWidthKeywordsBecomeAscii) {
    const char in[] = "\xA3\xC1\xA3\xE2\xB1\xB1";   // full-width A, b, then a GBK character
    char out[100];
    ASSERT_EQ(IS_Search_ConvertKeyword(in, out, 100, 0), 0);
    EXPECT_STREQ(out, "AB\xB1\xB1");
    const char cut[] = "A\xB1";   // a lead byte without its trail byte is dropped
    ASSERT_EQ(IS_Search_ConvertKeyword(cut, out, 100, 0), 0);
    EXPECT_STREQ(out, "A");
}

}  // namespace

// A program folder without map data: the engine still starts, so the service layer
// boots, and a search answers with an empty list instead of failing the start.
TEST(SearchEngineWithoutMap, StartsAndFindsNothing) {
    std::string home = (std::filesystem::temp_directory_path() / "search-nomap-XXXXXX").string();
    ASSERT_NE(mkdtemp(&home[0]), nullptr);
    setenv("NAVI_HOME", home.c_str(), 1);
    setenv("NAVI_CARD", home.c_str(), 1);
    g_got.clear();
    ASSERT_EQ(IS_Search_Initialize(1), 0);
    IS_Search_RegisterResultCallback(Collect, 0);
    EXPECT_EQ(IS_Search_Start(), 0);

    uint8_t frame[IS_SEARCH_FRAME_SIZE] = {};
    int32_t kind = 17;
    std::memcpy(frame, &kind, 4);
    uint32_t bits = IS_Search_ListToBits(1);
    std::memcpy(frame + 8, &bits, 4);
    std::string kw = ToGbk("饭店");
    std::memcpy(frame + 28, kw.data(), kw.size());
    int32_t h = -1;
    ASSERT_EQ(IS_Search_CreateRequest(&h), 0);
    ASSERT_EQ(IS_Search_SetCondition(h, frame), 0);
    IS_Search_RunRequest(h);
    for (const Delivery& d : g_got) EXPECT_EQ(d.count, 0u);

    IS_Search_Terminate();
    unsetenv("NAVI_HOME");
    unsetenv("NAVI_CARD");
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
}
