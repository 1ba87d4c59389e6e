// History adds: an equal entry moves to the front instead of being added twice, and a
// failed add loses nothing that was stored.
#include <functional>

#include "Source/ISProxy/UserDataProxy.h"
#include "Source/Proxy/UserData.h"
#include "tests/service/userdata/UserDataTestEnv.h"

namespace {

struct HistoryCase {
    const char* name;
    int32_t list;
    int (*add)(const HistoryEntry*);
};

const HistoryCase kHistories[] = {
    {"StartHist", EDBS_LIST_START_HIST, UDP_AddStartHistory},
    {"DestHist", EDBS_LIST_DEST_HIST, UDP_AddDestHistory},
    {"PIF_StartHist", EDBS_LIST_START_HIST, PIF_StartHist_Add},
    {"PIF_DestHist", EDBS_LIST_DEST_HIST, PIF_DestHist_Add},
};

void PrintTo(const HistoryCase& c, std::ostream* os) { *os << c.name; }

class HistoryTest : public UserDataTest, public ::testing::WithParamInterface<HistoryCase> {
protected:
    // Entries 0..n-1, the last one newest (index 0).
    void Fill(uint32_t n) {
        // The index isn't checked against the 60 prepared entries, so n, and with it a list's
        // capacity in the tests that fill it, must not exceed 60.
        for (uint32_t i = 0; i < n; ++i) ASSERT_EQ(GetParam().add(&kEntries()[i]), 0);
    }
    static const std::vector<HistoryEntry>& kEntries() {
        // Built once on first use and then shared by the tests, which only read it.
        static std::vector<HistoryEntry> entries = [] {
            std::vector<HistoryEntry> v;
            for (uint32_t i = 0; i < 60; ++i) v.push_back(MakeHistory(i));
            return v;
        }();
        return entries;
    }
    uint32_t Count() const {
        uint32_t n = 0;
        // EXPECT and not ASSERT, because an ASSERT returns without a value and can't be used in a
        // function that returns one.
        EXPECT_EQ(EDBS_UserData_GetCount(GetParam().list, &n), EDBS_OK);
        return n;
    }
    // The stored entries' names, newest first.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        HistoryEntry e;
        // Stops at the first index the database refuses, so it needs no count.
        for (uint32_t i = 0; EDBS_UserData_Get(GetParam().list, i, &e) == EDBS_OK; ++i) names.push_back(e.name);
        return names;
    }
    static HistoryEntry Renamed(uint32_t n, const char* text2) {
        HistoryEntry e = MakeHistory(n);   // equal: same name and position
        snprintf(e.text2, sizeof e.text2, "%s", text2);
        return e;
    }
};

TEST_P(HistoryTest, EqualEntryMovesToTheFront) {
    Fill(5);   // newest first: place 4, 3, 2, 1, 0
    // Name and position match stored place 2 while text2 differs, so the test can tell the new
    // record from the old one moved up.
    HistoryEntry again = Renamed(2, "again");
    ASSERT_EQ(GetParam().add(&again), 0);
    EXPECT_EQ(Names(), (std::vector<std::string>{"place 2", "place 4", "place 3", "place 1", "place 0"}));
    HistoryEntry front;
    ASSERT_EQ(EDBS_UserData_Get(GetParam().list, 0, &front), EDBS_OK);
    EXPECT_STREQ(front.text2, "again");
}

TEST_P(HistoryTest, FailedAddKeepsTheEqualEntry) {
    Fill(5);
    std::vector<std::string> before = Names();
    HistoryEntry again = Renamed(2, "again");
    // Fill has already counted five adds. Without this reset the counter would stand at 5 and the
    // failure set for call 0 would not happen.
    Seams().addCalls = 0;
    Seams().failAddAfter = 0;
    EXPECT_EQ(GetParam().add(&again), -1);
    EXPECT_EQ(Names(), before);
    HistoryEntry kept;
    // With places 4 to 0 stored newest first, place 2 is at index 2. Its text2 is still empty, so
    // this is the old record and not the refused one.
    ASSERT_EQ(EDBS_UserData_Get(GetParam().list, 2, &kept), EDBS_OK);
    EXPECT_STREQ(kept.text2, "");
}

TEST_P(HistoryTest, FullHistoryKeepsItsOldestWhenAnEntryMoves) {
    int capacity = EDBS_UserData_Capacity(GetParam().list);
    Fill(static_cast<uint32_t>(capacity));
    HistoryEntry again = Renamed(10, "again");
    ASSERT_EQ(GetParam().add(&again), 0);
    std::vector<std::string> names = Names();
    ASSERT_EQ(names.size(), static_cast<size_t>(capacity));
    EXPECT_EQ(names.front(), "place 10");
    // If the add dropped the oldest entry to make room while the equal one was still there, place
    // 0 would be lost and the list would end one short.
    EXPECT_EQ(names.back(), "place 0");
    EXPECT_EQ(std::count(names.begin(), names.end(), "place 10"), 1);
}

TEST_P(HistoryTest, FullHistoryPutsTheEntryBackWhenTheAddFails) {
    int capacity = EDBS_UserData_Capacity(GetParam().list);
    Fill(static_cast<uint32_t>(capacity));
    HistoryEntry again = Renamed(10, "again");
    Seams().addCalls = 0;
    // Fails just the first add after the reset; a second add, such as one that puts the old entry
    // back, reaches the database.
    Seams().failAddAfter = 0;
    EXPECT_EQ(GetParam().add(&again), -1);
    std::vector<std::string> names = Names();
    ASSERT_EQ(names.size(), static_cast<size_t>(capacity));
    // Checks that the place is there once and the list is still full, but not at which index it
    // stands.
    EXPECT_EQ(std::count(names.begin(), names.end(), "place 10"), 1);
    EXPECT_EQ(names.back(), "place 0");
}

TEST_P(HistoryTest, FullHistoryWhoseEqualEntryIsTheOldest) {
    int capacity = EDBS_UserData_Capacity(GetParam().list);
    Fill(static_cast<uint32_t>(capacity));
    HistoryEntry again = Renamed(0, "again");
    ASSERT_EQ(GetParam().add(&again), 0);
    std::vector<std::string> names = Names();
    ASSERT_EQ(names.size(), static_cast<size_t>(capacity));
    // The moved entry is itself the oldest, so the end of the list does change here: place 0 goes
    // to the front and place 1 becomes the last.
    EXPECT_EQ(names.front(), "place 0");
    EXPECT_EQ(names.back(), "place 1");
    EXPECT_EQ(std::count(names.begin(), names.end(), "place 0"), 1);
}

TEST_P(HistoryTest, FailedDeleteInAFullHistoryAddsNothing) {
    int capacity = EDBS_UserData_Capacity(GetParam().list);
    Fill(static_cast<uint32_t>(capacity));
    std::vector<std::string> before = Names();
    HistoryEntry again = Renamed(10, "again");
    Seams().deleteCalls = 0;
    // The first delete after the reset fails. The names must then be the same in the same order,
    // so the call has to give up without adding a second place 10.
    Seams().failDeleteAfter = 0;
    EXPECT_EQ(GetParam().add(&again), -1);
    EXPECT_EQ(Names(), before);
}

TEST_P(HistoryTest, NullEntryIsRefused) {
    EXPECT_EQ(GetParam().add(nullptr), -1);
    EXPECT_EQ(Count(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Histories, HistoryTest, ::testing::ValuesIn(kHistories),
                         [](const ::testing::TestParamInfo<HistoryCase>& info) { return std::string(info.param.name); });

}  // namespace
