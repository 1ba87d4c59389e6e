// The service director: order of the start phases, the start step and the exit,
// the failures each step gives, and what the exit leaves behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Source/Proxy/SF_Common.h"
#include "Source/Proxy/SF_SysDirector.h"
#include "Source/TGProxy/MMProxy/DSProxy.h"
#include "Source/TGProxy/TPProxy/TPData.h"
#include "platform/edbs/EDBS.h"
#include "platform/engines/EngineSupport.h"
#include "platform/engines/EngineTrace.h"
#include "platform/engines/MM.h"
#include "platform/engines/MapDataAccess.h"
#include "platform/vkl/VKL.h"
#include "shell/ShellState.h"
#include "tests/platform/vkl/VklTestHome.h"

using namespace std::chrono_literals;

namespace {

// Atomic, because a proxy thread runs beside the test's own thread and may pass through the hooks
// that use these.
std::atomic<bool> g_failProxyStart{false};
std::atomic<int> g_startDoneEvents{0};

// Guards g_debugText, since trace text can arrive on another thread while a test reads it.
std::mutex g_debugMutex;
std::string g_debugText;

}  // namespace

// These names serve the linker's --wrap option, which sends calls of SF_PT_Start to the wrap
// function and leaves the original reachable under the real one. They contain the mangled name,
// where 11 is the length of "SF_PT_Start" and the final v means no parameters. If the function's
// name or parameters change, both names here and the linker option have to follow.
extern "C" int __real__Z11SF_PT_Startv();
// The forced failure returns before the original is called, so no proxy thread comes into being.
extern "C" int __wrap__Z11SF_PT_Startv() { return g_failProxyStart ? -1 : __real__Z11SF_PT_Startv(); }

namespace {

// Stands in for the interface's model. It writes each event into the same trace as the engine
// calls, so a test can check an event's place among them, as with "model 257" after UG_Start.
int ModelStub(uint32_t id) {
    if (id == ME_SF_START_DONE) ++g_startDoneEvents;
    EngineTrace_Record("model " + std::to_string(id));
    return 0;
}

// A null text counts as empty, because appending a null pointer to a std::string is undefined.
void DebugSink(const char* text) {
    std::lock_guard<std::mutex> lock(g_debugMutex);
    g_debugText += text ? text : "";
}

// The allocators that must show 0 bytes in use after an exit.
const char* const kServiceAllocators[] = {"MODULE_ID_SF_SYS", "MODULE_ID_SF_TG", "MODULE_ID_SF_IS_VIEW"};

// True when `expected` appears in `trace` in this order (other calls may lie between).
bool InOrder(const std::vector<std::string>& trace, const std::vector<std::string>& expected) {
    // The search only moves forward, so a marker at the head of the expected list limits the rest
    // to calls made after it. The result is false as well when a call is missing altogether, so a
    // false result for a marker and one call proves that the call never came after the marker.
    auto at = trace.begin();
    for (const std::string& call : expected) {
        at = std::find(at, trace.end(), call);
        if (at == trace.end()) return false;
        // Steps past the match, so a name expected twice needs two separate calls.
        ++at;
    }
    return true;
}

// Compares whole entries, arguments included: "MM_Initialize" would not match "MM_Initialize(1)".
bool Contains(const std::vector<std::string>& trace, const std::string& call) {
    return std::find(trace.begin(), trace.end(), call) != trace.end();
}

// Waits until the proxy thread's registration shows `registered`, or 5 s pass.
bool ProxyThreadRegistered(int registered) {
    // The registration changes on the proxy thread's own time, so it is polled instead of read
    // once. The steady clock keeps the limit right even if the system time is changed.
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (VKL_Test_Module_IsRegistered("SF_ProxyThread") != registered) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::yield();
    }
    return true;
}

