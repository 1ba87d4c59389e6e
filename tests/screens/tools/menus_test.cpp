// The tool, special-data, help and emergency menus through taps, in both skins.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "Form/Components/Button.h"
#include "Lib/UILib_Common.h"
#include "Lib/UILib_KeyBoard.h"
#include "Lib/UILib_Status.h"
#include "platform/vkl/VKL.h"
#include "tests/screens/navi/NaviScreens.h"

namespace {

// Opens the menu cells 64, 73, 81 and 89, compares their buttons with expected rows and taps
// through to the cells they lead to. A test first sets the state a menu depends on, through
// navi.ini, the shared UILib singletons or the charging files, and then hands ExpectEntries one
// row per button in screen order. The singletons outlive a test, so the fixture resets the fields
// it uses before and after. A menu is opened again after such a change and after a tap that has
// left it.
struct Entry {
    int32_t text;       // -1: not a text of the table alone (checked apart)
    int32_t icon;       // -1: the form's own
    int32_t cell;
};

}  // namespace

class ToolMenus : public NaviScreens {
protected:
    // The listed cells are ones that taps lead to; the menus under test, 64, 73, 81 and 89, are
    // left out of the list. Dealer count and names start empty, so a test that sets none sees the
    // menus without a dealer entry or service name.
    void SetUp() override {
        NaviScreens::SetUp();
        StandIns({2, 33, 37, 40, 41, 65, 66, 74, 76, 82, 83, 84});
        KeyboardStandIns();
        UILib_Common& common = UILib_Common::Instance();
        common.DealerMenuCount = 0;
        common.DealerMenuName = UIString();
        common.ServiceName = UIString();
        Configure("");
    }
    void TearDown() override {
        Configure("");
        UILib_Common& common = UILib_Common::Instance();
        common.DealerMenuCount = 0;
        common.DealerMenuName = UIString();
        common.ServiceName = UIString();
        NaviScreens::TearDown();
    }
    // Opening the stream truncates navi.ini, so a call replaces the switches of the call before
    // and an empty string leaves the bare section. The temporary stream closes at the end of its
    // statement, so the text is on disk before the reload reads it.
    void Configure(const std::string& lines) {
        std::ofstream(Home() + "/navi.ini") << "[COMMON]\n" << lines;
        VKL_Config_Reload();
    }
    void PowerData(bool present) {
        char folder[260] = {};
        ASSERT_EQ(VKL_Get_MapData_Dir(folder, sizeof folder), 0);
        mkdir(folder, 0755);
        // The name is appended with no separator, so the folder must come back ending in one. One
        // byte is enough content here, and removing a file that is not there does no harm.
        for (const char* name : {"power.poi", "power.map"}) {
            const std::string path = std::string(folder) + name;
            if (present) {
                std::ofstream(path) << "x";
            } else {
                std::remove(path.c_str());
            }
        }
    }
    // The shown entries: texts and icons in order, the rest empty and disabled.
    void ExpectEntries(int32_t menu, const std::vector<Entry>& entries) {
        ASSERT_TRUE(OpenCell(menu));
        // The form number is the top byte of a control id and the entries start at control 3. Menu
        // 64 uses form 86, which is 0x56, so its third entry is 0x56000000 | 5 = 0x56000005. A
        // menu not named here falls to form 108, which is right for 81 alone.
        const uint32_t form = static_cast<uint32_t>(menu == 64 ? 86 : menu == 89 ? 119 : menu == 73 ? 102 : 108) << 24;
        for (uint32_t i = 0; i < 8; ++i) {
            const uint32_t id = form | (3 + i);
            SCOPED_TRACE(i);
            if (i < entries.size()) {
                if (entries[i].text >= 0) {
                    EXPECT_EQ(Text(id), Gbk(entries[i].text));
                }
                if (entries[i].icon >= 0) {
                    EXPECT_EQ(static_cast<Button*>(Control(id))->GetIcon(), entries[i].icon);
                }
                EXPECT_TRUE(Pressable(id));
            } else {
                EXPECT_EQ(Text(id), "");
                EXPECT_EQ(static_cast<Button*>(Control(id))->GetIcon(), -1) << "no icon without its text";
                EXPECT_FALSE(Pressable(id));
            }
        }
        // A tap leaves the menu, so it is opened afresh for the next entry. Callers can rely on
        // the last row having been tapped when this returns.
        for (uint32_t i = 0; i < entries.size(); ++i) {
            SCOPED_TRACE(i);
            ASSERT_TRUE(OpenCell(menu));
            ASSERT_TRUE(Tap(form | (3 + i)));
            EXPECT_EQ(TopCell(), entries[i].cell);
            EXPECT_EQ(Depth(), 2u);
        }
    }
};

NAVI_BOTH_SKINS(ToolMenus);

TEST_P(ToolMenus, TheToolMenuShowsFiveEntriesWithoutTheUpdateSwitches) {
    ASSERT_TRUE(OpenCell(64));
    ASSERT_TRUE(FormShown(86));
    EXPECT_EQ(Text(0x56000002), Gbk(129));   // no service name: "Service" alone
    EXPECT_EQ(Text(0x56000000), Gbk(48));
    EXPECT_EQ(Text(0x56000001), Gbk(47));
    ExpectEntries(64, {{161, 240, 89}, {154, 87, 73}, {159, 212, 76}, {160, 211, 81}, {763, 263, 91}});
}

