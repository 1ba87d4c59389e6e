#include "Lib/UILib_Status.h"

#include <cstring>

#include "Cell/UICheck.h"
#include "Lib/UILib_Common.h"
#include "Source/Proxy/TravelPlan.h"
#include "Source/Proxy/UserData.h"
#include "Source/Proxy/UserGuide.h"
#include "platform/engines/MM.h"
#include "platform/vkl/VKL.h"

namespace {

// The switches are stored as 0/1; a read counts as on only for 1.
int SetOnOff(int (*set)(int32_t), int32_t on) {
    if (set(on != 0 ? 1 : 0) != 0) {
        UI_CHECK_FAILED();
        return -1;
    }
    return 0;
}

int32_t GetOnOff(int (*get)(int32_t*)) {
    int32_t value = 0;
    if (get(&value) != 0) {
        UI_CHECK_FAILED();
        return 0;
    }
    return value == 1 ? 1 : 0;
}

int SetValue(int (*set)(int32_t), int32_t value) {
    if (set(value) != 0) {
        UI_CHECK_FAILED();
        return -1;
    }
    return 0;
}

int32_t GetValue(int (*get)(int32_t*), int32_t fallback) {
    int32_t value = 0;
    if (get(&value) != 0) {
        UI_CHECK_FAILED();
        return fallback;
    }
    return value;
}

int (*const kSetGuideOption[5])(int32_t) = {PIF_SetGuideOption1, PIF_SetGuideOption2, PIF_SetGuideOption3,
                                            PIF_SetGuideOption4, PIF_SetGuideOption5};
int (*const kGetGuideOption[5])(int32_t*) = {PIF_GetGuideOption1, PIF_GetGuideOption2, PIF_GetGuideOption3,
                                             PIF_GetGuideOption4, PIF_GetGuideOption5};

}  // namespace

UILib_Status& UILib_Status::Instance() { return UILib_Singleton<UILib_Status>::Get(); }

UILib_Status::UILib_Status()
    : AssistMapOn(VKL_Config_Get_Int("VFW", "ASSIST_MAP_ONOFF", 1) == 1),
      AirBubbleFeature(VKL_Config_Get_Int("COMMON", "FUNC_AIRBUBBLE_DISPLAY", 0) == 1),
      SteerStatsFeature(VKL_Config_Get_Int("COMMON", "FUNC_STEERSTATISTICS_DISPLAY", 0) == 1) {
    ResetDefaults();
}

bool UILib_Status::IsPointPickMode() const {
    return PickForRoutePlan || PickForBlockedArea || PickForQuickPoint || PickForCamera || PickForKeyboardA ||
           PickForKeyboardB;
}

int UIStatus_IsPointPickMode(const UILib_Status& status) { return status.IsPointPickMode() ? 1 : 0; }

// ---- The stored block ------------------------------------------------------------------

void UILib_Status::LoadSettings() {
    if (PIF_LoadUIStatus(&Block, sizeof Block) == 0) return;
    // Never stored, or unreadable: the defaults, and the record exists from now on.
    ResetDefaults();
    StoreSettings();
}

void UILib_Status::ResetDefaults() {
    std::memset(&Block, 0, sizeof Block);
    Block.MainViewScale = 4;
    Block.MainViewMode = 2;
    Block.MainViewTilt = 76;
    Block.AssistViewScale = 8;
    Block.AssistViewMode = 2;
    Block.AssistViewTilt = 76;
    Block.Language = 1;
    VKL_Fenrik_StrCopy(Block.LogoFileName, "Logo.bmp", sizeof Block.LogoFileName);
    Block.ShowCompass = 1;
    Block.Reserved36 = 1;
    Block.TimeCalibration = VKL_Config_Get_Int("COMMON", "SET_TIME_CALIBRATION_DEF", 1) == 1;
    Block.QuickMenuMask = 63;
    Block.ParkingPrompt = 1;
    Block.SettingByte45 = 1;
    Block.SettingByte46 = 1;
    Block.AirBubbleDisplay = 1;
    Block.SteerStatsDisplay = 1;
}

int UILib_Status::StoreSettings() {
    if (PIF_SaveUIStatus(&Block, sizeof Block) != 0) {
        // The block stays changed in memory; the next store writes it.
        UI_CHECK_FAILED();
        return -1;
    }
    return 0;
}

int UILib_Status::SaveViewStates(const uint8_t mainView[3], const uint8_t assistView[3]) {
    Block.MainViewScale = mainView[0];
    Block.MainViewMode = mainView[1];
    Block.MainViewTilt = mainView[2];
    Block.AssistViewScale = assistView[0];
    Block.AssistViewMode = assistView[1];
    Block.AssistViewTilt = assistView[2];
    return StoreSettings();
}

int UILib_Status::SetBlockByte(uint8_t& field, uint8_t value) {
    if (field == value) return 0;
    field = value;
    return StoreSettings();
}

