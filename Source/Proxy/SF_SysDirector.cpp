/*
 * Brings the whole service layer up and down, in order. SF_SysDirector_Initialize runs in phases 0
 * to 3, and SF_SysDirector_Start then works through a table of start steps; SF_SysDirector_Stop
 * and SF_SysDirector_Finalize undo this. Suspend takes down all but map matching and the engines
 * other than sound, and Resume builds the rest again. The shell's suspended flag links these
 * paths: while it is set, Stop and Finalize deal only with what Suspend left. The last part holds
 * small operations for map data, engine parameters and sound.
 */
#include "Source/Proxy/SF_SysDirector.h"

#include <cstring>
#include <vector>

#include "Source/ISProxy/SearchProxy/SearchProxy.h"
#include "Source/ISProxy/UserDataProxy.h"
#include "Source/ISProxy/ViewProxy/ViewProxy.h"
#include "Source/Library/SF_Assert.h"
#include "Source/Library/SF_Save.h"
#include "Source/Proxy/SF_Common.h"
#include "Source/Proxy/SF_ModuleGroup.h"
#include "Source/Proxy/SF_ProxyThread.h"
#include "Source/Proxy/Search.h"
#include "Source/Proxy/TravelPlan.h"
#include "Source/Proxy/UserAsisit.h"
#include "Source/Proxy/UserGuide.h"
#include "Source/TGProxy/MMProxy/DSProxy.h"
#include "Source/TGProxy/MMProxy/MMSetting.h"
#include "Source/TGProxy/TPProxy/RCProxy.h"
#include "Source/TGProxy/TPProxy/TPData.h"
#include "Source/TGProxy/UGProxy/GCProxy.h"
#include "Source/TGProxy/UGProxy/UGData.h"
#include "platform/edbs/EDBS.h"
#include "platform/engines/MapDataAccess.h"
#include "platform/engines/SoundManager.h"
#include "platform/vkl/VKL.h"
#include "shell/ShellState.h"

