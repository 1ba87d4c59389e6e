/*
 * Drives the map-matching engine's lifecycle and its driving simulator, and keeps the simulator's
 * state in file statics that several threads may use. Accessors reach those statics through
 * Locked, while engine and database calls are made outside the lock. DSP_Initialize has to run
 * first, since it creates the lock and resets the state; DSP_Finalize undoes this. Speed levels
 * are kept by the MMS settings, and engine notices come in through the DSP_On handlers, which pass
 * them on as requests or model events.
 */
#include "Source/TGProxy/MMProxy/DSProxy.h"

#include <cstring>

#include "Source/Library/SF_Assert.h"
#include "Source/Library/SF_Library.h"
#include "Source/Proxy/SF_PifScope.h"
#include "Source/Proxy/SF_ProxyThread.h"
#include "Source/TGProxy/MMProxy/MMSetting.h"
#include "Source/TGProxy/UGProxy/GCProxy.h"
#include "platform/edbs/EDBS.h"
#include "platform/engines/MM.h"
#include "platform/engines/MapDataAccess.h"
#include "platform/engines/UG.h"
#include "platform/vkl/VKL.h"

namespace {

const uint32_t kRequestCourseEnd = 15;
const int32_t kEngineFlagDataMode = 3;   // the data kind whose engine flag the simulator switches
// Levels 1..6 become 30..180 engine units, which fits the int16_t that the engine call takes.
const int16_t kSpeedUnitsPerLevel = 30;

VKL_FenrikLock s_lock = nullptr;
uint32_t s_state = DSP_STATE_NEVER_STARTED;
uint8_t s_running = 0;
uint8_t s_offRoad = 0;
uint8_t s_courseEnd = 0;
uint8_t s_simMode = 0;
uint8_t s_flagHeld = 0;   // the simulator switched the engine-database flag off

// One field access under "C_SF_DSP"; before the lock exists (or after it is gone) the
// director runs alone.
template <typename T, typename F>
T Locked(F access) {
    // The access functions passed in touch only the statics and never call Locked again, so a
    // thread does not take the lock twice. Keep database and engine calls out of them too, as the
    // lock is meant to be the innermost one.
    if (s_lock) VKL_Fenrik_Lock_Acquire(s_lock);
    T value = access();
    if (s_lock) VKL_Fenrik_Lock_Release(s_lock);
    return value;
}

// Takes no lock itself; both callers run it inside Locked.
void ResetState() {
    s_state = DSP_STATE_NEVER_STARTED;
    s_running = s_offRoad = s_courseEnd = s_simMode = s_flagHeld = 0;
}

// A drive switches the engine-database flag off and its stop switches it on again. Only a
// drive ever switches it off, so a flag found off before any drive ran was left off by a
// process that ended during a drive: it is switched on again.
void RestoreEngineFlag() {
    // Other data modes leave the flag alone, so the database is not even read for them.
    if (MapDataAccess_GetDataMode() != kEngineFlagDataMode) return;
    int32_t flag = 1;
    // The conditions run left to right: the write happens only after a successful read that gave
    // 0, and the check trips only when that write fails. An unreadable flag is left as it is.
    if (EDBS_GetEngineFlag(&flag) == EDBS_OK && flag == 0 && EDBS_SetEngineFlag(1) != EDBS_OK) SF_ASSERT_FAIL();
}

}  // namespace

// ---- Lifecycle ----------------------------------------------------------------------------------

int SF_DSProxy_Initialize(int32_t mode) { return DSP_Initialize(mode); }
int SF_DSProxy_Start(void) { return DSP_Start(); }
int SF_DSProxy_Stop(void) { return DSP_Stop(); }
int SF_DSProxy_Finalize(void) { return DSP_Finalize(); }

