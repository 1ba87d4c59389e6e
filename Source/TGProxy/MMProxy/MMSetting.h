// Map-matching settings: the driving simulator's speed level, repeat flag and flag word,
// kept in memory only.
#pragma once

#include <cstdint>

enum { MMS_DS_SPEED_MIN = 1, MMS_DS_SPEED_MAX = 6 };

// Lifecycle of the map-matching group.
int SF_MMSetting_Initialize(void);
int SF_MMSetting_Start(void);
int SF_MMSetting_Stop(void);
int SF_MMSetting_Finalize(void);

// Level 1..6; another level is refused (-1) and the stored level stays.
int MMS_SetDSSpeed(uint32_t level);
int MMS_GetDSSpeed(uint32_t* level);
int MMS_SetDSLoop(uint32_t flag);
int MMS_GetDSLoop(uint32_t* flag);
// The flag word the screens give a simulated drive when they start it; it is only kept: the
// repeat at the course's end is the repeat flag's alone.
int MMS_SetDSFlag(uint32_t flag);
int MMS_GetDSFlag(uint32_t* flag);