namespace {

constexpr int32_t kModuleMode = 1;
constexpr uint32_t kModelEventValue = 256;
constexpr int32_t kCalcRunning = 1;
constexpr int32_t kDefaultSimulatorSpeed = 1;
constexpr int32_t kTransientPool = 1;

// Set once this director has let the proxy thread run: only a running thread can
// answer a stop request, so only then does the stop wait for it.
bool s_threadRunning = false;

int StartProxyThread() {
    const int result = SF_PT_Start();
    if (result == 0) s_threadRunning = true;
    return result;
}

// Does nothing when the thread was not started or is already stopped. Clearing the flag lets a
// later resume start afresh.
void StopProxyThread() {
    if (!s_threadRunning) return;
    SF_PT_Stop();
    s_threadRunning = false;
}

void DestroyProxyThread() {
    SF_PT_Destroy();
    s_threadRunning = false;
}

// The lock and the allocators come first because the later modules rely on them. A failure there
// is remembered while the remaining steps still run.
int Phase0() {
    int result = 0;
    if (SF_Common_Initialize() != 0) {
        SF_ASSERT_FAIL();
        result = -1;
    }
    if (SF_PT_Create() != 0) {
        SF_ASSERT_FAIL();
        result = -1;
    }
    // The engine calls for initializing and starting report success as 1, while those for stopping
    // and terminating report it as 0. Mixing up the two would turn success into failure.
    if (ServerMain_InitEngines() != 1) {
        SF_ASSERT_FAIL();
        return -1;
    }
    return result;
}

int Phase1() {
    if (ServerMain_StartEngines() != 1) {
        SF_ASSERT_FAIL();
        return -1;
    }
    return 0;
}

// Every module is initialized even after one has failed, so each failure leaves its own assertion
// trace; the phase still returns -1.
int Phase2() {
    int result = 0;
    if (SF_SysGroup_Initialize(kModuleMode) != 0) {
        SF_ASSERT_FAIL();
        result = -1;
    }
    if (SF_MMGroup_Initialize(kModuleMode) != 0) {
        SF_ASSERT_FAIL();
        result = -1;
    }
    if (ISP_VIEW_Initialize(kModuleMode) != ISP_VIEW_OK) {
        SF_ASSERT_FAIL();
        result = -1;
    }
    if (UDP_Initialize() != 0) {
        SF_ASSERT_FAIL();
        result = -1;
    }
    if (SP_Initialize(kModuleMode) != 0) {
        SF_ASSERT_FAIL();
        result = -1;
    }
    return result;
}

int Phase3() {
    int result = 0;
    if (SF_TPGroup_Initialize(kModuleMode) != 0) {
        SF_ASSERT_FAIL();
        result = -1;
    }
    if (SF_UGGroup_Initialize(kModuleMode) != 0) {
        SF_ASSERT_FAIL();
        result = -1;
    }
    // Comes after the travel-planning and guidance groups, because it restores the backed-up
    // course as the current one and so needs route calculation in place.
    if (SF_SAVE_Initialize() != 0) {
        SF_ASSERT_FAIL();
        return -1;
    }
    return result;
}

// Each step carries its own success value, since the view proxy reports ISP_VIEW_OK where the
// others return 0.
struct StartStep {
    const char* name;
    int (*run)();
    int success;
};

// The order matters: the proxy thread and the modules are started before the handlers that serve
// them are registered. Handlers can be added while the thread runs because the handler table has
// its own lock.
const StartStep kStartSteps[] = {
    {"SF_PT_Start", StartProxyThread, 0},
    {"SF_SysGroup_Start", SF_SysGroup_Start, 0},
    {"SF_MMGroup_Start", SF_MMGroup_Start, 0},
    {"ISP_VIEW_Start", ISP_VIEW_Start, ISP_VIEW_OK},
    {"UDP_Start", UDP_Start, 0},
    {"SP_Start", SP_Start, 0},
    {"SF_TPGroup_Start", SF_TPGroup_Start, 0},
    {"SF_UGGroup_Start", SF_UGGroup_Start, 0},
    {"SF_UA_RegisterHandlers", SF_UA_RegisterHandlers, 0},
    {"ISP_VIEW_OnSysStart", ISP_VIEW_OnSysStart, ISP_VIEW_OK},
    {"TP_Proxy_Initialize", TP_Proxy_Initialize, 0},
    {"proxy_SRH_Register", proxy_SRH_Register, 0},
    {"TP_Proxy_Start", TP_Proxy_Start, 0},
    {"SF_UG_RegisterHandlers", SF_UG_RegisterHandlers, 0},
};

// Runs the start step's steps up to the first failure. A failure also goes to the
// error report: the boot screen does not look at the result, and without model
// event 257 it would otherwise wait with nothing on record.
int RunStartSteps() {
    for (const StartStep& step : kStartSteps) {
        if (step.run() == step.success) continue;
        SF_ASSERT_FAIL();
        VKL_Error_Report_Write_SrcFile(__FILE__, __LINE__, SF_REPORT_CATEGORY, SF_REPORT_LEVEL,
                                       "[SF]: service start failed at %s, services not started\n", step.name);
        return -1;
    }
    return 0;
}

// Stop steps from the proxy thread to the guidance handler. The thread goes
// first so that no handler runs while the handlers are being removed.
void StopThreadAndHandlers() {
    // Waits until the thread has left its loop, so a handler already running is finished before
    // the removals below begin.
    StopProxyThread();
    SF_UA_UnregisterHandlers();
    ISP_VIEW_OnSysStop();
    TP_Proxy_Finalize();
    proxy_SRH_Unregister();
    TP_Proxy_Stop();
    SF_UG_UnregisterHandlers();
}

// The module stops that follow the map-matching group's.
void StopModulesAfterMapMatching() {
    ISP_VIEW_Stop();
    SF_UGGroup_Stop();
    SF_TPGroup_Stop();
    UDP_Stop();
    SP_Stop();
}

// The module teardowns that follow the map-matching group's.
void FinalizeModulesAfterMapMatching() {
    ISP_VIEW_UnInitialize();
    UDP_Finalize();
    SP_UnInitialize();
    SF_TPGroup_Finalize();
    SF_UGGroup_Finalize();
    SF_SAVE_Finalize();
}

// Expects the caller to hold "C_SF_COMMON". It ends calculation, then guidance, then the
// simulator, and goes on after most failures so that one module's refusal does not leave the
// others running.
int ShutdownGuidanceLocked() {
    int result = 0;
    CourseID course = -1;
    TPD_GetCourseID(&course);
    VKL_Fenrik_DebugPrintf("[UG]-[SF]:系统退出前恢复路线取得的CourseID：[%d]\n", course);
    // Without a course there is nothing to stop, and that counts as success.
    if (course == -1) return 0;

    int32_t status = 0;
    if (RCP_GetCalcStatus(course, &status) != 0) {
        SF_ASSERT_FAIL();
        result = -1;
    } else if (status == kCalcRunning) {
        // Only a calculation still running is stopped; any other status needs no action.
        if (RCP_StopCalculate(course) != 0) {
            SF_ASSERT_FAIL();
            result = -1;
        }
        VKL_Fenrik_DebugPrintf("[UG]-[SF]:停止路线计算的CourseID为：[%d]\n", course);
    }

    // Any status other than 0 counts as guidance in progress.
    if (UGD_GetGuideStatus() != 0) {
        VKL_Fenrik_DebugPrintf("[UG]-[SF]:系统退出：GCP_StopGuide[%d]\n", course);
        if (GCP_StopGuide(course) != 0) {
            SF_ASSERT_FAIL();
            result = -1;
        }
    }

    // The remaining steps concern the simulator alone, so without a drive the result gathered so
    // far is final.
    if (!DSP_IsRunning()) return result;
    // A paused drive needs no step of its own: the engine's stop ends it as it ends a moving one.
    if (DSP_StopDrivingSimulator(course) != 0) {
        SF_ASSERT_FAIL();
        result = -1;
    }
    // The program ends: the engine's simulation mode goes off with the drive, whoever turned it on.
    if (DSP_SimModeOff() != 0) {
        SF_ASSERT_FAIL();
        result = -1;
    }
    // Puts the stored simulator speed back to its default after the drive has ended.
    if (MMS_SetDSSpeed(kDefaultSimulatorSpeed) != 0) {
        SF_ASSERT_FAIL();
        return -1;
    }
    VKL_Fenrik_DebugPrintf("[UG]-[SF]:DS情况下，退出系统，停止DS\n");
    return result;
}

}  // namespace

