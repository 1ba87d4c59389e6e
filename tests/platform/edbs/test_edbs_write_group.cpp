// Write groups: the writes of one thread between Begin and End wait for the card once,
// at End; every other write still waits for the card before its call returns.
#include <memory>
#include <thread>

#include "tests/platform/edbs/EdbsTestCard.h"
#include "tests/platform/edbs/SyncCountingVfs.h"

namespace {

class EdbsWriteGroup : public EdbsTestCard {
protected:
    void SetUp() override {
        vfs_ = std::make_unique<SyncCountingVfs>();
        EdbsTestCard::SetUp();
    }
    void TearDown() override {
        EdbsTestCard::TearDown();
        vfs_.reset();
    }
    int Syncs() const { return vfs_->LogSyncs(); }
    static int AddHistory(const char* name, int32_t x) {
        HistoryEntry h = History(name, x, 2000);
        return EDBS_UserData_Add(EDBS_LIST_DEST_HIST, &h, nullptr);
    }
    static uint32_t Histories() {
        uint32_t n = 0;
        return EDBS_UserData_GetCount(EDBS_LIST_DEST_HIST, &n) == 0 ? n : 9999;
    }

    std::unique_ptr<SyncCountingVfs> vfs_;
};

// Without a group each write has waited for the card when it returns: the counting
// sees them, so the counts below mean something.
TEST_F(EdbsWriteGroup, EachWriteOutsideAGroupWaitsForTheCardBeforeItReturns) {
    for (int i = 0; i < 3; ++i) {
        const int before = Syncs();
        ASSERT_EQ(AddHistory("a", 1000 + i), 0);
        EXPECT_GE(Syncs(), before + 1) << "write " << i;
    }
}

TEST_F(EdbsWriteGroup, AGroupsWritesAreReadAtOnceWaitForTheCardOnceAtItsEndAndSurviveARestart) {
    ASSERT_EQ(EDBS_BeginWriteGroup(), 0);
    const int before = Syncs();
    for (int i = 0; i < 3; ++i) ASSERT_EQ(AddHistory("a", 1000 + i), 0);
    EXPECT_EQ(Histories(), 3u);
    EXPECT_EQ(Syncs(), before);
    ASSERT_EQ(EDBS_EndWriteGroup(), 0);
    EXPECT_EQ(Syncs(), before + 1);
    Reopen();
    EXPECT_EQ(Histories(), 3u);
}

// Only the outermost end waits; a group that wrote nothing of the driver's (reads,
// the route engine's working data) ends without a wait; an end without a begin is refused.
TEST_F(EdbsWriteGroup, OnlyTheOutermostEndWaitsAndOnlyForTheDriversData) {
    ASSERT_EQ(EDBS_BeginWriteGroup(), 0);
    ASSERT_EQ(EDBS_BeginWriteGroup(), 0);
    const int before = Syncs();
    ASSERT_EQ(AddHistory("a", 1000), 0);
    ASSERT_EQ(EDBS_EndWriteGroup(), 0);
    EXPECT_EQ(Syncs(), before);
    ASSERT_EQ(AddHistory("b", 1001), 0);
    ASSERT_EQ(EDBS_EndWriteGroup(), 0);
    EXPECT_EQ(Syncs(), before + 1);
    EXPECT_EQ(EDBS_EndWriteGroup(), EDBS_ERR_STATE);

    ASSERT_EQ(EDBS_BeginWriteGroup(), 0);
    const int quiet = Syncs();
    CourseID id = -1;
    ASSERT_EQ(EDBS_CreateCourse(&id), 0);
    CoursePoint dest = Point(2, 300, 400, "dest");
    ASSERT_EQ(EDBS_PutCoursePoint(id, 3, &dest), 0);
    EXPECT_EQ(Histories(), 2u);
    ASSERT_EQ(EDBS_EndWriteGroup(), 0);
    EXPECT_EQ(Syncs(), quiet);
}

// A group belongs to its thread: what another thread writes meanwhile is durable when
// its call returns, not when the group ends.
TEST_F(EdbsWriteGroup, AnotherThreadsWriteDuringAGroupWaitsForTheCardItself) {
    ASSERT_EQ(EDBS_BeginWriteGroup(), 0);
    ASSERT_EQ(AddHistory("grouped", 1000), 0);
    const int before = Syncs();
    int rc = -1, after = -1;
    std::thread other([&] {
        rc = AddHistory("other", 1001);
        after = Syncs();
    });
    other.join();
    EXPECT_EQ(rc, 0);
    EXPECT_GE(after, before + 1);
    ASSERT_EQ(EDBS_EndWriteGroup(), 0);
    EXPECT_EQ(Histories(), 2u);
}

// The database stopped inside a group: its close has written everything out, and the
// end finds nothing left to wait for.
TEST_F(EdbsWriteGroup, AStopInsideAGroupKeepsItsWrites) {
    ASSERT_EQ(EDBS_BeginWriteGroup(), 0);
    ASSERT_EQ(AddHistory("a", 1000), 0);
    ASSERT_EQ(EDBS_Stop(), 0);
    EXPECT_EQ(EDBS_EndWriteGroup(), 0);
    ASSERT_EQ(EDBS_StartService(), 0);
    EXPECT_EQ(Histories(), 1u);
}

}  // namespace
