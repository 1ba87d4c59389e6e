// The pages of the settings screen's system and navigation groups.
#include <cstdio>
#include <cstring>

#include "Cell/Tools/Cell_SettingMain.h"
#include "Form/Components/Button.h"
#include "Form/Components/Label.h"
#include "Form/Components/MultiTextButton.h"
#include "Lib/UILib_Common.h"
#include "Lib/UILib_Status.h"
#include "Lib/UILib_View.h"
#include "Lib/UIText.h"
#include "platform/vkl/VKL.h"

namespace {

// kDayNight and kStyle are each the first of three consecutive radio buttons, so the button's
// offset is also the mode or style number.
constexpr uint32_t kDayNight = 0x24000008, kStyle = 0x2400000c, kBuildingsOn = 0x24000005,
                   kBuildingsOff = 0x24000006, kLargeText = 0x24000010, kSmallText = 0x24000011;
// The ids put the night start before the day start, so the two labels must not be addressed by
// offset.
constexpr uint32_t kDayLabel = 0x24000001, kNightStart = 0x24000002, kDayStart = 0x24000003,
                   kBuildingsLabel = 0x24000004;
constexpr uint32_t kPoiFirst = 0x2b000001;
// The ten icons run from 0x2a000001 to 0x2a00000a, five to a row; the hint and the frame follow
// directly after them.
constexpr uint32_t kIconMarker = 0x2a000000, kIconFirst = 0x2a000001, kIconHint = 0x2a00000b,
                   kIconFrame = 0x2a00000c;
// First of ten consecutive pictures: icon i shows picture 735 + i.
constexpr int32_t kIconPictures = 735;
constexpr uint32_t kDynamicVoice = 0x29000000, kVoicePrev = 0x29000001, kVoiceNext = 0x29000002,
                   kAudition = 0x29000003, kVoiceName = 0x29000004;
constexpr uint32_t kLogo = 0x28000001, kAnnounce = 0x28000003, kQuickPanel = 0x28000004, kSafetyOn = 0x28000007,
                   kSafetyOff = 0x28000008, kTimeLabel = 0x28000009, kTimeOn = 0x2800000a, kTimeOff = 0x2800000b;
// Navigation map tips, from the first box of the table to the last.
constexpr uint32_t kMapTips[8] = {0x26000007, 0x26000006, 0x26000005, 0x26000004,
                                  0x26000003, 0x26000002, 0x26000001, 0x26000000};
constexpr uint32_t kParallelOn = 0x25000001, kParallelOff = 0x25000002, kParkOn = 0x25000009, kParkOff = 0x2500000a;
// Per road class: down, up, the limit's label.
constexpr uint32_t kLimitControls[3][3] = {
    {0x2500000b, 0x2500000c, 0x25000005}, {0x2500000d, 0x2500000e, 0x25000006}, {0x2500000f, 0x25000010, 0x25000004}};
// kRouteType is the first of four consecutive radio buttons, 0x27000001 to 0x27000004, for route
// types 0 to 3.
constexpr uint32_t kRouteType = 0x27000001, kAvoidHighways = 0x27000006, kAvoidFerries = 0x27000007,
                   kTimeRestrictedOn = 0x27000009, kTimeRestrictedOff = 0x2700000a;
// The skin's "DayTimes" and "DayTimesOff": the body text, and greyed.
constexpr int32_t kTimeStyleActive = 64, kTimeStyleInactive = 65;
constexpr const char* kNoReminder = "\xb2\xbb\xcc\xe1\xd0\xd1";   // 不提醒, the same in both languages

// Formats the first two bytes and ignores the third: {7, 5, 0} gives "07:05". The remainder by 100
// keeps each part to two digits, so even odd stored values fit the buffer.
UIString TimeText(const uint8_t* time3) {
    char text[8];
    snprintf(text, sizeof text, "%02d:%02d", time3[0] % 100, time3[1] % 100);
    return UIString(text);
}

}  // namespace

