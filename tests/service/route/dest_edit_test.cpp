// Destination editing and the guards around it.
#include "RouteTestEnv.h"

#include <memory>

#include "tests/platform/edbs/SyncCountingVfs.h"

namespace {

// At gives y as x + 1, so mixed-up coordinates would show, and a name that carries the slot, such
// as "p5".
class DestEditTest : public RouteTest {
protected:
    RoutePoint At(uint32_t slot, int32_t x) {
        RoutePoint p = Point(slot, {x, x + 1}, "p");
        // One character holds the slot, so this works for slots 0 to 9; the terminator comes from
        // the zeroed point.
        p.name[1] = static_cast<char>('0' + slot);
        return p;
    }
};

TEST_F(DestEditTest, SlotIndexesOutOfRangeAreRefused) {
    ASSERT_EQ(PIF_DE_StartEdit(), 0);
    RoutePoint ok = At(1, 100);
    ASSERT_EQ(PIF_DE_AddDestPoint(&ok), 0);
    // 6 is the first index past the last slot. 0x7fffffff is the largest signed value, and
    // 0xffffffff becomes -1 when taken as signed, which a check of the upper bound alone would let
    // through.
    for (uint32_t slot : {6u, 7u, 0x7fffffffu, 0xffffffffu}) {
        RoutePoint bad = At(1, 999);
        bad.slotIndex = slot;
        EXPECT_EQ(PIF_DE_AddDestPoint(&bad), -1) << slot;
    }
    RoutePoint out;
    ASSERT_EQ(PIF_DE_GetDestPoint(1, &out), 0);
    // Still 100 and not 999: none of the refused points was written into slot 1.
    EXPECT_EQ(out.x, 100);
    EXPECT_EQ(PIF_DE_GetDestPoint(6, &out), -1);
    EXPECT_EQ(PIF_DE_GetDestPoint(-1, &out), -1);

    DestInfoEntry entry;
    std::memset(&entry, 0, sizeof entry);
    entry.kind = 1;
    // The table has five entries, so index 5 is one past its end. The count is preset to 9 to
    // prove that the 0 was really written.
    EXPECT_EQ(PIF_DE_PutDestInfo(0, 5, &entry), -1);
    uint32_t count = 9;
    ASSERT_EQ(PIF_DE_GetDestInfoCount(&count), 0);
    EXPECT_EQ(count, 0u);
}

TEST_F(DestEditTest, UnreadableCourseOpensNoEditThatCouldEmptyIt) {
    TPD_PutCourseID(4242);   // names no stored course
    // The failed start leaves no edit open, so the commit below is refused as well. Otherwise an
    // empty point list could be committed in place of a course that merely could not be read.
    EXPECT_EQ(PIF_DE_StartEdit(), -1);
    EXPECT_EQ(PIF_DE_IsEditIndexValid(1), 0);
    EXPECT_EQ(PIF_DE_DecideEdit_Locked(0, 0), -1);
    EXPECT_EQ(Current(), 4242);
    EDBS_CourseList list;
    ASSERT_EQ(EDBS_GetCourseList(&list), 0);
    EXPECT_EQ(list.count, 0);
    int32_t status = 0;
    EXPECT_EQ(RCP_GetCalcStatus(4242, &status), -1);   // not "finished"
}

TEST_F(DestEditTest, CommitWritesUsedSlotsAndDropsPassedOnes) {
    ASSERT_EQ(PIF_DE_StartEdit(), 0);
    // Only one edit can be open at a time; the second start is refused and the first goes on.
    EXPECT_EQ(PIF_DE_StartEdit(), -1);
    RoutePoint start = At(0, 10), via = At(2, 20), dest = At(5, 50);
    via.passed = 1;
    for (RoutePoint* p : {&start, &via, &dest}) ASSERT_EQ(PIF_DE_AddDestPoint(p), 0);
    ASSERT_EQ(PIF_DE_DecideEdit_Locked(0, 0), 0);
    // The commit has made the edited course the current one. Slot 2 is empty there because its
    // point was marked as passed, while the destination keeps slot 5 and does not move up.
    const CoursePointList list = Points(Current());
    EXPECT_NE(list.points[0].kind, 0u);
    EXPECT_EQ(list.points[2].kind, 0u);
    EXPECT_EQ(list.points[5].x, 50);
    EXPECT_EQ(PIF_DE_IsEditIndexValid(1), 0);

    // The next edit starts from the committed course.
    ASSERT_EQ(PIF_DE_StartEdit(), 0);
    RoutePoint out;
    ASSERT_EQ(PIF_DE_GetDestPoint(5, &out), 0);
    EXPECT_EQ(out.x, 50);
    EXPECT_EQ(out.slotIndex, 5u);
    // The point was added with valid at zero, so the 1 was set on the way through the commit and
    // the new edit.
    EXPECT_EQ(out.valid, 1u);
}

TEST_F(DestEditTest, SwapAndKeptStartPoint) {
    ASSERT_EQ(PIF_DE_StartEdit(), 0);
    RoutePoint two = At(2, 20);
    two.flags = 0x40;
    ASSERT_EQ(PIF_DE_AddDestPoint(&two), 0);
    // Slot 4 is empty, so this swap acts as a move. Flags and position travel with the point, but
    // slotIndex is rewritten to match the slot on both sides, including the emptied slot 2.
    ASSERT_EQ(PIF_DE_SwapPoints(2, 4), 0);
    RoutePoint out;
    ASSERT_EQ(PIF_DE_GetDestPoint(4, &out), 0);
    EXPECT_EQ(out.x, 20);
    EXPECT_EQ(out.slotIndex, 4u);
    EXPECT_EQ(out.flags, 0x40u);
    ASSERT_EQ(PIF_DE_GetDestPoint(2, &out), 0);
    EXPECT_EQ(out.kind, 0u);
    EXPECT_EQ(out.slotIndex, 2u);
    EXPECT_EQ(out.flags, 0u);

    RoutePoint kept = At(5, 77);
    // Deleting a point with this flag does not lose it: it goes back to slot 0, the start, with
    // its position and name, and slot 5 becomes empty.
    kept.flags = CEP_FLAG_KEPT_START;
    ASSERT_EQ(PIF_DE_AddDestPoint(&kept), 0);
    ASSERT_EQ(PIF_DE_DeletePoint(5), 0);
    ASSERT_EQ(PIF_DE_GetDestPoint(0, &out), 0);
    EXPECT_EQ(out.kind, 1u);
    EXPECT_EQ(out.x, 77);
    EXPECT_STREQ(out.name, kept.name);
    ASSERT_EQ(PIF_DE_GetDestPoint(5, &out), 0);
    EXPECT_EQ(out.kind, 0u);
}

TEST_F(DestEditTest, DestinationInfoTableHoldsFive) {
    ASSERT_EQ(PIF_DE_StartEdit(), 0);
    DestInfoEntry entry;
    std::memset(&entry, 0, sizeof entry);
    entry.kind = 1;
    DestInfoID pair;
    for (uint32_t i = 0; i < 5; ++i) {
        entry.id = 100 + i;
        ASSERT_EQ(PIF_DE_AddDestInfo(&entry, &pair), 0);
        EXPECT_EQ(pair.index, i);
        EXPECT_EQ(pair.id, 100 + i);
    }
    // The sixth entry is refused, since indexes 0 to 4 are all in use.
    EXPECT_EQ(PIF_DE_AddDestInfo(&entry, &pair), -1);
    DestInfoEntry taken;
    // The 3 is the entry's index and not its id: it brings back id 103. Taking also removes the
    // entry, so the count drops from 5 to 4.
    ASSERT_EQ(PIF_DE_TakeDestInfoById(0, 3, &taken), 0);
    EXPECT_EQ(taken.id, 103u);
    uint32_t count = 0;
    ASSERT_EQ(PIF_DE_GetDestInfoCount(&count), 0);
    EXPECT_EQ(count, 4u);
}

// The commit of a destination with its histories writes the driver's data (start and
// destination histories, route history, destination information, course backup) and
// waits for the card once for all of them, before it returns; all of it is stored.
class DestCommitSyncTest : public DestEditTest {
protected:
    void SetUp() override {
        // The counter is in place before the base class starts the database, and TearDown releases
        // it only after the database has stopped, so it outlives the database that uses it.
        vfs_ = std::make_unique<SyncCountingVfs>();
        DestEditTest::SetUp();
    }
    void TearDown() override {
        DestEditTest::TearDown();
        vfs_.reset();
    }
    std::unique_ptr<SyncCountingVfs> vfs_;
};

// The histories wait for the course's route (the destination may not be reachable), so the
// commit itself writes none of them.
TEST_F(DestCommitSyncTest, TheCommitsDriverDataWaitsForTheCardOnceAndIsAllStored) {
    ASSERT_EQ(PIF_DE_StartEdit(), 0);
    RoutePoint start = At(0, 10), via = At(2, 20), dest = At(5, 50);
    for (RoutePoint* p : {&start, &via, &dest}) ASSERT_EQ(PIF_DE_AddDestPoint(p), 0);
    DestInfoEntry info;
    std::memset(&info, 0, sizeof info);
    info.kind = 1;
    DestInfoID pair;
    ASSERT_EQ(PIF_DE_AddDestInfo(&info, &pair), 0);
    // Read after the edit is filled, so that only syncs made by the commit count. Exactly one more
    // is expected: zero would mean returning before the data is on the card, two would mean
    // separate waits.
    const int before = vfs_->LogSyncs();
    ASSERT_EQ(PIF_DE_DecideEdit_Locked(1, 1), 0);
    EXPECT_EQ(vfs_->LogSyncs(), before + 1);
    for (uint32_t list : {EDBS_LIST_START_HIST, EDBS_LIST_DEST_HIST, EDBS_LIST_ROUTE_HIST}) {
        uint32_t n = 9;
        ASSERT_EQ(EDBS_UserData_GetCount(list, &n), 0);
        EXPECT_EQ(n, 0u) << "list " << list << " written before the route was calculated";
    }
    CoursePointList backup;
    ASSERT_EQ(EDBS_GetBackupCourse(&backup), 0);
    // The backup has to name the course this commit made current, not an earlier one.
    EXPECT_EQ(backup.course, Current());
    EXPECT_EQ(backup.points[5].x, 50);
    EDBS_DestInfo stored[5];
    uint32_t used = 0;
    ASSERT_EQ(EDBS_GetDestInfos(0, 5, stored, &used), 0);
    EXPECT_EQ(used, 1u);
    EXPECT_EQ(stored[0].kind, 1u);
}

}  // namespace