int DSP_Initialize(int32_t mode) {
    // A repeated initialization keeps the existing lock. If creation fails, the module goes on
    // with a null lock and Locked then runs its accesses unguarded.
    if (!s_lock && VKL_Fenrik_Lock_Create(&s_lock, "C_SF_DSP") != 0) {
        SF_ASSERT_FAIL();
        s_lock = nullptr;
    }
    Locked<int>([] {
        ResetState();
        return 0;
    });
    // Runs before MM_Initialize, so the flag is already back on when the engine comes up.
    RestoreEngineFlag();
    // Preset so that the engine gets a defined mode even if the conversion writes nothing.
    uint32_t engineMode = 1;
    SF_LIB_ConvMatchingMode(static_cast<uint32_t>(mode), &engineMode);
    if (MM_Initialize(static_cast<int32_t>(engineMode)) != 0) {
        SF_ASSERT_FAIL();
        return -1;
    }
    return 0;
}

int DSP_Start(void) { return MM_Start() == 0 ? 0 : -1; }
int DSP_Stop(void) { return MM_Stop() == 0 ? 0 : -1; }

int DSP_Finalize(void) {
    // Reads the held mark and clears the state in one locked step; ResetState would otherwise wipe
    // the mark before it could be used below.
    const uint8_t held = Locked<uint8_t>([] {
        const uint8_t h = s_flagHeld;
        ResetState();
        return h;
    });
    if (held && EDBS_SetEngineFlag(1) != EDBS_OK) SF_ASSERT_FAIL();
    // Destroyed only after the last Locked call of this function. With the pointer null again,
    // later accesses run without a lock and a new DSP_Initialize creates a fresh one.
    if (s_lock) VKL_Fenrik_Lock_Destroy(s_lock);
    s_lock = nullptr;
    return MM_Finalize() == 0 ? 0 : -1;
}

// ---- Engine steps ---------------------------------------------------------------------------------

int DSP_StartDrivingSimulator(CourseID course) {
    // Cleared before the engine starts, so that an end reported by the new drive cannot be wiped
    // and the end of the previous drive is not taken for it.
    DSP_SetCourseEnd(0);
    UG_SetSimulationMode(1);
    return MM_DS_Start(course) == 0 ? 0 : -1;
}

int DSP_StopDrivingSimulator(CourseID course) {
    const int ret = MM_DS_Stop() == 0 ? 0 : -1;
    // Simulation mode is left and the reroute flag set even when the engine refuses to stop; the
    // result still reports that refusal.
    UG_SetSimulationMode(0);
    GCP_SetRerouteFlag(course, 1);
    return ret;
}

int DSP_PauseDrivingSimulator(void) { return MM_DS_Pause() == 0 ? 0 : -1; }
int DSP_ContinueDrivingSimulator(void) { return MM_DS_Continue() == 0 ? 0 : -1; }

int DSP_SetSpeed(uint32_t level) {
    if (level < MMS_DS_SPEED_MIN || level > MMS_DS_SPEED_MAX) return -1;
    // One channel accepting the speed is enough for success, so a refusal by some of them is
    // tolerated. Level 4 sends 120 to each channel.
    int taken = 0;
    for (int32_t channel = 0; channel < MM_DS_CHANNELS; ++channel)
        if (MM_DS_SetSpeed(channel, static_cast<int16_t>(level * kSpeedUnitsPerLevel)) == 0) ++taken;
    if (MMS_SetDSSpeed(level) != 0) return -1;
    return taken > 0 ? 0 : -1;
}

int DSP_GetSpeed(uint32_t* level) {
    // Reads the level kept by the MMS settings, not the speed the engine is using.
    if (!level || MMS_GetDSSpeed(level) != 0) return -1;
    return 0;
}

int DSP_GetCourseState(void) {
    // Simulation mode hides the off-road flag: with it set the answer is 1 whatever s_offRoad
    // holds.
    return Locked<int>([] { return s_simMode ? 1 : s_offRoad; });
}

int DSP_GetSimInfo(DSInfoRecord* record) {
    if (!record) {
        SF_ASSERT_FAIL();
        return -1;
    }
    // Zeroed before the engine is asked, so a failed read leaves an empty record rather than old
    // data.
    std::memset(record, 0, sizeof *record);
    MM_DSInfo info{};
    if (MM_DS_GetInfo(&info) != 0) return -1;
    static_assert(sizeof(MM_DSInfo) == sizeof(MM_SimulatorInfo), "the engine's simulator record");
    MM_SimulatorInfo engine;
    // Copies between two separately declared types, which is why the sizes are compared at compile
    // time above. The conversion then takes the copy.
    std::memcpy(&engine, &info, sizeof engine);
    SF_LIB_ConvSimulatorInfo(&engine, record);
    return 0;
}

