// The base of the screens that show a map: zoom panels with press-and-hold
// repeat, scale menus, the display-mode button, tap-to-centre and held
// scrolling, the view's move and scale notices, and the point record of the
// place under the map centre.
#pragma once

#include <cstdint>

#include "Cell/Base/CellNavi.h"
#include "Cell/UIString.h"
#include "Lib/UIListItem.h"
#include "platform/vkl/VKL.h"

class UILib_SearchBase;

enum {
    VIEWBASE_LONG_PRESS_TIMER = 0x1000D,
    VIEWBASE_SCROLL_TIMER = 0x1001D,
    VIEWBASE_PEN_MOVE = 0x42c01,
};

struct RssParam;

class Cell_ViewBase : public CellNavi {
public:
    Cell_ViewBase();
    ~Cell_ViewBase() override {}

    int OnEvent(uint32_t id, uint32_t param1, uint32_t param2) override;
    int Hide(int32_t mode) override;

    // Hooks for the map screens; nothing by default.
    virtual void OnZoomPressed(uint32_t /*id*/, uint32_t /*param1*/) {}
    virtual void OnZoomDone() {}
    virtual void OnMapMoved() {}
    virtual void OnViewCommand() {}
    virtual void OnRoadNameUpdated() {}
    virtual void OnPanelClosed() {}
    virtual void OnScaleLevelSet() {}
    virtual void OnPanelOpening(int32_t /*effect*/) {}
    virtual void OnVolumePanelHidden(int32_t /*form*/) {}

    // The screens route their map control's pens and the two pen timers here.
    int OnMapPenDown(uint32_t id, uint32_t param1, uint32_t param2);
    int OnLongPress();
    int OnMapPenMove(uint32_t id, uint32_t param1, uint32_t param2);
    int OnScrollTimer();
    int OnMapPenUp(uint32_t id, uint32_t param1, uint32_t param2);

    void ShowZoomPanel(int32_t effect);
    void ShowZoomPanel23();
    void ShowAssistZoomPanel(int32_t effect);
    void CloseZoomPanel();
    void CloseZoomPanel23();
    void CloseAssistZoomPanel();
    void RefreshZoomPanel();
    void RefreshZoomPanel23();
    void RefreshAssistZoomPanel();
    void ShowScaleMenuA();
    void ShowScaleMenuB();
    void HideScaleMenuA();
    void HideScaleMenuB();

    void UpdateCentre();
    void ClearPoint();
    void PointFromBrowsePoint();
    void PointToBrowsePoint();
    UIListItem PointItem() const;   // the point record as a list item
    void ResetMapView();

    // Program-wide shown flags of the panels (one copy for all map screens).
    static bool IsPanelShown(int32_t form);
    static void ForgetPanels();   // a new run of screens

    uint32_t GetScrollState() const { return scrollState_; }

    // The wait for the view to settle after a scroll; tests put in their own so they do not wait.
    typedef void (*SettleWait)(uint32_t ms);
    static void SetSettleWait(SettleWait wait);

protected:
    // The point record.
    VKL_MapPos PointA = {0, 0};
    VKL_MapPos PointB = {0, 0};
    UIString PointName;
    uint16_t PointKind = 0;
    UIString PointAddress;
    uint8_t RoadRecord[24] = {};
    UIString PointPlace;
    UIString PointPhone;

    int32_t HighlightForm = -1;
    int32_t HighlightControl = -1;
    uint32_t HighlightTimer = 0;
    uint8_t MapTouchOff = 0;
    uint8_t ScrollStopped = 0;
    UILib_SearchBase* PickupLibrary = nullptr;
    uint8_t MapMoved = 0;
    uint8_t PointLookupOn = 1;
    uint8_t DisplayModeAllowed = 0;
    uint8_t ZoomStepAllowed = 1;
    uint32_t ZoomRepeatTimer = 0;
    uint32_t scrollState_ = 0;   // 0 idle, 1 pen down, 2 scrolling
    uint32_t LongPressTimer = 0;
    uint32_t ScrollTimer = 0;
    uint32_t PenX = 0, PenY = 0;
    VKL_MapPos MapCentre = {0, 0};
    uint32_t CentreDistance = 0;
    uint8_t MainPanelHere = 0;
    uint8_t AssistPanelHere = 0;
    uint8_t PenHeld = 0;   // between a taken pen down and its up

private:
    int ZoomPressed(uint32_t id, uint32_t param1, uint32_t timerEvent);
    int ZoomRepeat(bool in);
    int ZoomClick(bool in, uint32_t controlId);
    void EndHighlight();
    void RefreshShownPanel();
    int OnScaleChanged();
    int OnViewMoving();
    int OnPickupAnswer();
    int OnPointFound();
    void StartPickupSearch();
    int Preset(int32_t menu, int32_t index);
    int DisplayModeClick();
    void RefreshPanel(int32_t form, uint32_t in, uint32_t out, uint32_t mode, uint32_t label, uint8_t* hereFlag);

    // ---- Volume panel: the voice volume on a slider or in steps of ten, mute and the prompt
    // detail, one panel for all map screens; it closes six seconds after the last touch.
public:
    void ShowVolumePanel();
    void HideVolumePanel();
    void RefreshVolumePanel();
    void RefreshVolumeButton();
    // The slider: the knob's offset for a touch at x, and the volume at an offset.
    static int32_t SliderOffsetAt(int32_t x, int32_t sliderLeft, int32_t sliderWidth);
    static int32_t VolumeOfOffset(int32_t offset, int32_t sliderWidth);

protected:
    // Where a screen keeps its volume button and how it takes the panel down.
    struct VolumePanelPlace {
        int32_t buttonForm;
        uint32_t button;
        int32_t hideRefresh;    // the panel form's refresh when hidden
        const char* source;     // the screen's check source and line for a timer not set
        int32_t timerCheckLine;
    };
    virtual VolumePanelPlace VolumePlace() const;
    // Where the zoom panel goes: null, the skin's own row; else a parameter record giving
    // the panel's left and top, the width its buttons wrap at and the gap between its rows.
    virtual const RssParam* ZoomPlace() const { return nullptr; }
    // Where the placed row leaves room for the road ahead: null, nowhere; else a parameter
    // record giving the left within the row from which the buttons move on, and by how much.
    virtual const RssParam* ZoomGap() const { return nullptr; }
    // Lays the shown or next zoom panel out by ZoomPlace and ZoomGap.
    void PlaceZoomPanel();
    int32_t VolumeForm() const { return VolumeControlFeature ? 47 : 48; }
    void RestartVolumeTimer();
    void PlaceVolumeKnob(int32_t offset, int redrawMode);
    void VolumeSliderClick(uint32_t param2);
    void VolumeStep(int32_t delta);
    void ToggleMute();
    void SetDetailLevel(int32_t level);

    uint8_t VolumePanelOpen = 0;
    uint8_t VolumeControlFeature = 1;   // the slider panel; without it only the voice detail
    uint8_t Muted = 0;
    int32_t Volume = 0;
    uint32_t VolumeTimer = 0;           // 0x1000F
    int16_t SliderLeft = 0, SliderWidth = 0, KnobWidth = 0;   // from the skin's slider record
    // End of the volume panel.
};
