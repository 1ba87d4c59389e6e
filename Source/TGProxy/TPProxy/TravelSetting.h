// Travel-settings store: route-condition flags and the route-calculation settings,
// kept in the engine database.
#pragma once

#include <cstdint>

// Lifecycle of the travel-planning group.
int SF_TravelSetting_Initialize(void);
int SF_TravelSetting_Start(void);
int SF_TravelSetting_Stop(void);
int SF_TravelSetting_Finalize(void);

// Route-condition flags: only bits 0..7 are kept (0x80 avoid highways, 0x02 avoid
// ferries, 0x01 avoid roads closed at certain hours).
int TRS_SetRouteCondition(uint32_t flags);
// 0 with the stored flags (0 when none are stored yet); -1 when the read failed.
int TRS_GetRouteCondition(uint32_t* flags);
int TRS_SetTravelSettingA(int32_t value);
int TRS_GetTravelSettingA(int32_t* value);
int TRS_SetTravelSettingB(int32_t value);
int TRS_GetTravelSettingB(int32_t* value);
int TRS_SetTravelSettingC(int32_t value);
int TRS_GetTravelSettingC(int32_t* a, int32_t* b);
int TRS_SetTravelSettingE(int32_t value);
// The detour length a circuity calculation asks for, in metres; kept for the run only.
int TRS_SetTravelSetting45(int32_t value);
int TRS_GetTravelSetting45(int32_t* value);
