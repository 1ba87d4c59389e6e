// The interface's store of state that outlives one screen: the persistent settings
// block (52 bytes, kept by the engine database) and the hand-over fields through
// which a screen tells the next one why it was opened. It also wraps the service
// settings that the screens change one value at a time. UI thread only, no lock.
//
// Service operations behind the wrappers (the screens' numbered names on the left):
//   SystemSetting12  ClockFormat        SystemSetting32   Mute
//   SystemSetting443 DynamicVoice       SystemSetting318  ParallelRoadChoice
//   SystemSetting18  VoiceType          SystemSetting34   SoundMode
//   SystemSwitch14   VoiceLanguage      SystemSetting316  SystemSettingB
//   TravelSetting47  TravelSettingA     GuidanceOption244 SetUserCalcFlag
//   GuideSetting212+219 / 211+220       JunctionView + JunctionView2
//   GuideSetting425  CameraWarning      GuideSetting215   GuideSwitchP
//   GuideSetting153  GuideSwitchA       GuideSetting155   GuideSwitchB
//   GuideSetting217  GuideSwitchQ       UGDValue (read)   GetValuePair
//
// Other names some screens use for these members:
//   SetSettingByte6/32/35/44/47/48  SetMapLayoutMode/SetDrivingLock/SetShowCompass/
//                                   SetParkingPrompt/SetAirBubbleDisplay/SetSteerStatsDisplay
//   GetGuideSetting212              GetGuideSetting211
//   RouteStartMode  CommitMode      RouteCalcSucceeded  RouteReady
//   GuideStartPending GuideJustStarted  KeyboardField   DetailMode
//   SaveFromDetail  DetailEditState SaveKind            DetailAction
//   SavedRouteEditMode SavedRouteEdit  route-saving flag RoutePlanState
//   BlockPickMode   PickForBlockedArea  BlockPickFromDetail MapBrowseReturn
//   QuickPointPickMode PickForQuickPoint PointPicked    QuickPointState
//   CameraMovePickMode PickForCamera    CameraDirectionPickMode CameraEditState
//   DetailFromList  ShowOnMap       MapPointFlag        BrowseFromList
//   NearbyListOpen  NearbySearch    NearbyFromQuickMenu NearbyCateState
//   PoiDetailMode   DataUpdateState MapSearchPending    ParkingSearchBusy
//   SettingsReturnToOthers SettingsState  QuickMenuChanged QuickMenuDirty
//   SatelliteSystemView SatelliteGps GpsTimeValid       PositionReady
//   MatchNoticeFlag DeadReckoning   RcSnapShotMode      RouteCalcFlag
//   AirBubbleEnabled AirBubbleFeature SteerStatisticsEnabled SteerStatsFeature
#pragma once

#include <cstddef>
#include <cstdint>

#include "Cell/UIObject.h"
#include "Lib/UILib_Singleton.h"

// Stored whole; the layout is the engine database's record.
struct UIStatusBlock {
    uint8_t MainViewScale;      // per-view entry 1 (main map): scale level, display mode, tilt
    uint8_t MainViewMode;
    uint8_t MainViewTilt;
    uint8_t AssistViewScale;    // per-view entry 2 (assistant map)
    uint8_t AssistViewMode;
    uint8_t AssistViewTilt;
    uint8_t MapLayoutMode;
    uint8_t Skin;               // 0 "Skin1", 1 "Skin2"
    uint8_t Language;           // 1 Chinese, 2 English: the text table's column
    int8_t InputMode;           // last keyboard input mode
    char LogoFileName[20];
    uint8_t Reserved30;
    uint8_t HelpPromptCount;    // up to 4
    uint8_t DrivingLock;
    uint8_t WarningAccepted;
    uint8_t SettingByte34;
    uint8_t ShowCompass;
    uint8_t Reserved36;
    uint8_t TimeCalibration;    // set the clock from GPS time
    uint8_t SettingByte38;
    uint8_t Reserved39;
    uint32_t QuickMenuMask;
    uint8_t ParkingPrompt;
    uint8_t SettingByte45;
    uint8_t SettingByte46;
    uint8_t AirBubbleDisplay;
    uint8_t SteerStatsDisplay;
    uint8_t Reserved49[3];
};
static_assert(sizeof(UIStatusBlock) == 52, "UI status block is 52 bytes");
static_assert(offsetof(UIStatusBlock, LogoFileName) == 10, "logo name at 10");
static_assert(offsetof(UIStatusBlock, HelpPromptCount) == 31, "help count at 31");
static_assert(offsetof(UIStatusBlock, TimeCalibration) == 37, "time calibration at 37");
static_assert(offsetof(UIStatusBlock, QuickMenuMask) == 40, "quick-menu mask at 40");
static_assert(offsetof(UIStatusBlock, SteerStatsDisplay) == 48, "steering statistics at 48");

