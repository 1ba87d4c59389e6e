/*
 * Runs searches through the service against a search engine and map data, and checks the records
 * against the same map data read directly. A test fills a raw condition buffer, starts a search
 * for the logged-in user, waits for the model event that reports its end, then reads the count and
 * the records page by page. The engine hands its results to SP_PutResult, and the proxy thread's
 * handler for request 10 updates the service from them. Events pile up in one shared catcher, so a
 * test that searches again must clear it or wait for a higher count.
 */
#include "Source/Proxy/Search.h"
#include "platform/engines/IS_Search.h"
#include "platform/engines/MapData.h"
#include "tests/platform/search/SearchTestMap.h"
#include "tests/service/search/AreaDouble.h"
#include "tests/service/search/SearchServiceEnv.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

class SearchService : public ::testing::Test {
protected:
    // The service comes up before the engine, and the callback is registered before the engine
    // starts, so a result finds the module state ready. The user is allocated and logged in last.
    void SetUp() override {
        ASSERT_TRUE(map_.ok()) << map_.error();
        SearchServiceUp();
        ASSERT_EQ(IS_Search_Initialize(1), 0);
        IS_Search_RegisterResultCallback(SP_PutResult, 0);
        ASSERT_EQ(IS_Search_Start(), 0);
        ASSERT_EQ(MapData_Open(nullptr), 0);
        ASSERT_EQ(SP_AllocUser(&user_), 0);
        ASSERT_EQ(SP_Login(user_), 0);
    }
    // Goes down in the opposite order: the engine ends before the module state that its callback
    // works on is freed.
    void TearDown() override {
        SP_Logout(user_);
        MapData_Close();
        IS_Search_Terminate();
        SearchServiceDown();
    }

    // Runs an asynchronous search and waits for its completion event; returns the records.
    std::vector<IS_SearchDataRecord> SearchAndRead(int32_t list, int32_t kind, const void* cond, int32_t countList,
                                                   int32_t dataList, uint32_t event = ME_SF_SEARCH_DONE) {
        std::vector<IS_SearchDataRecord> out;
        // The last argument, 1, makes the search asynchronous; the menu test passes 0 and reads
        // its list without waiting for an event.
        EXPECT_EQ(SP_Search(user_, 4, list, kind, cond, 0, 1), 0);
        // The wait counts events since the last Clear. Without a Clear between two searches, the
        // event of the first would end the wait for the second at once.
        EXPECT_TRUE(ModelEvents::Get().WaitFor(event));
        uint32_t count = 0;
        EXPECT_EQ(SP_GetListCount(user_, countList, &count), 0);
        // Pages start at 0, 7, 14 and so on up to 119, which makes at most 18 pages or 126
        // records. With a count of 20 the pages hold 7, 7 and 6.
        for (uint32_t start = 0; start < count && start < 120; start += 7) {
            uint32_t n = std::min<uint32_t>(7, count - start);
            std::vector<IS_SearchDataRecord> page(n);
            // Lists 21 and 41 are read through the detail call, which takes the record size, 788
            // bytes, where the other call takes the search kind.
            if (dataList == 21 || dataList == 41)
                EXPECT_EQ(SP_GetDetailList(user_, dataList, 788, start, n, page.data()), 0);
            else
                EXPECT_EQ(SP_GetListData(user_, dataList, kind, start, n, page.data()), 0);
            out.insert(out.end(), page.begin(), page.end());
        }
        return out;
    }

    SearchTestMap map_;
    int32_t user_ = -1;
};

