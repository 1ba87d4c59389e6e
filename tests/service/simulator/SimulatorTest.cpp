// The driving simulator's interface and handlers with the real proxy thread and engine: a
// guided course with known shapes, a simulated drive on its copy, its end and its stop.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <vector>

#include "Source/Library/SF_Save.h"
#include "Source/Proxy/SF_Common.h"
#include "Source/Proxy/SF_ProxyThread.h"
#include "Source/Proxy/UserAsisit.h"
#include "Source/TGProxy/MMProxy/DSProxy.h"
#include "Source/TGProxy/MMProxy/MMSetting.h"
#include "Source/TGProxy/MMProxy/RMProxy.h"
#include "Source/TGProxy/TPProxy/TPData.h"
#include "platform/edbs/EDBS.h"
#include "platform/engines/MM.h"
#include "tests/platform/edbs/EdbsTestCard.h"
#include "tests/service/simulator/SimulatorFakes.h"

namespace {

// Start of every test course. A course of 1000 m ends 1000 * 85 = 85000 units further east, with y
// unchanged.
constexpr int32_t kX0 = 1051000000, kY0 = 207800000;
constexpr int32_t kUnitsPerMetre = 85;   // near enough for shapes

// The model events seen so far, in order of arrival. The mutex guards the list, and the condition
// variable wakes WaitEvent.
struct Events {
    std::mutex m;
    std::condition_variable cv;
    std::vector<uint32_t> ids;
};
Events& Ev() {
    static Events e;
    return e;
}
// Keeps the low 16 bits of the id, so expected values are compared without whatever the upper half
// carries.
int OnModel(uint32_t id) {
    std::lock_guard<std::mutex> lock(Ev().m);
    Ev().ids.push_back(id & 0xFFFF);
    Ev().cv.notify_all();
    return 0;
}

// Brings up the simulator's proxies, the engine and the proxy thread on a fresh test database for
// each test. Tests make a guided course, drive it by steps or by the clock, and then wait for an
// event or call Settle before they check what the proxy thread has done.
class DrivingSimulator : public EdbsTestCard {
protected:
    void SetUp() override {
        EdbsTestCard::SetUp();
        Fakes().Reset();
        {
            // The event list outlives a test, so it is emptied before the hook goes in and before
            // anything that could send an event is started.
            std::lock_guard<std::mutex> lock(Ev().m);
            Ev().ids.clear();
        }
        VKL_Fenrik_UIFW_Stubs_Set(nullptr, nullptr, OnModel);
        ASSERT_EQ(SF_Common_Initialize(), 0);
        ASSERT_EQ(TPD_Initialize(), 0);
        ASSERT_EQ(SF_SAVE_Initialize(), 0);
        ASSERT_EQ(DSP_Initialize(1), 0);
        ASSERT_EQ(RMP_Initialize(), 0);
        ASSERT_EQ(SF_MMSetting_Initialize(), 0);
        ASSERT_EQ(DSP_Start(), 0);
        ASSERT_EQ(SF_PT_Create(), 0);
        ASSERT_EQ(SF_UA_RegisterHandlers(), 0);
        // The thread starts only after the proxies are up and the handlers are registered, so a
        // request finds both ready.
        ASSERT_EQ(SF_PT_Start(), 0);
        MM_Test_SetClockScale(0);   // the tests step the simulator
        // With repeat on, the end of the course would start a new drive instead of ending this
        // one.
        MMS_SetDSLoop(0);
    }
    void TearDown() override {
        // The thread stops first, so that no handler runs while the proxies beneath it are being
        // finalized; the rest is taken down roughly against the order of SetUp.
        SF_PT_Stop();
        SF_UA_UnregisterHandlers();
        SF_PT_Destroy();
        MM_Test_SetClockScale(1);
        DSP_Stop();
        RMP_Finalize();
        DSP_Finalize();
        SF_MMSetting_Finalize();
        SF_SAVE_Finalize();
        TPD_Finalize();
        SF_Common_Finalize();
        VKL_Fenrik_UIFW_Stubs_Set(nullptr, nullptr, nullptr);
        // Forced answers and refused channels are engine test switches that would otherwise carry
        // over into the next test.
        MM_Test_ForceAnswers(-1, -1);
        MM_Test_RefuseSpeedChannels(0);
        EdbsTestCard::TearDown();
    }
    // A calculated course going `metres` east, current and guided.
    CourseID GuidedCourse(int32_t metres, bool withShape = true) {
        CourseID course = -1;
        EXPECT_EQ(EDBS_CreateCourse(&course), 0);
        CoursePoint start = Point(1, kX0, kY0, "S"), dest = Point(2, kX0 + metres * kUnitsPerMetre, kY0, "D");
        EXPECT_EQ(EDBS_PutCoursePoint(course, 0, &start), 0);
        EXPECT_EQ(EDBS_PutCoursePoint(course, 1, &dest), 0);
        EXPECT_EQ(EDBS_SetCalcType(course, 1), 0);
        // Without shapes the course is stored and guided but gives the engine no line to drive on,
        // which is how a failing start is produced.
        if (withShape) {
            ShapeRecord shapes[2] = {};
            // One section from point 0 to point 1, drawn as a straight line between two shape
            // points.
            shapes[0].x = kX0, shapes[0].y = kY0;
            shapes[1].x = dest.x, shapes[1].y = kY0;
            EDBS_SectionResultData data{};
            data.shapes = shapes;
            data.shapeCount = 2;
            data.pointInfo.pointIndex = 1;
            EXPECT_EQ(EDBS_Engine_PutSectionResult(course, 0, &data, nullptr), 0);
        }
        EXPECT_EQ(TPD_PutCourseID(course), 0);
        // The guided state is written directly instead of through GCP_StartGuide, so the call log
        // stays empty and holds only what the simulator itself asks for.
        std::lock_guard<std::mutex> lock(Fakes().m);
        Fakes().guideStatus = 1;
        Fakes().guided = course;
        return course;
    }
    static CourseID Current() {
        CourseID id = -1;
        TPD_GetCourseID(&id);
        return id;
    }
    // A course counts as stored when its points can be read.
    static bool Stored(CourseID course) {
        CoursePointList list;
        return EDBS_GetCoursePoints(course, &list) == EDBS_OK;
    }
    // Searches the whole list, so an event that came before the wait also counts. For the same
    // reason it cannot be used to wait for a second event with the same id.
    static bool WaitEvent(uint32_t id) {
        std::unique_lock<std::mutex> lock(Ev().m);
        return Ev().cv.wait_for(lock, std::chrono::seconds(20), [id] {
            return std::find(Ev().ids.begin(), Ev().ids.end(), id) != Ev().ids.end();
        });
    }
    static std::vector<uint32_t> EventsSeen() {
        std::lock_guard<std::mutex> lock(Ev().m);
        return Ev().ids;
    }
    static long Count(uint32_t id) {
        const std::vector<uint32_t> seen = EventsSeen();
        return std::count(seen.begin(), seen.end(), id);
    }
    // Waits until the proxy thread has taken every request posted so far.
    static void Settle() {
        // A handler may post a further request, which lands behind this round's marker. The next
        // round waits for that one too, so three rounds cover follow-ups two deep.
        for (int k = 0; k < 3; ++k) {
            std::mutex m;
            std::condition_variable cv;
            bool done = false;
            // A request of its own whose handler signals: the queue is taken in order.
            static std::mutex* sm;
            // The handler is a plain function without captures and reaches the locals of the
            // current round through these static pointers. Only one Settle may therefore run at a
            // time.
            static std::condition_variable* scv;
            static bool* sdone;
            sm = &m, scv = &cv, sdone = &done;
            auto handler = []() -> int {
                // Notifying under the lock keeps the waiter from returning, and its condition
                // variable from going away, before notify_all is done.
                std::lock_guard<std::mutex> lock(*sm);
                *sdone = true;
                scv->notify_all();
                return 0;
            };
            ASSERT_EQ(SF_PT_RegisterHandler(7, handler, 0), 0);
            SF_PT_PostRequest(7);
            std::unique_lock<std::mutex> lock(m);
            // The flag covers a signal that comes before the wait begins. A failed assertion
            // leaves Settle only, and the calling test goes on.
            ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(10), [&] { return done; }));
            lock.unlock();
            SF_PT_UnregisterHandler(7, handler);
        }
    }
};

