// Every list through its interface operations, one table row per list.
#include <functional>
#include <memory>

#include "Source/Proxy/UserData.h"
#include "platform/vkl/VKL.h"
#include "tests/service/userdata/UserDataTestEnv.h"

namespace {

// The list's operations with their records as bytes; a missing one is null.
struct ListCase {
    const char* name;
    // The database's own number for the list, used for the storing order and for calls that bypass
    // the interface.
    int32_t list;
    // Size of one record in bytes; the tests allocate, fill and compare records by it without
    // knowing their type.
    uint32_t size;
    std::function<int(uint32_t*)> count;
    std::function<int(uint32_t first, uint32_t n, uint32_t* filled, void* buffer)> page;
    std::function<int(uint32_t, void*)> get;
    std::function<int(uint32_t, const void*)> update;
    std::function<int(uint32_t)> erase;
    std::function<int()> eraseAll;
    std::function<int(const void*)> add;
    // Null for lists without a find operation, so it must be tested before it is called; calling
    // an empty std::function throws.
    std::function<int(const void*, uint32_t*)> find;
};

// Turns a typed read function into one that takes untyped bytes. T comes from the function's own
// signature, so a table row can't name the wrong record type. The pointer is captured by value and
// stays valid after this returns.
template <class T>
std::function<int(uint32_t, void*)> Get(int (*f)(uint32_t, T*)) {
    return [f](uint32_t i, void* r) { return f(i, static_cast<T*>(r)); };
}
template <class T>
std::function<int(uint32_t, const void*)> Update(int (*f)(uint32_t, const T*)) {
    return [f](uint32_t i, const void* r) { return f(i, static_cast<const T*>(r)); };
}
template <class T>
std::function<int(const void*)> Add(int (*f)(const T*)) {
    return [f](const void* r) { return f(static_cast<const T*>(r)); };
}
template <class T>
std::function<int(const void*, uint32_t*)> Find(int (*f)(const T*, uint32_t*)) {
    return [f](const void* r, uint32_t* found) { return f(static_cast<const T*>(r), found); };
}
// Two overloads share this name, and the number of parameters of the interface function picks one.
// This one is for functions that take no capacity.
template <class T>
std::function<int(uint32_t, uint32_t, uint32_t*, void*)> Page(int (*f)(uint32_t, uint32_t, uint32_t*, T*)) {
    return [f](uint32_t first, uint32_t n, uint32_t* filled, void* b) { return f(first, n, filled, static_cast<T*>(b)); };
}
// Pages with a capacity get the 7 that the interface passes.
template <class T>
std::function<int(uint32_t, uint32_t, uint32_t*, void*)> Page(int (*f)(uint32_t, uint32_t, uint32_t, uint32_t*, T*)) {
    return [f](uint32_t first, uint32_t n, uint32_t* filled, void* b) {
        // The caller's n is passed on unchanged, so a request for 9 reaches the interface as 9
        // with a capacity of 7.
        return f(first, n, EDBS_PAGE_MAX, filled, static_cast<T*>(b));
    };
}

// Drops the id so that the address book fits the shape of the other adds. It is a plain function
// because Add deduces the record type from a function pointer, which it couldn't do from a lambda.
int AddrBookAdd(const AddrBookEntry* e) {
    EDBS_EntryId id;
    return PIF_AddrBook_AddEntry(e, &id);
}

// Values follow the field order of ListCase. Counts, deletes and full erases already have the
// right signature and go in directly; the typed operations pass through the wrappers above.
const ListCase kLists[] = {
    {"AddrBook", EDBS_LIST_ADDRBOOK, sizeof(AddrBookEntry), PIF_AddrBook_GetCount, Page(PIF_AddrBook_GetPage),
     Get(PIF_AddrBook_GetEntry), Update(PIF_AddrBook_UpdateEntry), PIF_AddrBook_DeleteEntry, PIF_AddrBook_DeleteAll,
     Add(AddrBookAdd), Find(PIF_AddrBook_FindEntry)},
    {"StartHist", EDBS_LIST_START_HIST, sizeof(HistoryEntry), PIF_StartHist_GetCount, Page(PIF_StartHist_GetPage),
     Get(PIF_StartHist_Get), Update(PIF_StartHist_Update), PIF_StartHist_Delete, PIF_StartHist_DeleteAll,
     Add(PIF_StartHist_Add), nullptr},
    {"DestHist", EDBS_LIST_DEST_HIST, sizeof(HistoryEntry), PIF_DestHist_GetCount, Page(PIF_DestHist_GetPage),
     Get(PIF_DestHist_Get), Update(PIF_DestHist_Update), PIF_DestHist_Delete, PIF_DestHist_DeleteAll,
     Add(PIF_DestHist_Add), nullptr},
    {"RouteHist", EDBS_LIST_ROUTE_HIST, sizeof(RouteHistEntry), PIF_RouteHist_GetCount, Page(PIF_RouteHist_GetPage),
     Get(PIF_RouteHist_Get), Update(PIF_RouteHist_Update), PIF_RouteHist_Delete, PIF_RouteHist_DeleteAll,
     Add(PIF_RouteHist_Add), nullptr},
    {"SavedRoute", EDBS_LIST_SAVED_ROUTE, sizeof(RouteHistEntry), PIF_SavedRoute_GetCount,
     Page(PIF_SavedRoute_GetPage), Get(PIF_SavedRoute_Get), Update(PIF_SavedRoute_Update), PIF_SavedRoute_Delete,
     PIF_SavedRoute_DeleteAll, Add(PIF_SavedRoute_Add), nullptr},
    {"EEye", EDBS_LIST_EEYE, sizeof(EEyeEntry), PIF_EEye_GetCount, Page(PIF_EEye_GetPage), Get(PIF_EEye_Get),
     Update(PIF_EEye_Update), PIF_EEye_Delete, PIF_EEye_DeleteAll, Add(PIF_EEye_Add), Find(PIF_EEye_Find)},
    // The interface adds no blocked areas itself: the test stores them directly.
    {"BlockedArea", EDBS_LIST_BLOCKED_AREA, sizeof(BlockedAreaEntry), PIF_BlockedArea_GetCount,
     Page(PIF_BlockedArea_GetPage), Get(PIF_BlockedArea_Get), Update(PIF_BlockedArea_Update),
     PIF_BlockedArea_Delete, PIF_BlockedArea_DeleteAll,
     [](const void* r) { return EDBS_UserData_Add(EDBS_LIST_BLOCKED_AREA, r, nullptr) == EDBS_OK ? 0 : -1; },
     Find(PIF_BlockedArea_Find)},
};

void PrintTo(const ListCase& c, std::ostream* os) { *os << c.name; }

class ListTest : public UserDataTest, public ::testing::WithParamInterface<ListCase> {
protected:
    // The record as the list keeps it at index i after `stored` adds.
    uint32_t StoredAt(uint32_t i, uint32_t stored) const {
        // The three histories put a new record at index 0 and the other lists append. After nine
        // adds, index 3 holds record 5 in a history (9 - 1 - 3) and record 3 elsewhere. i must be
        // below stored, or the unsigned subtraction wraps.
        bool newestFirst = GetParam().list == EDBS_LIST_START_HIST || GetParam().list == EDBS_LIST_DEST_HIST ||
                           GetParam().list == EDBS_LIST_ROUTE_HIST;
        return newestFirst ? stored - 1 - i : i;
    }
};

TEST_P(ListTest, StoresReadsPagesAndChanges) {
    const ListCase& c = GetParam();
    // Starts at a value the list can't give, so the 0 below must have been written by the call.
    uint32_t count = 99;
    ASSERT_EQ(c.count(&count), 0);
    EXPECT_EQ(count, 0u);
    // Nine records are two more than a page holds, so the paging below meets both a full and a
    // partly filled page. The records differ in their bytes, so a history doesn't merge them as
    // equal entries.
    for (uint32_t n = 0; n < 9; ++n) ASSERT_EQ(c.add(MakeRecord(c.size, n).data()), 0) << n;
    ASSERT_EQ(c.count(&count), 0);
    EXPECT_EQ(count, 9u);

    // A page asked for 9 records asks the database for 7 and fills a 7-record buffer.
    std::unique_ptr<uint8_t[]> page(new uint8_t[EDBS_PAGE_MAX * c.size]);
    uint32_t filled = 0;
    Seams().pageCounts.clear();
    Seams().pageCapacities.clear();
    ASSERT_EQ(c.page(0, 9, &filled, page.get()), 0);
    EXPECT_EQ(filled, 7u);
    ASSERT_EQ(Seams().pageCounts.size(), 1u);
    EXPECT_EQ(Seams().pageCounts[0], 7u);
    EXPECT_EQ(Seams().pageCapacities[0], 7u);
    for (uint32_t i = 0; i < filled; ++i)
        EXPECT_EQ(memcmp(page.get() + i * c.size, MakeRecord(c.size, StoredAt(i, 9)).data(), c.size), 0) << i;
    // Starting at 7 leaves the records at indices 7 and 8, so only 2 of the 9 asked for are
    // filled.
    ASSERT_EQ(c.page(7, 9, &filled, page.get()), 0);
    EXPECT_EQ(filled, 2u);

    std::vector<uint8_t> record(c.size);
    ASSERT_EQ(c.get(3, record.data()), 0);
    EXPECT_EQ(record, MakeRecord(c.size, StoredAt(3, 9)));

    // Update, then find the new record and no longer the old one.
    std::vector<uint8_t> changed = MakeRecord(c.size, 100);
    ASSERT_EQ(c.update(3, changed.data()), 0);
    // Read back at the same index: an update replaces the record in place and doesn't move it to
    // the front, in the histories too.
    ASSERT_EQ(c.get(3, record.data()), 0);
    EXPECT_EQ(record, changed);
    if (c.find) {
        // Neither 0 nor 1, so both results below must come from the call.
        uint32_t found = 7;
        ASSERT_EQ(c.find(changed.data(), &found), 0);
        EXPECT_EQ(found, 1u);
        // Record 200 was never stored. Finding nothing counts as success with found at 0, and is
        // not reported as -1.
        ASSERT_EQ(c.find(MakeRecord(c.size, 200).data(), &found), 0);
        EXPECT_EQ(found, 0u);
    }

    ASSERT_EQ(c.erase(3), 0);
    ASSERT_EQ(c.count(&count), 0);
    EXPECT_EQ(count, 8u);
    ASSERT_EQ(c.get(3, record.data()), 0);
    // The records behind the erased one move up by one, so index 3 now gives what was at index 4.
    // After nine adds that is record 4 in either order, since 9 - 1 - 4 is 4.
    EXPECT_EQ(record, MakeRecord(c.size, StoredAt(4, 9)));

    ASSERT_EQ(c.eraseAll(), 0);
    ASSERT_EQ(c.count(&count), 0);
    EXPECT_EQ(count, 0u);
}

TEST_P(ListTest, BadIndexOrNullIsRefusedAndChangesNothing) {
    const ListCase& c = GetParam();
    ASSERT_EQ(c.add(MakeRecord(c.size, 1).data()), 0);
    // Filled with a fixed byte so that a refused read that still wrote into the buffer would show.
    std::vector<uint8_t> record(c.size, 0xAB);
    const std::vector<uint8_t> untouched = record;
    // One record is stored, so index 5 lies past the end for reading, updating and erasing alike.
    EXPECT_EQ(c.get(5, record.data()), -1);
    EXPECT_EQ(record, untouched);
    EXPECT_EQ(c.update(5, MakeRecord(c.size, 2).data()), -1);
    EXPECT_EQ(c.erase(5), -1);
    EXPECT_EQ(c.count(nullptr), -1);
    EXPECT_EQ(c.get(0, nullptr), -1);
    EXPECT_EQ(c.update(0, nullptr), -1);
    EXPECT_EQ(c.add(nullptr), -1);
    uint32_t filled = 0;
    EXPECT_EQ(c.page(0, 7, nullptr, record.data()), -1);
    EXPECT_EQ(c.page(0, 7, &filled, nullptr), -1);
    if (c.find) {
        uint32_t found = 0;
        EXPECT_EQ(c.find(nullptr, &found), -1);
        EXPECT_EQ(c.find(record.data(), nullptr), -1);
    }
    uint32_t count = 0;
    ASSERT_EQ(c.count(&count), 0);
    // The count and the bytes of record 1 together show that none of the refused calls added,
    // removed or altered anything.
    EXPECT_EQ(count, 1u);
    ASSERT_EQ(c.get(0, record.data()), 0);
    EXPECT_EQ(record, MakeRecord(c.size, 1));
}

INSTANTIATE_TEST_SUITE_P(Lists, ListTest, ::testing::ValuesIn(kLists),
                         [](const ::testing::TestParamInfo<ListCase>& info) { return std::string(info.param.name); });

// The route-history and saved-route operations also trace a null argument; the others
// only refuse it.
TEST_F(UserDataTest, NullRouteRecordsWriteTheAssertionTrace) {
    const std::vector<std::pair<const char*, std::function<int()>>> traced = {
        {"RouteHist_Add", [] { return PIF_RouteHist_Add(nullptr); }},
        {"RouteHist_Update", [] { return PIF_RouteHist_Update(0, nullptr); }},
        {"RouteHist_Get", [] { return PIF_RouteHist_Get(0, nullptr); }},
        {"RouteHist_GetCount", [] { return PIF_RouteHist_GetCount(nullptr); }},
        {"SavedRoute_Add", [] { return PIF_SavedRoute_Add(nullptr); }},
        {"SavedRoute_Update", [] { return PIF_SavedRoute_Update(0, nullptr); }},
        {"SavedRoute_Get", [] { return PIF_SavedRoute_Get(0, nullptr); }},
        {"SavedRoute_GetCount", [] { return PIF_SavedRoute_GetCount(nullptr); }},
    };
    for (const auto& t : traced) {
        uint32_t before = VKL_Fenrik_AssertHookCount();
        EXPECT_EQ(t.second(), -1) << t.first;
        // Exactly one trace per call: a null argument that was reported twice on its way down
        // would fail here.
        EXPECT_EQ(VKL_Fenrik_AssertHookCount(), before + 1) << t.first;
    }
    uint32_t before = VKL_Fenrik_AssertHookCount();
    EXPECT_EQ(PIF_StartHist_GetCount(nullptr), -1);
    EXPECT_EQ(PIF_AddrBook_GetHome(nullptr), -1);
    EXPECT_EQ(PIF_Track_Get(0, nullptr), -1);
    // The count is compared once after three calls, so it must not have moved for any of them.
    EXPECT_EQ(VKL_Fenrik_AssertHookCount(), before);
}

// Whatever the database answers other than 0 (nothing stored included) becomes -1.
TEST_F(UserDataTest, DatabaseRefusalsBecomeMinusOne) {
    AddrBookEntry entry;
    memset(&entry, 0, sizeof entry);
    // Left uninitialised, as it is only a place for a result that the refused read is not expected
    // to give.
    TrackRecord track;
    TrackKey key;
    memset(&key, 0, sizeof key);
    EEyeEntry camera;
    // Starts at 9 so that the 0 checked after HasHome must have been written by it.
    uint32_t flag = 9;
    const std::vector<std::pair<const char*, std::function<int()>>> refused = {
        {"GetHome", [&] { return PIF_AddrBook_GetHome(&entry); }},
        {"UpdateQuickPoint", [&] { return PIF_AddrBook_UpdateQuickPoint(0, &entry); }},
        {"SetQuickPoint(4)", [&] { return PIF_AddrBook_SetQuickPoint(4, &entry); }},
        {"GetQuickPoint", [&] { return PIF_AddrBook_GetQuickPoint(1, &entry); }},
        {"SavedPlace_Get", [&] { return PIF_SavedPlace_Get(&entry); }},
        {"EEye_Get", [&] { return PIF_EEye_Get(0, &camera); }},
        {"Track_Get", [&] { return PIF_Track_Get(0, &track); }},
        {"Track_Update", [&] { return PIF_Track_Update(0, &key); }},
        {"Track_StopRecording", [] { return PIF_Track_StopRecording(); }},
        {"GetUserDataA(5)", [] { return PIF_GetUserDataA(0, 5); }},
        {"LoadUIStatus(51)", [&] { return PIF_LoadUIStatus(&entry, 51); }},
    };
    // The rows run in order against one fresh database. They rely on nothing being stored, so a
    // row that succeeded could change the outcome of those after it.
    for (const auto& t : refused) EXPECT_EQ(t.second(), -1) << t.first;
    // A missing home is a normal answer here, 0 with the flag at 0, while GetHome returns -1 for
    // the same state.
    ASSERT_EQ(PIF_AddrBook_HasHome(&flag), 0);
    EXPECT_EQ(flag, 0u);
    // A second home entry is refused and the first one stays.
    snprintf(entry.name, sizeof entry.name, "home");
    ASSERT_EQ(PIF_AddrBook_AddHome(&entry), 0);
    // Copied from the first entry and changed only in its name, so the name read back tells which
    // of the two was kept.
    AddrBookEntry other = entry;
    snprintf(other.name, sizeof other.name, "elsewhere");
    EXPECT_EQ(PIF_AddrBook_AddHome(&other), -1);
    AddrBookEntry home;
    ASSERT_EQ(PIF_AddrBook_GetHome(&home), 0);
    EXPECT_STREQ(home.name, "home");
}

TEST_F(UserDataTest, InterfaceBlocksPassThroughWhole) {
    // One read buffer serves both blocks and has the size of the search state, so the UI status
    // must not be larger than that.
    uint8_t status[EDBS_UI_STATUS_SIZE], read[EDBS_SEARCH_STATE_SIZE];
    // The values run with the index, so a shifted or shortened block wouldn't compare equal.
    for (size_t i = 0; i < sizeof status; ++i) status[i] = static_cast<uint8_t>(i + 3);
    ASSERT_EQ(PIF_SaveUIStatus(status, sizeof status), 0);
    ASSERT_EQ(PIF_LoadUIStatus(read, sizeof status), 0);
    EXPECT_EQ(memcmp(read, status, sizeof status), 0);

    uint8_t search[EDBS_SEARCH_STATE_SIZE];
    for (size_t i = 0; i < sizeof search; ++i) search[i] = static_cast<uint8_t>(i * 5);
    ASSERT_EQ(PIF_SaveSearchState(search, sizeof search), 0);
    // The database is restarted between saving and loading, so the block has to come from what was
    // stored on the card.
    Restart();
    ASSERT_EQ(PIF_LoadSearchState(read, sizeof search), 0);
    EXPECT_EQ(memcmp(read, search, sizeof search), 0);

    // A length of 100 is refused although the buffer is valid; a block is taken at its full size
    // or not at all.
    EXPECT_EQ(PIF_SaveSearchState(search, 100), -1);
    EXPECT_EQ(PIF_SaveUIStatus(nullptr, sizeof status), -1);
    EXPECT_EQ(PIF_LoadSearchState(nullptr, sizeof search), -1);
}

}  // namespace
