// The main map on the real services in both skins, as a driver meets it: the road
// it stands on named without a fix, no guidance strip beside the zoom buttons while
// nothing is guided, a held zoom button stepping on, a held pen scrolling the map
// that a second touch opens; and what the skin's records and the style-button
// setting give the screen, the compass turned with the map, the clock right from the
// first show.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "Cell/Base/CellNavi.h"
#include "Cell/CellController.h"
#include "Cell/FormHost.h"
#include "Cell/Navi/Cell_FU.h"
#include "Cell/Navi/Cell_Warning.h"
#include "Form/Components/ImageBox.h"
#include "Form/Components/UIComponent.h"
#include "Form/ResourceManager.h"
#include "Lib/UILib_Common.h"
#include "Lib/UILib_Status.h"
#include "Lib/UILib_View.h"
#include "Source/Proxy/UserGuide.h"
#include "platform/gfx/GFX.h"
#include "platform/vkl/VKL.h"
#include "tests/screens/boot/StartFixture.h"

namespace {

class CoverStandIn : public CellNavi {};

constexpr uint32_t kRoad = 0x6000013, kPanelRoad = 0x7000004, kStripBack = 0x6000025, kStrip = 0x6000026;
constexpr uint32_t kZoomIn = 0x10000001, kZoomOut = 0x10000003, kCompass = 0x6000022;

UILib_View& View() { return UILib_View::Instance(); }

}  // namespace

// Parameter: the skin style (0 first, 1 second).
class MainMap : public StartFixture, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        StartFixture::SetUp();
        if (HasFatalFailure()) return;
        for (int32_t id : {5, 6, 12, 23, 52, 60, 88}) UseCell(id, [] { return static_cast<Cell*>(new CoverStandIn); });
    }
    bool FirstSkin() const { return GetParam() == 0; }
    // Boot and warning without any fix: the vehicle where map matching starts it.
    void ToBareMap(const char* config = "") {
        Configure(config);
        const uint8_t skin = static_cast<uint8_t>(GetParam());
        Stored([skin](UILib_Status& s) { s.SetSkin(skin); });
        Start();
        ASSERT_TRUE(Reached(1));
        ASSERT_TRUE(Tap(WARNING_ACCEPT_ONCE));
        ASSERT_TRUE(Reached(2));
        Tick(100);
        if (FirstSkin()) {
            ASSERT_TRUE(Tap(0x5E000001));   // the start menu's close
        }
        Click(0x7000003);   // the function panel's close
        ASSERT_FALSE(FormShown(FU_FUNC_FORM));
    }
    Cell_FU& map() { return *static_cast<Cell_FU*>(Top()); }
    void Click(uint32_t control) {
        CellController::GetInstance().DispatchEvent(UIEvent(0x4a801, control, 0, UIEVENT_KIND_INPUT, -1));
        FormHost::Get()->Flush();
        Pump();
    }
    void Level(int32_t level) {
        ASSERT_EQ(View().SetScaleLevelAndMode(level), 0);
        map().RefreshZoomPanel();
        Pump();
    }
    int16_t CompassTurn() {
        UIComponent* c = Control(kCompass);
        return c && c->AsImageBox() ? c->AsImageBox()->GetImageExtra() : -1;
    }
};

TEST_P(MainMap, WithoutAFixTheRoadUnderTheVehicleIsNamedOnTheMapAndInTheFunctionPanel) {
    ToBareMap();
    ASSERT_EQ(UILib_Common::Instance().GetGpsState(), 49);
    const std::string road = View().GetCurrentRoadName().c_str();
    ASSERT_FALSE(road.empty()) << "the vehicle starts on a named road";
    EXPECT_NE(Text(kRoad).find(road), std::string::npos);
    ASSERT_TRUE(Tap(FU_MAP_AREA));
    ASSERT_TRUE(FormShown(FU_FUNC_FORM));
    EXPECT_NE(Text(kPanelRoad).find(road), std::string::npos) << "the field beside the pin";
    Click(0x7000003);
    EXPECT_NE(Text(kRoad).find(road), std::string::npos);
}

// Not guided, the road field names the road under the vehicle, not its province, city or
// district in front of it.
TEST_P(MainMap, TheRoadFieldNamesTheRoadAloneWithoutItsCityAndDistrict) {
    ToBareMap();
    char texts[3][SF_TEXT_SIZE] = {};
    ASSERT_EQ(PIF_GetAddressTexts(texts), 0);
    ASSERT_NE(texts[0][0], 0) << "the vehicle starts inside a city";
    ASSERT_NE(texts[2][0], 0) << "the vehicle starts on a named road";
    EXPECT_EQ(Text(kRoad), std::string(texts[2]));
    ASSERT_TRUE(Tap(FU_MAP_AREA));
    ASSERT_TRUE(FormShown(FU_FUNC_FORM));
    EXPECT_EQ(Text(kPanelRoad), std::string(texts[2]));
}

