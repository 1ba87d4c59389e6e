// The crossroad lists: the crossings of a road picked on the name-search list, and the
// quick crossroad search of a typed road name.
#include <gtest/gtest.h>

#include <string>

#include "Cell/Base/CellFW.h"
#include "Cell/Search/Cell_ListSrchCross.h"
#include "Form/Components/MultiTextButton.h"
#include "tests/screens/namesearch/NameSearchFixture.h"

class CrossLists : public NameSearchFixture {
protected:
    enum : uint32_t {
        kCrossRow = 0x3D000003, kCrossArea = 0x3D00000B, kCrossRoad = 0x3D00000C, kCrossPages = 0x3D00000A,
        kQuickRow = 0x7500000A, kQuickGuide = 0x75000001, kQuickArea = 0x75000006, kQuickRecent = 0x75000007,
        kQuickPages = 0x75000011,
    };
    void SetUp() override {
        NameSearchFixture::SetUp();
        UseCell(30, [] { return static_cast<Cell*>(new Cell_ListSrchCross); });
    }
    // Waits for the rows of the screen on top (the search answers on its own thread).
    bool WaitRow(uint32_t row) {
        return PumpUntil([&] { return !Text(row).empty() || CellFW::GetMessageTextId(MSG_CHANNEL_LASTING) == 0; });
    }
};

TEST_P(CrossLists, TheCrossingsOfARoadFromTheNameSearch) {
    Open("胜利路", kBeijing);
    ASSERT_TRUE(Tap(kRoadTab));
    ASSERT_TRUE(WaitAnswers(2));
    ASSERT_TRUE(Pressable(kCross));
    const std::string road = RowName(0);
    ASSERT_TRUE(Tap(kCross));
    ASSERT_EQ(TopCell(), 30);
    EXPECT_EQ(UILib_Status::Instance().SearchMode, 4);
    EXPECT_EQ(UILib_SearchMgr::Instance().GetCurrentLibraryId(), 13);
    ASSERT_TRUE(PumpUntil([&] { return !Text(kCrossRow).empty(); }));
    EXPECT_EQ(CellFW::GetMessageTextId(MSG_CHANNEL_LASTING), 0u);
    EXPECT_EQ(TextUtf8(kCrossRoad), road);
    EXPECT_FALSE(TextUtf8(kCrossArea).empty());
    // A row names the road that crosses the chosen one.
    EXPECT_NE(TextUtf8(kCrossRow), road);
    EXPECT_EQ(Control(kCrossRow)->AsMultiTextButton()->GetPicture(), 388);
    EXPECT_NE(Text(kCrossPages), "0");
    ASSERT_TRUE(Tap(kCrossRow));
    EXPECT_EQ(TopCell(), 3);
}

TEST_P(CrossLists, QuickCrossroadsSearchOnceAnAreaAndSayWhenNothingIsFound) {
    UILib_Common::Instance().SetCurrentAreaCode(kBeijing);
    UILib_KeyBoard::Instance().NameText = ToGbk("胜利路").c_str();
    ASSERT_TRUE(OpenCell(86));
    EXPECT_EQ(UILib_Status::Instance().SearchMode, 25);
    EXPECT_EQ(UILib_SearchMgr::Instance().GetCurrentLibraryId(), 26);
    ASSERT_TRUE(WaitRow(kQuickRow));
    const std::string first = TextUtf8(kQuickRow);
    for (uint32_t i = 0; i < 5; ++i) {
        const bool named = !Text(kQuickRow + i).empty();
        EXPECT_EQ(Visible(kQuickGuide + i), named);
        EXPECT_EQ(Pressable(kQuickRow + i), named);
        EXPECT_EQ(Control(kQuickRow + i)->AsMultiTextButton()->GetPicture(), named ? 388 + static_cast<int32_t>(i) : -1);
    }
    // Back from the map in the same area: the page stays.
    ASSERT_FALSE(first.empty());
    ASSERT_TRUE(Tap(kQuickRow));
    EXPECT_EQ(TopCell(), 3);
    GoBack();
    EXPECT_EQ(TextUtf8(kQuickRow), first);
    // Another area without such a road: searched again, and told so.
    ASSERT_TRUE(Tap(kQuickArea));
    EXPECT_EQ(TopCell(), 8);
    UILib_Common::Instance().SetCurrentAreaCode(kShanghai);
    GoBack();
    ASSERT_TRUE(PumpUntil([&] { return CellFW::GetMessageTextId(MSG_CHANNEL_NOTICE) == 18; }));
    EXPECT_TRUE(Text(kQuickRow).empty());
    EXPECT_EQ(Text(kQuickPages), "0");
}

NAVI_BOTH_SKINS(CrossLists);