enum {
    UISTATUS_SEARCH_NONE = 29,       // SearchMode before any search
    UISTATUS_HELP_PROMPT_MAX = 4,
    UISTATUS_LOGO_NAME_SIZE = 20,
};

class UILib_Status : public UIObject {
public:
    static UILib_Status& Instance();

    // ---- Hand-over fields (never stored) ------------------------------------------
    uint8_t RedrawPending = 0;
    uint8_t ScrollEnabled = 0;
    uint8_t FuFlag = 0;
    uint8_t PickForRoutePlan = 0;
    uint8_t SavedRouteEdit = 0;
    uint8_t AreaPickMode = 0;
    uint8_t PickForBlockedArea = 0;
    uint8_t MapBrowseReturn = 0;
    uint8_t PickForQuickPoint = 0;
    uint8_t EditMode = 0;
    uint8_t ShowOnMap = 0;
    uint8_t NearbySearch = 0;
    uint8_t FuShowFlag = 0;
    uint8_t RouteReady = 0;
    uint8_t QuickPointState = 0;
    uint8_t FuStartFlag = 0;
    uint8_t PickForCamera = 0;
    uint8_t CameraEditState = 0;
    uint8_t PositionReady = 0;
    uint8_t GuideStarted = 1;
    uint8_t WarningShown = 0;
    uint8_t AssistMapOn;            // configuration VFW/ASSIST_MAP_ONOFF
    uint8_t RoutePlanState = 0;
    uint8_t SatelliteGps = 1;       // 1 GPS, 0 BeiDou
    uint8_t DeadReckoning = 0;
    uint8_t BrowseFromList = 0;
    uint8_t DataUpdateState = 0;
    uint8_t DetailEditState = 0;
    uint8_t GuideJustStarted = 0;
    uint8_t RouteCalcState = 0;
    uint8_t SettingsState = 0;
    uint8_t QuickMenuDirty = 0;
    uint8_t RouteCalcEntry = 0;
    uint8_t KeyboardReturn = 0;
    uint8_t NearbyCateState = 0;
    uint8_t WindowActive = 1;
    uint8_t AirBubbleFeature;       // configuration COMMON/FUNC_AIRBUBBLE_DISPLAY
    uint8_t SteerStatsFeature;      // configuration COMMON/FUNC_STEERSTATISTICS_DISPLAY
    int32_t MapLayoutMode = 0;
    int32_t SearchMode = UISTATUS_SEARCH_NONE;
    int32_t DetailMode = 0;
    int32_t CommitMode = 0;         // 2: the start slot takes the current position
    UIStatusBlock Block;
    int32_t DetailAction = 0;
    int32_t RouteTotal = 0;         // length of the guided route
    uint8_t PickForKeyboardA = 0;
    uint8_t PickForKeyboardB = 0;
    uint8_t UserCalcFlag = 1;
    uint8_t RouteCalcFlag = 0;
    uint8_t ParkingSearchBusy = 0;
    uint8_t FuPanelFlag = 0;
    // Hand-overs of the search, detail and keyboard screens.
    uint32_t DestGuidanceWord = 0;  // a guidance word of the route detail kept over a recalculation
    uint8_t DirectSearch = 0;       // the main map opened the name keyboard directly
    uint8_t SearchPromptA = 0;      // the main map opened it from its message with tag 18
    uint8_t SearchPromptB = 0;      // ... or tag 19

    // True while the map is browsed to pick a point (browse mode 8 instead of 7).
    bool IsPointPickMode() const;

    // ---- The stored block ----------------------------------------------------------
    // Reads the block; an unreadable or missing one is replaced by the defaults and stored.
    void LoadSettings();
    void ResetDefaults();        // in memory only
    int StoreSettings();         // a failure is traced; -1
    // Bytes 0 to 5 from the map views' per-view entries 1 and 2; always stores.
    int SaveViewStates(const uint8_t mainView[3], const uint8_t assistView[3]);

