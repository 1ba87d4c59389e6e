// The result of a calculation the driver stopped, told by the engine while the next one is
// being started, or handled only after it: the next calculation keeps its course and answers
// with its own result.
#include <algorithm>
#include <atomic>
#include <set>
#include <thread>

#include "RouteTestEnv.h"
#include "Source/Proxy/TravelPlan_Result.h"
#include "Source/TGProxy/TPProxy/RCProxy.h"

namespace {

const std::vector<std::string> kGrid = {"A-------B+++++++C",
                                        "|       |       /",
                                        "D=======E=======F",
                                        "|       |       |",
                                        "G+++++++H-------I"};

// Stands between the route engine and the proxy's finished notice: counts the notices begun
// and ended, and holds the next one back when asked to, until released.
class NoticeRelay {
public:
    static void Install() {
        Reset();
        ASSERT_EQ(RC_RegisterCalcFinished(Relay), 0);
    }
    static void Reset() {
        std::lock_guard<std::mutex> lock(m());
        s() = State();
    }
    // Holds the next notice back, or with `point` the next notice of that point.
    static void HoldNext(int point = -1) {
        std::lock_guard<std::mutex> lock(m());
        s().holdNext = true;
        s().holdPoint = point;
    }
    static void Release() {
        {
            std::lock_guard<std::mutex> lock(m());
            s().released = true;
        }
        cv().notify_all();
    }
    static int Begun() {
        std::lock_guard<std::mutex> lock(m());
        return s().begun;
    }
    // Waits until `begun` notices have begun (and, with `over`, ended as well).
    static bool WaitFor(int begun, bool over,
                        std::chrono::milliseconds deadline = std::chrono::seconds(20)) {
        std::unique_lock<std::mutex> lock(m());
        return cv().wait_for(lock, deadline,
                             [&] { return s().begun >= begun && (!over || s().ended >= s().begun); });
    }
    // Waits until a notice is held back; its course.
    static CourseID WaitHeld() {
        std::unique_lock<std::mutex> lock(m());
        cv().wait_for(lock, std::chrono::seconds(20), [] { return s().held != EDBA_INVALID_COURSEID; });
        return s().held;
    }

private:
    struct State {
        int begun = 0, ended = 0;
        bool holdNext = false, released = false;
        int holdPoint = -1;
        CourseID held = EDBA_INVALID_COURSEID;
    };
    static std::mutex& m() {
        static std::mutex mutex;
        return mutex;
    }
    static std::condition_variable& cv() {
        static std::condition_variable c;
        return c;
    }
    static State& s() {
        static State state;
        return state;
    }
    static int32_t Relay(CourseID course, uint32_t point) {
        {
            std::unique_lock<std::mutex> lock(m());
            ++s().begun;
            if (s().holdNext && (s().holdPoint < 0 || s().holdPoint == static_cast<int>(point))) {
                s().holdNext = false;
                s().held = course;
                cv().notify_all();
                cv().wait_for(lock, std::chrono::seconds(20), [] { return s().released; });
            }
        }
        cv().notify_all();
        const int32_t ret = rcp_NotifyCalcFinished(course, point);
        {
            std::lock_guard<std::mutex> lock(m());
            ++s().ended;
        }
        cv().notify_all();
        return ret;
    }
};

class LateResult : public RouteTest {
protected:
    void SetUp() override {
        RouteTest::SetUp();
        {
            std::lock_guard<std::mutex> lock(EventMutex());
            Fired().clear();
        }
        VKL_Fenrik_UIFW_Stubs_Set(nullptr, nullptr, Record);
    }
    void TearDown() override {
        VKL_Test_SetDebugSink(nullptr);
        NoticeRelay::Release();
        RouteTest::TearDown();
        VKL_Fenrik_UIFW_Stubs_Set(nullptr, nullptr, nullptr);
    }
    // The calculation's model events fired so far.
    static std::vector<uint32_t> Events() {
        std::lock_guard<std::mutex> lock(EventMutex());
        std::vector<uint32_t> events;
        for (uint32_t e : Fired())
            if (e == ME_SF_CALC_RESULT || e == ME_SF_USER_CALC_OK || e == ME_SF_USER_CALC_FAILED) events.push_back(e);
        return events;
    }
    static std::set<CourseID> Stored() {
        EDBS_CourseList list;
        std::memset(&list, 0, sizeof list);
        EXPECT_EQ(EDBS_GetCourseList(&list), 0);
        return std::set<CourseID>(list.ids, list.ids + list.count);
    }
    static int32_t Status(CourseID course) {
        int32_t status = -1;
        RCP_GetCalcStatus(course, &status);
        return status;
    }
    static bool Pending() { return TPD_IsUserCalcPending() != 0; }
    static bool Answered() {
        uint32_t latest = 0, answered = 0;
        PIF_GetCalcSerials(&latest, &answered);
        return latest != 0 && answered == latest;
    }

private:
    static std::mutex& EventMutex() {
        static std::mutex m;
        return m;
    }
    static std::vector<uint32_t>& Fired() {
        static std::vector<uint32_t> fired;
        return fired;
    }
    static int Record(uint32_t id) {
        std::lock_guard<std::mutex> lock(EventMutex());
        Fired().push_back(id);
        return 0;
    }
};

using EventList = std::vector<uint32_t>;

// The moment of a course selection on this thread between clearing the current course and making
// the chosen one current: there the held notice is let go and given a second to finish (a notice
// that waits for the selection to end cannot finish meanwhile).
struct SelectionMoment {
    static std::thread::id& Thread() {
        static std::thread::id id;
        return id;
    }
    static std::atomic<bool>& Reached() {
        static std::atomic<bool> reached{false};
        return reached;
    }
    static void Sink(const char* text) {
        if (std::this_thread::get_id() != Thread() || Reached() || !std::strstr(text, "tpd_stCourseID[-1]")) return;
        Reached() = true;
        const int begun = NoticeRelay::Begun();
        NoticeRelay::Release();
        NoticeRelay::WaitFor(begun, true, std::chrono::seconds(1));
    }
};

}  // namespace

