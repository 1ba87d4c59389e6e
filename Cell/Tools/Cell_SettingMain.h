// The settings screen: four group tabs, five sub-tabs and the page of the chosen one. A
// touch changes a setting at once through its setter; the screen keeps copies of the
// values only to draw them and to see, when it is left, whether the route must be
// calculated again with new conditions.
#pragma once

#include <cstdint>

#include "Cell/Base/CellNavi.h"

class Button;
class UIComponent;

class Cell_SettingMain : public CellNavi {
public:
    enum {
        FORM = 35,
        PAGE_MAP_DISPLAY = 36,
        PAGE_TIPS = 37,
        PAGE_MAP_TIPS = 38,
        PAGE_ROUTE = 39,
        PAGE_OTHERS = 40,
        PAGE_SOUND = 41,
        PAGE_VEHICLE = 42,
        PAGE_POI = 43,
        PAGE_VERSION = 44,
        POPUP_FORM = 45,
        LONG_PRESS_EVENT = 0x10011,
        LONG_PRESS_MS = 6000,
        POI_CATEGORIES = 12,
        NO_LIMIT = 500,
    };

    Cell_SettingMain() {}
    ~Cell_SettingMain() override {}

    int OnCreate(int32_t mode) override;
    int OnShow(int32_t mode) override;
    int OnHide(int32_t mode) override;
    int OnDestroy(int32_t mode) override;
    int OnEvent(uint32_t id, uint32_t param1, uint32_t param2) override;
    int OnBack(uint32_t id, uint32_t param1, uint32_t param2) override;
    void SetTexts() override;

    void LoadValues();
    void OpenSystemGroup();
    void OpenNavigationGroup();
    // The sub-tab labels of the group shown, in the language in use.
    void GroupTabTexts();
    void OpenSubTab(int32_t n);   // 1 to 5

    // Pages: a refresh draws a page from the fields.
    void RefreshMapDisplay();
    void RefreshPoi();
    void RefreshVehicleIcon();
    void RefreshSound();
    void RefreshOthers();
    void RefreshMapTips();
    void RefreshTips();
    void RefreshRoute();

    // Restore defaults (form 45) and the version page (form 44).
    void OpenRestorePopup();
    void RestoreDefaults();
    void FillVersionPage();
    void OpenVersionPage();
    // The map version cut out of the map-data version text: what stands in its first "[...]".
    static void CutMapVersion(const char* text, char* out, size_t size);
    // A limit one step down or up: 40 to 170 by 10, then 500 for no reminder.
    static uint32_t StepSpeedLimit(uint32_t limit, bool up);

protected:
    int Leave(bool byBack);
    int OnClick(uint32_t control);
    int OnMapDisplayClick(uint32_t control);
    int OnPoiClick(uint32_t control);
    int OnVehicleIconClick(uint32_t control);
    int OnSoundClick(uint32_t control);
    int OnOthersClick(uint32_t control);
    int OnMapTipsClick(uint32_t control);
    int OnTipsClick(uint32_t control);
    int OnRouteClick(uint32_t control);
    int OnRestoreClick(uint32_t control);
    int OnVersionClick(uint32_t control);
    int OnLongPress();
    void ChooseRouteType(int32_t type);
    void StoreRouteCondition();
    void ShowPage(int32_t form, int32_t effect);
    void HideCurrentPage();
    void SpeakNotice();
    void PlaceVehicleMarker();
    void DrawRestoreBoxes();
    void DrawSpeedLimit(int32_t roadClass);
    void SetTimeLabelStyles();

    UIComponent* Find(uint32_t control);
    Button* ButtonAt(uint32_t control);
    void SetIcon(uint32_t control, int32_t icon);
    void Check(uint32_t control, bool on) { SetIcon(control, on ? 128 : 129); }
    void Radio(uint32_t control, bool on) { SetIcon(control, on ? 130 : 131); }
    void OnOff(uint32_t onControl, uint32_t offControl, bool on);
    void Enable(uint32_t control, bool on);
    void Show(uint32_t control, bool on);
    void Highlight(uint32_t control, bool on);
    void LabelText(uint32_t control, const UIString& text);
    void ButtonText(uint32_t control, const UIString& text);
    void TextOf(uint32_t control, int32_t textId);

    uint8_t SystemGroup = 0;
    uint32_t CurrentPage = 0;
    uint32_t DayNightMode = 0;
    uint32_t MapStyle = 1;
    uint8_t ParkingTip = 0;
    uint32_t SpeedLimits[3] = {0, 0, 0};
    uint8_t SafetyMode = 0;
    uint8_t DynamicVoice = 0;
    uint32_t Voice = 0;
    uint8_t QuickPanelHidden = 0;
    uint8_t WarningAccepted = 0;
    uint8_t TimeCalibration = 1;
    uint32_t RouteType = 4;
    uint32_t RouteTypeAtShow = 0;
    uint16_t RouteCondition = 0;
    uint16_t RouteConditionAtShow = 0;
    uint8_t ParallelRoadChoice = 0;
    uint32_t PoiMaskAtShow = 0;
    uint8_t PoiFlags[POI_CATEGORIES] = {};
    uint32_t PoiBits[POI_CATEGORIES] = {};
    uint8_t CompassTip = 1;
    uint8_t JunctionView = 0;
    uint8_t Buildings3D = 0;
    uint8_t LargeText = 0;
    uint8_t JunctionAutoZoom = 0;
    uint8_t ManualCameraButton = 0;
    uint8_t CameraTip = 1;
    uint8_t AvoidHighways = 0;
    uint8_t AvoidFerries = 0;
    uint8_t AvoidTimeRestricted = 0;
    uint8_t BirdViewPanel = 1;
    uint8_t QuickBubble = 1;
    uint8_t DrivingStatistics = 1;
    uint8_t RestoreChoices[4] = {};   // own cameras, histories, address book, saved routes
    uint16_t TapCounters[2] = {0, 0};
    uint32_t VehicleIconApplied = 0;
    uint32_t VehicleIconChosen = 0;
    uint32_t LongPressTimer = 0;
    uint8_t LeftByBack = 0;
    uint8_t PopupShown = 0;
    uint8_t DayStart[3] = {};
    uint8_t NightStart[3] = {};
};
