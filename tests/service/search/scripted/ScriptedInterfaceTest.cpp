// The search interface on the scripted engine: every operation reaches its search-proxy
// worker (one table), and the rules of its own: condition layouts, ranges, area codes, the
// dealer menu level and the refusal of ids that are not search users.
#include "Source/Proxy/Search.h"
#include "tests/service/search/AreaDouble.h"
#include "tests/service/search/scripted/ScriptedFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

// Copies the bytes instead of casting the pointer, so the offset needs no alignment. Four bytes
// must lie within the buffer from there, and they are read in the machine's own byte order.
uint32_t Word(const uint8_t* p, size_t offset) {
    uint32_t v;
    std::memcpy(&v, p + offset, 4);
    return v;
}
void PutWord(uint8_t* p, size_t offset, uint32_t v) { std::memcpy(p + offset, &v, 4); }

// Adds two helpers to the logged-in user. Request() runs an operation and returns the frame that
// the engine was given for it, and Store() fills a cache list with marked records, so that a later
// read shows which list and record it came from.
class ScriptedInterface : public ScriptedFixture {
protected:
    void SetUp() override {
        // The base must run first: it replaces g_script with a default one, which would wipe a
        // total set before it.
        ScriptedFixture::SetUp();
        g_script.total = 6;
        // The car area lives outside g_script, so the base does not reset it and a value set by
        // one test would reach the next.
        g_carArea = 0;
        g_carAreaResult = 0;
    }

    // The first request given to the engine by `call`, which must succeed; the event it
    // completes with (0: none) must fire.
    ScriptedCall Request(const std::function<int()>& call, uint32_t event) {
        // Both counts are taken before the call, since a started request may complete before the
        // call returns. Waiting for fired + 1 then keeps an earlier event of the same kind from
        // being taken for this one.
        size_t mark = Scripted_Calls().size();
        size_t fired = event ? ModelEvents::Get().Count(event) : 0;
        EXPECT_EQ(call(), 0);
        if (event) {
            EXPECT_TRUE(ModelEvents::Get().WaitFor(event, fired + 1));
        }
        std::vector<ScriptedCall> calls = Scripted_Calls();
        // EXPECT rather than ASSERT, which cannot be used in a function that returns a value. When
        // no request was made the caller gets a blank record, so its own checks fail instead of
        // reading past the end.
        EXPECT_GT(calls.size(), mark);
        return calls.size() > mark ? calls[mark] : ScriptedCall{};
    }

    // A list of the user stored straight into the cache: n records of the list's size, the
    // first byte the list kind, the word at +380 list * 1000 + record and the word at +392 17.
    void Store(int32_t list, uint32_t n, uint32_t recordSize = 0) {
        // A list for which CM_RecordSize gives 0 gets records of 56 bytes, unless the caller names
        // a size.
        if (!recordSize) recordSize = CM_RecordSize(list) ? CM_RecordSize(list) : 56;
        std::vector<uint8_t> data(n * recordSize);
        for (uint32_t k = 0; k < n; ++k) {
            data[k * recordSize] = static_cast<uint8_t>(list);
            // The word at +392 ends at byte 396, so shorter records carry only the list kind in
            // their first byte. In the long ones, record 2 of list 22 is marked 22002.
            if (recordSize >= 396) {
                PutWord(&data[k * recordSize], 380, list * 1000 + k);
                PutWord(&data[k * recordSize], 392, 17);
            }
        }
        IS_SearchResult d{data.data(), static_cast<uint32_t>(data.size()), n, 0, 0, 0, 0};
        SP_Lock();
        // EXPECT keeps going after a failure, so SP_Unlock() is still reached. An ASSERT would
        // return from here with the lock held.
        EXPECT_EQ(SP_StoreList(user_, list, CM_SLOT_COMPLETE, &d), 0) << list;
        SP_Unlock();
    }
};

