// The proxy thread: queue order, collapse of duplicates, handler table rules,
// start and stop.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Source/Proxy/SF_ProxyThread.h"
#include "platform/vkl/VKL.h"
#include "tests/platform/vkl/VklTestHome.h"

using namespace std::chrono_literals;

namespace {

std::mutex g_mutex;
std::condition_variable g_changed;
std::vector<int> g_log;

void Log(int value) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_log.push_back(value);
    g_changed.notify_all();
}

// Waits until `count` handler calls are logged; the log so far.
std::vector<int> WaitForCalls(size_t count) {
    std::unique_lock<std::mutex> lock(g_mutex);
    g_changed.wait_for(lock, 10s, [&] { return g_log.size() >= count; });
    return g_log;
}

template <int N>
int Rec() {
    Log(N);
    return 0;
}

// Handler table for the ids 0..19: Rec<id * 10>.
template <int... Ids>
void RegisterRecorders(std::integer_sequence<int, Ids...>) {
    (SF_PT_RegisterHandler(Ids, Rec<Ids * 10>, 0), ...);
}

class ProxyThread : public VklTestHome {
protected:
    void SetUp() override {
        VklTestHome::SetUp();
        g_log.clear();
        SF_PT_Create();
    }
    void TearDown() override {
        SF_PT_Stop();
        SF_PT_Destroy();
        EXPECT_EQ(VKL_Test_Module_IsRegistered("SF_ProxyThread"), 0);
        VklTestHome::TearDown();
    }
    // Stops the thread so that everything it was going to run has run.
    std::vector<int> Drain() {
        SF_PT_Stop();
        std::lock_guard<std::mutex> lock(g_mutex);
        return g_log;
    }
};

TEST_F(ProxyThread, QueueScenarios) {
    RegisterRecorders(std::make_integer_sequence<int, SF_PT_REQUEST_COUNT>{});
    SF_PT_UnregisterHandler(4, Rec<40>);   // id 4 has no handler

    // Before the start: posts wait, in the order of their first post.
    for (uint32_t id : {7u, 3u, 7u, 4u, 12u, 3u}) SF_PT_PostRequest(id);
    SF_PT_Start();
    EXPECT_EQ(WaitForCalls(3), (std::vector<int>{70, 30, 120}));   // 4 consumed without effect

    // The thread is idle now: a full queue of all 20 ids, then repeats and an
    // out-of-range id change nothing.
    SF_PT_Stop();
    SF_PT_Destroy();
    g_log.clear();
    SF_PT_Create();
    RegisterRecorders(std::make_integer_sequence<int, SF_PT_REQUEST_COUNT>{});
    uint32_t asserts = VKL_Fenrik_AssertHookCount();
    for (uint32_t id = 19;; --id) {
        SF_PT_PostRequest(id);
        if (id == 0) break;
    }
    SF_PT_PostRequest(5);
    SF_PT_PostRequest(20);
    EXPECT_EQ(VKL_Fenrik_AssertHookCount(), asserts + 1);   // the priority of id 20
    SF_PT_Start();
    std::vector<int> want;
    for (int id = 19; id >= 0; --id) want.push_back(id * 10);
    EXPECT_EQ(WaitForCalls(20), want);
    EXPECT_EQ(Drain(), want);
    EXPECT_EQ(VKL_Fenrik_AssertHookCount(), asserts + 1);   // no stale dispatch
}

TEST_F(ProxyThread, StopTogetherWithWorkDispatchesExactlyOneMore) {
    SF_PT_RegisterHandler(1, Rec<1>, 0);
    SF_PT_RegisterHandler(2, Rec<2>, 0);
    SF_PT_RegisterHandler(3, Rec<3>, 0);
    SF_PT_PostRequest(1);
    SF_PT_PostRequest(2);
    SF_PT_PostRequest(3);
    SF_PT_SetEventBits(SF_PT_EVENT_STOP);   // arrives with the work bit
    SF_PT_Start();
    EXPECT_EQ(Drain(), (std::vector<int>{1}));
    SF_PT_PostRequest(1);   // still queued after the end, never run
    EXPECT_EQ(Drain(), (std::vector<int>{1}));
}

namespace {
std::promise<void> g_entered;
std::shared_future<void> g_release;
int g_blockingCalls = 0;
int BlockingHandler() {
    if (++g_blockingCalls == 1) {
        g_entered.set_value();
        g_release.wait();
    }
    Log(9);
    return 0;
}
}  // namespace

TEST_F(ProxyThread, PostWhileItsHandlersRunQueuesItAgain) {
    std::promise<void> release;
    g_release = release.get_future().share();
    g_entered = std::promise<void>();
    g_blockingCalls = 0;
    SF_PT_RegisterHandler(9, BlockingHandler, 0);
    SF_PT_Start();
    SF_PT_PostRequest(9);
    ASSERT_EQ(g_entered.get_future().wait_for(10s), std::future_status::ready);
    SF_PT_PostRequest(9);
    SF_PT_PostRequest(9);   // collapses into the waiting one
    release.set_value();
    EXPECT_EQ(WaitForCalls(2), (std::vector<int>{9, 9}));
    EXPECT_EQ(Drain(), (std::vector<int>{9, 9}));
}