TEST_F(DrivingSimulator, StartWhileNotGuidingIsRefusedAndSetsNothing) {
    const CourseID course = GuidedCourse(1000);
    // Only the status is taken away; the course remains current and guided, so the refusal rests
    // on the status alone.
    Fakes().guideStatus = 0;
    EXPECT_EQ(PIF_StartDrivingSimulator(), -1);
    // Starting from 9, a read that reports success without writing would show.
    uint32_t running = 9, state = 9;
    ASSERT_EQ(PIF_GetDSRunning(&running), 0);
    ASSERT_EQ(PIF_GetDSState(&state), 0);
    EXPECT_EQ(running, 0u);
    EXPECT_EQ(state, uint32_t(DSP_STATE_NEVER_STARTED));
    EXPECT_EQ(Current(), course);
    EXPECT_EQ(MM_DS_GetState(), MM_DS_IDLE);
    // An empty log means that the refusal came before guidance was stopped or started.
    EXPECT_TRUE(Fakes().Calls().empty());
}

TEST_F(DrivingSimulator, DriveRunsOnACopyAndStopGuidesTheSavedCourseAgain) {
    const CourseID course = GuidedCourse(1000);
    // Level 4 is 120 km/h, or 33.3 m a second. Fifty ticks of a tenth of a second are 5 s, hence
    // the 166.7 m expected below.
    ASSERT_EQ(PIF_SetDSSpeed(4), 0);
    ASSERT_EQ(PIF_StartDrivingSimulator(), 0);
    const CourseID copy = Current();
    EXPECT_NE(copy, course);
    EXPECT_TRUE(Stored(copy));
    CourseID saved = -1;
    ASSERT_EQ(SF_SAVE_GetCourseID(&saved), 0);
    EXPECT_EQ(saved, course);
    EXPECT_EQ(Fakes().guided, copy);
    EXPECT_EQ(Fakes().simulationMode, 1);
    EXPECT_EQ(DSP_IsRunning(), 1);
    EXPECT_EQ(MM_DS_GetState(), MM_DS_RUNNING);
    ASSERT_EQ(MM_Test_Step(50, 5000), 0);   // 120 km/h: 33 m a second
    EXPECT_NEAR(MM_Test_GetDriven(), 166.7, 0.5);

    ASSERT_EQ(PIF_StopDrivingSimulator(), 0);
    // The stop is finished on the proxy thread after the call has returned, so the restored state
    // may be checked only once this event is seen.
    ASSERT_TRUE(WaitEvent(ME_SF_DS_STOPPED));
    EXPECT_EQ(Current(), course);
    EXPECT_FALSE(Stored(copy));
    EXPECT_EQ(Fakes().guided, course);
    EXPECT_EQ(DSP_IsRunning(), 0);
    EXPECT_EQ(DSP_GetState(), uint32_t(DSP_STATE_STOPPED));
    EXPECT_EQ(MM_DS_GetState(), MM_DS_IDLE);
    EXPECT_EQ(Fakes().simulationMode, 0);
    uint32_t level = 0;
    ASSERT_EQ(PIF_GetDSSpeed(&level), 0);
    // The stop also puts the speed back from level 4 to level 1.
    EXPECT_EQ(level, 1u);
    // The order matters: the old course is stopped before the copy starts, and the copy is stopped
    // before the saved course is guided again.
    const std::vector<std::string> calls = Fakes().Calls();
    EXPECT_EQ(calls, (std::vector<std::string>{"stop " + std::to_string(course), "start " + std::to_string(copy) + " 0",
                                               "reroute " + std::to_string(copy) + " 1",
                                               "stop " + std::to_string(copy), "start " + std::to_string(course) + " 0"}));
}

