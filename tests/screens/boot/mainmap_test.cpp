// From a fresh card to the main map, in both skins: the boot, the warning and the
// main map's first appearance (start menu or normal map), then its later shows.
#include <gtest/gtest.h>

#include "Cell/Base/CellNavi.h"
#include "Cell/Navi/Cell_Boot.h"
#include "Cell/Navi/Cell_FU.h"
#include "Cell/Navi/Cell_Warning.h"
#include "Cell/CellController.h"
#include "Cell/FormHost.h"
#include "Lib/UILib_Status.h"
#include "Lib/UIText.h"
#include "tests/screens/boot/StartFixture.h"

namespace {

class CoverStandIn : public CellNavi {};

std::string TextOf(int32_t id) {
    UIString t;
    return UIText::GetText(t, id).c_str();
}

constexpr uint32_t kStartMenuSearch = 0x5E000006, kStartMenuNever = 0x5E000002, kStartMenuClose = 0x5E000001,
                   kStartMenuLastRoute = 0x5E000003, kStartMenuHome = 0x5E000004;

}  // namespace

// Parameter: the skin style (0 first, 1 second).
class MainMapStart : public StartFixture, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        StartFixture::SetUp();
        if (HasFatalFailure()) return;
        for (int32_t id : {12, 23, 32, 60}) UseCell(id, [] { return static_cast<Cell*>(new CoverStandIn); });
        const uint8_t skin = static_cast<uint8_t>(GetParam());
        Stored([skin](UILib_Status& s) { s.SetSkin(skin); });
        ASSERT_TRUE(FeedGps(e2e::kHome));
    }
    bool FirstSkin() const { return GetParam() == 0; }
    // An event handed to the screen stack as the form would hand it on, screen changes included.
    void Dispatch(uint32_t id, uint32_t p1 = 0, uint32_t p2 = 0) {
        CellController::GetInstance().DispatchEvent(UIEvent(id, p1, p2, UIEVENT_KIND_INPUT, -1));
        FormHost::Get()->Flush();
        Pump();
    }
    Cell_FU& map() { return *static_cast<Cell_FU*>(Top()); }
    // Boot, warning accepted once, the main map's first picture done.
    void ToMainMap() {
        Start();
        ASSERT_TRUE(Reached(1));
        ASSERT_TRUE(Tap(WARNING_ACCEPT_ONCE));
        ASSERT_TRUE(Reached(2));
        EXPECT_EQ(Depth(), 1u);
        EXPECT_TRUE(FormShown(FU_FORM));
    }
};

TEST_P(MainMapStart, TheFirstShowOffersTheStartMenuInTheFirstSkinElseTheNormalMap) {
    ToMainMap();
    if (FirstSkin()) {
        ASSERT_TRUE(FormShown(FU_START_MENU_FORM));
        EXPECT_EQ(Text(kStartMenuSearch), TextOf(78));
        EXPECT_EQ(Text(0x5E000008), TextOf(80));
        EXPECT_FALSE(Pressable(kStartMenuLastRoute));   // nothing to restore on a fresh card
        EXPECT_FALSE(Pressable(kStartMenuHome));
        EXPECT_FALSE(map().AreSideButtonsShown());
        EXPECT_FALSE(FormShown(FU_FUNC_FORM));
    } else {
        EXPECT_FALSE(FormShown(FU_START_MENU_FORM));
        EXPECT_TRUE(FormShown(FU_FUNC_FORM));
        EXPECT_TRUE(FormShown(16));
        EXPECT_TRUE(map().AreSideButtonsShown());
    }
}

// Every tile of the start menu says what it does, the second close as well, and that one closes.
TEST_P(MainMapStart, EveryStartMenuTileCarriesItsWordAndTheCloseTileCloses) {
    if (!FirstSkin()) GTEST_SKIP() << "the second skin shows no start menu";
    ToMainMap();
    ASSERT_TRUE(FormShown(FU_START_MENU_FORM));
    for (uint32_t tile : {0x5E000004u, 0x5E000005u, 0x5E000006u, 0x5E000007u, 0x5E000008u, 0x5E00000Au}) {
        ASSERT_TRUE(Visible(tile)) << std::hex << tile;
        EXPECT_FALSE(Text(tile).empty()) << std::hex << tile;
        EXPECT_TRUE(ShownWhole(tile)) << std::hex << tile;
    }
    Tick(100);
    ASSERT_TRUE(Tap(0x5E00000A));
    EXPECT_FALSE(FormShown(FU_START_MENU_FORM));
}