TEST_F(SearchService, NameSearchReturnsThePlacesOfTheKeyword) {
    std::string kw = ToGbk("饭店");
    uint8_t cond[204] = {};
    std::memcpy(cond, kw.data(), kw.size());
    std::vector<IS_SearchDataRecord> recs = SearchAndRead(1, 17, cond, 1, 13);
    // The same places straight from the map data.
    uint32_t ids[512];
    // The expected number is built in two steps: the ids of the place names that hold the keyword,
    // then the places that carry each of those names.
    int names = MapData_SearchNames(kw.c_str(), MAPDATA_FIELD_TEXT, 1u << MAPDATA_NAME_POI, ids, 512);
    size_t expected = 0;
    for (int k = 0; k < names; ++k) {
        MapDataPoiQuery q{};
        q.filters = MAPDATA_POI_NAME;
        q.nameId = ids[k];
        MapDataPoi pois[64];
        expected += static_cast<size_t>(MapData_QueryPois(&q, pois, 64));
    }
    // Without this check two empty results would count as equal. The comparison that follows also
    // needs at most 126 places, the most the helper reads.
    ASSERT_GT(expected, 0u);
    ASSERT_EQ(recs.size(), expected);
    bool landmark = false;
    for (const auto& r : recs) {
        EXPECT_NE(std::string(r.name).find(kw), std::string::npos);
        EXPECT_NE(r.x, 0);
        EXPECT_NE(r.y, 0);
        EXPECT_NE(r.category, 0);
        if (FromGbk(r.name) == "北京饭店") {
            landmark = true;   // no street address: the lists name its area
        } else {
            EXPECT_GT(std::strlen(r.address), 0u);
            EXPECT_GT(std::strlen(r.telephone), 0u);
        }
    }
    EXPECT_TRUE(landmark);
    uint32_t state = SP_ValidUser(user_)->searching;
    EXPECT_EQ(state, 0u);
}

TEST_F(SearchService, NearbyKeepsInsideTheRadiusNearestFirst) {
    MapDataPoi centre{};
    MapDataPoiQuery all{};
    ASSERT_EQ(MapData_QueryPois(&all, &centre, 1), 1);
    uint8_t cond[204] = {};
    int32_t xy[2] = {centre.position.x, centre.position.y};
    // This condition takes the centre as two int32_t at offset 100 and the radius as four bytes at
    // offset 132.
    std::memcpy(cond + 100, xy, 8);
    uint32_t radius = 3000;
    std::memcpy(cond + 132, &radius, 4);
    std::vector<IS_SearchDataRecord> recs = SearchAndRead(30, 15, cond, 30, 31);
    ASSERT_FALSE(recs.empty());
    double last = -1;
    for (const auto& r : recs) {
        double d = MapData_Distance(centre.position.x, centre.position.y, r.x, r.y);
        EXPECT_LE(d, radius + 1.0);
        // Distances may fall by up to 1 m from one record to the next, to allow for rounding:
        // 499.5 after 500 passes, 498 after 500 does not.
        EXPECT_GE(d + 1.0, last);
        last = d;
    }
}