// The caller runs phases 0, 1, 2 and 3 in turn; any other number is accepted and does nothing.
int SF_SysDirector_Initialize(int32_t phase) {
    switch (phase) {
        case 0: return Phase0();
        case 1: return Phase1();
        case 2: return Phase2();
        case 3: return Phase3();
        default: return 0;
    }
}

int SF_SysDirector_Start(void) {
    // When a step fails, neither the model event is fired nor the started flag set, so the shell
    // goes on seeing the services as not started.
    if (RunStartSteps() != 0) return -1;
    UIFW_fireModelEvent(ME_SF_START_DONE, 0, kModelEventValue);
    Shell_SetServicesStarted(1);
    return 0;
}

int SF_SysDirector_ClearStarted(void) {
    Shell_SetServicesStarted(0);
    return 0;
}

int SF_SysDirector_IsStarted(void) { return Shell_GetServicesStarted(); }
int SF_SysDirector_IsSuspended(void) { return Shell_GetServicesSuspended(); }

int SF_SysDirector_ShutdownGuidance(void) {
    // The proxy thread still runs: keep its arrival and result handlers out meanwhile.
    SF_Common_Lock();
    const int result = ShutdownGuidanceLocked();
    SF_Common_Unlock();
    return result;
}

int SF_SysDirector_Stop(void) {
    // After a suspend the proxy thread, the handlers and the other modules are already gone, so
    // only the map-matching group and the reduced set of engines remain to be stopped.
    if (Shell_GetServicesSuspended()) {
        SF_MMGroup_Stop();
        if (ServerMain_StopEnginesReduced() != 0) {
            SF_ASSERT_FAIL();
            return -1;
        }
        return 0;
    }
    // A failed guidance shutdown still stops everything below: the teardown that
    // follows frees what a running thread or engine would go on using.
    int result = 0;
    if (SF_SysDirector_ShutdownGuidance() != 0) {
        SF_ASSERT_FAIL();
        result = -1;
    }
    StopThreadAndHandlers();
    // Map matching stops only after the proxy thread has, so no handler can still call into it.
    SF_MMGroup_Stop();
    StopModulesAfterMapMatching();
    if (ServerMain_StopEngines() != 0) {
        SF_ASSERT_FAIL();
        return -1;
    }
    // An earlier guidance failure takes precedence over this result, so it is not hidden by a
    // clean group stop.
    const int groupResult = SF_SysGroup_Stop();
    return result != 0 ? result : groupResult;
}

