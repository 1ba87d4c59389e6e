// The route menu through taps, in both skins: without a route, and on the booted service
// with a calculated and a guided route.
#include <gtest/gtest.h>

#include <string>

#include "Cell/Base/CellFW.h"
#include "Cell/Navi/Cell_RouteMenu.h"
#include "Form/Components/Button.h"
#include "Lib/UILib_KeyBoard.h"
#include "Lib/UILib_Route.h"
#include "Lib/UILib_SearchBase.h"
#include "Lib/UILib_SearchMgr.h"
#include "Lib/UILib_Status.h"
#include "tests/screens/harness/JourneyHarness.h"
#include "tests/screens/navi/NaviScreens.h"

namespace {

// Opens the route menu as screen 52, taps its controls by id and checks texts, icons, the top
// screen and the state left in the shared status, route and keyboard singletons. Whatever the menu
// depends on is set in those singletons before it is opened. One fixture works with screens put in
// place of the neighbours, so a tap is judged by the number of the screen it leads to. The other
// first has the service calculate a trip, then starts, changes and stops guidance from the menu.
constexpr uint32_t kConfirm = 0x13000001, kCancel = 0x13000002;
// The eight items take 0x1b000002 to 0x1b000009; kItem + 7, the save item, is the last one before
// 0x1b00000a.
constexpr uint32_t kItem = 0x1b000002;   // + item number − 1

constexpr uint32_t kGoBack = KeyboardStandIn::GO_BACK;

// A missing control or one that is no button gives -1, which matches none of the expected icons,
// so the check fails instead of crashing.
int32_t Icon(UIComponent* c) { return c && c->AsButton() ? c->AsButton()->GetIcon() : -1; }
bool Selected(UIComponent* c) { return c && c->AsButton() && c->AsButton()->IsSelected(); }

}  // namespace

class RouteMenu : public NaviScreens {
protected:
    void SetUp() override {
        NaviScreens::SetUp();
        StandIns({2, 53, 56, 57});
        // Nothing is typed in these tests: they put the text into UILib_KeyBoard themselves and
        // post kGoBack to return.
        KeyboardStandIns();
    }
};

NAVI_BOTH_SKINS(RouteMenu);

TEST_P(RouteMenu, WithoutARouteOnlyTheAlwaysItemsCanBePressed) {
    UILib_Status::Instance().RouteReady = 0;
    ASSERT_TRUE(OpenCell(52));
    ASSERT_TRUE(FormShown(27));
    EXPECT_EQ(Text(0x1b00000a), Gbk(333));
    EXPECT_EQ(Text(0x1b000001), Gbk(47));
    EXPECT_EQ(Text(0x1b000000), Gbk(48));
    // The three arrays run in parallel by item index: i = 2 is the route type item with text 338,
    // icon 78 and enabled. The text ids do not rise steadily, as 343 stands between 339 and 340.
    const int32_t texts[] = {334, 337, 338, 339, 343, 340, 341, 342};
    const int32_t icons[] = {113, 100, 78, 95, 99, 80, 81, 102};
    const bool enabled[] = {false, false, true, false, false, true, true, true};
    for (uint32_t i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Text(kItem + i), Gbk(texts[i]));
        EXPECT_EQ(Icon(Control(kItem + i)), icons[i]);
        EXPECT_EQ(Pressable(kItem + i), enabled[i]);
    }
    ASSERT_TRUE(Tap(0x1b000000));
    EXPECT_EQ(TopCell(), 2);
}

TEST_P(RouteMenu, DeleteAsksAndLeavesForTheMapOnlyOnConfirm) {
    ASSERT_TRUE(OpenCell(52));
    ASSERT_TRUE(Tap(kItem + 5));
    EXPECT_EQ(CellFW::GetMessageTextId(2), 19u);
    ASSERT_TRUE(Tap(kCancel));
    EXPECT_EQ(TopCell(), 52);
    // Asking a second time after Cancel shows that the refused question left the item usable.
    ASSERT_TRUE(Tap(kItem + 5));
    ASSERT_TRUE(Tap(kConfirm));
    EXPECT_EQ(TopCell(), 2);
}

