// The start, destination and route histories over the engine database.
#include "Lib/UILib_DestHist.h"
#include "Lib/UILib_RouteHist.h"
#include "Lib/UILib_StartHist.h"
#include "tests/uilib/lists/ListsTestEnv.h"

namespace {

using Histories = ListsTest;

// Builds a route whose contents all follow from n, so a test can make the same record again and
// compare it. Route(2), for example, has value0 2, opaque4[0] 0xA2, and in points[3] the values
// 203 and 253.
RouteHistEntry Route(uint32_t n) {
    RouteHistEntry r;
    // Clears the padding and the bytes behind each string end as well. Two records made from the
    // same n can then be compared with memcmp, as the route test does.
    memset(&r, 0, sizeof r);
    r.value0 = static_cast<uint16_t>(n);
    r.value2 = 0x55;
    r.opaque4[0] = static_cast<uint8_t>(0xA0 + n);
    snprintf(r.name, sizeof r.name, "route %u", n);
    for (uint32_t k = 0; k < 6; ++k) {
        r.points[k].kind = k + 1;
        r.points[k].values[0] = static_cast<int32_t>(n * 100 + k);
        r.points[k].values[3] = static_cast<int32_t>(n * 100 + k + 50);
        r.points[k].opaque22[2] = static_cast<uint8_t>(k);
        r.points[k].opaque22[0] = 0x77;   // not a field of the copy
        snprintf(r.points[k].name, sizeof r.points[k].name, "point %u.%u", n, k);
        snprintf(r.points[k].text2, sizeof r.points[k].text2, "text %u.%u", n, k);
    }
    return r;
}

TEST_F(Histories, RegistryGivesEachHistoryItsOwnObjectOnce) {
    UILib_SearchMgr& registry = UILib_SearchMgr::Instance();
    UILib_SearchBase* dest = registry.GetLibrary(2);
    ASSERT_NE(dest, nullptr);
    // A second request for the same id must give back the same object, not a new one.
    EXPECT_EQ(registry.GetLibrary(2), dest);
    EXPECT_EQ(dest->GetLibraryId(), 2);
    EXPECT_NE(registry.GetLibrary(3), dest);
    // A library made now comes first: made anew, whatever a case before made.
    registry.DestroyLibrary(registry.GetLibrary(22));
    UILib_SearchBase* made = registry.GetLibrary(22);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetLibraryId(), 22);
    // Making a library puts it at the head of the registry's order, ahead of 2 and 3, which were
    // made earlier.
    EXPECT_EQ(registry.GetFirstLibrary(), made);
    // Moving an existing library changes the order only; dest is still the object fetched at the
    // start.
    registry.MoveToFront(dest);
    EXPECT_EQ(registry.GetFirstLibrary(), dest);
}

