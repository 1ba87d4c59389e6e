// The paging of the library base over a real user-data list (the destination history):
// filling, paging, scrolling and deleting, as one table of cases; the registry's ids.
#include <functional>
#include <vector>

#include "Lib/LibraryPager.h"
#include "Lib/UILib_DestHist.h"
#include "tests/uilib/lists/ListsTestEnv.h"

namespace {

// The base's algorithms over the destination history, one fresh object per case.
using PagingList = UILib_DestHist;

// The name of the record at page position 0 of the page buffer.
std::string FirstBuffered(PagingList& list) {
    PlaceRecord place;
    memset(&place, 0, sizeof place);
    list.GetPageItem(&place, 0);
    return place.name;
}

struct Words {
    int32_t first, current, total, page, pages;
};

struct PagingCase {
    const char* name;
    uint32_t items;
    int32_t rows;
    std::function<void(PagingList&)> steps;
    Words expected;
    int canBack, canForward, hasItems;
    int32_t currentIndex;   // GetCurrentIndex
    bool storeAgrees = true;   // the pager alone deletes nothing in the store
};

using Paging = ListsTest;

TEST_F(Paging, CasesOfTheTable) {
    const std::vector<PagingCase> cases = {
        {"empty list", 0, 7, [](PagingList&) {}, {0, 0, 0, 1, 0}, 0, 0, 0, -1},
        {"15 items, two pages forward", 15, 7,
         [](PagingList& l) {
             l.NextPage();
             l.NextPage();
         },
         {14, 14, 15, 3, 3}, 1, 0, 1, 14},
        {"15 items, back from first 3", 15, 7,
         [](PagingList& l) {
             l.SetFirstIndex(3);
             l.PrevPage();
         },
         {0, 0, 15, 1, 3}, 0, 1, 1, 0},
        // The list corrects its words once (the pager does not again): total 7, not 6.
        {"8 items, only item of page 2 deleted", 8, 7,
         [](PagingList& l) {
             l.NextPage();
             l.DeleteCurrentAndRefresh();
         },
         {0, 6, 7, 1, 1}, 0, 0, 1, 6},
        {"ps + 1 items, deleted through the pager", 8, 7,
         [](PagingList& l) {
             l.SetCurrentIndex(3);
             l.GetPager()->OnCurrentItemDeleted();
         },
         {0, 0, 7, 1, 2}, 0, 0, 1, 0, false},
        // A delete on page 1 that brings the total to a multiple of the page size keeps
        // the page and the selection on it.
        {"15 items, delete on page 1", 15, 7,
         [](PagingList& l) {
             l.SetCurrentIndex(3);
             l.DeleteCurrentAndRefresh();
         },
         {0, 3, 14, 1, 2}, 0, 1, 1, 3},
        {"last item of three pages deleted", 15, 7,
         [](PagingList& l) {
             l.NextPage();
             l.NextPage();
             l.DeleteCurrentAndRefresh();
         },
         {7, 13, 14, 2, 2}, 1, 0, 1, 13},
        // The end of the list is no page start.
        {"scroll to the end refused", 10, 5, [](PagingList& l) { l.ScrollTo(10); }, {0, 0, 10, 1, 2}, 0, 1, 1, 0},
        {"scroll to an item", 10, 5, [](PagingList& l) { l.ScrollTo(4); }, {4, 0, 10, 1, 2}, 1, 1, 1, 0},
        {"page size 0 refused", 9, 7, [](PagingList& l) { l.SetPageSize(0); }, {0, 0, 9, 1, 2}, 0, 1, 1, 0},
    };
    for (const PagingCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(PIF_DestHist_DeleteAll(), 0);
        AddDestinations(c.items);
        PagingList list;
        Load(&list, c.rows);
        c.steps(list);
        EXPECT_EQ(list.GetFirstIndex(), c.expected.first);
        EXPECT_EQ(list.GetCurrent(), c.expected.current);
        EXPECT_EQ(list.GetTotal(), c.expected.total);
        EXPECT_EQ(list.GetPage(), c.expected.page);
        EXPECT_EQ(list.GetPageCount(), c.expected.pages);
        EXPECT_EQ(list.CanPageBack(), c.canBack);
        EXPECT_EQ(list.CanPageForward(), c.canForward);
        EXPECT_EQ(list.HasItems(), c.hasItems);
        EXPECT_EQ(list.GetCurrentIndex(), c.currentIndex);
        EXPECT_EQ(list.GetPageSize(), c.rows);
        // The page buffer holds what the first index names (newest first: place n-1 at 0).
        uint32_t stored = 0;
        ASSERT_EQ(PIF_DestHist_GetCount(&stored), 0);
        if (c.storeAgrees) {
            EXPECT_EQ(static_cast<int32_t>(stored), list.GetTotal());
        }
        if (list.GetTotal() > 0) {
            HistoryEntry e;
            ASSERT_EQ(PIF_DestHist_Get(static_cast<uint32_t>(list.GetFirstIndex()), &e), 0);
            EXPECT_EQ(FirstBuffered(list), e.name);
        }
    }
}

// A first index left at the end by an outside setter is brought back to the last page
// before the page is read, so that the buffer and the words agree.
TEST_F(Paging, FirstIndexAtTheEndReadsTheLastPage) {
    AddDestinations(10);
    PagingList list;
    Load(&list, 4);
    list.SetFirstIndex(10);
    list.SetCurrentIndex(10);
    ASSERT_EQ(list.FillPage(), 0);
    EXPECT_EQ(list.GetFirstIndex(), 8);
    EXPECT_EQ(list.GetPage(), 3);
    EXPECT_EQ(list.GetCurrent(), 9);
    UIListItem item;
    ASSERT_EQ(list.GetItem(8, &item), 0);
    EXPECT_STREQ(item.name.c_str(), "place 1");
    EXPECT_EQ(FirstBuffered(list), "place 1");
}

// Rows of a page longer than the buffer are read from the store, never past the buffer.
TEST_F(Paging, RowsPastTheBufferAreReadOneByOne) {
    AddDestinations(15);
    PagingList list;
    Load(&list, 11);
    list.NextPage();
    for (int32_t index = 11; index < 15; ++index) {
        UIListItem item;
        ASSERT_EQ(list.GetItem(index, &item), 0);
        EXPECT_EQ(item.name, UIString(("place " + std::to_string(14 - index)).c_str()));
    }
    list.PrevPage();
    for (int32_t index : {6, 7, 10}) {
        UIListItem item;
        ASSERT_EQ(list.GetItem(index, &item), 0);
        EXPECT_EQ(item.name, UIString(("place " + std::to_string(14 - index)).c_str()));
    }
}

TEST_F(Paging, RegistryKeepsOneObjectPerIdAndNoneWithoutAClass) {
    UILib_SearchMgr& registry = UILib_SearchMgr::Instance();
    EXPECT_EQ(registry.GetLibrary(25), nullptr);
    EXPECT_EQ(registry.GetLibrary(29), nullptr);
    EXPECT_EQ(registry.GetLibrary(0), nullptr);
    EXPECT_EQ(registry.GetLibrary(-1), nullptr);
}

}  // namespace
