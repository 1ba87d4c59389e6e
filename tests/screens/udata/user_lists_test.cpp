// The edit lists of the driver's own data on the booted service, in both skins: the
// address book, the blocked areas, the own cameras and the saved routes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Cell/Base/CellFW.h"
#include "Form/Components/Button.h"
#include "Form/Components/MultiTextButton.h"
#include "Lib/BlockedAreaRecord.h"
#include "Lib/UILib_KeyBoard.h"
#include "Lib/UILib_Route.h"
#include "Lib/UILib_SearchMgr.h"
#include "Lib/UILib_Status.h"
#include "Source/Proxy/UserData.h"
#include "platform/engines/RC.h"
#include "tests/screens/harness/JourneyHarness.h"
#include "tests/screens/navi/NaviScreens.h"
#include "platform/gfx/GFX.h"

namespace {

// The top byte of a control id is its form's number: 0x37 is 55, 0x38 is 56, 0x3B is 59 and 0x3A
// is 58. The rows of a column have consecutive ids, so row i is the first row's id plus i.
constexpr uint32_t kConfirm = 0x13000001, kCancel = 0x13000002;

// Address book (cell 43, form 55).
constexpr uint32_t kBookRow = 0x3700001B, kBookGuide = 0x37000000, kBookDelete = 0x37000009, kBookEdit = 0x3700000F;
constexpr uint32_t kBookPage = 0x37000022, kBookPages = 0x37000023, kBookUp = 0x37020000, kBookDown = 0x37020001;
constexpr uint32_t kBookClear = 0x37000024, kBookReturn = 0x37000008;
// Blocked areas (cell 45, form 56).
constexpr uint32_t kAreaRow = 0x38000015, kAreaDelete = 0x38000003, kAreaAdd = 0x3800001F;
// Cameras (cell 46, form 59).
constexpr uint32_t kCamRow = 0x3B00001C, kCamEdit = 0x3B000010, kCamMark = 0x3B000016, kWarnings = 0x3B000003;
// The buttons of the five camera types start here. The guide options they switch count from 1, so
// button kType0 + k belongs to option k + 1.
constexpr uint32_t kType0 = 0x3B000005;
// Saved routes (cell 47, form 58).
constexpr uint32_t kRouteRow = 0x3A000015, kRename = 0x3A000001, kRouteReturn = 0x3A00000E;

// Reads the name from the route service, not from the screen. The record is zeroed first, so
// nothing left on the stack can be taken for a name.
std::string ServicePointName(int32_t slot) {
    DEPointRec p;
    std::memset(&p, 0, sizeof p);
    UILib_Route::Instance().GetRoutePoint(slot, &p);
    return p.name;
}

// Gives -2 for a missing control or one of another kind. The tests expect pictures from 388 up, so
// such a control fails the comparison instead of crashing the test.
int32_t RowPicture(UIComponent* c) {
    MultiTextButton* m = c ? c->AsMultiTextButton() : nullptr;
    return m ? m->GetPicture() : -2;
}

int32_t Icon(UIComponent* c) {
    Button* b = c ? c->AsButton() : nullptr;
    return b ? b->GetIcon() : -2;
}

}  // namespace