TEST_F(DrivingSimulator, AFailedEngineStartPutsEverythingBack) {
    const CourseID course = GuidedCourse(1000, false);   // nothing to drive on
    EXPECT_EQ(PIF_StartDrivingSimulator(), -1);
    EXPECT_EQ(DSP_IsRunning(), 0);
    // After the failure the original course must be current and guided with status 1, as it was
    // before the start.
    EXPECT_EQ(Current(), course);
    EXPECT_EQ(Fakes().guided, course);
    EXPECT_EQ(Fakes().guideStatus, 1u);
    EXPECT_EQ(Fakes().simulationMode, 0);
    EDBS_CourseList list{};
    ASSERT_EQ(EDBS_GetCourseList(&list), 0);
    EXPECT_EQ(list.count, 1);   // the copy is gone
}

TEST_F(DrivingSimulator, PauseFreezesAndACourseEndWhilePausedChangesNothing) {
    GuidedCourse(200);
    ASSERT_EQ(PIF_StartDrivingSimulator(), 0);
    // At 30 km/h twenty ticks cover about 17 m of the 200 m, so the only course end in this test
    // is the one reported by hand below.
    ASSERT_EQ(MM_Test_Step(20, 5000), 0);
    ASSERT_EQ(PIF_PauseDrivingSimulator(), 0);
    EXPECT_EQ(DSP_GetState(), uint32_t(DSP_STATE_PAUSED));
    const double driven = MM_Test_GetDriven();
    ASSERT_EQ(MM_Test_Step(100, 5000), 0);
    // Compared exactly, since a paused drive may not add even a fraction.
    EXPECT_EQ(MM_Test_GetDriven(), driven);

    // With the last destination reached, a course end would normally finish the drive, so only the
    // pause can hold it back.
    Fakes().lastDestReached = 1;
    DSP_OnCourseEnd();
    // Lets the proxy thread handle the request first; otherwise the missing event could just mean
    // that nothing had run yet.
    Settle();
    EXPECT_EQ(DSP_IsRunning(), 1);
    EXPECT_EQ(Count(ME_SF_DS_ENDED), 0);

    ASSERT_EQ(PIF_ContinueDrivingSimulator(), 0);
    EXPECT_EQ(DSP_GetState(), uint32_t(DSP_STATE_RUNNING));
    ASSERT_EQ(MM_Test_Step(10, 5000), 0);
    EXPECT_GT(MM_Test_GetDriven(), driven);
    EXPECT_EQ(PIF_ContinueDrivingSimulator(), -1);   // not paused: refused, state kept
    EXPECT_EQ(DSP_GetState(), uint32_t(DSP_STATE_RUNNING));
}

