// The address book with its home entry and quick points, by list mode.
#include "Lib/UILib_AddrBook.h"
#include "Lib/UILib_Status.h"
#include "tests/uilib/lists/ListsTestEnv.h"

namespace {

// Fixture for tests that use one library, id 4, under several list modes. The mode is held in
// UILib_Status and not passed to the calls, so SetUp puts it back to list mode before each test;
// otherwise a home or quick point mode chosen by one test could steer the next.
class AddrBook : public ListsTest {
protected:
    void SetUp() override {
        ListsTest::SetUp();
        book = Library<UILib_AddrBook>(4);
        // Library casts without checking the type, so the id and the class must match. A fatal
        // failure here makes the framework skip the test body, which uses the pointer freely.
        ASSERT_NE(book, nullptr);
        Mode(UILib_AddrBook::MODE_LIST);
    }
    static void Mode(int32_t mode) { UILib_Status::Instance().SearchMode = mode; }
    // The second position lies 500 from the first on both axes, so a test can tell which pair came
    // back: x = 100 gives x2 = 600.
    static UIListItem Item(const char* name, int32_t x, int32_t y) {
        UIListItem item;
        item.name = name;
        item.address = "1 Main St, Springfield, Somewhere";
        item.telephone = "010-12345678";
        item.kindCode = 0x3080;
        item.extraWord = 0x1234;
        item.x = x;
        item.y = y;
        item.x2 = x + 500;
        item.y2 = y + 500;
        item.secondCode = 0x42;
        return item;
    }
    UILib_AddrBook* book = nullptr;
};

TEST_F(AddrBook, AddedEntriesReadBackWithTheirPositionTwice) {
    // All ones is a marker: any other first word afterwards shows that AddEntry wrote the id. The
    // next add passes nullptr, as the id is optional.
    EDBS_EntryId id = {{0xFFFFFFFF, 0xFFFFFFFF}};
    ASSERT_EQ(book->AddEntry(Item("Office", 100, 200), &id), 0);
    EXPECT_NE(id.words[0], 0xFFFFFFFFu);
    ASSERT_EQ(book->AddEntry(Item("Gym", 300, 400), nullptr), 0);
    Load(book, 6);
    EXPECT_EQ(book->GetCount(), 2);
    EXPECT_EQ(book->HasItems(), 1);
    UIListItem row;
    ASSERT_EQ(book->GetItem(0, &row), 0);
    EXPECT_STREQ(row.name.c_str(), "Office");
    EXPECT_STREQ(row.telephone.c_str(), "010-12345678");
    EXPECT_EQ(row.kindCode, 0x3080);
    EXPECT_EQ(row.secondCode, 0x42u);
    EXPECT_EQ(row.itemKind, 0u);
    // Reading a row gives the first position in both pairs, so x2 is 100 here although 600 is
    // stored.
    EXPECT_EQ(row.x2, 100);
    EXPECT_EQ(row.y2, 200);
    // The stored entry keeps the second position it was added with, and the fixed values.
    AddrBookEntry e;
    ASSERT_EQ(PIF_AddrBook_GetEntry(0, &e), 0);
    EXPECT_EQ(e.kind, 1u);
    EXPECT_EQ(e.x2, 600);
    uint16_t fixed[5];
    // The copy takes bytes 52 to 61 of the entry, so fixed[2] starts at byte 56, fixed[3] at 58
    // and fixed[4] at 60. A change to the layout of AddrBookEntry moves these offsets.
    memcpy(fixed, reinterpret_cast<const uint8_t*>(&e) + 52, sizeof fixed);
    EXPECT_EQ(fixed[2], 60);
    EXPECT_EQ(fixed[3], 100);
    EXPECT_EQ(fixed[4], 1000);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(&e)[64] & 7, 7);

    // A match needs both name and position: x off by one misses, and so does another entry's name
    // at this position.
    EXPECT_TRUE(book->FindEntry(Item("Office", 100, 200)));
    EXPECT_FALSE(book->FindEntry(Item("Office", 101, 200)));
    EXPECT_FALSE(book->FindEntry(Item("Gym", 100, 200)));

    PlaceRecord places[2];
    int32_t count = 0;
    book->GetPageItems(places, 2, &count);
    EXPECT_EQ(count, 2);
    EXPECT_STREQ(places[1].name, "Gym");
    EXPECT_EQ(places[1].kindCode, 0x3080);
}

TEST_F(AddrBook, EditedEntryIsStoredAndThePageRefilled) {
    ASSERT_EQ(book->AddEntry(Item("Office", 100, 200), nullptr), 0);
    Load(book, 6);
    UIListItem row;
    ASSERT_EQ(book->GetItem(0, &row), 0);
    row.name = "New office";
    row.telephone = "0123456789012345678901234";   // longer than its 20 bytes
    row.x = 111;
    ASSERT_EQ(book->UpdateItem(0, &row), 0);
    // No Load comes between the update and this read, so UpdateItem itself must bring the page up
    // to date.
    UIListItem again;
    ASSERT_EQ(book->GetItem(0, &again), 0);
    EXPECT_STREQ(again.name.c_str(), "New office");
    // The 25 characters are cut to 19, which leaves the twentieth byte for the terminator.
    EXPECT_STREQ(again.telephone.c_str(), "0123456789012345678");
    EXPECT_EQ(again.x, 111);
    // The delete works on the current row, so the index is set first.
    book->SetCurrentIndex(0);
    book->DeleteCurrentAndRefresh();
    EXPECT_EQ(book->GetTotal(), 0);
    EXPECT_EQ(book->GetCount(), 0);
}

