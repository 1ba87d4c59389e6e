// The settings screen through taps, in both skins: its groups and pages, the setters each
// control calls, leaving with or without a new route, restore defaults and the version page.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Cell/FormHost.h"
#include "Cell/Tools/Cell_SettingMain.h"
#include "Form/Components/Button.h"
#include "Form/Components/Label.h"
#include "Form/Components/MultiTextButton.h"
#include "Form/ResourceManager.h"
#include "Form/Resources/SkinRecords.h"
#include "Form/Resources/TextStyleResource.h"
#include "Lib/UILib_AddrBook.h"
#include "Lib/UILib_Route.h"
#include "Lib/UILib_SearchMgr.h"
#include "Lib/UILib_Status.h"
#include "Lib/UILib_UserDataList.h"
#include "Lib/UILib_View.h"
#include "Lib/UIListItem.h"
#include "Source/Proxy/TravelPlan_Result.h"
#include "Source/Proxy/UserData.h"
#include "platform/edbs/EDBS.h"
#include "platform/gfx/GFX.h"
#include "platform/vkl/VKL.h"
#include "tests/screens/harness/JourneyHarness.h"
#include "tests/screens/navi/NaviScreens.h"

namespace {

// The top byte of a control id is the number of its form: 0x23 is form 35, the frame with the
// tabs, and 0x24 to 0x2d are the pages 36 to 45. The page tabs have consecutive ids, so kSubTab +
// 0 to kSubTab + 4 address the five of them, and a renumbered tab would shift each test that
// counts from kSubTab.
constexpr uint32_t kGoToMap = 0x23000000, kReturn = 0x23000001, kSubTab = 0x23000002;
constexpr uint32_t kSystemTab = 0x23000008, kNaviTab = 0x23000009, kVersionTab = 0x2300000a, kInitTab = 0x2300000b;
constexpr uint32_t kFuncMenuSettings = 0x35000009;

// A missing control, or one that is not a button, gives -1. That matches neither icon number asked
// for below, so such a control reads as not ticked instead of crashing the test.
int32_t Icon(UIComponent* c) { return c && c->AsButton() ? c->AsButton()->GetIcon() : -1; }
bool Selected(UIComponent* c) { return c && c->AsButton() && c->AsButton()->IsSelected(); }
int32_t Style(UIComponent* c) { return c && c->AsLabel() ? c->AsLabel()->GetTextStyle() : -1; }

// The text style record a label draws with; null when the skin has none of that index.
const RssTextStyle* StyleRecord(UIComponent* c) {
    TextStyleResource* style = ResourceManager::GetInstance().GetTextStyle(Style(c));
    return style ? style->GetRecord() : nullptr;
}

// The number shifts both coordinates by 100 units a step, so entries do not share a position: n =
// 1 gives x 1072541485 and y 367779621. The second coordinate pair is kept equal to the first.
UIListItem Place(const char* name, int32_t n) {
    UIListItem item;
    item.name = name;
    item.address = "address";
    item.kindCode = 0x3080;
    item.x = item.x2 = 1072541385 + n * 100;
    item.y = item.y2 = 367779521 + n * 100;
    return item;
}

// The pixels of a control's rectangle (moved by dx, dy) that differ from a colour, as drawn now.
int DrawnIn(const UIComponent* c, uint16_t colour, int dx = 0, int dy = 0) {
    // Drawing may still be pending after a tap. Without the flush the pixels read would be those
    // of the previous state.
    FormHost::Get()->Flush();
    int n = 0;
    for (int y = c->GetTop() + dy; y < c->GetTop() + dy + c->GetHeight(); ++y)
        for (int x = c->GetLeft() + dx; x < c->GetLeft() + dx + c->GetWidth(); ++x) {
            // Preset to the colour compared with, so that a pixel the read does not fill in counts
            // as not drawn.
            uint16_t p = colour;
            GFX_ReadScreenPixel(x, y, &p);
            n += p != colour;
        }
    return n;
}

uint16_t PixelAt(int x, int y) {
    FormHost::Get()->Flush();
    uint16_t p = 0;
    GFX_ReadScreenPixel(x, y, &p);
    return p;
}

// A library that is not there gives -1, which keeps it apart from an empty one with 0.
int32_t CountOf(int32_t library) {
    auto* list = static_cast<UILib_UserDataList*>(UILib_SearchMgr::Instance().GetLibrary(library));
    return list ? list->GetCount() : -1;
}

}  // namespace

// Adds the same set-up and helpers to two different harnesses: Settings builds on the plain
// screens, SettingsJourney on the booted service with map views. The base depends on the template
// parameter, so inherited members have to be reached through this->.
template <class Base>
class SettingsOn : public Base {
protected:
    void SetUp() override {
        Base::SetUp();
        // These are the screens the settings lead to: 2 by the map button, 53 for a calculation,
        // 68 by the long hold on the version page and 78 by the logo button. The tests here look
        // at which of them is on top, not at what it does.
        this->StandIns({2, 53, 68});
        this->UseCell(78, [] { return static_cast<Cell*>(new KeyboardStandIn); });
    }
    void Configure(const char* lines) {
        // The file is written anew each time, so keys of an earlier call are gone. The stream is a
        // temporary and closes at the end of this statement, before the reload reads the file. The
        // lines land under [COMMON] unless they open a section of their own, as some callers do.
        std::ofstream(this->Home() + "/navi.ini") << "[COMMON]\n" << lines;
        VKL_Config_Reload();
    }
    // The function menu opens the settings over itself, as the driver does it.
    void OpenFromMenu() {
        // Screen 5 is the function menu and 59 the settings. The menu stays below, which is why
        // the return button is later expected to lead back to 5.
        ASSERT_TRUE(this->OpenCell(5));
        ASSERT_TRUE(this->Tap(kFuncMenuSettings));
        ASSERT_EQ(this->TopCell(), 59);
    }
    // Tick boxes show icon 128 when on, radio buttons icon 130. The two helpers are not
    // interchangeable: asking a radio button with Checked gives false even when it is chosen.
    bool Checked(uint32_t id) { return Icon(this->Control(id)) == 128; }
    bool RadioOn(uint32_t id) { return Icon(this->Control(id)) == 130; }
};

