// The main map: created once after the warning and kept at the bottom of the
// screen stack. It shows the moving map with its status around it, the
// function panel, and at the first appearance the start menu or the question
// whether to continue the last route.
#pragma once

#include <cstdint>

#include "Cell/Base/Cell_ViewBase.h"
#include "Cell/UIString.h"
#include "Source/Library/SF_Records.h"
#include "platform/engines/UG.h"

class Button;
class UIComponent;
class UILib_SearchBase;

enum {
    FU_FORM = 6,
    FU_FUNC_FORM = 7,
    FU_START_MENU_FORM = 94,
    FU_MAP_AREA = 0x6000027,
    FU_GPS_BUTTON = 0x600001D,
    FU_CLOCK_BUTTON = 0x600001F,
    FU_MINIMIZE_BUTTON = 0x6000020,
    FU_NORMAL_MAP_BUTTON = 0x6000011,
    FU_TAG_RESTORE = 0,
    FU_TAG_STOP_GUIDE = 16,
    FU_TAG_NO_COMPANY = 18,
    FU_TAG_NO_HOME = 19,
    FU_TEXT_RESTORE_FAILED = 106,   // "路径规划失败": the last route could not be restored
};

class Cell_FU : public Cell_ViewBase {
public:
    Cell_FU();
    ~Cell_FU() override {}

    int OnEvent(uint32_t id, uint32_t param1, uint32_t param2) override;
    int OnCreate(int32_t mode) override;
    int OnShow(int32_t mode) override;
    int OnHide(int32_t mode) override;
    int OnDestroy(int32_t mode) override;
    int OnBack(uint32_t id, uint32_t param1, uint32_t param2) override;
    int OnMessageConfirm(uint32_t id, uint32_t param1, uint32_t param2) override;
    int OnMessageCancel(uint32_t id, uint32_t param1, uint32_t param2) override;
    void SayCourseRefused(uint32_t textId) override;
    int OnStopHook() override;
    int32_t GetGpsStatusControlId() override { return FU_GPS_BUTTON; }
    int32_t GetClockControlId() override { return FU_CLOCK_BUTTON; }
    void SetTexts() override;
    void OnDrivingStart() override;
    void SetDrivingLock(uint8_t on) override;
    void OnZoomPressed(uint32_t id, uint32_t param1) override;
    void OnZoomDone() override;
    void OnPanelClosed() override;
    void OnPanelOpening(int32_t effect) override;

    // Layout and panels.
    void UpdateLayout();
    void GoNormalMap();
    int OnMapTouch(uint32_t param2);
    void OpenFuncPanel();
    void CloseFuncPanel();
    void RestoreNormalButtons();
    void ShowSideButtons();
    void HideSideButtons();

    // Start menu and the actions it shares with the function panel.
    void FillStartMenu();
    int StartMenuClick(uint32_t control);
    void StartKeyboardSearch();
    void StartNearbySearch();
    void VehicleAsBrowsePoint();
    void RouteToAddressBookPoint(bool home, bool fromStartMenu);
    void ContinueLastRoute();
    void ShowNotice(int32_t textId);

    uint8_t IsFuncPanelOpen() const { return FuncPanelOpen; }
    uint8_t AreSideButtonsShown() const { return SideButtonsShown; }

private:
    int OnTimer(uint32_t id);
    void StopGuidance();
    bool Guiding();
    void SetVisibleOn(int32_t form, uint32_t id, bool on);

    uint8_t FuncPanelOpen = 0;
    uint8_t SimPanelOpen = 0;
    uint8_t GuideViewMode = 0;
    uint8_t OnHighway = 0;
    uint8_t Simulating = 0;
    uint8_t DemoStartHandled = 0;
    uint8_t SideButtonsShown = 0;
    uint8_t FuButtonsShown = 0;
    uint8_t PowerDataFlag = 0;
    uint8_t AutoRerouted = 0;
    uint8_t StationsAvailable = 0;
    int16_t SplitX = 400;
    int32_t TargetPoint = -1;
    int32_t LayoutMode = 0;
    int32_t SimSpeedLevel = 3;
    uint32_t PanelTimer = 0;     // 0x10012
    uint32_t SpeedTimer = 0;     // 0x10018
    uint32_t RestoreTimer = 0;   // 0x1001B
    uint32_t NoticeTimer = 0;    // 0x1001F
    uint32_t UpdateTimer = 0;    // 0x10024
    UIString GuideRoadName;
    UIString CurrentRoadName;

