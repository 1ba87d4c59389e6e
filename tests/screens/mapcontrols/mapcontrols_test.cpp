// The main map's own controls on the real services, in both skins: the panels a
// map touch opens, zoom and scale menu, the volume panel, the layout panel and the
// layout decision with and without guidance, the guidance sub-view.
#include <gtest/gtest.h>

#include <cstring>
#include <utility>

#include "Cell/Base/CellNavi.h"
#include "Cell/CellController.h"
#include "Cell/FormHost.h"
#include "Cell/Navi/Cell_FU.h"
#include "Cell/Navi/Cell_Warning.h"
#include "Form/Components/Button.h"
#include "Form/Components/Form.h"
#include "Form/Components/UIComponent.h"
#include "Form/ResourceManager.h"
#include "Form/Resources/ImageResource.h"
#include "Form/Resources/SkinRecords.h"
#include "Form/Resources/ValueListResource.h"
#include "Lib/UILib_Route.h"
#include "Lib/UILib_Status.h"
#include "Lib/UILib_View.h"
#include "Lib/UIText.h"
#include "Lib/ViewLayoutCalls.h"
#include "Source/Proxy/View.h"
#include "platform/gfx/GFX.h"
#include "tests/screens/boot/StartFixture.h"

namespace {

class CoverStandIn : public CellNavi {};

constexpr uint32_t kClick = 0x4a801;
constexpr uint32_t kVolumeButton = 0x600001B, kLayoutButton = 0x600001E, kFrame = 0x600001C, kSubView = 0x600001A;
constexpr uint32_t kSlider = 0x2F000003, kQuieter = 0x2F000006, kLouder = 0x2F000008, kMute = 0x2F000007;

UILib_View& View() { return UILib_View::Instance(); }
UILib_Status& Status() { return UILib_Status::Instance(); }

std::string TextOf(int32_t id) {
    UIString t;
    return UIText::GetText(t, id).c_str();
}

}  // namespace

TEST(VolumeSlider, ATouchInTheFirstTenthIsSilenceAndPastTheEndFullVolume) {
    struct Case {
        int32_t x, left, width, offset, volume;
    } cases[] = {
        {116, 116, 280, 0, 0},    {143, 116, 280, 0, 0},      {144, 116, 280, 28, 10}, {158, 116, 280, 42, 15},
        {395, 116, 280, 279, 99}, {396, 116, 280, 280, 100},  {700, 116, 280, 280, 100},
        {200, 116, 0, 0, 0},      // a skin without the slider's record: no division by zero
        {200, 116, -5, 0, 0},
    };
    for (const Case& c : cases) {
        const int32_t offset = Cell_FU::SliderOffsetAt(c.x, c.left, c.width);
        EXPECT_EQ(offset, c.offset) << c.x << " on " << c.width;
        EXPECT_EQ(Cell_FU::VolumeOfOffset(offset, c.width), c.volume) << c.x << " on " << c.width;
    }
}

// Parameter: the skin style (0 first, 1 second).
class MapControls : public StartFixture, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        StartFixture::SetUp();
        if (HasFatalFailure()) return;
        for (int32_t id : {3, 5, 6, 12, 23, 52, 60, 88}) UseCell(id, [] { return static_cast<Cell*>(new CoverStandIn); });
    }
    bool FirstSkin() const { return GetParam() == 0; }
    // Boot, warning, the first show done and its panels closed: the bare map.
    void ToBareMap(const char* config = "", bool closePanel = true) {
        Configure(config);
        const uint8_t skin = static_cast<uint8_t>(GetParam());
        Stored([skin](UILib_Status& s) {
            s.SetSkin(skin);
            s.SetHelpPromptCount(4);   // past the starts with help bubbles, which close the volume panel
        });
        ASSERT_TRUE(FeedGps(e2e::kHome));
        Start();
        ASSERT_TRUE(Reached(1));
        ASSERT_TRUE(Tap(WARNING_ACCEPT_ONCE));
        ASSERT_TRUE(Reached(2));
        Tick(100);
        if (FirstSkin()) {
            ASSERT_TRUE(Tap(0x5E000001));   // the start menu's close
        }
        if (!closePanel) return;
        Click(0x7000003);                                 // the function panel's close
        ASSERT_FALSE(FormShown(FU_FUNC_FORM));
    }
    Cell_FU& map() { return *static_cast<Cell_FU*>(Top()); }
    // A click as the form hands it on, with the pen's position in the second word.
    void Click(uint32_t control, uint32_t p2 = 0) {
        CellController::GetInstance().DispatchEvent(UIEvent(kClick, control, p2, UIEVENT_KIND_INPUT, -1));
        FormHost::Get()->Flush();
        Pump();
    }
    int32_t Icon(uint32_t control) {
        UIComponent* c = Control(control);
        return c && c->AsButton() ? c->AsButton()->GetIcon() : -2;
    }
    // A slider touch `offset` pixels from the slider's left end, in screen coordinates.
    void SlideTo(int32_t offset) {
        UIComponent* bar = Control(0x2F000004);
        ASSERT_NE(bar, nullptr);
        Click(kSlider, static_cast<uint32_t>(bar->GetLeft() + offset));
    }
};

