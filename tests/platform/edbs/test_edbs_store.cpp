// Settings, blocks, courses, section results, backup course and destination information.
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <vector>

#include "platform/edbs/EDBS_Internal.h"
#include "tests/platform/edbs/EdbsTestCard.h"

// Runs the EDBS calls against a database on a test card and checks what they return, what is still
// there after a reopen, and what a start does with a damaged, unwritable or missing store. The
// plain tests write through the public calls and read back, often with Reopen() in between so that
// the second answer has to come from the file. The parameterized fixtures fill the address book,
// stop the service, spoil the file or its surroundings and start again. The tests depend on that
// order: the service is stopped before the file is touched, and card path, permissions and
// environment are put back afterwards.
class EdbsStore : public EdbsTestCard {
protected:
    // A new course of a start "a" and a destination "b".
    static void CourseFromAToB(CourseID* id) {
        // A failed ASSERT returns from this helper only, not from the test that called it. Callers
        // therefore wrap the call in ASSERT_NO_FATAL_FAILURE, or they would go on with a half-made
        // course.
        ASSERT_EQ(EDBS_CreateCourse(id), 0);
        CoursePoint a = Point(1, 0, 0, "a"), b = Point(2, 10, 10, "b");
        ASSERT_EQ(EDBS_PutCoursePoint(*id, 0, &a), 0);
        ASSERT_EQ(EDBS_PutCoursePoint(*id, 1, &b), 0);
    }
};

// A fresh card holds what restore defaults writes for the over-speed limits, the
// parallel-road choice and the route condition, so that a first drive warns and plans alike.
TEST_F(EdbsStore, AFreshRecordHoldsTheRestoredDefaults) {
    // One signature for all rows lets a single loop check them. The lambdas bind the limit's
    // number, while a getter that takes just the pointer fits as it is.
    const struct {
        const char* name;
        std::function<int(int32_t*)> get;
        int32_t value;
    } fresh[] = {
        {"highway limit", [](int32_t* v) { return EDBS_GetSpeedLimit(1, v); }, 120},
        {"city expressway limit", [](int32_t* v) { return EDBS_GetSpeedLimit(2, v); }, 90},
        {"other roads limit", [](int32_t* v) { return EDBS_GetSpeedLimit(3, v); }, 60},
        {"parallel-road choice", EDBS_GetParallelRoadChoice, 1},
        {"route condition", [](int32_t* v) {
             // This getter fills 16 bits, so it cannot be handed the int32_t directly. The value
             // goes through a local and is widened.
             uint16_t flags = 0;
             const int rc = EDBS_GetRouteCondition(&flags);
             *v = flags;
             return rc;
         }, 1},
    };
    for (const auto& f : fresh) {
        // No row expects -1, so a getter that returns 0 without writing its output fails the value
        // check.
        int32_t v = -1;
        EXPECT_EQ(f.get(&v), 0) << f.name;
        EXPECT_EQ(v, f.value) << f.name;
    }
    // A written value wins over the fresh one, also after a reopen.
    ASSERT_EQ(EDBS_SetSpeedLimit(1, 100), 0);
    // The fresh value is 1, so reading 0 later shows that a stored zero is not mistaken for a
    // missing value.
    ASSERT_EQ(EDBS_SetParallelRoadChoice(0), 0);
    Reopen();
    int32_t v = -1;
    EXPECT_EQ(EDBS_GetSpeedLimit(1, &v), 0);
    EXPECT_EQ(v, 100);
    EXPECT_EQ(EDBS_GetParallelRoadChoice(&v), 0);
    EXPECT_EQ(v, 0);
}

