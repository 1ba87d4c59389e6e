// The four module groups. Each step calls its members' step of the same name in
// a fixed order, ignores their results and returns 0.
#pragma once

#include <cstdint>

// Map matching: driving simulator, map-matching proxy, map-matching settings.
int SF_MMGroup_Initialize(int32_t mode);
int SF_MMGroup_Start(void);
int SF_MMGroup_Stop(void);
int SF_MMGroup_Finalize(void);

// System: system settings.
int SF_SysGroup_Initialize(int32_t mode);
int SF_SysGroup_Start(void);
int SF_SysGroup_Stop(void);
int SF_SysGroup_Finalize(void);

// Guidance: guidance control, route guidance, guidance settings, guidance state.
int SF_UGGroup_Initialize(int32_t mode);
int SF_UGGroup_Start(void);
int SF_UGGroup_Stop(void);
int SF_UGGroup_Finalize(void);

// Travel planning: route calculation, destination edit, travel plan, travel settings.
int SF_TPGroup_Initialize(int32_t mode);
int SF_TPGroup_Start(void);
int SF_TPGroup_Stop(void);
int SF_TPGroup_Finalize(void);