// The interface holds "C_SF_COMMON" for a stop and the next start, as the screens do one after
// the other, while the engine tells the end of the stopped multi-route calculation: the split of
// its result into alternatives may come before or after them, never in between, and nothing of
// the stopped calculation is left or told once it is stopped.
TEST_F(LateResult, ANoticeWhileTheNextCalculationStartsLeavesItsCourseAlone) {
    StartMap(kGrid);
    NoticeRelay::Install();
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        RC_Test_HoldCalculations(0);
        Plan("AI");
        const int begun = NoticeRelay::Begun();
        SF_Common_Lock();
        struct Unlock {
            bool locked = true;
            void operator()() {
                if (locked) SF_Common_Unlock();
                locked = false;
            }
            ~Unlock() { (*this)(); }
        } unlock;
        ASSERT_EQ(PIF_MultiRouteCalculate(), 0);
        ASSERT_TRUE(NoticeRelay::WaitFor(begun + 1, false)) << "the engine told no end";
        const int requests = RequestCount();
        ASSERT_EQ(PIF_StopCalculate_Inner(), 0);
        Plan("AH");
        RC_Test_HoldCalculations(1);
        ASSERT_EQ(PIF_MultiRouteCalculate(), 0) << "the next calculation did not start";
        const CourseID next = Temporary();
        unlock();
        ASSERT_TRUE(NoticeRelay::WaitFor(begun + 1, true));
        EXPECT_EQ(Temporary(), next) << "the stopped calculation's notice replaced the next one's course";
        EXPECT_EQ(Status(next), 1);
        EXPECT_EQ(Stored(), (std::set<CourseID>{Current(), next})) << "courses of the stopped calculation are left";
        EXPECT_EQ(RequestCount(), requests) << "a result of the stopped calculation was told";
        EXPECT_TRUE(Pending());

        // The next calculation answers with its own four alternatives.
        RC_Test_HoldCalculations(0);
        ASSERT_TRUE(NoticeRelay::WaitFor(begun + 2, true));
        ASSERT_TRUE(WaitRequests(requests + 1));
        CourseID ids[4];
        ASSERT_EQ(RCP_GetMultiRouteCourseIDs(ids), 0);
        EXPECT_EQ(Temporary(), ids[3]);
        for (CourseID id : ids) {
            EXPECT_NE(id, EDBA_INVALID_COURSEID);
            EXPECT_EQ(Points(id).points[5].calcResult, 1u);
        }
        ASSERT_EQ(PIF_StopCalculate_Inner(), 0);
    }
}

// The first calculation's result update comes only after the driver stopped it and the next
// one has been calculated, whose own notice is still on its way: the update leaves the next
// course and its pending answer alone, and the next notice's update gives that answer.
TEST_F(LateResult, ALateUpdateOfAStoppedCalculationDoesNotAnswerTheNextOne) {
    StartMap(kGrid);
    NoticeRelay::Install();
    Plan("AI");
    ASSERT_EQ(PIF_RegularCalculate(), 0);
    const CourseID first = Temporary();
    ASSERT_TRUE(WaitFinished(first));
    const int requests = RequestCount();
    ASSERT_EQ(PIF_StopCalculate_Inner(), 0);

    Plan("AH");
    NoticeRelay::HoldNext();
    ASSERT_EQ(PIF_RegularCalculate(), 0);
    const CourseID next = Temporary();
    ASSERT_EQ(NoticeRelay::WaitHeld(), next);
    ASSERT_EQ(Status(next), 2) << "the engine has stored the next result";

    // The update the first result asked for, late.
    ASSERT_EQ(proxy_TP_CalcResultUpdate(), 0);
    EXPECT_EQ(Temporary(), next);
    EXPECT_TRUE(Pending()) << "the late result answered the next calculation";
    EXPECT_FALSE(Answered());
    EXPECT_EQ(Events(), EventList{});

    NoticeRelay::Release();
    ASSERT_TRUE(WaitRequests(requests + 1));
    ASSERT_EQ(proxy_TP_CalcResultUpdate(), 0);
    EXPECT_FALSE(Pending());
    EXPECT_TRUE(Answered());
    EXPECT_EQ(Events(), (EventList{ME_SF_USER_CALC_OK, ME_SF_CALC_RESULT}));
    EXPECT_EQ(Temporary(), next) << "the course stays until it is selected";
    uint32_t result = 0;
    ASSERT_EQ(RCP_GetCalcResult(next, &result, nullptr), 0);
    EXPECT_EQ(result, 1u);
}