TEST_P(MapControls, AMapTouchOpensTheSideButtonsZoomAndFunctionPanelsWhichCloseAfter15Seconds) {
    ToBareMap();
    ASSERT_TRUE(Tap(FU_MAP_AREA));
    EXPECT_TRUE(map().AreSideButtonsShown());
    EXPECT_TRUE(FormShown(16));
    EXPECT_TRUE(FormShown(FU_FUNC_FORM));
    EXPECT_TRUE(Visible(kVolumeButton));
    EXPECT_EQ(Visible(kLayoutButton), FirstSkin());   // the second skin has the bird-map button instead
    EXPECT_FALSE(Visible(0x6000012));                 // the road block gives way to the panels
    EXPECT_EQ(Text(0x7000005), TextOf(58));
    EXPECT_EQ(Text(0x7000008), TextOf(61));

    // The scale menu's presets (the second skin's label only shows the scale) and zoom by taps.
    if (FirstSkin()) {
        ASSERT_TRUE(Tap(0x10000002));
        ASSERT_TRUE(FormShown(95));
        ASSERT_TRUE(Tap(0x5F000002));
        EXPECT_EQ(View().GetScaleLevel(), 31);
    } else {
        EXPECT_FALSE(Pressable(0x10000002));
    }
    ASSERT_EQ(View().SetScaleLevelAndMode(10), 0);
    map().RefreshZoomPanel();
    ASSERT_TRUE(Tap(0x10000001));
    EXPECT_LT(View().GetScaleLevel(), 10);

    Tick(15000);
    EXPECT_FALSE(FormShown(FU_FUNC_FORM));
    EXPECT_FALSE(FormShown(16));
    EXPECT_FALSE(map().AreSideButtonsShown());
    EXPECT_TRUE(Visible(0x6000012) || !FirstSkin());   // the road block is back
}

TEST_P(MapControls, TheVolumePanelStepsByTenClampsAndMutesAndClosesSixSecondsAfterTheLastTouch) {
    ToBareMap();
    ASSERT_TRUE(Tap(FU_MAP_AREA));
    ASSERT_TRUE(Tap(kVolumeButton));
    ASSERT_TRUE(FormShown(47));
    EXPECT_FALSE(map().AreSideButtonsShown());
    EXPECT_FALSE(FormShown(FU_FUNC_FORM));
    EXPECT_FALSE(FormShown(16));
    EXPECT_EQ(Text(0x2F000002), TextOf(72));

    struct Step {
        int32_t slide;      // slider offset, -1 none
        uint32_t button;    // then this button, 0 none
        int32_t expected;
    } steps[] = {
        {42, kQuieter, 0},    // 15 - 10 is below 10: silence
        {56, kQuieter, 10},   // 20 - 10
        {266, kLouder, 100},  // 95 + 10, at most 100
        {10, 0, 0},           // within the first tenth
        {400, 0, 100},        // beyond the right end
    };
    for (const Step& s : steps) {
        SlideTo(s.slide);
        if (s.button) Click(s.button);
        EXPECT_EQ(map().GetVolumeLevel(), s.expected) << s.slide;
        EXPECT_EQ(Status().GetVolume(), s.expected) << s.slide;
        Tick(5000);   // each touch keeps the panel open
        ASSERT_TRUE(FormShown(47));
    }

    Click(kMute);
    EXPECT_EQ(Status().GetSystemSetting32(), 1);
    EXPECT_FALSE(Pressable(kSlider));
    EXPECT_FALSE(Pressable(kLouder));
    EXPECT_EQ(Icon(kMute), 128);
    EXPECT_EQ(Icon(kVolumeButton), 8);
    {
        // List 8 holds icons of the button's size (the area list's rows have bases of their own).
        ResourceManager& rm = ResourceManager::GetInstance();
        ImageResource* muted = rm.GetImage(static_cast<int32_t>(rm.GetRecord72(8)->GetAt(0)));
        ImageResource* loud = rm.GetImage(static_cast<int32_t>(rm.GetRecord72(67)->GetAt(0)));
        ASSERT_NE(muted, nullptr);
        ASSERT_NE(loud, nullptr);
        EXPECT_EQ(muted->GetWidth(), loud->GetWidth());
        EXPECT_EQ(muted->GetHeight(), loud->GetHeight());
    }
    Click(0x2F00000B);   // the simple voice prompts
    EXPECT_EQ(Status().GetSystemSetting34(), 0);
    EXPECT_EQ(Icon(0x2F00000B), 130);
    EXPECT_EQ(Icon(0x2F00000D), 131);
    Tick(6000);
    EXPECT_FALSE(FormShown(47));
    EXPECT_FALSE(map().IsVolumePanelOpen());
}