int SF_SysDirector_Finalize(void) {
    if (Shell_GetServicesSuspended()) {
        SF_MMGroup_Finalize();
        if (ServerMain_TermEnginesReduced() != 0) {
            SF_ASSERT_FAIL();
            return -1;
        }
        return 0;
    }
    // Destroyed first because its handlers use the modules torn down below; a thread still running
    // is stopped on the way.
    DestroyProxyThread();
    SF_SysGroup_Finalize();
    SF_MMGroup_Finalize();
    FinalizeModulesAfterMapMatching();
    if (ServerMain_TermEngines() != 0) {
        SF_ASSERT_FAIL();
        return -1;
    }
    // The common lock and the allocators go last, since the modules above may use them until their
    // own teardown.
    return SF_Common_Finalize();
}

int SF_SysDirector_Suspend(void) {
    // Unlike in SF_SysDirector_Stop, a failure here ends the operation: the proxy thread and the
    // modules are still up, and the suspended flag stays unset.
    if (SF_SysDirector_ShutdownGuidance() != 0) {
        SF_ASSERT_FAIL();
        return -1;
    }
    // From here on this is the stop and teardown sequence without the map-matching group and
    // without the engines, apart from sound.
    StopThreadAndHandlers();
    StopModulesAfterMapMatching();
    SF_SysGroup_Stop();
    DestroyProxyThread();
    SF_SysGroup_Finalize();
    FinalizeModulesAfterMapMatching();
    SF_Common_Finalize();
    if (ServerMain_StopSound() != 0) {
        SF_ASSERT_FAIL();
        return -1;
    }
    // The pool is given back only after the modules and the service allocators have been deleted.
    VKL_Reclaim_Toplevel_Allocator(kTransientPool);
    // Set last, so the reduced paths in Stop and Finalize apply only once the suspend has gone all
    // the way through.
    Shell_SetServicesSuspended(1);
    return 0;
}

int SF_SysDirector_Resume(void) {
    // Must come before anything is created, as the counterpart of the reclaim at the end of the
    // suspend.
    VKL_Restore_Toplevel_Allocator(kTransientPool);
    // Runs what phases 0, 2 and 3 do, with sound in place of the engines and without the
    // map-matching group, which was never torn down. The chain stops at the first failure, whereas
    // the phases carry on.
    if (SF_Common_Initialize() != 0 || SF_PT_Create() != 0 || ServerMain_StartSound() != 0 ||
        SF_SysGroup_Initialize(kModuleMode) != 0 || ISP_VIEW_Initialize(kModuleMode) != ISP_VIEW_OK ||
        UDP_Initialize() != 0 || SP_Initialize(kModuleMode) != 0 || SF_TPGroup_Initialize(kModuleMode) != 0 ||
        SF_UGGroup_Initialize(kModuleMode) != 0 || SF_SAVE_Initialize() != 0) {
        SF_ASSERT_FAIL();
        return -1;
    }
    if (RunStartSteps() != 0) return -1;
    UIFW_fireModelEvent(ME_SF_RESUME_DONE, 0, kModelEventValue);
    Shell_SetServicesStarted(1);
    // Cleared only after every step has succeeded; after a failed resume the flag stays set, so
    // Stop and Finalize still take the reduced path.
    Shell_SetServicesSuspended(0);
    return 0;
}

int SF_GetMapDataVersion(char* buffer) {
    if (!buffer) return -1;
    char version[SF_MAPDATA_VERSION_SIZE];
    // Read into a local array first, so the caller's buffer stays untouched when the query fails.
    // The buffer must hold SF_MAPDATA_VERSION_SIZE bytes, because the whole array is copied.
    if (MapDataAccess_GetVersion(version, sizeof version) != 0) return -1;
    memcpy(buffer, version, sizeof version);
    return 0;
}