TEST_F(EdbsStore, SettingsAnswerNotStoredUntilWrittenAndSurviveReopen) {
    int32_t v = 0;
    // Unlike the speed limits, the volume has no fresh value: a read before the first write
    // reports that nothing is stored.
    EXPECT_EQ(EDBS_GetVolume(&v), EDBS_NOT_STORED);
    EXPECT_EQ(EDBS_GetGuideSwitchT2(&v), EDBS_NOT_STORED);
    EXPECT_EQ(EDBS_SetVolume(70), 0);
    // A negative value must come back with its sign. It cannot be confused with an error code,
    // because values travel through the pointer and not through the return value.
    EXPECT_EQ(EDBS_SetGuideSwitchT2(-5), 0);
    EXPECT_EQ(EDBS_SetSpeedLimit(2, 90), 0);
    EXPECT_EQ(EDBS_SetSpeedLimit(4, 90), EDBS_ERR_PARAM);
    // The flags replace the earlier ones and are not merged with them. The fresh value is 1, so a
    // merge would read back as 0x83 and not 0x82.
    EXPECT_EQ(EDBS_SetRouteCondition(0x82), 0);
    Reopen();
    EXPECT_EQ(EDBS_GetVolume(&v), 0);
    EXPECT_EQ(v, 70);
    EXPECT_EQ(EDBS_GetGuideSwitchT2(&v), 0);
    EXPECT_EQ(v, -5);
    EXPECT_EQ(EDBS_GetSpeedLimit(2, &v), 0);
    EXPECT_EQ(v, 90);
    // Number 0 is outside the limits 1 to 3. The getter answers "not stored" here, whereas the
    // setter above refuses number 4 as a bad parameter.
    EXPECT_EQ(EDBS_GetSpeedLimit(0, &v), EDBS_NOT_STORED);
    uint16_t flags = 0;
    EXPECT_EQ(EDBS_GetRouteCondition(&flags), 0);
    EXPECT_EQ(flags, 0x82);
    int32_t flag = 0;
    // Nothing in this test writes the engine flag, so the 1 is its value on a fresh card.
    EXPECT_EQ(EDBS_GetEngineFlag(&flag), 0);
    EXPECT_EQ(flag, 1);
}

TEST_F(EdbsStore, BlocksRoundTripAndRefuseWrongSizes) {
    uint8_t ui[EDBS_UI_STATUS_SIZE], search[EDBS_SEARCH_STATE_SIZE], view[EDBS_VIEW_RECORD_SIZE];
    EXPECT_EQ(EDBS_LoadUIStatus(ui, sizeof ui), EDBS_NOT_STORED);
    EXPECT_EQ(EDBS_ReadViewRecord(1, view, sizeof view), EDBS_NOT_STORED);
    // Neighbouring bytes differ, so a block that comes back shifted or cut short fails the
    // comparison, which a constant fill could hide.
    for (size_t i = 0; i < sizeof search; ++i) search[i] = static_cast<uint8_t>(i);
    memset(ui, 7, sizeof ui);
    memset(view, 9, sizeof view);
    EXPECT_EQ(EDBS_SaveUIStatus(ui, sizeof ui), 0);
    EXPECT_EQ(EDBS_SaveSearchState(search, sizeof search), 0);
    EXPECT_EQ(EDBS_WriteViewRecord(1, view, sizeof view, 0), 0);
    // The same buffer was just accepted with its full size, so it is the length alone that gets
    // this call refused.
    EXPECT_EQ(EDBS_SaveUIStatus(ui, 51), EDBS_ERR_PARAM);
    EXPECT_EQ(EDBS_WriteViewRecord(3, view, sizeof view, 0), EDBS_ERR_PARAM);
    // This buffer also receives the view record further down, so the search state must stay at
    // least as large as a view record.
    uint8_t back[EDBS_SEARCH_STATE_SIZE] = {};
    EXPECT_EQ(EDBS_LoadSearchState(back, sizeof search), 0);
    EXPECT_EQ(memcmp(back, search, sizeof search), 0);
    EXPECT_EQ(EDBS_ReadViewRecord(1, back, EDBS_VIEW_RECORD_SIZE), 0);
    EXPECT_EQ(memcmp(back, view, sizeof view), 0);
    // Slot 1 has been written by now and slot 0 has not: writing one view record must not make
    // another one appear.
    EXPECT_EQ(EDBS_ReadViewRecord(0, back, EDBS_VIEW_RECORD_SIZE), EDBS_NOT_STORED);
}

TEST_F(EdbsStore, CourseCommittedSurvivesReopen) {
    CourseID id = -1;
    ASSERT_EQ(EDBS_CreateCourse(&id), 0);
    EXPECT_NE(id, -1);
    CoursePoint start = Point(1, 100, 200, "start");
    CoursePoint dest = Point(2, 300, 400, "dest");
    ASSERT_EQ(EDBS_PutCoursePoint(id, 0, &start), 0);
    // The index is a fixed slot, not a running count. Slots 1 and 2 stay empty, and an empty slot
    // reads back with kind 0.
    ASSERT_EQ(EDBS_PutCoursePoint(id, 3, &dest), 0);
    ASSERT_EQ(EDBS_SetCalcType(id, 2), 0);
    ASSERT_EQ(EDBS_SetCourseCondition(id, 3), 0);
    // No separate save call is made before this, so the points, the calculation type and the
    // condition must each have reached the file by their own call.
    Reopen();
    CoursePointList list;
    ASSERT_EQ(EDBS_GetCoursePoints(id, &list), 0);
    EXPECT_EQ(list.course, id);
    EXPECT_EQ(list.calcType, 2u);
    EXPECT_EQ(list.routeCondition, 3u);
    EXPECT_STREQ(list.points[3].name, "dest");
    EXPECT_EQ(list.points[1].kind, 0u);
    uint32_t n = 0;
    EXPECT_EQ(EDBS_GetDestCount(id, &n), 0);
    // Two points are stored but just one is a destination, so the start is not counted.
    EXPECT_EQ(n, 1u);
    EDBS_CourseList courses;
    ASSERT_EQ(EDBS_GetCourseList(&courses), 0);
    ASSERT_EQ(courses.count, 1);
    EXPECT_EQ(courses.ids[0], id);
    EXPECT_EQ(EDBS_DeleteCourse(id), 0);
    // Deleting is not repeatable: the id is gone after the first call, and the second one must
    // report a failure.
    EXPECT_NE(EDBS_DeleteCourse(id), 0);
    EXPECT_NE(EDBS_DeleteCourse(-1), 0);
    EXPECT_NE(EDBS_GetCoursePoints(id, &list), 0);
}