// The clock is right from the first show, not only from the clock timer's first expiry
// twenty seconds later; a click on it changes between the 24- and the 12-hour form.
TEST_P(MainMap, TheClockShowsTheTimeFromTheFirstShowAndAClickChangesItsForm) {
    VKL_Fenrik_Time at = {};
    at.year = 2026, at.month = 6, at.day = 1, at.hour = 7, at.minute = 5;
    VKL_Test_SetLocalTime(&at);
    ToBareMap();
    EXPECT_EQ(Text(FU_CLOCK_BUTTON), "07:05");
    Click(FU_CLOCK_BUTTON);
    EXPECT_NE(Text(FU_CLOCK_BUTTON).find(" 7:05"), std::string::npos) << Text(FU_CLOCK_BUTTON);
    Click(FU_CLOCK_BUTTON);
    EXPECT_EQ(Text(FU_CLOCK_BUTTON), "07:05");
}

TEST_P(MainMap, NothingGuidedLeavesTheProgressStripOffBesideTheZoomButtons) {
    ToBareMap();
    EXPECT_FALSE(Visible(kStripBack));
    EXPECT_FALSE(Visible(kStrip));
    ASSERT_TRUE(Tap(FU_MAP_AREA));
    ASSERT_TRUE(FormShown(16));
    EXPECT_FALSE(Visible(kStripBack));
    EXPECT_FALSE(Visible(kStrip));
}

TEST_P(MainMap, AHeldZoomButtonStepsOnUntilReleased) {
    struct Case {
        uint32_t button;
        int32_t direction;   // of the level: finer is lower
    } cases[] = {{kZoomIn, -1}, {kZoomOut, +1}};
    ToBareMap();
    ASSERT_TRUE(Tap(FU_MAP_AREA));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        Tick(5000);   // the touch lock of the previous round ends
        ASSERT_TRUE(FormShown(16) || Tap(FU_MAP_AREA));
        Level(20);
        UIComponent* b = Control(c.button);
        ASSERT_NE(b, nullptr);
        const int x = b->GetLeft() + b->GetWidth() / 2, y = b->GetTop() + b->GetHeight() / 2;
        PenDown(x, y);
        Tick(400);
        EXPECT_EQ(View().GetScaleLevel(), 20) << "no step before the repeat starts";
        // Each step waits for the view's notice that the last one is drawn.
        EXPECT_TRUE(PumpUntil([&] { return (View().GetScaleLevel() - 20) * c.direction >= 3; },
                              std::chrono::seconds(10), 100))
            << "several steps while held, at " << View().GetScaleLevel();
        PenUp(x, y);
        const int32_t released = View().GetScaleLevel();
        Tick(1000);
        EXPECT_EQ(View().GetScaleLevel(), released) << "no step after the release";
    }
}

TEST_P(MainMap, ASecondTouchOpensTheMapWhereAHeldPenScrollsUntilLifted) {
    ToBareMap();
    ASSERT_TRUE(Tap(FU_MAP_AREA));
    ASSERT_TRUE(Tap(FU_MAP_AREA));
    ASSERT_EQ(TopCell(), 3);
    auto& browse = *static_cast<Cell_ViewBase*>(Top());
    UIComponent* area = Control(0xF00000E);
    ASSERT_NE(area, nullptr);
    const int x = area->GetLeft() + area->GetWidth() / 2 - 60, y = area->GetTop() + area->GetHeight() / 2 - 40;
    VKL_MapPos before = {0, 0}, now = {0, 0};
    ASSERT_EQ(View().GetCenter(&before), 0);
    PenDown(x, y);
    Tick(600);
    EXPECT_EQ(browse.GetScrollState(), 2u);
    EXPECT_TRUE(PumpUntil([&] {
        return View().GetCenter(&now) == 0 && (now.longitude != before.longitude || now.latitude != before.latitude);
    }, std::chrono::seconds(5)))
        << "the map moves toward the pen";
    PenUp(x, y);
    // A moving notice the view sent before its stop can still come in after the pen's up;
    // the stop's own notice then ends the scroll state again.
    EXPECT_TRUE(PumpUntil([&] { return browse.GetScrollState() == 0u && View().IsScrolling() == 0; },
                          std::chrono::seconds(5)))
        << "the view stops (it is told on its own thread): state " << browse.GetScrollState() << ", scrolling "
        << View().IsScrolling();
}