typedef SettingsOn<NaviScreens> Settings;
NAVI_BOTH_SKINS(Settings);
// What needs the map views and the route: the service booted on the small map.
class ViewedJourney : public JourneyHarness {
protected:
    // Holds back the boot in the base set-up, because the view configuration has to be in the home
    // folder before the service starts.
    ViewedJourney() { bootOnSetUp_ = false; }
    // The view pre-configuration numbers the POI groups the settings page marks.
    void SetUp() override {
        JourneyHarness::SetUp();
        // A fatal assertion in the base leaves only the base's function, so the failure must be
        // asked for here before the boot goes on.
        if (HasFatalFailure()) return;
        std::filesystem::copy_file(NAVI_SOURCE_DIR "/data/viewcfg/ViewPreConfig.xml", Home() + "/Data/Item2.dat");
        Boot();
    }
};
typedef SettingsOn<InBothSkins<ViewedJourney>> SettingsJourney;
NAVI_BOTH_SKINS(SettingsJourney);

TEST_P(Settings, OpensOnTheMapDisplayPageOfTheSystemGroup) {
    OpenFromMenu();
    EXPECT_TRUE(FormShown(35));
    EXPECT_TRUE(FormShown(36));
    EXPECT_EQ(Text(0x2300000d), Gbk(582));
    EXPECT_EQ(Text(kReturn), Gbk(47));
    EXPECT_EQ(Text(kGoToMap), Gbk(48));
    EXPECT_TRUE(Selected(Control(kSystemTab)));
    EXPECT_TRUE(Selected(Control(kSubTab)));
    EXPECT_FALSE(Pressable(0x23000007));
    // The text numbers do not run in tab order, so the table's order is the expectation: the
    // second tab, 0x23000003, shows text 593.
    const int32_t labels[] = {587, 593, 594, 592, 591};
    for (uint32_t i = 0; i < 5; ++i) EXPECT_EQ(Text(kSubTab + i), Gbk(labels[i])) << i;
    // The navigation group: three pages, the last two tabs empty and disabled.
    ASSERT_TRUE(Tap(kNaviTab));
    EXPECT_TRUE(FormShown(38));
    EXPECT_FALSE(FormShown(36));
    EXPECT_TRUE(Selected(Control(kNaviTab)));
    EXPECT_FALSE(Selected(Control(kSystemTab)));
    EXPECT_EQ(Text(kSubTab), Gbk(588));
    EXPECT_EQ(Text(kSubTab + 3), "");
    EXPECT_EQ(Text(kSubTab + 4), "");
    EXPECT_FALSE(Pressable(kSubTab + 3));
    EXPECT_FALSE(Pressable(kSubTab + 4));
    // Page 38 is already open when the group is chosen, so its tab comes last: by then page 39 is
    // showing, and the tap has to bring a real change.
    const uint32_t pages[][2] = {{kSubTab + 1, 37}, {kSubTab + 2, 39}, {kSubTab, 38}};
    for (const auto& p : pages) {
        ASSERT_TRUE(Tap(p[0]));
        EXPECT_TRUE(FormShown(p[1])) << p[1];
    }
    ASSERT_TRUE(Tap(kSystemTab));
    // The forms run against the tabs: the second tab opens 43 and the fifth 40. The first tab's
    // page, 36, was checked on opening.
    const uint32_t systemPages[][2] = {{kSubTab + 1, 43}, {kSubTab + 2, 42}, {kSubTab + 3, 41}, {kSubTab + 4, 40}};
    for (const auto& p : systemPages) {
        ASSERT_TRUE(Tap(p[0]));
        EXPECT_TRUE(FormShown(p[1])) << p[1];
        EXPECT_TRUE(Selected(Control(p[0])));
    }
}

// The navigation group has three pages: the two tabs it leaves unused draw nothing, only the
// screen behind them, and come back with the system group.
TEST_P(Settings, TheTabsAGroupLeavesUnusedAreBlank) {
    OpenFromMenu();
    const uint16_t screen = PixelAt(2, 370);   // beside the tab column
    // Shows that the tab does draw something in the system group. Without this the zero expected
    // further down would also hold for a tab that never draws.
    ASSERT_GT(DrawnIn(Control(kSubTab + 3), screen), 0);
    ASSERT_TRUE(Tap(kNaviTab));
    // The third tab is still in use in this group and must stay visible, so a wholly blank column
    // does not pass.
    EXPECT_GT(DrawnIn(Control(kSubTab + 2), screen), 0);
    EXPECT_EQ(DrawnIn(Control(kSubTab + 3), screen), 0);
    EXPECT_EQ(DrawnIn(Control(kSubTab + 4), screen), 0);
    ASSERT_TRUE(Tap(kSystemTab));
    EXPECT_GT(DrawnIn(Control(kSubTab + 3), screen), 0);
    EXPECT_GT(DrawnIn(Control(kSubTab + 4), screen), 0);
}

// The official accounts' captions each stand under a picture, not under a stretch of empty page.
TEST_P(Settings, TheAccountCaptionsStandUnderTheirPictures) {
    OpenFromMenu();
    ASSERT_TRUE(Tap(kVersionTab));
    ASSERT_TRUE(FormShown(44));
    UIComponent* publisher = Control(0x2c00000e);
    ASSERT_NE(publisher, nullptr);
    // The page's own fill, at the far end of the publisher's line.
    const uint16_t page = PixelAt(publisher->GetLeft() + publisher->GetWidth() - 4, publisher->GetTop() + 2);
    for (uint32_t caption : {0x2c00000cu, 0x2c00000du}) {
        ASSERT_TRUE(Visible(caption)) << std::hex << caption;
        EXPECT_TRUE(ShownWhole(caption)) << std::hex << caption;
        UIComponent* c = Control(caption);
        // The band as high as the caption right above it, and the one above that.
        const int above = DrawnIn(c, page, 0, -c->GetHeight()) + DrawnIn(c, page, 0, -2 * c->GetHeight());
        // The two bands together must hold more differing pixels than four full rows of the
        // caption's width. A caption 100 pixels wide needs more than 400, which a few stray pixels
        // or a thin line do not reach.
        EXPECT_GT(above, c->GetWidth() * 4) << std::hex << caption;
    }
}