// A block saved again unchanged is skipped; a change after it must still be stored.
TEST_F(EdbsStore, ABlockSavedUnchangedThenChangedReadsBackTheChange) {
    uint8_t a[EDBS_VIEW_RECORD_SIZE], b[EDBS_VIEW_RECORD_SIZE], back[EDBS_VIEW_RECORD_SIZE];
    memset(a, 1, sizeof a);
    memcpy(b, a, sizeof b);
    // Only the last byte differs, so a comparison that stops early would take b for a and wrongly
    // skip the write.
    b[sizeof b - 1] = 2;
    // The sequence means store a, skip a, store b, skip b, store a again. If the skip compared
    // with any earlier block and not with the last one stored, the final a would be dropped and b
    // read back.
    for (const uint8_t* block : {a, a, b, b, a}) ASSERT_EQ(EDBS_WriteViewRecord(2, block, sizeof a, 0), 0);
    Reopen();
    ASSERT_EQ(EDBS_ReadViewRecord(2, back, sizeof back), 0);
    EXPECT_EQ(memcmp(back, a, sizeof a), 0);
}

// Course writes skip the wait for the card; whatever the driver saves after them is
// waited for again, also after a course write that failed.
TEST_F(EdbsStore, TheDriversWritesAfterCourseWritesAreWaitedFor) {
    // Asks SQLite for the synchronous level of the store's own connection, under the store's lock.
    // The setting belongs to the connection, so a level left lowered would also apply to later
    // writes. It gives -1 if no row comes back.
    auto level = [] {
        std::lock_guard<std::recursive_mutex> lock(edbs::Mutex());
        edbs::Stmt st("PRAGMA synchronous");
        return st.Step() == SQLITE_ROW ? st.ColInt(0) : -1;
    };
    const int64_t full = level();
    // 2 is SQLite's FULL level, in which a commit waits until the data is synced.
    ASSERT_EQ(full, 2);
    CourseID id = -1;
    ASSERT_EQ(EDBS_CreateCourse(&id), 0);
    CoursePoint dest = Point(2, 300, 400, "dest");
    ASSERT_EQ(EDBS_PutCoursePoint(id, 3, &dest), 0);
    EXPECT_EQ(level(), full);
    // No course has this id, so the write fails partway. The level must be restored on the error
    // path as well as after success.
    EXPECT_NE(EDBS_PutCoursePoint(id + 100, 3, &dest), 0);
    EXPECT_EQ(level(), full);
    ASSERT_EQ(EDBS_DeleteCourse(id), 0);
    EXPECT_EQ(level(), full);
}