// The tests fill the lists through the PIF calls while the list in question is closed, then open
// its cell and compare the controls with the stored data. Singletons such as UILib_Status and
// UILib_KeyBoard outlive a single test, so both SetUp and TearDown reset what the lists write
// there.
class UserLists : public InBothSkins<JourneyHarness> {
protected:
    void SetUp() override {
        InBothSkins<JourneyHarness>::SetUp();
        StandIns({2, 53});
        KeyboardStandIns();
        // The screens the lists open go back on GO_BACK, as the keyboards do.
        for (int32_t id : {3, 50, 51}) UseCell(id, [] { return static_cast<Cell*>(new KeyboardStandIn); });
        UILib_Status& status = UILib_Status::Instance();
        // The lists set these flags before they open another screen. Starting from 0 lets a later
        // check for 1 prove that the tap set it.
        status.EditMode = status.PickForBlockedArea = status.SavedRouteEdit = 0;
        UILib_KeyBoard::Instance().ClearInputText();
    }
    void TearDown() override {
        // The guiding test leaves the calculations held, and a failed ASSERT can leave any test
        // early, so the hold is released here and not in the test.
        RC_Test_HoldCalculations(0);
        CloseScreens();
        UILib_Status::Instance().SavedRouteEdit = 0;
        UILib_KeyBoard::Instance().ClearInputText();
        InBothSkins<JourneyHarness>::TearDown();
    }
    // Entries "entry 0" (x = 1000) and on, in the order the address book lists them.
    static void AddEntries(int n, e2e::Spot at = {1000, 2000}) {
        for (int k = 0; k < n; ++k) {
            AddrBookEntry e;
            std::memset(&e, 0, sizeof e);
            e.kind = 1;
            // Both coordinate pairs get the same point, and each entry lies one unit further on:
            // with the default start, eight entries run from (1000, 2000) to (1007, 2007).
            e.x = e.x2 = at.x + k;
            e.y = e.y2 = at.y + k;
            // The numbering starts again with each call, so two calls for one entry each store two
            // entries named "entry 0".
            std::snprintf(e.name, sizeof e.name, "entry %d", k);
            EDBS_EntryId id;
            // A failed ASSERT leaves just this helper. The test that called it goes on with fewer
            // entries.
            ASSERT_EQ(PIF_AddrBook_AddEntry(&e, &id), 0);
        }
    }
    // A second call starts again at "area 0" with the same centre. After AddAreas(9), AddAreas(1)
    // therefore stores a tenth area that repeats the first one's values.
    static void AddAreas(int n) {
        for (int k = 0; k < n; ++k) {
            BlockedAreaRecord a;
            std::memset(&a, 0, sizeof a);
            a.marker0 = 1;
            a.centreX = 1000 + k;
            a.centreY = 2000;
            a.halfSide = 100;
            std::snprintf(a.name, sizeof a.name, "area %d", k);
            uint32_t id = 0;
            // The record is handed over as the same bytes under another type, so the layouts of
            // BlockedAreaRecord and BlockedAreaEntry have to agree.
            ASSERT_EQ(PIF_BlockedArea_Add(reinterpret_cast<const BlockedAreaEntry*>(&a), &id), 0);
        }
    }
    // The index counts through the whole book, not the page: with six rows a page, BookName(7) is
    // the second row of page 2. An entry that cannot be read gives an empty name.
    static std::string BookName(uint32_t i) {
        AddrBookEntry e;
        std::memset(&e, 0, sizeof e);
        return PIF_AddrBook_GetEntry(i, &e) == 0 ? e.name : "";
    }
    static uint32_t BookCount() {
        uint32_t n = 0;
        PIF_AddrBook_GetCount(&n);
        return n;
    }
    // Works while a KeyboardStandIn is on top, since that is the cell that answers GO_BACK. The
    // pump lets the event be handled before the test looks at the list again.
    void GoBack() {
        PostUI(KeyboardStandIn::GO_BACK);
        Pump();
    }
    // The page as the rows show it: names of the rows that can be pressed.
    std::string Rows(uint32_t row0) {
        // Names are joined with a bar, so page 2 of eight entries reads as two names with one bar
        // between them. A page without pressable rows gives an empty string.
        std::string out;
        for (uint32_t i = 0; i < 6; ++i)
            if (Pressable(row0 + i)) out += (out.empty() ? "" : "|") + Text(row0 + i);
        return out;
    }
};