// Boot and Exit take the services through a whole life, and the engine trace records the order.
// The fakes' settings and the hooks are shared by the whole process, so they are put back both
// before and after each test.
class Director : public VklTestHome {
protected:
    void SetUp() override {
        VklTestHome::SetUp();
        g_failProxyStart = false;
        g_startDoneEvents = 0;
        {
            std::lock_guard<std::mutex> lock(g_debugMutex);
            g_debugText.clear();
        }
        EngineSupport_Test_SetStart(1);
        EngineSupport_Test_SetCheckState(0);
        MM_Test_FailDSStop(0);
        Shell_SetServicesStarted(0);
        Shell_SetServicesSuspended(0);
        VKL_Fenrik_UIFW_Stubs_Set(nullptr, nullptr, ModelStub);
        VKL_Test_SetDebugSink(DebugSink);
        // Comes last, so the trace a test reads holds nothing from the setup. Some tests compare
        // the whole trace or expect it to be empty.
        EngineTrace_Clear();
    }

    void TearDown() override {
        // The system allocator exists only between initialization and teardown, so finding it here
        // means that the exit is still due. This runs before the hooks are taken away and before
        // the base class clears up, so the services end in the surroundings they started in.
        if (SF_Common_GetAllocator(SF_ALLOC_SYS)) Exit();   // a test that failed half-way
        VKL_Test_SetDebugSink(nullptr);
        VKL_Fenrik_UIFW_Stubs_Set(nullptr, nullptr, nullptr);
        EngineSupport_Test_SetStart(1);
        EngineSupport_Test_SetCheckState(0);
        MM_Test_FailDSStop(0);
        g_failProxyStart = false;
        VklTestHome::TearDown();
    }

    // What the shell and the boot screen do, with markers between the steps.
    void Boot(int phaseResults[4] = nullptr, int* startResult = nullptr) {
        // The database comes up before phase 0. A failed phase does not end the sequence: each
        // result is handed out, and the next phase runs regardless. The markers in the trace let a
        // test tie an engine call to its phase.
        EDBS_Start();
        for (int phase = 0; phase < 4; ++phase) {
            EngineTrace_Record("phase " + std::to_string(phase));
            const int result = SF_SysDirector_Initialize(phase);
            if (phaseResults) phaseResults[phase] = result;
        }
        EngineTrace_Record("start");
        const int result = SF_SysDirector_Start();
        if (startResult) *startResult = result;
    }

    // The started flag is cleared first, then the services stop, and only then are they torn down,
    // because the teardown frees what running threads and engines still use. Both results are
    // optional and are written after the whole exit has run.
    void Exit(int* stopResult = nullptr, int* finalizeResult = nullptr) {
        SF_SysDirector_ClearStarted();
        EngineTrace_Record("stop");
        const int stop = SF_SysDirector_Stop();
        EngineTrace_Record("teardown");
        const int finalize = SF_SysDirector_Finalize();
        if (stopResult) *stopResult = stop;
        if (finalizeResult) *finalizeResult = finalize;
    }

    // Returns a copy made under the lock, so the caller can search it while more text arrives.
    std::string Debug() {
        std::lock_guard<std::mutex> lock(g_debugMutex);
        return g_debugText;
    }
};

TEST_F(Director, BootRunsThePhasesInOrderAndAnnouncesTheStartOnce) {
    // The steps give 0 or -1, so a result still at -2 was never written.
    int phases[4] = {-2, -2, -2, -2};
    int start = -2;
    Boot(phases, &start);

    EXPECT_EQ(phases[0], 0);
    EXPECT_EQ(phases[1], 0);
    EXPECT_EQ(phases[2], 0);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(SF_SysDirector_IsStarted(), 1);
    EXPECT_EQ(g_startDoneEvents, 1);
    // The start may return before the thread has registered itself, so this waits for it.
    EXPECT_TRUE(ProxyThreadRegistered(1));
    for (int id : {SF_ALLOC_SYS, SF_ALLOC_TG, SF_ALLOC_IS_VIEW}) EXPECT_NE(SF_Common_GetAllocator(id), nullptr);

    // The phase markers are part of the expected order, so MM_Initialize has to come after phase 2
    // begins and UG_Initialize after phase 3 begins. Both engines are started in the start step,
    // and the event 257 comes after both.
    EXPECT_TRUE(InOrder(EngineTrace_Get(),
                        {"phase 0", "EngineSupport_Init", "SymbolService_Init1(1)", "SymbolService_Init2(1)",
                         "MapDataAccess_Init", "SoundManager_Init(1)", "SymbolService_Init3(1)",
                         "MapDataAccess_Init2(1)",
                         "phase 1", "EngineSupport_Start", "EngineSupport_CheckState", "MapDataAccess_Start",
                         "SymbolService_Start1", "SymbolService_Start2", "SoundManager_Start",
                         "SymbolService_Start3",
                         "phase 2", "MM_Initialize(1)",
                         "phase 3", "UG_Initialize(1)",
                         "start", "MM_Start", "UG_Start", "model 257"}));
}

