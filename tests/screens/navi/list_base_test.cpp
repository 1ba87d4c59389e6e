// The list base over the real destination history: page keys, deferred answers,
// the delete questions, the recent-area popup and the row helpers.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Cell/Base/CellFW.h"
#include "Cell/Base/Cell_List.h"
#include "Form/Components/MultiTextButton.h"
#include "Lib/UILib_Common.h"
#include "Lib/UILib_SearchBase.h"
#include "Lib/UILib_SearchMgr.h"
#include "Lib/UILib_Status.h"
#include "Lib/UILib_View.h"
#include "Lib/UIText.h"
#include "Source/Proxy/UserData.h"
#include "tests/screens/harness/ScreenHarness.h"
#include "tests/screens/navi/NaviScreens.h"

namespace {

// FillPage collects at most this many rows and Load gives the library the same page size. The two
// must agree, or a recorded page would not match how far a page key moves the first index.
constexpr int32_t kRows = 7;
// HistoryScreen::OnEvent takes these two before the base sees them, with the row in p1, so a test
// can start an operation by posting an event.
constexpr uint32_t kEditRow = 0x200A0, kRowOnMap = 0x200A1;

// What a list screen of the history does, with what it was asked to do written down.
class HistoryScreen : public Cell_List {
public:
    // The screen is made by the factory given to UseCell, so the tests reach it through this
    // pointer, which the constructor sets.
    static HistoryScreen* last;
    std::vector<std::vector<std::string>> pages;   // rows of every FillPage
    // Each counter goes up by one when the hook or event it stands for arrives, so a test can also
    // prove that something did not happen.
    int reloads = 0, empties = 0, noResults = 0, areas = 0, parking = 0;

    HistoryScreen() { last = this; }
    ~HistoryScreen() override {
        // Cleared only when it still points here: if a newer screen has been made before this one
        // goes, its pointer must survive.
        if (last == this) last = nullptr;
    }
    // The first page goes through Load and not Reload, so a freshly opened screen has one entry in
    // pages and reloads still at 0. The library belongs to the search manager; the screen only
    // borrows it.
    int OnCreate(int32_t) override {
        LibraryId = 2;
        Library = UILib_SearchMgr::Instance().GetLibrary(2);
        Load();
        return 0;
    }
    // The parking event is counted and swallowed with result 0, so the base list never sees it.
    int OnEvent(uint32_t id, uint32_t p1, uint32_t p2) override {
        if (id == 0x38009) return ++parking, 0;
        // The operations that change screens run inside an event, as a list screen's would.
        if (id == kEditRow) return OpenEditItem(static_cast<int32_t>(p1));
        if (id == kRowOnMap) return ShowItemOnMap(static_cast<int32_t>(p1));
        return Cell_List::OnEvent(id, p1, p2);
    }
    // The pager goes back to 0 and the page size is set before the library fills, because FillPage
    // then reads from the library's first index. A reload from page 2 therefore lands on page 1.
    void Load() {
        Library->SetPager(0);
        Library->SetPageSize(kRows);
        Library->ResetAndFill();
        FillPage();
    }
    void Reload() override {
        ++reloads;
        Load();
    }
    // Records the names from the library's first index up to the page size or the total, whichever
    // ends first. With 8 rows and first index 7 that is one name; an empty history still records a
    // page, with no rows in it.
    void FillPage() override {
        uint32_t total = 0;
        Library->GetTotalCount(&total);
        std::vector<std::string> rows;
        for (int32_t i = Library->GetFirstIndex(); i < static_cast<int32_t>(total) && i < Library->GetFirstIndex() + kRows;
             ++i) {
            UIListItem item;
            Library->GetItem(i, &item);
            rows.push_back(item.name.c_str());
        }
        pages.push_back(rows);
    }
    void ShowEmpty() override { ++empties; }
    void OnNoResult() override { ++noResults; }
    void OnAreaSelected() override { ++areas; }
    UILib_SearchBase* Lib() { return Library; }
    uint8_t ReloadFlagValue() const { return ReloadFlag; }
    uint8_t AreaPopupValue() const { return AreaPopup; }
    uint8_t PopupShownValue() const { return PopupShown; }
    // Swaps the library without taking ownership. Whoever passes a local object must put the real
    // library back before that object goes.
    void Use(UILib_SearchBase* library) { Library = library; }
};
HistoryScreen* HistoryScreen::last = nullptr;

// An empty screen for the places a list leads to; the tests look only at which number is on top.
class Other : public CellNavi {};

// A one-row library whose row is of the kind shown at a fixed place.
class FixedPlaceLibrary : public UILib_SearchBase {
public:
    // Answers the same row for any index. The 5 and 6 are deliberately unlike the fixed place, so
    // a browse point taken from the row itself would show up in the test.
    int GetItem(int32_t, UIListItem* item) override {
        item->itemKind = 0x46030003;
        item->x = item->x2 = 5;
        item->y = item->y2 = 6;
        item->name = "fixed";
        return 0;
    }
};

}  // namespace