// An empty list counts as page 0 of 0, not as page 1 of 1. The first row stands for its whole
// column here.
TEST_P(UserLists, AnEmptyListOffersNothingButAdd) {
    ASSERT_TRUE(OpenCell(43));
    EXPECT_TRUE(FormShown(55));
    EXPECT_EQ(Text(kBookPage), "0");
    EXPECT_EQ(Text(kBookPages), "0");
    for (uint32_t id : {kBookUp, kBookDown, kBookClear, kBookRow, kBookGuide, kBookEdit, kBookDelete})
        EXPECT_FALSE(Pressable(id)) << std::hex << id;
    EXPECT_EQ(Text(0x37000021), Gbk(259));

    ASSERT_TRUE(OpenCell(45));
    EXPECT_TRUE(Pressable(kAreaAdd));
    EXPECT_FALSE(Pressable(kAreaRow));
    EXPECT_EQ(Text(0x3800001C), "0");
}

// A button that cannot be pressed looks so at a glance: the delete button of an empty row,
// the page arrow that leads nowhere and a history row's save-to-address-book button draw
// their icons in another ink than the ones that can be pressed.
TEST_P(UserLists, ButtonsThatCannotBePressedDrawTheirIconsInTheirOwnInk) {
    // One entry more than a page holds. Page 2 then has a live delete button in its first row and
    // a dead one in its second, and a live up arrow beside a dead down arrow.
    AddEntries(7);
    HistoryEntry dest;
    std::memset(&dest, 0, sizeof dest);
    dest.values[0] = dest.values[2] = 1000;
    dest.values[1] = dest.values[3] = 2000;
    std::strncpy(dest.name, "Office", sizeof dest.name - 1);
    ASSERT_EQ(PIF_DestHist_Add(&dest), 0);
    // The ink of an icon: the pixel farthest from the button's own background (the middle
    // of its top edge).
    auto ink = [this](uint32_t id) {
        auto at = [](int x, int y) {
            uint16_t p = 0;
            GFX_ReadScreenPixel(x, y, &p);
            return p;
        };
        // Splits the 16-bit pixel into 5 bits of red, 6 of green and 5 of blue and weighs them
        // into one brightness. Black gives 0 and white 62 + 126 + 31 = 219.
        auto lum = [](uint16_t p) { return ((p >> 11) & 31) * 2 + ((p >> 5) & 63) * 2 + (p & 31); };
        UIComponent* c = Control(id);
        if (!c) return uint16_t{0};
        const int l = c->GetLeft(), t = c->GetTop(), w = c->GetWidth(), h = c->GetHeight();
        const uint16_t back = at(l + w / 2, t + 3);
        // Starting from the background means a button with no icon returns its background colour.
        // The comparison below is strict, so of equally distant pixels the first one read is kept.
        uint16_t far = back;
        // Searches the middle half of the button in both directions, which keeps its frame out:
        // for a height of 40 these are the rows 10 to 29 below the top.
        for (int y = t + h / 4; y < t + h * 3 / 4; ++y)
            for (int x = l + w / 4; x < l + w * 3 / 4; ++x)
                if (std::abs(lum(at(x, y)) - lum(back)) > std::abs(lum(far) - lum(back))) far = at(x, y);
        return far;
    };
    struct Case {
        const char* what;
        uint32_t on, off;   // a button that can be pressed and its twin that cannot
    };
    auto compare = [&](const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            // Different inks prove nothing unless one button of the pair is live and the other
            // dead, so that is settled first. A failure leaves the lambda, not the test, which
            // goes on with the next screen.
            ASSERT_TRUE(Pressable(c.on)) << c.what;
            ASSERT_FALSE(Pressable(c.off)) << c.what;
        }
        // The screen is composed on its own thread: the frame may come a little later.
        PumpUntil([&] {
            Capture(Home() + "/list.png");
            for (const Case& c : cases)
                if (ink(c.on) == ink(c.off)) return false;
            return true;
        }, std::chrono::seconds(5));
        // The wait's own result is not needed: after a timeout these checks fail and name the pair
        // that still looks the same.
        for (const Case& c : cases) EXPECT_NE(ink(c.on), ink(c.off)) << c.what << ": the same ink " << std::hex << ink(c.on);
    };
    ASSERT_TRUE(OpenCell(43));
    ASSERT_TRUE(Tap(kBookDown));   // page 2: one row
    compare({{"address book delete", kBookDelete, kBookDelete + 1}, {"page arrows", kBookUp, kBookDown}});
    ASSERT_TRUE(OpenCell(44));   // the destinations: one row
    compare({{"history save to the address book", 0x39000012, 0x39000013}, {"history delete", 0x3900000D, 0x3900000E}});
}

