// The nearby menu (cell 23), the category menu (cell 22) and the two category selections
// (cells 80 and 9), in both skins.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "Cell/Search/Cell_SelectCateByNearby.h"
#include "Cell/Search/Cell_SrchByCate.h"
#include "Cell/Search/Cell_SrchNearby.h"
#include "Lib/UILib_CateMenu.h"
#include "tests/screens/cate/CateScreens.h"

namespace {

// The top byte of a control id here is the number of its form: 0x4C is 76, the centre menu, as
// 0x50 is 80, 0x51 is 81, 0x73 is 115 and 0x20 is 32. The four centre entries are kCentre0 + 0 to
// + 3, and the offset is also the NearbySource value that the choice stores.
constexpr uint32_t kCentre0 = 0x4C000000;

// The built-in top level (GBK names) in its order.
const char* const kBuiltIn[12] = {
    "\xcd\xa3\xb3\xb5\xb3\xa1", "\xd2\xf8\xd0\xd0\xba\xcd\x41\x54\x4d", "\xbc\xd3\xd3\xcd\xd5\xbe",
    "\xc6\xfb\xb3\xb5\xd7\xdb\xba\xcf\xb7\xfe\xce\xf1", "\xbd\xbb\xcd\xa8\xca\xe0\xc5\xa6", "\xb2\xcd\xd2\xfb",
    "\xd0\xc7\xbc\xb6\xb1\xf6\xb9\xdd", "\xd2\xbd\xd4\xba\xd2\xa9\xb7\xbf", "\xb9\xab\xb0\xb2\xbb\xfa\xb9\xd8",
    "\xd5\xfe\xb8\xae\xbb\xfa\xb9\xd8", "\xd3\xe9\xc0\xd6", "\xd4\xb0\xc7\xf8\xc9\xcc\xce\xf1\xc2\xa5\xd3\xee"};

// The first-level categories the search service lists (level 0, code 0).
int32_t ServiceTabs() {
    // The cast is unchecked, so library 5 must be a UILib_CateMenu. It is the shared instance, and
    // the fill below stays in it after the return; the tests therefore count the tabs before they
    // open a screen.
    UILib_CateMenu* menu = static_cast<UILib_CateMenu*>(UILib_SearchMgr::Instance().GetLibrary(5));
    menu->SetCodeCondition(4, 0, 0);
    // The fill works from the condition set just before, so the two calls must keep this order.
    menu->ResetAndFill();
    uint32_t n = 0;
    menu->GetTotalCount(&n);
    // At most 20 tabs count, so a service that lists 25 gives 20. The page numbers the tests
    // derive rest on this cap: 20 tabs at four a page make 5 pages.
    return static_cast<int32_t>(n < 20 ? n : 20);
}

}  // namespace

class NearbyMenu : public CateScreens {};
NAVI_BOTH_SKINS(NearbyMenu);

// Follows both ways out of the menu: a category goes straight to list 29, while the twelfth button
// goes to selection 80 and leaves 29 as the return cell, from which that screen knows where to go
// on.
TEST_P(NearbyMenu, OffersElevenBuiltInCategoriesAndTheTwelfthThroughMore) {
    UseCell(29, [] { return static_cast<Cell*>(new StandIn); });
    UseCell(80, [] { return static_cast<Cell*>(new StandIn); });
    ASSERT_TRUE(OpenCell(23));
    ASSERT_TRUE(FormShown(80));
    EXPECT_EQ(Text(0x50000004), ::Gbk(236));
    EXPECT_EQ(Text(0x5002000B), ::Gbk(237));
    EXPECT_EQ(Text(0x50000003), ::Gbk(238));   // the map centre
    // Stops at 11 because the twelfth button, 0x50020000 + 11 = 0x5002000B, carries the "more"
    // text checked above instead of kBuiltIn[11].
    for (uint32_t i = 0; i < 11; ++i) EXPECT_EQ(Text(0x50020000 + i), kBuiltIn[i]) << i;
    EXPECT_EQ(UILib_Common::Instance().NearbyMode, 2);

    ASSERT_TRUE(Tap(0x50020002));   // filling stations
    EXPECT_EQ(TopCell(), 29);
    EXPECT_EQ(UILib_Common::Instance().SearchCategory, 0x2080);
    EXPECT_EQ(Gbk(UILib_Common::Instance().GetNearbyCategoryName()), kBuiltIn[2]);

    // The tap on a category left the menu for cell 29, so it has to be opened again for the second
    // way out.
    ASSERT_TRUE(OpenCell(23));
    ASSERT_TRUE(Tap(0x5002000B));
    EXPECT_EQ(TopCell(), 80);
    EXPECT_EQ(UILib_Common::Instance().KeyboardReturn, 29);
}

