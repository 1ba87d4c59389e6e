/*
 * Passes system settings between callers and the engine database, turning its result codes into 0
 * or -1. Plain settings go through sys_Write and sys_Read, which take the matching EDBS function
 * as a pointer; volume, voice language and speed limits add range checks or a conversion. Setters
 * for volume and mute also tell the sound manager. No setting is cached here, so a getter asks the
 * database on each call.
 */
#include "Source/SysProxy/SysSetting.h"

#include "Source/Library/SF_Assert.h"
#include "platform/edbs/EDBS.h"
#include "platform/engines/SoundManager.h"

namespace {

const int32_t kVolumeMax = 100;
const int32_t kVolumeFallback = 50;
const int32_t kVoiceLanguageEnglishStored = 2;
const int32_t kRoadClassMax = 3;

// The setter comes in as a function pointer, so one body serves the settings that need no check of
// their own. The value is stored as given, and a result other than EDBS_OK becomes -1.
int sys_Write(int (*set)(int32_t), int32_t value) { return set(value) == EDBS_OK ? 0 : -1; }

// Reads a field; on failure reports `fallback` with `failResult` when
// `useFallback`, else leaves the output untouched and gives -1.
int sys_Read(int (*get)(int32_t*), int32_t* out, bool useFallback, int32_t fallback, int failResult) {
    if (!out) {
        SF_ASSERT_FAIL();
        return -1;
    }
    // The getter fills a local, so a failed read cannot leave a half-written value in the caller's
    // variable.
    int32_t value = 0;
    if (get(&value) == EDBS_OK) {
        *out = value;
        return 0;
    }
    if (!useFallback) return -1;
    *out = fallback;
    // failResult decides whether the caller learns of the fallback: mute passes 0, so an
    // unreadable flag looks like a stored 0, while voice language passes -1 and still gets its
    // default.
    return failResult;
}

// Without a fallback the caller's variable keeps its old content on failure, so callers must test
// the result or preset the variable.
int sys_ReadRaw(int (*get)(int32_t*), int32_t* out) { return sys_Read(get, out, false, 0, -1); }

bool sys_ValidRoadClass(int32_t roadClass) { return roadClass >= 0 && roadClass <= kRoadClassMax; }

}  // namespace

int SF_SystemSetting_Initialize(void) { return 0; }
int SF_SystemSetting_Start(void) { return 0; }
int SF_SystemSetting_Stop(void) { return 0; }
int SF_SystemSetting_Finalize(void) { return 0; }

int SYS_SetVolume(int32_t volume) {
    if (volume < 0 || volume > kVolumeMax) {
        SF_ASSERT_FAIL();
        return -1;
    }
    // Scales 0..100 to the sound manager's 0..65535, multiplying before dividing to keep
    // precision: 50 gives 3276750 / 100 = 32767, and 100 gives 65535. The largest product,
    // 6553500, fits in 32 bits.
    const uint32_t level = static_cast<uint32_t>(volume) * 65535u / kVolumeMax;
    // Sound comes before the store, so a level that the sound manager refuses never reaches the
    // database.
    if (SoundManager_SetVolume(level) != 0) {
        SF_ASSERT_FAIL();
        return -1;
    }
    // The level already sounds; a lost store is still reported.
    if (EDBS_SetVolume(volume) != EDBS_OK) {
        SF_ASSERT_FAIL();
        return -1;
    }
    return 0;
}

int SYS_GetVolume(int32_t* volume) {
    if (!volume) {
        SF_ASSERT_FAIL();
        return -1;
    }
    int32_t stored = 0;
    // A stored value outside 0..100 is treated like a failed read. Either way the caller gets 50
    // and a result of 0; the database itself is not corrected.
    if (EDBS_GetVolume(&stored) != EDBS_OK || stored < 0 || stored > kVolumeMax) {
        SF_ASSERT_FAIL();
        stored = kVolumeFallback;
    }
    *volume = stored;
    return 0;
}

int SYS_SetMute(int32_t mute) {
    if (EDBS_SetMute(mute) != EDBS_OK) return -1;
    if (mute == 1) SoundManager_OnMute(0);
    return 0;
}