TEST_F(DrivingSimulator, TheEndOfTheCourseEndsTheDriveAndRestoresTheRoute) {
    const CourseID course = GuidedCourse(3000);
    ASSERT_EQ(PIF_SetDSSpeed(6), 0);
    ASSERT_EQ(PIF_StartDrivingSimulator(), 0);
    // Set before the clock is released, because from then on the drive runs without the test and
    // its course end must already find the arrival.
    Fakes().lastDestReached = 1;
    MM_Test_SetClockScale(1000);
    ASSERT_TRUE(WaitEvent(ME_SF_DS_STOPPED));
    const std::vector<uint32_t> seen = EventsSeen();
    const auto ended = std::find(seen.begin(), seen.end(), ME_SF_DS_ENDED);
    ASSERT_NE(ended, seen.end());
    // The end has to be announced before the stop. Waiting for the stop first ensures that the
    // list holds both.
    EXPECT_LT(ended - seen.begin(), std::find(seen.begin(), seen.end(), ME_SF_DS_STOPPED) - seen.begin());
    EXPECT_EQ(DSP_IsCourseEndReached(), 1);
    EXPECT_EQ(Current(), course);
    EXPECT_EQ(Fakes().guided, course);
    EXPECT_EQ(DSP_IsRunning(), 0);
}