// The first half runs without a trip and the second with one, so the same two entries are seen
// both disabled and enabled.
TEST_P(NearbyMenu, TheCentreMenuOffersTheDestinationAndTheRouteOnlyWhenThereAreSome) {
    ASSERT_TRUE(OpenCell(23));
    ASSERT_TRUE(Tap(0x50000003));
    ASSERT_TRUE(FormShown(76));
    // Text ids run in step with the entries, 238 to 241. The centre button shows the text of the
    // chosen one, so after entry 1 it reads 239.
    for (uint32_t m = 0; m < 4; ++m) EXPECT_EQ(Text(kCentre0 + m), ::Gbk(238 + static_cast<int32_t>(m)));
    EXPECT_TRUE(Selected(kCentre0));
    EXPECT_TRUE(Pressable(kCentre0) && Pressable(kCentre0 + 1));
    EXPECT_FALSE(Pressable(kCentre0 + 2));   // no destination
    EXPECT_FALSE(Pressable(kCentre0 + 3));   // no guidance
    ASSERT_TRUE(Tap(kCentre0 + 1));
    EXPECT_FALSE(FormShown(76));
    EXPECT_EQ(UILib_Common::Instance().NearbySource, 1);
    EXPECT_EQ(Text(0x50000003), ::Gbk(239));

    // Guided: both enabled.
    CloseScreens();
    // The position comes before the trip, since the guidance starts from where the car is.
    ASSERT_TRUE(FeedGps(e2e::kHome));
    ASSERT_TRUE(GuideTrip());
    ASSERT_TRUE(OpenCell(23));
    ASSERT_TRUE(Tap(0x50000003));
    EXPECT_TRUE(Selected(kCentre0 + 1));   // the centre kind is kept in the common library
    EXPECT_TRUE(Pressable(kCentre0 + 2));
    EXPECT_TRUE(Pressable(kCentre0 + 3));
    ASSERT_TRUE(Tap(kCentre0 + 3));
    EXPECT_EQ(UILib_Common::Instance().NearbySource, 3);
    EXPECT_FALSE(Pressable(0x50000000));   // no keyword along the route
}

TEST_P(NearbyMenu, TheKeywordSearchAsksForAKeywordUnlessAlongTheRoute) {
    // Text is put in first so that the empty input text checked further down proves that the tap
    // cleared it.
    UILib_KeyBoard::Instance().SetInputText("left over");
    ASSERT_TRUE(OpenCell(23));
    ASSERT_TRUE(Tap(0x50000000));
    // The keyboard cell depends on the input mode, counted from cell 12: mode 0 opens cell 12,
    // mode 1 cell 13.
    EXPECT_EQ(TopCell(), 12 + UILib_KeyBoard::Instance().GetInputMode());
    UILib_Common& common = UILib_Common::Instance();
    UILib_Status& status = UILib_Status::Instance();
    EXPECT_EQ(common.SearchCategory, 0);
    EXPECT_EQ(Gbk(common.GetNearbyCategoryName()), ::Gbk(243));
    EXPECT_EQ(status.EditMode, 1);
    EXPECT_EQ(status.DetailMode, 4);
    EXPECT_EQ(common.NearbyMode, 0);
    EXPECT_EQ(common.KeyboardReturn, 29);
    EXPECT_TRUE(UILib_KeyBoard::Instance().GetInputText().empty());

    // Along the route the keyword search does nothing, even when reached.
    CloseScreens();
    // A category other than zero, because a keyword search that did start would set it to 0, as
    // the first half shows. Finding 0x2180 unchanged at the end proves that nothing ran.
    common.SearchCategory = 0x2180;
    common.NearbySource = 3;
    ASSERT_TRUE(OpenCell(23));
    EXPECT_FALSE(Pressable(0x50000000));
    // Posts the button's message straight to the screen, because the disabled button itself cannot
    // be pressed. This checks the handler's own guard and not just the button's state.
    PostUI(0x4a801, 0x50000000);
    EXPECT_EQ(TopCell(), 23);
    EXPECT_EQ(common.SearchCategory, 0x2180);
}