TEST_F(SearchService, CategoryInAnAreaCrossroadsDealersAndChargingStations) {
    // Hotels in Beijing.
    uint8_t cat[28] = {};
    uint32_t one = 1, beijing = 0x11000000;
    uint16_t hotel = 0x3020;
    std::memcpy(cat, &one, 4);
    std::memcpy(cat + 4, &hotel, 2);
    std::memcpy(cat + 24, &beijing, 4);
    for (const auto& r : SearchAndRead(1, 2, cat, 1, 13)) {
        EXPECT_EQ(r.category, 0x3020);
        // The province is the top byte of an area code, so any district of 0x11000000 passes,
        // 0x11000005 for example.
        EXPECT_EQ(r.areaCode >> 24, 0x11u);
    }
    // Crossings of the road of the first road search result.
    ModelEvents::Get().Clear();
    std::string road = ToGbk("人民");
    uint8_t rc[204] = {};
    std::memcpy(rc, road.data(), road.size());
    std::vector<IS_SearchDataRecord> roads = SearchAndRead(1, 10, rc, 1, 13);
    ASSERT_FALSE(roads.empty());
    ModelEvents::Get().Clear();
    // A crossing search names its road by the object id from the road list, so it depends on the
    // search before it.
    uint32_t cross[2] = {0, roads[0].objectId};
    std::vector<IS_SearchDataRecord> crossings = SearchAndRead(21, 11, cross, 21, 21);
    ASSERT_FALSE(crossings.empty());
    for (const auto& c : crossings) {
        EXPECT_GT(std::strlen(c.name), 0u);
        uint8_t point[20] = {}, info[820] = {};
        // A point is asked for by five words, 20 bytes: the crossing's two detail words, its area,
        // the road's id and the crossing's own id. The answer must give the position that the list
        // gave.
        uint32_t words[5] = {c.detail[0], c.detail[1], c.areaCode, roads[0].objectId, c.objectId};
        std::memcpy(point, words, 20);
        ASSERT_EQ(SP_GetPointInfo(user_, point, info), 0);
        const IS_SearchPointInfo* pi = reinterpret_cast<const IS_SearchPointInfo*>(info);
        EXPECT_EQ(pi->x, c.x);
        EXPECT_EQ(pi->y, c.y);
    }
    // Outlets of dealer brand 1 and charging stations.
    ModelEvents::Get().Clear();
    uint32_t dealer[3] = {0, 1, 0};
    std::vector<IS_SearchDataRecord> outlets = SearchAndRead(1, 18, dealer, 1, 13);
    for (const auto& r : outlets) EXPECT_EQ(r.brand, 1);
    ModelEvents::Get().Clear();
    uint8_t power[128] = {};
    std::vector<IS_SearchDataRecord> stations = SearchAndRead(1, 29, power, 1, 13);
    ASSERT_FALSE(stations.empty());
    for (const auto& r : stations) {
        EXPECT_EQ(r.category, 0x4060);
        const uint8_t* b = reinterpret_cast<const uint8_t*>(&r);
        EXPECT_GT(std::strlen(reinterpret_cast<const char*>(b + IS_SEARCH_STATION_OPERATOR)), 0u);
    }
}

// The guidance's area of the vehicle (three bytes, province, city, district) reaches the engine
// as the same code the engine gives that district's places and names.
TEST_F(SearchService, CarAreaIsTheEnginesCodeOfTheDistrict) {
    struct Case {
        uint32_t car, engine;
        const char* city;
    };
    // 0x440305 is province 44, city 03, district 05. The engine keeps province and city in the two
    // top bytes and the district at the bottom: 0x44030005. For 0x110105 the city byte becomes 0,
    // giving 0x11000005, and no city name is compared.
    for (Case c : {Case{0x440305, 0x44030005, "深圳市"}, Case{0x110105, 0x11000005, nullptr}}) {
        g_carArea = c.car;
        g_carAreaResult = 0;
        uint32_t area = 0;
        ASSERT_EQ(PIF_SRH_SetAreaFromCarPosition(&area), 0);
        EXPECT_EQ(area, c.engine);
        // Three fields of 80 bytes; the city starts at 80 and the district at 160.
        char names[240];
        ASSERT_EQ(PIF_SRH_GetAreaNames(area, names), 0) << std::hex << area;
        EXPECT_GT(std::strlen(names + 160), 0u);   // the district
        if (c.city) {
            EXPECT_EQ(FromGbk(names + 80), c.city);
        }
    }
    // The area is a global shared with the other tests, so it is put back to 0.
    g_carArea = 0;
}

TEST_F(SearchService, MenusAreReadSynchronously) {
    uint32_t cond[3] = {0, 0, 0};
    ASSERT_EQ(SP_Search(user_, 4, 23, 21, cond, 0, 0), 0);
    uint8_t entries[132 * 16];
    uint32_t count = 0;
    ASSERT_EQ(SP_GetListSync(user_, 23, 132, 16, &count, entries), 0);
    EXPECT_EQ(count, 5u);   // the car dealer brands of the demo data
}