// The captions beside the choices are words of up to six characters: each is drawn on
// one line, never broken inside the word.
TEST_P(Settings, EveryCaptionOfAChoiceIsDrawnOnOneLine) {
    OpenFromMenu();
    // Each page is given with the tab that opens it, since the captions can be read as drawn only
    // while their page is showing.
    const struct {
        uint32_t tab;
        std::vector<uint32_t> captions;
    } pages[] = {{kSubTab, {0x24000007, 0x2400000B, 0x24000004, 0x2400000F}},
                 {kSubTab + 4, {0x28000005, 0x28000009, 0x28000000, 0x28000002}}};
    for (const auto& page : pages) {
        ASSERT_TRUE(Tap(page.tab));
        for (uint32_t id : page.captions) {
            // Two empty texts would compare equal below, so an empty caption has to fail here
            // first.
            ASSERT_FALSE(Text(id).empty()) << std::hex << id;
            EXPECT_EQ(DrawnText(id), Text(id)) << std::hex << id;
        }
    }
    ASSERT_TRUE(Tap(kNaviTab));
    ASSERT_TRUE(Tap(kSubTab + 1));
    for (uint32_t id : {0x25000008u, 0x25000000u}) {
        ASSERT_FALSE(Text(id).empty()) << std::hex << id;
        EXPECT_EQ(DrawnText(id), Text(id)) << std::hex << id;
    }
}

TEST_P(Settings, MapDisplayStoresTheModeAndGreysTheTimesOutsideAutomatic) {
    UILib_View& view = UILib_View::Instance();
    // Mode 0 is automatic, 1 day and 2 night. It is set before the screen opens so that the first
    // radio button is the one expected to be on.
    view.SetDayNightMode(0);
    OpenFromMenu();
    EXPECT_TRUE(RadioOn(0x24000008));
    // The times are drawn as the day label beside them is (its face, size and ink), greyed
    // outside automatic.
    const RssTextStyle* label = StyleRecord(Control(0x24000001));
    ASSERT_NE(label, nullptr);
    GFX_FontDescriptor face, own;
    // The font descriptor is copied by its bytes into a local one and compared by its face. The
    // copy takes the full size of the descriptor from the record.
    std::memcpy(&face, label->font, sizeof face);
    uint32_t on = 0;
    for (uint32_t id : {0x24000003u, 0x24000002u}) {
        const RssTextStyle* time = StyleRecord(Control(id));
        ASSERT_NE(time, nullptr) << std::hex << id;
        std::memcpy(&own, time->font, sizeof own);
        EXPECT_EQ(own.face, face.face) << std::hex << id;
        // Only the low byte of the size and the low 16 bits of the colour are compared;
        // differences in the higher bits are left out of the check.
        EXPECT_EQ(time->fontSize & 0xFF, label->fontSize & 0xFF) << std::hex << id;
        EXPECT_EQ(time->textColor & 0xFFFF, label->textColor & 0xFFFF) << std::hex << id;
        // Keeps the ink of the active state for the comparisons after the taps. Both times have
        // just been matched with the label, so it does not matter that the last one wins.
        on = time->textColor & 0xFFFF;
    }
    ASSERT_TRUE(Tap(0x24000009));   // day
    EXPECT_EQ(view.GetDayNightMode(), 1);
    EXPECT_TRUE(RadioOn(0x24000009));
    EXPECT_FALSE(RadioOn(0x24000008));
    for (uint32_t id : {0x24000003u, 0x24000002u}) {
        const RssTextStyle* time = StyleRecord(Control(id));
        ASSERT_NE(time, nullptr) << std::hex << id;
        std::memcpy(&own, time->font, sizeof own);
        EXPECT_EQ(own.face, face.face) << std::hex << id;
        EXPECT_NE(time->textColor & 0xFFFF, on) << "greyed: " << std::hex << id;
    }
    ASSERT_TRUE(Tap(0x2400000a));   // night
    EXPECT_EQ(view.GetDayNightMode(), 2);
    ASSERT_TRUE(Tap(0x24000008));
    EXPECT_EQ(view.GetDayNightMode(), 0);
    // Back in automatic the time must regain exactly the ink it had at the start, not merely one
    // that differs from the greyed one.
    EXPECT_EQ(StyleRecord(Control(0x24000002))->textColor & 0xFFFF, on);
    // Map style and text size.
    ASSERT_TRUE(Tap(0x2400000e));
    EXPECT_EQ(view.GetColorScheme(), 2);
    ASSERT_TRUE(Tap(0x24000010));
    EXPECT_EQ(view.GetDisplayFlag(0x200000), 1);
    ASSERT_TRUE(Tap(0x24000011));
    EXPECT_EQ(view.GetDisplayFlag(0x200000), 0);
    // Without SET_3DBUILDING the 3D row is hidden.
    EXPECT_FALSE(Visible(0x24000005));
}

TEST_P(Settings, The3DBuildingRowSetsBothDisplayFlags) {
    Configure("SET_3DBUILDING=1\n");
    OpenFromMenu();
    ASSERT_TRUE(Visible(0x24000005));
    ASSERT_TRUE(Tap(0x24000005));
    UILib_View& view = UILib_View::Instance();
    // One row drives two flags, 0x80 and 0x40. They are checked one by one, so a tap that sets or
    // clears just one of them fails.
    EXPECT_EQ(view.GetDisplayFlag(0x80), 1);
    EXPECT_EQ(view.GetDisplayFlag(0x40), 1);
    ASSERT_TRUE(Tap(0x24000006));
    EXPECT_EQ(view.GetDisplayFlag(0x80), 0);
    EXPECT_EQ(view.GetDisplayFlag(0x40), 0);
}