int UILib_Status::SetSkin(uint8_t skin) { return SetBlockByte(Block.Skin, skin); }
int UILib_Status::SetLanguage(uint8_t language) { return SetBlockByte(Block.Language, language); }
int UILib_Status::SetInputMode(int8_t mode) {
    return SetBlockByte(reinterpret_cast<uint8_t&>(Block.InputMode), static_cast<uint8_t>(mode));
}
int UILib_Status::SetWarningAccepted(uint8_t value) { return SetBlockByte(Block.WarningAccepted, value); }
int UILib_Status::SetDrivingLock(uint8_t value) { return SetBlockByte(Block.DrivingLock, value); }
int UILib_Status::SetSettingByte34(uint8_t value) { return SetBlockByte(Block.SettingByte34, value); }
int UILib_Status::SetShowCompass(uint8_t value) { return SetBlockByte(Block.ShowCompass, value); }
int UILib_Status::SetSettingByte38(uint8_t value) { return SetBlockByte(Block.SettingByte38, value); }
int UILib_Status::SetParkingPrompt(uint8_t value) { return SetBlockByte(Block.ParkingPrompt, value); }
int UILib_Status::SetSettingByte45(uint8_t value) { return SetBlockByte(Block.SettingByte45, value); }
int UILib_Status::SetSettingByte46(uint8_t value) { return SetBlockByte(Block.SettingByte46, value); }
int UILib_Status::SetAirBubbleDisplay(uint8_t value) { return SetBlockByte(Block.AirBubbleDisplay, value); }
int UILib_Status::SetSteerStatsDisplay(uint8_t value) { return SetBlockByte(Block.SteerStatsDisplay, value); }
int UILib_Status::SetTimeCalibration(uint8_t value) { return SetBlockByte(Block.TimeCalibration, value); }

int UILib_Status::SetQuickMenuMask(uint32_t mask) {
    if (Block.QuickMenuMask == mask) return 0;
    Block.QuickMenuMask = mask;
    return StoreSettings();
}

int UILib_Status::SetLogoFileName(const char* name) {
    if (!name) return -1;
    char wanted[sizeof Block.LogoFileName];
    VKL_Fenrik_StrCopy(wanted, name, sizeof wanted);
    if (VKL_Fenrik_StrCompare(Block.LogoFileName, wanted, sizeof wanted) == 0) return 0;
    VKL_Fenrik_StrCopy(Block.LogoFileName, wanted, sizeof Block.LogoFileName);
    return StoreSettings();
}

void UILib_Status::GetLogoFileName(char name[UISTATUS_LOGO_NAME_SIZE]) const {
    VKL_Fenrik_StrCopy(name, Block.LogoFileName, UISTATUS_LOGO_NAME_SIZE);
}

int UILib_Status::SetHelpPromptCount(uint8_t count) {
    Block.HelpPromptCount = count;
    return StoreSettings();
}

int UILib_Status::IncHelpPromptCount() {
    if (Block.HelpPromptCount >= UISTATUS_HELP_PROMPT_MAX) return 0;
    ++Block.HelpPromptCount;
    return StoreSettings();
}

int UILib_Status::SetMapLayoutMode(int32_t mode) {
    MapLayoutMode = mode;
    Block.MapLayoutMode = static_cast<uint8_t>(mode);
    return StoreSettings();
}

// ---- Service settings --------------------------------------------------------------------

void UILib_Status::SetUserCalcFlag(uint8_t flag) {
    UserCalcFlag = flag;
    PIF_SetUserCalcFlag(flag);
}

int32_t UILib_Status::GetVehicleState() {
    uint32_t state = 3;
    PIF_GetVehicleState(&state);
    switch (state) {
    case 0:
        return 2;
    case 2:
        return 3;
    case 1: {
        CurrentRoadInfo road = {};
        if (PIF_GetCurrentRoadInfo(&road) != 0) {
            UI_CHECK_FAILED();
            return 0;
        }
        if (road.roadKind <= 2) return 3 + static_cast<int32_t>(road.roadKind);
        return 0;
    }
    default:
        return 0;
    }
}

int UILib_Status::SetVolume(int32_t volume) { return SetValue(PIF_SetVolume, volume); }
int32_t UILib_Status::GetVolume() { return GetValue(PIF_GetVolume, 0); }

int UILib_Status::SetSpeedLimit(int32_t roadClass, int32_t kmh) {
    if (PIF_SetSpeedLimit(roadClass, kmh) != 0) {
        UI_CHECK_FAILED();
        return -1;
    }
    return 0;
}

int32_t UILib_Status::GetSpeedLimit(int32_t roadClass) {
    int32_t kmh = 0;
    if (PIF_GetSpeedLimit(roadClass, &kmh) != 0) {
        UI_CHECK_FAILED();
        return 0;
    }
    return kmh;
}

int UILib_Status::SetCalcCondition(int32_t condition) {
    return SetValue(PIF_SetTravelSettingA, UILib_Common::MapCalcCondition(condition));
}

int32_t UILib_Status::GetCalcCondition() {
    int32_t condition = 0;
    if (PIF_GetTravelSettingA(&condition) != 0) {
        UI_CHECK_FAILED();
        return 4;
    }
    return UILib_Common::MapCalcCondition(condition);
}

