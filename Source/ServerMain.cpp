/*
 * Takes the platform engines through init, start, stop and term, in that order, by calling each
 * engine's own functions in a fixed sequence. The database is started apart from the others, by
 * EDBS_Start, yet stopped and finalized along with them. For suspension, sound goes down first on
 * its own and the reduced stop and term then leave it alone.
 */
#include "Source/ServerMain.h"

#include "Source/Library/SF_Assert.h"
#include "Source/Proxy/SF_Common.h"
#include "platform/edbs/EDBS.h"
#include "platform/engines/EngineSupport.h"
#include "platform/engines/MapDataAccess.h"
#include "platform/engines/SoundManager.h"
#include "platform/engines/SymbolService.h"
#include "platform/vkl/VKL.h"

namespace {
constexpr int32_t kEngineMode = 1;
constexpr int32_t kSupportStarted = 1;
constexpr int32_t kSupportStateBad = 2;
}  // namespace

int32_t ServerMain_InitEngines(void) {
    EngineSupport_Init();
    SymbolService_Init1(kEngineMode);
    SymbolService_Init2(kEngineMode);
    MapDataAccess_Init();
    SoundManager_Init(kEngineMode);
    SymbolService_Init3(kEngineMode);
    MapDataAccess_Init2(kEngineMode);
    return 1;
}

// Returns 1 on success, the support engine's own code if its start fails, or 2 if its state check
// fails. Either failure returns before the other engines are started.
int32_t ServerMain_StartEngines(void) {
    const int32_t started = EngineSupport_Start();
    if (started != kSupportStarted) {
        SF_ASSERT_FAIL();
        return started;
    }
    // Zero means good here, whereas the start call above reports success as 1.
    if (EngineSupport_CheckState() != 0) {
        SF_ASSERT_FAIL();
        return kSupportStateBad;
    }
    MapDataAccess_Start();
    SymbolService_Start1();
    SymbolService_Start2();
    SoundManager_Start();
    SymbolService_Start3();
    return 1;
}

int32_t ServerMain_StopEngines(void) {
    EngineSupport_Stop();
    SymbolService_Stop1();
    SymbolService_Stop2();
    SoundManager_Stop();
    EDBS_Stop();
    SymbolService_Stop3();
    MapDataAccess_Stop();
    return 0;
}

int32_t ServerMain_TermEngines(void) {
    EngineSupport_Term();
    SymbolService_Term1();
    SymbolService_Term2();
    EDBS_Finalize();
    SoundManager_Term();
    SymbolService_Term3();
    // Undoes the two init steps in reverse order: Init2 ran last, so its counterpart goes first.
    MapDataAccess_Term2();
    MapDataAccess_Term();
    return 0;
}

// While suspended the sound manager is already down (ServerMain_StopSound).
int32_t ServerMain_StopEnginesReduced(void) {
    EngineSupport_Stop();
    SymbolService_Stop1();
    SymbolService_Stop2();
    EDBS_Stop();
    SymbolService_Stop3();
    return 0;
}

int32_t ServerMain_TermEnginesReduced(void) {
    EngineSupport_Term();
    SymbolService_Term1();
    SymbolService_Term2();
    EDBS_Finalize();
    SymbolService_Term3();
    MapDataAccess_Term2();
    return 0;
}

// Stops and terminates in one go, so the reduced functions must follow; the full ones would take
// sound down a second time.
int32_t ServerMain_StopSound(void) {
    SoundManager_Stop();
    SoundManager_Term();
    return 0;
}

int32_t ServerMain_StartSound(void) {
    // Init is needed again because ServerMain_StopSound also terminated the manager.
    SoundManager_Init(kEngineMode);
    SoundManager_Start();
    return 0;
}

// Returns nothing, so a caller cannot see a failure; only the assert, debug print and error report
// show it.
void EDBS_Start(void) {
    EDBS_Prepare(1);
    if (EDBS_StartService() != 0) {
        SF_ASSERT_FAIL();
        VKL_Fenrik_DebugPrintf("EDBS_Start Failure!\n");
        // Without the database nothing the driver changes is kept: leave a lasting trace.
        VKL_Error_Report_Write_SrcFile(__FILE__, __LINE__, SF_REPORT_CATEGORY, SF_REPORT_LEVEL, "EDBS_Start Failure!\n");
    }
}
