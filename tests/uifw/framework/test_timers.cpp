// Screen timers on the 100 ms tick, and the refresh registry.
#include "SpineFixture.h"

#include <string>

#include "Cell/RefreshObject.h"
#include "Cell/RefreshScheduler.h"
#include "Cell/Timer.h"
#include "Cell/TimerManager.h"

namespace spine {
namespace {

class Timers : public SpineTest {
protected:
    // Timers sit in a shared manager and outlive the screens, so one left running would fire in a
    // later test. Killing an id that has already run out does nothing.
    void TearDown() override {
        for (uint32_t id : used_) TimerManager::GetInstance().KillTimer(id);
        SpineTest::TearDown();
    }
    // Ticks whose dispatch brought `id` to any cell, over `ticks` ticks.
    std::vector<int> FiringTicks(uint32_t id, int ticks) {
        std::vector<int> fired;
        for (int t = 1; t <= ticks; ++t) {
            // Cleared on each tick so that an event found afterwards belongs to tick `t`.
            g_seen.clear();
            UIFW_OnTimer();
            Pump();
            for (const Seen& s : g_seen) {
                if (s.id == id) {
                    fired.push_back(t);
                    // An event passed down the stack is seen by several cells but counts as one
                    // firing.
                    break;
                }
            }
        }
        return fired;
    }
    // Notes the id for TearDown and hands it back, so the call can wrap the argument of SetTimer.
    uint32_t Use(uint32_t id) {
        used_.push_back(id);
        return id;
    }
    std::vector<uint32_t> used_;
};

// A timer of `ms` and `count` is run for `ticks` ticks and must fire on exactly those in `fired`,
// counted from 1. `ticks` goes beyond the last firing of a finite timer, so one shot too many
// would show.
struct TimerCase {
    uint32_t ms;
    int32_t count;
    int ticks;
    std::vector<int> fired;
};

class TimerTicks : public Timers, public ::testing::WithParamInterface<TimerCase> {};

TEST_P(TimerTicks, FireOnTheseTicks) {
    const TimerCase& c = GetParam();
    Build({0});
    Cell* cell = CellController::GetInstance().GetCellAt(0);
    EXPECT_EQ(cell->SetTimer(Use(0x10005), c.ms, c.count, 2), 0x10005u);
    EXPECT_EQ(FiringTicks(0x10005, c.ticks), c.fired);
    // A timer with a limited count removes itself after its last firing. A count of -1 keeps it
    // running until TearDown kills it.
    if (c.count >= 0) {
        EXPECT_EQ(TimerManager::GetInstance().Find(0x10005), nullptr);
    }
}

// The interval is cut down to whole ticks of 100 ms but is at least one: 250 gives 2, 199 gives 1
// and 0 gives 1 too. The count is then reloaded after each firing, so 300 ms three times fires on
// 3, 6 and 9.
INSTANTIATE_TEST_SUITE_P(Intervals, TimerTicks,
                         ::testing::Values(TimerCase{1000, 1, 25, {10}},
                                           TimerCase{0, 1, 3, {1}},
                                           TimerCase{199, 1, 3, {1}},
                                           TimerCase{250, 1, 5, {2}},
                                           TimerCase{1000, 0, 25, {10}},   // 0 counts as 1
                                           TimerCase{300, 3, 12, {3, 6, 9}},
                                           TimerCase{100, -1, 4, {1, 2, 3, 4}}),
                         [](const ::testing::TestParamInfo<TimerCase>& info) {
                             const TimerCase& c = info.param;
                             return std::to_string(c.ms) + "ms_" +
                                    (c.count < 0 ? std::string("forever") : std::to_string(c.count) + "times");
                         });

TEST_F(Timers, RestartReloadsAtOnceAndKeepsFirstOwnerAndMode) {
    Build({0, 2});
    CellController& stack = CellController::GetInstance();
    stack.GetCellAt(0)->SetTimer(Use(0x10008), 120000, 1, 1);
    // The same id from another cell restarts the existing timer. The remaining time drops from
    // 1200 ticks to 3 at once, while cell 2 and mode 2 are ignored in favour of owner 0 and mode
    // 1.
    stack.GetCellAt(1)->SetTimer(0x10008, 300, 1, 2);
    const Timer* timer = TimerManager::GetInstance().Find(0x10008);
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->GetOwner(), 0);
    EXPECT_EQ(timer->GetMode(), 1);
    EXPECT_EQ(timer->GetRemainingTicks(), 3u);
    EXPECT_EQ(FiringTicks(0x10008, 4), (std::vector<int>{3}));
}

TEST_F(Timers, ModeOneReachesOwnerAloneModeTwoTheStack) {
    Build({0, 2, 3});
    // Cell 3 on top would swallow a mode-1 event if it walked the stack, so seeing that event at
    // cell 2 proves that it went straight to its owner.
    g_handlers[3] = [](Cell&, uint32_t, uint32_t, uint32_t) { return 0; };   // consumes all
    CellController& stack = CellController::GetInstance();
    stack.GetCellAt(1)->SetTimer(Use(0x10001), 100, 1, 1);
    stack.GetCellAt(1)->SetTimer(Use(0x10003), 100, 1, 2);
    UIFW_OnTimer();
    Pump();
    ASSERT_EQ(g_seen.size(), 2u);
    std::map<uint32_t, int32_t> reached;
    // One entry per id is enough because exactly two events were seen, one from each timer.
    for (const Seen& s : g_seen) reached[s.id] = s.cell;
    EXPECT_EQ(reached[0x10001], 2);
    EXPECT_EQ(reached[0x10003], 3);   // consumed by a screen other than its owner
}

TEST_F(Timers, KillInOwnHandlerStopsItAndKillingAgainDoesNothing) {
    Build({0});
    std::vector<std::string> debug;
    static std::vector<std::string>* sink;
    // The lambda below captures nothing, and a static needs no capture, so this pointer is how it
    // reaches the local vector.
    sink = &debug;
    VKL_Test_SetDebugSink([](const char* text) { sink->push_back(text); });
    g_handlers[0] = [](Cell& c, uint32_t id, uint32_t, uint32_t) {
        if (id == 0x10002) c.KillTimer(id);
        return 0;
    };
    CellController::GetInstance().GetCellAt(0)->SetTimer(Use(0x10002), 3000, -1, 2);
    // 3000 ms is 30 ticks. Without the kill the endless timer would fire again on tick 60, which
    // the 70 ticks include.
    EXPECT_EQ(FiringTicks(0x10002, 70), (std::vector<int>{30}));
    EXPECT_EQ(debug, (std::vector<std::string>{"[UIFW] delete timer[hTimer=0x00010002]\n"}));
    TimerManager::GetInstance().KillTimer(0x10002);
    TimerManager::GetInstance().KillTimer(0);
    // The sink writes into a local vector, so it has to go before the test returns. Only EXPECT
    // checks stand before this line, so it is reached even when one fails.
    VKL_Test_SetDebugSink(nullptr);
    EXPECT_EQ(debug.size(), 1u);
}

// Timers belong to no screen: a popped owner's timers keep running.
TEST_F(Timers, OutliveTheirOwner) {
    Build({0, 2});
    Cell* owner = CellController::GetInstance().GetCellAt(1);
    owner->SetTimer(Use(0x10007), 100, -1, 2);
    owner->SetTimer(Use(0x10015), 100, -1, 1);
    RequestOn(2, [](Cell& c) { c.BackCell(); });
    // The factory deletes the popped cell during this dispatch, so `owner` must not be used after
    // it.
    Dispatch(0x20001);
    ASSERT_EQ(Stack(), (std::vector<int32_t>{0}));
    g_seen.clear();
    UIFW_OnTimer();
    Pump();
    ASSERT_EQ(g_seen.size(), 1u);   // the mode-1 event finds no one
    EXPECT_EQ(g_seen[0].id, 0x10007u);
    EXPECT_EQ(g_seen[0].cell, 0);
    // The mode-1 timer stays registered and keeps posting events for cell 2 although that cell is
    // gone.
    EXPECT_NE(TimerManager::GetInstance().Find(0x10015), nullptr);
}

// `due` is the fixed answer to IsDue and `ask` the fixed answer to Refresh, which tells the
// scheduler whether a flush is wanted. `refreshed` counts the calls.
class ScriptRefresh : public RefreshObject {
public:
    ScriptRefresh(int due, int ask) : due_(due), ask_(ask) {}
    int IsDue() override { return due_; }
    int Refresh() override { return ++refreshed, ask_; }
    int refreshed = 0;

private:
    int due_, ask_;
};

TEST_F(Timers, RefreshPollsDueObjectsAndFlushesOnce) {
    ScriptRefresh askA(1, 1), askB(1, 1), quiet(1, 0), notDue(0, 1);
    RefreshScheduler& registry = RefreshScheduler::GetInstance();
    registry.Register(nullptr);
    for (ScriptRefresh* o : {&askA, &askB, &quiet, &notDue}) registry.Register(o);
    registry.Register(&askA);   // once only
    UIFW_OnTimer();
    // Two objects asked for a flush in the same tick, and they share one.
    EXPECT_EQ(host_.flushes, 1);
    EXPECT_EQ(askA.refreshed, 1);
    EXPECT_EQ(quiet.refreshed, 1);
    EXPECT_EQ(notDue.refreshed, 0);
    for (ScriptRefresh* o : {&askA, &askB, &notDue}) registry.Unregister(o);
    registry.Unregister(&askA);   // unknown now: ignored
    UIFW_OnTimer();
    EXPECT_EQ(host_.flushes, 1);   // the one left never asks
    EXPECT_EQ(quiet.refreshed, 2);
    // The registry is shared and holds pointers to objects on this test's stack, so each of them
    // has to be unregistered before the test returns.
    registry.Unregister(&quiet);
}

}  // namespace
}  // namespace spine