int PIF_GetMapDataVersion(char* buffer) {
    SF_TraceIn(0x0101);
    // Null is handled without an early return, so the out marker always follows the in marker.
    const int result = buffer ? SF_GetMapDataVersion(buffer) : -1;
    SF_TraceOut(0x0101);
    return result;
}

int SF_StoreMapDataVersion(void) {
    char version[SF_MAPDATA_VERSION_SIZE];
    if (SF_GetMapDataVersion(version) != 0) return -1;
    // Stores the full fixed-size array and turns the database's own success code into 0 or -1.
    return EDBS_StoreMapDataVersion(version, sizeof version) == EDBS_OK ? 0 : -1;
}

int PIF_SetEngineParams(int32_t kind, const void* buffer, uint32_t size) {
    return EDBS_SetEngineParam(kind, buffer, size) == EDBS_OK ? 0 : -1;
}

int PIF_GetEngineParams(int32_t kind, void* buffer, uint32_t size) {
    return EDBS_GetEngineParam(kind, buffer, size) == EDBS_OK ? 0 : -1;
}

int PIF_SetEngineParamsDefault(void) {
    // One size per parameter kind, indexed by the kind. The zero buffer must be as long as the
    // largest of them, 1800 for kind 2; a bigger size added here would read past its end.
    static const uint32_t kSizes[] = {480, 480, 1800, 1792};
    std::vector<uint8_t> zero(1800, 0);
    int result = 0;
    // A kind that cannot be written does not keep the remaining ones from being reset; the result
    // is -1 if at least one failed.
    for (int32_t kind = 0; kind < 4; ++kind)
        if (EDBS_SetEngineParam(kind, zero.data(), kSizes[kind]) != EDBS_OK) result = -1;
    return result;
}

// The same flag as the travel-plan interface's flag value.
int PIF_GetEngineFlag(int32_t* value) { return PIF_GetEngineFlagValue(value); }
int PIF_SetEngineFlag(int32_t value) { return PIF_SetEngineFlagValue(value); }

int SF_PlayWave(const char* soundFile, int32_t flag, int32_t value) {
    // The sound manager's result is not passed on, so the 0 below means only that the request was
    // made.
    SoundManager_PlayWave(soundFile, flag, value);
    return 0;
}

int PIF_SoundCall6(void) {
    SF_TraceIn(0x0103);
    SoundManager_Call6(1);
    SF_TraceOut(0x0103);
    return 0;
}

int PIF_PlayWave(const char* soundFile, int32_t flag, int32_t value) {
    SF_TraceIn(0x0102);
    const int result = SF_PlayWave(soundFile, flag, value);
    SF_TraceOut(0x0102);
    return result;
}

int SF_SoundRequest(int32_t request, int32_t value) {
    SoundManager_Request(request, value);
    return 0;
}

int PIF_SoundManagerRequest(int32_t request, int32_t value) {
    SF_TraceIn(0x0104);
    const int result = SF_SoundRequest(request, value);
    SF_TraceOut(0x0104);
    return result;
}

int SF_MapDataQuery(void* handle) {
    if (!handle) {
        SF_ASSERT_FAIL();
        return -1;
    }
    // Only a negative value is a failure: 0 and positive results both become 0. The handle must
    // point to something the query can treat as SF_MAPDATA_INFO_SIZE long.
    return MapDataAccess_QueryInfo(handle, SF_MAPDATA_INFO_SIZE) < 0 ? -1 : 0;
}

int PIF_MapDataQuery(void* handle) {
    SF_TraceIn(0x0105);
    const int result = SF_MapDataQuery(handle);
    SF_TraceOut(0x0105);
    return result;
}

int PIF_MapDataRequest(int32_t value) {
    SF_TraceIn(0x0106);
    // The same sign rule as in SF_MapDataQuery; the three further arguments are always 0 here.
    const int result = MapDataAccess_Request(value, 0, 0, 0) < 0 ? -1 : 0;
    SF_TraceOut(0x0106);
    return result;
}