TEST_F(Director, ExitStopsAndTearsDownInOrderAndLeavesNothingBehind) {
    // Makes sure the thread is there before the exit. Otherwise finding it unregistered afterwards
    // could just mean that it had not come up yet.
    Boot();
    ASSERT_TRUE(ProxyThreadRegistered(1));
    // Shows that the byte counter really moves, which gives the zero after the exit its meaning.
    // The allocator may count some overhead of its own, hence at least 100. The block is freed
    // before the exit, as the exit takes the allocators away.
    void* block = SF_Common_Malloc(SF_ALLOC_TG, 100);
    ASSERT_NE(block, nullptr);
    EXPECT_GE(VKL_Allocator_BytesInUse("MODULE_ID_SF_TG"), 100u);
    SF_Common_Free(SF_ALLOC_TG, block);

    int stop = -2, finalize = -2;
    Exit(&stop, &finalize);

    EXPECT_EQ(stop, 0);
    EXPECT_EQ(finalize, 0);
    EXPECT_EQ(SF_SysDirector_IsStarted(), 0);
    EXPECT_EQ(VKL_Test_Module_IsRegistered("SF_ProxyThread"), 0);
    for (const char* name : kServiceAllocators) EXPECT_EQ(VKL_Allocator_BytesInUse(name), 0u) << name;
    for (int id : {SF_ALLOC_SYS, SF_ALLOC_TG, SF_ALLOC_IS_VIEW}) EXPECT_EQ(SF_Common_GetAllocator(id), nullptr);
    // Within each half, map matching and guidance come first and the map data last, as the other
    // engines go before the data. MapDataAccess_Term2 precedes MapDataAccess_Term, the reverse of
    // the boot's Init and Init2.
    EXPECT_TRUE(InOrder(EngineTrace_Get(),
                        {"stop", "MM_Stop", "UG_Stop", "EngineSupport_Stop", "SymbolService_Stop1",
                         "SymbolService_Stop2", "SoundManager_Stop", "SymbolService_Stop3", "MapDataAccess_Stop",
                         "teardown", "MM_Finalize", "UG_Finalize", "EngineSupport_Term", "SymbolService_Term1",
                         "SymbolService_Term2", "SoundManager_Term", "SymbolService_Term3", "MapDataAccess_Term2",
                         "MapDataAccess_Term"}));
    // Still the one event from the boot: the exit announces no second start.
    EXPECT_EQ(g_startDoneEvents, 1);
}

// What the faked support library answers to its start and to its state check. SetUp's values, 1
// and 0, are the good pair.
struct SupportFailure {
    const char* name;
    int32_t start;
    int32_t checkState;
};

// Director is already a gtest fixture, so the parameter comes through WithParamInterface;
// TestWithParam would bring in a second Test base.
class DirectorSupportFailure : public Director, public ::testing::WithParamInterface<SupportFailure> {};

// A support library that does not start, or that starts in a bad state, fails
// phase 1 before the other engines start; the later phases and the start still run.
TEST_P(DirectorSupportFailure, FailsPhaseOneOnlyAndTheBootGoesOn) {
    // Set after SetUp has put the good values in place and before Boot reads them.
    EngineSupport_Test_SetStart(GetParam().start);
    EngineSupport_Test_SetCheckState(GetParam().checkState);
    int phases[4] = {-2, -2, -2, -2};
    int start = -2;
    Boot(phases, &start);

    EXPECT_EQ(phases[0], 0);
    EXPECT_EQ(phases[1], -1);
    EXPECT_EQ(phases[2], 0);
    EXPECT_EQ(start, 0);
    const std::vector<std::string> trace = EngineTrace_Get();
    // Phase 1 ends at the support library, so the engines that would start after it in the same
    // phase must be missing from the trace.
    EXPECT_FALSE(Contains(trace, "MapDataAccess_Start"));
    EXPECT_FALSE(Contains(trace, "SoundManager_Start"));
    EXPECT_TRUE(InOrder(trace, {"phase 2", "MM_Initialize(1)", "phase 3", "UG_Initialize(1)", "start", "model 257"}));
}