// Every operation reaches its worker: the engine sees the frame of the right kind and list,
// the completion event comes, and reads come from the list they name.
TEST_F(ScriptedInterface, EveryOperationReachesItsWorker) {
    const int32_t u = user_;
    uint8_t cond[204] = {};
    uint32_t sortWords[3] = {1, 0, 0};
    struct Row {
        const char* name;
        std::function<int()> call;
        int32_t kind, list;
        uint32_t event;
    };
    // The operation and the user id are captured by copy, because the parameter op is gone once
    // this maker returns, while the lambda runs later. Only cond is taken by reference, and it
    // outlives the rows.
    auto search = [&](int (*op)(int32_t, uint32_t, const void*, uint32_t)) { return [=, &cond] { return op(u, 4, cond, 7); }; };
    auto fixed = [&](int (*op)(int32_t, uint32_t, const void*)) { return [=, &cond] { return op(u, 4, cond); }; };
    auto record = [&](int (*op)(int32_t, uint32_t, const void*, void*)) {
        return [=, &cond] {
            uint8_t out[52];
            return op(u, 4, cond, out);
        };
    };
    auto sort = [&](int (*op)(int32_t, uint32_t, const uint32_t*)) { return [=, &sortWords] { return op(u, 4, sortWords); }; };
// The tables give the list before the kind, but Row holds the kind first, so the macro swaps them.
// A synchronous operation gets event 0, and Request() then waits for nothing.
#define ROW_SEARCH(name, list, kind, layout, size, range, async) {#name, search(name), kind, list, async ? uint32_t{ME_SF_SEARCH_DONE} : 0u},
// Of the fixed searches, the asynchronous ones of kind 14 complete with the pickup event and the
// others with the common search event. Waiting for the wrong one would run into the timeout of
// WaitFor.
#define ROW_FIXED(name, list, kind, size, option, async, range) \
    {#name, fixed(name), kind, list, !async ? 0u : uint32_t{kind == 14 ? ME_SF_PICKUP_SEARCH_DONE : ME_SF_SEARCH_DONE}},
#define ROW_CANDIDATES(name, kind, layout, size) {#name, fixed(name), kind, 0, 0},
#define ROW_RECORD(name, kind, layout, size) {#name, record(name), kind, 0, 0},
// Filters take the same arguments as a search, so they share its maker, but their result is list
// 10 and they complete with an event of their own.
#define ROW_FILTER(name, kind) {#name, search(name), kind, 10, ME_SF_FILTER_DONE},
#define ROW_SORT(name, result, source, kind) {#name, sort(name), kind, result, ME_SF_SORT_DONE},
    // In order: a nearby search before its filter, filters before the sorts of list 10.
    std::vector<Row> requests = {SRH_SEARCH_TABLE(ROW_SEARCH) SRH_FIXED_SEARCH_TABLE(ROW_FIXED)
                                     SRH_CANDIDATES_TABLE(ROW_CANDIDATES) SRH_CANDIDATE_RECORD_TABLE(ROW_RECORD)};
    std::vector<Row> onResults = {SRH_FILTER_TABLE(ROW_FILTER) SRH_SORT_TABLE(ROW_SORT)};
    // Filters and sorts work on an index list that an earlier search left behind, so they have to
    // come after all the searches.
    requests.insert(requests.end(), onResults.begin(), onResults.end());
    for (const Row& row : requests) {
        SCOPED_TRACE(row.name);
        ScriptedCall c = Request(row.call, row.event);
        EXPECT_EQ(Word(c.frame, 0), static_cast<uint32_t>(row.kind));
        // The 4 is the second argument that each of the makers passes, seen here as the second
        // word of the frame.
        EXPECT_EQ(Word(c.frame, 4), 4u);
        int32_t list = row.list >= 0 ? row.list : 4;   // a code search of sub-kind 0
        EXPECT_EQ(Word(c.frame, 8), IS_Search_ListToBits(list));
        // The user must be free again once the operation is over, since a search still on its way
        // would make the next row's search fail.
        EXPECT_EQ(SP_ValidUser(u)->searching, 0u);
        if (row.event == ME_SF_SORT_DONE || row.event == ME_SF_FILTER_DONE) {
            EXPECT_TRUE(c.handedIndex);
            // A filter of kind 5 is handed the index of list 30 and the other filters that of list
            // 1. A sort whose result is list 36 starts from list 10, which the filters before it
            // have filled, and the other sorts start from list 1.
            uint32_t source = row.event == ME_SF_FILTER_DONE ? (row.kind == 5 ? 30u : 1u) : row.list == 36 ? 10u : 1u;
            EXPECT_EQ(c.indexSource, source);
        }
    }
    // Item details and point information of a record: the engine gets the record's words.
    Store(13, 5);
    Store(22, 5);
    Store(31, 5);
    Store(33, 5);
    Store(39, 5);
    Store(41, 5);
    Store(21, 5);
    // The two tables are expanded twice, here to find the list by operation name and below to get
    // the function to call, so a new table row is tested without a change here. Its list must be
    // among those stored above, though.
    std::map<std::string, int32_t> itemLists = {
#define ROW_ITEM(name, list) {#name, list},
        SRH_ITEM_DETAIL_TABLE(ROW_ITEM) SRH_POINT_INFO_TABLE(ROW_ITEM)};
    std::vector<std::pair<const char*, int (*)(int32_t, uint32_t, void*)>> items = {
#define ROW_ITEM_OP(name, list) {#name, name},
        SRH_ITEM_DETAIL_TABLE(ROW_ITEM_OP) SRH_POINT_INFO_TABLE(ROW_ITEM_OP)};
    for (const auto& it : items) {
        SCOPED_TRACE(it.first);
        uint8_t out[IS_SEARCH_POINTINFO_SIZE];
        ScriptedCall c = Request([&] { return it.second(u, 2, out); }, 0);
        // The mark that Store() put at +380 of record 2, the record asked for below. An operation
        // on list 22 must therefore send 22002, and the 17 from +392 arrives as the first word of
        // the frame.
        uint32_t marker = itemLists[it.first] * 1000 + 2;
        // The two tables are run in one loop, so the name tells them apart: names with "Detail"
        // expect the mark at +28 of the frame, the point information ones at +72.
        bool detail = std::string(it.first).find("Detail") != std::string::npos;
        EXPECT_EQ(Word(c.frame, 8), detail ? static_cast<uint32_t>(IS_SEARCH_BITS_DETAIL) : IS_SEARCH_BITS_POINTINFO);
        EXPECT_EQ(Word(c.frame, 0), 17u);
        EXPECT_EQ(Word(c.frame, detail ? 28 : 72), marker);
    }
    {
        // The point is given by the caller and not read from a list, so its 20 bytes must arrive
        // unchanged at +28. The look-up by code instead puts the code at +72, where the marks of
        // the point information operations went.
        uint8_t point[20] = {9, 8, 7}, out[IS_SEARCH_POINTINFO_SIZE];
        ScriptedCall c = Request([&] { return PIF_SRH_CrossGetPointInfo(u, point, out); }, 0);
        EXPECT_EQ(Word(c.frame, 0), 11u);
        EXPECT_EQ(std::memcmp(c.frame + 28, point, 20), 0);
        c = Request([&] { return PIF_SRH_GetPointInfoByCode(u, 0x1234, out); }, 0);
        EXPECT_EQ(Word(c.frame, 72), 0x1234u);
    }

    // Reads: each list stored with a count of its own, so a count names the list it came from.
    for (int32_t list : {0, 1, 10, 11, 12, 21, 23, 30, 32, 34, 35, 39, 41}) Store(list, list + 1);
    std::vector<std::pair<const char*, int32_t>> countLists = {
#define ROW_COUNT_LIST(name, list) {#name, list},
        SRH_COUNT_TABLE(ROW_COUNT_LIST)};
    // Expanded from the same table as countLists and so in the same order, which is what lets one
    // index k pair a function with its name and list.
    std::vector<int (*)(int32_t, uint32_t*)> counts = {
#define ROW_COUNT_OP(name, list) name,
        SRH_COUNT_TABLE(ROW_COUNT_OP)};
    for (size_t k = 0; k < counts.size(); ++k) {
        SCOPED_TRACE(countLists[k].first);
        // Starts at a value that no stored list has as its count, the largest being 42 for list
        // 41, so an output left unwritten is noticed.
        uint32_t n = 99;
        EXPECT_EQ(counts[k](u, &n), 0);
        EXPECT_EQ(n, static_cast<uint32_t>(countLists[k].second + 1));
    }
    // Lists read whole: as many records as fit, from the list named.
    struct ListRow {
        const char* name;
        int (*op)(int32_t, uint32_t, uint32_t*, void*);
        int32_t list;
        uint32_t size;
    };
    std::vector<ListRow> lists = {
#define ROW_LIST(name, list, size) {#name, name, list, size},
        SRH_LIST_SYNC_TABLE(ROW_LIST)};
    // Taken before the reads, to show after them that none went to the engine.
    size_t mark = Scripted_Calls().size();
    for (const ListRow& row : lists) {
        SCOPED_TRACE(row.name);
        std::vector<uint8_t> buffer(3 * row.size);
        uint32_t n = 0;
        EXPECT_EQ(row.op(u, 3, &n, buffer.data()), 0);
        // An operation may use another record size than the one the list was stored with, so the
        // stored bytes are divided by the operation's size. With equal sizes list 0 gives 1
        // record, list 1 gives 2, and list 10 gives 3 of its 11, as no more are asked for.
        uint32_t held = (row.list + 1) * (CM_RecordSize(row.list) ? CM_RecordSize(row.list) : 56) / row.size;
        EXPECT_EQ(n, std::min(3u, held));
        EXPECT_EQ(buffer[0], row.list);
    }
    std::vector<std::pair<const char*, int (*)(int32_t, void*, uint32_t, uint32_t*)>> candidates = {
#define ROW_CAND(name) {#name, name},
        SRH_CANDIDATE_LIST_TABLE(ROW_CAND)};
    for (const auto& row : candidates) {
        SCOPED_TRACE(row.first);
        // Records of list 0 begin with 0, so the first byte is preset to 0xFF. A buffer of zeros
        // would pass even if nothing were written.
        uint8_t buffer[16] = {0xFF};
        uint32_t n = 0;
        EXPECT_EQ(row.second(u, buffer, 4, &n), 0);
        EXPECT_EQ(n, 1u);   // the one entry of list 0
        EXPECT_EQ(buffer[0], 0);
    }
    EXPECT_EQ(Scripted_Calls().size(), mark);   // every list was in the cache

    // Pages: the data list of the search kind, from the page's start.
    Store(1, 5);
    // These lists are stored anew with five records because the pages below read records 1 and 2,
    // and list 1, for one, held only two.
    Store(10, 5);
    Store(30, 5);
    Store(32, 5);
    Store(4, 5);
    Store(17, 5);
    struct PageRow {
        const char* name;
        int (*op)(int32_t, uint32_t, uint32_t, void*);
        int32_t list, kind;
    };
    std::vector<PageRow> pages = {
#define ROW_PAGE(name, list, kind) {#name, name, list, kind},
#define ROW_DETAIL_PAGE(name, list) {#name, name, list, -1},
#define ROW_PAGED(name, kind) {#name, name, 22, kind},
        SRH_PAGE_TABLE(ROW_PAGE) SRH_DETAIL_PAGE_TABLE(ROW_DETAIL_PAGE) SRH_PAGED_TABLE(ROW_PAGED)};
    // This operation takes a sub-kind as well, so a lambda fixes it to 0 to fit the row. It
    // captures nothing, which is what allows it to become a plain function pointer.
    pages.push_back({"PIF_SRH_CodeGetSubList", [](int32_t user, uint32_t s, uint32_t n, void* b) {
                         return PIF_SRH_CodeGetSubList(user, 0, s, n, b);
                     }, 17, 3});
    for (const PageRow& row : pages) {
        SCOPED_TRACE(row.name);
        std::vector<uint8_t> page(2 * IS_SEARCH_DATA_SIZE);
        EXPECT_EQ(row.op(u, 1, 2, page.data()), 0);
        // The page starts at record 1 and not at 0, so a start that is ignored shows up: list 22
        // must give 22001 and then 22002.
        EXPECT_EQ(Word(page.data(), 380), static_cast<uint32_t>(row.list * 1000 + 1));
        EXPECT_EQ(Word(page.data() + IS_SEARCH_DATA_SIZE, 380), static_cast<uint32_t>(row.list * 1000 + 2));
        if (row.kind >= 0) {
            // Reading a page leaves its search kind in the user's frame. Rows with kind -1 come
            // from a table that names no kind, so this check is left out for them.
            EXPECT_EQ(SP_ValidUser(u)->frame.kind, row.kind);
        }
    }
    uint32_t n = 0;
    EXPECT_EQ(PIF_SRH_CodeGetSubCount(u, 0, &n), 0);
    EXPECT_EQ(n, 5u);
    // Sub-kind 4 is refused, while 0 above counts the five records of list 17.
    EXPECT_EQ(PIF_SRH_CodeGetSubCount(u, 4, &n), -1);

    // Category lists: records picked by code and mask.
    auto classList = [&](int32_t list, std::vector<uint32_t> codes) {
        // Lists 24 to 26 hold 56-byte records that begin with a 16-bit code, lists 27 to 29 hold
        // 104-byte records that begin with a 32-bit one.
        uint32_t size = list < 27 ? 56 : 104;
        std::vector<uint8_t> data(codes.size() * size);
        // Copying two bytes of a 32-bit value takes its low half on a little-endian machine, so
        // 0x1020 is stored as 0x20, 0x10.
        for (size_t k = 0; k < codes.size(); ++k) std::memcpy(&data[k * size], &codes[k], list < 27 ? 2 : 4);
        IS_SearchResult d{data.data(), static_cast<uint32_t>(data.size()), static_cast<uint32_t>(codes.size()), 0, 0, 0, 0};
        SP_Lock();
        SP_StoreList(u, list, CM_SLOT_COMPLETE, &d);
        SP_Unlock();
    };
    // Each family has three levels, and a code picks the records below it in the next list. 0x2000
    // picks 0x2020 and 0x2040 from list 25 but not 0x1020, and 0x2020 picks 0x2021 and 0x2022 from
    // list 26 but not 0x2041.
    classList(24, {0x1000, 0x2000, 0x3000});
    classList(25, {0x1020, 0x2020, 0x2040});
    classList(26, {0x2021, 0x2022, 0x2041});
    classList(27, {0x01000000, 0x02000000});
    classList(28, {0x01010000, 0x02010000, 0x02020000});
    classList(29, {0x02010001, 0x02010002, 0x02020001});
    // Room for four of the larger records, the most that a call below asks for.
    uint8_t buffer[4 * 104];
    EXPECT_EQ(PIF_SRH_ClassNamesAllCount(u, &n), 0);
    EXPECT_EQ(n, 3u);
    // Three records are held but two are asked for, so the count returned is what was given and
    // not what exists.
    EXPECT_EQ(PIF_SRH_ClassNamesAllGet(u, 2, &n, buffer), 0);
    EXPECT_EQ(n, 2u);
    EXPECT_EQ(PIF_SRH_ClassNamesL2Count(u, 0x2000, &n), 0);
    EXPECT_EQ(n, 2u);
    EXPECT_EQ(PIF_SRH_ClassNamesL3Get(u, 0x2020, 4, &n, buffer), 0);
    EXPECT_EQ(n, 2u);
    EXPECT_EQ(PIF_SRH_ClassRecordsAllCount(u, &n), 0);
    EXPECT_EQ(n, 2u);
    EXPECT_EQ(PIF_SRH_ClassRecordsL2Count(u, 0x02000000, &n), 0);
    EXPECT_EQ(n, 2u);
    EXPECT_EQ(PIF_SRH_ClassRecordsL3Get(u, 0x02010000, 4, &n, buffer), 0);
    EXPECT_EQ(n, 2u);
    EXPECT_EQ(Word(buffer, 0), 0x02010001u);

    // The engine's own entry points.
    char names[240];
    EXPECT_EQ(PIF_SRH_GetAreaNames(0x110105, names), 0);
    EXPECT_EQ(g_script.areaNamesCode, 0x110105u);
    EXPECT_EQ(PIF_SRH_PassThrough(1, 2, 3, 4, 5, 6), 0);
    // The last argument is looked at in the last place, which shows that it was not dropped or
    // moved.
    EXPECT_EQ(g_script.passThrough[5], 6u);
    uint16_t code = 0;
    EXPECT_EQ(PIF_SRH_SetDealerMenuLevel(1, &code), 0);
    EXPECT_EQ(g_script.dealerLevel, 1);
    EXPECT_EQ(PIF_SRH_GetClassInfo32(0x01000000, buffer), -1);   // the double knows no class
}

TEST_F(ScriptedInterface, ResultCountFollowsTheLastSearchKind) {
    uint8_t cond[204] = {};
    ASSERT_EQ(PIF_SRH_PickupSearch(user_, 4, cond), 0);
    ASSERT_TRUE(ModelEvents::Get().WaitFor(ME_SF_PICKUP_SEARCH_DONE));
    // Stored after the event, so that the search's own results cannot replace them. List 1 gets
    // another count to show that a pickup search is counted from list 32.
    Store(32, 9);
    Store(1, 3);
    uint32_t n = 0;
    ASSERT_EQ(PIF_SRH_GetResultCount(user_, &n), 0);
    EXPECT_EQ(n, 9u);
    ASSERT_EQ(PIF_SRH_NearbySearch6Sync(user_, 4, cond, 0), 0);   // kind 6: list 13
    Store(13, 4);
    Store(41, 2);
    // Both lists are filled, but the last search was of kind 6, so the general count takes the 4
    // of list 13. The 2 of list 41 are reached only through the count operation of their own.
    ASSERT_EQ(PIF_SRH_GetResultCount(user_, &n), 0);
    EXPECT_EQ(n, 4u);
    ASSERT_EQ(PIF_SRH_NearbyGetCount41(user_, &n), 0);
    EXPECT_EQ(n, 2u);
}

TEST_F(ScriptedInterface, IdsThatAreNotSearchUsersAreRefused) {
    uint8_t cond[204] = {}, page[788];
    uint32_t n = 77;
    // Ids run from 0 to 3, so 3 is in range but was not allocated here, 4 is the first one past
    // the end, and the others are far outside.
    for (int32_t bad : {-1, 3, 4, 1000}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(PIF_SRH_GetResultCount(bad, &n), SRH_ERR_INVALID_USER);
        // A refused count also clears its output: the 77 from above has become 0.
        EXPECT_EQ(n, 0u);
        EXPECT_EQ(PIF_SRH_NameSearch(bad, 4, cond, 0), SRH_ERR_INVALID_USER);
        EXPECT_EQ(PIF_SRH_CateMenuSearch(bad, 4, cond), SRH_ERR_INVALID_USER);
        EXPECT_EQ(PIF_SRH_NameGetList(bad, 0, 1, page), SRH_ERR_INVALID_USER);
        EXPECT_EQ(PIF_SRH_ClassNamesL2Count(bad, 0, &n), SRH_ERR_INVALID_USER);
    }
    // The user is a good one here, so it is the null pointer that is refused.
    EXPECT_EQ(PIF_SRH_CateMenuSearch(user_, 4, nullptr), -1);
    EXPECT_EQ(PIF_SRH_GetResultCount(user_, nullptr), -1);
}

TEST_F(ScriptedInterface, TextConditionsAreLaidOutForTheirKind) {
    uint8_t c[124];
    // Each byte gets a value of its own from 1 to 124, so a comparison fails when a field is taken
    // from the wrong place. The word at caller offset 104, for example, is the bytes 105 to 108.
    for (int k = 0; k < 124; ++k) c[k] = static_cast<uint8_t>(k + 1);
    struct Case {
        std::function<int()> call;
        std::vector<std::pair<size_t, size_t>> moved;   // {condition offset, caller offset}, 4 bytes each
        size_t text, from;                              // 100 text bytes: condition offset, caller offset
    };
    const int32_t u = user_;
    uint8_t out[52];
    // The first case, for example, moves the caller's leading word to +100 of the condition and
    // the text behind it, from caller offset 4, to the front. The calls that also fill out have
    // their text at +14.
    std::vector<Case> cases = {
        {[&] { return PIF_SRH_RoadSearchCandidates(u, 4, c); }, {{100, 0}}, 0, 4},
        {[&] { return PIF_SRH_NameSearchCandidates(u, 4, c); }, {{100, 100}}, 0, 0},
        {[&] { return PIF_SRH_PoiRSearchCandidates(u, 4, c, out); }, {{8, 8}}, 14, 12},
        {[&] { return PIF_SRH_Name2SearchCandidates(u, 4, c); }, {{100, 0}, {116, 104}, {120, 108}, {132, 120}}, 0, 4},
        {[&] { return PIF_SRH_PoiR2SearchCandidates(u, 4, c, out); }, {{8, 0}, {114, 104}, {118, 108}, {132, 120}}, 14, 4},
        {[&] { return PIF_SRH_PoiR3SearchCandidates(u, 4, c, out); }, {}, 14, 0},
        {[&] { return PIF_SRH_Name3SearchCandidates(u, 4, c); }, {}, 0, 0},
    };
    for (size_t k = 0; k < cases.size(); ++k) {
        SCOPED_TRACE(k);
        ScriptedCall call = Request(cases[k].call, 0);
        // The condition starts 28 bytes into the frame, so the offsets of the cases count from
        // there.
        const uint8_t* cond = call.frame + 28;
        for (auto m : cases[k].moved) EXPECT_EQ(std::memcmp(cond + m.first, c + m.second, 4), 0) << m.first;
        EXPECT_EQ(std::memcmp(cond + cases[k].text, c + cases[k].from, 100), 0);
    }
}

TEST_F(ScriptedInterface, CategorySearchesTakeTheWidestRangeOfTheirClasses) {
    g_script.classes = {{0x3020, {300, 5000}}, {0x3040, {800, 2000}}};
    uint8_t six[40] = {};
    // This condition has the number of codes at +0 and the 16-bit codes from +4.
    PutWord(six, 0, 3);
    const uint16_t codes[3] = {0x3020, 0x3040, 0x3041};
    std::memcpy(six + 4, codes, 6);
    ScriptedCall c = Request([&] { return PIF_SRH_NearbySearch6(user_, 4, six, 2); }, ME_SF_SEARCH_DONE);
    // The largest of 300, 800 and 150 is taken.
    EXPECT_EQ(Word(c.frame + 28, 28), 800u);   // 0x3041 is unknown: 150
    g_script.classes = {{0x3020, {300, 5000}}};
    c = Request([&] { return PIF_SRH_NearbySearch6Sync(user_, 4, six, 2); }, 0);
    // With 0x3040 gone from the classes, two codes count as 150 each, and the 300 of 0x3020 is the
    // largest.
    EXPECT_EQ(Word(c.frame + 28, 28), 300u);
    PutWord(six, 0, 0);
    c = Request([&] { return PIF_SRH_NearbySearch6Sync(user_, 4, six, 2); }, 0);
    // With no codes the range is 0 and not the 150 of an unknown class, even though the old codes
    // are still in the buffer.
    EXPECT_EQ(Word(c.frame + 28, 28), 0u);

    uint8_t near[136] = {};
    // Here the number of codes is at +108, the codes follow from +112 and the caller's own range
    // is at +132. Two codes are copied, 0x3020 and 0x3040.
    PutWord(near, 108, 2);
    std::memcpy(near + 112, codes, 4);
    PutWord(near, 132, 1000);
    c = Request([&] { return PIF_SRH_NearbySearchRange(user_, 4, near); }, ME_SF_SEARCH_DONE);
    EXPECT_EQ(Word(c.frame + 28, 132), 20000u);   // 0x3040 is unknown now: 20000
    g_script.classes = {{0x3020, {300, 500}}, {0x3040, {300, 600}}};
    c = Request([&] { return PIF_SRH_Kind5SearchSync(user_, 4, near, 0); }, 0);
    // The classes give 500 and 600, so the 1000 of the caller stands.
    EXPECT_EQ(Word(c.frame + 28, 132), 1000u);    // the caller's range is larger
    c = Request([&] { return PIF_SRH_NearbySearch(user_, 4, near, 2); }, ME_SF_SEARCH_DONE);
    EXPECT_EQ(Word(c.frame + 28, 132), 1000u);    // taken unchanged
}

// The nearby detail search and the charging stations hand the engine the guided course (none
// when nothing is guided); a search of another kind never carries it.
TEST_F(ScriptedInterface, GuidedCourseGoesWithTheKindsThatCarryIt) {
    uint8_t six[40] = {}, power[128] = {}, name[104] = {};
    for (int32_t course : {-1, 7}) {
        SCOPED_TRACE(course);
        g_guidedCourse = course;
        ScriptedCall c = Request([&] { return PIF_SRH_NearbySearch6(user_, 4, six, 2); }, ME_SF_SEARCH_DONE);
        EXPECT_EQ(static_cast<int32_t>(Word(c.frame + 28, 40)), course);
        c = Request([&] { return PIF_SRH_PowerSearch(user_, 4, power, 0); }, ME_SF_SEARCH_DONE);
        EXPECT_EQ(static_cast<int32_t>(Word(c.frame + 28, 128)), course);
        c = Request([&] { return PIF_SRH_NameSearch(user_, 4, name, 0); }, ME_SF_SEARCH_DONE);
        // The power search just before had the course at +128, so a zero there also shows that
        // nothing of it is left in the frame. Zero differs from both courses tried, as -1 would
        // read as 0xFFFFFFFF.
        for (size_t at : {40, 128}) EXPECT_EQ(Word(c.frame + 28, at), 0u);
    }
    // The fixture does not reset the guided course, so it is put back to none for the tests that
    // follow.
    g_guidedCourse = -1;
}

TEST_F(ScriptedInterface, AreaOfTheCarPositionIsSpreadForTheEngine) {
    struct Case {
        uint32_t car, engine;
    };
    // 0x110105 has the bytes 11, 01 and 05: the first goes to the top, the last to the bottom, and
    // the middle one is dropped. With 44 in front the middle byte is kept, so 0x440305 becomes
    // 0x44030005. A value that already fills 32 bits passes unchanged.
    for (Case k : {Case{0x110105, 0x11000005}, Case{0x440305, 0x44030005}, Case{0x31AB07, 0x31000007},
                   Case{0x12345678, 0x12345678}}) {
        g_carArea = k.car;
        uint32_t area = 0;
        ASSERT_EQ(PIF_SRH_SetAreaFromCarPosition(&area), 0);
        EXPECT_EQ(g_script.currentArea, k.engine);
        EXPECT_EQ(area, k.engine);
    }
    g_carAreaResult = -1;
    // Cleared so that the check below can tell that a failed position look-up sets no area in the
    // engine.
    g_script.currentArea = 0;
    uint32_t area = 0;
    EXPECT_EQ(PIF_SRH_SetAreaFromCarPosition(&area), -1);
    EXPECT_EQ(g_script.currentArea, 0u);

    EXPECT_EQ(SRH_AreaLevel(0x11000005), 2);
    EXPECT_EQ(SRH_AreaLevel(0x11010000), 1);
    EXPECT_EQ(SRH_AreaLevel(0x11000000), 0);
    // An area of 0 has level 4, outside the 0 to 2 of the codes above, so the levels cannot be
    // compared as a plain order.
    EXPECT_EQ(SRH_AreaLevel(0), 4);
}

TEST_F(ScriptedInterface, DealerMenuLevelAndClassMenuPreparation) {
    uint16_t code = 0;
    g_script.dealerLevel = 99;
    EXPECT_EQ(PIF_SRH_SetDealerMenuLevel(2, &code), -1);
    EXPECT_EQ(g_script.dealerLevel, 99);   // the engine was not asked
    // Negative levels are accepted and reach the engine as -1, whatever their size, while 2 above
    // is turned down before it gets there.
    EXPECT_EQ(PIF_SRH_SetDealerMenuLevel(-5, &code), 0);
    EXPECT_EQ(g_script.dealerLevel, -1);
    EXPECT_EQ(PIF_SRH_SetDealerMenuLevel(0, &code), 0);
    EXPECT_EQ(g_script.dealerLevel, 0);
    EXPECT_EQ(PIF_SRH_InitCateMenu(), -1);   // no engine database open here
}

TEST_F(ScriptedInterface, TextTableLookUp) {
    const uint8_t text[2] = {'A', 'B'};
    uint32_t table[3];
    // Each entry is two bytes of text and two more bytes, copied in so that their order in memory
    // is the same on any machine.
    std::memcpy(&table[0], "XY\x01\x02", 4);
    std::memcpy(&table[1], "AB\x03\x04", 4);
    std::memcpy(&table[2], "AB\x05\x06", 4);
    uint32_t out[4];
    ASSERT_EQ(SRH_LookUpText(text, table, 3, out), 0);
    // Two entries match "AB" and the first one wins. The whole entry is returned in out[0], and
    // its last byte, 4, in out[3].
    EXPECT_EQ(out[0], table[1]);
    EXPECT_EQ(out[3], 0x04u);
    // Text that is not found is no error: the call succeeds and sets out[0], still filled from the
    // look-up before, to 0.
    ASSERT_EQ(SRH_LookUpText("ZZ", table, 3, out), 0);
    EXPECT_EQ(out[0], 0u);
}

}  // namespace
