// Stand-ins for service operations that the UI libraries call before the service
// layer offers them: the settings forward to their stores, the vehicle reads to the
// map-matching proxy.
#include "Source/Proxy/TravelPlan.h"
#include "Source/Proxy/UserGuide.h"
#include "Source/SysProxy/SysSetting.h"
#include "Source/TGProxy/MMProxy/RMProxy.h"
#include "Source/TGProxy/UGProxy/GuideSetting.h"

// Each use generates a setter and a getter: STUB_SYS(Volume) defines PIF_SetVolume and
// PIF_GetVolume on top of SYS_SetVolume and SYS_GetVolume. The getter answers null with -1 before
// the store is called.
#define STUB_SYS(name) \
    int PIF_Set##name(int32_t value) { return SYS_Set##name(value); } \
    int PIF_Get##name(int32_t* value) { return value ? SYS_Get##name(value) : -1; }
// The same pair, forwarded to the GDS_ functions; a name belongs in the list of the store that
// defines both of its functions.
#define STUB_GDS(name) \
    int PIF_Set##name(int32_t value) { return GDS_Set##name(value); } \
    int PIF_Get##name(int32_t* value) { return value ? GDS_Get##name(value) : -1; }
STUB_SYS(Volume) STUB_SYS(Mute) STUB_SYS(SoundMode) STUB_SYS(VoiceType) STUB_SYS(VoiceLanguage)
STUB_SYS(ClockFormat) STUB_SYS(DynamicVoice) STUB_SYS(ParallelRoadChoice) STUB_SYS(SystemSettingB)
STUB_GDS(GuideOption1) STUB_GDS(GuideOption2) STUB_GDS(GuideOption3) STUB_GDS(GuideOption4)
STUB_GDS(GuideOption5) STUB_GDS(JunctionView) STUB_GDS(JunctionView2) STUB_GDS(CameraWarning)
STUB_GDS(GuideSwitchA) STUB_GDS(GuideSwitchB) STUB_GDS(GuideSwitchP) STUB_GDS(GuideSwitchQ)
#undef STUB_SYS
#undef STUB_GDS

int PIF_SetSpeedLimit(int32_t roadClass, int32_t value) { return SYS_SetSpeedLimit(roadClass, value); }
int PIF_GetSpeedLimit(int32_t roadClass, int32_t* value) { return SYS_GetSpeedLimit(roadClass, value); }

int PIF_GetCurrentRoadInfo(PIF_CurrentRoadInfo* record) {
    if (!record) return -1;
    int32_t position[3] = {0, 0, 0};
    // The record is written only after a successful read, so on -1 the caller's values are
    // untouched.
    if (RMP_GetCurrentPosition(position) != 0) return -1;
    record->x = position[0];
    record->y = position[1];
    // The position read supplies no road kind, so this field is 0 for every road.
    record->roadKind = 0;
    return 0;
}

void PIF_GetVehicleState(int32_t* state) {
    if (!state) return;
    // The result of the read is not examined; 3 is what the caller sees if the call leaves the
    // value alone.
    uint32_t match = 3;
    RMP_GetMatchState(&match);
    *state = static_cast<int32_t>(match);
}