    // Map controls: status widgets, volume panel, map layouts and the layout panel.
public:
    void UpdateSpeed();
    void ShowRoadBlock();
    void HideRoadBlock();
    // A panel over the map hides the map's buttons that lie under its controls (they would
    // be seen there and take none of their taps) and gives them back when it closes.
    void CoverMapButtons(int32_t panelForm);
    void UncoverMapButtons(int32_t panelForm);
    // Guidance shows and moves map buttons while a panel is open: they go under it as well.
    void KeepUnderOpenPanels();
    void ToggleBubbleStrip();
    void UpdateVolumeButton() { RefreshVolumeButton(); }
    void OpenVolumePanel();
    void CloseVolumePanel() { HideVolumePanel(); }
    void OnVolumePanelHidden(int32_t form) override;
    void OpenLayoutPanel();
    void CloseLayoutPanel();
    void ChooseLayout(int32_t form, int32_t entry);
    void ToggleBirdMap();
    void EnterGuideView();
    void LeaveGuideView();
    void OnExpressway(bool entered);
    int32_t GetVolumeLevel() const { return Volume; }
    int32_t GetLayoutMode() const { return LayoutMode; }
    uint8_t IsVolumePanelOpen() const { return VolumePanelOpen; }
    uint8_t IsLayoutPanelOpen() const { return LayoutPanelOpen; }
    uint8_t IsInGuideView() const { return GuideViewMode; }

private:
    int OnMapControlClick(uint32_t control, uint32_t param2);
    int OnMapControlTimer(uint32_t id);
    VolumePanelPlace VolumePlace() const override;
    const RssParam* ZoomPlace() const override;
    const RssParam* ZoomGap() const override;
    bool ZoomAroundRoadAhead() const;
    void UpdateLayoutGuiding();
    UIComponent* ControlAt(int32_t form, uint32_t id);
    Button* ButtonAt(int32_t form, uint32_t id);
    bool SecondStyle();
    bool FormIsShown(int32_t form);
    void HideFormIfShown(int32_t form);
    void ResetVolumeTimer() { RestartVolumeTimer(); }
    uint8_t LayoutPanelOpen = 0;
    uint8_t BoardsUnderLayoutPanel = 0;   // 1 the highway board, 2 the crossing list gave way
    struct CoveredButton {
        int32_t panel;
        uint32_t id;
    };
    CoveredButton Covered[24] = {};
    uint32_t CoveredCount = 0;
    bool IsCovered(uint32_t id) const;
    uint8_t BirdMapToggle = 0;
    int32_t SavedLayoutMode = 0;
    uint32_t LayoutTimer = 0;    // 0x1001C
    uint32_t BubbleTimer = 0;    // 0x10028
    // End of the map controls.
    // ---- Guidance panel ----------------------------------------------------------------
public:
    void UpdateRoadNames();
    void UpdateNextTurn();
    void UpdateSecondTurn();
    void UpdateNextRoad();
    void UpdateRemaining();
    void UpdateProgress();
    void ReadManeuvers();
    void UpdateLanes();
    void OnArrival();
    void OnRecalculated();
    void OnRestoreLegDone();
    void ShowGuidancePanel();   // the show step's part while guiding
    void OnGuidanceStopped();
    const GuideListEntry& GetManeuver(int32_t i) const { return Maneuvers[i]; }
    uint8_t IsLaneInfoValid() const { return LaneInfoValid; }
    int32_t GetTravelledDistance() const { return TravelledDistance; }
    void SetRestoreLeg(int32_t leg) { RestoreLeg = leg; }

private:
    int OnGuidanceEvent(uint32_t id, uint32_t param1, uint32_t param2);
    void ShowNextTurn();
    void HideNextTurn();
    void ShowSecondTurn();
    void HideSecondTurn();
    void ShowNextRoad();
    void HideNextRoad();
    void ShowLanes();
    void HideLanes();
    void HideGuidanceElements();
    void HandStripArea(uint32_t restored);
    int32_t RemainingOfRoute();
    void OpenPlaceDetails(uint32_t control);   // the tapped field that shows the point