class ListBase : public ScreenHarness {
protected:
    void SetUp() override {
        ScreenHarness::SetUp();
        // The status object is a singleton, so what an earlier test left in it would change how a
        // done event is routed.
        UILib_Status::Instance().ParkingSearchBusy = 0;
        UILib_Status::Instance().SearchMode = UISTATUS_SEARCH_NONE;
        UseCell(44, [] { return static_cast<Cell*>(new HistoryScreen); });
        for (int32_t id : {3, 8, 50, 51})
            UseCell(id, [] { return static_cast<Cell*>(new Other); });
    }
    // Destinations "place 0" (oldest) to "place n-1"; the history lists the newest first.
    static void AddDestinations(uint32_t n) {
        // The coordinates carry the number too, so a row can be told by its place as well as its
        // name: "place 0" lies at 1000, 2000. With 8 added, row 0 is "place 7" and row 7 is "place
        // 0".
        for (uint32_t k = 0; k < n; ++k) {
            HistoryEntry e;
            memset(&e, 0, sizeof e);
            e.values[0] = static_cast<int32_t>(1000 + k);
            e.values[1] = static_cast<int32_t>(2000 + k);
            snprintf(e.name, sizeof e.name, "place %u", k);
            ASSERT_EQ(PIF_DestHist_Add(&e), 0);
        }
    }
    // Adds to whatever the history already holds, so a test that opens more than once has to empty
    // it in between. The reference is good only as long as that screen exists.
    HistoryScreen& Open(uint32_t destinations) {
        AddDestinations(destinations);
        EXPECT_TRUE(OpenCell(44));
        return *HistoryScreen::last;
    }
    static uint32_t Total(UILib_SearchBase* library) {
        uint32_t total = 0;
        library->GetTotalCount(&total);
        return total;
    }
};