TEST_F(EdbsStore, PointStatusDrivesNextAndTargetPoints) {
    CourseID id = -1;
    ASSERT_EQ(EDBS_CreateCourse(&id), 0);
    // Slot 3 is left out on purpose, so that the search for the next point has a gap to step over.
    for (int i : {0, 1, 2, 4}) {
        CoursePoint p = Point(1, i, i, "p");
        ASSERT_EQ(EDBS_PutCoursePoint(id, i, &p), 0);
    }
    int32_t index = -1;
    CoursePoint point;
    EXPECT_EQ(EDBS_GetTargetCoursePoint(id, &index), EDBS_NOT_STORED);
    ASSERT_EQ(EDBS_GetNextCoursePoint(id, &index), 0);
    // All four points are still open, yet the answer is 1 and not 0: slot 0 is the start and is
    // not a point to drive to.
    EXPECT_EQ(index, 1);
    ASSERT_EQ(EDBS_UpdateCourseStatus(id, 1, 2), 0);
    // Status 2 takes point 1 out of the search and the passed flag takes out point 2. Slot 3 is
    // empty, so the next point is 4.
    ASSERT_EQ(EDBS_SetPointPassed(id, 2, 1), 0);
    ASSERT_EQ(EDBS_GetNextCoursePoint(id, &index), 0);
    EXPECT_EQ(index, 4);
    // Status 1 makes a point the target. Before any point had it, the target query answered "not
    // stored".
    ASSERT_EQ(EDBS_UpdateCourseStatus(id, 4, 1), 0);
    ASSERT_EQ(EDBS_GetTargetCoursePoint(id, &index), 0);
    EXPECT_EQ(index, 4);
    ASSERT_EQ(EDBS_GetCourseInfo(id, &index, &point), 0);
    EXPECT_EQ(index, 4);
    ASSERT_EQ(EDBS_GetCoursePointInfo(id, 2, &point), 0);
    EXPECT_EQ(point.passed, 1u);   // the passed flag shows in the point record
    // With the last open point finished, there is neither a next point nor course information, and
    // both calls say so with "not stored" and not with an error.
    ASSERT_EQ(EDBS_UpdateCourseStatus(id, 4, 2), 0);
    EXPECT_EQ(EDBS_GetNextCoursePoint(id, &index), EDBS_NOT_STORED);
    EXPECT_EQ(EDBS_GetCourseInfo(id, &index, &point), EDBS_NOT_STORED);
    EXPECT_EQ(EDBS_UpdateCourseStatus(id, 6, 1), EDBS_ERR_PARAM);
    int32_t section = -1;
    ASSERT_EQ(EDBS_GetPointSection(id, 4, &section, 1), 0);
    // Sections are numbered by slot: 4 - 1 = 3. Counting only the filled points 0, 1, 2 and 4
    // would give 2.
    EXPECT_EQ(section, 3);
}

TEST_F(EdbsStore, SectionResultsReadBackAndGoWithTheirCourse) {
    CourseID id = -1;
    ASSERT_NO_FATAL_FAILURE(CourseFromAToB(&id));

    EDBS_ResultPair pair;
    EXPECT_EQ(EDBS_GetSectionResult(id, 0, &pair), EDBS_NOT_STORED);
    // The pair was not initialized, so the failed read itself must have cleared it.
    EXPECT_EQ(pair.a, 0);

    std::vector<ResultLinkRecord> links(3);
    std::vector<int32_t> linkValues = {1001, 1002, 1003};
    std::vector<ShapeRecord> shapes(2);
    for (size_t i = 0; i < links.size(); ++i) {
        // Clears the whole record first, so that the fields not set below have a known value when
        // it is stored.
        memset(&links[i], 0, sizeof links[i]);
        links[i].kind = static_cast<uint16_t>(i + 1);
        links[i].endX = static_cast<int32_t>(i * 10);
    }
    memset(shapes.data(), 0, sizeof(ShapeRecord) * shapes.size());
    shapes[1].x = 10;
    shapes[1].y = 11;
    EDBS_SectionResultData data;
    memset(&data, 0, sizeof data);
    // The data holds bare pointers into the vectors, which must stay alive and unresized until the
    // put call has returned. countA is the only count given for both the links and the link
    // values, so these two must be equally long.
    data.linksA = links.data();
    data.countA = 3;
    data.linkValues = linkValues.data();
    data.shapes = shapes.data();
    data.shapeCount = 2;
    data.rect = {0, 0, 10, 11};
    data.summary.distance = 1500;
    // Section 0 leads from point 0 to point 1, so its point information names slot 1.
    data.pointInfo.pointIndex = 1;
    data.sectionValue = 77;
    EDBS_ResultPair made;
    ASSERT_EQ(EDBS_Engine_PutSectionResult(id, 0, &data, &made), 0);

    ASSERT_EQ(EDBS_GetSectionResult(id, 0, &pair), 0);
    EXPECT_EQ(pair.a, made.a);
    // Open works the other way round from most calls here: nonzero means the result exists, and 0
    // means it does not, as after the delete at the end.
    EXPECT_NE(EDBS_Result_Open(&pair), 0);
    EDBS_ResultHeader h = 0;
    // The header is a handle for the read calls that follow and has to be given back with Close.
    ASSERT_EQ(EDBS_Result_GetHeader(&pair, 0, &h), 0);
    EXPECT_EQ(EDBS_Result_GetCountA(h), 3);
    EXPECT_EQ(EDBS_Shape_GetCount(h), 2);
    ResultLinkRecord rec;
    ASSERT_EQ(EDBS_Result_GetRecord(h, 2, &rec), 0);
    EXPECT_EQ(rec.kind, 3);
    // Three links have the indexes 0 to 2, so index 3 is the first one refused.
    EXPECT_EQ(EDBS_Result_GetRecord(h, 3, &rec), EDBS_ERR_PARAM);
    ShapeRecord shape;
    ASSERT_EQ(EDBS_Shape_GetRecord(h, 1, &shape), 0);
    EXPECT_EQ(shape.y, 11);
    int32_t value = 0;
    ASSERT_EQ(EDBS_Result_GetLinkValue(h, 1, &value), 0);
    EXPECT_EQ(value, 1002);
    EDBS_Rect rect;
    ASSERT_EQ(EDBS_Result_GetRect(h, &rect), 0);
    EXPECT_EQ(rect.maxY, 11);
    EXPECT_EQ(EDBS_Result_Close(&pair, h), 0);
    EXPECT_NE(EDBS_Result_Close(&pair, h), 0);   // closed once only
    // A closed handle answers with a count of 0 and no longer with the 3 it gave while open.
    EXPECT_EQ(EDBS_Result_GetCountA(h), 0);

    EDBS_SectionSummary summary;
    ASSERT_EQ(EDBS_GetSectionSummary(id, 0, &summary), 0);
    EXPECT_EQ(summary.distance, 1500u);
    // Here the section is found by the two numbers of its result pair, not by its index in the
    // course.
    ASSERT_EQ(EDBS_GetSectionValues(id, pair.a, pair.b, &value), 0);
    EXPECT_EQ(value, 77);
    SectionPointInfo info;
    // 1003 is the last of the stored link values. The lookup goes from a link value back to the
    // section that contains it and returns that section's point information.
    ASSERT_EQ(EDBS_GetSectionPointOfLinkValue(id, 1003, &info), 0);
    EXPECT_EQ(info.pointIndex, 1u);
    CoursePoint end;
    // The pair leads to section 0, and the point returned is the one at its end: slot 1, named
    // "b".
    ASSERT_EQ(EDBS_GetCoursePoint(id, &pair, &end), 0);
    EXPECT_STREQ(end.name, "b");

    ASSERT_EQ(EDBS_DeleteCourse(id), 0);
    EXPECT_EQ(EDBS_Result_Open(&pair), 0);
}

