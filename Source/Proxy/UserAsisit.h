// Driving-simulator interface: the operations the route library calls, and the
// proxy-thread handlers that stop a simulated drive or end it at the end of the course.
#pragma once

#include <cstdint>

#include "Source/Library/SF_Records.h"

int SF_UA_RegisterHandlers(void);     // requests 3, 5, 12, 15
int SF_UA_UnregisterHandlers(void);

int proxy_UA_MatchNotice(void);             // request 3
int proxy_UA_DSPointNotice(void);           // request 5
int proxy_UA_StopDS(void);                  // request 12
int proxy_UA_ArrivalCourseEnd_Inner(void);  // request 15
int proxy_UA_StopDS_Inner(void);            // under "C_SF_COMMON"
int proxy_UG_DSEnding(void);                // under "C_SF_COMMON"

// Interface operations: 0 on success, -1 on failure unless noted.
int PIF_StartDrivingSimulator(void);
int PIF_StopDrivingSimulator(void);
int PIF_PauseDrivingSimulator(void);
int PIF_ContinueDrivingSimulator(void);
int PIF_SetDSSpeed(uint32_t level);
int PIF_GetDSSpeed(uint32_t* level);
int PIF_GetDSState(uint32_t* state);   // always 0
int PIF_SetDSLoop(uint32_t flag);      // always 0
int PIF_GetDSLoop(uint32_t* flag);
int PIF_SetDSFlag(uint32_t flag);      // always 0; kept, it repeats nothing
// 1 while a simulated drive runs (paused included, repeated drives too), else 0.
int PIF_GetDSLoopMode(uint32_t* mode);
int PIF_GetDSRunning(uint32_t* flag);
int PIF_GetDSCourseState(void);        // 1 or 0
int PIF_GetDSInfo(DSInfoRecord* record);
int PIF_SimModeOn(void);
int PIF_SimModeOff(void);
int PIF_IsSimModeOn(void);             // the flag
int PIF_SetDSChannel3Speed(int16_t value);
int PIF_GetMatchData(int32_t out[4]);
int PIF_GetMatchFlag(void);
int PIF_MatchDatabaseCall(void);
// The driver's answer to the map matching's question between two parallel roads: 1 the
// first road, 2 the second; -1 (failed check) when the engine refuses it.
int PIF_SetMatchOption(int32_t value);

// Model events of the simulator.
enum {
    ME_SF_DS_ENDED = 265,     // the drive reached the end of its course (no repeat)
    ME_SF_DS_STOPPED = 266,   // the drive stopped and the saved course is guided again
    ME_SF_DS_POINT = 274,
};