TEST_P(MapControls, WithoutTheVolumeFeatureThePanelOffersOnlyTheVoiceDetail) {
    ToBareMap("[COMMON]\nFUNC_VOLUME_CTRL=0\n");
    ASSERT_TRUE(Tap(FU_MAP_AREA));
    ASSERT_TRUE(Tap(kVolumeButton));
    EXPECT_TRUE(FormShown(48));
    EXPECT_FALSE(FormShown(47));
    EXPECT_EQ(Text(0x30000003), TextOf(77));
    ASSERT_TRUE(Tap(0x30000003));
    EXPECT_EQ(Status().GetSystemSetting34(), 2);
    ASSERT_TRUE(Tap(0x30000005));
    EXPECT_FALSE(FormShown(48));
}

// The side column's frame is the display-mode button only in the second skin.
TEST_P(MapControls, TheFrameButtonCyclesTheDisplayModeOnlyInTheSecondSkin) {
    ToBareMap();
    ASSERT_TRUE(Tap(FU_MAP_AREA));
    const int32_t before = View().GetDisplayModeOf(View().GetCurrentEntry());
    Click(kFrame);
    const int32_t after = View().GetDisplayModeOf(View().GetCurrentEntry());
    if (FirstSkin()) {
        EXPECT_EQ(after, before);
    } else {
        EXPECT_NE(after, before);
    }
}

TEST_P(MapControls, TheLayoutPanelOffersBirdAndCrossMapOnlyWhileGuidingAndTheChoiceIsKept) {
    if (!FirstSkin()) GTEST_SKIP() << "the second skin has no layout button";
    ToBareMap();
    ASSERT_TRUE(Tap(FU_MAP_AREA));
    ASSERT_TRUE(Tap(kLayoutButton));
    ASSERT_TRUE(FormShown(76));   // the assistant map is on by default
    EXPECT_FALSE(FormShown(FU_FUNC_FORM));
    EXPECT_EQ(Text(0x4C000001), TextOf(66));
    EXPECT_TRUE(Pressable(0x4C000001));
    EXPECT_FALSE(Pressable(0x4C000002));
    EXPECT_FALSE(Pressable(0x4C000003));
    ASSERT_TRUE(Tap(0x4C000001));
    EXPECT_FALSE(FormShown(76));
    EXPECT_EQ(map().GetLayoutMode(), 1);
    EXPECT_EQ(View().GetViewMode(), 2);
    EXPECT_EQ(Icon(kLayoutButton), 145);
    Status().LoadSettings();
    EXPECT_EQ(Status().Block.MapLayoutMode, 1);

    // Not guiding, a bird map the settings hold is taken back to the single map.
    map().OpenLayoutPanel();
    ASSERT_TRUE(FormShown(76));
    map().ChooseLayout(76, 2);
    EXPECT_EQ(map().GetLayoutMode(), 0);
    EXPECT_EQ(View().GetViewMode(), 1);
    EXPECT_EQ(Icon(kLayoutButton), 144);

    ASSERT_TRUE(Tap(FU_MAP_AREA));
    ASSERT_TRUE(Tap(kLayoutButton));
    Tick(6000);
    EXPECT_FALSE(FormShown(76));
}

TEST_P(MapControls, WithoutTheAssistantMapTheLayoutPanelHasSingleAndCrossMap) {
    if (!FirstSkin()) GTEST_SKIP() << "the second skin has no layout button";
    ToBareMap("[VFW]\nASSIST_MAP_ONOFF=0\n");
    ASSERT_TRUE(Tap(FU_MAP_AREA));
    ASSERT_TRUE(Tap(kLayoutButton));
    ASSERT_TRUE(FormShown(77));
    EXPECT_EQ(Text(0x4D000001), TextOf(68));
    EXPECT_FALSE(Pressable(0x4D000001));
    ASSERT_TRUE(Tap(0x4D000005));
    EXPECT_FALSE(FormShown(77));
}