TEST_F(ProxyThread, HandlerTableRules) {
    SF_PT_Handler seven[] = {Rec<1>, Rec<2>, Rec<3>, Rec<4>, Rec<5>, Rec<6>, Rec<7>};
    for (SF_PT_Handler h : seven) ASSERT_EQ(SF_PT_RegisterHandler(0, h, 0), 0);
    uint32_t asserts = VKL_Fenrik_AssertHookCount();
    struct Case {
        int result;
        uint32_t id;
        SF_PT_Handler handler;
        bool registering;
    } refused[] = {
        {-1, 0, Rec<8>, true},     // eighth handler
        {-1, 0, Rec<3>, true},     // registered twice
        {-1, 1, Rec<1>, false},    // empty row
        {-1, 0, Rec<8>, false},    // not registered here
        {-1, 20, Rec<1>, true},    // no such id
        {-1, 20, Rec<1>, false},
    };
    for (const Case& c : refused) {
        int r = c.registering ? SF_PT_RegisterHandler(c.id, c.handler, 0) : SF_PT_UnregisterHandler(c.id, c.handler);
        EXPECT_EQ(r, c.result) << c.id;
    }
    EXPECT_EQ(VKL_Fenrik_AssertHookCount(), asserts + 6);

    // Unregistering the first keeps the others in their order.
    EXPECT_EQ(SF_PT_UnregisterHandler(0, Rec<1>), 0);
    EXPECT_EQ(SF_PT_UnregisterHandler(0, Rec<5>), 0);
    SF_PT_Start();
    SF_PT_PostRequest(0);
    EXPECT_EQ(WaitForCalls(5), (std::vector<int>{2, 3, 4, 6, 7}));
}

TEST_F(ProxyThread, BusyMarksBracketEachDispatch) {
    static int depthInHandler = -1;
    SF_PT_RegisterHandler(2, [] {
        depthInHandler = VKL_Test_Module_BusyDepth("SF_ProxyThread");
        Log(2);
        return 0;
    }, 0);
    SF_PT_Start();
    SF_PT_PostRequest(2);
    WaitForCalls(1);
    EXPECT_EQ(depthInHandler, 1);
    Drain();
    EXPECT_EQ(VKL_Test_Module_IsRegistered("SF_ProxyThread"), 0);   // unregistered at the end
}

TEST_F(ProxyThread, WorksOnWithoutRegistryWhenRegistrationFails) {
    VKL_Test_Module_FailNextRegister();
    uint32_t asserts = VKL_Fenrik_AssertHookCount();
    SF_PT_RegisterHandler(3, Rec<3>, 0);
    SF_PT_Start();
    SF_PT_PostRequest(3);
    EXPECT_EQ(WaitForCalls(1), (std::vector<int>{3}));
    EXPECT_EQ(VKL_Fenrik_AssertHookCount(), asserts + 1);
}

TEST_F(ProxyThread, StopOfANeverStartedThreadReturnsAtOnce) {
    SF_PT_PostRequest(1);
    auto stopped = std::async(std::launch::async, [] { return SF_PT_Stop(); });
    ASSERT_EQ(stopped.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(stopped.get(), 0);
    EXPECT_EQ(SF_PT_Destroy(), 0);
    SF_PT_Create();
}

TEST_F(ProxyThread, FreezeHookWritesOneErrorReportLine) {
    EXPECT_EQ(sf_freeze_resume_func(), 0);
    EXPECT_EQ(sf_freeze_hook2(42), 42);
    std::ifstream in(card_ + "/ErrorReport.txt");
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    EXPECT_NE(line.find("SF_ProxyThread.cpp:448 0x10510200 4 [SF]: sf_freeze_resume_func!!"), std::string::npos);
    EXPECT_FALSE(std::getline(in, line));
    EXPECT_EQ(line.find(NAVI_SOURCE_DIR), std::string::npos) << line;   // not where it was built
}

std::string g_debug;
void KeepDebug(const char* text) { g_debug += text ? text : ""; }

TEST_F(ProxyThread, FailedCheckNamesItsSourceWithinTheProject) {
    g_debug.clear();
    VKL_Test_SetDebugSink(KeepDebug);
    EXPECT_EQ(SF_PT_RegisterHandler(20, Rec<1>, 0), -1);
    VKL_Test_SetDebugSink(nullptr);
    EXPECT_NE(g_debug.find("Source/Proxy/SF_ProxyThread.cpp:"), std::string::npos) << g_debug;
    EXPECT_NE(g_debug.find("assert failure\n"), std::string::npos) << g_debug;
    EXPECT_EQ(g_debug.find(NAVI_SOURCE_DIR), std::string::npos) << g_debug;
}

}  // namespace
