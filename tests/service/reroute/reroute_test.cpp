// Automatic route changes while guiding: the engine's notice, the calculation on a
// temporary course while guidance goes on, the result with its acceptance rules,
// event 262 and the voice prompt, and the interface keeping the new course.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Source/Library/SF_Save.h"
#include "Source/Proxy/SF_ProxyThread.h"
#include "Source/Proxy/TravelPlan_Result.h"
#include "Source/Proxy/TravelPlan_Reroute.h"
#include "Source/SysProxy/SysSetting.h"
#include "Source/TGProxy/TPProxy/RCProxy.h"
#include "Source/TGProxy/TPProxy/TPData.h"
#include "Source/TGProxy/UGProxy/GCProxy.h"
#include "platform/edbs/EDBS.h"
#include "platform/engines/EngineTrace.h"
#include "platform/engines/SoundManager.h"
#include "platform/vkl/VKL.h"
#include "tests/support/GuidanceTestEnv.h"

using namespace std::chrono_literals;
using guidance_test::CalcStart;
using guidance_test::Log;

namespace {

// Plays the route engine against the rerouting code and checks which course is current, which is
// temporary and what the driver is told. A test sends a notice on a thread of its own, waits for
// the calculation start it causes, and lets Finish write a result and report the end. An accepted
// result stays the temporary course until PIF_SelectCourse_Inner(2), playing the interface, makes
// it current; a refused one is deleted. The clock is held at 1000 unless a test moves it, so time
// limits pass just when a test says so.
class RerouteTest : public guidance_test::GuidanceTest {
protected:
    // Guidance must be running on a stored current course before a test's first notice. The trace
    // is cleared and the clock fixed before that course is made, so the times kept from here on
    // are on the test clock.
    void SetUp() override {
        GuidanceTest::SetUp();
        EngineTrace_Clear();
        VKL_Test_SetTickCount(1000);
        m_course = MakeCurrentCourse({{0, 0, 0}, {2, 5000, 5000}}, true);
        ASSERT_EQ(SF_SAVE_SetRouteActive(1), 0);
        ASSERT_EQ(GCP_StartGuide(m_course, 0), 0);
    }
    // Gives back the memory figure and the real clock before the base fixture shuts down, so that
    // the overrides do not reach the next test.
    void TearDown() override {
        VKL_Test_SetFreeMemory(-1);
        VKL_Test_UseRealClock();
        GuidanceTest::TearDown();
    }

    template <typename Notice>
    void OnEngine(Notice notice) {
        // The join means the notice has returned, not that its work is done, since that can still
        // be queued for another thread. Tests follow it with WaitForCalcStart when they expect a
        // calculation and with Drain when they expect none.
        std::thread engine(notice);
        engine.join();
    }

    // This and the next two helpers return copies made under the log's lock, because other threads
    // may still add to it while a test compares.
    size_t CalcStarts() {
        std::lock_guard<std::mutex> lock(Log().mutex);
        return Log().calcStarts.size();
    }
    std::vector<uint32_t> Events() {
        std::lock_guard<std::mutex> lock(Log().mutex);
        return Log().events;
    }
    std::vector<CourseID> GuideStarts() {
        std::lock_guard<std::mutex> lock(Log().mutex);
        return Log().guideStarts;
    }

    // Plays the route engine: the calculation ends with a result and detail mask.
    void Finish(const CalcStart& start, uint32_t result, uint32_t detail) {
        // Stores the result in every used point after the start, then reports the last of them as
        // finished. For the fixture's course of a start and one destination, point 1 gets the
        // result and last is 1. The final Drain lets the result be handled before the caller
        // checks anything.
        CoursePointList list;
        ASSERT_EQ(EDBS_GetCoursePoints(start.course, &list), EDBS_OK);
        uint32_t last = 0;
        for (uint32_t i = 1; i < EDBS_COURSE_POINTS; ++i) {
            // A kind of 0 marks an unused slot. Used slots may lie beyond it, so the loop goes on
            // rather than stopping.
            if (!list.points[i].kind) continue;
            ASSERT_EQ(EDBS_Engine_SetPointCalcInfo(start.course, static_cast<int32_t>(i), 2, result, detail), EDBS_OK);
            last = i;
        }
        OnEngine([&] { rcp_NotifyCalcFinished(start.course, last); });
        Drain();
    }