TEST_P(UserLists, AddressBookPagesAndNumbersItsRows) {
    // Eight entries at six rows a page make two pages, with two rows on the last.
    AddEntries(8);
    ASSERT_TRUE(OpenCell(43));
    EXPECT_EQ(Text(kBookPage), "1");
    EXPECT_EQ(Text(kBookPages), "2");
    EXPECT_FALSE(Pressable(kBookUp));
    EXPECT_TRUE(Pressable(kBookDown));
    EXPECT_TRUE(Pressable(kBookClear));
    for (uint32_t i = 0; i < 6; ++i) {
        EXPECT_TRUE(Pressable(kBookRow + i));
        // The row number is a picture, not part of the text: 388 for the first row up to 393 for
        // the sixth.
        EXPECT_EQ(RowPicture(Control(kBookRow + i)), static_cast<int32_t>(388 + i));
        EXPECT_EQ(Text(kBookEdit + i), Gbk(278));
        EXPECT_EQ(Text(kBookGuide + i), Gbk(280));
    }
    const std::string first = Rows(kBookRow);
    ASSERT_TRUE(Tap(kBookDown));
    EXPECT_EQ(Text(kBookPage), "2");
    // Page 2 starts at index 6 of the book, so its two rows are the entries 6 and 7.
    EXPECT_EQ(Rows(kBookRow), BookName(6) + "|" + BookName(7));
    EXPECT_FALSE(Pressable(kBookRow + 2));
    EXPECT_FALSE(Pressable(kBookDelete + 2));
    EXPECT_FALSE(Pressable(kBookGuide + 2));
    EXPECT_TRUE(Pressable(kBookUp));
    ASSERT_TRUE(Tap(kBookUp));
    EXPECT_EQ(Rows(kBookRow), first);
}

TEST_P(UserLists, DeletingAsksFirstAndShowsTheListAgainFromItsFirstPage) {
    AddEntries(8);
    ASSERT_TRUE(OpenCell(43));
    ASSERT_TRUE(Tap(kBookDown));
    // The second row of page 2 is entry 6 + 1 = 7. Its name has to be read before the deletion,
    // because afterwards that index no longer exists.
    const std::string gone = BookName(7);
    ASSERT_TRUE(Tap(kBookDelete + 1));
    // Slot 2 holds the question being asked, 284 for deleting one row and 285 for clearing the
    // list. Slot 0 holds the notices, such as 28 and 32 in the tests below.
    EXPECT_EQ(CellFW::GetMessageTextId(2), 284u);
    ASSERT_TRUE(Tap(kCancel));
    EXPECT_EQ(BookCount(), 8u);
    EXPECT_EQ(Text(kBookPage), "2");

    ASSERT_TRUE(Tap(kBookDelete + 1));
    ASSERT_TRUE(Tap(kConfirm));
    EXPECT_EQ(BookCount(), 7u);
    for (uint32_t i = 0; i < 7; ++i) EXPECT_NE(BookName(i), gone);
    // Seven entries still make two pages, so page 2 would still exist. Page 1 therefore shows that
    // the list was started over, not that its last page vanished.
    EXPECT_EQ(Text(kBookPage), "1");
    EXPECT_EQ(Text(kBookPages), "2");

    ASSERT_TRUE(Tap(kBookClear));
    EXPECT_EQ(CellFW::GetMessageTextId(2), 285u);
    ASSERT_TRUE(Tap(kCancel));
    EXPECT_EQ(BookCount(), 7u);
    ASSERT_TRUE(Tap(kBookClear));
    ASSERT_TRUE(Tap(kConfirm));
    EXPECT_EQ(BookCount(), 0u);
    EXPECT_EQ(Text(kBookPage), "0");
    EXPECT_FALSE(Pressable(kBookRow));
    EXPECT_FALSE(Pressable(kBookClear));
}