// Courses and results are kept in memory as read or written: what a rolled-back
// transaction wrote, a result that was replaced and a deleted course must not be read back
// from there, and a reopened store reads the file.
TEST_F(EdbsStore, KeptCoursesAndResultsFollowWhatTheFileHolds) {
    CourseID id = -1;
    ASSERT_NO_FATAL_FAILURE(CourseFromAToB(&id));
    CoursePointList list;
    // This read brings the course into memory before the transaction, so that there is a kept copy
    // which the rollback could leave wrong.
    ASSERT_EQ(EDBS_GetCoursePoints(id, &list), 0);

    {
        // Held across the whole transaction. The mutex is recursive, so calls made inside on this
        // thread can lock it again.
        std::lock_guard<std::recursive_mutex> lock(edbs::Mutex());
        CoursePoint c = Point(2, 20, 20, "c");
        // The work returns a failure code, which makes the transaction roll back, and the same
        // code is passed on to the caller. The put inside succeeded, yet it must be undone with
        // the rest.
        EXPECT_EQ(edbs::WorkTransaction([&] {
                      EXPECT_EQ(EDBS_PutCoursePoint(id, 1, &c), 0);
                      EXPECT_EQ(EDBS_GetCoursePoints(id, &list), 0);
                      EXPECT_STREQ(list.points[1].name, "c");   // seen inside the transaction
                      return static_cast<int>(EDBS_ERR_FAIL);
                  }),
                  EDBS_ERR_FAIL);
    }
    ASSERT_EQ(EDBS_GetCoursePoints(id, &list), 0);
    EXPECT_STREQ(list.points[1].name, "b");

    // Stores a result with no links or shapes, told apart by its distance. The lambda returns a
    // value, so it can use EXPECT but not ASSERT, and made starts as zeros in case the put fails.
    auto put = [&](uint32_t distance) {
        EDBS_SectionResultData data;
        memset(&data, 0, sizeof data);
        data.summary.distance = distance;
        EDBS_ResultPair made{0, 0};
        EXPECT_EQ(EDBS_Engine_PutSectionResult(id, 0, &data, &made), 0);
        return made;
    };
    const EDBS_ResultPair first = put(1500);
    EDBS_ResultHeader h = 0;
    // Reading the first result and closing it again lets it be kept in memory with no handle left
    // open, before the second put replaces it.
    ASSERT_EQ(EDBS_Result_GetHeader(&first, 0, &h), 0);
    EXPECT_EQ(EDBS_Result_Close(&first, h), 0);
    EDBS_SectionSummary summary;
    ASSERT_EQ(EDBS_GetSectionSummary(id, 0, &summary), 0);
    EXPECT_EQ(summary.distance, 1500u);
    const EDBS_ResultPair second = put(2500);   // the slot's first result is collected
    // The two results need different numbers, or looking up the first one below would simply find
    // the second.
    ASSERT_NE(second.a, first.a);
    EXPECT_EQ(EDBS_Result_GetHeader(&first, 0, &h), EDBS_NOT_STORED);
    ASSERT_EQ(EDBS_GetSectionSummary(id, 0, &summary), 0);
    EXPECT_EQ(summary.distance, 2500u);

    Reopen();
    ASSERT_EQ(EDBS_GetCoursePoints(id, &list), 0);
    EXPECT_STREQ(list.points[1].name, "b");
    ASSERT_EQ(EDBS_GetSectionSummary(id, 0, &summary), 0);
    EXPECT_EQ(summary.distance, 2500u);
    ASSERT_EQ(EDBS_DeleteCourse(id), 0);
    // Calls that name the deleted course now fail as a bad parameter, while the lookup by result
    // pair answers "not stored".
    EXPECT_EQ(EDBS_GetCoursePoints(id, &list), EDBS_ERR_PARAM);
    EXPECT_EQ(EDBS_GetSectionSummary(id, 0, &summary), EDBS_ERR_PARAM);
    EXPECT_EQ(EDBS_Result_GetHeader(&second, 0, &h), EDBS_NOT_STORED);
}