TEST_F(ListBase, PagesTheHistoryWithThePageKeys) {
    struct Case {
        uint32_t rows;
        std::vector<size_t> pageRows;   // rows of each page forward from the first
    };
    // The counts sit around the page size: 7 just fills one page, 8 spills one row onto a second,
    // and 50 makes seven full pages and a last one of a single row.
    const Case cases[] = {{0, {0}}, {1, {1}}, {7, {7}}, {8, {7, 1}}, {50, {7, 7, 7, 7, 7, 7, 7, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows);
        PIF_DestHist_DeleteAll();
        HistoryScreen& s = Open(c.rows);
        ASSERT_EQ(s.pages.size(), 1u);
        // Forward through every page and one key past the last, then back to the first.
        for (size_t k = 0; k < c.pageRows.size(); ++k) PostUI(0x811645);
        // One fill from opening plus one for each key. The key past the end fills again but does
        // not move: 8 rows record 7, 1 and 1 rows, three entries for two pages.
        ASSERT_EQ(s.pages.size(), c.pageRows.size() + 1);
        for (size_t k = 0; k < c.pageRows.size(); ++k) EXPECT_EQ(s.pages[k].size(), c.pageRows[k]) << "page " << k;
        EXPECT_EQ(s.pages.back(), s.pages[c.pageRows.size() - 1]) << "no page after the last";
        if (c.rows > 0) {
            EXPECT_EQ(s.pages[0][0], "place " + std::to_string(c.rows - 1));
        }
        if (c.rows == 50) {
            EXPECT_EQ(s.pages[7][0], "place 0");
        }
        // This is one key more than the way back needs, so it also shows that the first page stays
        // put when paged back.
        for (size_t k = 0; k < c.pageRows.size(); ++k) PostUI(0x811644);
        EXPECT_EQ(s.pages.back(), s.pages[0]);
    }
}

TEST_F(ListBase, APageKeyWhileASearchIsOutDoesNothing) {
    HistoryScreen& s = Open(8);
    // Only the pending flag differs between the two halves of the test; the same key that is
    // ignored here moves the first index from 0 to 7 once the flag is down.
    s.Lib()->SetDeferredPending(true);
    PostUI(0x811645);
    EXPECT_EQ(s.pages.size(), 1u);
    EXPECT_EQ(s.Lib()->GetFirstIndex(), 0);
    s.Lib()->SetDeferredPending(false);
    PostUI(0x811645);
    EXPECT_EQ(s.pages.size(), 2u);
    EXPECT_EQ(s.Lib()->GetFirstIndex(), 7);
}

// A done event answers a list only when it answers the list's own request, which a search
// without the service never has: a bare event, pending or not, fills nothing, leaves the
// wait notice and the request as they were, and shows no "no result" (the lists over the
// running service take their answers in their own suites).
TEST_F(ListBase, ADoneEventOfNoRequestOfTheListsOwnIsNotItsAnswer) {
    for (int32_t mode : {25, 26, 9}) {
        SCOPED_TRACE(mode);
        for (bool pending : {true, false}) {
            // The pending rounds have rows and the others an empty history, where an answer taken
            // by mistake could lead to the empty or "no result" hooks.
            HistoryScreen& s = Open(pending ? 8 : 0);
            UILib_Status::Instance().SearchMode = mode;
            s.ShowMessage(1, 17, 255);
            s.Lib()->SetDeferredPending(pending);
            const size_t pages = s.pages.size();
            PostModel(365);
            EXPECT_EQ(CellFW::GetMessageTextId(1), 17u);
            EXPECT_EQ(s.Lib()->IsDeferredPending(), pending);
            EXPECT_EQ(s.pages.size(), pages);
            EXPECT_EQ(s.empties, 0);
            EXPECT_EQ(s.noResults, 0);
            EXPECT_NE(CellFW::GetMessageTextId(0), 18u);
            // The next round opens over the same shared library and history, so the flag must be
            // lowered and the destinations removed, or they would carry over.
            s.Lib()->SetDeferredPending(false);
            CloseScreens();
            PIF_DestHist_DeleteAll();
        }
    }
}

TEST_F(ListBase, TheMapsParkingSearchTakesTheAnswer) {
    HistoryScreen& s = Open(8);
    // With this flag up, the done event reaches the screen as the parking event. The list's own
    // request stays pending and its page is not filled again.
    UILib_Status::Instance().ParkingSearchBusy = 1;
    s.Lib()->SetDeferredPending(true);
    PostModel(365);
    Pump();
    EXPECT_EQ(s.parking, 1);
    EXPECT_EQ(s.pages.size(), 1u);
    EXPECT_TRUE(s.Lib()->IsDeferredPending());
}

TEST_F(ListBase, TheDeleteQuestionsDeleteOnlyOnConfirm) {
    HistoryScreen& s = Open(8);
    PostUI(0x811645);   // page 2: its only row is the oldest, "place 0"
    // The row counts from the top of the shown page, not of the history: row 0 on page 2 is index
    // 7, which is why "place 0" has to be gone after the confirmation.
    s.AskDeleteItem(0);
    EXPECT_EQ(CellFW::GetMessageTextId(2), 284u);
    // Both questions use the same message slot and buttons; the tag, 1 for one item and 2 for all,
    // tells them apart when the confirm button is pressed.
    EXPECT_EQ(s.GetMessageTag(2), 1);
    ASSERT_TRUE(Tap(0x13000002));
    EXPECT_EQ(Total(s.Lib()), 8u);
    EXPECT_EQ(s.reloads, 0);

    s.AskDeleteItem(0);
    ASSERT_TRUE(Tap(0x13000001));
    EXPECT_EQ(CellFW::GetMessageTextId(2), 0u);
    EXPECT_EQ(Total(s.Lib()), 7u);
    EXPECT_EQ(s.reloads, 1);
    // The reload went back to the first page, which now holds all seven remaining rows, so looking
    // through this one page is enough.
    for (const std::string& row : s.pages.back()) EXPECT_NE(row, "place 0");

    s.AskDeleteAll();
    EXPECT_EQ(CellFW::GetMessageTextId(2), 285u);
    EXPECT_EQ(s.GetMessageTag(2), 2);
    ASSERT_TRUE(Tap(0x13000001));
    EXPECT_EQ(Total(s.Lib()), 0u);
    EXPECT_EQ(s.reloads, 2);

    // Nothing left: the item question only reloads.
    s.AskDeleteItem(0);
    ASSERT_TRUE(Tap(0x13000001));
    EXPECT_EQ(Total(s.Lib()), 0u);
    EXPECT_EQ(s.reloads, 3);
}

TEST_F(ListBase, WithoutRecentAreasThePopupOffersOnlyMore) {
    HistoryScreen& s = Open(1);
    // The remembered areas are static and outlive a screen, so the test first makes sure that none
    // are there.
    ASSERT_EQ(UILib_SearchBase::GetStateCodeCount(), 0);
    s.ShowAreaPopup();
    ASSERT_TRUE(FormShown(75));
    for (uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(Text(0x4B000000 + i), "");
        EXPECT_FALSE(Pressable(0x4B000000 + i));
    }
    EXPECT_EQ(Text(0x4B000004), Gbk(232));
    EXPECT_TRUE(Pressable(0x4B000004));
    ASSERT_TRUE(Tap(0x4B000004));
    EXPECT_EQ(TopCell(), 8);
    EXPECT_FALSE(FormShown(75));
    // The list stays beneath the area screen. The flag marks it for reloading, and the search way
    // value holds 44, the list's own number.
    EXPECT_EQ(s.ReloadFlagValue(), 1);
    EXPECT_EQ(UILib_Common::Instance().SearchWayValue, 44);
}

TEST_F(ListBase, ARecentAreaBecomesTheCurrentAreaAndReloads) {
    HistoryScreen& s = Open(1);
    const uint32_t codes[] = {0x110000, 0x310000};
    // Only the area code is given, the other parts being null or empty. Two codes are needed so
    // that the second button has an area behind it.
    for (uint32_t code : codes)
        UILib_SearchBase::RememberSearch(&code, nullptr, nullptr, UIString(), UIString(), UIString());
    s.ShowAreaPopup();
    // Names come from the search service, which this harness does not run.
    Control(0x4B000001)->SetPressable(1, 0);
    ASSERT_TRUE(Tap(0x4B000001));
    EXPECT_FALSE(FormShown(75));
    // Compared with the stored entry and not a literal, so the test holds whichever order the
    // recent areas are kept in.
    EXPECT_EQ(UILib_Common::Instance().CurrentAreaCode, UILib_SearchBase::GetStateCode(1));
    EXPECT_EQ(s.areas, 1);
    EXPECT_EQ(s.reloads, 1);
    EXPECT_EQ(s.AreaPopupValue(), 1);   // the popup's mode stays as it was
    s.ShowAreaPopup();
    // Closing the popup without a choice does reset its mode to 0, unlike choosing an area.
    ASSERT_TRUE(Tap(0x4B00000B));
    EXPECT_FALSE(FormShown(75));
    EXPECT_EQ(s.AreaPopupValue(), 0);
}

TEST_F(ListBase, ARowOpensForEditingInTheEditorOfItsList) {
    HistoryScreen& s = Open(8);
    // On the first page the shown row and the library index are the same, so row 3 becomes current
    // index 3, the entry the editor is to work on.
    PostUI(kEditRow, 3);
    EXPECT_EQ(TopCell(), 50);
    EXPECT_EQ(s.Lib()->GetCurrentIndex(), 3);
    EXPECT_EQ(UILib_Status::Instance().EditMode, 1);
}

TEST_F(ListBase, ARowOfTheFixedPlaceKindShowsAtItsFixedPlace) {
    HistoryScreen& s = Open(1);
    FixedPlaceLibrary fixed;
    s.Use(&fixed);
    // Set beforehand so that the 0 expected below proves that showing a row on the map ends edit
    // mode.
    UILib_Status::Instance().EditMode = 1;
    PostUI(kRowOnMap, 0);
    // The screen outlives this test body while the fixed library is a local, so the real one goes
    // back before the checks; otherwise the screen would keep a dangling pointer.
    s.Use(UILib_SearchMgr::Instance().GetLibrary(2));
    EXPECT_EQ(TopCell(), 3);
    UILib_View& view = UILib_View::Instance();
    EXPECT_EQ(view.GetBrowseMode(), 7);
    UILib_Status& status = UILib_Status::Instance();
    EXPECT_EQ(status.ShowOnMap, 1);
    EXPECT_EQ(status.BrowseFromList, 1);
    EXPECT_EQ(status.EditMode, 0);
    EXPECT_EQ(s.ReloadFlagValue(), 0);
    UIString name;
    EXPECT_EQ(std::string(view.GetBrowsePointName(name).c_str()), "fixed");
    // The row gave 5 and 6, so these values can only come from the fixed place chosen by the row's
    // kind.
    EXPECT_EQ(view.GetBrowsePoint()[0], 1059663786);
    EXPECT_EQ(view.GetBrowsePoint()[1], 94157303);
}

TEST_F(ListBase, ARowOfTheHistoryShowsAtItsOwnPlaceAndPicksInPickMode) {
    Open(2);
    UILib_Status::Instance().PickForRoutePlan = 1;
    // Row 1 of two is the older entry, "place 0", so the browse point must have x 1000.
    PostUI(kRowOnMap, 1);
    // Lowered before the checks because the status is shared and the flag changes other screens
    // too.
    UILib_Status::Instance().PickForRoutePlan = 0;
    EXPECT_EQ(TopCell(), 3);
    EXPECT_EQ(UILib_View::Instance().GetBrowseMode(), 8);
    UIString name;
    EXPECT_EQ(std::string(UILib_View::Instance().GetBrowsePointName(name).c_str()), "place 0");
    EXPECT_EQ(UILib_View::Instance().GetBrowsePoint()[0], 1000);
}

TEST_F(ListBase, DirectionPictures) {
    struct Case {
        int16_t angle;
        int32_t orientation0, orientation1;
    };
    // 1 degree is about 182 units; limits are whole degrees, truncated toward 0.
    const Case cases[] = {
        {0, 461, 455},      {4200, 461, 456},    {4370, 462, 456},    {-4200, 460, 455},
        {-4187, 461, 455},  {16384, 455, 457},   {-16384, 459, 461},  {-32768, 457, 459},
        {29127, 457, 459},  {28581, 456, 459},
    };
    // The close pairs pin the limits for orientation 0: 4200 units are 23 degrees and still 461,
    // 4370 are 24 and already 462. On the other side -4187 truncates to -22 and stays 461, while
    // -4200 gives -23 and 460. Angle 0 is the east picture in orientation 0 but the north one in
    // orientation 1.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        EXPECT_EQ(Cell_List::DirectionImageOf(c.angle, 0), c.orientation0);
        EXPECT_EQ(Cell_List::DirectionImageOf(c.angle, 1), c.orientation1);
    }
    // Places around a point, seen from it (the platform counts from east, counter-clockwise):
    // the pictures are the skin's N, NW, W, SW, S, SE, E, NE.
    HistoryScreen& s = Open(0);
    // The target comes first and the place it is seen from second. North of a is a quarter turn,
    // 16384 units, which the table above also maps to 455.
    const int32_t a[2] = {1000, 1000}, east[2] = {5000, 1000}, north[2] = {1000, 5000},
                  northEast[2] = {5000, 5000}, southWest[2] = {-3000, -3000};
    EXPECT_EQ(s.DirectionImage(north, a, 0), 455);
    EXPECT_EQ(s.DirectionImage(east, a, 0), 461);
    EXPECT_EQ(s.DirectionImage(northEast, a, 0), 462);
    EXPECT_EQ(s.DirectionImage(southWest, a, 0), 458);
}