TEST_P(MapControls, ASecondTouchBrowsesTheMapAndSetsTheBrowseFormsCameraButton) {
    ToBareMap();
    Status().Block.SettingByte38 = 1;
    ASSERT_TRUE(Tap(FU_MAP_AREA));
    ASSERT_TRUE(FormShown(16));
    ASSERT_TRUE(Tap(FU_MAP_AREA));
    EXPECT_EQ(TopCell(), 3);
    Form* browse = FormHost::Get()->GetForm(15);
    ASSERT_NE(browse, nullptr);
    UIComponent* camera = browse->FindChild(0xF000001);
    ASSERT_NE(camera, nullptr);
    EXPECT_TRUE(camera->IsVisible());
}

TEST_P(MapControls, WhileGuidingTheLayoutsPickTheirViewModesAndTheSubViewTakesOver) {
    ToBareMap();
    ASSERT_TRUE(GuideTrip());
    Pump();
    map().ChooseLayout(76, 2);
    EXPECT_EQ(map().GetLayoutMode(), 2);
    EXPECT_EQ(View().GetViewMode(), 3);
    map().ChooseLayout(76, 3);
    EXPECT_EQ(View().GetViewMode(), 4);
    EXPECT_TRUE(FormShown(9));   // the crossing list
    map().ChooseLayout(76, 1);
    EXPECT_EQ(View().GetViewMode(), 2);
    EXPECT_FALSE(FormShown(9));

    // On an expressway the single map takes over and gives the layout back after it.
    PostUI(0x30146);
    Pump();
    EXPECT_EQ(map().GetLayoutMode(), 0);
    EXPECT_EQ(View().GetViewMode(), 1);
    PostUI(0x30147);
    Pump();
    EXPECT_EQ(map().GetLayoutMode(), 1);
    EXPECT_EQ(View().GetViewMode(), 2);

    // The guidance sub-view, and the button that hides it. The demo route has no
    // junction picture: the view service is told to show one all the same.
    static ViewLayoutCalls calls = ViewLayoutCalls_Service();
    calls.ShowGuideView = [] { return 0; };
    View().SetLayoutCalls(&calls);
    map().ChooseLayout(76, 0);
    PostUI(0x3015B);
    Pump();
    EXPECT_TRUE(map().IsInGuideView());
    EXPECT_EQ(View().GetViewMode(), 5);
    EXPECT_TRUE(Visible(kSubView));
    EXPECT_EQ(Text(kSubView), TextOf(90));
    EXPECT_FALSE(Pressable(kLayoutButton));
    UIComponent* area = Control(FU_MAP_AREA);
    ASSERT_NE(area, nullptr);
    const int32_t subViewX = FirstSkin() ? 700 : 100;   // the sub-view's half of the screen
    map().OnMapTouch(static_cast<uint32_t>(subViewX));
    EXPECT_FALSE(FormShown(FU_FUNC_FORM));
    Click(kSubView);
    EXPECT_FALSE(map().IsInGuideView());
    EXPECT_EQ(Text(kSubView), TextOf(91));
    EXPECT_EQ(View().GetViewMode(), 1);
    View().SetLayoutCalls(nullptr);
}

// The hide button is tapped where the driver sees it, with the panel that a touch on the
// map opens lying over the bottom band: the tap must reach the button, not the panel.
TEST_P(MapControls, TheSubViewsHideButtonIsReachedWhileThePanelIsOpen) {
    ToBareMap();
    ASSERT_TRUE(GuideTrip());
    Pump();
    static ViewLayoutCalls calls = ViewLayoutCalls_Service();
    calls.ShowGuideView = [] { return 0; };
    View().SetLayoutCalls(&calls);
    PostUI(0x3015B);
    Pump();
    ASSERT_TRUE(map().IsInGuideView());
    const int mapX = FirstSkin() ? 200 : 600;   // the main map's half
    TapAt(mapX, 240);
    ASSERT_TRUE(FormShown(FU_FUNC_FORM));
    ASSERT_TRUE(Tap(kSubView));
    EXPECT_FALSE(map().IsInGuideView());
    EXPECT_EQ(Text(kSubView), TextOf(91));
    EXPECT_EQ(TopCell(), 2);
    EXPECT_TRUE(FormShown(FU_FORM));
    EXPECT_TRUE(Visible(kVolumeButton));
    View().SetLayoutCalls(nullptr);
}

