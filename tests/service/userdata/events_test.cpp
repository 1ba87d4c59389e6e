// Model event 295 after every committed change, fired from the database's thread,
// only between the proxy's start and stop.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "Source/ISProxy/UserDataProxy.h"
#include "Source/Proxy/UserData.h"
#include "platform/vkl/VKL.h"
#include "tests/service/userdata/UserDataTestEnv.h"

namespace {

// Checks when model event 295 arrives and on which thread, by replacing the model with a stub that
// notes each event. The stub and a second database callback, the probe, write the globals below
// under g_mutex and wake the test through g_cv. A test makes a change, releases the lock and
// waits; the probe shows that a round of notices has run even when no event is expected.
std::mutex g_mutex;
std::condition_variable g_cv;
std::vector<uint32_t> g_events;
std::vector<std::thread::id> g_threads;
int g_probes = 0;

int ModelStub(uint32_t id) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_events.push_back(id);
    // Pushed under the same lock as the event, so index i in both vectors belongs to one call.
    g_threads.push_back(std::this_thread::get_id());
    g_cv.notify_all();
    return 0;
}

int32_t Probe(void*) {
    std::lock_guard<std::mutex> lock(g_mutex);
    ++g_probes;
    g_cv.notify_all();
    return 0;
}

class EventTest : public UserDataTest {
protected:
    void SetUp() override {
        UserDataTest::SetUp();
        std::lock_guard<std::mutex> lock(g_mutex);
        g_events.clear();
        g_threads.clear();
        g_probes = 0;
        // The stub goes in after the vectors are emptied, so a test begins without events of an
        // earlier one.
        VKL_Fenrik_UIFW_Stubs_Set(nullptr, nullptr, ModelStub);
    }
    void TearDown() override {
        // Results are ignored here, since a test may have stopped the proxy already or never
        // registered the probe. Both callbacks are withdrawn before the stub goes and the base
        // class shuts down.
        UDP_Stop();
        EDBS_UnregisterChangeCallback(Probe, nullptr);
        VKL_Fenrik_UIFW_Stubs_Set(nullptr, nullptr, nullptr);
        UserDataTest::TearDown();
    }
    // The condition runs with g_mutex held, so it may read the globals directly but must not lock
    // the mutex itself. Gives false if the condition still fails after five seconds.
    static bool WaitFor(const std::function<bool()>& done) {
        std::unique_lock<std::mutex> lock(g_mutex);
        return g_cv.wait_for(lock, std::chrono::seconds(5), done);
    }
};

TEST_F(EventTest, EveryKindOfChangeFires295FromTheDatabaseThread) {
    ASSERT_EQ(UDP_Start(), 0);
    AddrBookEntry entry;
    memset(&entry, 0, sizeof entry);
    EDBS_EntryId id;
    HistoryEntry history = MakeHistory(1);
    EEyeEntry camera;
    memset(&camera, 0, sizeof camera);
    const std::vector<std::pair<const char*, std::function<int()>>> changes = {
        {"AddrBook_AddEntry", [&] { return PIF_AddrBook_AddEntry(&entry, &id); }},
        {"AddrBook_SetQuickPoint", [&] { return PIF_AddrBook_SetQuickPoint(2, &entry); }},
        {"SavedPlace_Store", [&] { return PIF_SavedPlace_Store(&entry); }},
        {"StartHist_Add", [&] { return PIF_StartHist_Add(&history); }},
        {"DestHist_Delete", [&] { return PIF_DestHist_Add(&history) || PIF_DestHist_Delete(0); }},
        {"EEye_Add", [&] { return PIF_EEye_Add(&camera); }},
        {"AddrBook_DeleteAll", [] { return PIF_AddrBook_DeleteAll(); }},
    };
    for (const auto& c : changes) {
        size_t before;
        {
            // This lock must end before the change is made: the stub takes the same mutex on
            // another thread, and WaitFor locks it again on this one.
            std::lock_guard<std::mutex> lock(g_mutex);
            before = g_events.size();
        }
        ASSERT_EQ(c.second(), 0) << c.first;
        // Asks for more than before and not for exactly one more, because the DestHist_Delete row
        // makes two changes, an add and a delete.
        ASSERT_TRUE(WaitFor([&] { return g_events.size() > before; })) << c.first;
    }
    std::lock_guard<std::mutex> lock(g_mutex);
    for (size_t i = 0; i < g_events.size(); ++i) {
        EXPECT_EQ(g_events[i], static_cast<uint32_t>(ME_SF_USERDATA_CHANGED));
        EXPECT_NE(g_threads[i], std::this_thread::get_id());
    }
}

TEST_F(EventTest, NoEventBeforeStartOrAfterStop) {
    // Only sets the probe count back to 0; the change itself is made by the statement after each
    // call. Without the reset, a probe from an earlier round would end the next wait at once.
    const auto changeAndSettle = [] {
        std::lock_guard<std::mutex> lock(g_mutex);
        g_probes = 0;
    };
    ASSERT_EQ(EDBS_RegisterChangeCallback(Probe, nullptr), 0);
    changeAndSettle();
    ASSERT_EQ(PIF_AddrBook_DeleteAll(), 0);
    // The probe runs in the same round of notices as the proxy's callback would.
    ASSERT_TRUE(WaitFor([] { return g_probes > 0; }));
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        EXPECT_TRUE(g_events.empty());
    }

    ASSERT_EQ(UDP_Start(), 0);
    changeAndSettle();
    ASSERT_EQ(PIF_AddrBook_DeleteAll(), 0);
    // Waits for both, because the probe and the proxy's callback may run in either order.
    ASSERT_TRUE(WaitFor([] { return g_probes > 0 && !g_events.empty(); }));

    ASSERT_EQ(UDP_Stop(), 0);
    size_t seen;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        // Taken after the stop, so the last comparison counts only events that come from the
        // change made below.
        seen = g_events.size();
    }
    changeAndSettle();
    ASSERT_EQ(PIF_AddrBook_DeleteAll(), 0);
    ASSERT_TRUE(WaitFor([] { return g_probes > 0; }));
    std::lock_guard<std::mutex> lock(g_mutex);
    EXPECT_EQ(g_events.size(), seen);
}

TEST_F(EventTest, FailedUnregistrationOnlyTraces) {
    uint32_t before = VKL_Fenrik_AssertHookCount();
    EXPECT_EQ(UDP_Stop(), 0);   // never registered
    // Stopping an unregistered proxy reports success to the caller and leaves exactly one
    // assertion as its trace.
    EXPECT_EQ(VKL_Fenrik_AssertHookCount(), before + 1);
    EXPECT_EQ(UDP_Initialize(), 0);
    EXPECT_EQ(UDP_Finalize(), 0);
}

}  // namespace