// Sort, filter and pick-up through the interface's operations, each to its own event.
TEST_F(SearchService, SortFilterAndPickUpCompleteWithTheirEvents) {
    std::string kw = ToGbk("饭店");
    uint8_t cond[104] = {};
    std::memcpy(cond, kw.data(), kw.size());
    ASSERT_EQ(PIF_SRH_NameSearch(user_, 4, cond, 0), 0);
    ASSERT_TRUE(ModelEvents::Get().WaitFor(ME_SF_SEARCH_DONE));
    uint32_t count = 0;
    ASSERT_EQ(PIF_SRH_NameGetCount(user_, &count), 0);
    ASSERT_GT(count, 1u);
    const uint32_t byClass[3] = {2, 0, 0};
    ASSERT_EQ(PIF_SRH_NameSort(user_, 4, byClass), 0);
    ASSERT_TRUE(ModelEvents::Get().WaitFor(ME_SF_SORT_DONE));
    uint32_t sorted = 0;
    ASSERT_EQ(PIF_SRH_NameGetCount(user_, &sorted), 0);
    // Sorting must change the order and not the number of records.
    EXPECT_EQ(sorted, count);
    // The count is above 1, so the page has at least two records and the loop compares at least
    // one pair.
    std::vector<IS_SearchDataRecord> page(std::min<uint32_t>(count, 7));
    ASSERT_EQ(PIF_SRH_NameGetList(user_, 0, static_cast<uint32_t>(page.size()), page.data()), 0);
    for (size_t k = 1; k < page.size(); ++k) EXPECT_LE(page[k - 1].category, page[k].category);

    // Nearby around the first place, then only its category.
    uint8_t near[136] = {};
    int32_t xy[2] = {page[0].x, page[0].y};
    std::memcpy(near + 100, xy, 8);
    uint32_t radius = 5000;
    std::memcpy(near + 132, &radius, 4);
    ASSERT_EQ(PIF_SRH_NearbySearch(user_, 4, near, 2), 0);
    // The name search has already fired this event once and nothing has cleared it, so the nearby
    // search is done when the second one arrives.
    ASSERT_TRUE(ModelEvents::Get().WaitFor(ME_SF_SEARCH_DONE, 2));
    uint32_t around = 0;
    ASSERT_EQ(PIF_SRH_GetResultCount(user_, &around), 0);   // kind 15: list 30
    ASSERT_GT(around, 0u);
    uint8_t filter[204] = {};
    std::memcpy(filter + 100, &page[0].category, 2);
    ASSERT_EQ(PIF_SRH_NearbyFilter(user_, 4, filter, 2), 0);
    ASSERT_TRUE(ModelEvents::Get().WaitFor(ME_SF_FILTER_DONE));
    uint32_t kept = 0;
    ASSERT_EQ(PIF_SRH_GetClassListCount(user_, &kept), 0);
    // The list can't become empty: the place at the centre lies within the radius and has the
    // category that is kept.
    ASSERT_GT(kept, 0u);
    EXPECT_LE(kept, around);
    std::vector<IS_SearchDataRecord> filtered(std::min<uint32_t>(kept, 7));
    ASSERT_EQ(PIF_SRH_NearbyGetPagedList(user_, 0, static_cast<uint32_t>(filtered.size()), filtered.data()), 0);
    for (const auto& r : filtered) EXPECT_EQ(r.category, page[0].category);

    // Picking the first place up on the map.
    uint32_t pick[3] = {static_cast<uint32_t>(page[0].x), static_cast<uint32_t>(page[0].y), 50};
    ASSERT_EQ(PIF_SRH_PickupSearch(user_, 4, pick), 0);
    ASSERT_TRUE(ModelEvents::Get().WaitFor(ME_SF_PICKUP_SEARCH_DONE));
    uint32_t picked = 0;
    ASSERT_EQ(PIF_SRH_PickupGetCount(user_, &picked), 0);
    ASSERT_GT(picked, 0u);
    IS_SearchDataRecord hit{};
    ASSERT_EQ(PIF_SRH_PickupGetList(user_, 0, 1, &hit), 0);
    // The pick-up reaches 50 m around the point; the extra metre allows for rounding.
    EXPECT_LE(MapData_Distance(page[0].x, page[0].y, hit.x, hit.y), 51.0);
}

}  // namespace
