// A calculation meeting guidance: a user calculation started while guiding, the
// choice that keeps or drops its result, a failed restore, an arrival while the
// reached section is still being calculated, and the exit with a calculation under way.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Source/Library/SF_Save.h"
#include "Source/Proxy/SF_SysDirector.h"
#include "Source/Proxy/TravelPlan.h"
#include "Source/Proxy/TravelPlan_Result.h"
#include "Source/Proxy/UserGuide.h"
#include "Source/TGProxy/TPProxy/RCProxy.h"
#include "platform/edbs/EDBS.h"
#include "tests/support/GuidanceTestEnv.h"

using namespace guidance_test;

namespace {

// The destination sits at index 1 of the course, which is why the tests below pass 1 as the point
// index for arrivals and for the section being calculated.
const std::vector<TestPoint> kOneDestination = {{0, 1000, 1000}, {2, 9000, 9000}};

// The helper functions copy the log's lists under its mutex, so a test can compare them without
// holding the lock. They must not be called while that lock is held: std::mutex cannot be locked
// twice by one thread.
class CalcWhileGuiding : public GuidanceTest {
protected:
    // The calculated route to one destination, guided.
    CourseID Guide() {
        const CourseID course = MakeCurrentCourse(kOneDestination, true);
        // EXPECT is used because ASSERT needs a function returning void; a failed start is
        // reported, but the course is still returned.
        EXPECT_EQ(PIF_StartGuide_Locked(0), 0);
        EXPECT_EQ(PIF_GetGuideStatus(), 1u);
        return course;
    }
    static std::vector<CourseID> GuideStops() {
        std::lock_guard<std::mutex> lock(Log().mutex);
        return Log().guideStops;
    }
    static std::vector<CourseID> CalcStops() {
        std::lock_guard<std::mutex> lock(Log().mutex);
        return Log().calcStops;
    }
};

TEST_F(CalcWhileGuiding, UserCalculationKeepsTheGuidedRouteUntilTheNewOneIsKept) {
    const CourseID guided = Guide();
    ASSERT_EQ(PIF_RegularCalculate(), 0);
    // Starting the calculation stops guidance at once, yet the guided course stays current and
    // stored. The new course lives only in the temporary slot until a choice is made.
    const CalcStart start = WaitForCalcStart(1);
    EXPECT_EQ(start.current, guided);
    EXPECT_EQ(GuideStops(), std::vector<CourseID>{guided});
    EXPECT_EQ(PIF_GetGuideStatus(), 0u);
    EXPECT_EQ(Temporary(), start.course);
    EXPECT_EQ(Current(), guided);
    EXPECT_TRUE(CourseStored(guided));

    FinishCalculation(start, 1);
    EXPECT_EQ(WaitForEvents(2), (std::vector<uint32_t>{ME_SF_USER_CALC_OK, ME_SF_CALC_RESULT}));
    EXPECT_EQ(Current(), guided);   // reported, not yet kept
    EXPECT_TRUE(CourseStored(guided));
    EXPECT_EQ(Temporary(), start.course);

    // Choice 2 moves the temporary course into the current slot, empties the temporary one and
    // deletes the course guided before.
    ASSERT_EQ(PIF_SelectCourse_Inner(2), 0);
    EXPECT_EQ(Current(), start.course);
    EXPECT_EQ(Temporary(), EDBA_INVALID_COURSEID);
    EXPECT_FALSE(CourseStored(guided));
}

TEST_F(CalcWhileGuiding, EveryChoiceButTwoDropsTheNewCourse) {
    const CourseID old = MakeCurrentCourse(kOneDestination, true);
    // Values on both sides of 2 are tried, up to the largest uint32_t, so that a range check in
    // place of an exact comparison would show.
    const uint32_t choices[] = {0, 1, 3, 7, 0xFFFFFFFFu};
    size_t calculations = 0;
    for (uint32_t choice : choices) {
        ASSERT_EQ(PIF_RegularCalculate(), 0);
        const CalcStart start = WaitForCalcStart(++calculations);
        FinishCalculation(start, 1);
        // Events add up over the whole test, two for each finished calculation: the third round
        // waits for six.
        ASSERT_EQ(WaitForEvents(2 * calculations).size(), 2 * calculations);
        ASSERT_EQ(PIF_SelectCourse_Inner(choice), 0) << choice;
        EXPECT_EQ(Current(), old) << choice;
        EXPECT_TRUE(CourseStored(old)) << choice;
        EXPECT_EQ(Temporary(), EDBA_INVALID_COURSEID) << choice;
        EXPECT_FALSE(CourseStored(start.course)) << choice;
    }
    // Nothing left to choose from.
    EXPECT_EQ(PIF_SelectCourse_Inner(2), 0);
    // With the temporary slot empty, even choice 2 answers 0 and leaves the current course alone.
    EXPECT_EQ(Current(), old);
}

TEST_F(CalcWhileGuiding, FailedRestoreCalculationIsStillAdoptedAndAnnounced) {
    const CourseID backed = MakeCurrentCourse(kOneDestination, false);
    ASSERT_EQ(SF_SAVE_SaveCourse(backed), 0);
    // A restore takes two calls: the first answers 1 here, and the calculation is awaited only
    // after the second.
    ASSERT_EQ(PIF_RestoreCalculate(PIF_CALC_TYPE_RESTORE), 1);
    ASSERT_EQ(PIF_PostRestoreCalculate(), 0);
    const CalcStart start = WaitForCalcStart(1);
    ASSERT_NE(start.course, EDBA_INVALID_COURSEID);
    EXPECT_EQ(start.engineType, 10u);   // restore, engine numbering
    FinishCalculation(start, 2);
    EXPECT_EQ(WaitForEvents(1), std::vector<uint32_t>{ME_SF_RESTORE_DONE});
    // Unlike a user calculation, a restore needs no choice: the new course is current and the
    // backed one deleted, even with result 2.
    EXPECT_EQ(Current(), start.course);
    EXPECT_EQ(Temporary(), EDBA_INVALID_COURSEID);
    EXPECT_FALSE(CourseStored(backed));
}

// The reached section still being calculated: an automatic route change is stopped
// and the arrival goes on; any other calculation there is a fault and ends it silently.
TEST_F(CalcWhileGuiding, ArrivalWhileTheReachedSectionIsCalculated) {
    struct Case {
        uint32_t calcType;   // interface numbering
        bool arrives;
    } cases[] = {{4, true},  {5, true},  {7, true},  {8, true},   {12, true}, {1, false},
                 {2, false}, {3, false}, {6, false}, {10, false}, {11, false}};
    size_t events = 0;
    for (const Case& c : cases) {
        const CourseID course = Guide();
        ASSERT_EQ(RCP_SetCalcType(course, c.calcType), 0);
        ASSERT_EQ(EDBS_Engine_SetPointCalcInfo(course, 1, 1, 0, 0), EDBS_OK);
        // The list of stopped calculations grows across the cases, so each case compares with its
        // own starting size.
        const size_t stopsBefore = CalcStops().size();
        NotifyArrival(course, 1);
        // A silent case has no event to wait for; checking before the arrival is handled would
        // pass without proving anything.
        Drain();
        if (c.arrives) {
            // The count rises to 10 over the five arriving cases and must stay 10 through the
            // silent ones.
            events += 2;
            EXPECT_EQ(WaitForEvents(events).size(), events) << c.calcType;
            ASSERT_EQ(CalcStops().size(), stopsBefore + 1) << c.calcType;
            EXPECT_EQ(CalcStops().back(), course) << c.calcType;
            EXPECT_EQ(PIF_GetGuideStatus(), 0u) << c.calcType;
        } else {
            // The lists are read directly here, since CalcStops() would lock the same mutex again.
            std::lock_guard<std::mutex> lock(Log().mutex);
            EXPECT_EQ(Log().events.size(), events) << c.calcType;
            EXPECT_EQ(Log().calcStops.size(), stopsBefore) << c.calcType;
        }
        // The result is ignored because the arriving cases have already ended guidance; the call
        // clears the way for the next Guide().
        PIF_StopGuide_Locked();
    }
}

TEST_F(CalcWhileGuiding, ExitStopsTheCalculationBeforeTheGuidance) {
    const CourseID course = Guide();
    ASSERT_EQ(EDBS_Engine_SetPointCalcInfo(course, 1, 1, 0, 0), EDBS_OK);   // a calculation under way
    EXPECT_EQ(SF_SysDirector_ShutdownGuidance(), 0);
    const std::string id = std::to_string(course);
    std::lock_guard<std::mutex> lock(Log().mutex);
    // Both kinds of stop go into this one list, so their order can be checked, which the separate
    // lists could not show.
    EXPECT_EQ(Log().stops, (std::vector<std::string>{"calc " + id, "guide " + id}));
}

}  // namespace