TEST_P(UserLists, TheMapKeepsThePageAndAnEditReloadsFromPageOne) {
    AddEntries(8);
    ASSERT_TRUE(OpenCell(43));
    ASSERT_TRUE(Tap(kBookDown));
    ASSERT_TRUE(Tap(kBookRow + 1));
    EXPECT_EQ(TopCell(), 3);
    GoBack();
    ASSERT_EQ(TopCell(), 43);
    EXPECT_EQ(Text(kBookPage), "2");

    ASSERT_TRUE(Tap(kBookEdit + 0));
    EXPECT_EQ(TopCell(), 50);
    EXPECT_EQ(UILib_Status::Instance().EditMode, 1);
    GoBack();
    ASSERT_EQ(TopCell(), 43);
    EXPECT_EQ(Text(kBookPage), "1");
    ASSERT_TRUE(Tap(kBookReturn));
}

TEST_P(UserLists, GuideRoutesToTheEntryOrSaysWhyNot) {
    // The distance to an entry is taken from the vehicle's position, so a position has to be there
    // before anything is guided to.
    ASSERT_TRUE(FeedGps(e2e::kHome));
    AddEntries(1, e2e::kOffice);   // far enough
    AddEntries(1, e2e::kHome);     // where the vehicle is
    ASSERT_TRUE(OpenCell(43));
    // Both entries are named "entry 0" and the order of the book is not assumed, so the office is
    // found by its x coordinate.
    int office = -1;
    for (uint32_t i = 0; i < 2; ++i) {
        AddrBookEntry e;
        std::memset(&e, 0, sizeof e);
        PIF_AddrBook_GetEntry(i, &e);
        if (e.x == e2e::kOffice.x) office = static_cast<int>(i);
    }
    ASSERT_GE(office, 0);
    // With two rows, 1 - office is the other one: the entry at the vehicle's own position, which
    // is refused with notice 28 while the list stays on top.
    ASSERT_TRUE(Tap(kBookGuide + static_cast<uint32_t>(1 - office)));
    EXPECT_EQ(CellFW::GetMessageTextId(0), 28u);
    EXPECT_EQ(TopCell(), 43);
    // Held, so that the course read is the one committed, not an alternative calculated since.
    RC_Test_HoldCalculations(1);
    ASSERT_TRUE(Tap(kBookGuide + static_cast<uint32_t>(office)));
    EXPECT_EQ(TopCell(), 53);
    // Slot 5 of the route is the destination.
    EXPECT_EQ(ServicePointName(5), "entry 0");
}