class CategoryMenu : public CateScreens {};
NAVI_BOTH_SKINS(CategoryMenu);

// Walks the often-used tab to its last page, then a service tab down to the list. The often-used
// tab has a button of its own, 0x51020005, which stays outside the tab count; service tabs fill
// the four buttons after it.
TEST_P(CategoryMenu, TabsComeFromTheServiceAndTheOftenUsedTabListsTheBuiltInOnes) {
    UseCell(28, [] { return static_cast<Cell*>(new StandIn); });
    const int32_t tabs = ServiceTabs();
    ASSERT_GE(tabs, 2);
    ASSERT_TRUE(OpenCell(22));
    ASSERT_TRUE(FormShown(81));
    EXPECT_EQ(Text(0x5100000A), ::Gbk(234));
    EXPECT_TRUE(Selected(0x51020005));
    // Rounds up to whole pages of four: 8 tabs give 11 / 4 = 2 pages, 9 tabs give 12 / 4 = 3.
    EXPECT_EQ(Text(0x51000009), std::to_string((tabs + 3) / 4));
    EXPECT_EQ(Text(0x51000008), "1");
    // Often used: the built-in twelve, five a page.
    for (uint32_t i = 0; i < 5; ++i) EXPECT_EQ(Text(0x51020000 + i), kBuiltIn[i]);
    EXPECT_EQ(Text(0x51000007), "3");
    EXPECT_FALSE(Pressable(0x5102000C));
    // Twelve entries at five a page make pages of 5, 5 and 2. Two steps forward reach page 3,
    // whose first row is entry 10.
    ASSERT_TRUE(Tap(0x5102000D));
    ASSERT_TRUE(Tap(0x5102000D));
    EXPECT_EQ(Text(0x51000006), "3");
    EXPECT_EQ(Text(0x51020000), kBuiltIn[10]);
    EXPECT_EQ(Text(0x51020001), kBuiltIn[11]);
    EXPECT_FALSE(Pressable(0x51020002));   // past the end: empty and disabled
    EXPECT_FALSE(Pressable(0x5102000D));

    // A service tab: its sub-categories; the choice opens the list with its code and name.
    ASSERT_TRUE(Tap(0x51020006));
    EXPECT_TRUE(Selected(0x51020006));
    EXPECT_FALSE(Selected(0x51020005));
    const auto* screen = static_cast<Cell_SrchByCate*>(Top());
    const uint32_t tab = screen->GetPicker().SelectedCode();
    EXPECT_NE(tab, 0u);
    ASSERT_TRUE(Pressable(0x51020000));
    const std::string name = Text(0x51020000);
    ASSERT_TRUE(Tap(0x51020000));
    EXPECT_EQ(TopCell(), 28);
    EXPECT_EQ(Gbk(UILib_Common::Instance().GetNearbyCategoryName()), name);
    // A sub-category shares the first hex digit of its code with its tab: 0x2080 and 0x2180 both
    // give 0x2000 under the mask.
    EXPECT_EQ(UILib_Common::Instance().SearchCategory & 0xF000, tab & 0xF000);
}