TEST_P(SettingsJourney, PoiBoxesSendTheMaskOfTheTwelveCategoriesOnly) {
    UILib_View& view = UILib_View::Instance();
    // The stored mask is 0x0A01. After the park box is ticked 0x0803 is expected: the mask is made
    // from the boxes, so the stray 0x0200 drops out at the first tap. Taking 0x0001 away then
    // leaves 0x0802. The bits do not follow the order of the boxes: the third one stands for
    // 0x0800.
    view.SetPoiMarkMask(0x0200 | 0x0001 | 0x0800);   // 0x0200 belongs to no category
    OpenFromMenu();
    ASSERT_TRUE(Tap(kSubTab + 1));
    EXPECT_TRUE(Checked(0x2b000001));
    EXPECT_TRUE(Checked(0x2b000003));
    EXPECT_FALSE(Checked(0x2b000002));
    ASSERT_TRUE(Tap(0x2b000002));   // park on
    EXPECT_EQ(view.GetPoiMarkMask(), 0x0001u | 0x0002u | 0x0800u);
    ASSERT_TRUE(Tap(0x2b000001));   // gas station off
    EXPECT_EQ(view.GetPoiMarkMask(), 0x0002u | 0x0800u);
    EXPECT_FALSE(Checked(0x2b000001));
}

TEST_P(Settings, VehicleIconMovesTheMarkerAndSetsOnlyANewIcon) {
    UILib_View& view = UILib_View::Instance();
    view.SetGlobalViewOption(0);
    OpenFromMenu();
    ASSERT_TRUE(Tap(kSubTab + 2));
    UIComponent* marker = Control(0x2a000000);
    UIComponent* icon7 = Control(0x2a000008);
    ASSERT_TRUE(marker && icon7);
    UIComponent* first = Control(0x2a000001);
    ASSERT_TRUE(first && first->AsMultiTextButton());
    EXPECT_EQ(first->AsMultiTextButton()->GetPicture(), 735);
    ASSERT_TRUE(Tap(0x2a000008));
    // The icon ids begin at 0x2a000001 for option 0, so the option is the low part of the id less
    // one: 0x2a000008 gives 7.
    EXPECT_EQ(view.GetGlobalViewOption(), 7u);
    // The marker sits directly below the chosen icon, its top on the icon's lower edge, and is
    // centred on it.
    EXPECT_EQ(marker->GetTop(), icon7->GetTop() + icon7->GetHeight());
    EXPECT_EQ(marker->GetLeft() + marker->GetWidth() / 2, icon7->GetLeft() + icon7->GetWidth() / 2);
}

TEST_P(Settings, VoiceButtonsStopAtTheEnds) {
    UILib_Status& status = UILib_Status::Instance();
    status.SetSystemSetting18(0);
    OpenFromMenu();
    ASSERT_TRUE(Tap(kSubTab + 3));
    EXPECT_EQ(Text(0x29000004), Gbk(677));
    EXPECT_FALSE(Pressable(0x29000001));
    // The level runs from 0 to 4 and its text is 677 plus the level, so level 3 shows text 680.
    // The lower button is disabled at 0 and the raising one at 4, which keeps taps inside the
    // range.
    for (int32_t v = 1; v <= 4; ++v) {
        ASSERT_TRUE(Tap(0x29000002));
        EXPECT_EQ(status.GetSystemSetting18(), v);
        EXPECT_EQ(Text(0x29000004), Gbk(677 + v));
    }
    EXPECT_FALSE(Pressable(0x29000002));
    EXPECT_TRUE(Pressable(0x29000001));
    // The test does not set this value beforehand, so it can only expect the tap to change
    // whatever is there.
    const int32_t before = status.GetSystemSetting443();
    ASSERT_TRUE(Tap(0x29000000));
    EXPECT_NE(status.GetSystemSetting443(), before);
}

TEST_P(Settings, OthersPageStoresItsChoicesAndTheLogoButtonComesBackToIt) {
    UILib_Status& status = UILib_Status::Instance();
    // The stored values are cleared before the screen opens, because the boxes are expected to
    // show them. The warning's box works the other way round: 0 shows it ticked, and the tap that
    // clears the tick stores 1.
    status.SetDrivingLock(0);
    status.SetWarningAccepted(0);
    status.SetSettingByte34(0);
    OpenFromMenu();
    ASSERT_TRUE(Tap(kSubTab + 4));
    EXPECT_TRUE(Checked(0x28000003));
    EXPECT_TRUE(Checked(0x28000004));
    EXPECT_EQ(Pressable(0x28000004), GetParam() == 0);   // the second skin keeps the quick panel
    ASSERT_TRUE(Tap(0x28000007));
    EXPECT_EQ(status.Block.DrivingLock, 1);
    ASSERT_TRUE(Tap(0x28000003));
    EXPECT_EQ(status.Block.WarningAccepted, 1);
    EXPECT_FALSE(Checked(0x28000003));
    EXPECT_EQ(Text(0x28000001), "Logo.bmp");
    ASSERT_TRUE(Tap(0x28000001));
    EXPECT_EQ(TopCell(), 78);
    // The keyboard screen gets the event through the queue, so nothing has changed until the pump
    // has run. The screen on top may be checked only after that.
    PostUI(KeyboardStandIn::GO_BACK);
    Pump();
    ASSERT_EQ(TopCell(), 59);
    EXPECT_TRUE(FormShown(40));
    EXPECT_TRUE(Selected(Control(kSubTab + 4)));
    // Once only: the next showing opens the map display page again.
    ASSERT_TRUE(Tap(kNaviTab));
    ASSERT_TRUE(Tap(kSystemTab));
    EXPECT_TRUE(FormShown(36));
}