int DSP_PointOn(void) { return MM_DS_PointOn() == 0 ? 0 : -1; }
int DSP_PointOff(void) { return MM_DS_PointOff() == 0 ? 0 : -1; }
int DSP_SimModeOn(void) { return MM_DS_SimModeOn() == 0 ? 0 : -1; }
int DSP_SimModeOff(void) { return MM_DS_SimModeOff() == 0 ? 0 : -1; }
int DSP_GetCurrentPosition(int32_t* x, int32_t* y) { return MM_GetCurrentPosition(x, y); }
int DSP_EngineReset(void) { return MM_EngineReset(); }
int DSP_GetMatchData(int32_t values[4]) { return MM_GetMatchValue(values, 0, 0, 0); }

// ---- Engine notices ---------------------------------------------------------------------------------

int DSP_OnCourseEnd(void) {
    // The flag is set before the request is posted, so whoever serves request 15 can already see
    // it.
    DSP_SetCourseEnd(1);
    SF_PT_PostRequest(kRequestCourseEnd);
    return 0;
}

int DSP_OnNotice293(void) {
    SF_PIF_FireModelEvent(293);
    return 0;
}

int DSP_OnNotice294(void) {
    SF_PIF_FireModelEvent(294);
    return 0;
}

// ---- State --------------------------------------------------------------------------------------

int DSP_SetState(uint32_t state) {
    // The state is stored first and in its own locked step, so it holds even if the database steps
    // below fail. Those failures trip a check, but the result stays 0.
    Locked<int>([state] {
        s_state = state;
        return 0;
    });
    if (MapDataAccess_GetDataMode() != kEngineFlagDataMode) return 0;
    int32_t flag = 0;
    if (EDBS_GetEngineFlag(&flag) != EDBS_OK) {
        SF_ASSERT_FAIL();
        return 0;
    }
    if (flag == 1) {
        if (state == DSP_STATE_RUNNING && EDBS_SetEngineFlag(0) != EDBS_OK) SF_ASSERT_FAIL();
        Locked<int>([] { return s_flagHeld = 1; });
        return 0;
    }
    const uint8_t held = Locked<uint8_t>([] { return s_flagHeld; });
    if (state == DSP_STATE_STOPPED && held && EDBS_SetEngineFlag(1) != EDBS_OK) SF_ASSERT_FAIL();
    Locked<int>([] { return s_flagHeld = 0; });
    return 0;
}

uint32_t DSP_GetState(void) {
    return Locked<uint32_t>([] { return s_state; });
}

int DSP_SetRunning(uint8_t running) {
    Locked<int>([running] { return s_running = running; });
    return 0;
}

int DSP_GetRunning(void) {
    return Locked<int>([] { return s_running; });
}

// DSP_GetRunning gives the byte as it was set; this folds it to 0 or 1, so a stored 2 reads as 1.
int DSP_IsRunning(void) { return DSP_GetRunning() != 0 ? 1 : 0; }

int DSP_SetVehicleOffRoad(int32_t offRoad) {
    // Folds any nonzero value to 1, which DSP_GetCourseState then reports.
    Locked<int>([offRoad] { return s_offRoad = offRoad != 0 ? 1 : 0; });
    return 0;
}

int DSP_IsCourseEndReached(void) {
    return Locked<int>([] { return s_courseEnd; });
}

int DSP_SetCourseEnd(uint8_t reached) {
    Locked<int>([reached] { return s_courseEnd = reached; });
    return 0;
}

int DSP_SetSimMode(uint8_t on) {
    Locked<int>([on] { return s_simMode = on; });
    return 0;
}

int DSP_IsSimMode(void) {
    return Locked<int>([] { return s_simMode; });
}