int SYS_GetMute(int32_t* mute) { return sys_Read(EDBS_GetMute, mute, true, 0, 0); }
int SYS_SetSoundMode(int32_t mode) { return sys_Write(EDBS_SetSoundMode, mode); }
int SYS_GetSoundMode(int32_t* mode) { return sys_Read(EDBS_GetSoundMode, mode, true, 0, 0); }
int SYS_SetVoiceType(int32_t type) { return sys_Write(EDBS_SetVoiceType, type); }
int SYS_GetVoiceType(int32_t* type) { return sys_Read(EDBS_GetVoiceType, type, true, 0, 0); }

int SYS_SetVoiceLanguage(int32_t language) {
    int32_t stored = 0;
    if (language == 1) {
        stored = kVoiceLanguageEnglishStored;
    } else if (language != 0) {
        // An unknown language, say 5, trips the check but is not refused: stored is still 0, so
        // language 0 is written.
        SF_ASSERT_FAIL();
    }
    return sys_Write(EDBS_SetVoiceLanguage, stored);
}

int SYS_GetVoiceLanguage(int32_t* language) {
    int32_t stored = 0;
    // Reads into a local because the stored code needs converting: 2 is reported as 1. After a
    // failed read stored is 0, so the caller gets language 0 together with -1.
    int ret = sys_Read(EDBS_GetVoiceLanguage, &stored, true, 0, -1);
    if (!language) {
        SF_ASSERT_FAIL();
        return -1;
    }
    if (stored == kVoiceLanguageEnglishStored) {
        *language = 1;
    } else {
        if (stored != 0) SF_ASSERT_FAIL();
        *language = 0;
    }
    return ret;
}

int SYS_SetClockFormat(int32_t format) { return sys_Write(EDBS_SetClockFormat, format); }
int SYS_GetClockFormat(int32_t* format) { return sys_ReadRaw(EDBS_GetClockFormat, format); }
int SYS_SetDynamicVoice(int32_t value) { return sys_Write(EDBS_SetDynamicVoice, value); }
int SYS_GetDynamicVoice(int32_t* value) { return sys_ReadRaw(EDBS_GetDynamicVoice, value); }
int SYS_SetParallelRoadChoice(int32_t value) { return sys_Write(EDBS_SetParallelRoadChoice, value); }
int SYS_GetParallelRoadChoice(int32_t* value) { return sys_ReadRaw(EDBS_GetParallelRoadChoice, value); }
int SYS_SetSystemSettingA(int32_t value) { return sys_Write(EDBS_SetSystemSettingA, value); }
int SYS_GetSystemSettingA(int32_t* value) { return sys_ReadRaw(EDBS_GetSystemSettingA, value); }
int SYS_SetSystemSettingB(int32_t value) { return sys_Write(EDBS_SetSystemSettingB, value); }
int SYS_GetSystemSettingB(int32_t* value) { return sys_ReadRaw(EDBS_GetSystemSettingB, value); }

int SYS_SetSpeedLimit(int32_t roadClass, int32_t limit) {
    // The class is checked before the database sees it; the limit itself is passed on unchecked.
    if (!sys_ValidRoadClass(roadClass)) {
        SF_ASSERT_FAIL();
        return -1;
    }
    if (EDBS_SetSpeedLimit(roadClass, limit) != EDBS_OK) {
        SF_ASSERT_FAIL();
        return -1;
    }
    return 0;
}

int SYS_GetSpeedLimit(int32_t roadClass, int32_t* limit) {
    if (!sys_ValidRoadClass(roadClass) || !limit) {
        SF_ASSERT_FAIL();
        return -1;
    }
    int32_t value = 0;
    // On failure the caller's limit stays untouched, and no check is tripped, unlike in the
    // setter.
    if (EDBS_GetSpeedLimit(roadClass, &value) != EDBS_OK) return -1;
    *limit = value;
    return 0;
}

int SYS_SettingsAction(void) { return EDBS_SystemSettingsAction() == EDBS_OK ? 0 : -1; }