int UILib_Status::SetRouteCondition(uint32_t word) {
    if (PIF_SetRouteCondition(word) != 0) {
        UI_CHECK_FAILED();
        return -1;
    }
    return 0;
}

uint32_t UILib_Status::GetRouteCondition() {
    uint32_t word = 0;
    if (PIF_GetRouteCondition(&word) != 0) {
        UI_CHECK_FAILED();
        return 1;
    }
    return word;
}

int UILib_Status::SetGuideOption(int32_t kind, int32_t on) {
    if (kind < 1 || kind > 5) return 0;
    return SetOnOff(kSetGuideOption[kind - 1], on);
}

int32_t UILib_Status::GetGuideOption(int32_t kind) {
    if (kind < 1 || kind > 5) return 0;
    return GetOnOff(kGetGuideOption[kind - 1]);
}

int UILib_Status::SetGuideSetting212(int32_t on) {
    const int first = SetOnOff(PIF_SetJunctionView, on);
    const int second = SetOnOff(PIF_SetJunctionView2, on);
    return first == 0 && second == 0 ? 0 : -1;
}

int32_t UILib_Status::GetGuideSetting211() {
    int32_t first = 0;
    int32_t second = 0;
    // An unreadable field leaves the picture on.
    if (PIF_GetJunctionView(&first) != 0 || PIF_GetJunctionView2(&second) != 0) {
        UI_CHECK_FAILED();
        return 1;
    }
    return first == 1 && second == 1 ? 1 : 0;
}

int UILib_Status::SetSystemSetting32(int32_t on) { return SetOnOff(PIF_SetMute, on); }
int32_t UILib_Status::GetSystemSetting32() { return GetOnOff(PIF_GetMute); }
int UILib_Status::SetSystemSetting443(int32_t on) { return SetOnOff(PIF_SetDynamicVoice, on); }
int32_t UILib_Status::GetSystemSetting443() { return GetOnOff(PIF_GetDynamicVoice); }
int UILib_Status::SetSystemSwitch14(int32_t on) { return SetOnOff(PIF_SetVoiceLanguage, on); }
int32_t UILib_Status::GetSystemSwitch14() { return GetOnOff(PIF_GetVoiceLanguage); }
int UILib_Status::SetSystemSetting318(int32_t on) { return SetOnOff(PIF_SetParallelRoadChoice, on); }
int32_t UILib_Status::GetSystemSetting318() { return GetOnOff(PIF_GetParallelRoadChoice); }
int UILib_Status::SetSystemSetting316(int32_t on) { return SetOnOff(PIF_SetSystemSettingB, on); }
int32_t UILib_Status::GetSystemSetting316() { return GetOnOff(PIF_GetSystemSettingB); }
int UILib_Status::SetGuideSetting153(int32_t on) { return SetOnOff(PIF_SetGuideSwitchA, on); }
int32_t UILib_Status::GetGuideSetting153() { return GetOnOff(PIF_GetGuideSwitchA); }
int UILib_Status::SetGuideSetting155(int32_t on) { return SetOnOff(PIF_SetGuideSwitchB, on); }
int32_t UILib_Status::GetGuideSetting155() { return GetOnOff(PIF_GetGuideSwitchB); }
int UILib_Status::SetGuideSetting215(int32_t on) { return SetOnOff(PIF_SetGuideSwitchP, on); }
int32_t UILib_Status::GetGuideSetting215() { return GetOnOff(PIF_GetGuideSwitchP); }
int UILib_Status::SetGuideSetting217(int32_t on) { return SetOnOff(PIF_SetGuideSwitchQ, on); }
int32_t UILib_Status::GetGuideSetting217() { return GetOnOff(PIF_GetGuideSwitchQ); }
int UILib_Status::SetGuideSetting425(int32_t on) { return SetOnOff(PIF_SetCameraWarning, on); }
int32_t UILib_Status::GetGuideSetting425() { return GetOnOff(PIF_GetCameraWarning); }
int UILib_Status::SetSystemSetting18(int32_t voice) { return SetValue(PIF_SetVoiceType, voice); }
int32_t UILib_Status::GetSystemSetting18() { return GetValue(PIF_GetVoiceType, 0); }
int UILib_Status::SetSystemSetting34(int32_t mode) { return SetValue(PIF_SetSoundMode, mode); }
int32_t UILib_Status::GetSystemSetting34() { return GetValue(PIF_GetSoundMode, 2); }

int UILib_Status::SetMatchSetting3037(int32_t value) {
    if (MM_Operation3037(value) != 0) {
        UI_CHECK_FAILED();
        return -1;
    }
    return 0;
}

int UILib_Status::SetMatchSetting3038(int32_t values[4]) {
    if (!values || MM_Operation3038(values) != 0) {
        UI_CHECK_FAILED();
        return -1;
    }
    return 0;
}

int UILib_Status::SetUGDValue(uint32_t* first, uint32_t* second) {
    if (!first || !second || PIF_GetValuePair(first, second) != 0) {
        UI_CHECK_FAILED();
        return -1;
    }
    return 0;
}