// A page row shows the first position twice; a row read off the page shows both, and
// the start history keeps the kind code in the extra word.
TEST_F(Histories, RowsOnAndOffThePage) {
    // Adds place 0 to place 8. The list shows the newest first, so row i is place 8 - i: row 1 is
    // place 7 and row 6 is place 2.
    AddDestinations(9);
    AddDestinations(9, PIF_StartHist_Add);
    auto* dest = Library<UILib_DestHist>(2);
    auto* start = Library<UILib_StartHist>(3);
    for (UILib_HistoryList* list : {static_cast<UILib_HistoryList*>(dest), static_cast<UILib_HistoryList*>(start)}) {
        // With nine entries and a page size of 5, rows 0 to 4 are on the page and rows 5 to 8 make
        // up the second one.
        Load(list, 5);
        EXPECT_EQ(list->GetTotal(), 9);
        EXPECT_EQ(list->GetPageCount(), 2);
        EXPECT_EQ(list->GetCount(), 9);
    }
    UIListItem onPage, offPage;
    ASSERT_EQ(dest->GetItem(1, &onPage), 0);   // place 7
    EXPECT_STREQ(onPage.name.c_str(), "place 7");
    EXPECT_STREQ(onPage.address.c_str(), "street 7");
    // The stored second position of place 7 would be 3007, 4007. A page row repeats the first
    // position instead, so x2 and y2 are 1007 and 2007.
    EXPECT_EQ(onPage.x2, 1007);
    EXPECT_EQ(onPage.y2, 2007);
    EXPECT_EQ(onPage.kindCode, 0x107);
    EXPECT_EQ(onPage.extraWord, 0u);
    EXPECT_EQ(onPage.tail[0], 7);
    EXPECT_EQ(onPage.itemKind, 1u);
    ASSERT_EQ(dest->GetItem(6, &offPage), 0);   // place 2, read on its own
    EXPECT_STREQ(offPage.name.c_str(), "place 2");
    EXPECT_EQ(offPage.x, 1002);
    // Read on its own, the row has its real second position, 3002 and 4002, but its kind code
    // stays 0, unlike the 0x107 of the page row.
    EXPECT_EQ(offPage.x2, 3002);
    EXPECT_EQ(offPage.y2, 4002);
    EXPECT_EQ(offPage.kindCode, 0);
    EXPECT_EQ(offPage.tail[0], 2);

    UIListItem startRow;
    ASSERT_EQ(start->GetItem(0, &startRow), 0);
    EXPECT_EQ(startRow.kindCode, 0);
    // Row 0 is place 8, hence 0x108. The destination history has the same kind of code in kindCode
    // and leaves extraWord 0.
    EXPECT_EQ(startRow.extraWord, 0x108u);

    PlaceRecord places[8];
    // The fill pattern marks records that the call does not write; places[7] is checked against it
    // below.
    memset(places, 0xCC, sizeof places);
    int32_t count = -1;
    dest->GetPageItems(places, 8, &count);
    // The count does not follow the page size: 8 records are asked for, the page size is 5, and 7
    // are reported.
    EXPECT_EQ(count, 7);
    EXPECT_STREQ(places[4].name, "place 4");
    EXPECT_EQ(places[4].x, 1004);
    EXPECT_EQ(places[4].tail[0], 4);
    EXPECT_EQ(places[7].name[0], static_cast<char>(0xCC));   // past the page: untouched

    UIListItem missing;
    // Nine entries have indexes 0 to 8, so 9 is the first one refused. A null item is refused in
    // the same way, even for a valid row.
    EXPECT_EQ(dest->GetItem(9, &missing), -1);
    EXPECT_EQ(dest->GetItem(0, nullptr), -1);
}

TEST_F(Histories, EditedNameAndAddressAreStored) {
    AddDestinations(3);
    auto* dest = Library<UILib_DestHist>(2);
    Load(dest, 7);
    UIListItem item;
    ASSERT_EQ(dest->GetItem(1, &item), 0);
    item.name = "Grandma";
    item.address = "Old Lane 3";
    item.x = 99;   // not a field of the edit
    ASSERT_EQ(dest->UpdateItem(1, &item), 0);
    HistoryEntry e;
    // Reads the entry from the database itself, so the check does not depend on the list's page
    // buffer.
    ASSERT_EQ(PIF_DestHist_Get(1, &e), 0);
    EXPECT_STREQ(e.name, "Grandma");
    EXPECT_STREQ(e.text2, "Old Lane 3");
    // Row 1 of three is place 1, stored with x 1001. The 99 put into the item above must not reach
    // the store.
    EXPECT_EQ(e.values[0], 1001);
    UIListItem again;
    ASSERT_EQ(dest->GetItem(1, &again), 0);   // the page was refilled
    EXPECT_STREQ(again.name.c_str(), "Grandma");
    // Only indexes 0 to 2 exist, so the edit is refused with -1.
    EXPECT_EQ(dest->UpdateItem(5, &item), -1);
}

