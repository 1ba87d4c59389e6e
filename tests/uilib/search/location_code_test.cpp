// The location-code search: a map code made from a demo place decodes to a one-row list at
// that place.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "Lib/UILib_SearchLocationCode.h"
#include "Source/Proxy/View.h"
#include "platform/engines/MapData.h"
#include "platform/gfx/GFX.h"
#include "platform/vkl/VKL.h"
#include "tests/uilib/search/SearchTestEnv.h"

namespace {

// The main map view exists, as it does under the map-code screen.
class LocationCodeTest : public SearchTest {
protected:
    void SetUp() override {
        SearchTest::SetUp();
        surface_ = GFX_CreateSurface(0, 0, 800, 480, 0);
        ASSERT_NE(surface_, nullptr);
        ASSERT_EQ(PIF_VIEW_CreateView(0, surface_), 0);
    }
    void TearDown() override {
        if (surface_) {
            PIF_VIEW_DeleteView(0);
            GFX_DestroySurface(surface_);
        }
        SearchTest::TearDown();
    }
    static std::string Code(int32_t x, int32_t y) {
        char code[15] = {};
        EXPECT_EQ(VKL_SMI_KVT_GPSID_Encode_Location(x, y, code, sizeof code), 0);
        return code;
    }
    // A place halfway along the first stretch of the street at the demo trip's start (nearer
    // to a bend of a crossing street than to either end of its own), and the street's name as
    // the map has it.
    static void StreetPlace(e2e::Spot* place, std::string* name) {
        MapDataSnap snap{};
        ASSERT_EQ(MapData_SnapToRoad(e2e::kHome.x, e2e::kHome.y, &snap), 0);
        const MapDataPoint* points = nullptr;
        uint32_t count = 0;
        ASSERT_EQ(MapData_GetLinkShape(snap.link, &points, &count), 0);
        ASSERT_GE(count, 2u);
        *place = {points[0].x + (points[1].x - points[0].x) / 2, points[0].y + (points[1].y - points[0].y) / 2};
        char text[128] = {};
        ASSERT_EQ(MapData_GetLinkName(snap.link, text, sizeof text), 0);
        ASSERT_NE(text[0], 0);
        *name = text;
    }

    GFX_Surface* surface_ = nullptr;
};

TEST_F(LocationCodeTest, ACodeOfADemoPlaceGivesOneRowThereNamedByItsStreet) {
    e2e::Spot place{};
    std::string street;
    ASSERT_NO_FATAL_FAILURE(StreetPlace(&place, &street));
    auto* lib = Library<UILib_SearchLocationCode>(17);
    std::string code = Code(place.x, place.y);
    lib->SetCode(code.c_str());
    lib->SetPager(0);
    ASSERT_EQ(lib->ResetAndFill(), 0);
    EXPECT_FALSE(lib->IsDeferredPending());
    EXPECT_EQ(lib->GetTotal(), 1);
    UIListItem row, again;
    ASSERT_EQ(lib->GetItem(0, &row), 0);
    ASSERT_EQ(lib->GetItem(7, &again), 0);   // any index: the same row
    EXPECT_EQ(again.name, row.name);
    EXPECT_EQ(again.x, row.x);
    // The code's cell (640 map units a side) holds the place.
    EXPECT_LE(std::abs(row.x - place.x), 640);
    EXPECT_LE(std::abs(row.y - place.y), 640);
    EXPECT_EQ(row.x2, row.x);
    EXPECT_EQ(row.y2, row.y);
    EXPECT_EQ(std::string(row.name.c_str()), street);   // the name's text, not its length
    EXPECT_EQ(row.extraWord, 0u);   // the map view's texts carry no value for it
    // The same code twice is kept once, at the front.
    std::string other = Code(place.x + 1280, place.y);
    lib->SetCode(other.c_str());
    ASSERT_EQ(lib->GetItem(0, &row), 0);
    lib->SetCode(code.c_str());
    ASSERT_EQ(lib->GetItem(0, &row), 0);
    ASSERT_EQ(UILib_SearchBase::GetStateNameCount(), 2);
    EXPECT_EQ(std::string(UILib_SearchBase::GetStateName(0).c_str()), code);
    EXPECT_EQ(std::string(UILib_SearchBase::GetStateName(1).c_str()), other);
}

// None of them joins the recent codes, which keep the code found before.
TEST_F(LocationCodeTest, BadCodesAndPlacesOffTheMapGiveNoRowAndAreNotRemembered) {
    auto* lib = Library<UILib_SearchLocationCode>(17);
    UILib_SearchBase::ClearSearchHistory();
    e2e::Spot place{};
    std::string street;
    ASSERT_NO_FATAL_FAILURE(StreetPlace(&place, &street));
    const std::string good = Code(place.x, place.y);
    lib->SetCode(good.c_str());
    UIListItem found;
    ASSERT_EQ(lib->GetItem(0, &found), 0);
    for (const char* bad : {"", "ABC", "!!!!!!!!!", "0123456789"}) {
        lib->SetCode(bad);
        UIListItem row;
        EXPECT_EQ(lib->GetItem(0, &row), -1) << bad;
    }
    // A valid code a degree south-west of the demo city: the map view knows no place there.
    const std::string far = Code(e2e::kHome.x - 2560 * 3600, e2e::kHome.y - 2560 * 3600);
    lib->SetCode(far.c_str());
    UIListItem row;
    EXPECT_EQ(lib->GetItem(0, &row), -1);
    EXPECT_NE(row.x, 0);   // decoded before the failing step
    ASSERT_EQ(UILib_SearchBase::GetStateNameCount(), 1);
    EXPECT_EQ(std::string(UILib_SearchBase::GetStateName(0).c_str()), good);
}

TEST_F(LocationCodeTest, ACodeOnAnUnnamedRoadNamesTheRowAsSuch) {
    // Halfway along a link without a name: no other road is nearer.
    const MapDataGraph* graph = MapData_GetGraph();
    ASSERT_NE(graph, nullptr);
    e2e::Spot place{};
    bool found = false;
    for (uint32_t link = 0; link < graph->linkCount && !found; ++link) {
        const MapDataPoint* points = nullptr;
        uint32_t count = 0;
        char text[128] = {};
        if (MapData_GetLinkShape(link, &points, &count) != 0 || count != 2) continue;
        if (MapData_GetLinkName(link, text, sizeof text) != 0 || text[0] != 0) continue;
        place = {points[0].x + (points[1].x - points[0].x) / 2, points[0].y + (points[1].y - points[0].y) / 2};
        found = true;
    }
    ASSERT_TRUE(found) << "the demo map has unnamed links";
    auto* lib = Library<UILib_SearchLocationCode>(17);
    lib->SetCode(Code(place.x, place.y).c_str());
    UIListItem row;
    ASSERT_EQ(lib->GetItem(0, &row), 0);
    EXPECT_STREQ(row.name.c_str(), "\xCE\xDE\xC3\xFB\xB5\xC0\xC2\xB7");   // "no-name road"
}

}  // namespace
