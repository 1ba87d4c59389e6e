// Guidance-control proxy: the guidance engine's lifecycle, guidance start and stop.
#pragma once

#include <cstdint>

#include "platform/edbs/EDBS_Records.h"

int SF_GCProxy_Initialize(int32_t mode);
int SF_GCProxy_Start(void);
int SF_GCProxy_Stop(void);
int SF_GCProxy_Finalize(void);

int GCP_StopGuide(CourseID course);   // always 0