TEST_P(Settings, MapTipsFollowTheFeatureSwitches) {
    UILib_Status& status = UILib_Status::Instance();
    // The switches are set before the screen opens: the first, at 0, hides row 0x26000001, and the
    // second, at 1, keeps row 0x26000000 visible.
    status.AirBubbleFeature = 0;
    status.SteerStatsFeature = 1;
    OpenFromMenu();
    ASSERT_TRUE(Tap(kNaviTab));
    EXPECT_FALSE(Visible(0x26000001));
    EXPECT_TRUE(Visible(0x26000000));
    const bool compass = status.Block.ShowCompass != 0;
    ASSERT_TRUE(Tap(0x26000006));
    EXPECT_EQ(status.Block.ShowCompass != 0, !compass);
    EXPECT_EQ(Checked(0x26000006), !compass);
    ASSERT_TRUE(Tap(0x26000007));
    // The starting state of this flag is not fixed here, so it is compared with the box as it now
    // shows: they must agree whichever way the tap went.
    EXPECT_EQ(UILib_View::Instance().GetDisplayFlag(0x8000), Checked(0x26000007) ? 1 : 0);
}

TEST_P(Settings, SpeedLimitsStepToNoReminderAndBack) {
    UILib_Status& status = UILib_Status::Instance();
    // 40 is the lowest value the page offers, so the lowering button is disabled from the start.
    // From there 13 taps in steps of 10 lead to 170, and one more to 500, the value for no
    // reminder.
    ASSERT_EQ(status.SetSpeedLimit(1, 40), 0);
    OpenFromMenu();
    ASSERT_TRUE(Tap(kNaviTab));
    ASSERT_TRUE(Tap(kSubTab + 1));
    EXPECT_EQ(Text(0x25000005), "40");
    EXPECT_FALSE(Pressable(0x2500000b));
    for (int32_t v = 50; v <= 170; v += 10) {
        ASSERT_TRUE(Tap(0x2500000c));
        EXPECT_EQ(status.GetSpeedLimit(1), v);
        EXPECT_EQ(Text(0x25000005), std::to_string(v));
    }
    ASSERT_TRUE(Tap(0x2500000c));
    EXPECT_EQ(status.GetSpeedLimit(1), 500);
    // The value 500 is shown as words, never as its digits.
    EXPECT_EQ(Text(0x25000005), "\xb2\xbb\xcc\xe1\xd0\xd1");
    EXPECT_FALSE(Pressable(0x2500000c));
    // One step down from 500 goes to 170 and not to 490: the values between them do not exist for
    // the buttons.
    ASSERT_TRUE(Tap(0x2500000b));
    EXPECT_EQ(status.GetSpeedLimit(1), 170);
    EXPECT_TRUE(Pressable(0x2500000c));
    // Parking and parallel roads.
    ASSERT_TRUE(Tap(0x2500000a));
    EXPECT_EQ(status.Block.ParkingPrompt, 0);
    ASSERT_TRUE(Tap(0x25000001));
    EXPECT_EQ(status.GetSystemSetting318(), 1);
}

TEST(SettingsSteps, SpeedLimitSteps) {
    // Each row holds the value, whether the step goes up, and the result. The function itself does
    // not stop at 40 but gives 30; on the page it is the disabled button that holds the lower end.
    // 0 stepped down gives 500, as 170 stepped up does.
    const uint32_t cases[][3] = {{40, 0, 30}, {50, 0, 40}, {170, 1, 500}, {500, 0, 170}, {0, 0, 500}, {40, 1, 50}};
    for (const auto& c : cases) EXPECT_EQ(Cell_SettingMain::StepSpeedLimit(c[0], c[1] != 0), c[2]) << c[0];
}

TEST(SettingsSteps, MapVersionIsTheBracketedPart) {
    // Without a closing bracket the rest of the text is taken, as in the third row. A closing
    // bracket before the opening one gives an empty result, even though a complete pair follows.
    const char* cases[][2] = {{"2024.03", ""}, {"CN[24Q1]x", "24Q1"}, {"CN[24Q1", "24Q1"}, {"a]b[c]", ""}, {"[]", ""}};
    for (const auto& c : cases) {
        char out[32];
        Cell_SettingMain::CutMapVersion(c[0], out, sizeof out);
        EXPECT_STREQ(out, c[1]) << c[0];
    }
}

TEST_P(Settings, HighwayFirstClearsAndDisablesAvoidHighways) {
    UILib_Status& status = UILib_Status::Instance();
    status.SetCalcCondition(0);
    // 0x81 is 0x80, avoid highways, with 0x01, the time-restricted choice. Highway first removes
    // 0x80 and leaves 0x01. Ferries then add 0x02 for 0x03, and switching the time-restricted
    // choice off leaves 0x02.
    status.SetRouteCondition(0x81);
    OpenFromMenu();
    ASSERT_TRUE(Tap(kNaviTab));
    ASSERT_TRUE(Tap(kSubTab + 2));
    EXPECT_TRUE(Checked(0x27000006));
    EXPECT_TRUE(RadioOn(0x27000001));
    for (uint32_t i = 0; i < 4; ++i)   // four names in a row, each whole
        EXPECT_EQ(DrawnText(0x27000001 + i), Text(0x27000001 + i)) << i;
    ASSERT_TRUE(Tap(0x27000002));
    EXPECT_EQ(status.GetCalcCondition(), 1);
    EXPECT_EQ(status.GetRouteCondition(), 0x01u);
    EXPECT_FALSE(Checked(0x27000006));
    EXPECT_FALSE(Pressable(0x27000006));
    // Another route type frees the box again but does not bring back its tick: the choice cleared
    // by highway first is lost until the user makes it again.
    ASSERT_TRUE(Tap(0x27000003));
    EXPECT_TRUE(Pressable(0x27000006));
    EXPECT_FALSE(Checked(0x27000006));
    ASSERT_TRUE(Tap(0x27000007));   // avoid ferries
    EXPECT_EQ(status.GetRouteCondition(), 0x03u);
    ASSERT_TRUE(Tap(0x2700000a));   // time-restricted off
    EXPECT_EQ(status.GetRouteCondition(), 0x02u);
}

