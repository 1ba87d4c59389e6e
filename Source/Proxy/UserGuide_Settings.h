// The interface's setting operations of the guidance interface: the system settings
// and the guidance settings, each one a traced call of its store with the same
// arguments. They take no lock; a read refuses a null pointer before the store sees it.
#pragma once

#include <cstdint>

#include "Source/TGProxy/UGProxy/GuideSetting.h"

// ---- System settings -------------------------------------------------------------------
int PIF_SetVolume(int32_t volume);   // 0..100; above 100 refused here
int PIF_GetVolume(int32_t* volume);  // 50 when unreadable
int PIF_SetMute(int32_t mute);
int PIF_GetMute(int32_t* mute);
int PIF_SetSoundMode(int32_t mode);
int PIF_GetSoundMode(int32_t* mode);
int PIF_SetVoiceType(int32_t type);
int PIF_GetVoiceType(int32_t* type);
int PIF_SetVoiceLanguage(int32_t language);   // 0 coded prompts, 1 English text prompts
int PIF_GetVoiceLanguage(int32_t* language);
int PIF_SetClockFormat(int32_t format);       // 0 24-hour clock, else 12-hour clock
int PIF_GetClockFormat(int32_t* format);
int PIF_SetDynamicVoice(int32_t value);
int PIF_GetDynamicVoice(int32_t* value);
int PIF_SetParallelRoadChoice(int32_t value);
int PIF_GetParallelRoadChoice(int32_t* value);
int PIF_SetSystemSettingA(int32_t value);
int PIF_GetSystemSettingA(int32_t* value);
int PIF_SetSystemSettingB(int32_t value);
int PIF_GetSystemSettingB(int32_t* value);
int PIF_SetSpeedLimit(int32_t roadClass, int32_t limit);   // road class 0..3, km/h
int PIF_GetSpeedLimit(int32_t roadClass, int32_t* limit);
int PIF_SystemSettingsAction(void);

// ---- Guidance settings -------------------------------------------------------------------
// PIF_SetGuideSwitchA .. PIF_SetGuideSwitchT, PIF_SetJunctionView, PIF_SetJunctionView2,
// PIF_SetCameraWarning, PIF_SetGuideOption1 .. PIF_SetGuideOption7 (value) and their
// PIF_Get... (value out): one pair for each store pair of the guidance settings.
#define PIF_DECLARE_GUIDE_SETTING(name) \
    int PIF_Set##name(int32_t value);   \
    int PIF_Get##name(int32_t* value);
GDS_SWITCH_NAMES(PIF_DECLARE_GUIDE_SETTING)
#undef PIF_DECLARE_GUIDE_SETTING

int PIF_SetGuideKindValue(int32_t kind, int32_t value);   // kind 1..4
int PIF_GetGuideKindValue(int32_t kind, int32_t* value);  // value 0 when refused
int PIF_GuideSettingsAction(void);