// The place details behind the panel's point text are a screen this build does not make:
// the map comes back instead of an empty screen.
TEST_P(MapControls, APanelsPointTextWithoutItsScreenLeavesTheMapShown) {
    UseCell(48, [] { return static_cast<Cell*>(nullptr); });   // the place detail makes no screen here
    ToBareMap();
    ASSERT_TRUE(Tap(FU_MAP_AREA));
    ASSERT_TRUE(Tap(0x7000004));
    EXPECT_EQ(TopCell(), 2);
    EXPECT_TRUE(FormShown(FU_FORM));
    EXPECT_TRUE(FormShown(FU_FUNC_FORM));
    EXPECT_TRUE(SawLine("CHECK VALID FAILED"));
}

// The second style chooses its layout with the bird-map button; the layout button of the
// first style's side column is never offered there, not even before the first hide.
TEST_P(MapControls, TheSecondSkinLaysItsMapOutWithTheBirdMapButtonAlone) {
    if (FirstSkin()) GTEST_SKIP() << "the first skin has the layout button";
    ToBareMap("", false);
    EXPECT_TRUE(FormShown(FU_FUNC_FORM));
    EXPECT_FALSE(Visible(kLayoutButton));
    Click(0x7000003);
    ASSERT_TRUE(GuideTrip());
    Pump();
    Status().Block.SettingByte45 = 1;
    Status().Block.SettingByte46 = 1;   // the route strip where the layout has it
    UIComponent* strip = Control(0x6000026);
    ASSERT_NE(strip, nullptr);
    UILib_Route::Instance().GetGuidanceData231(0, 0, 0, strip->GetLeft(), strip->GetTop(),
                                               strip->GetLeft() + strip->GetWidth(),
                                               strip->GetTop() + strip->GetHeight(), strip->GetTop());
    for (int32_t expected : {2, 0}) {
        TapAt(600, 240);   // the main map's half
        ASSERT_TRUE(Tap(0x600000D));
        EXPECT_EQ(map().GetLayoutMode(), expected);
        EXPECT_EQ(View().GetViewMode(), expected == 2 ? 3 : 1);
        EXPECT_FALSE(Visible(kLayoutButton));
        // The bird map's inset takes the strip's place; the single map has the strip again.
        EXPECT_EQ(map().IsProgressStripShown(), expected == 0) << "layout " << expected;
    }
}

// Each map of a split layout is centred in its own half: the main map's centre is not left
// on the seam, and the assistant's window lies beside it, not over it.
TEST_P(MapControls, TheSplitLayoutsCentreEachMapInItsOwnHalf) {
    ToBareMap();
    ASSERT_TRUE(GuideTrip());
    Pump();
    auto centreX = [](uint32_t view) {
        IS_ViewPoint centre = {0, 0};
        int32_t sx = -1, sy = -1;
        if (PIF_VIEW_GetCenter(view, &centre) != 0 || PIF_VIEW_MapToScreen(view, centre.x, centre.y, &sx, &sy) != 0)
            return -1;
        return static_cast<int>(sx);
    };
    auto windowX = [](uint32_t view) {
        int x = -1, y = 0, w = 0, h = 0;
        GFX_GetSurfaceInfo(PIF_VIEW_GetSurface(view), &x, &y, &w, &h);
        return x;
    };
    // The halves as the skin lays them out: the second style keeps the vehicle's map right.
    auto half = [](int32_t record) {
        const RssParam* r = ResourceManager::GetInstance().ParamRecordAt(record);
        int16_t rect[4] = {};
        if (r) std::memcpy(rect, reinterpret_cast<const uint8_t*>(r) + 4, sizeof rect);
        return std::make_pair(static_cast<int>(rect[0]), rect[0] + rect[2] / 2);
    };
    const auto mainHalf = half(2), assistHalf = half(3);
    EXPECT_EQ(mainHalf.first, FirstSkin() ? 0 : 400);
    EXPECT_EQ(windowX(1), assistHalf.first);
    for (int32_t layout : {1, 2, 0}) {
        SCOPED_TRACE(layout);
        map().ChooseLayout(76, layout);
        Pump();
        EXPECT_NEAR(centreX(0), layout == 0 ? 400 : mainHalf.second, 2);
        if (layout) {
            EXPECT_NEAR(windowX(1) + centreX(1), assistHalf.second, 2);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(BothSkins, MapControls, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& info) { return info.param ? "Skin2" : "Skin1"; });