// Without a destination or guidance nothing is calculated, whatever changed; a type
// changed back counts as unchanged.
TEST_P(Settings, LeavingWithoutARouteOnlyLeaves) {
    UILib_Status& status = UILib_Status::Instance();
    // Set once, not for each round. The type chosen in the first round is still stored in the next
    // ones, so only the first round leaves with a changed type, and the last part starts from
    // button 0x27000003.
    status.SetCalcCondition(0);
    const struct {
        uint32_t exit;
        int32_t top;
    } ways[] = {{kReturn, 5}, {kGoToMap, 2}};
    for (const auto& way : ways) {
        OpenFromMenu();
        ASSERT_TRUE(Tap(kNaviTab));
        ASSERT_TRUE(Tap(kSubTab + 2));
        ASSERT_TRUE(Tap(0x27000003));
        ASSERT_TRUE(Tap(way.exit));
        EXPECT_EQ(TopCell(), way.top);
    }
    OpenFromMenu();
    ASSERT_TRUE(Tap(kNaviTab));
    ASSERT_TRUE(Tap(kSubTab + 2));
    ASSERT_TRUE(Tap(0x27000004));
    ASSERT_TRUE(Tap(0x27000003));   // back to the first value of this showing
    ASSERT_TRUE(Tap(kReturn));
    EXPECT_EQ(TopCell(), 5);
}

TEST_P(Settings, VersionGesturesRevealOnTheFifthTapAndTheHoldOpensDiagnostics) {
    OpenFromMenu();
    ASSERT_TRUE(Tap(kVersionTab));
    ASSERT_TRUE(FormShown(44));
    EXPECT_TRUE(Selected(Control(kVersionTab)));
    EXPECT_FALSE(Selected(Control(kSystemTab)));
    // Every field has its value after its heading: the demo map data's numbers and version.
    EXPECT_EQ(Text(0x2c000003), Gbk(688) + "DEMO-2026-0001");
    EXPECT_EQ(Text(0x2c000004), Gbk(689) + "DEMO-BOOK-2026-12");
    EXPECT_EQ(Text(0x2c00000b), Gbk(691) + "2026.12");
    EXPECT_FALSE(Visible(0x2c00000a));
    // Stops one tap short of the count, so that the check after it shows that four taps reveal
    // nothing and the single tap that follows is the fifth.
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(Tap(0x2c000001));
    EXPECT_FALSE(Visible(0x2c00000a));
    ASSERT_TRUE(Tap(0x2c000001));
    EXPECT_TRUE(Visible(0x2c00000a));
    EXPECT_TRUE(Visible(0x2c00000b));
    // Read before the taps, because the expected text is this one with the suffix added. The sixth
    // tap must not append it a second time.
    const std::string edition = Text(0x2c000002);
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(Tap(0x2c000000));
    // The literal is split because a hex escape takes in all hex digits after it: written in one
    // piece, the digits 01 would become part of the escape.
    EXPECT_EQ(Text(0x2c000002), edition + "\xa3\xa8" "01" "\xa3\xa9");
    ASSERT_TRUE(Tap(0x2c000000));
    EXPECT_EQ(Text(0x2c000002), edition + "\xa3\xa8" "01" "\xa3\xa9");   // once
    // A short press does nothing; six seconds open the GPS log page over the settings.
    ASSERT_TRUE(Press(0x2c00000f, 2000));
    // After the short press more than the full holding time passes. If the release did not stop
    // the timing, the page would open here.
    Tick(6000);
    EXPECT_EQ(TopCell(), 59);
    ASSERT_TRUE(Press(0x2c00000f, 6500));
    Pump();
    EXPECT_EQ(TopCell(), 68);
    EXPECT_FALSE(FormShown(44));
}

// In either language a version caption ends with its separator, so the value stands apart.
TEST_P(Settings, VersionCaptionsStandApartFromTheirValues) {
    UILib_Status& status = UILib_Status::Instance();
    for (uint8_t language : {1, 2}) {
        SCOPED_TRACE(static_cast<int>(language));
        // Set before the screen opens, so that its texts are taken in this language. The return at
        // the end of each round closes the screen, and the next round builds it anew.
        status.SetLanguage(language);
        OpenFromMenu();
        ASSERT_TRUE(Tap(kVersionTab));
        const struct {
            uint32_t label;
            int32_t caption;
        } captions[] = {{0x2c000002, 687}, {0x2c000003, 688}, {0x2c000004, 689}, {0x2c000005, 692}};
        for (const auto& c : captions) {
            const std::string caption = Gbk(c.caption);
            // Searching backwards from position 0 can only match at the start, so this asks
            // whether the label begins with the caption. The value after it is left open.
            EXPECT_EQ(Text(c.label).rfind(caption, 0), 0u) << c.caption;
            EXPECT_EQ(caption.substr(caption.size() - 3), " : ") << c.caption;
        }
        ASSERT_TRUE(Tap(kReturn));
    }
    // The status object is shared, so the language is put back to 1 after the rounds.
    status.SetLanguage(1);
}

class SettingsRestore : public SettingsJourney {
protected:
    // Library 4 is the address book and 2 the destination history. Each gets at least one entry so
    // that a clear has something to remove; the home place is added by its own call and asked for
    // separately with HasHome.
    void Fill() {
        auto* book = static_cast<UILib_AddrBook*>(UILib_SearchMgr::Instance().GetLibrary(4));
        ASSERT_NE(book, nullptr);
        ASSERT_EQ(book->AddEntry(Place("Dentist", 1), nullptr), 0);
        ASSERT_EQ(book->AddHome(Place("Home", 2)), 0);
        HistoryEntry dest;
        std::memset(&dest, 0, sizeof dest);
        dest.values[0] = 1000;
        std::snprintf(dest.name, sizeof dest.name, "place");
        ASSERT_EQ(PIF_DestHist_Add(&dest), 0);
    }
};

NAVI_BOTH_SKINS(SettingsRestore);

