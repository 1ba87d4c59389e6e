// The route calculation: the course on the map while the engine works, the four
// alternatives with their lengths and times, the current leg, and the start of
// guidance (by the driver, or by itself when the countdown runs out).
#pragma once

#include <cstdint>
#include <vector>

#include "Cell/Base/Cell_ViewBase.h"
#include "Cell/UIString.h"
#include "Source/Library/SF_Records.h"

class UIComponent;

enum {
    RC_FORM = 26,
    RC_OPTIONS_FORM = 24,
    RC_ROAD_LIST = 0x1a000000,
    RC_LEG = 0x1a000001,
    RC_GUIDE = 0x1a000002,
    RC_DESTINATION = 0x1a000003,
    RC_SIMULATE = 0x1a000004,
    RC_EDIT = 0x1a000005,
    RC_CANCEL = 0x1a000006,
    RC_CLOCK = 0x1a000007,
    RC_MAP_AREA = 0x1a000008,
    RC_OPTION_0 = 0x18000004,
    RC_TIMEOUT_TIMER = 0x10008,
    RC_FAILURE_TIMER = 0x10009,
    RC_COUNTDOWN_TIMER = 0x10017,
    RC_LEG_TIMER = 0x10014,
    RC_CALC_RESULT = 0x30102,
    RC_SNAPSHOT_TIMER = 0x1002a,
};

class Cell_RouteCalc : public Cell_ViewBase {
public:
    Cell_RouteCalc();
    ~Cell_RouteCalc() override {}

    int OnEvent(uint32_t id, uint32_t param1, uint32_t param2) override;
    int OnCreate(int32_t mode) override;
    int OnShow(int32_t mode) override;
    int OnHide(int32_t mode) override;
    int OnDestroy(int32_t mode) override;
    int OnBack(uint32_t, uint32_t, uint32_t) override { return CancelToMap(); }
    int32_t GetClockControlId() override { return RC_CLOCK; }
    void SetTexts() override;
    void OnDrivingStart() override;

    int StartGuidance();
    int StartSimulation();
    int CancelToMap();
    int EditRoute();
    int OpenRoadList();
    // The leg shown steps back or on, within the legs of the course; no control is bound
    // to them.
    void ShowPreviousLeg();
    void ShowNextLeg();

    int32_t GetSelected() const { return Selected; }
    int32_t GetCountdown() const { return Countdown; }
    uint32_t CountdownTimerHandle() const { return CountdownTimer; }

private:
    int OnCalcResult();
    int OnCalcTimeout();
    int OnFailureTimer();
    int OnCountdownTick();
    int OnOptionClicked(int32_t i);
    void StopCountdown();
    void ShowCalcSuccess();
    void ShowCalcFailure();
    void ShowOptionsForm();
    void HideOptionsForm();
    void ShowDestinationLabel();
    void ShowOptionSummaries();
    void FillLegTexts();
    void ShowLegInfo();
    void DisplayCourse(uint32_t flag, bool always);
    void SetAlternativeOneEnabled();
    void KillTimerOf(uint32_t* handle);
    UIComponent* Control(uint32_t id);
    void SetButtonText(uint32_t id, const UIString& text);
    void SetEnabled(uint32_t id, bool on);
    int Guide(bool simulate);

    int32_t Selected = 4;
    RouteConditionRecord Summaries = {};
    uint32_t TimeoutTimer = 0;
    uint32_t FailureTimer = 0;
    uint32_t CountdownTimer = 0;
    uint32_t LegTimer = 0;
    uint8_t Calculating = 1;
    uint8_t ResultShown = 0;
    uint8_t CourseComplete = 0;
    uint8_t FirstShowPending = 0;
    uint8_t AutoStart = 1;
    uint8_t RoadListOpened = 0;
    uint8_t OptionsShown = 0;
    int32_t LegCount = 0;
    int32_t ShownLeg = -1;
    std::vector<UIString> LegDistances;
    std::vector<UIString> LegTimes;
    std::vector<int32_t> LegSlots;
    int32_t CurrentLegSlot = 0;
    int32_t Countdown = 9;
    int32_t CountdownStart = 9;
    int32_t LastDisplayed = 4;
    int32_t MapLeft = 0, MapTop = 0, MapWidth = 0, MapHeight = 0, MapInset = 0;
    int32_t PanelWidth = 0, PanelHeight = 0;

    // Route-snapshot batch: the picture of the result, then back to map browsing.
    int OnSnapshotTimer();
    void StartSnapshotTimer();
    uint32_t SnapshotTimer = 0;
};