    GuideListEntry Maneuvers[4] = {};
    uint8_t NextTurnShown = 0;
    uint8_t SecondTurnShown = 0;
    uint8_t NextRoadShown = 0;
    uint8_t LanesShown = 0;
    uint8_t LaneInfoValid = 0;
    uint8_t ProgressShown = 1;
    uint8_t RemainShowsDistance = 1;
    int32_t TravelledDistance = 0;
    int32_t RestoreLeg = 0;
    int32_t StripInsetX = 0;   // from resource record 28
    int32_t StripInsetY = 0;
    // ---- end of guidance panel ---------------------------------------------------------
    // ---- Skin records, style buttons and compass ---------------------------------------
public:
    void OnViewCommand() override;
    void OnBeforePrompt() override { CloseVolumePanel(); }
    void PlaceStyleButtons();
    // The remaining field's top from layout record 17, 18, 19 or 27 (0 for another).
    int16_t RemainingTopOf(int32_t record) const;
    int16_t GetSplitX() const { return SplitX; }
    int16_t GetCameraBarBottom() const { return CameraBarBottom; }
    int16_t GetCameraBarHeight() const { return CameraBarHeight; }

private:
    void ReadParamRecords();
    uint32_t LayoutRecords[4][3] = {};   // records 17, 18, 19 and 27, copied whole
    int16_t CameraBarBottom = 0;
    int16_t CameraBarHeight = 0;
    // ---- end of skin records -----------------------------------------------------------
    // ---- Simulation panel, stop and own camera -----------------------------------------
public:
    void OpenSimPanel();
    void CloseSimPanel();
    void RefreshSimPanel();
    void OnSimulationEnded();
    void AddOwnCamera();
    uint8_t IsSimPanelOpen() const { return SimPanelOpen; }
    int32_t GetSimSpeedLevel() const { return SimSpeedLevel; }

private:
    int OnSimEvent(uint32_t id, uint32_t control);
    uint8_t SimPaused = 0;
    // ---- end of simulation panel -------------------------------------------------------
    // ---- Highway board, crossings, safety warnings, roadside offers, trip statistics
    //      and the route strip ------------------------------------------------------------
public:
    void ShowHighwayBoard();
    void FillHighwayBoard();
    static UIString FacilityKindText(const GuideListEntry* record);
    int32_t FindServiceArea();
    void SpeakServiceArea();
    static UIString ServiceAreaDistanceText(uint32_t metres);
    void ShowCrossList();
    void FillCrossList();
    // Shows or closes the camera panel by the warning, unless the zoom panel covers the map:
    // every step that closes a panel over the map refreshes it.
    void UpdateCameraAndSign();
    void CloseCameraPanel();
    void FillCameraPanel();
    void UpdateCameraBar(uint32_t distance);
    static int32_t CameraPicture(uint32_t type, uint8_t limit);   // -1: the panel stays
    void AskParallelRoad();
    void CountDownParallelRoad();
    void UpdatePetrolButton();
    void OpenStationList();
    void FillStationList(int32_t selected);
    void StationAsWaypoint();
    void CloseStationList();
    bool CheckParkingSearch(int32_t* x, int32_t* y);
    void StartParkingSearch();
    void DecideParkingOffer();
    void UpdateParkingButton();
    void StartTripStats();
    void ShowTripStats();
    void FillTripStats();
    static int32_t TripRating(uint32_t overSpeed, uint32_t harsh, uint32_t peak);
    void CloseTripStats();
    void ShowProgressStrip();
    void HideProgressStrip();
    void RefreshProgressStrip();
    void UpdateProgressStripPosition();
    bool TripStatsAllowed();
    void CloseRoadsidePanels();   // on hide and when guidance stops
    uint8_t IsCameraPanelShown() const { return CameraPanelShown; }
    uint8_t IsStationListShown() const { return StationListShown; }
    uint8_t IsTripStatsShown() const { return StatsPanelShown; }
    uint8_t IsProgressStripShown() const { return ProgressStripShown; }
    uint8_t IsParkingOffered() const { return ParkingOffered; }
    uint8_t IsStatsRunning() const { return StatsRunning; }
    int32_t GetSelectedStation() const { return SelectedStation; }
    int32_t GetAmbiguityCountdown() const { return AmbiguityCountdown; }
    const GuideListEntry& GetFacility(int32_t i) const { return Facilities[i]; }
    void SetFacility(int32_t i, const GuideListEntry& e) { Facilities[i] = e; }

private:
    int OnRoadsideEvent(uint32_t id, uint32_t param1, uint32_t param2);
    int OnParallelRoadAnswer(uint32_t control);
    int OnTripStatsClick(uint32_t control);
    int OnTripStatsEvent(uint32_t id, uint32_t param2);
    void RelabelParallelYes();
    void OnParkingResults();
    void ReadStations();
    bool RoadsideFormShown(int32_t form);
    void SetTextOn(int32_t form, uint32_t id, const UIString& text);   // label, button or first text

    GuideListEntry Facilities[5] = {};
    int32_t HighwayRows = 3;
    uint8_t CameraWarningActive = 0;
    uint8_t CameraPanelShown = 0;
    uint8_t BoardsUnderCamera = 0;   // 1 the highway board, 2 the crossing list gave way
    uint8_t ListUnderVolumePanel = 0;   // the crossing list gave way to the volume panel
    uint8_t SignWarningActive = 0;
    uint8_t SignCode = 255;
    uint32_t CameraBarRange = 0;   // the bar's place is read with the skin records
    int32_t AmbiguityCountdown = 0;
    uint8_t StationListShown = 0;
    uint32_t StationCount = 0;
    UG_GuidanceEntry Stations[3] = {};
    int32_t SelectedStation = 0;
    UILib_SearchBase* ParkingLibrary = nullptr;
    uint8_t ParkingResultsReady = 0;
    uint32_t ParkingSerial = 0;   // the parking search's request: only its answer is taken
    uint8_t ParkingOffered = 0;
    uint8_t ParkingAfterArrival = 0;
    uint8_t StatsRunning = 0;
    uint8_t StatsPanelShown = 0;
    uint32_t StatsStartTick = 0, StatsEndTick = 0;
    uint32_t StatsStartCounter = 0, StatsEndCounter = 0;
    uint8_t ProgressStripShown = 0;
    uint32_t ParallelTimer = 0;     // 0x1001A
    uint32_t CameraTimer = 0;       // 0x1001E
    uint32_t ArrivalStatsTimer = 0; // 0x10020
    uint32_t ParkingTimer = 0;      // 0x10023
    uint32_t StatsTimer = 0;        // 0x10029
    // ---- end of highway, roadside, trip statistics and route strip ----------------------
};
