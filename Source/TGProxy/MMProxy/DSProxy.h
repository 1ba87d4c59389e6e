// Driving-simulator proxy: the map-matching engine's lifecycle and the simulator state.
#pragma once

#include <cstdint>

#include "platform/edbs/EDBS_Records.h"

int SF_DSProxy_Initialize(int32_t mode);
int SF_DSProxy_Start(void);
int SF_DSProxy_Stop(void);
int SF_DSProxy_Finalize(void);

// Running flag: 1 from the simulator's start until its stop has restored the course.
int DSP_SetRunning(uint8_t running);
int DSP_IsRunning(void);
int DSP_StopDrivingSimulator(CourseID course);
