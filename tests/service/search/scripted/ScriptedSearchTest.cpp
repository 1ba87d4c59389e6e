/*
 * Checks how the search proxy keeps results in its cache, first through whole searches on the
 * scripted engine and then on the cache functions alone. A search completes with its first
 * records, and later reads bring in more behind the caller, up to a window of 120. The proxy
 * thread changes the same lists and user state, so tests that touch them directly take SP_Lock().
 * The script has to be set before the search that is to see it, and recorded events are cleared
 * before a second wait for the same one.
 */
#include "tests/service/search/scripted/ScriptedFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// The number a data record carries at +380, which on the scripted engine is its position in the
// whole result.
uint32_t RecordNo(const uint8_t* rec) {
    uint32_t v;
    std::memcpy(&v, rec + 380, 4);
    return v;
}

class ScriptedSearch : public ScriptedFixture {
protected:
    // The total is set first, as the engine answers from it. A failed ASSERT ends only this
    // helper, and the calling test goes on.
    void SearchAndWait(int32_t user, uint32_t total) {
        g_script.total = total;
        uint8_t cond[204] = {};
        ASSERT_EQ(SP_Search(user, 4, 1, 17, cond, 0, 1), 0);
        ASSERT_TRUE(ModelEvents::Get().WaitFor(ME_SF_SEARCH_DONE));
        EXPECT_EQ(SP_ValidUser(user)->searching, 0u);
    }
    uint32_t Held(int32_t list) {
        // Stays 0 when the list cannot be counted, so a missing list reads as an empty one.
        uint32_t n = 0;
        SP_GetListCount(user_, list, &n);
        return n;
    }
    bool WaitHeld(int32_t list, uint32_t n) {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (Held(list) < n && std::chrono::steady_clock::now() < end) std::this_thread::yield();
        // Asks once more after the loop, so records that came just at the deadline still count.
        return Held(list) >= n;
    }
};

TEST_F(ScriptedSearch, ManyResultsGiveThirtyBeforeTheEventAndFillTheWindowBehind) {
    SearchAndWait(user_, 150);
    EXPECT_EQ(Held(13), 30u);
    EXPECT_EQ(CM_GetSlotState(user_, 13), CM_SLOT_WINDOWED);
    std::vector<uint8_t> page(7 * 788);
    // These seven are among the 30 held already. The read also sets off the loading of what
    // follows, which the wait below sees grow to 120.
    ASSERT_EQ(SP_GetListData(user_, 13, 17, 0, 7, page.data()), 0);
    for (uint32_t k = 0; k < 7; ++k) EXPECT_EQ(RecordNo(&page[k * 788]), k);
    ASSERT_TRUE(WaitHeld(13, 120));
    ASSERT_EQ(SP_GetListData(user_, 13, 17, 100, 7, page.data()), 0);
    for (uint32_t k = 0; k < 7; ++k) EXPECT_EQ(RecordNo(&page[k * 788]), 100 + k);
}

TEST_F(ScriptedSearch, EmptyResultCompletesWithoutAPageFetch) {
    // The completion event must come even with nothing found, and no list is stored.
    SearchAndWait(user_, 0);
    EXPECT_EQ(CM_HasList(user_, 13), 0);
}

TEST_F(ScriptedSearch, AnyUserCompletesAnAsynchronousSearch) {
    int32_t second = -1;
    ASSERT_EQ(SP_AllocUser(&second), 0);
    ASSERT_EQ(SP_Login(second), 0);
    SearchAndWait(second, 12);
    uint32_t n = 0;
    ASSERT_EQ(SP_GetListCount(second, 13, &n), 0);
    EXPECT_EQ(n, 12u);
    // TearDown logs out only the fixture's own user.
    SP_Logout(second);
}

TEST_F(ScriptedSearch, FourUsersAtMostInTheOrderTheyCame) {
    // The fixture already took id 0, so three more fit.
    for (int32_t expected = 1; expected < 4; ++expected) {
        int32_t id = -1;
        ASSERT_EQ(SP_AllocUser(&id), 0);
        EXPECT_EQ(id, expected);
    }
    int32_t fifth = 77;
    EXPECT_EQ(SP_AllocUser(&fifth), -1);
    EXPECT_EQ(SP_Login(4), -2);
}