TEST_P(RouteMenu, TheRouteTypePopupMarksTheTypeAndTheSameTypeOnlyClosesIt) {
    UILib_Status& status = UILib_Status::Instance();
    // The last digit of a popup control is its type, so type 2 must mark 0x4c000002. The texts
    // follow the same count, 360 for type 0 up to 363 for type 3.
    status.SetCalcCondition(2);
    ASSERT_TRUE(OpenCell(52));
    ASSERT_TRUE(Tap(kItem + 2));
    ASSERT_TRUE(FormShown(76));
    EXPECT_EQ(Text(0x4c000000), Gbk(360));
    EXPECT_EQ(Text(0x4c000003), Gbk(363));
    EXPECT_TRUE(Selected(Control(0x4c000002)));
    EXPECT_FALSE(Selected(Control(0x4c000000)));
    ASSERT_TRUE(Tap(0x4c000002));
    EXPECT_FALSE(FormShown(76));
    EXPECT_EQ(status.GetCalcCondition(), 2);
    EXPECT_EQ(TopCell(), 52);
    // Without a destination another type is stored but nothing is calculated.
    ASSERT_TRUE(Tap(kItem + 2));
    ASSERT_TRUE(Tap(0x4c000000));
    EXPECT_EQ(status.GetCalcCondition(), 0);
    EXPECT_EQ(TopCell(), 52);
    ASSERT_TRUE(Tap(kItem + 2));
    // This control picks no type; it has to close the popup by itself.
    ASSERT_TRUE(Tap(0x4c000009));
    EXPECT_FALSE(FormShown(76));
}

uint32_t SavedRouteCount() {
    uint32_t n = 0;
    UILib_SearchMgr::Instance().GetLibrary(Cell_RouteMenu::SAVED_ROUTES)->GetTotalCount(&n);
    return n;
}

TEST_P(RouteMenu, SaveOpensTheKeyboardAndTheTypedNameIsSavedOnReturn) {
    // Text another screen left in the keyboard is not taken for a route name.
    UILib_KeyBoard::Instance().SetInputText("Left over");
    ASSERT_TRUE(OpenCell(52));
    // No notice and no saved route after opening: the leftover text was ignored.
    EXPECT_EQ(CellFW::GetMessageTextId(0), 0u);
    EXPECT_EQ(SavedRouteCount(), 0u);
    UILib_KeyBoard::Instance().ClearInputText();
    ASSERT_TRUE(Tap(kItem + 7));
    // The keyboard screen depends on the input mode, so mode 0 gives screen 12 and mode 1 gives
    // 13.
    EXPECT_EQ(TopCell(), 12 + UILib_KeyBoard::Instance().GetInputMode());
    UILib_Status& status = UILib_Status::Instance();
    // Both values are 1 while the keyboard is open for a route name and must be 0 again after the
    // return.
    EXPECT_EQ(status.RoutePlanState, 1);
    EXPECT_EQ(status.EditMode, 1);
    UILib_KeyBoard::Instance().SetInputText("Work");
    PostUI(kGoBack);
    EXPECT_EQ(TopCell(), 52);
    EXPECT_EQ(status.RoutePlanState, 0);
    EXPECT_EQ(status.EditMode, 0);
    // The name is cleared once saved. The second save below relies on this, since it returns
    // without setting a text.
    EXPECT_TRUE(UILib_KeyBoard::Instance().GetInputText().empty());
    EXPECT_EQ(CellFW::GetMessageTextId(0), 30u);
    EXPECT_EQ(SavedRouteCount(), 1u);
    // An empty name saves nothing and says nothing.
    Tick(1000);
    // A second has passed by now, so that the 0 expected on channel 0 is not confused with notice
    // 30 of the first save.
    ASSERT_TRUE(Tap(kItem + 7));
    PostUI(kGoBack);
    EXPECT_EQ(TopCell(), 52);
    EXPECT_EQ(CellFW::GetMessageTextId(0), 0u);
    EXPECT_EQ(SavedRouteCount(), 1u);
}

TEST_P(RouteMenu, WithTenSavedRoutesSaveSaysTheStoreIsFull) {
    UILib_Route& route = UILib_Route::Instance();
    for (int i = 0; i < 10; ++i) {
        UIString name = ("Route " + std::to_string(i)).c_str();
        route.SaveAsSavedRoute(name);
    }
    // Stops here unless the store began empty and took all ten names, as the full store is the
    // precondition of the rest.
    ASSERT_EQ(SavedRouteCount(), 10u);
    ASSERT_TRUE(OpenCell(52));
    ASSERT_TRUE(Tap(kItem + 7));
    EXPECT_EQ(TopCell(), 52);
    EXPECT_EQ(CellFW::GetMessageTextId(0), 369u);
}

TEST_P(RouteMenu, AnArrivalNoticeGoesOnDownTheStack) {
    ASSERT_TRUE(OpenCell(52));
    Cell* menu = Top();
    // Called directly to see the return value: 1 lets the event go on to the screens below, 0 ends
    // it here.
    EXPECT_EQ(menu->OnEvent(0x20001, 0, 0), 1);
    EXPECT_EQ(menu->OnEvent(0x20002, 0, 0), 0);
}