// A request that waited for the lock while the engine reported the next result takes that
// result; the request the next result posted then finds nothing new: one answer, not two (a
// second answer made the route calculation screen take the route as finished and leave).
TEST_F(LateResult, EachResultIsAnsweredOnce) {
    StartMap(kGrid);
    Plan("AI");
    ASSERT_EQ(PIF_MultiRouteCalculate(), 0);
    ASSERT_TRUE(WaitRequests(1));
    ASSERT_EQ(proxy_TP_CalcResultUpdate(), 0);
    const CourseID kept = Temporary();
    EXPECT_FALSE(Pending());
    EXPECT_TRUE(Answered());
    ASSERT_EQ(proxy_TP_CalcResultUpdate(), 0);
    EXPECT_EQ(Events(), (EventList{ME_SF_USER_CALC_OK, ME_SF_CALC_RESULT}));
    EXPECT_EQ(Temporary(), kept);
    EXPECT_TRUE(Answered());
}

// The update of a result the driver stopped, handled after the stop: nothing is fired, so the
// interface cannot take it for the answer of a calculation it starts meanwhile.
TEST_F(LateResult, ALateUpdateAfterAStopFiresNothing) {
    StartMap(kGrid);
    Plan("AI");
    const CourseID planned = Current();
    ASSERT_EQ(PIF_MultiRouteCalculate(), 0);
    ASSERT_TRUE(WaitRequests(1));
    ASSERT_EQ(PIF_StopCalculate_Inner(), 0);
    ASSERT_EQ(proxy_TP_CalcResultUpdate(), 0);
    EXPECT_EQ(Events(), EventList{});
    EXPECT_EQ(Current(), planned);
    EXPECT_EQ(Temporary(), EDBA_INVALID_COURSEID);
}

// A course with two waypoints: the engine tells the end of each point's section. The first result
// is taken and its course shown while the destination's section is still being calculated, and
// the destination's notice comes in the moment the shown course is made current: it is not lost
// for a course that is momentarily neither current nor temporary, and its update answers again
// (the route calculation screen closes its notice only on the result of the whole course).
TEST_F(LateResult, TheDestinationsNoticeDuringTheSelectionOfTheFirstResultIsAnsweredToo) {
    StartMap(kGrid);
    NoticeRelay::Install();
    Plan("AGCI");
    NoticeRelay::HoldNext(5);
    ASSERT_EQ(PIF_MultiRouteCalculate(), 0);
    const CourseID course = Temporary();
    ASSERT_EQ(NoticeRelay::WaitHeld(), course) << "no notice of the destination";
    EXPECT_EQ(NoticeRelay::Begun(), 3) << "one notice per point";

    ASSERT_EQ(proxy_TP_CalcResultUpdate(), 0);
    EXPECT_EQ(Events(), (EventList{ME_SF_USER_CALC_OK, ME_SF_CALC_RESULT}));
    EXPECT_TRUE(Answered());

    // The screen shows the first result: the course calculated becomes current.
    SelectionMoment::Thread() = std::this_thread::get_id();
    SelectionMoment::Reached() = false;
    VKL_Test_SetDebugSink(SelectionMoment::Sink);
    ASSERT_EQ(PIF_SelectMultiRoute(0), 0);
    VKL_Test_SetDebugSink(nullptr);
    ASSERT_TRUE(SelectionMoment::Reached());
    EXPECT_EQ(Current(), course);
    EXPECT_EQ(Temporary(), EDBA_INVALID_COURSEID);

    ASSERT_TRUE(NoticeRelay::WaitFor(3, true));
    EXPECT_EQ(Status(course), 2);
    ASSERT_EQ(proxy_TP_CalcResultUpdate(), 0);
    EXPECT_EQ(Events(), (EventList{ME_SF_USER_CALC_OK, ME_SF_CALC_RESULT, ME_SF_CALC_RESULT}))
        << "the destination's result was not told";
    EXPECT_TRUE(Answered());
    EXPECT_EQ(Current(), course);
}
