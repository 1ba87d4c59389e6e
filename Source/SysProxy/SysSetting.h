// System-settings store: prompt volume, mute, voice, clock format, over-speed
// limits and switches of the settings screen, all kept in the engine database.
#pragma once

#include <cstdint>

// Lifecycle of the system group.
int SF_SystemSetting_Initialize(void);
int SF_SystemSetting_Start(void);
int SF_SystemSetting_Stop(void);
int SF_SystemSetting_Finalize(void);

int SYS_SetVolume(int32_t volume);        // 0..100
int SYS_GetVolume(int32_t* volume);       // 50 when unreadable or out of range
int SYS_SetMute(int32_t mute);
int SYS_GetMute(int32_t* mute);
int SYS_SetSoundMode(int32_t mode);
int SYS_GetSoundMode(int32_t* mode);
int SYS_SetVoiceType(int32_t type);
int SYS_GetVoiceType(int32_t* type);
int SYS_SetVoiceLanguage(int32_t language);   // 0 coded, 1 English text; stored as 0 and 2
int SYS_GetVoiceLanguage(int32_t* language);
int SYS_SetClockFormat(int32_t format);
int SYS_GetClockFormat(int32_t* format);
int SYS_SetDynamicVoice(int32_t value);
int SYS_GetDynamicVoice(int32_t* value);
int SYS_SetParallelRoadChoice(int32_t value);
int SYS_GetParallelRoadChoice(int32_t* value);
int SYS_SetSystemSettingA(int32_t value);
int SYS_GetSystemSettingA(int32_t* value);
int SYS_SetSystemSettingB(int32_t value);
int SYS_GetSystemSettingB(int32_t* value);
int SYS_SetSpeedLimit(int32_t roadClass, int32_t limit);   // road class 0..3
int SYS_GetSpeedLimit(int32_t roadClass, int32_t* limit);
int SYS_SettingsAction(void);