TEST_P(MainMap, TheCompassTurnsWithTheMap) {
    ToBareMap();
    // The map turned to a direction (16384 is north up, 32768 west up: north then lies to the
    // right, the compass turned clockwise by a quarter), then the view's notice.
    struct Case {
        int32_t direction;
        int16_t turn;
    } cases[] = {{16384, 0}, {16384 + 4096, 4096}, {16384 - 8192, -8192}, {16384 + 16384, 16384}};
    // The compass's own picture, from the skin.
    UIComponent* box = Control(kCompass);
    ASSERT_NE(box, nullptr);
    ASSERT_NE(box->AsImageBox(), nullptr);
    ResourceManager& rm = ResourceManager::GetInstance();
    RssBitmap* bitmap = rm.BitmapRecordAt(box->AsImageBox()->GetImage());
    ASSERT_NE(bitmap, nullptr);
    ASSERT_EQ(bitmap->bitsPerPixel, 32u) << "the picture copy turns 32-bit pictures";
    if (bitmap->pixels == 0) rm.LoadBitmap(bitmap->id);
    const int w = bitmap->width, h = bitmap->height, left = box->GetLeft(), top = box->GetTop();
    const uint8_t* pixels = rm.ResolvePixels(bitmap->pixels, RssPackedSize(32, w, h));
    ASSERT_NE(pixels, nullptr);
    // How many of the picture's pixels, turned clockwise by `turn` about its middle, the screen
    // shows where the turn puts them (of how many there are to show).
    auto shown = [&](int16_t turn, int* of) {
        Capture(Home() + "/compass.png");
        const double t = -turn / 65536.0 * 2 * 3.14159265358979323846;
        const double cx = (w - 1) / 2.0, cy = (h - 1) / 2.0;
        int seen = 0;
        *of = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const long sx = std::lround(cx + (x - cx) * std::cos(t) - (y - cy) * std::sin(t));
                const long sy = std::lround(cy + (x - cx) * std::sin(t) + (y - cy) * std::cos(t));
                if (sx < 0 || sy < 0 || sx >= w || sy >= h) continue;
                const uint8_t* q = pixels + ((size_t)sy * w + sx) * 4;   // blue, green, red, alpha
                if (!(q[0] | q[1] | q[2])) continue;
                const uint16_t want = (uint16_t)(((q[2] >> 3) << 11) | ((q[1] >> 2) << 5) | (q[0] >> 3));
                uint16_t got = 0;
                GFX_ReadScreenPixel(left + x, top + y, &got);
                ++*of;
                seen += got == want;
            }
        return seen;
    };
    for (const Case& c : cases) {
        ASSERT_EQ(View().TurnToDirection(c.direction), 0);
        ASSERT_TRUE(PumpUntil([&] { return View().GetCompassAngle(0) == c.turn; }, std::chrono::seconds(5)))
            << c.direction << " reads " << View().GetCompassAngle(0);
        PostModel(341);
        EXPECT_EQ(CompassTurn(), c.turn) << c.direction;
        int of = 0, seen = 0;
        EXPECT_TRUE(PumpUntil([&] { return (seen = shown(c.turn, &of)) >= of * 95 / 100 && of > 50; },
                              std::chrono::seconds(5)))
            << "turn " << c.turn << ": " << seen << " of " << of << " pixels of the turned picture";
        if (c.turn != 0) {
            int upright = 0;
            const int same = shown(0, &upright);
            EXPECT_LT(same, upright * 3 / 4) << "turn " << c.turn << ": drawn as it is, " << same << " of " << upright;
        }
    }
}

TEST_P(MainMap, TheSkinsRecordsPlaceTheSplitTheCameraBarAndTheRemainingField) {
    ToBareMap();
    EXPECT_EQ(map().GetSplitX(), 400);
    EXPECT_EQ(map().GetCameraBarBottom(), 252);
    EXPECT_EQ(map().GetCameraBarHeight(), 68);
    // Both places of the remaining field are in the status strip.
    EXPECT_EQ(map().RemainingTopOf(18), 412);
    EXPECT_EQ(map().RemainingTopOf(19), 412);
    EXPECT_EQ(map().RemainingTopOf(12), 0);
}