TEST_F(DrivingSimulator, CourseEndBeforeTheArrivalWaitsForTheArrival) {
    const CourseID course = GuidedCourse(100);
    ASSERT_EQ(PIF_StartDrivingSimulator(), 0);
    // 30 km/h is 8.33 m a second or 0.83 m a tick, so 100 m take 120 ticks; 200 leave a margin.
    ASSERT_EQ(MM_Test_Step(200, 5000), 0);   // at 30 km/h the end comes after 120 ticks
    Settle();
    EXPECT_EQ(DSP_IsCourseEndReached(), 1);
    EXPECT_EQ(DSP_IsRunning(), 1);   // only logged: the arrival is still to come
    // The arrival at the last destination posts request 15 again.
    Fakes().lastDestReached = 1;
    // Posted by hand because the faked guidance only answers that the destination is reached and
    // does not post anything itself.
    SF_PT_PostRequest(15);
    ASSERT_TRUE(WaitEvent(ME_SF_DS_STOPPED));
    EXPECT_EQ(Current(), course);
}

TEST_F(DrivingSimulator, RepeatStartsAgainOnAFreshCopy) {
    const CourseID course = GuidedCourse(100);
    ASSERT_EQ(PIF_SetDSLoop(1), 0);
    ASSERT_EQ(PIF_StartDrivingSimulator(), 0);
    const CourseID first = Current();
    Fakes().lastDestReached = 1;
    // The arrival is already set, so reaching the end within these ticks leads straight to the
    // repeat.
    ASSERT_EQ(MM_Test_Step(200, 5000), 0);
    Settle();
    const CourseID second = Current();
    EXPECT_NE(second, first);
    EXPECT_NE(second, course);
    EXPECT_FALSE(Stored(first));
    EXPECT_TRUE(Stored(second));
    EXPECT_EQ(Fakes().guided, second);
    // The repeat starts guidance with mode 1, whereas the first start of a drive uses mode 0.
    EXPECT_EQ(Fakes().Calls().back(), "start " + std::to_string(second) + " 1");
    EXPECT_EQ(DSP_IsRunning(), 1);
    EXPECT_EQ(MM_DS_GetState(), MM_DS_RUNNING);
    // The distance begins again at zero, and a repeat does not announce an end to the interface.
    EXPECT_NEAR(MM_Test_GetDriven(), 0.0, 1e-9);
    EXPECT_EQ(Count(ME_SF_DS_ENDED), 0);
}

TEST_F(DrivingSimulator, ARepeatWhoseCopyFailsEndsTheDriveInstead) {
    const CourseID course = GuidedCourse(100);
    ASSERT_EQ(PIF_SetDSLoop(1), 0);
    ASSERT_EQ(PIF_StartDrivingSimulator(), 0);
    Fakes().lastDestReached = 1;
    // Switched on only after the start, whose own copy has to succeed; the next copy is the one
    // made for the repeat.
    Fakes().failCopy = true;
    ASSERT_EQ(MM_Test_Step(200, 5000), 0);
    ASSERT_TRUE(WaitEvent(ME_SF_DS_STOPPED));
    // The saved course comes back although the drive was meant to repeat, so a failed repeat does
    // not leave the user without a route.
    EXPECT_EQ(Current(), course);
    EXPECT_EQ(Fakes().guided, course);
    EXPECT_EQ(DSP_IsRunning(), 0);
}