uint32_t Cell_SettingMain::StepSpeedLimit(uint32_t limit, bool up) {
    // Stepping down, the remainder by 320 folds the no-reminder value into the scale: 500 becomes
    // 180, and minus 10 gives 170. Limits up to 170 pass through it unchanged, so 120 gives 110.
    // Stepping up from 170 gives 180, which the next line turns into 500. The lower end is not
    // checked here; DrawSpeedLimit disables the down button at 40.
    uint32_t v = up ? limit + 10 : limit % 320 - 10;
    if (v > 170) v = NO_LIMIT;
    return v;
}

// ---- Map display ----------------------------------------------------------------------------

void Cell_SettingMain::SetTimeLabelStyles() {
    // The two start times are drawn as active only in mode 0 and greyed in modes 1 and 2, so this
    // must run again after each change of DayNightMode.
    const int32_t style = DayNightMode == 0 ? kTimeStyleActive : kTimeStyleInactive;
    for (uint32_t c : {kDayStart, kNightStart}) {
        UIComponent* label = Find(c);
        if (label && label->AsLabel()) label->AsLabel()->SetTextStyle(style, 1);
    }
}

void Cell_SettingMain::RefreshMapDisplay() {
    for (uint32_t i = 0; i < 3; ++i) Radio(kDayNight + i, i == DayNightMode);
    for (uint32_t i = 0; i < 3; ++i) Radio(kStyle + i, i == MapStyle);
    // The whole row, label and both buttons, is visible only if the configuration value is exactly
    // 1. The buttons are still given their icons when hidden.
    const bool buildings = VKL_Config_Get_Int("COMMON", "SET_3DBUILDING", 0) == 1;
    for (uint32_t c : {kBuildingsLabel, kBuildingsOn, kBuildingsOff}) Show(c, buildings);
    OnOff(kBuildingsOn, kBuildingsOff, Buildings3D != 0);
    OnOff(kLargeText, kSmallText, LargeText != 0);
    LabelText(kDayStart, TimeText(DayStart));
    LabelText(kNightStart, TimeText(NightStart));
    SetTimeLabelStyles();
}

int Cell_SettingMain::OnMapDisplayClick(uint32_t control) {
    UILib_View& view = UILib_View::Instance();
    if (control >= kDayNight && control < kDayNight + 3) {
        // The offset from the first button is the mode itself: 0x2400000a gives mode 2.
        DayNightMode = control - kDayNight;
        view.SetDayNightMode(static_cast<int32_t>(DayNightMode));
        for (uint32_t i = 0; i < 3; ++i) Radio(kDayNight + i, i == DayNightMode);
        SetTimeLabelStyles();
        return 0;
    }
    if (control >= kStyle && control < kStyle + 3) {
        MapStyle = control - kStyle;
        view.SetColorScheme(static_cast<int32_t>(MapStyle));
        for (uint32_t i = 0; i < 3; ++i) Radio(kStyle + i, i == MapStyle);
        return 0;
    }
    if (control == kBuildingsOn || control == kBuildingsOff) {
        Buildings3D = control == kBuildingsOn ? 1 : 0;
        // LoadValues reads buildings as on only if both flags are set, so the two must always be
        // written with the same value.
        view.SetDisplayFlag(0x80, Buildings3D);
        view.SetDisplayFlag(0x40, Buildings3D);
        OnOff(kBuildingsOn, kBuildingsOff, Buildings3D != 0);
        return 0;
    }
    if (control == kLargeText || control == kSmallText) {
        LargeText = control == kLargeText ? 1 : 0;
        view.SetDisplayFlag(0x200000, LargeText);
        OnOff(kLargeText, kSmallText, LargeText != 0);
        return 0;
    }
    return 1;
}

// ---- Points of interest -----------------------------------------------------------------------

void Cell_SettingMain::RefreshPoi() {
    for (uint32_t i = 0; i < POI_CATEGORIES; ++i) Check(kPoiFirst + i, PoiFlags[i] != 0);
}