TEST_P(ToolMenus, TheUpdateSwitchesCountOnlyAtOne) {
    Configure("FUNC_INCREMENT=1\nFUNC_UPGRADE=1\n");
    ExpectEntries(64, {{161, 240, 89}, {154, 87, 73}, {155, 92, 65}, {156, 116, 66}, {159, 212, 76}, {160, 211, 81},
                       {763, 263, 91}});
    // With 2 the entry 155 goes and the later ones move up a slot: 156 was at 0x56000006 and is
    // now at 0x56000005.
    Configure("FUNC_INCREMENT=2\nFUNC_UPGRADE=1\n");
    ExpectEntries(64, {{161, 240, 89}, {154, 87, 73}, {156, 116, 66}, {159, 212, 76}, {160, 211, 81}, {763, 263, 91}});
}

TEST_P(ToolMenus, TheHeadingJoinsTheServiceNameWithoutASpace) {
    UILib_Common::Instance().ServiceName = UIString("ABC");
    ASSERT_TRUE(OpenCell(64));
    EXPECT_EQ(Text(0x56000002), "ABC" + Gbk(129));
}

TEST_P(ToolMenus, TrafficRegulationAndQuestionAnswerOpenOnePageByKind) {
    // Starts at 7 so that the 0 expected below can come from the tap alone and not from an earlier
    // value.
    UILib_Common::Instance().AnswerPage = 7;
    ASSERT_TRUE(OpenCell(64));
    ASSERT_TRUE(Tap(0x56000005));
    EXPECT_EQ(TopCell(), 76);
    EXPECT_EQ(UILib_Common::Instance().AnswerPage, 0);
    ASSERT_TRUE(OpenCell(73));
    ASSERT_TRUE(Tap(0x66000008));
    EXPECT_EQ(TopCell(), 76);
    EXPECT_EQ(UILib_Common::Instance().AnswerPage, 1);
}

TEST_P(ToolMenus, TheSpecialDataMenuFollowsTheDealersAndTheChargingData) {
    PowerData(false);
    ExpectEntries(89, {{752, 109, 33}, {753, 215, 40}});
    UILib_Common& common = UILib_Common::Instance();
    common.DealerMenuCount = 1;
    common.DealerMenuName = UIString("XY");
    PowerData(true);
    // The dealer entry takes the first slot and pushes the others down, while the charging entry
    // joins at the end. Its text is the brand joined to text 751, hence the -1 in the row and the
    // separate check below.
    ExpectEntries(89, {{-1, -1, 37}, {752, 109, 33}, {753, 215, 40}, {754, 277, 41}});
    ASSERT_TRUE(OpenCell(89));
    EXPECT_EQ(Text(0x77000003), "XY" + Gbk(751));
    ASSERT_TRUE(Tap(0x77000003));
    EXPECT_EQ(UILib_Status::Instance().SearchMode, 16);
    // Several brands: no name, "4S Shop" alone.
    common.DealerMenuCount = 3;
    common.DealerMenuName = UIString();
    ASSERT_TRUE(OpenCell(89));
    EXPECT_EQ(Text(0x77000003), Gbk(751));
    // TearDown does not touch these files, so the test takes them away itself.
    PowerData(false);
}

TEST_P(ToolMenus, ViewPointsOpenAKeyboardOnlyWhenConfigured) {
    UILib_Status::Instance().SearchMode = 29;
    ASSERT_TRUE(OpenCell(89));
    ASSERT_TRUE(Tap(0x77000003));
    EXPECT_EQ(TopCell(), 33);
    EXPECT_EQ(UILib_Status::Instance().SearchMode, 18);
    Configure("FUNC_SRCH_VIEWPOINT_BY_KEY=1\n");
    UILib_Status::Instance().SearchMode = 29;
    ASSERT_TRUE(OpenCell(89));
    ASSERT_TRUE(Tap(0x77000003));
    // The keyboard's cell depends on the input mode: mode 0 would open cell 12, mode 1 cell 13.
    EXPECT_EQ(TopCell(), 12 + UILib_KeyBoard::Instance().GetInputMode());
    EXPECT_EQ(UILib_Status::Instance().SearchMode, 18);
}

TEST_P(ToolMenus, TheHelpEntriesSetTheirSectionsInOrder) {
    UILib_Common::Instance().ServiceName = UIString("S");
    ExpectEntries(73, {{701, 90, 74}, {702, 89, 74}, {703, 88, 74}, {-1, -1, 74}, {705, 91, 74}, {706, 213, 76}});
    ASSERT_TRUE(OpenCell(73));
    EXPECT_EQ(Text(0x66000002), Gbk(700));
    EXPECT_EQ(Text(0x66000006), "S" + Gbk(129));
    for (int32_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        // Reset for each entry, so that section 0 is seen to be set too. The sixth entry is not in
        // this loop because it opens cell 76, not the help cell 74.
        UILib_Common::Instance().HelpPage = -1;
        ASSERT_TRUE(OpenCell(73));
        ASSERT_TRUE(Tap(0x66000003 + static_cast<uint32_t>(i)));
        EXPECT_EQ(UILib_Common::Instance().HelpPage, i);
    }
}

TEST_P(ToolMenus, TheEmergencyMenuOpensSuccorInsuranceAndTheSpareWheelGuide) {
    UILib_Common::Instance().RescuePage = 0;
    ExpectEntries(81, {{711, 216, 83}, {712, 217, 84}, {714, 218, 82}});
    // Read after ExpectEntries has tapped all three entries, so it shows the value they leave
    // behind.
    EXPECT_EQ(UILib_Common::Instance().RescuePage, 1);
    ASSERT_TRUE(OpenCell(81));
    EXPECT_EQ(Text(0x6C000002), Gbk(710));
    ASSERT_TRUE(Tap(0x6C000000));
    EXPECT_EQ(TopCell(), 2);
}
