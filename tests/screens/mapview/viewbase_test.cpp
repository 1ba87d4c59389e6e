// The map-view base on the real view service: zoom buttons and their limits, the
// scale menu, the display-mode cycle, tap-to-centre and held scrolling.
#include <gtest/gtest.h>

#include <filesystem>

#include "Cell/Base/Cell_ViewBase.h"
#include "Form/Components/Button.h"
#include "Form/Components/UIComponent.h"
#include "Lib/GpsLog.h"
#include "Lib/UILib_View.h"
#include "Lib/UIText.h"
#include "tests/screens/harness/JourneyHarness.h"

namespace {

constexpr uint32_t kMapArea = 0x6000027;
constexpr uint32_t kZoomIn = 0x10000001, kZoomOut = 0x10000003, kScaleLabel = 0x10000002, kModeButton = 0x10000000;
uint32_t g_lastPen = 0;

// A map screen as the map screens use the base: form 6 with the zoom panel, its map
// area's pens and the two pen timers routed to the base.
class MapScreen : public Cell_ViewBase {
public:
    MapScreen() { DisplayModeAllowed = 1; }
    int OnCreate(int32_t) override { return AttachForm(6); }
    int OnShow(int32_t) override {
        UILib_View::Instance().ChangeViewMode(1);
        UILib_View::Instance().SetCurrentView(0);
        ShowForm(6, 301, 0);
        ShowZoomPanel(0);
        return 0;
    }
    int OnHide(int32_t) override {
        CloseZoomPanel();
        HideForm(6, 0);
        return 0;
    }
    int OnDestroy(int32_t) override { return DetachForm(); }
    int OnEvent(uint32_t id, uint32_t p1, uint32_t p2) override {
        if (id == 0x42801 && p1 == kMapArea) return g_lastPen = p2, OnMapPenDown(id, p1, p2);
        if (id == 0x4a801 && p1 == kMapArea) return OnMapPenUp(id, p1, p2);
        if (id == VIEWBASE_PEN_MOVE) return OnMapPenMove(id, p1, p2);
        if (id == VIEWBASE_LONG_PRESS_TIMER) return OnLongPress();
        if (id == VIEWBASE_SCROLL_TIMER) return OnScrollTimer();
        return Cell_ViewBase::OnEvent(id, p1, p2);
    }
    VKL_MapPos Centre() const { return MapCentre; }
    uint8_t PanelLaidOnTop() const { return MainPanelHere; }
};

UILib_View& View() { return UILib_View::Instance(); }

std::string TextOf(int32_t id) {
    UIString t;
    return UIText::GetText(t, id).c_str();
}

}  // namespace

class MapViewBase : public JourneyHarness {
protected:
    MapViewBase() { bootOnSetUp_ = false; }
    void SetUp() override {
        JourneyHarness::SetUp();
        if (HasFatalFailure()) return;
        // The view's scale table is the program folder's data item 2.
        std::filesystem::copy_file(NAVI_TEST_ROOT "/Data/Item2.dat", Home() + "/Data/Item2.dat");
        Boot();
        Cell_ViewBase::ForgetPanels();
        ASSERT_EQ(View().CreateViews(), 0);
        UseCell(2, [] { return static_cast<Cell*>(new MapScreen); });
        ASSERT_TRUE(FeedGps(e2e::kHome));
        ASSERT_TRUE(OpenCell(2));
    }
    void TearDown() override {
        Cell_ViewBase::ForgetPanels();
        JourneyHarness::TearDown();
    }
    MapScreen& screen() { return *static_cast<MapScreen*>(Top()); }
    void Level(int32_t level) {
        ASSERT_EQ(View().SetScaleLevelAndMode(level), 0);
        screen().RefreshZoomPanel();
        Pump();
    }
    // While the zoom's touch lock holds, a tap reaches no control: the scale
    // label's menu does not open.
    bool TouchLocked() {
        Tap(kScaleLabel);
        const bool opened = FormShown(95);
        if (opened) screen().HideScaleMenuA();
        Pump();
        return !opened;
    }
    // A click as the form hands it on, also on a button that cannot be pressed.
    void Click(uint32_t control) {
        screen().OnEvent(0x4a801, control, 0);
        Pump();
    }
    // A point of the map area near the vehicle, where the small map has data.
    void PenPoint(int* x, int* y) {
        UIComponent* map = Control(kMapArea);
        ASSERT_NE(map, nullptr);
        *x = map->GetLeft() + map->GetWidth() / 2 - 40;
        *y = map->GetTop() + map->GetHeight() / 2 - 20;
    }
    // The zoom's touch lock ends with the view's scale notice or after 5 s.
    bool Settled() {
        Tick(5000);
        return !TouchLocked();
    }
};