// Only a start of exactly 1 with a state of exactly 0 counts as good: a start of 3 fails as 0
// does, and a state of -5 as 1 does. The names become part of the test names, so they must be
// unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, DirectorSupportFailure,
                         ::testing::Values(SupportFailure{"BadState", 1, 1}, SupportFailure{"NegativeState", 1, -5},
                                           SupportFailure{"NotStarted", 0, 0}, SupportFailure{"OtherStart", 3, 0}),
                         [](const ::testing::TestParamInfo<SupportFailure>& info) { return info.param.name; });

TEST_F(Director, FailedProxyThreadStartStartsNothingAndIsReported) {
    g_failProxyStart = true;
    // Begins at the success value, so the -1 below has to come from the start step itself.
    int start = 0;
    Boot(nullptr, &start);

    EXPECT_EQ(start, -1);
    EXPECT_EQ(g_startDoneEvents, 0);
    EXPECT_EQ(SF_SysDirector_IsStarted(), 0);
    const std::vector<std::string> trace = EngineTrace_Get();
    // The proxy thread is started ahead of the two engines, so its failure leaves both of them
    // unstarted and the start event unsent.
    EXPECT_FALSE(Contains(trace, "MM_Start"));
    EXPECT_FALSE(Contains(trace, "UG_Start"));
    EXPECT_NE(ErrorReport().find("service start failed at SF_PT_Start"), std::string::npos) << ErrorReport();

    // The thread never ran: the exit must not wait for it.
    int stop = -2, finalize = -2;
    Exit(&stop, &finalize);
    EXPECT_EQ(finalize, 0);
    EXPECT_EQ(VKL_Test_Module_IsRegistered("SF_ProxyThread"), 0);
    for (const char* name : kServiceAllocators) EXPECT_EQ(VKL_Allocator_BytesInUse(name), 0u) << name;
}

TEST_F(Director, ExitWithoutStartStepDoesNotWaitForTheProxyThread) {
    EDBS_Start();
    // All four phases run but the start step does not, so there is no proxy thread to end.
    for (int phase = 0; phase < 4; ++phase) SF_SysDirector_Initialize(phase);
    int stop = -2, finalize = -2;
    Exit(&stop, &finalize);
    EXPECT_EQ(stop, 0);
    EXPECT_EQ(finalize, 0);
    // The support library was already started in phase 1, so it has to be stopped although the
    // start step never ran.
    EXPECT_TRUE(InOrder(EngineTrace_Get(), {"stop", "EngineSupport_Stop", "teardown", "MapDataAccess_Term"}));
}

// A failed guidance shutdown is reported, but the proxy thread and the engines
// are stopped all the same before the teardown frees what they use.
TEST_F(Director, FailedGuidanceShutdownStillStopsThreadAndEngines) {
    Boot();
    ASSERT_TRUE(ProxyThreadRegistered(1));
    // A course and a running drive make the guidance shutdown reach MM_DS_Stop, which is set to
    // fail just below.
    ASSERT_EQ(TPD_PutCourseID(7), 0);
    DSP_SetRunning(1);
    MM_Test_FailDSStop(1);

    // Calls the two steps directly instead of through Exit, so the state between them can be
    // checked: the thread must be gone before the teardown begins.
    EngineTrace_Record("stop");
    // The -1 carries the failed shutdown to the caller, while the trace shows that the later stops
    // were made all the same.
    EXPECT_EQ(SF_SysDirector_Stop(), -1);
    EXPECT_EQ(VKL_Test_Module_IsRegistered("SF_ProxyThread"), 0);
    EXPECT_TRUE(InOrder(EngineTrace_Get(), {"stop", "MM_DS_Stop", "MM_Stop", "UG_Stop", "EngineSupport_Stop",
                                            "SoundManager_Stop", "MapDataAccess_Stop"}));
    EXPECT_EQ(SF_SysDirector_Finalize(), 0);
    for (const char* name : kServiceAllocators) EXPECT_EQ(VKL_Allocator_BytesInUse(name), 0u) << name;
}