TEST_F(EdbsStore, BackupCourseAndDestInfos) {
    CoursePointList backup;
    EXPECT_EQ(EDBS_GetBackupCourse(&backup), EDBS_NOT_STORED);
    // A failed read must set the course id to -1, so that the caller cannot take the list for a
    // real course.
    EXPECT_EQ(backup.course, -1);
    backup.course = 5;
    backup.points[1] = Point(2, 1, 2, "home");
    ASSERT_EQ(EDBS_PutBackupCourse(&backup), 0);
    uint32_t flag = 0;
    EXPECT_EQ(EDBS_GetSFBackupInfo(&flag, 4), EDBS_NOT_STORED);
    flag = 1;
    ASSERT_EQ(EDBS_PutSFBackupInfo(&flag, 4, 1), 0);

    EDBS_DestInfo infos[5];
    // Starts at 9 so that the 0 checked below must have been written by the call.
    uint32_t stored = 9;
    ASSERT_EQ(EDBS_GetDestInfos(0, 5, infos, &stored), 0);
    EXPECT_EQ(stored, 0u);
    EDBS_DestInfo one;
    memset(&one, 0, sizeof one);
    strcpy(one.name, "station");
    ASSERT_EQ(EDBS_PutDestInfo(2, &one), 0);
    // The slots run from 0 to 4, so 5 is the first one refused.
    EXPECT_EQ(EDBS_PutDestInfo(5, &one), EDBS_ERR_PARAM);
    Reopen();
    ASSERT_EQ(EDBS_GetBackupCourse(&backup), 0);
    EXPECT_EQ(backup.course, 5);
    EXPECT_STREQ(backup.points[1].name, "home");
    flag = 0;
    ASSERT_EQ(EDBS_GetSFBackupInfo(&flag, 4), 0);
    EXPECT_EQ(flag, 1u);
    ASSERT_EQ(EDBS_GetDestInfos(0, 5, infos, &stored), 0);
    // The count tells how many slots are filled, not where they are. One entry is stored, and it
    // stays at infos[2] without moving to the front.
    EXPECT_EQ(stored, 1u);
    EXPECT_STREQ(infos[2].name, "station");
    ASSERT_EQ(EDBS_ClearDestInfos(), 0);
    ASSERT_EQ(EDBS_GetDestInfos(0, 5, infos, &stored), 0);
    EXPECT_EQ(stored, 0u);
}

TEST_F(EdbsStore, CallsBeforeStartFailCleanly) {
    EDBS_Stop();
    int32_t v = 0;
    CourseID id = -1;
    EXPECT_EQ(EDBS_GetVolume(&v), EDBS_ERR_STATE);
    EXPECT_EQ(EDBS_CreateCourse(&id), EDBS_ERR_STATE);
    EXPECT_EQ(EDBS_UserData_DeleteAll(EDBS_LIST_ADDRBOOK), EDBS_ERR_STATE);
    // Leaves the fixture with a running service again, and shows that a stop can be followed by a
    // new start.
    ASSERT_EQ(EDBS_StartService(), 0);
}