TEST_P(MainMapStart, NeverAgainIsStoredAndLaterShowsGoToTheNormalMap) {
    if (!FirstSkin()) GTEST_SKIP() << "the second skin shows no start menu";
    ToMainMap();
    Tick(100);
    ASSERT_TRUE(Tap(kStartMenuNever));
    EXPECT_FALSE(FormShown(FU_START_MENU_FORM));
    UILib_Status::Instance().LoadSettings();
    EXPECT_EQ(UILib_Status::Instance().Block.SettingByte34, 1);

    // A screen over the map and back: no start menu, the normal map.
    Dispatch(0x4a801, FU_GPS_BUTTON);
    ASSERT_EQ(TopCell(), 60);
    Dispatch(0x38003);
    
    ASSERT_EQ(TopCell(), 2);
    EXPECT_FALSE(FormShown(FU_START_MENU_FORM));
    EXPECT_TRUE(FormShown(FU_FUNC_FORM));
    EXPECT_TRUE(FormShown(16));
    Tick(15000);   // the panels close by themselves
    EXPECT_FALSE(FormShown(FU_FUNC_FORM));
    EXPECT_FALSE(map().AreSideButtonsShown());
}

TEST_P(MainMapStart, StartMenuEntriesOpenTheirScreensAndHomeUnsetAsksForIt) {
    if (!FirstSkin()) GTEST_SKIP() << "the second skin shows no start menu";
    ToMainMap();
    Tick(100);
    ASSERT_TRUE(Tap(kStartMenuSearch));
    EXPECT_EQ(TopCell(), 12);   // the keyboard of the stored input mode
    Dispatch(0x38003);
    ASSERT_EQ(TopCell(), 2);
    EXPECT_FALSE(FormShown(FU_START_MENU_FORM));   // only at the first show

    Dispatch(0x4a801, kStartMenuHome);
    EXPECT_EQ(CellFW::GetMessageTextId(MSG_CHANNEL_QUESTION), 40u);
    ASSERT_TRUE(Tap(0x13000001));
    EXPECT_EQ(TopCell(), 12);
    EXPECT_EQ(UILib_Status::Instance().PickForKeyboardB, 1);
}

TEST_P(MainMapStart, TheBackKeyStaysAndAMapTouchOpensThePanelsThenBrowsing) {
    ToMainMap();
    Tick(100);
    if (FirstSkin()) {
        ASSERT_TRUE(Tap(kStartMenuClose));
    }
    Dispatch(0x4a801, 0x7000003);   // the function panel's close
    Dispatch(0x811642);
    EXPECT_EQ(TopCell(), 2);
    ASSERT_FALSE(FormShown(FU_FUNC_FORM));
    ASSERT_TRUE(Tap(FU_MAP_AREA));
    EXPECT_TRUE(FormShown(FU_FUNC_FORM));
    EXPECT_TRUE(FormShown(16));
    UseCell(3, [] { return static_cast<Cell*>(new CoverStandIn); });
    ASSERT_TRUE(Tap(FU_MAP_AREA));
    EXPECT_EQ(TopCell(), 3);
}

TEST_P(MainMapStart, ThePictureShowsTheMapAroundTheVehicle) {
    ToMainMap();
    Tick(100);
    ASSERT_TRUE(Capture(Home() + "/main-map.png"));
    // Roads and names compress far worse than the bare panels (about 2 KB).
    EXPECT_GT(std::filesystem::file_size(Home() + "/main-map.png"), 6000u);
}

INSTANTIATE_TEST_SUITE_P(BothSkins, MainMapStart, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& info) { return info.param ? "Skin2" : "Skin1"; });