    // Prompts created so far: the notify sound carries "#12", the route prompt "#13".
    static std::vector<std::string> Prompts() {
        std::vector<std::string> prompts;
        for (const std::string& line : EngineTrace_Get("SoundManager_CreatePrompt")) prompts.push_back(line);
        return prompts;
    }
    // Counts lines, not occurrences, and matches any part of a line: "#13" also finds a route
    // prompt that has a text after the number.
    static int Count(const std::vector<std::string>& lines, const std::string& piece) {
        int n = 0;
        for (const std::string& line : lines)
            if (line.find(piece) != std::string::npos) ++n;
        return n;
    }

    // The course guided at the start of a test. It does not follow later changes; tests ask
    // Current() for those.
    CourseID m_course = EDBA_INVALID_COURSEID;
};

// The whole path of a reroute that succeeds. While the calculation runs, the old course stays
// current and guided and the new one is merely temporary. Selecting it swaps them, deletes the old
// course and starts guidance on the new one.
TEST_F(RerouteTest, LeavingTheRouteRecalculatesWhileGuidingAndTheNewCourseIsGuided) {
    OnEngine([&] { rcp_NotifyAutoReroute(m_course, 0, 0, 1, 0, 0); });
    const CalcStart start = WaitForCalcStart(1);
    ASSERT_NE(start.course, EDBA_INVALID_COURSEID);
    EXPECT_EQ(start.current, m_course);
    EXPECT_EQ(start.engineType, 5u);
    EXPECT_EQ(Temporary(), start.course);
    EXPECT_EQ(Current(), m_course);
    EXPECT_EQ(GCP_GetGuideStatus(), 1u);   // guidance went on
    {
        // The status alone could also be 1 after a stop and a restart, so the log is checked for
        // stops as well.
        std::lock_guard<std::mutex> lock(Log().mutex);
        EXPECT_TRUE(Log().guideStops.empty());
    }

    Finish(start, 1, 0);
    // Event 302 belongs to the reroute itself and is sent even when it fails; 262 reports an
    // accepted route.
    EXPECT_EQ(Events(), (std::vector<uint32_t>{302, 262}));
    EXPECT_EQ(Count(Prompts(), "#13"), 1);   // "route recalculated"
    EXPECT_EQ(Temporary(), start.course);    // kept by the interface, not here

    ASSERT_EQ(PIF_SelectCourse_Inner(2), 0);
    EXPECT_EQ(Current(), start.course);
    EXPECT_EQ(Temporary(), EDBA_INVALID_COURSEID);
    EXPECT_FALSE(CourseStored(m_course));
    ASSERT_FALSE(GuideStarts().empty());
    EXPECT_EQ(GuideStarts().back(), start.course);
}

// A reroute is refused in two phases: while the first calculation runs, and after its acceptance
// until the interface keeps the course. The clock does not move here, so the second phase has not
// timed out.
TEST_F(RerouteTest, ASecondOffRouteDuringTheCalculationStartsNothing) {
    OnEngine([&] { rcp_NotifyAutoReroute(m_course, 0, 0, 1, 0, 0); });
    const CalcStart start = WaitForCalcStart(1);
    OnEngine([&] { rcp_NotifyAutoReroute(m_course, 0, 0, 1, 0, 0); });
    Drain();
    EXPECT_EQ(CalcStarts(), 1u);
    Finish(start, 1, 0);
    // Accepted but not yet kept: a reroute soon after is still busy.
    OnEngine([&] { rcp_NotifyAutoReroute(m_course, 0, 0, 1, 0, 0); });
    Drain();
    EXPECT_EQ(CalcStarts(), 1u);
    EXPECT_EQ(Temporary(), start.course);
}

TEST_F(RerouteTest, AnAcceptedRouteNoScreenKeepsIsTakenOverByTheNextReroute) {
    OnEngine([&] { rcp_NotifyAutoReroute(m_course, 0, 0, 1, 0, 0); });
    const CalcStart first = WaitForCalcStart(1);
    Finish(first, 1, 0);
    // The first route was accepted at tick 1000, so this is the earliest tick at which it counts
    // as unanswered. One tick less would leave the next notice refused as busy.
    VKL_Test_SetTickCount(1000 + TP_AUTO_ROUTE_ADOPT_MS);
    OnEngine([&] { rcp_NotifyAutoReroute(m_course, 0, 0, 1, 0, 0); });
    // The unanswered course became current and guided; the new reroute starts from it.
    const CalcStart second = WaitForCalcStart(2);
    EXPECT_EQ(second.current, first.course);
    EXPECT_EQ(Current(), first.course);
    EXPECT_EQ(Temporary(), second.course);
    EXPECT_EQ(GuideStarts().back(), first.course);
}

// Result 2 is a failure where 1 is success. The temporary course is deleted, event 262 is not
// sent, and the old course stays guided.
TEST_F(RerouteTest, AFailedRerouteDropsItsCourseAndKeepsGuiding) {
    OnEngine([&] { rcp_NotifyAutoReroute(m_course, 0, 0, 0, 0, 0); });
    const CalcStart start = WaitForCalcStart(1);
    Finish(start, 2, 0);
    EXPECT_EQ(Events(), (std::vector<uint32_t>{302}));
    EXPECT_EQ(Temporary(), EDBA_INVALID_COURSEID);
    EXPECT_FALSE(CourseStored(start.course));
    EXPECT_EQ(Current(), m_course);
    EXPECT_EQ(GCP_GetGuideStatus(), 1u);
}

TEST_F(RerouteTest, CancelNoticeStopsAndDeletesTheReroutesCourse) {
    OnEngine([&] { rcp_NotifyAutoReroute(m_course, 0, 0, 1, 0, 0); });
    const CalcStart start = WaitForCalcStart(1);
    // Checked before the cancel, so that its absence afterwards proves a deletion and not a course
    // that was never stored.
    ASSERT_TRUE(CourseStored(start.course));
    // The same notice with its third argument set to 1 cancels instead of starting.
    OnEngine([&] { rcp_NotifyAutoReroute(m_course, 0, 1, 0, 0, 0); });
    Drain();
    EXPECT_EQ(Temporary(), EDBA_INVALID_COURSEID);
    EXPECT_FALSE(CourseStored(start.course));
    // The current course's own calculation had finished: nothing is restarted.
    EXPECT_EQ(CalcStarts(), 1u);
    EXPECT_EQ(Current(), m_course);
}

// A cancel applies to a temporary course made by a reroute. This one comes from an ITS detour, so
// the cancel must leave it and its calculation alone.
TEST_F(RerouteTest, CancelLeavesATemporaryCourseThatIsNoReroute) {
    OnEngine([&] { rcp_NotifyITSCircuity(m_course, 0, 0, 0, 0); });
    const CalcStart start = WaitForCalcStart(1);
    EXPECT_EQ(start.engineType, 11u);   // ITS detour, engine numbering
    OnEngine([&] { rcp_NotifyAutoReroute(m_course, 0, 1, 0, 0, 0); });
    Drain();
    EXPECT_EQ(Temporary(), start.course);
}

// One row of the detour rules. A result with detail 0 is accepted; with detail 1 it is accepted
// only if the notice flag was set, and the route prompt then gets a tail in the chosen language.
// The tail is not looked at when the row is refused.
struct DetourCase {
    const char* name;
    uint32_t notice;     // detour-notice flag of the notice
    int32_t language;    // voice-language switch
    uint32_t detail;     // detail mask of the result
    bool accepted;
    const char* tail;    // what the route prompt ends with
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// DetourCase. Without it a failure would print the raw bytes of the row.
void PrintTo(const DetourCase& c, std::ostream* os) { *os << c.name; }

class DetourTest : public RerouteTest, public ::testing::WithParamInterface<DetourCase> {};

TEST_P(DetourTest, AvoidedSectionsDecideAndAreAnnounced) {
    const DetourCase& c = GetParam();
    // Set before the notice, because the tail of the prompt is chosen by the language when the
    // result is announced.
    ASSERT_EQ(SYS_SetVoiceLanguage(c.language), 0);
    OnEngine([&] { rcp_NotifyAutoCircuity(m_course, c.notice); });
    const CalcStart start = WaitForCalcStart(1);
    EXPECT_EQ(start.engineType, 7u);
    Finish(start, 1, c.detail);
    const std::vector<std::string> prompts = Prompts();
    // A refused detour is silent: no event, no route prompt, and its course is deleted. The return
    // keeps the checks for accepted rows from running.
    if (!c.accepted) {
        EXPECT_TRUE(Events().empty());
        EXPECT_EQ(Temporary(), EDBA_INVALID_COURSEID);
        EXPECT_FALSE(CourseStored(start.course));
        EXPECT_EQ(Count(prompts, "#13"), 0);
        return;
    }
    EXPECT_EQ(Events(), (std::vector<uint32_t>{262}));
    EXPECT_EQ(Temporary(), start.course);
    EXPECT_EQ(Count(prompts, "#12"), 1);   // the detour's notify sound
    ASSERT_EQ(Count(prompts, "#13"), 1);
    const std::string expected = std::string("#13") + c.tail;
    EXPECT_EQ(Count(prompts, expected), 1) << prompts.back();
    // Accepting the route uses up the avoid notice, so it cannot affect the result of a later
    // calculation.
    EXPECT_EQ(TPD_GetAvoidNotice(), 0);
}

// The lambda makes each row's name part of the test name, so names must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Rules, DetourTest,
    ::testing::Values(
        DetourCase{"clean", 0, 0, 0, true, ""},
        DetourCase{"avoided_dropped", 0, 0, 1, false, ""},
        DetourCase{"avoided_noticed_chinese", 1, 0, 1, true,
                   ",\xc2\xb7\xcf\xdf\xd6\xd0\xb0\xfc\xba\xac\xbb\xd8\xb1\xdc\xc2\xb7\xb6\xce"},
        DetourCase{"avoided_noticed_english", 1, 1, 1, true, ",obviate fail"}),
    [](const ::testing::TestParamInfo<DetourCase>& info) { return std::string(info.param.name); });

TEST_F(RerouteTest, RoundaboutAlwaysPlaysTheNotifySound) {
    OnEngine([&] { rcp_NotifyAutoReroute(m_course, 0, 0, 0, 0, 0); });
    const CalcStart start = WaitForCalcStart(1);
    // Drops earlier prompts, so the notify sounds counted below are those of the two roundabout
    // notices: 1 after the first and 2 after the second.
    EngineTrace_Clear();
    // A calculation is under way: the roundabout's request does nothing, the sound plays.
    OnEngine([&] { rcp_NotifyAutoRotary(m_course); });
    Drain();
    EXPECT_EQ(Count(Prompts(), "#12"), 1);
    EXPECT_EQ(CalcStarts(), 1u);

    // The reroute came without sound: accepted silently, and the announce flag is 1 after.
    Finish(start, 1, 0);
    EXPECT_EQ(Count(Prompts(), "#13"), 0);
    ASSERT_EQ(PIF_SelectCourse_Inner(2), 0);
    // Selecting has replaced m_course, so the next notice must name the new course.
    const CourseID rerouted = Current();
    OnEngine([&] { rcp_NotifyAutoRotary(rerouted); });
    const CalcStart roundabout = WaitForCalcStart(2);
    EXPECT_EQ(roundabout.engineType, 8u);
    Finish(roundabout, 1, 0);
    EXPECT_EQ(Count(Prompts(), "#12"), 2);
    EXPECT_EQ(Count(Prompts(), "#13"), 1);
}

// A late or foreign finish notice is answered with 0, not an error, and changes neither the
// courses nor the guidance.
TEST_F(RerouteTest, FinishedNoticeForACourseNeitherCurrentNorTemporaryChangesNothing) {
    OnEngine([&] { EXPECT_EQ(rcp_NotifyCalcFinished(m_course + 100, 1), 0); });
    Drain();
    EXPECT_TRUE(Events().empty());
    EXPECT_EQ(Current(), m_course);
    EXPECT_EQ(Temporary(), EDBA_INVALID_COURSEID);
    EXPECT_EQ(GCP_GetGuideStatus(), 1u);
}

// Three quick reroutes in a row make the next one a full recalculation, while memory
// allows; after it the count starts again, and any other calculation resets it.
TEST_F(RerouteTest, ThreeQuickReroutesMakeTheFourthAFullRecalculation) {
    std::vector<uint32_t> types;
    auto reroute = [&](bool roundabout) {
        // Read anew on each round, since the previous round ended by making its own result
        // current.
        const CourseID now = Current();
        OnEngine([&] {
            if (roundabout)
                rcp_NotifyAutoRotary(now);
            else
                rcp_NotifyAutoReroute(now, 0, 0, 1, 0, 0);
        });
        // One start is expected per round, so the number to wait for is one more than the types
        // collected so far.
        const CalcStart start = WaitForCalcStart(types.size() + 1);
        ASSERT_NE(start.course, EDBA_INVALID_COURSEID);
        types.push_back(start.engineType);
        Finish(start, 1, 0);
        ASSERT_EQ(PIF_SelectCourse_Inner(2), 0);
    };
    // With the clock standing still, each round counts as quick. Three of type 5 fill the count,
    // the fourth becomes type 4, and the fifth is type 5 again because the count restarted.
    for (int i = 0; i < 5; ++i) reroute(false);
    EXPECT_EQ(types, (std::vector<uint32_t>{5, 5, 5, 4, 5}));
    // The fifth reroute above had already counted as one. Without the reset by the roundabout, the
    // third reroute after it would be the fourth in the row and come out as type 4 instead of 5.
    reroute(true);   // a roundabout between them starts the count again
    for (int i = 0; i < 3; ++i) reroute(false);
    // Three quick reroutes have now been counted, so the next would be type 4. At exactly 0x500000
    // bytes, 5 * 1048576, it is still refused and falls back to type 5.
    VKL_Test_SetFreeMemory(0x500000);   // not more than 5 MiB free: no full recalculation
    reroute(false);
    EXPECT_EQ(types, (std::vector<uint32_t>{5, 5, 5, 4, 5, 8, 5, 5, 5, 5}));
}

TEST_F(RerouteTest, NoRerouteAfterTheLastDestination) {
    // Point 1 is the only destination of the fixture's course, so changing it leaves no
    // destination to route to.
    ASSERT_EQ(EDBS_Engine_SetPointCalcInfo(m_course, 1, 2, 2, 0), EDBS_OK);
    OnEngine([&] { rcp_NotifyAutoReroute(m_course, 0, 0, 1, 0, 0); });
    // Lets the queued work run first; a count of 0 read earlier could just mean that the notice
    // had not been handled yet.
    Drain();
    EXPECT_EQ(CalcStarts(), 0u);
    EXPECT_EQ(Temporary(), EDBA_INVALID_COURSEID);
}

}  // namespace