TEST_P(UserLists, TheTenthBlockedAreaDisablesAddAndADeletionEnablesItAgain) {
    // Nine areas leave one place free, so adding is still possible. The tenth fills the list.
    AddAreas(9);
    ASSERT_TRUE(OpenCell(45));
    EXPECT_TRUE(Pressable(kAreaAdd));
    EXPECT_EQ(Text(kAreaAdd), Gbk(283));
    CloseScreens();
    AddAreas(1);
    ASSERT_TRUE(OpenCell(45));
    EXPECT_FALSE(Pressable(kAreaAdd));
    ASSERT_TRUE(Tap(kAreaDelete + 0));
    ASSERT_TRUE(Tap(kConfirm));
    // The list was not opened again in between: the confirmed deletion itself has to bring the
    // button back.
    EXPECT_TRUE(Pressable(kAreaAdd));

    ASSERT_TRUE(Tap(kAreaAdd));
    // The keyboards are the cells from 12 on, one for each input mode, so the expected cell
    // depends on the mode in use.
    EXPECT_EQ(TopCell(), 12 + UILib_KeyBoard::Instance().GetInputMode());
    EXPECT_EQ(UILib_Status::Instance().PickForBlockedArea, 1);
    EXPECT_EQ(UILib_Status::Instance().SearchMode, 0);
    EXPECT_EQ(UILib_SearchMgr::Instance().GetCurrentLibraryId(), 8);
    // Back from the search the pick mode ends with the list's next showing.
    GoBack();
    ASSERT_EQ(TopCell(), 45);
    EXPECT_EQ(UILib_Status::Instance().PickForBlockedArea, 0);

    // A tap on a row sets the pick mode again, this time for the map in cell 3 instead of the
    // search.
    ASSERT_TRUE(Tap(kAreaRow + 0));
    EXPECT_EQ(TopCell(), 3);
    EXPECT_EQ(UILib_Status::Instance().PickForBlockedArea, 1);
}

TEST_P(UserLists, CameraSwitchesShowTheWarningsAndTheirTypes) {
    UILib_Status& status = UILib_Status::Instance();
    ASSERT_EQ(status.SetGuideSetting425(0), 0);
    // Option 2 alone is off. Its button is kType0 + 1, which is why the loop below expects icon
    // 129 at k == 1 and 128 elsewhere.
    for (int32_t k = 1; k <= 5; ++k) ASSERT_EQ(status.SetGuideOption(k, k == 2 ? 0 : 1), 0);
    EEyeEntry cam;
    std::memset(&cam, 0, sizeof cam);
    cam.x = 1000;
    cam.y = 2000;
    std::strcpy(cam.name, "camera A");
    ASSERT_EQ(PIF_EEye_Add(&cam), 0);

    ASSERT_TRUE(OpenCell(46));
    EXPECT_EQ(Rows(kCamRow), "camera A");
    EXPECT_TRUE(Visible(kCamMark));
    EXPECT_FALSE(Visible(kCamMark + 1));
    EXPECT_EQ(Icon(Control(kWarnings)), 179);
    for (uint32_t k = 0; k < 5; ++k) {
        // While the main switch is off, the type buttons cannot be pressed but still show their
        // stored settings.
        EXPECT_FALSE(Pressable(kType0 + k));
        EXPECT_EQ(Icon(Control(kType0 + k)), k == 1 ? 129 : 128) << k;
        EXPECT_EQ(Text(kType0 + k), Gbk(599 + static_cast<int32_t>(k)));
    }
    ASSERT_TRUE(Tap(kWarnings));
    EXPECT_EQ(Icon(Control(kWarnings)), 178);
    EXPECT_EQ(status.GetGuideSetting425(), 1);
    for (uint32_t k = 0; k < 5; ++k) EXPECT_TRUE(Pressable(kType0 + k));
    // One type is switched on and another off, to see both directions: this button takes option 2
    // from 0 to 1, the next tap takes option 1 from 1 to 0.
    ASSERT_TRUE(Tap(kType0 + 1));
    EXPECT_EQ(Icon(Control(kType0 + 1)), 128);
    EXPECT_EQ(status.GetGuideOption(2), 1);
    ASSERT_TRUE(Tap(kType0 + 0));
    EXPECT_EQ(status.GetGuideOption(1), 0);

    ASSERT_TRUE(Tap(kCamEdit));
    EXPECT_EQ(TopCell(), 51);
    status.SetGuideSetting425(0);
}