TEST_P(CategoryMenu, ALastTabPageHoldsTheRemainingTabsAndEmptyDisabledButtons) {
    const int32_t tabs = ServiceTabs();
    ASSERT_TRUE(OpenCell(22));
    const int32_t pages = (tabs + 3) / 4;
    // One tap fewer than there are pages, since the screen opens on page 1. With 9 tabs there are
    // 3 pages, so two taps reach the last one.
    for (int32_t p = 1; p < pages; ++p) ASSERT_TRUE(Tap(0x5102000B));
    EXPECT_EQ(Text(0x51000008), std::to_string(pages));
    EXPECT_FALSE(Pressable(0x5102000B));
    EXPECT_EQ(Pressable(0x5102000A), pages > 1);
    // What the full pages before the last leave over: 9 tabs on 3 pages leave 9 - 8 = 1, so button
    // 0 is enabled and buttons 1 to 3 are empty and disabled. With 8 tabs all four are in use.
    const int32_t left = tabs - (pages - 1) * 4;
    for (int32_t k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(Pressable(0x51020006 + static_cast<uint32_t>(k)), k < left);
        if (k >= left) {
            EXPECT_EQ(Text(0x51020006 + static_cast<uint32_t>(k)), "");
        }
    }
}

class CategoryChoice : public CateScreens {};
NAVI_BOTH_SKINS(CategoryChoice);

// Both selections keep one button for the often-used tab and page the service tabs on the others,
// five in cell 80 and six in cell 9. Eleven tabs make (11 + 4) / 5 = 3 pages in the one and (11 +
// 5) / 6 = 2 in the other.
TEST_P(CategoryChoice, TabPagesOfFiveAndSixAndTheOftenUsedListSevenAPage) {
    const int32_t tabs = ServiceTabs();
    ASSERT_TRUE(OpenCell(80));
    ASSERT_TRUE(FormShown(115));
    EXPECT_EQ(Text(0x73000008), ::Gbk(190));
    EXPECT_EQ(Text(0x73020007), ::Gbk(243));
    EXPECT_TRUE(Selected(0x73020008));
    EXPECT_EQ(Text(0x73000007), std::to_string((tabs + 4) / 5));
    EXPECT_EQ(Text(0x73000005), "2");   // twelve built-in categories, seven a page
    for (uint32_t i = 0; i < 7; ++i) EXPECT_EQ(Text(0x73020000 + i), kBuiltIn[i]);
    ASSERT_TRUE(OpenCell(9));
    ASSERT_TRUE(FormShown(32));
    EXPECT_EQ(Text(0x20000007), std::to_string((tabs + 5) / 6));
    EXPECT_EQ(Text(0x20000005), "2");
    EXPECT_EQ(Text(0x20020000), kBuiltIn[0]);
}

// The same choice ends in one of two ways, decided by KeyboardReturn. Without a return cell the
// selection closes onto the screen below it; with 29 it gives way to list 29.
TEST_P(CategoryChoice, TheNearbyChoiceGoesBackOrOverTheNearbyMenu) {
    UsePusher(29);
    UsePusher(23);
    UILib_Common& common = UILib_Common::Instance();
    // No return cell: back to the list that opened it.
    ASSERT_TRUE(OpenCell(29));
    ASSERT_TRUE(PushOver(80));
    ASSERT_TRUE(Tap(0x73020002));   // filling stations
    EXPECT_EQ(TopCell(), 29);
    EXPECT_EQ(common.SearchCategory, 0x2080);
    // 92 is the value that means no return cell. The choice leaves it behind, so that a later
    // selection does not follow an old return.
    EXPECT_EQ(common.KeyboardReturn, 92);
    // From the nearby menu: the list over the menu.
    ASSERT_TRUE(OpenCell(23));
    // Stands in for the menu's "more" button, which sets this same return cell before it opens the
    // selection.
    common.KeyboardReturn = 29;
    ASSERT_TRUE(PushOver(80));
    ASSERT_TRUE(Tap(0x73020005));   // food
    EXPECT_EQ(TopCell(), 29);
    // Two deep means the menu with the list on it. A depth of three would mean that the selection
    // was still lying between them.
    EXPECT_EQ(Depth(), 2u);
    EXPECT_EQ(common.SearchCategory, 0xF004);
}