// The destination history stops when its delete fails; the start history corrects the
// paging words all the same.
TEST_F(Histories, FailedDeletesStopOrGoOn) {
    AddDestinations(3);
    AddDestinations(3, PIF_StartHist_Add);
    auto* dest = Library<UILib_DestHist>(2);
    auto* start = Library<UILib_StartHist>(3);
    for (UILib_HistoryList* list : {static_cast<UILib_HistoryList*>(dest), static_cast<UILib_HistoryList*>(start)}) {
        Load(list, 7);
        // Selects the last of the three entries, so that a corrected total also has to move the
        // selection.
        list->SetCurrentIndex(2);
    }
    // Both lists lose their entries behind the libraries' backs: the deletes fail.
    ASSERT_EQ(PIF_DestHist_DeleteAll(), 0);
    ASSERT_EQ(PIF_StartHist_DeleteAll(), 0);
    dest->DeleteCurrentAndRefresh();
    start->DeleteCurrentAndRefresh();
    // The failed delete leaves the words as they were loaded: total 3 and selection 2, although
    // the database is already empty.
    EXPECT_EQ(dest->GetTotal(), 3);
    EXPECT_EQ(dest->GetCurrent(), 2);
    // Here the total goes from 3 to 2 although nothing was deleted. Index 2 would then lie past
    // the end, so the selection falls back to 1.
    EXPECT_EQ(start->GetTotal(), 2);
    EXPECT_EQ(start->GetCurrent(), 1);
}

TEST_F(Histories, DeletingEntriesAndAllOfThem) {
    AddDestinations(4);
    auto* dest = Library<UILib_DestHist>(2);
    Load(dest, 7);
    dest->SetCurrentIndex(1);   // place 2
    dest->DeleteCurrentAndRefresh();
    EXPECT_EQ(dest->GetTotal(), 3);
    UIListItem item;
    // Places 3, 1 and 0 are left. Row 1 showing place 1 proves that the page was read again after
    // the delete, since it showed place 2 before.
    ASSERT_EQ(dest->GetItem(1, &item), 0);
    EXPECT_STREQ(item.name.c_str(), "place 1");
    dest->DeleteAll();
    EXPECT_EQ(dest->GetTotal(), 0);
    EXPECT_EQ(dest->GetFirstIndex(), 0);
    // With no entries there is no valid selection, which is reported as -1, while the first index
    // goes back to 0.
    EXPECT_EQ(dest->GetCurrentIndex(), -1);
    EXPECT_EQ(dest->GetCount(), 0);
    // An empty history deletes nothing.
    ASSERT_EQ(dest->ResetAndFill(), 0);
    EXPECT_EQ(dest->HasItems(), 0);
    // With nothing selected the call must return without taking the total below 0.
    dest->DeleteCurrentAndRefresh();
    EXPECT_EQ(dest->GetTotal(), 0);
}

TEST_F(Histories, RouteHistoryCopiesWholeRoutes) {
    auto* routes = Library<UILib_RouteHist>(22);
    for (uint32_t n = 0; n < 3; ++n) {
        RouteHistEntry r = Route(n);
        ASSERT_EQ(routes->Add(&r), 0);
    }
    Load(routes, 5);
    EXPECT_EQ(routes->GetTotal(), 3);
    RouteHistEntry page[3];
    int32_t count = 0;
    routes->GetPageItems(page, 3, &count);
    EXPECT_EQ(count, 3);
    RouteHistEntry expected = Route(2);   // newest first
    // Route sets this byte to 0x77, but it does not survive storing and comes back as 0. The
    // expected record is cleared at the same place in each point before the bytes are compared.
    for (auto& p : expected.points) p.opaque22[0] = 0;
    EXPECT_EQ(memcmp(&page[0], &expected, sizeof expected), 0);
    RouteHistEntry row;
    // GetPageItem returns no status, so the fill pattern is the way to see that row 7, which is
    // not on the page, wrote nothing: value0 still reads 0x1111.
    memset(&row, 0x11, sizeof row);
    routes->GetPageItem(&row, 7);
    EXPECT_EQ(row.value0, 0x1111);
    routes->GetPageItem(&row, 1);
    EXPECT_STREQ(row.name, "route 1");

    RouteHistEntry renamed = Route(1);
    snprintf(renamed.name, sizeof renamed.name, "to work");
    ASSERT_EQ(routes->Update(1, &renamed), 0);
    // Reads the page from the store again, so that the row checked next comes from the updated
    // record and not from an earlier fill.
    routes->Refill();
    routes->GetPageItem(&row, 1);
    EXPECT_STREQ(row.name, "to work");
    // An index below 0 and a null record are both refused with -1.
    EXPECT_EQ(routes->Update(-1, &renamed), -1);
    EXPECT_EQ(routes->Add(nullptr), -1);
}

}  // namespace