int Cell_SettingMain::OnPoiClick(uint32_t control) {
    if (control < kPoiFirst || control >= kPoiFirst + POI_CATEGORIES) return 1;
    const uint32_t i = control - kPoiFirst;
    // Only the touched box is redrawn, but the mask below is built from the whole array.
    PoiFlags[i] = PoiFlags[i] ? 0 : 1;
    Check(control, PoiFlags[i] != 0);
    // With only the first and third boxes checked, the mask is 0x0001 | 0x0800 = 0x0801. PoiBits
    // must have been filled by LoadValues, or every box would add nothing.
    uint32_t mask = 0;
    for (uint32_t k = 0; k < POI_CATEGORIES; ++k)
        if (PoiFlags[k]) mask |= PoiBits[k];
    UILib_View::Instance().SetPoiMarkMask(mask);
    return 0;
}

// ---- Vehicle icon -------------------------------------------------------------------------------

void Cell_SettingMain::PlaceVehicleMarker() {
    UIComponent* first = Find(kIconFirst);
    UIComponent* second = Find(kIconFirst + 1);
    UIComponent* row2 = Find(kIconFirst + 5);
    UIComponent* marker = Find(kIconMarker);
    // The marker's place is worked out from three icons, the first, its right neighbour and the
    // one below it, so all of them are needed.
    if (!first || !second || !row2 || !marker) return;
    // Icon 7 lies in column 2 of row 1, both counted from 0. The remainder by 2 keeps a number
    // past 9 inside the two rows: 12 lands on icon 2's place.
    const int32_t c = static_cast<int32_t>(VehicleIconChosen % 5), r = static_cast<int32_t>(VehicleIconChosen / 5 % 2);
    // The marker's top edge touches the bottom of the icon. With the first icon at top 50, height
    // 60, and the second row at 150, icon 7 gives 50 + 100 + 60 = 210.
    const int32_t top = first->GetRelTop() + r * (row2->GetRelTop() - first->GetRelTop()) + first->GetRelHeight();
    // Centres the marker under the icon. With icons at left 100 and 180, 60 wide, and a marker 20
    // wide, column 2 gives 100 + 160 + 30 - 10 = 280.
    const int32_t left = first->GetRelLeft() + c * (second->GetRelLeft() - first->GetRelLeft()) +
                         first->GetRelWidth() / 2 - marker->GetRelWidth() / 2;
    // Nothing is redrawn if the marker is already in place, as when the chosen icon is touched
    // again.
    if (marker->GetRelTop() == top && marker->GetRelLeft() == left) return;
    marker->Invalidate(1);   // where it was
    marker->SetRelTop(static_cast<int16_t>(top));
    marker->SetRelLeft(static_cast<int16_t>(left));
    // The relative position has just changed, so the absolute rectangle is brought up to date
    // before the marker is invalidated at its new place.
    marker->UpdateAbsoluteRect();
    marker->Invalidate(1);
}

void Cell_SettingMain::RefreshVehicleIcon() {
    TextOf(kIconHint, 682);
    for (uint32_t i = 0; i < 10; ++i) {
        UIComponent* c = Find(kIconFirst + i);
        MultiTextButton* icon = c ? c->AsMultiTextButton() : nullptr;
        // A picture already in place is left alone, which saves redrawing all ten icons each time
        // the page opens.
        if (icon && icon->GetPicture() != kIconPictures + static_cast<int32_t>(i)) {
            icon->SetPicture(kIconPictures + static_cast<int32_t>(i));
            icon->Invalidate(1);
        }
    }
    // Placed before it is made visible, so the marker does not appear at an old position first.
    PlaceVehicleMarker();
    Show(kIconMarker, true);
}

int Cell_SettingMain::OnVehicleIconClick(uint32_t control) {
    if (control < kIconFirst || control >= kIconFirst + 10) return 1;
    Show(kIconFrame, false);
    Show(kIconFrame, true);
    VehicleIconChosen = control - kIconFirst;
    PlaceVehicleMarker();
    // The view is told only about a real change; touching the icon in use just repeats the
    // drawing.
    if (VehicleIconChosen != VehicleIconApplied) {
        UILib_View::Instance().SetGlobalViewOption(VehicleIconChosen);
        VehicleIconApplied = VehicleIconChosen;
    }
    return 0;
}

// ---- Sound -----------------------------------------------------------------------------------------