TEST_P(SettingsRestore, TheAddressBookChosenEmptiesItAndKeepsTheHistories) {
    Fill();
    const int32_t books = CountOf(4), dests = CountOf(2);
    // Both must hold something first, or the 0 and the unchanged count expected after the clear
    // would prove nothing.
    ASSERT_GT(books, 0);
    ASSERT_GT(dests, 0);
    OpenFromMenu();
    ASSERT_TRUE(Tap(kInitTab));
    ASSERT_TRUE(FormShown(45));
    EXPECT_EQ(Text(0x2d000002), Gbk(580));
    ASSERT_TRUE(Tap(0x2d000002));
    EXPECT_TRUE(Checked(0x2d000002));
    // 0x2d000004 carries out the restore with the ticked choices, while 0x2d000005, tapped at the
    // end, leaves the page. Both close form 45.
    ASSERT_TRUE(Tap(0x2d000004));
    EXPECT_FALSE(FormShown(45));
    EXPECT_EQ(CountOf(4), 0);
    EXPECT_EQ(CountOf(2), dests);
    EXPECT_EQ(static_cast<UILib_AddrBook*>(UILib_SearchMgr::Instance().GetLibrary(4))->HasHome(), 0);
    // The choice stays for the life of the screen.
    ASSERT_TRUE(Tap(kInitTab));
    EXPECT_TRUE(Checked(0x2d000002));
    EXPECT_FALSE(Checked(0x2d000001));
    ASSERT_TRUE(Tap(0x2d000005));
    EXPECT_FALSE(FormShown(45));
}

// The histories chosen while a track records: the stored tracks go, the recording one stays
// and takes the drive's next positions.
TEST_P(SettingsRestore, TheHistoriesChosenKeepTheTrackBeingRecorded) {
    TrackKey key;
    std::memset(&key, 0, sizeof key);
    key.value0 = 1;
    for (const char* name : {"monday", "tuesday", "now"}) {
        // The key was zeroed and the last byte is never written, so the name stays terminated.
        // strncpy fills up with zeros, so nothing of "tuesday" is left behind "now".
        std::strncpy(key.name, name, sizeof key.name - 1);
        ASSERT_EQ(PIF_Track_Add(&key), 0);
        if (std::strcmp(name, "now") != 0) {
            ASSERT_EQ(PIF_Track_StopRecording(), 0);
        }
    }
    // One point goes in before the clear and one after it. The count of 2 at the end shows that
    // the recording track kept its old point and still takes new ones; a track emptied or begun
    // again would have 1.
    ASSERT_EQ(EDBS_Track_AddPoint(1072541385, 367779521), 0);
    OpenFromMenu();
    ASSERT_TRUE(Tap(kInitTab));
    ASSERT_TRUE(Tap(0x2d000001));
    ASSERT_TRUE(Tap(0x2d000004));
    int32_t tracks = -1;
    ASSERT_EQ(PIF_GetUserDataB(&tracks, 2), 0);
    EXPECT_EQ(tracks, 1);
    EXPECT_NE(PIF_Track_IsRecording(), 0);
    TrackRecord track;
    ASSERT_EQ(PIF_Track_Get(0, &track), 0);
    EXPECT_STREQ(track.name, "now");
    ASSERT_EQ(EDBS_Track_AddPoint(1072541385 + 5000, 367779521), 0);
    int32_t points[8];
    uint32_t count = 0;
    ASSERT_EQ(EDBS_Track_GetPoints(0, points, 4, &count), 0);
    EXPECT_EQ(count, 2u);
}

TEST_P(SettingsRestore, NoChoiceRestoresEverySettingAndKeepsTheUserData) {
    Fill();
    const int32_t books = CountOf(4);
    const struct {
        const char* config;
        uint32_t mask;
        uint8_t calibration;
    } variants[] = {{"SET_TIME_CALIBRATION_DEF=1\n", 0xC01, 1},
                    {"SET_TIME_CALIBRATION_DEF=2\n[VIEW]\nPOIMARK_DRIVERSERVICE_DISP_DEF=1\n", 0xC41, 0}};
    // The rounds differ in the configured start values. 0xC41 is 0xC01 with 0x40 added for the
    // driver service, whose box is 0x2b000005. A time calibration setting of 1 gives 1 and a
    // setting of 2 gives 0.
    for (const auto& v : variants) {
        SCOPED_TRACE(v.config);
        Configure(v.config);
        UILib_Status& status = UILib_Status::Instance();
        UILib_View& view = UILib_View::Instance();
        // Every value set here differs from the one expected after the restore, so a setting the
        // restore leaves out shows up as a failure. The second round needs this again, because the
        // first has already put them back.
        status.SetDrivingLock(1);
        status.SetCalcCondition(3);
        status.SetRouteCondition(0x82);
        status.SetSpeedLimit(2, 150);
        status.SetLanguage(2);
        status.SetSystemSetting18(3);
        view.SetDayNightMode(2);
        view.SetColorScheme(0);
        view.SetGlobalViewOption(4);
        OpenFromMenu();
        ASSERT_TRUE(Tap(kInitTab));
        ASSERT_TRUE(Tap(0x2d000004));
        EXPECT_EQ(status.Block.DrivingLock, 0);
        EXPECT_EQ(status.GetCalcCondition(), 0);
        EXPECT_EQ(status.GetRouteCondition(), 1u);
        EXPECT_EQ(status.GetSpeedLimit(1), 120);
        EXPECT_EQ(status.GetSpeedLimit(2), 90);
        EXPECT_EQ(status.GetSpeedLimit(3), 60);
        EXPECT_EQ(status.Block.Language, 1);
        EXPECT_EQ(status.GetSystemSetting18(), 0);
        EXPECT_EQ(status.Block.ParkingPrompt, 1);
        EXPECT_EQ(status.Block.TimeCalibration, v.calibration);
        EXPECT_EQ(view.GetDayNightMode(), 0);
        EXPECT_EQ(view.GetColorScheme(), 1);
        EXPECT_EQ(view.GetPoiMarkMask(), v.mask);
        EXPECT_EQ(view.GetGlobalViewOption(), 0u);
        // No box was ticked, so the address book must be as full as before although all the
        // settings went back.
        EXPECT_EQ(CountOf(4), books);
        // The pages are drawn again from the restored values, and in the first language.
        EXPECT_TRUE(RadioOn(0x24000008));
        EXPECT_EQ(Text(kSystemTab), Gbk(583));
        const int32_t subTabs[] = {587, 593, 594, 592, 591};   // the group open, before it is opened again
        for (uint32_t i = 0; i < 5; ++i) EXPECT_EQ(Text(kSubTab + i), Gbk(subTabs[i])) << i;
        ASSERT_TRUE(Tap(kSubTab + 1));
        EXPECT_TRUE(Checked(0x2b000001));
        EXPECT_EQ(Checked(0x2b000005), v.mask == 0xC41);
        ASSERT_TRUE(Tap(kReturn));
    }
}