class RouteMenuJourney : public InBothSkins<JourneyHarness> {
protected:
    void SetUp() override {
        InBothSkins<JourneyHarness>::SetUp();
        StandIns({2, 53, 56, 57});
    }
};

NAVI_BOTH_SKINS(RouteMenuJourney);

TEST_P(RouteMenuJourney, ACalculatedRouteIsGuidedFromTheMenu) {
    ASSERT_TRUE(CalculateTrip());
    // The route calculation screen keeps the first alternative.
    ASSERT_EQ(UILib_Route::Instance().SelectMultiRoute(0), 0);
    ASSERT_EQ(UILib_Route::Instance().SelectCourseID(0, 1), 0);
    // Set by hand because screen 53 is replaced here. With 0, the first item could not be pressed.
    UILib_Status::Instance().RouteReady = 1;
    ASSERT_TRUE(OpenCell(52));
    EXPECT_TRUE(Pressable(kItem));
    EXPECT_EQ(Text(kItem), Gbk(334));
    EXPECT_FALSE(Pressable(kItem + 1));   // road list only while guiding
    EXPECT_FALSE(Pressable(kItem + 3));   // one destination
    EXPECT_TRUE(Pressable(kItem + 4));    // browse
    ASSERT_TRUE(Tap(kItem));
    EXPECT_EQ(TopCell(), 2);
    EXPECT_TRUE(UILib_Route::Instance().IsGuiding());
    EXPECT_EQ(UILib_Status::Instance().GuideJustStarted, 1);
    EXPECT_GT(UILib_Status::Instance().RouteTotal, 0);

    ASSERT_TRUE(OpenCell(52));
    // The same control now offers the opposite action: text 335 and icon 114 instead of 334 and
    // 113, and the next tap on it stops the guidance.
    EXPECT_EQ(Text(kItem), Gbk(335));
    EXPECT_EQ(Icon(Control(kItem)), 114);
    EXPECT_TRUE(Pressable(kItem + 1));
    ASSERT_TRUE(Tap(kItem + 1));
    EXPECT_EQ(TopCell(), 57);
    ASSERT_TRUE(OpenCell(52));
    ASSERT_TRUE(Tap(kItem));   // stop
    EXPECT_EQ(TopCell(), 2);
    EXPECT_FALSE(UILib_Route::Instance().IsGuiding());
}

TEST_P(RouteMenuJourney, ANewRouteTypeWithoutGuidanceOpensTheCalculation) {
    ASSERT_TRUE(CalculateTrip());
    UILib_Status& status = UILib_Status::Instance();
    // Starting from type 0 makes type 3 a real change; choosing the current type would just close
    // the popup.
    status.SetCalcCondition(0);
    ASSERT_TRUE(OpenCell(52));
    ASSERT_TRUE(Tap(kItem + 2));
    ASSERT_TRUE(Tap(0x4c000003));
    EXPECT_EQ(status.GetCalcCondition(), 3);
    EXPECT_EQ(status.CommitMode, 1);
    EXPECT_EQ(TopCell(), 53);
}

TEST_P(RouteMenuJourney, ANewRouteTypeWhileGuidingRecalculatesInPlace) {
    ASSERT_TRUE(FeedGps(e2e::kHome));
    ASSERT_TRUE(GuideTrip());
    UILib_Status& status = UILib_Status::Instance();
    status.SetCalcCondition(0);
    ASSERT_TRUE(OpenCell(52));
    // Taken after GuideTrip, so the wait below cannot be satisfied by the result of that first
    // calculation.
    const size_t from = ModelEventCount();
    ASSERT_TRUE(Tap(kItem + 2));
    ASSERT_TRUE(Tap(0x4c000003));
    // Mode 2 belongs to the recalculation during guidance; without guidance the same tap leaves
    // mode 1 and opens screen 53.
    EXPECT_EQ(status.CommitMode, 2);
    ASSERT_GE(WaitModel(ME_SF_CALC_RESULT, from), 0);
    ASSERT_TRUE(PumpUntil([&] { return TopCell() == 2; }));
    EXPECT_EQ(status.GetCalcCondition(), 3);
    EXPECT_TRUE(UILib_Route::Instance().IsGuiding());
    EXPECT_EQ(CellFW::GetMessageTextId(1), 0u);   // the calculating notice is closed
    // 106 is the notice the route plan shows when a calculation gets no result in time.
    EXPECT_NE(CellFW::GetMessageTextId(0), 106u);
}