// A drive running at exit takes the engine's simulation mode with it; without a drive the exit
// leaves the mode as it is.
TEST_F(Director, ExitDuringADriveSwitchesTheSimulationModeOff) {
    Boot();
    ASSERT_EQ(TPD_PutCourseID(7), 0);
    // The drive is the one difference between the two rounds: with it the mode must read 0 after
    // the shutdown, without it the mode must still read 1.
    for (const bool driving : {true, false}) {
        DSP_SetRunning(driving ? 1 : 0);
        // Switched on anew in each round, as the first round is expected to leave it off.
        ASSERT_EQ(DSP_SimModeOn(), 0);
        SF_SysDirector_ShutdownGuidance();   // course 7 is no stored course: the result says so
        int32_t clock[4] = {};
        // The fourth value of the engine's clock record, clock[3], holds the simulation mode.
        ASSERT_EQ(MM_Diag_Clock(clock, 0, 0, 0), 0);
        EXPECT_EQ(clock[3], driving ? 0 : 1) << "simulation mode after an exit, driving " << driving;
        EXPECT_EQ(MM_DS_GetState(), MM_DS_IDLE);
    }
    // The round without a drive leaves the mode on, so it is switched off here and does not carry
    // over into later tests.
    DSP_SetRunning(0);
    EXPECT_EQ(DSP_SimModeOff(), 0);
}

