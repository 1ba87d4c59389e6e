// What the window presents, read back from it, against the capture of the composed screen:
// the map a screen moves to reaches the window although no screen update follows its frame
// (map browsing opened on a list row and stepped, a blocked area picked and sized, Cancel of
// the route calculation), and the handwriting pad shows its ink while the pen moves. Both
// skins, on the real engines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "Cell/Navi/Cell_RouteCalc.h"
#include "Lib/UILib_AddrBook.h"
#include "Lib/UILib_Route.h"
#include "Lib/UILib_SearchMgr.h"
#include "Lib/UILib_View.h"
#include "Lib/UIListItem.h"
#include "Source/Proxy/UserGuide.h"
#include "tests/screens/keyboards/KeyboardScreens.h"
#include "tests/screens/mainmap/MapFixture.h"
#include "tests/screens/window/WindowReadBack.h"

namespace {

// Drives screens through their cells and checks that the picture the window presents catches up
// with the composed screen. A map test captures the screen, makes one step, then turns the message
// loop until the capture has changed and the window agrees with it, so the capture has to come
// before the step. The pad test instead compares the window with an earlier reading of itself,
// pixel by pixel along a stroke. Both fixtures open the window after their base is set up and
// close it after the base is torn down.
constexpr uint32_t kPrev = 0x61000004, kNext = 0x61000005, kSelect = 0x62000000, kEnlarge = 0x2000005;
constexpr int32_t kOpener = 44;

// Fills both coordinate pairs with the same point; the other fields keep their defaults.
UIListItem Place(const char* name, e2e::Spot at) {
    UIListItem item;
    item.name = name;
    item.x = item.x2 = at.x;
    item.y = item.y2 = at.y;
    return item;
}

}  // namespace

class WindowMap : public MapFixture {
protected:
    // Names the two cells that the tests expect on top after their push clicks; any other id gives
    // false.
    bool Own(int32_t id) const override { return id == 3 || id == 53; }
    void SetUp() override {
        MapFixture::SetUp();
        // A failed ASSERT in the base leaves that function alone, so without this check the window
        // would be opened on a half-made harness.
        if (HasFatalFailure()) return;
        window_.Open();
    }
    void TearDown() override {
        MapFixture::TearDown();
        window_.Close();
    }
    void ExpectWindowShowsCapture(const char* after) {
        EXPECT_EQ(WindowReadBack::ShowsCapture(), "") << "after " << after;
    }
    // `before` must be captured ahead of the step. Taken after it, the capture might already show
    // the new map, and the wait would end in "the map did not change".
    void ExpectWindowShowsNewMap(const std::vector<unsigned char>& before, const char* after) {
        EXPECT_EQ(WindowReadBack::ShowsNewMap(before), "") << "after " << after;
    }
    WindowReadBack window_;
};

TEST_P(WindowMap, AListRowAndItsStepsShowTheirMapInTheWindow) {
    ToMap(false);
    ExpectWindowShowsCapture("the start");
    UILib_AddrBook& book = *dynamic_cast<UILib_AddrBook*>(UILib_SearchMgr::Instance().GetLibrary(4));
    // Halfway between home and office in x, level with the office in y. Each step needs a map of
    // its own, since a step onto an equal point would leave the capture as it was.
    const e2e::Spot between = {(e2e::kHome.x + e2e::kOffice.x) / 2, e2e::kOffice.y};
    ASSERT_EQ(book.AddEntry(Place("Alpha", e2e::kOffice), nullptr), 0);
    ASSERT_EQ(book.AddEntry(Place("Bravo", between), nullptr), 0);
    ASSERT_EQ(book.AddEntry(Place("Charlie", e2e::kHome), nullptr), 0);
    UILib_Status::Instance().SearchMode = UILib_AddrBook::MODE_LIST;
    UILib_SearchMgr::Instance().SetCurrentLibraryId(4);
    ASSERT_EQ(book.ResetAndFill(), 0);
    book.SetCurrentIndex(0);
    UIListItem row;
    ASSERT_EQ(book.GetItem(0, &row), 0);
    // The list's screen opens browsing on its row, as a tap on the row does.
    UILib_View::Instance().SetBrowsePoint(row);
    UILib_View::Instance().SetBrowseMode(7);
    ASSERT_TRUE(OpenCell(kOpener));
    std::vector<unsigned char> before = WindowReadBack::Capture();
    // kPushClick plus a cell number opens that cell from the opener: + 3 here, + 53 in the route
    // calculation test.
    Click(kPushClick + 3);
    ASSERT_EQ(TopCell(), 3);
    ExpectWindowShowsNewMap(before, "the row opened browsing");
    // From row 0 the steps lead to rows 1 and 2 and back to 1, so both directions are tried
    // without running off the list.
    for (const std::pair<uint32_t, const char*>& step :
         {std::make_pair(kNext, "next"), std::make_pair(kNext, "next again"), std::make_pair(kPrev, "previous")}) {
        before = WindowReadBack::Capture();
        ASSERT_TRUE(Tap(step.first)) << step.second;
        ExpectWindowShowsNewMap(before, step.second);
    }
}

