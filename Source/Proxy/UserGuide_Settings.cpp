// The setting operations of the guidance interface, generated one row each: trace
// markers around the store call, a read's pointer checked first, and a failed check
// of this file when the store fails.
#include "Source/Proxy/UserGuide_Settings.h"

#include "Source/Library/SF_Assert.h"
#include "Source/Proxy/SF_ProxyThread.h"
#include "Source/SysProxy/SysSetting.h"

namespace {

// Generates the setting functions from macro rows, so that they share one sequence: trace in,
// argument check, store call, trace out. The rows differ only in signature, check and store
// function, and no state is kept here. A row's trace number comes from the compiler's running
// counter, so a row put in the middle shifts the numbers of the rows after it.
const uint32_t kTraceBase = 0x11200;   // trace numbers of this file: base + row
// Inclusive upper bound: 100 reaches the store, while 101 and -1 are refused with -1.
const int32_t kVolumeMax = 100;

// Raises a failed check for a nonzero store result but hands the code back unchanged, so the
// caller still sees the store's own value.
int Checked(int rc) {
    if (rc != 0) SF_ASSERT_FAIL();
    return rc;
}

}  // namespace

// The counter is read once into traceNo because each further use would give a new number, and the
// in and out markers must match. The call is pasted as text into the valid branch, so a refused
// argument never evaluates it and rc stays -1.
#define PIF_SETTING_OP(name, params, valid, call) \
    int name params {                             \
        const uint32_t traceNo = kTraceBase + __COUNTER__; \
        SF_TraceIn(traceNo);                      \
        int rc = -1;                              \
        if (valid)                                \
            rc = Checked(call);                   \
        else                                      \
            SF_ASSERT_FAIL();                     \
        SF_TraceOut(traceNo);                     \
        return rc;                                \
    }

// One row makes two functions by joining names: (Mute, SYS) gives PIF_SetMute calling SYS_SetMute
// and PIF_GetMute calling SYS_GetMute. The setter passes any value on; only the getter has a
// check, for null.
#define PIF_SETTING_PAIR(pif, store)                                                        \
    PIF_SETTING_OP(PIF_Set##pif, (int32_t value), true, store##_Set##pif(value))            \
    PIF_SETTING_OP(PIF_Get##pif, (int32_t * value), value != nullptr, store##_Get##pif(value))

// ---- System settings -------------------------------------------------------------------
PIF_SETTING_OP(PIF_SetVolume, (int32_t volume), volume >= 0 && volume <= kVolumeMax, SYS_SetVolume(volume))
PIF_SETTING_OP(PIF_GetVolume, (int32_t * volume), volume != nullptr, SYS_GetVolume(volume))
PIF_SETTING_PAIR(Mute, SYS)
PIF_SETTING_PAIR(SoundMode, SYS)
PIF_SETTING_PAIR(VoiceType, SYS)
PIF_SETTING_PAIR(VoiceLanguage, SYS)
PIF_SETTING_PAIR(ClockFormat, SYS)
PIF_SETTING_PAIR(DynamicVoice, SYS)
PIF_SETTING_PAIR(ParallelRoadChoice, SYS)
PIF_SETTING_PAIR(SystemSettingA, SYS)
PIF_SETTING_PAIR(SystemSettingB, SYS)
PIF_SETTING_OP(PIF_SetSpeedLimit, (int32_t roadClass, int32_t limit), true, SYS_SetSpeedLimit(roadClass, limit))
PIF_SETTING_OP(PIF_GetSpeedLimit, (int32_t roadClass, int32_t * limit), limit != nullptr,
               SYS_GetSpeedLimit(roadClass, limit))
PIF_SETTING_OP(PIF_SystemSettingsAction, (void), true, SYS_SettingsAction())

// ---- Guidance settings -------------------------------------------------------------------
#define PIF_GUIDE_SETTING_PAIR(name) PIF_SETTING_PAIR(name, GDS)
GDS_SWITCH_NAMES(PIF_GUIDE_SETTING_PAIR)
#undef PIF_GUIDE_SETTING_PAIR

PIF_SETTING_OP(PIF_SetGuideKindValue, (int32_t kind, int32_t value), true, GDS_SetGuideKindValue(kind, value))
PIF_SETTING_OP(PIF_GetGuideKindValue, (int32_t kind, int32_t * value), value != nullptr,
               GDS_GetGuideKindValue(kind, value))
PIF_SETTING_OP(PIF_GuideSettingsAction, (void), true, GDS_GuideSettingsAction())
