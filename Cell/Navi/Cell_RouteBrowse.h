// The calculated course on the route-overview map: as a whole, one segment between
// two route points at a time, or scrolled along from point to point. A bar over the
// map shows the leg's icon and the distance and time of the segment (or the course).
#pragma once

#include <cstdint>

#include "Cell/Base/Cell_ViewBase.h"
#include "Cell/UIString.h"

class UIComponent;

enum {
    RB_FORM = 25,
    RB_RETURN = 0x19000000,
    RB_SEGMENT = 0x19000001,
    RB_DESTINATION = 0x19000002,
    RB_MODE = 0x19000003,
    RB_PREV = 0x19000004,
    RB_NEXT = 0x19000005,
    RB_SCROLL = 0x19000006,
    RB_CLOCK = 0x19000007,
    RB_MAP = 0x19000008,
    RB_RESUME_TIMER = 0x10026,
    RB_SPEED_TIMER = 0x10027,
    RB_MODE_WHOLE = 0,
    RB_MODE_SEGMENT = 1,
    RB_MODE_SCROLL = 2,
};

class Cell_RouteBrowse : public Cell_ViewBase {
public:
    Cell_RouteBrowse() {}
    ~Cell_RouteBrowse() override {}

    int OnEvent(uint32_t id, uint32_t param1, uint32_t param2) override;
    int OnCreate(int32_t mode) override;
    int OnShow(int32_t mode) override;
    int OnHide(int32_t mode) override;
    int OnDestroy(int32_t mode) override;
    int OnBack(uint32_t, uint32_t, uint32_t) override { return BackCell(), 0; }
    int32_t GetClockControlId() override { return RB_CLOCK; }
    void SetTexts() override;
    void OnZoomPressed(uint32_t id, uint32_t param1) override;
    void OnZoomDone() override;
    void OnScaleLevelSet() override;

    int32_t GetMode() const { return Mode; }
    uint32_t GetCurrentPoint() const { return CurrentPoint; }
    uint32_t GetPointCount() const { return PointCount; }
    uint32_t GetFirstPoint() const { return FirstPoint; }
    bool ScrollRunning() const { return MapTouchOff != 0; }
    uint8_t HighlightHidden() const { return HighlightIsHidden; }
    uint32_t SpeedTimerHandle() const { return SpeedTimer; }

private:
    UIComponent* Control(uint32_t id);
    void Refresh();
    void ShowSegmentInfo();
    void ShowLegIcon();
    void ShowCurrentSegment();
    void UpdateButtons();
    int StepSegment(int32_t step);
    int ToggleMode();
    int StartStopScroll();
    int OnScrollStopped();
    int SpeedCheck();
    int OnActivation(uint32_t active);
    int OnResume();
    void StartSpeedCheck();

    uint32_t PointCount = 0;
    uint32_t CurrentPoint = 0;
    int32_t ScrollValue = 0;
    uint32_t FirstPoint = 0;
    int32_t DetailValue = 0;
    uint8_t Zooming = 0;
    uint8_t HighlightIsHidden = 0;
    int32_t Mode = RB_MODE_WHOLE;
    int32_t ScrollArgument = 1;
    uint8_t PausedByDeactivation = 0;
    uint32_t SpeedTimer = 0;
};
