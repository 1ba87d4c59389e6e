// The function, quick and search-way menus through taps, in both skins.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Cell/Base/CellFW.h"
#include "Cell/Navi/Cell_FuncMenu.h"
#include "Cell/Navi/Cell_QuickMenu.h"
#include "Form/Components/Button.h"
#include "Lib/UILib_Common.h"
#include "Lib/UILib_Status.h"
#include "Lib/UILib_View.h"
#include "tests/screens/navi/NaviScreens.h"

namespace {

constexpr uint32_t kConfirm = 0x13000001, kCancel = 0x13000002;
// One row of a menu table: tapping the control must bring up the cell, with the search mode it
// sets.
struct Opens {
    uint32_t control;
    int32_t cell;
    int32_t searchMode;   // -1: left as it was
};

}  // namespace

class Menus : public NaviScreens {
protected:
    void SetUp() override {
        NaviScreens::SetUp();
        StandIns({2, 3, 12, 17, 22, 23, 24, 31, 32, 33, 37, 40, 43, 44, 45, 46, 47, 53, 55, 59, 63, 64, 69, 79, 80});
    }
    void ExpectOpens(int32_t menu, const std::vector<Opens>& table) {
        for (const Opens& o : table) {
            SCOPED_TRACE(o.control);
            // 29 occurs in none of the tables, so a matching mode afterwards must have been set by
            // the tap and not left from the row before.
            UILib_Status::Instance().SearchMode = 29;
            // The menu is opened afresh for each row, since the previous tap left another screen
            // on top.
            ASSERT_TRUE(OpenCell(menu));
            ASSERT_TRUE(Tap(o.control));
            EXPECT_EQ(TopCell(), o.cell);
            if (o.searchMode >= 0) {
                EXPECT_EQ(UILib_Status::Instance().SearchMode, o.searchMode);
            }
        }
    }
    std::vector<std::string> ItemTexts(int32_t form) {
        std::vector<std::string> texts;
        // A control id is the form number in the top byte with the item number below: form 53 and
        // item 3 give 0x35000003. Element 0 of the result is therefore item 3.
        for (uint32_t i = 3; i <= 10; ++i) texts.push_back(Text(static_cast<uint32_t>(form) << 24 | i));
        return texts;
    }
};

NAVI_BOTH_SKINS(Menus);

TEST_P(Menus, TheFunctionMenuShowsItsItemsAndOpensTheirScreens) {
    ASSERT_TRUE(OpenCell(5));
    ASSERT_TRUE(FormShown(53));
    EXPECT_EQ(Text(0x35000002), Gbk(124));
    EXPECT_EQ(Text(0x35000000), Gbk(48));
    EXPECT_EQ(Text(0x35000001), Gbk(47));
    const std::vector<std::string> texts = ItemTexts(53);
    EXPECT_EQ(texts[0], Gbk(126));
    EXPECT_EQ(texts[3], Gbk(129));   // no service name configured
    EXPECT_EQ(texts[7], Gbk(133));
    for (uint32_t i = 3; i <= 10; ++i) EXPECT_TRUE(Pressable(0x35000000 | i)) << i;
    EXPECT_EQ(static_cast<Button*>(Control(0x35000003))->GetIcon(), 101);
    // The table stops at item 9; item 10 asks about quitting instead of opening a screen and has
    // its own test.
    ExpectOpens(5, {{0x35000003, 55, -1},
                    {0x35000004, 43, 9},
                    {0x35000005, 44, 10},
                    {0x35000006, 64, -1},
                    {0x35000007, 69, -1},
                    {0x35000008, 47, -1},
                    {0x35000009, 59, -1}});
    ASSERT_TRUE(OpenCell(5));
    ASSERT_TRUE(Tap(0x35000000));
    EXPECT_EQ(TopCell(), 2);
}

TEST_P(Menus, QuitAsksAndEndsTheProgramOnlyOnConfirm) {
    ASSERT_TRUE(OpenCell(5));
    ASSERT_TRUE(Tap(0x3500000A));
    EXPECT_EQ(CellFW::GetMessageTextId(2), 576u);
    // The tag tells the confirm handler which question was answered. Without a screen the value is
    // 0, so the check fails instead of reading through null.
    EXPECT_EQ(Top() ? static_cast<CellFW*>(Top())->GetMessageTag(2) : 0, 5);
    ASSERT_TRUE(Tap(kCancel));
    EXPECT_EQ(CellFW::GetMessageTextId(2), 0u);
    EXPECT_FALSE(QuitRequested());
    EXPECT_EQ(TopCell(), 5);
    ASSERT_TRUE(Tap(0x3500000A));
    ASSERT_TRUE(Tap(kConfirm));
    EXPECT_TRUE(QuitRequested());
}

