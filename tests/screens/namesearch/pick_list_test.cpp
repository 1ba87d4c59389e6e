// The history and address-book pick lists: pages, the two histories, Guide, and the
// point-pick mode that hides the Guide buttons.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "Cell/Base/CellFW.h"
#include "Cell/Search/Cell_ListSrchHist.h"
#include "Form/Components/MultiTextButton.h"
#include "Source/Proxy/UserData.h"
#include "tests/screens/namesearch/NameSearchFixture.h"

class PickList : public NameSearchFixture {
protected:
    // Row and Guide ids run on from the first one, so row i is kHistRow + i, with six rows for the
    // history and seven for the address book.
    enum : uint32_t {
        kHistRow = 0x3E00000E, kHistGuide = 0x3E000001, kHistPage = 0x3E000014, kHistPages = 0x3E000015,
        kHistUp = 0x3E020000, kHistDown = 0x3E020001, kDestTab = 0x3E00000A, kStartTab = 0x3E00000B,
        kCourseTab = 0x3E00000C, kBookRow = 0x3C00000A, kBookGuide = 0x3C000001, kBookPage = 0x3C000012,
        kBookPages = 0x3C000013,
    };
    void TearDown() override {
        // The status object outlives the test; a value left at 1 would hide the Guide buttons in
        // the tests that follow.
        UILib_Status::Instance().PickForBlockedArea = 0;
        NameSearchFixture::TearDown();
    }
    // `n` entries named "<prefix> 0" (oldest) to "<prefix> n-1" at `at`.
    static void AddHistory(bool start, uint32_t n, const char* prefix, e2e::Spot at = e2e::kOffice) {
        // Entries are added oldest first and the list shows the newest on top, so the last one
        // added lands in the first row. A failed add ends only this helper, and the calling test
        // runs on.
        for (uint32_t k = 0; k < n; ++k) {
            HistoryEntry e;
            // Clears the fields that are not set below, so no stray stack bytes are stored with
            // the entry.
            memset(&e, 0, sizeof e);
            e.kind = start ? 1 : 0;
            e.values[0] = at.x;
            e.values[1] = at.y;
            snprintf(e.name, sizeof e.name, "%s %u", prefix, k);
            ASSERT_EQ(start ? PIF_StartHist_Add(&e) : PIF_DestHist_Add(&e), 0);
        }
    }
    static void AddPlaces(uint32_t n) {
        for (uint32_t k = 0; k < n; ++k) {
            AddrBookEntry e;
            memset(&e, 0, sizeof e);
            e.kind = 1;
            e.x = e.x2 = e2e::kOffice.x;
            e.y = e.y2 = e2e::kOffice.y;
            snprintf(e.name, sizeof e.name, "book %u", k);
            EDBS_EntryId id;
            ASSERT_EQ(PIF_AddrBook_AddEntry(&e, &id), 0);
        }
    }
    // `rows` must not exceed the rows of the list: the id after the sixth history row is
    // kHistPage, whose label is never blank here and would be counted as a row.
    int Filled(uint32_t firstRow, int rows) {
        int n = 0;
        for (int i = 0; i < rows; ++i) n += TextUtf8(firstRow + static_cast<uint32_t>(i)).empty() ? 0 : 1;
        return n;
    }
};

// With no entries both labels read "0", not page 1 of 1, and both page keys are off. The rows are
// checked right after opening, without the wait for an answer that the name search needs.
TEST_P(PickList, AnEmptyHistoryShowsTheEmptyPage) {
    ASSERT_TRUE(OpenCell(32));
    EXPECT_EQ(UILib_Status::Instance().SearchMode, 10);
    EXPECT_EQ(UILib_SearchMgr::Instance().GetCurrentLibraryId(), 2);
    EXPECT_EQ(Filled(kHistRow, 6), 0);
    EXPECT_EQ(Text(kHistPage), "0");
    EXPECT_EQ(Text(kHistPages), "0");
    EXPECT_FALSE(Pressable(kHistUp));
    EXPECT_FALSE(Pressable(kHistDown));
    for (uint32_t i = 0; i < 6; ++i) EXPECT_FALSE(Visible(kHistGuide + i));
    EXPECT_EQ(CellFW::GetMessageTextId(MSG_CHANNEL_LASTING), 0u);
}

