// Locks, event-flag groups, threads and the module registry.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "platform/vkl/VKL.h"

using namespace std::chrono_literals;

TEST(VklLock, HolderMayTakeItAgainOthersWait) {
    VKL_FenrikLock lock = nullptr;
    ASSERT_EQ(VKL_Fenrik_Lock_Create(&lock, "ViewProxySema"), 0);
    ASSERT_EQ(VKL_Fenrik_Lock_Acquire(lock), 0);
    ASSERT_EQ(VKL_Fenrik_Lock_Acquire(lock), 0);   // re-entry by the holder

    std::atomic<bool> taken{false};
    // This thread stays blocked in Acquire until the holder has released the lock as often as it
    // took it.
    std::thread other([&] {
        VKL_Fenrik_Lock_Acquire(lock);
        taken = true;
        VKL_Fenrik_Lock_Release(lock);
    });
    // The first release undoes the re-entry and leaves the first hold in place. The check after it
    // cannot fail through timing: a thread that has not yet started also leaves taken false.
    VKL_Fenrik_Lock_Release(lock);
    EXPECT_FALSE(taken.load());   // still held once
    VKL_Fenrik_Lock_Release(lock);
    // Joining comes before the last check and the destroy, so the other thread has both taken and
    // released the lock by then.
    other.join();
    EXPECT_TRUE(taken.load());
    EXPECT_EQ(VKL_Fenrik_Lock_Destroy(lock), 0);
}

TEST(VklThreadMutex, IsRecursive) {
    VKL_Thread_Mutex m;
    m.Lock();
    // With a mutex that is not recursive, this second Lock on the same thread would never return.
    m.Lock();
    m.Unlock();
    m.Unlock();
}

TEST(VklEvent, ModeTwoKeepsBitsModeSixClearsOnlyTheReturnedOnes) {
    VKL_FenrikEvent ev = nullptr;
    ASSERT_EQ(VKL_Fenrik_Event_Create(&ev, "PT_Event"), 0);
    VKL_Fenrik_Event_Set(ev, 0x1 | 0x8);

    uint32_t bits = 0;
    ASSERT_EQ(VKL_Fenrik_Event_Wait(VKL_EVENT_WAIT_KEEP, &bits, ev, 0x8, 0), 0);
    EXPECT_EQ(bits, 0x8u);
    // One matching bit is enough: of the bits set, 0x9, the mask 0x5 picks 0x1. That bit is
    // returned and cleared, and 0x8 is left for the next wait.
    ASSERT_EQ(VKL_Fenrik_Event_Wait(VKL_EVENT_WAIT_CLEAR, &bits, ev, 0x1 | 0x4, 0), 0);
    EXPECT_EQ(bits, 0x1u);
    // Bit 8 stayed, bit 1 is gone.
    EXPECT_EQ(VKL_Fenrik_Event_Wait(VKL_EVENT_WAIT_KEEP, &bits, ev, 0x8, 0), 0);
    // Bit 0x1 is no longer set, so this wait runs into its limit of 20, returns -1 and puts 0 in
    // bits in place of the earlier value. The waits above pass 0, which means no limit.
    EXPECT_EQ(VKL_Fenrik_Event_Wait(VKL_EVENT_WAIT_KEEP, &bits, ev, 0x1, 20), -1);
    EXPECT_EQ(bits, 0u);
    EXPECT_EQ(VKL_Fenrik_Event_Destroy(ev), 0);
}