void Cell_SettingMain::RefreshSound() {
    Check(kDynamicVoice, DynamicVoice != 0);
    // Voices 0 to 4 have the texts 677 to 681. A stored voice above 4 is shown under the name of
    // voice 0, but the field is not corrected until a voice button is pressed.
    TextOf(kVoiceName, static_cast<int32_t>(677 + (Voice > 4 ? 0 : Voice)));
    Enable(kVoicePrev, Voice > 0);
    Enable(kVoiceNext, Voice < 4);
}

void Cell_SettingMain::SpeakNotice() {
    char text[128];
    // The zeroed buffer and the forced last byte keep the text terminated, whether nothing is
    // written or the buffer is filled to its end.
    std::memset(text, 0, sizeof text);
    VKL_Get_Notice_Text(text, sizeof text);
    text[sizeof text - 1] = 0;
    UILib_Common::Instance().SpeakText(text, 0);
}

int Cell_SettingMain::OnSoundClick(uint32_t control) {
    UILib_Status& status = UILib_Status::Instance();
    if (control == kDynamicVoice) {
        DynamicVoice = DynamicVoice ? 0 : 1;
        status.SetSystemSetting443(DynamicVoice);
        Check(kDynamicVoice, DynamicVoice != 0);
        return 0;
    }
    if (control == kVoicePrev || control == kVoiceNext) {
        // The buttons are disabled at the ends; a stored voice out of range starts over at 0.
        if (Voice > 4) Voice = 0;
        // Works on the value corrected above. A stored 9 leaves only the previous button enabled,
        // and pressing it gives 0, not 8.
        if (control == kVoicePrev && Voice > 0) --Voice;
        else if (control == kVoiceNext && Voice < 4) ++Voice;
        // Stored before SpeakNotice below, so the sample is spoken with the new choice already in
        // place.
        status.SetSystemSetting18(static_cast<int32_t>(Voice));
        RefreshSound();
        SpeakNotice();
        return 0;
    }
    // Repeats the sample without changing the voice.
    if (control == kAudition) return SpeakNotice(), 0;
    return 1;
}

// ---- Others ----------------------------------------------------------------------------------------

void Cell_SettingMain::RefreshOthers() {
    OnOff(kSafetyOn, kSafetyOff, SafetyMode != 0);
    const bool calibration = VKL_Config_Get_Int("COMMON", "SET_TIME_CALIBRATION", 0) == 1;
    for (uint32_t c : {kTimeLabel, kTimeOn, kTimeOff}) Show(c, calibration);
    OnOff(kTimeOn, kTimeOff, TimeCalibration != 0);
    // This box and the next are drawn the other way round from their fields: a field of 0 shows as
    // checked. The click handler must use the same inverted test.
    Check(kAnnounce, WarningAccepted == 0);
    Check(kQuickPanel, QuickPanelHidden == 0);
    // The quick panel box cannot be pressed while skin 1 is in use, though its state is still
    // shown.
    Enable(kQuickPanel, UILib_Status::Instance().Block.Skin != 1);
    char name[UISTATUS_LOGO_NAME_SIZE];
    UILib_Status::Instance().GetLogoFileName(name);
    ButtonText(kLogo, UIString(name));
}

int Cell_SettingMain::OnOthersClick(uint32_t control) {
    UILib_Status& status = UILib_Status::Instance();
    switch (control) {
    case kSafetyOn:
    case kSafetyOff:
        SafetyMode = control == kSafetyOn ? 1 : 0;
        status.SetDrivingLock(SafetyMode);
        OnOff(kSafetyOn, kSafetyOff, SafetyMode != 0);
        return 0;
    case kTimeOn:
    case kTimeOff:
        TimeCalibration = control == kTimeOn ? 1 : 0;
        status.SetTimeCalibration(TimeCalibration);
        OnOff(kTimeOn, kTimeOff, TimeCalibration != 0);
        return 0;
    case kAnnounce:
        WarningAccepted = WarningAccepted ? 0 : 1;
        status.SetWarningAccepted(WarningAccepted);
        Check(kAnnounce, WarningAccepted == 0);
        return 0;
    case kQuickPanel:
        QuickPanelHidden = QuickPanelHidden ? 0 : 1;
        status.SetSettingByte34(QuickPanelHidden);
        Check(kQuickPanel, QuickPanelHidden == 0);
        return 0;
    case kLogo:
        // Must be set before the other screen is pushed. OpenSystemGroup reads it when this screen
        // is shown again and returns to the Others page instead of the first one.
        status.SettingsState = 1;
        PushCell(78);
        return 0;
    default: return 1;
    }
}