// A new route type with a destination set: the route is rebuilt and calculated again,
// the settings stay under the calculation screen, and only that screen takes its result.
TEST_P(SettingsJourney, ANewRouteTypeWithADestinationIsCalculatedAgain) {
    ASSERT_TRUE(CalculateTrip());
    UILib_Status& status = UILib_Status::Instance();
    status.SetCalcCondition(0);
    OpenFromMenu();
    ASSERT_TRUE(Tap(kNaviTab));
    ASSERT_TRUE(Tap(kSubTab + 2));
    ASSERT_TRUE(Tap(0x27000004));
    // Taken just before the tap, so that the wait looks only at later events. The result of the
    // first calculation is already in the list and would otherwise end the wait at once.
    const size_t from = ModelEventCount();
    ASSERT_TRUE(Tap(kReturn));
    EXPECT_EQ(TopCell(), 53);
    EXPECT_EQ(Depth(), 3u);   // function menu, settings, calculation
    EXPECT_EQ(status.CommitMode, 1);
    ASSERT_GE(WaitModel(ME_SF_CALC_RESULT, from), 0);
    EXPECT_EQ(TopCell(), 53);   // the result is the calculation screen's: the settings stay below
    EXPECT_EQ(Depth(), 3u);
    EXPECT_EQ(status.GetCalcCondition(), 3);
}

// A new route type while the car is under way on a guided route: the rebuilt route starts
// at the vehicle, not where the trip began.
TEST_P(SettingsJourney, ANewRouteTypeWhileDrivingStartsAtTheVehicle) {
    ASSERT_TRUE(GuideTrip());
    UILib_Status& status = UILib_Status::Instance();
    status.SetCalcCondition(0);
    ASSERT_TRUE(StartSimulator());
    auto metres = [](e2e::Spot a, e2e::Spot b) {
        const VKL_MapPos p = {a.x, a.y}, q = {b.x, b.y};
        uint32_t m = 0;
        VKL_Fenrik_Distance(&m, &p, &q);
        return m;
    };
    e2e::Spot car = e2e::kHome;
    // The car must be more than 300 m from home before the type changes. A start within 100 m of
    // it is then over 200 m from home, so the two limits at the end tell the vehicle's position
    // clearly from the beginning of the trip.
    ASSERT_TRUE(PumpUntil([&] { return Drive(10) && Position(&car) && metres(car, e2e::kHome) > 300; }))
        << "the drive did not get under way";
    OpenFromMenu();
    ASSERT_TRUE(Tap(kNaviTab));
    ASSERT_TRUE(Tap(kSubTab + 2));
    ASSERT_TRUE(Tap(0x27000004));
    // Read again, since the car may have moved while the settings were opened and tapped.
    ASSERT_TRUE(Position(&car));
    const size_t from = ModelEventCount();
    ASSERT_TRUE(Tap(kReturn));
    ASSERT_EQ(TopCell(), 53);
    ASSERT_GE(WaitModel(ME_SF_CALC_RESULT, from), 0);
    UILib_Route& route = UILib_Route::Instance();
    // The points are loaded for editing only to read the first one, the start. The edit is
    // cancelled afterwards so that the route stays as calculated.
    route.LoadRoutePoints(1, nullptr);
    DEPointRec start;
    route.GetCachedPoint(0, &start);
    route.CancelEdit();
    const e2e::Spot begin = {start.x, start.y};
    EXPECT_LT(metres(begin, car), 100u) << "the route starts " << metres(begin, car) << " m from the car";
    EXPECT_GT(metres(begin, e2e::kHome), 200u) << "the route starts where the trip began";
}

// With the whole clear configured, restore defaults also drops the route and puts the
// vehicle back at the platform's start position; without one it stays where it is.
TEST_P(SettingsJourney, TheWholeClearMovesTheVehicleToTheStartPosition) {
    const struct {
        bool start;
        e2e::Spot expected;
    } cases[] = {{false, e2e::kHome}, {true, e2e::kOffice}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        // Each round begins with the vehicle at home and a calculated route, whatever the round
        // before left behind.
        ASSERT_TRUE(FeedGps(e2e::kHome));
        ASSERT_TRUE(CalculateTrip());
        char config[200];
        // Coordinates of 0 stand for no start position, which is the first case. The clear switch
        // belongs to [COMMON], so it has to come before the line that opens [PLATFORM].
        std::snprintf(config, sizeof config, "FUNC_INIT_ALL_CLEAR=1\n[PLATFORM]\nINIT_LONGITUDE=%d\nINIT_LATITUDE=%d\n",
                      c.start ? e2e::kOffice.x : 0, c.start ? e2e::kOffice.y : 0);
        Configure(config);
        OpenFromMenu();
        ASSERT_TRUE(Tap(kInitTab));
        ASSERT_TRUE(Tap(0x2d000004));
        EXPECT_FALSE(UILib_Route::Instance().IsRoutePointSet(5));
        e2e::Spot at{};
        // The vehicle's new position may take some rounds of the event loop to arrive, so it is
        // polled. Each axis may be off by less than 300 map units.
        ASSERT_TRUE(PumpUntil([&] {
            return Position(&at) && std::abs(at.x - c.expected.x) < 300 && std::abs(at.y - c.expected.y) < 300;
        })) << at.x << "," << at.y;
        ASSERT_TRUE(Tap(kReturn));
        // Leaves just the empty section, so that neither the whole clear nor the start position
        // reaches into the next round.
        Configure("");
    }
}