TEST(VklEvent, WaitWithoutLimitWakesOnSetFromAnotherThread) {
    VKL_FenrikEvent ev = nullptr;
    ASSERT_EQ(VKL_Fenrik_Event_Create(&ev, "E"), 0);
    // The forced async launch gives the wait its own thread. Set may run before or after that
    // thread starts waiting; both orders pass, because a set bit stays until a wait clears it.
    auto waiter = std::async(std::launch::async, [&] {
        uint32_t bits = 0;
        VKL_Fenrik_Event_Wait(VKL_EVENT_WAIT_CLEAR, &bits, ev, 0xFFFFFFFF, 0);
        return bits;
    });
    VKL_Fenrik_Event_Set(ev, 0x4);
    // The bounded wait comes before get, which would block without limit if the wake were lost.
    ASSERT_EQ(waiter.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(waiter.get(), 0x4u);
    VKL_Fenrik_Event_Destroy(ev);
}

namespace {
// Counts the runs of the entry. It is atomic because created threads raise it while the test reads
// it.
std::atomic<int> g_runs{0};
void CountingEntry() { ++g_runs; }
}  // namespace

TEST(VklThread, CreatedSuspendedRunsOnStartAndDestroyJoins) {
    g_runs = 0;
    // Both threads share these parameters and the same entry, so the counter tells how many of
    // them ran.
    VKL_Fenrik_ThreadParams params = {CountingEntry, 512, 4};
    VKL_FenrikThread started = nullptr, idle = nullptr;
    ASSERT_EQ(VKL_Fenrik_Thread_Create(&started, "PT_TAST", &params), 0);
    ASSERT_EQ(VKL_Fenrik_Thread_Create(&idle, "idle", &params), 0);
    EXPECT_EQ(VKL_Fenrik_Thread_IsStarted(started), 0);
    EXPECT_EQ(g_runs.load(), 0);
    ASSERT_EQ(VKL_Fenrik_Thread_Start(started, 0), 0);
    EXPECT_EQ(VKL_Fenrik_Thread_IsStarted(started), 1);
    EXPECT_EQ(VKL_Fenrik_Thread_Start(started, 0), -1);   // only once
    // Destroy waits for the entry to finish, which makes the count of 1 below dependable without
    // any sleep.
    EXPECT_EQ(VKL_Fenrik_Thread_Destroy(started), 0);
    EXPECT_EQ(g_runs.load(), 1);
    EXPECT_EQ(VKL_Fenrik_Thread_Destroy(idle), 0);   // never started: returns at once
    EXPECT_EQ(g_runs.load(), 1);
}

TEST(VklModule, RegistryMarksBusyAndIdle) {
    VKL_FenrikModule handle = nullptr;
    // The record carries the address of handle. Registering returns the context and also stores it
    // there, so both must be equal afterwards.
    VKL_Fenrik_ModuleRecord rec = {"MODULE_ID_UI", 5, nullptr, nullptr, &handle, 0};
    VKL_FenrikModule ctx = VKL_Fenrik_Module_Register(&rec);
    ASSERT_NE(ctx, nullptr);
    EXPECT_EQ(handle, ctx);
    EXPECT_EQ(VKL_Test_Module_IsRegistered("MODULE_ID_UI"), 1);
    VKL_Fenrik_Module_Enter(ctx);
    EXPECT_EQ(VKL_Test_Module_BusyDepth("MODULE_ID_UI"), 1);
    VKL_Fenrik_Module_Leave(ctx);
    EXPECT_EQ(VKL_Test_Module_BusyDepth("MODULE_ID_UI"), 0);
    EXPECT_EQ(VKL_Fenrik_Module_Unregister(ctx), 0);
    EXPECT_EQ(VKL_Test_Module_IsRegistered("MODULE_ID_UI"), 0);
    EXPECT_EQ(VKL_Fenrik_Module_Enter(ctx), -1);   // stale context is refused

    // Makes one registration fail on request, so the failure result, a null context, can be seen
    // with a record that was accepted before.
    VKL_Test_Module_FailNextRegister();
    EXPECT_EQ(VKL_Fenrik_Module_Register(&rec), nullptr);
}

TEST(VklModule, StartModeUnsetUntilSet) {
    // The mode belongs to the process, so this check needs that nothing has set it earlier in the
    // same run. The refused 7 further down must leave the 1 in place.
    EXPECT_EQ(VKL_Fenrik_Get_Start_Mode(), -1);
    EXPECT_EQ(VKL_Fenrik_Set_Start_Mode(1), 0);
    EXPECT_EQ(VKL_Fenrik_Get_Start_Mode(), 1);
    EXPECT_EQ(VKL_Fenrik_Set_Start_Mode(7), -1);
    EXPECT_EQ(VKL_Fenrik_Get_Start_Mode(), 1);
}