TEST_P(WindowMap, APickedBlockedAreaAndItsSizeShowInTheWindow) {
    ToMap(false);
    UILib_Status::Instance().PickForBlockedArea = 1;
    UILib_View::Instance().SetBrowsePoint(Place("Office", e2e::kOffice));
    UILib_View::Instance().SetBrowseMode(8);
    ASSERT_TRUE(OpenCell(kOpener));
    std::vector<unsigned char> before = WindowReadBack::Capture();
    Click(kPushClick + 3);
    ASSERT_EQ(TopCell(), 3);
    ExpectWindowShowsNewMap(before, "browsing for the area's centre");
    for (const std::pair<uint32_t, const char*>& step :
         {std::make_pair(kSelect, "the centre picked"), std::make_pair(kEnlarge, "the area enlarged")}) {
        before = WindowReadBack::Capture();
        ASSERT_TRUE(Tap(step.first)) << step.second;
        ExpectWindowShowsNewMap(before, step.second);
    }
}

TEST_P(WindowMap, CancelOnTheRouteCalculationShowsTheMainMapInTheWindow) {
    ToMap(false);
    ASSERT_TRUE(SetTrip(e2e::kHome, e2e::kOffice));
    // Noted before the calculation starts, so a result that arrives while the menus are being
    // clicked still counts for the wait below.
    const size_t from = ModelEventCount();
    ASSERT_EQ(UILib_Route::Instance().MultiRouteCalculate(), 0);
    Click(0x7000005);   // the function menu, from which the calculation screen opens
    Click(kPushClick + 53);
    ASSERT_EQ(TopCell(), 53);
    ASSERT_GE(WaitModel(ME_SF_CALC_RESULT, from), 0);
    Pump();
    ExpectWindowShowsCapture("the calculation's routes");
    // Taken once the window has shown the routes, so the main map has to replace that picture.
    const std::vector<unsigned char> before = WindowReadBack::Capture();
    ASSERT_TRUE(Tap(RC_CANCEL));
    ASSERT_TRUE(Reached(2));
    ExpectWindowShowsNewMap(before, "cancel");
}

MAP_BOTH_SKINS(WindowMap);

class WindowPad : public KeyboardScreens {
protected:
    void SetUp() override {
        KeyboardScreens::SetUp();
        if (HasFatalFailure()) return;
        window_.Open();
    }
    void TearDown() override {
        KeyboardScreens::TearDown();
        window_.Close();
    }
    WindowReadBack window_;
};

TEST_P(WindowPad, InkShowsWhileThePenMoves) {
    UILib_KeyBoard::Instance().SetInputMode(0);
    ASSERT_TRUE(Open(12));
    constexpr uint32_t kPad = 0x32000004;
    UIComponent* pad = Control(kPad);
    ASSERT_NE(pad, nullptr);
    // The pad must be fully presented before `before` is read, or late drawing would be counted as
    // ink.
    ASSERT_EQ(WindowReadBack::ShowsCapture(), "");
    const std::vector<uint16_t> before = WindowReadBack::Window();
    int w = 0, h = 0;
    GFX_GetScreenSize(&w, &h);
    // A stroke across the middle of the pad, the finger still down.
    const int y = pad->GetTop() + pad->GetHeight() / 2;
    // With a pad 300 wide at left 100, the stroke runs from 160 to 340.
    const int x0 = pad->GetLeft() + pad->GetWidth() / 5, x1 = pad->GetLeft() + pad->GetWidth() * 4 / 5;
    PenDown(x0, y);
    // The moves go in steps of 8 and may stop up to 7 pixels short of x1: from 160 the last one is
    // at 336, not 340.
    for (int x = x0 + 8; x <= x1; x += 8) PenMove(x, y);
    // A single turn on purpose: a waiting loop would also accept ink that comes late.
    WindowReadBack::Turn();
    const std::vector<uint16_t> writing = WindowReadBack::Window();
    // Window() returns no pixels when the reading fails, so the size is checked before indexing.
    ASSERT_EQ(writing.size(), static_cast<size_t>(w) * h);
    int inked = 0, along = 0;
    // Ends 8 pixels before x1 because the last move may fall short of it. From 160 to 332 that is
    // 173 pixels, of which more than 155 must have changed.
    for (int x = x0; x <= x1 - 8; ++x, ++along)
        if (writing[static_cast<size_t>(y) * w + x] != before[static_cast<size_t>(y) * w + x]) ++inked;
    EXPECT_GT(inked, along * 9 / 10) << "ink on " << inked << " of " << along << " pixels under the pen";
    EXPECT_EQ(WindowReadBack::Differences(), "") << "the capture shows what the window shows";
    PenUp(x1, y);
    EXPECT_EQ(WindowReadBack::ShowsCapture(), "") << "after the pen up";
}

NAVI_BOTH_SKINS(WindowPad);
