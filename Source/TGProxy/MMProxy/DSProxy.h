// Driving-simulator proxy: the map-matching engine's lifecycle and the simulator state,
// each field read and written under "C_SF_DSP" (always the innermost lock).
#pragma once

#include <cstdint>

#include "Source/Library/SF_Records.h"
#include "platform/edbs/EDBS_Records.h"

// Simulator states.
enum {
    DSP_STATE_RUNNING = 0,
    DSP_STATE_STOPPED = 1,
    DSP_STATE_PAUSED = 2,
    DSP_STATE_NEVER_STARTED = 3,
};

// Lifecycle of the map-matching group (the director's names, then the module's own).
int SF_DSProxy_Initialize(int32_t mode);
int SF_DSProxy_Start(void);
int SF_DSProxy_Stop(void);
int SF_DSProxy_Finalize(void);
int DSP_Initialize(int32_t mode);   // creates "C_SF_DSP", resets the state, MM_Initialize
int DSP_Start(void);
int DSP_Stop(void);
int DSP_Finalize(void);

// Engine steps of a simulated drive.
int DSP_StartDrivingSimulator(CourseID course);
int DSP_StopDrivingSimulator(CourseID course);
int DSP_PauseDrivingSimulator(void);
int DSP_ContinueDrivingSimulator(void);
int DSP_SetSpeed(uint32_t level);   // level 1..6; the engine gets level x 30 on channels 0..3
int DSP_GetSpeed(uint32_t* level);
int DSP_GetCourseState(void);   // the simulation-mode flag when set, else the off-road flag
int DSP_GetSimInfo(DSInfoRecord* record);
int DSP_PointOn(void);
int DSP_PointOff(void);
int DSP_SimModeOn(void);
int DSP_SimModeOff(void);
int DSP_GetCurrentPosition(int32_t* x, int32_t* y);
int DSP_EngineReset(void);
int DSP_GetMatchData(int32_t values[4]);

// Notices of the map-matching engine, on its thread.
int DSP_OnCourseEnd(void);   // course-end flag, then request 15
int DSP_OnNotice293(void);   // model event 293
int DSP_OnNotice294(void);   // model event 294

// State. DSP_SetState also keeps the engine-database flag off while a drive runs on data
// of map-data mode 3.
int DSP_SetState(uint32_t state);
uint32_t DSP_GetState(void);
// Running flag: 1 from the simulator's start until its stop has restored the course.
int DSP_SetRunning(uint8_t running);
int DSP_GetRunning(void);
int DSP_IsRunning(void);
int DSP_SetVehicleOffRoad(int32_t offRoad);
int DSP_IsCourseEndReached(void);
int DSP_SetCourseEnd(uint8_t reached);
int DSP_SetSimMode(uint8_t on);
int DSP_IsSimMode(void);