// A search on its way refuses the next one, which is taken again once the first is cancelled.
TEST_F(ScriptedSearch, ASecondSearchWaitsForTheFirstToEnd) {
    g_script.total = 12;
    g_script.holdAsync = true;
    uint8_t cond[204] = {};
    ASSERT_EQ(SP_Search(user_, 4, 1, 17, cond, 0, 1), 0);
    EXPECT_EQ(SP_ValidUser(user_)->searching, 1u);
    const uint32_t checks = VKL_Fenrik_AssertHookCount();
    EXPECT_EQ(SP_Search(user_, 4, 1, 17, cond, 0, 1), -1);
    // The refused search raises exactly one assertion and leaves the first one running.
    EXPECT_EQ(VKL_Fenrik_AssertHookCount(), checks + 1);
    EXPECT_EQ(SP_ValidUser(user_)->searching, 1u);
    const size_t requests = Scripted_Calls().size();

    ASSERT_EQ(SP_CancelAllRequests(user_), 0);
    EXPECT_EQ(SP_ValidUser(user_)->searching, 0u);
    g_script.total = 5;
    // Requests are still held, so this one waits too. The totals 12 and 5 differ to show whose
    // records end up in the list.
    ASSERT_EQ(SP_Search(user_, 4, 1, 17, cond, 0, 1), 0);
    EXPECT_EQ(Scripted_Calls().size(), requests + 1);
    Scripted_ReleaseHeld();
    ASSERT_TRUE(ModelEvents::Get().WaitFor(ME_SF_SEARCH_DONE));
    EXPECT_EQ(Held(13), 5u);
}

TEST_F(ScriptedSearch, ExactlyOneHundredTwentyIsCompleteOneMoreIsWindowed) {
    SearchAndWait(user_, 120);
    EXPECT_EQ(CM_GetSlotState(user_, 13), CM_SLOT_COMPLETE);
    // Without this the wait could be satisfied by the event of the first search.
    ModelEvents::Get().Clear();
    SearchAndWait(user_, 121);
    EXPECT_EQ(CM_GetSlotState(user_, 13), CM_SLOT_WINDOWED);
}

TEST_F(ScriptedSearch, ReadsWrapAroundTheEndOfACompleteList) {
    SearchAndWait(user_, 50);
    std::vector<uint8_t> page(7 * 788);
    ASSERT_EQ(SP_GetListData(user_, 13, 17, 47, 7, page.data()), 0);
    // Record 50 does not exist, so the read goes on from 0: 47, 48, 49, then 0 to 3.
    const uint32_t expected[] = {47, 48, 49, 0, 1, 2, 3};
    for (uint32_t k = 0; k < 7; ++k) EXPECT_EQ(RecordNo(&page[k * 788]), expected[k]);
}

TEST_F(ScriptedSearch, APieceThatNeverComesEndsThePageWait) {
    SearchAndWait(user_, 500);
    g_script.dropData = true;
    std::vector<uint8_t> page(7 * 788);
    ASSERT_EQ(SP_GetListData(user_, 13, 17, 0, 7, page.data()), 0);   // asks for 30..59 behind
    auto t0 = std::chrono::steady_clock::now();
    // Records 35 to 41 lie in the piece that never arrives, so the read has to wait and then give
    // up with -1 by itself.
    EXPECT_EQ(SP_GetListData(user_, 13, 17, 35, 7, page.data()), -1);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(10));
}

// A search started while the last one's window piece is still posted: the update belongs to
// the replaced state and is dropped, not run on the new search's state.
TEST_F(ScriptedSearch, ANewSearchDropsTheUpdateTheLastOneLeftPosted) {
    SearchAndWait(user_, 500);
    ModelEvents::Get().Clear();
    const uint32_t checks = VKL_Fenrik_AssertHookCount();
    std::vector<uint8_t> page(7 * 788);
    SP_Lock();   // keeps the proxy thread from the posted update until the new search is on
    ASSERT_EQ(SP_GetListData(user_, 13, 17, 0, 7, page.data()), 0);   // posts the piece 30..59
    g_script.total = 12;
    // Holding the new search keeps its state in progress while the old update is handled, which is
    // the case that matters here.
    g_script.holdAsync = true;
    uint8_t cond[204] = {};
    ASSERT_EQ(SP_Search(user_, 4, 1, 17, cond, 0, 1), 0);
    SP_Unlock();
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The lock is let go in every round, otherwise the proxy thread could never get to the posted
    // update.
    for (bool pending = true; pending && std::chrono::steady_clock::now() < end;) {
        SP_Lock();
        pending = SP_ValidUser(user_)->updatePending != 0;
        SP_Unlock();
    }
    Scripted_ReleaseHeld();
    ASSERT_TRUE(ModelEvents::Get().WaitFor(ME_SF_SEARCH_DONE));
    EXPECT_EQ(Held(13), 12u);
    EXPECT_EQ(VKL_Fenrik_AssertHookCount(), checks);
}