TEST_F(MapViewBase, ZoomButtonsStepTheScaleAndStopAtTheFinestAndCoarsestLevel) {
    ASSERT_TRUE(FormShown(16));
    Level(10);
    ASSERT_TRUE(Tap(kZoomIn));
    EXPECT_LT(View().GetScaleLevel(), 10);
    ASSERT_TRUE(Settled());
    ASSERT_TRUE(Tap(kZoomOut));
    ASSERT_TRUE(Settled());
    EXPECT_EQ(View().GetScaleLevel(), 10);

    Level(2);
    EXPECT_FALSE(Pressable(kZoomIn));
    Click(kZoomIn);   // even a click that gets through does not zoom
    EXPECT_EQ(View().GetScaleLevel(), 2);
    EXPECT_FALSE(TouchLocked());

    Level(39);
    EXPECT_FALSE(Pressable(kZoomOut));
    EXPECT_TRUE(Pressable(kZoomIn));
    Click(kZoomOut);
    EXPECT_EQ(View().GetScaleLevel(), 39);
}

// The step is not animated and no scale notice follows it: the touch lock and the
// highlight end with the step, and the next tap zooms at once.
TEST_F(MapViewBase, AZoomTapLeavesTheNextTouchFreeOnceItsStepIsDone) {
    Level(10);
    Click(kZoomIn);
    EXPECT_FALSE(TouchLocked());
    UIComponent* in = Control(kZoomIn);
    ASSERT_TRUE(in && in->AsButton());
    EXPECT_FALSE(in->AsButton()->IsSelected());
    const int32_t once = View().GetScaleLevel();
    EXPECT_LT(once, 10);
    ASSERT_TRUE(Tap(kZoomIn));   // 200 ms later, well within the old 5 s
    EXPECT_LT(View().GetScaleLevel(), once);
    ASSERT_TRUE(Tap(kZoomOut));
    ASSERT_TRUE(Tap(kZoomOut));
    EXPECT_EQ(View().GetScaleLevel(), 10);
}

TEST_F(MapViewBase, TheScaleMenuOffersFourPresetsAndTheCoarseOnesAlwaysApply) {
    Level(10);
    ASSERT_TRUE(Tap(kScaleLabel));
    ASSERT_TRUE(FormShown(95));
    EXPECT_EQ(Text(0x5F000000), TextOf(92));
    EXPECT_EQ(Text(0x5F000003), TextOf(95));
    ASSERT_TRUE(Tap(0x5F000002));
    EXPECT_FALSE(FormShown(95));
    EXPECT_EQ(View().GetScaleLevel(), 31);
    ASSERT_TRUE(Tap(kScaleLabel));
    ASSERT_TRUE(Tap(0x5F000003));
    EXPECT_EQ(View().GetScaleLevel(), 39);
    ASSERT_TRUE(Tap(kScaleLabel));
    ASSERT_TRUE(Tap(0x5F000009));
    EXPECT_FALSE(FormShown(95));
    EXPECT_EQ(View().GetScaleLevel(), 39);
}

TEST_F(MapViewBase, TheDisplayModeButtonCyclesNorthUpHeadingUpAnd3D) {
    Level(10);
    ASSERT_EQ(View().SetDisplayModeOf(UILib_View::NO_ENTRY, 1), 0);
    screen().RefreshZoomPanel();
    for (int32_t expected : {2, 3, 1}) {
        ASSERT_TRUE(Tap(kModeButton));
        EXPECT_EQ(View().GetDisplayModeOf(UILib_View::NO_ENTRY), expected);
    }
}

TEST_F(MapViewBase, ATapCentresTheMapAndAHeldPenScrollsUntilLifted) {
    Level(4);
    int x = 0, y = 0;
    ASSERT_NO_FATAL_FAILURE(PenPoint(&x, &y));
    VKL_MapPos expected = {0, 0};
    ASSERT_EQ(View().ScreenToMap(x, y, &expected), 0);
    TapAt(x, y);
    EXPECT_EQ(g_lastPen, static_cast<uint32_t>(y) << 16 | static_cast<uint32_t>(x));
    ASSERT_TRUE(PumpUntil([&] { return screen().GetScrollState() == 0; }));
    VKL_MapPos centre = {0, 0};
    ASSERT_EQ(View().GetCenter(&centre), 0);
    EXPECT_NEAR(centre.longitude, expected.longitude, 2560);
    EXPECT_NEAR(centre.latitude, expected.latitude, 2560);

    PenDown(x, y);
    Tick(400);
    EXPECT_EQ(screen().GetScrollState(), 1u);
    Tick(200);
    EXPECT_EQ(screen().GetScrollState(), 2u);
    PenMove(x + 5, y + 5);   // under 11 px: no new aim
    PenUp(x + 5, y + 5);
    // The view's stop is answered from its own thread.
    EXPECT_TRUE(PumpUntil([&] { return screen().GetScrollState() == 0 && View().IsScrolling() == 0; }));
}