TEST_F(ListBase, FirstPhone) {
    UIString out;
    // The number ends at the first semicolon, and without one the whole text is used. Empty and
    // null input both give the placeholder text 275.
    EXPECT_STREQ(Cell_List::FirstPhone(out, "010-1234;010-5678").c_str(), "010-1234");
    EXPECT_STREQ(Cell_List::FirstPhone(out, "010-1234").c_str(), "010-1234");
    EXPECT_EQ(std::string(Cell_List::FirstPhone(out, "").c_str()), Gbk(275));
    EXPECT_EQ(std::string(Cell_List::FirstPhone(out, nullptr).c_str()), Gbk(275));
}

TEST_F(ListBase, ClearRowEmptiesTheRowAndDropsItsPicture) {
    HistoryScreen& s = Open(0);
    // The row belongs to the list's form, so it is checked before use; a missing control or one of
    // another type stops the test here.
    MultiTextButton* row = Control(0x5C000004) ? Control(0x5C000004)->AsMultiTextButton() : nullptr;
    ASSERT_NE(row, nullptr);
    row->SetText1(UIString("a"), 0);
    row->SetText2(UIString("b"), 0);
    row->SetPressable(1, 0);
    row->SetPicture(12);
    EXPECT_EQ(s.ClearRow(row), 0);
    EXPECT_STREQ(row->GetText1().c_str(), "");
    EXPECT_EQ(row->IsPressable(), 0);
    // -1 means no picture, since 0 and up are picture numbers.
    EXPECT_EQ(row->GetPicture(), -1);
    EXPECT_EQ(s.ClearRow(nullptr), -1);
    // The expected text names a position in Cell_List.cpp, so moving the null check there means
    // updating this string.
    EXPECT_TRUE(SawLine("Cell_List.cpp line307"));
}