// A window starts 60 before the record read, but no later than total - 120: reading 480 of 500
// gives 380, not 420. Reading past the held part replaces it. Reading inside or at its edge
// appends from f + n, so with 100 to 219 held, a window at 155 needs 155 + 120 - 220 = 55 more.
// Reading before it prepends 200 - 130 = 70.
TEST(SearchWindow, PlacementTable) {
    struct Case {
        uint32_t total, f, n, start, count;
        uint32_t windowStart, first;
        // Signed, because an append may come out negative when the window ends within what is
        // held.
        int32_t pieceCount;
        uint32_t mode;
    } cases[] = {
        {500, 0, 120, 200, 7, 140, 140, 120, CM_MODE_REPLACE},   // 200 - 60
        {500, 0, 120, 480, 7, 380, 380, 120, CM_MODE_REPLACE},   // at most total - 120
        {500, 100, 120, 150, 7, 90, 220, -10, CM_MODE_APPEND},   // nothing to append
        {500, 100, 120, 215, 7, 155, 220, 55, CM_MODE_APPEND},
        {500, 200, 120, 190, 20, 130, 130, 70, CM_MODE_PREPEND},
    };
    for (const Case& c : cases) {
        CM_WindowPiece p = CM_PlaceWindow(c.total, c.f, c.n, c.start, c.count, 0);
        EXPECT_EQ(p.windowStart, c.windowStart) << c.start;
        EXPECT_EQ(p.first, c.first) << c.start;
        EXPECT_EQ(p.count, c.pieceCount) << c.start;
        EXPECT_EQ(p.mode, c.mode) << c.start;
    }
}

class CacheTables : public ScriptedSearch {
protected:
    // Marks each record at +4 with base + k and, if keys are given, sets the group key at +21.
    void Store(int32_t list, uint32_t n, uint32_t size, uint32_t base, const int8_t* keys = nullptr) {
        std::vector<uint8_t> data(n * size);
        for (uint32_t k = 0; k < n; ++k) {
            uint32_t v = base + k;
            std::memcpy(&data[k * size + 4], &v, 4);
            if (keys) data[k * size + 21] = static_cast<uint8_t>(keys[k]);
        }
        IS_SearchResult r{data.data(), static_cast<uint32_t>(data.size()), n, 0, 0, 0, 0};
        SP_Lock();
        ASSERT_EQ(SP_StoreList(user_, list, CM_SLOT_COMPLETE, &r), 0);
        SP_Unlock();
    }
    // Reads the slot's memory directly, so the list must be in the cache and k below its count.
    uint32_t At(int32_t list, uint32_t k, uint32_t size) {
        SearchCacheSlot* s = SP_SlotAt(CM_FindSlot(user_, list));
        uint32_t v;
        std::memcpy(&v, static_cast<uint8_t*>(s->data) + k * size + 4, 4);
        return v;
    }
};

TEST_F(CacheTables, AppendAndPrependKeepAWindowOf120) {
    struct Case {
        // 100 and 30 records make 130, so ten must go, from the end away from the new ones.
        // Appending drops 0 to 9 and starts at 10, prepending drops 90 to 99 and ends at 89.
        uint32_t mode, first, last;
    } cases[] = {{CM_MODE_APPEND, 10, 1029}, {CM_MODE_PREPEND, 1000, 89}};
    for (const Case& c : cases) {
        Store(13, 100, 788, 0);
        std::vector<uint8_t> more(30 * 788);
        for (uint32_t k = 0; k < 30; ++k) {
            uint32_t v = 1000 + k;
            std::memcpy(&more[k * 788 + 4], &v, 4);
        }
        SearchCacheSlot image{};
        image.data = more.data();
        image.byteSize = static_cast<uint32_t>(more.size());
        image.count = 30;
        SP_Lock();
        ASSERT_EQ(CM_MergeWindow(user_, 13, &image, c.mode), 0);
        SP_Unlock();
        EXPECT_EQ(Held(13), 120u);
        EXPECT_EQ(At(13, 0, 788), c.first);
        EXPECT_EQ(At(13, 119, 788), c.last);
    }
}

TEST_F(CacheTables, PartialListsMergeInEitherOrderByGroupKey) {
    // Both lists are in key order, and the shared key 1 shows that list 2 goes first on a tie.
    const int8_t keys2[] = {1, 3}, keys3[] = {1, 2};
    Store(2, 2, 56, 200, keys2);
    Store(3, 2, 56, 300, keys3);
    uint32_t count = 0;
    SP_Lock();
    ASSERT_EQ(CM_MergePartialLists(user_, &count), 0);
    SP_Unlock();
    ASSERT_EQ(count, 4u);
    const uint32_t expected[] = {200, 300, 301, 201};   // keys 1 (list 2), 1 (list 3), 2, 3
    for (uint32_t k = 0; k < 4; ++k) EXPECT_EQ(At(1, k, 56), expected[k]);
    // The merge puts its result in list 1 and uses up the partial list.
    EXPECT_EQ(CM_HasList(user_, 2), 0);
}

TEST_F(CacheTables, ReadingMoreThanHeldGivesWhatIsHeld) {
    Store(13, 20, 788, 0);
    Store(1, 20, 56, 0);
    std::vector<uint8_t> page(30 * 788, 0xEE);
    SP_Lock();
    ASSERT_EQ(CM_ReadPage(user_, 13, 0, 30, page.data()), 0);
    SP_Unlock();
    uint32_t v;
    std::memcpy(&v, &page[19 * 788 + 4], 4);
    EXPECT_EQ(v, 19u);
    // Unlike the reads through SP_GetListData, this one does not wrap: a repeated record 0 would
    // have put a 0 here.
    EXPECT_EQ(page[20 * 788], 0xEE);
}

}  // namespace