TEST_P(PickList, PagesOfTheHistoryAndTheTabs) {
    AddHistory(false, 8, "dest");
    AddHistory(true, 2, "start");
    ASSERT_TRUE(OpenCell(32));
    EXPECT_EQ(Filled(kHistRow, 6), 6);
    EXPECT_EQ(Text(kHistPage), "1");
    EXPECT_EQ(Text(kHistPages), "2");
    // Eight entries at six a page leave 8 - 6 = 2 for the second page, so only the first two Guide
    // buttons remain visible.
    ASSERT_TRUE(Tap(kHistDown));
    EXPECT_EQ(Filled(kHistRow, 6), 2);
    for (uint32_t i = 0; i < 6; ++i) EXPECT_EQ(Visible(kHistGuide + i), i < 2) << i;
    EXPECT_FALSE(Pressable(kHistDown));
    // The start history, then its tab again: nothing more.
    ASSERT_TRUE(Tap(kStartTab));
    EXPECT_EQ(UILib_Status::Instance().SearchMode, 11);
    EXPECT_EQ(UILib_SearchMgr::Instance().GetCurrentLibraryId(), 3);
    EXPECT_EQ(Filled(kHistRow, 6), 2);
    EXPECT_EQ(Text(kHistPage), "1");
    ASSERT_TRUE(Tap(kHistRow));
    EXPECT_EQ(TopCell(), 3);
    GoBack();
    ASSERT_TRUE(Tap(kStartTab));
    // This tab leaves the start history in place as well: the kind is still 11 and the first row
    // still names a start entry.
    ASSERT_TRUE(Tap(kCourseTab));
    // The cast gives null if another screen is on top, so the check below also proves that no tap
    // left the list.
    auto* list = dynamic_cast<Cell_ListSrchHist*>(Top());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetKind(), 11);
    EXPECT_NE(TextUtf8(kHistRow).find("start"), std::string::npos);
}

TEST_P(PickList, GuideCalculatesOrSaysTooClose) {
    // The order of the two calls matters: "home" is added last and so takes row 0, at the position
    // SetUp fed to the GPS, while "office" takes row 1, away from the vehicle.
    AddHistory(false, 1, "office");
    AddHistory(false, 1, "home", e2e::kHome);
    ASSERT_TRUE(OpenCell(32));
    ASSERT_EQ(TextUtf8(kHistRow), "home 0");
    ASSERT_TRUE(Tap(kHistGuide));   // where the vehicle stands
    EXPECT_EQ(TopCell(), 32);
    EXPECT_EQ(CellFW::GetMessageTextId(MSG_CHANNEL_NOTICE), 28u);
    // The refusal above leaves the list usable, so the next row's Guide can go straight on to
    // screen 53.
    ASSERT_TRUE(Tap(kHistGuide + 1));
    EXPECT_EQ(TopCell(), 53);
    EXPECT_EQ(UILib_Status::Instance().CommitMode, 1);
}

TEST_P(PickList, TheAddressBookPagesSevenRowsAndHidesGuideWhilePicking) {
    AddPlaces(9);
    // Set before the list opens, so that its first page is already drawn in picking mode.
    UILib_Status::Instance().PickForBlockedArea = 1;
    ASSERT_TRUE(OpenCell(31));
    EXPECT_EQ(UILib_Status::Instance().SearchMode, 9);
    EXPECT_EQ(UILib_SearchMgr::Instance().GetCurrentLibraryId(), 4);
    EXPECT_EQ(Filled(kBookRow, 7), 7);
    // Row pictures count up from 388, so the seventh row has 388 + 6 = 394.
    EXPECT_EQ(Control(kBookRow + 6)->AsMultiTextButton()->GetPicture(), 394);
    EXPECT_EQ(Text(kBookPage), "1");
    EXPECT_EQ(Text(kBookPages), "2");
    for (uint32_t i = 0; i < 7; ++i) EXPECT_FALSE(Visible(kBookGuide + i));
    // Only Guide is withheld while picking; a tap on the row itself still opens the map.
    ASSERT_TRUE(Tap(kBookRow));
    EXPECT_EQ(TopCell(), 3);
}

// A TEST_P suite runs only once it is instantiated; this runs each test above twice, with skin 0
// and skin 1.
NAVI_BOTH_SKINS(PickList);