TEST_F(Director, GuidanceShutdownWaitsForTheCommonLock) {
    Boot();
    // The first promise tells that the lock is taken, the second lets the holder give it up.
    // Without waiting for the first, the shutdown could get the lock before the holder, and the
    // test would show nothing.
    std::promise<void> held, release;
    std::thread holder([&] {
        SF_Common_Lock();
        held.set_value();
        release.get_future().wait();
        SF_Common_Unlock();
    });
    held.get_future().wait();
    // The async policy is needed: a deferred call would not run until get(), and wait_for would
    // answer deferred instead of timeout.
    auto shutdown = std::async(std::launch::async, [] { return SF_SysDirector_ShutdownGuidance(); });
    // Still unfinished after 100 ms means that the shutdown is blocked on the lock. Once the lock
    // is free, it has up to 10 s to finish.
    EXPECT_EQ(shutdown.wait_for(100ms), std::future_status::timeout);
    release.set_value();
    ASSERT_EQ(shutdown.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(shutdown.get(), 0);   // no course: nothing to stop
    holder.join();
}

TEST_F(Director, UnknownPhaseDoesNothing) {
    // Numbers just outside 0 to 3 give 0, the same as a phase that went well, so the empty trace
    // and the missing allocator are what show that nothing ran.
    EXPECT_EQ(SF_SysDirector_Initialize(4), 0);
    EXPECT_EQ(SF_SysDirector_Initialize(-1), 0);
    EXPECT_TRUE(EngineTrace_Get().empty());
    EXPECT_EQ(SF_Common_GetAllocator(SF_ALLOC_SYS), nullptr);
}

// The database cannot open when the card's folder name does not fit its path
// buffer; the error report (a plain file there) still takes the line.
TEST_F(Director, FailedDatabaseStartIsTracedAndReported) {
    // Each round adds a slash and 200 letters until the path has at least 1100 characters. Each
    // folder name stays below the usual limit of 255 for a single name, so the folders can be
    // created although the whole path is too long for the database.
    std::string card = card_;
    while (card.size() < 1100) card += "/" + std::string(200, 'c');
    std::filesystem::create_directories(card);
    setenv("NAVI_CARD", card.c_str(), 1);
    // Tries first whether the database really fails here. If it opens, it has to be stopped and
    // finalized again before the test is skipped.
    if (EDBS_StartService() == 0) {
        EDBS_Stop();
        EDBS_Finalize();
        GTEST_SKIP() << "the database opens even on this card";
    }
    EDBS_Start();
    EXPECT_NE(Debug().find("EDBS_Start Failure!"), std::string::npos);
    std::ifstream in(card + "/ErrorReport.txt");
    std::stringstream report;
    report << in.rdbuf();
    EXPECT_NE(report.str().find("EDBS_Start Failure!"), std::string::npos) << report.str();
    // The environment belongs to the whole process, so the card's usual folder is put back.
    setenv("NAVI_CARD", card_.c_str(), 1);
}

TEST_F(Director, SuspendAndResumeTakeTheServicesDownAndUpAgain) {
    Boot();
    ASSERT_TRUE(ProxyThreadRegistered(1));
    // The boot has already left calls such as SoundManager_Init(1) in the trace, and the marker
    // keeps them from being taken for those of the resume.
    EngineTrace_Record("suspend");
    ASSERT_EQ(SF_SysDirector_Suspend(), 0);
    EXPECT_EQ(SF_SysDirector_IsSuspended(), 1);
    EXPECT_EQ(VKL_Test_Module_IsRegistered("SF_ProxyThread"), 0);
    // Suspending gives up the allocators just as an exit does, so the resume has to create them
    // again.
    EXPECT_EQ(SF_Common_GetAllocator(SF_ALLOC_SYS), nullptr);

    EngineTrace_Record("resume");
    ASSERT_EQ(SF_SysDirector_Resume(), 0);
    EXPECT_EQ(SF_SysDirector_IsSuspended(), 0);
    EXPECT_EQ(SF_SysDirector_IsStarted(), 1);
    EXPECT_TRUE(ProxyThreadRegistered(1));
    // The count stays at the boot's one event: the resume makes itself known by event 298 instead.
    EXPECT_EQ(g_startDoneEvents, 1);
    EXPECT_TRUE(InOrder(EngineTrace_Get(), {"suspend", "UG_Stop", "SoundManager_Stop", "SoundManager_Term",
                                            "resume", "SoundManager_Init(1)", "SoundManager_Start", "UG_Start",
                                            "model 298"}));
    EXPECT_FALSE(InOrder(EngineTrace_Get(), {"suspend", "MM_Stop"}));   // map matching stays up
}

TEST_F(Director, MapDataVersion) {
    char buffer[SF_MAPDATA_VERSION_SIZE];
    // Filled with x, so a byte that was not written shows. The last byte has to be 0, which means
    // that the call writes the buffer to its very end and not only the text.
    memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(PIF_GetMapDataVersion(nullptr), -1);
    ASSERT_EQ(PIF_GetMapDataVersion(buffer), 0);
    EXPECT_STREQ(buffer, "DEMO[2026.12]");
    EXPECT_EQ(buffer[sizeof buffer - 1], '\0');

    MapDataAccess_Test_FailVersion(1);
    memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(PIF_GetMapDataVersion(buffer), -1);
    EXPECT_EQ(buffer[0], 'x');   // untouched
    MapDataAccess_Test_FailVersion(0);
}

// The pass-throughs that no screen uses yet reach their libraries with their arguments; the
// map data's query fills the caller's record and refuses a null one.
TEST_F(Director, SoundRequestAndMapDataQueryAndRequestReachTheirLibraries) {
    EXPECT_EQ(PIF_SoundManagerRequest(3, 7), 0);
    EXPECT_EQ(PIF_MapDataRequest(5), 0);
    // The whole trace can be compared because this test does not boot, so nothing but these two
    // calls is in it.
    EXPECT_EQ(EngineTrace_Get(), (std::vector<std::string>{"SoundManager_Request(3,7)", "MapDataAccess_Request(5,0,0,0)"}));

    uint8_t record[SF_MAPDATA_INFO_SIZE];
    memset(record, 'x', sizeof record);
    ASSERT_EQ(PIF_MapDataQuery(record), 0);
    EXPECT_STREQ(reinterpret_cast<const char*>(record), "DEMO[2026.12]");
    int32_t kind = -1;
    // The kind lies at a byte offset inside a raw record, so it is copied out and not read through
    // a cast pointer, which could break alignment and aliasing rules.
    memcpy(&kind, record + MAPDATAACCESS_INFO_KIND, sizeof kind);
    EXPECT_EQ(kind, MapDataAccess_GetDataMode());
    EXPECT_EQ(record[sizeof record - 1], 0);
    EXPECT_EQ(EngineTrace_Get("MapDataAccess_QueryInfo"), (std::vector<std::string>{"MapDataAccess_QueryInfo(64)"}));

    // The hook's counter keeps running, so the null call is measured by the difference of one.
    const uint32_t asserts = VKL_Fenrik_AssertHookCount();
    EXPECT_EQ(PIF_MapDataQuery(nullptr), -1);
    EXPECT_EQ(VKL_Fenrik_AssertHookCount(), asserts + 1);
    EXPECT_NE(Debug().find("assert failure"), std::string::npos);
    MapDataAccess_Test_FailVersion(1);
    EXPECT_EQ(PIF_MapDataQuery(record), -1);
    MapDataAccess_Test_FailVersion(0);
}

// The version text and the engine's blocks and flag go into the engine database whole.
TEST_F(Director, MapDataVersionEngineParametersAndFlagAreStored) {
    Boot();
    ASSERT_EQ(SF_StoreMapDataVersion(), 0);
    char stored[EDBS_MAPDATA_VERSION_SIZE] = {};
    ASSERT_EQ(EDBS_LoadMapDataVersion(stored, sizeof stored), EDBS_OK);
    EXPECT_STREQ(stored, "DEMO[2026.12]");
    MapDataAccess_Test_FailVersion(1);
    EXPECT_EQ(SF_StoreMapDataVersion(), -1);
    MapDataAccess_Test_FailVersion(0);

    // The exact size for each kind from 0 to 3. The largest is 1800, so one pair of buffers serves
    // all four. They start out different, 7 and 1, so the first block read back cannot match
    // without a copy.
    const uint32_t sizes[] = {480, 480, 1800, 1792};
    std::vector<uint8_t> block(1800, 7), read(1800, 1);
    for (int32_t kind = 0; kind < 4; ++kind) {
        SCOPED_TRACE(kind);
        ASSERT_EQ(PIF_SetEngineParams(kind, block.data(), sizes[kind]), 0);
        ASSERT_EQ(PIF_GetEngineParams(kind, read.data(), sizes[kind]), 0);
        EXPECT_TRUE(std::equal(read.begin(), read.begin() + sizes[kind], block.begin()));
        EXPECT_EQ(PIF_SetEngineParams(kind, block.data(), sizes[kind] - 1), -1);   // a cut block is refused
    }
    // The number just past the last kind, with a size that kinds 0 and 1 accept, so the kind is
    // the reason for the refusal.
    EXPECT_EQ(PIF_SetEngineParams(4, block.data(), 480), -1);
    EXPECT_EQ(PIF_GetEngineParams(0, nullptr, 480), -1);
    // The blocks held sevens until now, and so does the read buffer, so the zeros below have to
    // come from the reset and be copied out.
    ASSERT_EQ(PIF_SetEngineParamsDefault(), 0);
    for (int32_t kind = 0; kind < 4; ++kind) {
        ASSERT_EQ(PIF_GetEngineParams(kind, read.data(), sizes[kind]), 0);
        EXPECT_TRUE(std::all_of(read.begin(), read.begin() + sizes[kind], [](uint8_t b) { return b == 0; })) << kind;
    }

    int32_t flag = -1;
    ASSERT_EQ(PIF_GetEngineFlag(&flag), 0);
    EXPECT_EQ(flag, 1);   // on until switched off
    ASSERT_EQ(PIF_SetEngineFlag(0), 0);
    ASSERT_EQ(PIF_GetEngineFlag(&flag), 0);
    EXPECT_EQ(flag, 0);
    // Only 0 and 1 are flag values; 2 is refused and not taken as on.
    EXPECT_EQ(PIF_SetEngineFlag(2), -1);
    EXPECT_EQ(PIF_GetEngineFlag(nullptr), -1);
}

}  // namespace