// Entering the keyboard sets the category to 0 at once, so the selection has to remember the
// earlier code and name and put both back when it is itself left with back. Returning from the
// keyboard alone does not end the selection.
TEST_P(CategoryChoice, AKeywordSearchLeftWithBackPutsTheCategoryBeforeItBack) {
    UILib_Common& common = UILib_Common::Instance();
    common.SearchCategory = 0x2080;
    common.SetNearbyCategoryName(UIString(kBuiltIn[2]));
    ASSERT_TRUE(OpenCell(80));
    ASSERT_TRUE(Tap(0x73020007));
    EXPECT_EQ(TopCell(), 12 + UILib_KeyBoard::Instance().GetInputMode());
    EXPECT_EQ(common.SearchCategory, 0);
    // The keyword search started here sets mode 1, where the one started from the nearby menu sets
    // 0.
    EXPECT_EQ(common.NearbyMode, 1);
    EXPECT_EQ(common.KeyboardReturn, 29);
    PostUI(KeyboardStandIn::GO_BACK);
    EXPECT_EQ(TopCell(), 80);
    ASSERT_TRUE(Tap(0x73000003));
    EXPECT_EQ(common.SearchCategory, 0x2080);
    EXPECT_EQ(Gbk(common.GetNearbyCategoryName()), kBuiltIn[2]);
    EXPECT_EQ(common.KeyboardReturn, 29) << "a pending keyword search keeps its return cell";

    // Along the route the keyword search is not offered.
    common.NearbySource = 3;
    ASSERT_TRUE(OpenCell(80));
    EXPECT_FALSE(Pressable(0x73020007));
}

TEST_P(CategoryChoice, TheListChoiceGoesBackAndClearsTheReturnCell) {
    UsePusher(28);
    ASSERT_TRUE(OpenCell(28));
    ASSERT_TRUE(PushOver(9));
    // Row 6 is the seventh built-in category, the last on the first page of seven.
    ASSERT_TRUE(Tap(0x20020006));   // rated hotels
    EXPECT_EQ(TopCell(), 28);
    EXPECT_EQ(UILib_Common::Instance().SearchCategory, 0x7080);
    EXPECT_EQ(UILib_Common::Instance().KeyboardReturn, 92);
}

// Each pager stands beside what it pages: the tab pager by the tab row, the list pager by
// the list (the tab row above the list, both pagers at the right).
class CatePagers : public CateScreens {};
NAVI_BOTH_SKINS(CatePagers);

TEST_P(CatePagers, EachPagerStandsBesideWhatItPages) {
    // Each range is given by its first and last control. The tab ranges start at the often-used
    // button, so cell 80 has six tab buttons (0x08 to 0x0D) and cell 9 has seven (0x07 to 0x0D).
    const struct {
        int32_t cell;
        uint32_t firstTab, lastTab, firstRow, lastRow, tabBack, tabForward, listBack, listForward;
    } cases[] = {{22, 0x51020005, 0x51020009, 0x51020000, 0x51020004, 0x5102000A, 0x5102000B, 0x5102000C, 0x5102000D},
                 {80, 0x73020008, 0x7302000D, 0x73020000, 0x73020006, 0x7302000E, 0x7302000F, 0x73020010, 0x73020011},
                 {9, 0x20020007, 0x2002000D, 0x20020000, 0x20020006, 0x2002000E, 0x2002000F, 0x20020010, 0x20020011}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cell);
        ASSERT_TRUE(OpenCell(c.cell));
        // The vertical middle of the span from the first control's top to the last's bottom.
        auto middle = [this](uint32_t first, uint32_t last) {
            // With the first top at 60 and the last control at 100, 40 high, the middle is (60 +
            // 100 + 40) / 2 = 100.
            UIComponent* a = Control(first);
            UIComponent* b = Control(last);
            return a && b ? (a->GetTop() + b->GetTop() + b->GetHeight()) / 2 : -1000;
        };
        const int tabs = middle(c.firstTab, c.lastTab), rows = middle(c.firstRow, c.lastRow);
        const int tabPager = middle(c.tabBack, c.tabForward), listPager = middle(c.listBack, c.listForward);
        // Only nearness is compared, so the layout may differ between skins. With the tabs at 100,
        // the rows at 300 and the tab pager at 120, the distances are 20 and 180, and the check
        // passes.
        EXPECT_LT(std::abs(tabPager - tabs), std::abs(tabPager - rows));
        EXPECT_LT(std::abs(listPager - rows), std::abs(listPager - tabs));
    }
}
