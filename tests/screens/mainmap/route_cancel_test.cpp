// Cancel (or the back key) on the route calculation screen while the engine still works:
// the calculation stops and the main map guides nothing; a new destination cancelled while
// another route was guided leaves that route guided; both skins.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "Cell/Navi/Cell_RouteCalc.h"
#include "Lib/UILib_Common.h"
#include "Lib/UILib_AddrBook.h"
#include "Lib/UILib_Route.h"
#include "Lib/UILib_SearchMgr.h"
#include "Lib/UILib_View.h"
#include "Lib/UIListItem.h"
#include "Source/Proxy/UserData.h"
#include "Source/Proxy/UserGuide.h"
#include "platform/engines/RC.h"
#include "tests/screens/mainmap/MapFixture.h"

class RouteCancel : public MapFixture {
protected:
    bool Own(int32_t id) const override { return id == 53 || id == 32 || id == 44; }
    void TearDown() override {
        RC_Test_HoldCalculations(0);
        UILib_Common::Instance().SearchCategory = searchCategory_;
        MapFixture::TearDown();
    }
    const uint16_t searchCategory_ = UILib_Common::Instance().SearchCategory;
    // The trip set and its calculation started and held, the calculation screen over the map.
    void CalculateHeld() {
        ASSERT_TRUE(SetTrip(e2e::kHome, e2e::kOffice));
        RC_Test_HoldCalculations(1);
        ASSERT_EQ(UILib_Route::Instance().MultiRouteCalculate(), 0);
        Click(0x7000005);   // the function menu, from which the calculation screen opens
        ASSERT_EQ(TopCell(), 5);
        Click(kPushClick + 53);
        ASSERT_EQ(TopCell(), 53);
    }
};

TEST_P(RouteCancel, CancelStopsTheCalculationAndItsResultGuidesNothing) {
    ToMap(false);
    struct Case {
        const char* how;
        bool key;
    } cases[] = {{"cancel button", false}, {"back key", true}};
    for (const Case& c : cases) {
        CalculateHeld();
        const size_t from = ModelEventCount();
        if (c.key) {
            static_cast<CellNavi*>(Top())->OnBack(0, 0, 0);
            Click(kBackClick);
        } else {
            ASSERT_TRUE(Tap(RC_CANCEL)) << c.how;
        }
        ASSERT_TRUE(Reached(2)) << c.how;
        RC_Test_HoldCalculations(0);
        // A result the engine still sends would come now.
        EXPECT_LT(WaitModel(ME_SF_CALC_RESULT, from, std::chrono::seconds(2)), 0) << c.how;
        Pump();
        EXPECT_FALSE(UILib_Route::Instance().IsGuiding()) << c.how;
        // A notice the engine had sent before the stop, handed on only now.
        PostModel(ME_SF_CALC_RESULT);
        EXPECT_FALSE(UILib_Route::Instance().IsGuiding()) << c.how << ", late notice";
        EXPECT_TRUE(FormShown(FU_FORM)) << c.how;
    }
}

// Guided from home to the office, the driver opens a list or a place over the map, guides to
// one of its places and cancels on the calculation screen: the office is guided again.
TEST_P(RouteCancel, CancellingANewDestinationFromAListKeepsTheRouteGuided) {
    ToMap(false);
    HistoryEntry visited;
    std::memset(&visited, 0, sizeof visited);
    visited.values[0] = e2e::kOffice.x;
    visited.values[1] = e2e::kOffice.y;
    std::snprintf(visited.name, sizeof visited.name, "visited");
    ASSERT_EQ(PIF_DestHist_Add(&visited), 0);
    AddrBookEntry friendly;
    std::memset(&friendly, 0, sizeof friendly);
    friendly.kind = 1;
    friendly.x = friendly.x2 = e2e::kOffice.x;
    friendly.y = friendly.y2 = e2e::kOffice.y;
    std::snprintf(friendly.name, sizeof friendly.name, "friend");
    EDBS_EntryId entry;
    ASSERT_EQ(PIF_AddrBook_AddEntry(&friendly, &entry), 0);
    UIListItem office;
    office.name = "office";
    office.x = office.x2 = e2e::kOffice.x;
    office.y = office.y2 = e2e::kOffice.y;
    auto* book = static_cast<UILib_AddrBook*>(UILib_SearchMgr::Instance().GetLibrary(4));
    ASSERT_NE(book, nullptr);
    ASSERT_EQ(book->SetQuickPoint(0, office), 0);
    UILib_Common::Instance().SearchCategory = 0x2080;   // filling stations, of which the map has some
    const struct {
        const char* list;
        int32_t cell;
        uint32_t firstGuide;
        int rows;
    } cases[] = {
        {"category list", 28, 0x42000001, 5},    {"history list", 32, 0x3E000001, 6},
        {"address book", 31, 0x3C000001, 7},     {"address book editor", 43, 0x37000000, 6},
        {"history editor", 44, 0x39000000, 6},   {"quick points", 63, 0x55000003, 5},
        {"charging-station detail", 49, 0x48000007, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        ASSERT_TRUE(GuideTrip());
        UILib_Status::Instance().ShowOnMap = 0;
        UILib_View::Instance().SetBrowsePoint(office);   // the place a detail page shows
        Click(0x7000005);   // the function menu, from which the lists open
        ASSERT_EQ(TopCell(), 5);
        Click(kPushClick + static_cast<uint32_t>(c.cell));
        ASSERT_EQ(TopCell(), c.cell);
        ASSERT_TRUE(PumpUntil([&] { return Visible(c.firstGuide); })) << "no row to guide to";
        const size_t from = ModelEventCount();
        // The last row of the page that leads somewhere, far enough from the car for a route.
        for (int i = c.rows - 1; i >= 0 && TopCell() == c.cell; --i) {
            const uint32_t guide = c.firstGuide + static_cast<uint32_t>(i);
            if (Visible(guide) && Pressable(guide)) Tap(guide);
        }
        ASSERT_EQ(TopCell(), 53);
        ASSERT_GE(WaitModel(ME_SF_CALC_RESULT, from), 0);
        ASSERT_TRUE(Tap(RC_CANCEL));
        ASSERT_TRUE(Reached(2));
        EXPECT_TRUE(PumpUntil([] { return UILib_Route::Instance().IsGuiding(); })) << "the route guided before is lost";
        DEPointRec dest;
        std::memset(&dest, 0, sizeof dest);
        ASSERT_EQ(UILib_Route::Instance().GetRoutePoint(5, &dest), 0);
        EXPECT_EQ(dest.x, e2e::kOffice.x);
        EXPECT_EQ(dest.y, e2e::kOffice.y);
        UILib_Route::Instance().StopGuidance(0);
    }
}

MAP_BOTH_SKINS(RouteCancel);