TEST_P(Menus, WithoutAFixTheFunctionMenuStays) {
    ASSERT_TRUE(OpenCell(5));
    Tick(61000);
    EXPECT_EQ(TopCell(), 5);
    // Posting the event directly shows that the menu also stays when the return event does arrive,
    // not just when time passes.
    PostUI(Cell_FuncMenu::AUTO_RETURN_EVENT);
    EXPECT_EQ(TopCell(), 5);
}

TEST_P(Menus, GoToMapIsDisabledWhilePickingForTheRoutePlan) {
    UILib_Status::Instance().PickForRoutePlan = 1;
    ASSERT_TRUE(OpenCell(5));
    EXPECT_FALSE(Pressable(0x35000000));
    ASSERT_TRUE(OpenCell(6));
    EXPECT_FALSE(Pressable(0x36000000));
    // The search-way menu keeps its map button, as the flag limits only the other two menus.
    ASSERT_TRUE(OpenCell(7));
    EXPECT_TRUE(Pressable(0x04000000));
}

TEST_P(Menus, TheQuickMenuShowsTheMaskedItemsInBitOrderUpToEight) {
    struct Case {
        uint32_t mask;
        std::vector<int32_t> texts;   // of the shown items, in order
    };
    // Text 151 comes first whatever the mask, then one item for each set bit from the lowest up.
    // 0x480 has bits 7 and 10, giving 147 and 150; 0x7FF has eleven bits, so only bits 0 to 6 fit
    // beside the first item.
    const Case cases[] = {
        {0, {151}},
        {63, {151, 143, 144, 142, 148, 145, 146}},
        {0x7FF, {151, 143, 144, 142, 148, 145, 146, -1}},   // -1: the dealer entry
        {0x480, {151, 147, 150}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        UILib_Status::Instance().Block.QuickMenuMask = c.mask;
        ASSERT_TRUE(OpenCell(6));
        const std::vector<std::string> texts = ItemTexts(54);
        for (size_t i = 0; i < 8; ++i) {
            const uint32_t id = 0x36000003 + static_cast<uint32_t>(i);
            if (i < c.texts.size()) {
                EXPECT_EQ(texts[i], Gbk(c.texts[i] >= 0 ? c.texts[i] : 153)) << i;
            } else {
                EXPECT_EQ(texts[i], "") << i;
                // A slot without an item is not hidden: it stays with empty text, a neutral icon
                // and no press.
                EXPECT_FALSE(Pressable(id)) << i;
                EXPECT_EQ(static_cast<Button*>(Control(id))->GetIcon(), 20) << i;
            }
        }
        // The count is not cut to the eight slots: for 0x7FF it is 12 although eight items are
        // shown.
        EXPECT_EQ(static_cast<Cell_QuickMenu*>(Top())->GetItemCount(), 1 + __builtin_popcount(c.mask));
    }
}

TEST_P(Menus, BackToStartAndDetourAreDisabledNotHidden) {
    // Bits 4 and 5 alone, so their items move up into the slots right after the fixed first one.
    UILib_Status::Instance().Block.QuickMenuMask = 0x30;
    ASSERT_TRUE(OpenCell(6));
    EXPECT_EQ(Text(0x36000004), Gbk(145));
    EXPECT_EQ(Text(0x36000005), Gbk(146));
    EXPECT_FALSE(Pressable(0x36000004));   // no stored return point
    EXPECT_FALSE(Pressable(0x36000005));   // not guiding
    EXPECT_TRUE(Pressable(0x36000003));
}

TEST_P(Menus, TheQuickMenuRebuildsOnlyWhenMarkedChanged) {
    UILib_Status& status = UILib_Status::Instance();
    status.Block.QuickMenuMask = 0x1;
    ASSERT_TRUE(OpenCell(6));
    ASSERT_TRUE(Tap(0x36000003));   // the options screen
    ASSERT_EQ(TopCell(), 79);
    status.Block.QuickMenuMask = 0x3;
    // Coming back to the menu does not read the mask again by itself. With 0x3 the third slot
    // would show text 144, and it is still empty.
    PostUI(0x811642);
    ASSERT_EQ(TopCell(), 6);
    EXPECT_EQ(Text(0x36000005), "");   // the old table
    ASSERT_TRUE(Tap(0x36000003));
    // The flag makes the next return rebuild the table, and the rebuild lowers it again.
    status.QuickMenuDirty = 1;
    PostUI(0x811642);
    ASSERT_EQ(TopCell(), 6);
    EXPECT_EQ(Text(0x36000005), Gbk(144));
    EXPECT_EQ(status.QuickMenuDirty, 0);
}

TEST_P(Menus, TheQuickMenuOpensItsScreens) {
    // Bits 0 to 3 and 6 to 9 are set. With the fixed item that makes nine, so bit 9 finds no slot.
    // Slot 0x36000008 holds bit 6, the dealer entry, and is not in the table.
    UILib_Status::Instance().Block.QuickMenuMask = 0x3CF;   // all but back, detour, along the road
    ExpectOpens(6, {{0x36000003, 79, -1},
                    {0x36000004, 24, 17},
                    {0x36000005, 63, -1},
                    {0x36000006, 46, 24},
                    {0x36000007, 45, -1},
                    {0x36000009, 12, 25},
                    {0x3600000A, 33, 18}});
}

TEST_P(Menus, TheSearchWayMenuOpensEachSearchWithItsMode) {
    ASSERT_TRUE(OpenCell(7));
    EXPECT_EQ(Text(0x04000002), Gbk(180));
    EXPECT_EQ(Text(0x04000003), Gbk(184));
    EXPECT_EQ(Text(0x0400000A), Gbk(189));
    ExpectOpens(7, {{0x04000003, 31, 9},
                    {0x04000004, 32, 10},
                    {0x04000005, 22, 7},
                    {0x04000006, 23, 5},
                    {0x04000007, 24, 17},
                    {0x04000008, 3, 8},
                    {0x04000009, 17, 20},
                    {0x0400000A, 12, 25}});
}

TEST_P(Menus, NearbySearchesAroundTheBrowsePointOrTheVehicle) {
    UILib_View& view = UILib_View::Instance();
    UIListItem item;
    item.x = 1000;
    item.y = 2000;
    view.SetBrowsePoint(item);
    ASSERT_TRUE(OpenCell(7));
    ASSERT_TRUE(Tap(0x04000006));
    // Both coordinates are non-zero, so the browse point itself becomes the centre.
    EXPECT_EQ(view.GetNearbyCentre()[0], 1000);
    EXPECT_EQ(view.GetNearbyCentre()[1], 2000);
    EXPECT_EQ(UILib_Common::Instance().NearbySource, 0);
    // A browse point with a zero coordinate: the vehicle's position (none in this harness).
    item.x = 0;
    view.SetBrowsePoint(item);
    ASSERT_TRUE(OpenCell(7));
    ASSERT_TRUE(Tap(0x04000006));
    // Only y tells the two cases apart: x would be 0 either way, but a centre copied from the
    // browse point would have y 2000.
    EXPECT_EQ(view.GetNearbyCentre()[1], 0);
}

TEST_P(Menus, TheSearchWayMenuPutsBackTheSearchModeAndTheCommonWord) {
    // Both values are set before the menu opens, because it restores what it found at that moment.
    UILib_Status::Instance().SearchMode = 10;
    UILib_Common::Instance().KeyboardReturn = 29;
    ASSERT_TRUE(OpenCell(7));
    ASSERT_TRUE(Tap(0x04000005));   // category search, mode 7
    // Stands for the search screen changing the common word while it was on top.
    UILib_Common::Instance().KeyboardReturn = 5;
    PostUI(0x811642);
    ASSERT_EQ(TopCell(), 7);
    EXPECT_EQ(UILib_Common::Instance().KeyboardReturn, 29);
    // The word is back as soon as the menu is on top again; the search mode is checked after
    // leaving the menu, where 10 must have replaced the 7 set by the category search.
    ASSERT_TRUE(Tap(0x04000001));
    EXPECT_EQ(UILib_Status::Instance().SearchMode, 10);
}