TEST_F(DrivingSimulator, SpeedLevelsGoToAllFourChannels) {
    ASSERT_EQ(PIF_SetDSSpeed(4), 0);
    for (int32_t channel = 0; channel < 4; ++channel) {
        int16_t value = 0;
        ASSERT_EQ(MM_DS_GetSpeed(channel, &value), 0);
        EXPECT_EQ(value, 120);
    }
    // 0x0E has three of its four low bits set and so leaves one channel that accepts the speed,
    // while 0x0F leaves none.
    MM_Test_RefuseSpeedChannels(0x0E);   // one channel is enough
    EXPECT_EQ(PIF_SetDSSpeed(2), 0);
    MM_Test_RefuseSpeedChannels(0x0F);
    EXPECT_EQ(PIF_SetDSSpeed(3), -1);
    // Levels run from 1 to 6. Unlike level 3 above, 7 and 0 are refused before they are stored,
    // which is why the level read below is still 3.
    EXPECT_EQ(PIF_SetDSSpeed(7), -1);
    EXPECT_EQ(PIF_SetDSSpeed(0), -1);
    uint32_t level = 0;
    ASSERT_EQ(PIF_GetDSSpeed(&level), 0);
    EXPECT_EQ(level, 3u);   // stored even though every channel refused
    EXPECT_EQ(PIF_GetDSLoop(nullptr), -1);
    EXPECT_EQ(PIF_GetDSRunning(nullptr), -1);
}

TEST_F(DrivingSimulator, EngineFlagIsOffOnlyWhileADriveRuns) {
    Fakes().dataMode = 3;
    ASSERT_EQ(EDBS_SetEngineFlag(1), 0);
    GuidedCourse(1000);
    ASSERT_EQ(PIF_StartDrivingSimulator(), 0);
    int32_t flag = -1;
    ASSERT_EQ(EDBS_GetEngineFlag(&flag), 0);
    EXPECT_EQ(flag, 0);
    ASSERT_EQ(PIF_StopDrivingSimulator(), 0);
    // The flag comes back during the stop on the proxy thread, so it is read only after the event.
    ASSERT_TRUE(WaitEvent(ME_SF_DS_STOPPED));
    ASSERT_EQ(EDBS_GetEngineFlag(&flag), 0);
    EXPECT_EQ(flag, 1);

    // A process that ended during a drive left the flag off: the next start mends it.
    ASSERT_EQ(EDBS_SetEngineFlag(0), 0);
    // Finalizing and initializing both proxies plays the new process, while the database stays
    // open and keeps the flag at 0.
    RMP_Finalize();
    DSP_Finalize();
    ASSERT_EQ(DSP_Initialize(1), 0);
    ASSERT_EQ(RMP_Initialize(), 0);
    ASSERT_EQ(EDBS_GetEngineFlag(&flag), 0);
    EXPECT_EQ(flag, 1);
}

TEST_F(DrivingSimulator, MapMatchingNoticesBecomeModelEventsInOrder) {
    // Cleared so that the ones found at the end stem from the notices fired here.
    TPD_PutTPDValueA(0);
    TPD_PutTPDValueB(0);
    // Each entry yields one event at the same place in the expected list: notice 1 gives 267, and
    // notice 9 gives 313 with value 1 but 314 with value 0. Notices 5 and 6 come last, so the list
    // shows firing order and not numeric order.
    const struct {
        int notice;
        uint32_t value;
    } fired[] = {{1, 0}, {2, 0}, {3, 0}, {7, 0}, {8, 0}, {9, 1}, {9, 0}, {10, 0}, {11, 0}, {5, 0}, {6, 0}};
    for (const auto& f : fired) ASSERT_EQ(MM_Test_FireNotice(f.notice, f.value, 5000), 0);
    EXPECT_EQ(EventsSeen(), (std::vector<uint32_t>{267, 283, 288, 296, 297, 313, 314, 320, 321, 293, 294}));
    EXPECT_EQ(TPD_GetTPDValueA(), 1);
    EXPECT_EQ(TPD_GetTPDValueB(), 1);   // one full recalculation wanted
    EXPECT_EQ(Fakes().matchValues, 1);   // the guidance engine heard of the new position
    // The course-end notice reaches the simulator's flag.
    ASSERT_EQ(MM_Test_FireNotice(4, 0, 5000), 0);
    EXPECT_EQ(DSP_IsCourseEndReached(), 1);
}