// ---- Navigation map tips ------------------------------------------------------------------------------

void Cell_SettingMain::RefreshMapTips() {
    // The order must match kMapTips above and both the pointer list and the switch in
    // OnMapTipsClick; a tip moved in one of them alone would change the wrong setting.
    const uint8_t fields[8] = {JunctionAutoZoom, CompassTip, JunctionView, ManualCameraButton,
                               CameraTip,        BirdViewPanel, QuickBubble, DrivingStatistics};
    for (uint32_t i = 0; i < 8; ++i) Check(kMapTips[i], fields[i] != 0);
    UILib_Status& status = UILib_Status::Instance();
    // Boxes 6 and 7 belong to optional features and are hidden where the feature is absent.
    Show(kMapTips[6], status.AirBubbleFeature != 0);
    Show(kMapTips[7], status.SteerStatsFeature != 0);
}

int Cell_SettingMain::OnMapTipsClick(uint32_t control) {
    // Pointers, so that the toggle below changes the member itself. Touching 0x26000002, for
    // example, finds index 5, flips BirdViewPanel and stores it through case 5.
    uint8_t* fields[8] = {&JunctionAutoZoom, &CompassTip, &JunctionView, &ManualCameraButton,
                          &CameraTip,        &BirdViewPanel, &QuickBubble, &DrivingStatistics};
    for (uint32_t i = 0; i < 8; ++i) {
        if (control != kMapTips[i]) continue;
        uint8_t& v = *fields[i];
        v = v ? 0 : 1;
        Check(control, v != 0);
        UILib_Status& status = UILib_Status::Instance();
        switch (i) {
        case 0: UILib_View::Instance().SetDisplayFlag(0x8000, v); break;
        case 1: status.SetShowCompass(v); break;
        case 2: status.SetGuideSetting212(v); break;
        case 3: status.SetSettingByte38(v); break;
        case 4: status.SetGuideSetting425(v); break;
        case 5: status.SetSettingByte46(v); break;
        case 6: status.SetAirBubbleDisplay(v); break;
        default: status.SetSteerStatsDisplay(v); break;
        }
        return 0;
    }
    return 1;
}

// ---- Tip settings ----------------------------------------------------------------------------------------

void Cell_SettingMain::DrawSpeedLimit(int32_t roadClass) {
    // roadClass runs from 1 to 3 and is not checked; 0 or 4 would read outside both tables.
    const uint32_t v = SpeedLimits[roadClass - 1];
    const uint32_t* c = kLimitControls[roadClass - 1];
    // The buttons carry the ends of the scale. At 40 only up can be pressed, at 500 only down, and
    // between them both can.
    Enable(c[0], v > 40);
    Enable(c[1], v != NO_LIMIT);
    UIString text;
    // 500 is a marker and not a speed, so it is shown as words.
    if (v == NO_LIMIT) text = kNoReminder;
    else UILib_Common::FormatInt(text, static_cast<int32_t>(v));
    LabelText(c[2], text);
}

void Cell_SettingMain::RefreshTips() {
    OnOff(kParallelOn, kParallelOff, ParallelRoadChoice != 0);
    for (int32_t k = 1; k <= 3; ++k) DrawSpeedLimit(k);
    OnOff(kParkOn, kParkOff, ParkingTip != 0);
}