    // Each stores the block only when the value changes.
    int SetSkin(uint8_t skin);
    int SetLanguage(uint8_t language);
    int SetInputMode(int8_t mode);
    int SetWarningAccepted(uint8_t value);
    int SetDrivingLock(uint8_t value);
    int SetSettingByte34(uint8_t value);
    int SetShowCompass(uint8_t value);
    int SetSettingByte38(uint8_t value);
    int SetParkingPrompt(uint8_t value);
    int SetSettingByte45(uint8_t value);
    int SetSettingByte46(uint8_t value);
    int SetAirBubbleDisplay(uint8_t value);
    int SetSteerStatsDisplay(uint8_t value);
    int SetTimeCalibration(uint8_t value);
    int SetQuickMenuMask(uint32_t mask);
    uint32_t GetQuickMenuMask() const { return Block.QuickMenuMask; }
    // At most 19 characters and the terminator.
    int SetLogoFileName(const char* name);
    void GetLogoFileName(char name[UISTATUS_LOGO_NAME_SIZE]) const;
    // These three always store.
    int SetHelpPromptCount(uint8_t count);
    int IncHelpPromptCount();    // saturates at 4
    int SetMapLayoutMode(int32_t mode);

    // ---- Service settings -------------------------------------------------------------
    void SetUserCalcFlag(uint8_t flag);
    // 0 unknown, 2 and 3 standing or slow, 4 and 5 moving on road kinds 1 and 2.
    int32_t GetVehicleState();
    int SetVolume(int32_t volume);
    int32_t GetVolume();                            // 0 when unreadable
    int SetSpeedLimit(int32_t roadClass, int32_t kmh);
    int32_t GetSpeedLimit(int32_t roadClass);       // 0 when unreadable
    // The default calculation condition in the interface's numbering.
    int SetCalcCondition(int32_t condition);
    int32_t GetCalcCondition();                     // 4 when unreadable
    int SetRouteCondition(uint32_t word);
    uint32_t GetRouteCondition();                   // 1 when unreadable
    // Camera kinds 1 to 5.
    int SetGuideOption(int32_t kind, int32_t on);
    int32_t GetGuideOption(int32_t kind);
    int SetGuideSetting212(int32_t on);             // the junction picture, both fields
    int32_t GetGuideSetting211();                   // 1 unless both fields read other than 1
    int SetSystemSetting32(int32_t on);
    int32_t GetSystemSetting32();
    int SetSystemSetting443(int32_t on);
    int32_t GetSystemSetting443();
    int SetSystemSwitch14(int32_t on);
    int32_t GetSystemSwitch14();
    int SetSystemSetting318(int32_t on);
    int32_t GetSystemSetting318();
    int SetSystemSetting316(int32_t on);
    int32_t GetSystemSetting316();
    int SetGuideSetting153(int32_t on);
    int32_t GetGuideSetting153();
    int SetGuideSetting155(int32_t on);
    int32_t GetGuideSetting155();
    int SetGuideSetting215(int32_t on);
    int32_t GetGuideSetting215();
    int SetGuideSetting217(int32_t on);
    int32_t GetGuideSetting217();
    int SetGuideSetting425(int32_t on);
    int32_t GetGuideSetting425();
    int SetSystemSetting18(int32_t voice);
    int32_t GetSystemSetting18();                   // 0 when unreadable
    int SetSystemSetting34(int32_t mode);
    int32_t GetSystemSetting34();                   // 2 when unreadable
    // The map-matching engine's trip statistics: 3037 starts (1) or stops (0) counting;
    // 3038 reads sharp turns, peak speed (tenths of km/h), hard accelerations, hard brakings.
    int SetMatchSetting3037(int32_t value);
    int SetMatchSetting3038(int32_t values[4]);
    // The guidance service's two over-speed counts of the trip.
    int SetUGDValue(uint32_t* first, uint32_t* second);

    ~UILib_Status() override {}

private:
    friend class UILib_Singleton<UILib_Status>;
    UILib_Status();
    int SetBlockByte(uint8_t& field, uint8_t value);
};

// The point-pick test of the map screens.
int UIStatus_IsPointPickMode(const UILib_Status& status);