TEST_F(DrivingSimulator, MatchQueriesKeepTheirDefaultsOnOddAnswers) {
    uint32_t state = 0;
    // A state of 5 is outside what the query accepts; -1 leaves the second answer unforced. The
    // call fails but still replaces the 0 in state with the unknown value, and an unknown state
    // counts as not on a road.
    MM_Test_ForceAnswers(5, -1);
    EXPECT_EQ(RMP_GetMatchState(&state), -1);
    EXPECT_EQ(state, uint32_t(RMP_MATCH_STATE_UNKNOWN));
    EXPECT_EQ(RMP_IsVehicleOnRoad(), 0);
    // The match state 2 counts as on the road, while '4' is no accepted positioning state, so that
    // query fails and reports the default 0x31, the character '1'.
    MM_Test_ForceAnswers(2, '4');
    EXPECT_EQ(RMP_IsVehicleOnRoad(), 1);
    MM_PositionRecord record{};
    uint8_t bytes[3] = {};
    EXPECT_EQ(RMP_GetPositioningState(&state, &record, bytes), -1);
    EXPECT_EQ(state, 0x31u);
    MM_Test_ForceAnswers(-1, -1);
    EXPECT_EQ(RMP_GetPositioningState(&state, &record, bytes), 0);
    EXPECT_EQ(state, 0x31u);   // no fix yet
    EXPECT_EQ(RMP_GetPositioningState(nullptr, &record, bytes), -1);

    // Filled with ones so that the zero found after the failed call proves that the output was
    // cleared.
    int32_t position[3] = {1, 1, 1};
    EXPECT_EQ(RMP_GetCurrentPosition(position), -1);   // nothing known yet
    EXPECT_EQ(position[0], 0);
    ASSERT_NE(MM_Test_FeedFix(kX0, kY0, 90, 40, MM_QUALITY_3D), 0u);
    ASSERT_EQ(MM_Test_WaitFix(1, 5000), 0);
    ASSERT_EQ(RMP_GetCurrentPosition(position), 0);
    EXPECT_EQ(position[0], kX0);   // no map data: the fix itself, off the road network
    EXPECT_EQ(position[2], 1);
}

}  // namespace

namespace {

// The parallel-road answer reaches the engine; one it cannot take is a failed check.
TEST_F(DrivingSimulator, MatchOptionHandsTheParallelRoadAnswerToTheEngine) {
    EXPECT_EQ(PIF_SetMatchOption(2), 0);
    EXPECT_EQ(MM_Test_GetParallelAnswer(), 2);
    EXPECT_EQ(PIF_SetMatchOption(1), 0);
    EXPECT_EQ(MM_Test_GetParallelAnswer(), 1);
    // Only 1 and 2 are answers. The count is read anew in each round, so every refusal must add
    // exactly one failed check, and the 1 handed over before must stay in the engine.
    for (int32_t refused : {0, 3, -1}) {
        const uint32_t before = VKL_Fenrik_AssertHookCount();
        EXPECT_EQ(PIF_SetMatchOption(refused), -1) << refused;
        EXPECT_EQ(VKL_Fenrik_AssertHookCount(), before + 1) << refused;
        EXPECT_EQ(MM_Test_GetParallelAnswer(), 1) << refused;
    }
    DSP_Stop();   // an engine that does not run takes no answer
    EXPECT_EQ(PIF_SetMatchOption(2), -1);
    // Started again so that TearDown finds the engine running, as SetUp left it.
    EXPECT_EQ(DSP_Start(), 0);
    MM_Test_SetParallelRoads(1, 0);   // no answer left for the next
}

}  // namespace