// The view moving by itself (a centring) when the pen goes down: the pen is still taken,
// held it scrolls. A moving notice without a pen left the base in its scrolling state, and
// the next pen down was ignored.
TEST_F(MapViewBase, APenDownWhileTheMapMovesByItselfIsHeldToScroll) {
    Level(4);
    int x = 0, y = 0;
    ASSERT_NO_FATAL_FAILURE(PenPoint(&x, &y));
    ASSERT_EQ(View().ScrollStart(x + 60, y + 30, 1, 0), 0);
    ASSERT_TRUE(PumpUntil([&] { return View().IsScrolling() == 1; }));
    screen().OnEvent(0x3014E, 0, 0);   // the view's moving notice, also if its own is still on the way
    Pump();
    EXPECT_EQ(screen().GetScrollState(), 0u) << "a motion of the view's own is no held pen";

    PenDown(x, y);
    EXPECT_EQ(screen().GetScrollState(), 1u);
    ASSERT_EQ(View().ScrollStop(0), 0);
    ASSERT_TRUE(PumpUntil([&] { return View().IsScrolling() == 0; }));
    VKL_MapPos before = {0, 0}, now = {0, 0};
    ASSERT_EQ(View().GetCenter(&before), 0);
    Tick(600);
    EXPECT_EQ(screen().GetScrollState(), 2u);
    EXPECT_TRUE(PumpUntil([&] {
        return View().GetCenter(&now) == 0 && (now.longitude != before.longitude || now.latitude != before.latitude);
    }))
        << "the held pen scrolls the map";
    PenUp(x, y);
    EXPECT_TRUE(PumpUntil([&] { return screen().GetScrollState() == 0 && View().IsScrolling() == 0; }));
}

// A held pen's scroll that a notice of the view not moving overtakes (sent before the
// scroll's first frame) goes on as the pen's: its up stops the view, it is not a tap.
TEST_F(MapViewBase, ALateNoticeOfTheStillViewDoesNotEndAHeldPensScroll) {
    Level(4);
    int x = 0, y = 0;
    ASSERT_NO_FATAL_FAILURE(PenPoint(&x, &y));
    PenDown(x, y);
    Tick(600);
    ASSERT_EQ(screen().GetScrollState(), 2u);
    ASSERT_TRUE(PumpUntil([&] { return View().IsScrolling() == 1; }));
    // The view still, as it was when the late notice was sent.
    ASSERT_EQ(View().ScrollStop(0), 0);
    ASSERT_TRUE(PumpUntil([&] { return View().IsScrolling() == 0; }));
    screen().OnEvent(0x3014E, 0, 0);
    Pump();
    EXPECT_EQ(screen().GetScrollState(), 2u) << "the pen still holds its scroll";
    VKL_MapPos before = {0, 0}, after = {0, 0};
    ASSERT_EQ(View().GetCenter(&before), 0);
    PenUp(x, y);
    EXPECT_TRUE(PumpUntil([&] { return screen().GetScrollState() == 0 && View().IsScrolling() == 0; }));
    ASSERT_EQ(View().GetCenter(&after), 0);
    EXPECT_EQ(after.longitude, before.longitude) << "a tap would have centred the map on the pen";
    EXPECT_EQ(after.latitude, before.latitude);
}

// The batch export's pictures show the zoom panel: there it is laid on top of the map again
// at every refresh, as over a north-up map, also at a fine scale.
TEST_F(MapViewBase, TheBatchExportLaysTheZoomPanelOnTopAgain) {
    Level(10);
    ASSERT_EQ(View().SetDisplayModeOf(UILib_View::NO_ENTRY, 1), 0);
    ASSERT_TRUE(FormShown(16));
    screen().RefreshZoomPanel();
    EXPECT_EQ(screen().PanelLaidOnTop(), 0);
    GpsLog::Instance().ExportMode = 1;
    screen().RefreshZoomPanel();
    GpsLog::Instance().ExportMode = 0;
    EXPECT_EQ(screen().PanelLaidOnTop(), 1);
    EXPECT_TRUE(FormShown(16));
}

// A view moved without a pen (a point shown, a batch stepping through its list): the centre
// update takes the map's own centre, not the one the last pen left.
TEST_F(MapViewBase, TheCentreUpdateTakesTheMapsOwnCentre) {
    Level(4);
    VKL_MapPos start = {0, 0};
    ASSERT_EQ(View().GetCenter(&start), 0);
    int x = 0, y = 0;
    ASSERT_NO_FATAL_FAILURE(PenPoint(&x, &y));
    VKL_MapPos moved = {0, 0};
    ASSERT_EQ(View().ScreenToMap(x, y, &moved), 0);
    ASSERT_NE(moved.longitude, start.longitude);
    ASSERT_EQ(View().SetCenter(&moved), 0);
    screen().UpdateCentre();
    VKL_MapPos centre = {0, 0};
    ASSERT_EQ(View().GetCenter(&centre), 0);
    EXPECT_EQ(screen().Centre().longitude, centre.longitude);
    EXPECT_EQ(screen().Centre().latitude, centre.latitude);
}
