// Service director: brings the service layer up in four phases and a start step
// (all on the UI thread, driven by the boot screen), and stops and tears it down
// at exit. Also a few small pass-throughs to the map-data and sound libraries.
#pragma once

#include <cstdint>

#include "Source/ServerMain.h"   // EDBS_Start, called by the shell

enum {
    ME_SF_START_DONE = 257,    // the start step completed
    ME_SF_RESUME_DONE = 298,   // the resume completed
};

int SF_SysDirector_Initialize(int32_t phase);   // phases 0..3; other values do nothing
// The start step. On success word 6 is 1 and model event 257 has been fired; on a
// failure neither happens, so SF_SysDirector_IsStarted() stays 0.
int SF_SysDirector_Start(void);
int SF_SysDirector_ClearStarted(void);   // word 6 = 0
int SF_SysDirector_IsStarted(void);      // word 6
int SF_SysDirector_IsSuspended(void);    // word 7
int SF_SysDirector_Stop(void);
int SF_SysDirector_Finalize(void);
int SF_SysDirector_ShutdownGuidance(void);   // stops calculation, guidance and simulator
int SF_SysDirector_Suspend(void);
int SF_SysDirector_Resume(void);

enum { SF_MAPDATA_VERSION_SIZE = 32 };
int PIF_GetMapDataVersion(char* buffer);   // buffer of SF_MAPDATA_VERSION_SIZE bytes
int SF_GetMapDataVersion(char* buffer);
int SF_StoreMapDataVersion(void);   // the map data's version text into the engine database
// Engine-database parameter blocks (kinds 0 to 3 of 480, 480, 1800 and 1792 bytes) and flag.
int PIF_SetEngineParams(int32_t kind, const void* buffer, uint32_t size);
int PIF_GetEngineParams(int32_t kind, void* buffer, uint32_t size);
int PIF_SetEngineParamsDefault(void);   // every kind zeroed
int PIF_GetEngineFlag(int32_t* value);
int PIF_SetEngineFlag(int32_t value);
int SF_PlayWave(const char* soundFile, int32_t flag, int32_t value);
int PIF_PlayWave(const char* soundFile, int32_t flag, int32_t value);
// The sound manager's operation 6 with 1; 0.
int PIF_SoundCall6(void);
// A further request to the sound manager, passed through; 0.
int SF_SoundRequest(int32_t request, int32_t value);
int PIF_SoundManagerRequest(int32_t request, int32_t value);
// The map data's information record into `handle` (SF_MAPDATA_INFO_SIZE bytes); -1 for a
// null handle (a failed check) or when the map-data library reports an error.
enum { SF_MAPDATA_INFO_SIZE = 64 };
int SF_MapDataQuery(void* handle);
int PIF_MapDataQuery(void* handle);
// A further map-data request with the value and three zeros; 0, or -1 when refused.
int PIF_MapDataRequest(int32_t value);