class SavedRoutes : public UserLists {
protected:
    static void SaveRoute(const char* name) {
        RouteHistEntry r;
        std::memset(&r, 0, sizeof r);
        std::strncpy(r.name, name, sizeof r.name - 1);
        // Point 0 is the start and point 5 the destination. The points between them stay zeroed,
        // which means the route has no stops on the way.
        HistoryEntry& start = r.points[0];
        start.values[0] = start.values[2] = e2e::kHome.x;
        start.values[1] = start.values[3] = e2e::kHome.y;
        std::strcpy(start.name, "Home");
        HistoryEntry& dest = r.points[5];
        dest.values[0] = dest.values[2] = e2e::kOffice.x;
        dest.values[1] = dest.values[3] = e2e::kOffice.y;
        std::strcpy(dest.name, "Office");
        ASSERT_EQ(PIF_SavedRoute_Add(&r), 0);
    }
    static std::string SavedName(uint32_t i) {
        RouteHistEntry r;
        std::memset(&r, 0, sizeof r);
        return PIF_SavedRoute_Get(i, &r) == 0 ? r.name : "";
    }
    // The keyboard's stand-in goes back with `text` as the input.
    void Type(const char* text) {
        UILib_KeyBoard::Instance().SetInputText(text);
        GoBack();
    }
};

TEST_P(SavedRoutes, RenamingTakesTheKeyboardsTextAndAnEmptyOneKeepsTheName) {
    SaveRoute("to work");
    ASSERT_TRUE(OpenCell(47));
    EXPECT_EQ(Rows(kRouteRow), "to work");
    EXPECT_EQ(Text(0x3A00001B), Gbk(131));
    ASSERT_TRUE(Tap(kRename));
    ASSERT_EQ(TopCell(), 12 + UILib_KeyBoard::Instance().GetInputMode());
    EXPECT_EQ(std::string(UILib_KeyBoard::Instance().GetInputText().c_str()), "to work");
    EXPECT_EQ(UILib_Status::Instance().DetailMode, 1);
    Type("");
    ASSERT_EQ(TopCell(), 47);
    EXPECT_EQ(SavedName(0), "to work");
    // Notice 32 reports a finished renaming, as the second half of the test shows, so it must not
    // appear for an empty input.
    EXPECT_NE(CellFW::GetMessageTextId(0), 32u);
    EXPECT_EQ(UILib_Status::Instance().SavedRouteEdit, 0);

    ASSERT_TRUE(Tap(kRename));
    Type("office run");
    ASSERT_EQ(TopCell(), 47);
    EXPECT_EQ(CellFW::GetMessageTextId(0), 32u);
    EXPECT_EQ(SavedName(0), "office run");
    EXPECT_EQ(Rows(kRouteRow), "office run");
    // The list empties the input once it has used it, so the new name does not linger for the next
    // keyboard.
    EXPECT_TRUE(UILib_KeyBoard::Instance().GetInputText().empty());
    ASSERT_TRUE(Tap(kRouteReturn));
}

TEST_P(SavedRoutes, ARowOpensTheRouteInTheRoutePlan) {
    SaveRoute("A");
    SaveRoute("B");
    ASSERT_TRUE(OpenCell(47));
    // The order in which the two routes are stored is not assumed. On the first page the row
    // number equals the stored index, so b serves for both the tap and the check at the end.
    uint32_t b = SavedName(0) == "B" ? 0 : 1;
    ASSERT_TRUE(Tap(kRouteRow + b));
    ASSERT_EQ(TopCell(), 55);
    EXPECT_EQ(Text(0x1C00001F), Gbk(349));   // the route plan edits a saved route
    EXPECT_EQ(Text(0x1C00001E), "Office");
    EXPECT_EQ(UILib_Route::Instance().GetSavedRouteIndex(), static_cast<int32_t>(b));
}

NAVI_BOTH_SKINS(UserLists);
// A derived fixture needs its own line, since a parameterised test runs only where its fixture is
// instantiated. The tests of UserLists are not repeated by it.
NAVI_BOTH_SKINS(SavedRoutes);