// An unreadable database is moved aside, reported and replaced by an empty one.
struct CorruptCase {
    // Becomes part of the test's name, so it must be unique and hold only characters that
    // GoogleTest accepts there.
    const char* name;
    bool truncate;   // else: garbage
};

class EdbsCorrupt : public EdbsTestCard, public ::testing::WithParamInterface<CorruptCase> {};

TEST_P(EdbsCorrupt, FileIsMovedAsideAndEmptyStoreWorks) {
    // Enough entries to make the file larger than 8192 bytes, which is checked below.
    for (int i = 0; i < 200; ++i) {
        AddrBookEntry e = Entry("x", i, i);
        ASSERT_EQ(EDBS_UserData_Add(EDBS_LIST_ADDRBOOK, &e, nullptr), 0);
    }
    // The service must have closed the file before the test reads and overwrites it, or the two
    // would work on it at once.
    ASSERT_EQ(EDBS_Stop(), 0);
    std::string old = ReadAll(DbPath());
    ASSERT_GT(old.size(), 8192u);
    // A third of more than 8192 bytes is at least 2730, so the truncated file keeps SQLite's
    // 100-byte header but lacks later pages. The garbage file has the old length but no valid
    // header at all.
    std::string bad = GetParam().truncate ? old.substr(0, old.size() / 3) : std::string(old.size(), '\x5a');
    WriteAll(DbPath(), bad);

    ASSERT_EQ(EDBS_StartService(), 0);
    uint32_t n = 99;
    ASSERT_EQ(EDBS_UserData_GetCount(EDBS_LIST_ADDRBOOK, &n), 0);
    EXPECT_EQ(n, 0u);
    AddrBookEntry e = Entry("new", 1, 1);
    EXPECT_EQ(EDBS_UserData_Add(EDBS_LIST_ADDRBOOK, &e, nullptr), 0);

    int aside = 0;
    for (const auto& f : std::filesystem::directory_iterator(card_)) {
        std::string name = f.path().filename().string();
        // rfind with position 0 tests for a prefix. A write-ahead log moved along with the
        // database has "-wal" in its name and is not counted.
        if (name.rfind("navi_edbs.db.corrupt-", 0) == 0 && name.find("-wal") == std::string::npos) {
            ++aside;
            EXPECT_EQ(ReadAll(f.path().string()), bad);   // the old file is kept for the driver
        }
    }
    EXPECT_EQ(aside, 1);
    EXPECT_NE(ErrorReport().find("moved to"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Cases, EdbsCorrupt,
                         ::testing::Values(CorruptCase{"garbage", false}, CorruptCase{"truncated", true}),
                         [](const ::testing::TestParamInfo<CorruptCase>& info) { return info.param.name; });

// An intact database that cannot be written is read as it is: nothing is renamed,
// the lists are still there, writes fail, and the report says why.
struct UnwritableCase {
    const char* name;
    // SQLite puts its log and shared-memory files beside the database under these endings. A
    // folder of the same name stands in their way, even for the super-user.
    const char* sideFolder;   // "-wal" or "-shm" made a folder; null: permissions instead
    bool cardReadOnly;        // else the file itself is read-only
};

class EdbsUnwritable : public EdbsTestCard, public ::testing::WithParamInterface<UnwritableCase> {
protected:
    // Gives the permissions back before the base class cleans up the card. The error_code forms do
    // not throw, so the base TearDown is reached even if a change fails.
    void TearDown() override {
        std::error_code ec;
        std::filesystem::permissions(card_, std::filesystem::perms::owner_all, ec);
        std::filesystem::permissions(DbPath(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                     ec);
        EdbsTestCard::TearDown();
    }
};

TEST_P(EdbsUnwritable, IntactFileIsOpenedReadOnlyAndNotRenamed) {
    const UnwritableCase& c = GetParam();
    if (!c.sideFolder && geteuid() == 0) GTEST_SKIP() << "permissions do not bind the super-user";
    for (int i = 0; i < 3; ++i) {
        AddrBookEntry e = Entry("kept", i, i);
        ASSERT_EQ(EDBS_UserData_Add(EDBS_LIST_ADDRBOOK, &e, nullptr), 0);
    }
    ASSERT_EQ(EDBS_Stop(), 0);
    const std::string before = ReadAll(DbPath());
    if (c.sideFolder) {
        ASSERT_TRUE(std::filesystem::create_directory(DbPath() + c.sideFolder));
    } else if (c.cardReadOnly) {
        // With read and execute only, files in the folder can be listed and opened, but none can
        // be created, renamed or removed there.
        std::filesystem::permissions(card_, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    } else {
        // The folder stays writable in this case, so files can still be created beside the
        // database.
        std::filesystem::permissions(DbPath(), std::filesystem::perms::owner_read);
    }

    testing::internal::CaptureStderr();   // a read-only card takes no report: it goes there
    ASSERT_EQ(EDBS_StartService(), 0);
    // Where the message ends up depends on the case, so both places are searched as one text.
    const std::string said = ErrorReport() + testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("opened read-only"), std::string::npos) << said;
    EXPECT_EQ(EDBS_GetStoreMode(), EDBS_STORE_READONLY);
    uint32_t n = 0;
    ASSERT_EQ(EDBS_UserData_GetCount(EDBS_LIST_ADDRBOOK, &n), 0);
    EXPECT_EQ(n, 3u);
    AddrBookEntry e = Entry("lost", 9, 9);
    EXPECT_NE(EDBS_UserData_Add(EDBS_LIST_ADDRBOOK, &e, nullptr), 0);
    ASSERT_EQ(EDBS_Stop(), 0);

    // A byte-for-byte comparison after the stop: neither the start, the refused add nor the
    // closing may have changed the file.
    EXPECT_EQ(ReadAll(DbPath()), before);
    for (const auto& f : std::filesystem::directory_iterator(card_))
        EXPECT_EQ(f.path().filename().string().find("corrupt"), std::string::npos) << f.path();
}

INSTANTIATE_TEST_SUITE_P(Cases, EdbsUnwritable,
                         ::testing::Values(UnwritableCase{"walIsAFolder", "-wal", false},
                                           UnwritableCase{"shmIsAFolder", "-shm", false},
                                           UnwritableCase{"fileReadOnly", nullptr, false},
                                           UnwritableCase{"cardReadOnly", nullptr, true}),
                         [](const ::testing::TestParamInfo<UnwritableCase>& info) { return info.param.name; });

// A card that is no folder holds no store: the start fails, says so, and makes nothing.
TEST_F(EdbsStore, CardThatIsAFileGivesNoStore) {
    ASSERT_EQ(EDBS_Stop(), 0);
    const std::string file = root_ + "/card-file";
    WriteAll(file, "not a folder");
    // The service takes the card's path from this variable when it starts. It applies to the whole
    // process, so it is set back below before the next start.
    setenv("NAVI_CARD", file.c_str(), 1);
    testing::internal::CaptureStderr();
    EXPECT_NE(EDBS_StartService(), 0);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(EDBS_GetStoreMode(), EDBS_STORE_NONE);
    // The start must not have overwritten the file that stands where the folder should be.
    EXPECT_EQ(ReadAll(file), "not a folder");
    EXPECT_NE(err.find("running without a store"), std::string::npos) << err;
    setenv("NAVI_CARD", card_.c_str(), 1);
    ASSERT_EQ(EDBS_StartService(), 0);
    EXPECT_EQ(EDBS_GetStoreMode(), EDBS_STORE_WRITABLE);
}

// A FIFO or a folder at the database's path is no database: the start neither blocks on
// it nor touches it, says so, and the program goes on without a store.
TEST_F(EdbsStore, NonRegularFileAtTheDatabasePathIsReportedWithoutBlocking) {
    for (const char* kind : {"fifo", "folder"}) {
        SCOPED_TRACE(kind);
        // In the second round the last start has failed, so stopping must also return 0 when there
        // is no store.
        ASSERT_EQ(EDBS_Stop(), 0);
        // Frees the path for mkfifo or create_directory. In the second round nothing is there any
        // more, which remove reports as false and not as an error.
        std::filesystem::remove(DbPath());
        if (std::string(kind) == "fifo") {
            ASSERT_EQ(mkfifo(DbPath().c_str(), 0600), 0);
        } else {
            ASSERT_TRUE(std::filesystem::create_directory(DbPath()));
        }
        testing::internal::CaptureStderr();
        EXPECT_NE(EDBS_StartService(), 0);   // returns at all: the open did not block
        const std::string said = ErrorReport() + testing::internal::GetCapturedStderr();
        EXPECT_EQ(EDBS_GetStoreMode(), EDBS_STORE_NONE);
        EXPECT_NE(said.find("is not a regular file"), std::string::npos) << said;
        EXPECT_NE(said.find(DbPath()), std::string::npos) << said;
        // Removing a folder this way works only while it is empty and throws otherwise, so it also
        // shows that the start put nothing inside.
        std::filesystem::remove(DbPath());
    }
    // With the path free again a normal start succeeds, so the failed ones left nothing behind
    // that blocks it.
    ASSERT_EQ(EDBS_StartService(), 0);
}