TEST_F(AddrBook, HomeEntryByListMode) {
    Mode(UILib_AddrBook::MODE_HOME);
    EXPECT_EQ(book->HasItems(), 0);   // no home entry: the list offers no delete
    EXPECT_EQ(book->HasHome(), 0);
    UIListItem home;
    EXPECT_EQ(book->GetHome(&home), -1);
    ASSERT_EQ(book->AddHome(Item("Home", 10, 20)), 0);
    EXPECT_EQ(book->HasItems(), 1);
    UIListItem row;
    ASSERT_EQ(book->GetItem(0, &row), 0);
    EXPECT_STREQ(row.name.c_str(), "Home");
    // The kind tells the sources apart: 0 for a list row, 3 for the home entry, 4 for a quick
    // point.
    EXPECT_EQ(row.itemKind, 3u);
    row.name = "Our house";
    // In home mode the update goes to the home entry, which GetHome then reads without regard to
    // the row index.
    ASSERT_EQ(book->UpdateItem(0, &row), 0);
    ASSERT_EQ(book->GetHome(&home), 0);
    EXPECT_STREQ(home.name.c_str(), "Our house");
    book->SetPager(0);
    book->DeleteCurrentAndRefresh();
    EXPECT_EQ(book->HasHome(), 0);
}

TEST_F(AddrBook, QuickPointsByIndexAndListMode) {
    Mode(UILib_AddrBook::MODE_QUICK_POINT);
    EXPECT_EQ(book->HasItems(), 0);
    EXPECT_EQ(book->HasQuickPoint0(), 0);
    ASSERT_EQ(book->SetQuickPoint0(Item("Work", 1, 2)), 0);
    ASSERT_EQ(book->SetQuickPoint(3, Item("Club", 7, 8)), 0);
    EXPECT_EQ(book->GetQuickPointCount(), 2);
    EXPECT_EQ(book->HasItems(), 1);
    EXPECT_EQ(book->HasQuickPoint0(), 1);
    UIListItem row;
    ASSERT_EQ(book->GetItem(5, &row), 0);   // any index: quick point 0
    EXPECT_STREQ(row.name.c_str(), "Work");
    EXPECT_EQ(row.itemKind, 4u);
    EXPECT_EQ(row.kindCode, 0x3080);   // kept beside the slot index
    UIListItem club;
    ASSERT_EQ(book->GetQuickPoint(3, &club), 0);
    EXPECT_STREQ(club.name.c_str(), "Club");
    // For a quick point the second code comes back as its slot index, 3, and not as the 0x42 it
    // was given.
    EXPECT_EQ(club.secondCode, 3u);

    // A failed read must leave the caller's item as it was. Slot 3 is accepted and 4 refused for
    // reading and writing alike; slot 1 is within range but empty, and gives the same -1.
    UIListItem untouched = Item("Unchanged", 5, 5);
    EXPECT_EQ(book->GetQuickPoint(4, &untouched), -1);
    EXPECT_STREQ(untouched.name.c_str(), "Unchanged");
    EXPECT_EQ(book->SetQuickPoint(4, Item("Nowhere", 0, 0)), -1);
    EXPECT_EQ(book->GetQuickPoint(1, &untouched), -1);

    book->SetPager(0);
    book->DeleteCurrentAndRefresh();   // mode 15 deletes quick point 0
    EXPECT_EQ(book->HasQuickPoint0(), 0);
    // The club in slot 3 stays, so the count falls from 2 to 1.
    EXPECT_EQ(book->GetQuickPointCount(), 1);
    ASSERT_EQ(book->DeleteAllQuickPoints(), 0);
    EXPECT_EQ(book->GetQuickPointCount(), 0);
}

TEST_F(AddrBook, PlacesEditItemAndFirstPart) {
    UIListItem place = Item("Museum", 50, 60);
    // Only x2 is cleared and y2 is still 560, yet the stored y2 is 60: a zero x2 alone replaces
    // the whole second pair.
    place.x2 = 0;   // no second position: the first one serves
    ASSERT_EQ(book->AddEntryFromPlace(place), 0);
    place.x2 = 70;
    place.y2 = 80;
    place.name = "Park";
    ASSERT_EQ(book->AddEntryFromPlace(place), 0);
    AddrBookEntry e;
    ASSERT_EQ(PIF_AddrBook_GetEntry(0, &e), 0);
    EXPECT_EQ(e.x2, 50);
    EXPECT_EQ(e.y2, 60);
    ASSERT_EQ(PIF_AddrBook_GetEntry(1, &e), 0);
    EXPECT_EQ(e.x2, 70);
    EXPECT_EQ(e.y2, 80);

    UIListItem parked = Item("Parked", 1, 2);
    // A kind other than 0 is set so that the 0 read back below proves the field was dropped.
    parked.itemKind = 2;
    ASSERT_EQ(book->SetEditItem(parked), 0);
    UIListItem edit;
    ASSERT_EQ(book->GetEditItem(&edit), 0);
    EXPECT_STREQ(edit.name.c_str(), "Parked");
    EXPECT_EQ(edit.y2, 502);
    EXPECT_EQ(edit.extraWord, 0x1234u);
    EXPECT_EQ(edit.secondCode, 0x42u);
    EXPECT_EQ(edit.itemKind, 0u);   // not an edit field

    // The same string is used for all three calls: the part before the first comma, then the whole
    // text when there is none. Empty input leaves the output alone, so the previous result
    // remains.
    UIString out("kept");
    UILib_AddrBook::FirstPart("1 Main St, Springfield, Somewhere", out);
    EXPECT_STREQ(out.c_str(), "1 Main St");
    UILib_AddrBook::FirstPart("no comma", out);
    EXPECT_STREQ(out.c_str(), "no comma");
    UILib_AddrBook::FirstPart("", out);
    EXPECT_STREQ(out.c_str(), "no comma");
}

}  // namespace