// Without the style button the function panel's four others take the skin's places,
// in the first skin only.
TEST_P(MainMap, WithoutTheStyleButtonTheOthersMoveToTheSkinsPlaces) {
    ToBareMap("[COMMON]\nFUNC_STYLE_BUTTON_DISPLAY=0\n");
    Click(0x7000003);
    ASSERT_TRUE(Tap(FU_MAP_AREA));
    ASSERT_TRUE(FormShown(FU_FUNC_FORM));
    struct Slot {
        uint32_t button;
        int16_t left;
    } slots[] = {{0x7000005, 88}, {0x7000006, 224}, {0x7000007, 360}, {0x7000008, 496}};
    UIComponent* style = Control(0x7000001);
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->IsVisible() != 0, !FirstSkin());
    for (const Slot& s : slots) {
        UIComponent* b = Control(s.button);
        ASSERT_NE(b, nullptr);
        if (FirstSkin()) {
            EXPECT_EQ(b->GetRelLeft(), s.left) << std::hex << s.button;
            EXPECT_EQ(b->GetRelWidth(), 128) << std::hex << s.button;
        }
    }
}

// The bubble that the closed function panel asks for, over the open volume panel: the
// panel closes first, and the bubble is one card with its text, no frame inside it.
TEST_P(MainMap, AHelpBubbleShowsItsTextOnOneCardAndClosesTheVolumePanelFirst) {
    ToBareMap();
    ASSERT_TRUE(Tap(FU_MAP_AREA));
    ASSERT_TRUE(Tap(0x600001B));
    ASSERT_TRUE(map().IsVolumePanelOpen());
    map().ResetPrompts();   // each bubble is shown once a run
    map().RequestPrompt(UIString("ID_Form_FU_Btn_Show"));
    Tick(2000);
    ASSERT_TRUE(FormShown(113));
    EXPECT_FALSE(map().IsVolumePanelOpen());
    EXPECT_FALSE(FormShown(47));

    UIComponent* bubble = Control(0x71000000);
    ASSERT_NE(bubble, nullptr);
    const int left = bubble->GetLeft(), top = bubble->GetTop(), w = bubble->GetWidth(), h = bubble->GetHeight();
    auto pixel = [](int x, int y) {
        uint16_t p = 0;
        GFX_ReadScreenPixel(x, y, &p);
        return p;
    };
    int ink = 0, frame = 0;
    auto measure = [&] {
        Capture(Home() + "/bubble.png");   // composes the frame that is read
        const uint16_t card = pixel(left + w / 2, top + h - 6);
        ink = frame = 0;
        for (int y = top + 16; y < top + h - 12; ++y)
            for (int x = left + 20; x < left + w - 20; ++x) ink += pixel(x, y) != card;
        // Where a second frame about the text item was drawn: 10 px inside the card's edges.
        for (int x = left + 20; x < left + w - 20; ++x) frame += pixel(x, top + 10) != card || pixel(x, top + 11) != card;
        for (int y = top + 16; y < top + h - 16; ++y) frame += pixel(left + 12, y) != card || pixel(left + 13, y) != card;
        return ink > 200 && frame == 0;
    };
    // The screen is composed on its own thread: the frame may come a little later.
    PumpUntil(measure, std::chrono::seconds(5));
    EXPECT_GT(ink, 200) << "the bubble's text is drawn";
    EXPECT_EQ(frame, 0) << "no frame inside the card";
}

// A touch on the map brings the side buttons with the function panel, which covers the
// status strip: each of them is still the control a finger meets at its centre, and
// the GPS button opens the GPS information.
TEST_P(MainMap, TheSideButtonsShownWithTheFunctionPanelAreTheControlsTappedAtTheirCentres) {
    ToBareMap();
    ASSERT_TRUE(Tap(FU_MAP_AREA));
    ASSERT_TRUE(FormShown(FU_FUNC_FORM));
    ASSERT_TRUE(Visible(FU_GPS_BUTTON));
    ASSERT_TRUE(Visible(0x6000020)) << "the minimize button (FUNC_MINIMIZE is 1 by default)";
    UIEventRecord move{0x42c01, 0, 0};
    for (uint32_t id : {0x6000020u, 0x600001Bu, 0x600001Cu, static_cast<uint32_t>(FU_GPS_BUTTON), 0x600001Eu}) {
        if (!Visible(id)) continue;
        UIComponent* c = Control(id);
        ASSERT_NE(c, nullptr);
        int32_t target = -1;
        const int x = c->GetLeft() + c->GetWidth() / 2, y = c->GetTop() + c->GetHeight() / 2;
        EXPECT_EQ(FormHost::Get()->HitTest(x, y, move.id, move, &target), static_cast<int32_t>(id))
            << std::hex << id << " at " << std::dec << x << "," << y;
    }
    UIComponent* gps = Control(FU_GPS_BUTTON);
    TapAt(gps->GetLeft() + gps->GetWidth() / 2, gps->GetTop() + gps->GetHeight() / 2);
    EXPECT_EQ(TopCell(), 60);
}

INSTANTIATE_TEST_SUITE_P(BothSkins, MainMap, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& i) { return i.param ? "Second" : "First"; });