int Cell_SettingMain::OnTipsClick(uint32_t control) {
    UILib_Status& status = UILib_Status::Instance();
    if (control == kParallelOn || control == kParallelOff) {
        ParallelRoadChoice = control == kParallelOn ? 1 : 0;
        status.SetSystemSetting318(ParallelRoadChoice);
        OnOff(kParallelOn, kParallelOff, ParallelRoadChoice != 0);
        return 0;
    }
    if (control == kParkOn || control == kParkOff) {
        ParkingTip = control == kParkOn ? 1 : 0;
        status.SetParkingPrompt(ParkingTip);
        OnOff(kParkOn, kParkOff, ParkingTip != 0);
        return 0;
    }
    for (int32_t k = 1; k <= 3; ++k) {
        const uint32_t* c = kLimitControls[k - 1];
        if (control != c[0] && control != c[1]) continue;
        // Down and up share this line, since the second control of each row is the up button. The
        // new limit is kept and stored before DrawSpeedLimit reads it to set the buttons.
        SpeedLimits[k - 1] = StepSpeedLimit(SpeedLimits[k - 1], control == c[1]);
        status.SetSpeedLimit(k, static_cast<int32_t>(SpeedLimits[k - 1]));
        DrawSpeedLimit(k);
        return 0;
    }
    return 1;
}

// ---- Route settings -----------------------------------------------------------------------------------------

void Cell_SettingMain::StoreRouteCondition() {
    // The word is rebuilt from the three flags on each call. Highways and ferries avoided give
    // 0x80 | 0x02 = 0x82. Leave later compares this field with RouteConditionAtShow.
    RouteCondition = static_cast<uint16_t>((AvoidHighways ? 0x80 : 0) | (AvoidFerries ? 0x02 : 0) |
                                           (AvoidTimeRestricted ? 0x01 : 0));
    UILib_Status::Instance().SetRouteCondition(RouteCondition);
}

void Cell_SettingMain::RefreshRoute() {
    // A type above 3 matches none of the four buttons, so none is shown as chosen.
    for (uint32_t i = 0; i < 4; ++i) Radio(kRouteType + i, i == RouteType);
    // Highway first and avoiding highways exclude each other; only the screen's copy changes.
    if (RouteType == 1) AvoidHighways = 0;
    Check(kAvoidHighways, AvoidHighways != 0);
    Check(kAvoidFerries, AvoidFerries != 0);
    OnOff(kTimeRestrictedOn, kTimeRestrictedOff, AvoidTimeRestricted != 0);
    Enable(kAvoidHighways, RouteType != 1);
}

void Cell_SettingMain::ChooseRouteType(int32_t type) {
    RouteType = static_cast<uint32_t>(type);
    UILib_Status::Instance().SetCalcCondition(type);
    for (uint32_t i = 0; i < 4; ++i) Radio(kRouteType + i, i == RouteType);
    // Has to happen before StoreRouteCondition, so that the highway bit leaves the stored word:
    // 0x82 becomes 0x02 when type 1 is chosen. Choosing another type later enables the box again
    // but does not bring the flag back.
    if (type == 1 && AvoidHighways) AvoidHighways = 0;
    StoreRouteCondition();
    Check(kAvoidHighways, AvoidHighways != 0);
    Enable(kAvoidHighways, type != 1);
}

int Cell_SettingMain::OnRouteClick(uint32_t control) {
    if (control >= kRouteType && control < kRouteType + 4) return ChooseRouteType(static_cast<int32_t>(control - kRouteType)), 0;
    if (control == kAvoidHighways || control == kAvoidFerries) {
        if (control == kAvoidHighways) AvoidHighways = AvoidHighways ? 0 : 1;
        else AvoidFerries = AvoidFerries ? 0 : 1;
        // The flag is flipped first because the stored word is built from it.
        StoreRouteCondition();
        Check(kAvoidHighways, AvoidHighways != 0);
        Check(kAvoidFerries, AvoidFerries != 0);
        return 0;
    }
    if (control == kTimeRestrictedOn || control == kTimeRestrictedOff) {
        // The two buttons set a fixed value and do not toggle, so touching the chosen one again
        // changes nothing.
        AvoidTimeRestricted = control == kTimeRestrictedOn ? 1 : 0;
        StoreRouteCondition();
        OnOff(kTimeRestrictedOn, kTimeRestrictedOff, AvoidTimeRestricted != 0);
        return 0;
    }
    return 1;
}
