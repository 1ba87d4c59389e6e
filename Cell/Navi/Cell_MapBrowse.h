// Map browsing: the map around a point other than the vehicle's, with the
// actions on the point under the centre (destination, waypoint, start). Its
// openers store the point and the browse mode in the map-view facade first.
#pragma once

#include <cstdint>

#include "Cell/Base/Cell_ViewBase.h"
#include "Cell/UIString.h"

struct UIPointRec;
class UIListItem;

enum {
    MB_FORM = 15,
    MB_FUNC_FORM = 7,
    MB_ACTION_FORM = 17,
    MB_INFO_FORM = 97,
    MB_SELECT_FORM = 98,
    MB_MAP_AREA = 0xF00000E,
    MB_POINT_BUTTON = 0xF00000A,
    MB_RETURN = 0xF00000B,
    MB_PANEL_BUTTON = 0xF000009,
    MB_DEST = 0x11000000,
    MB_WAYPOINT = 0x11000001,
    MB_START = 0x11000002,
    MB_ADDR_BOOK = 0x11000003,
    MB_VEHICLE = 0x11000004,
    MB_IDLE_TIMER = 0x1000A,
    MB_AUTO_RETURN_TIMER = 0x10025,
    MB_PANEL_TIMER = 0x10019,
    MB_TAG_START_WHILE_GUIDING = 14,
};

class Cell_MapBrowse : public Cell_ViewBase {
public:
    Cell_MapBrowse() {}
    ~Cell_MapBrowse() override {}

    int OnEvent(uint32_t id, uint32_t param1, uint32_t param2) override;
    int OnCreate(int32_t mode) override;
    int OnShow(int32_t mode) override;
    int OnHide(int32_t mode) override;
    int OnDestroy(int32_t mode) override;
    int OnBack(uint32_t id, uint32_t param1, uint32_t param2) override;
    int OnMessageConfirm(uint32_t id, uint32_t param1, uint32_t param2) override;
    int OnMessageCancel(uint32_t id, uint32_t param1, uint32_t param2) override;
    int32_t GetGpsStatusControlId() override { return 0xF000006; }
    int32_t GetClockControlId() override { return 0xF00000C; }
    void SetTexts() override;
    void OnZoomDone() override {}
    void OnMapMoved() override;
    void OnRoadNameUpdated() override;

    // Point actions.
    int OnSetDestination();
    int OnSetWaypoint();
    int OnSetStart();
    UIString GetPointLabel(const char* fallback, bool withDetail) const;
    bool PointValid() const { return PointA.longitude >= 1 && PointA.latitude >= 1; }

    // Panels.
    void CollapsePanels();
    void OnShowPanels();

    // Diagnostics batches: the next route-snapshot line, and a map code as written
    // ("AAA-AAA-AAA") decoded into `item` (0 when it decoded).
    int RunRouteSnapLine();
    int DecodeMapCode(const char* code, UIListItem* item);

    int32_t GetMode() const { return Mode; }
    uint32_t IdleTimerHandle() const { return IdleTimer; }
    uint32_t AutoReturnTimerHandle() const { return AutoReturnTimer; }

private:
    void MakeRecord(UIPointRec* record, const char* fallback, int32_t flags, bool expressBit) const;
    bool PickedForRoutePlan(const UIPointRec& record, int32_t slot, int32_t forced);
    int CalculateAfter(int committed);
    void SetCommitMode();
    void AnswerTimers();
    void RestartTimers();
    void StartAutoReturn();
    void KillTimerOf(uint32_t* handle);
    void SetVisibleOn(int32_t form, uint32_t id, bool on);
    void ShowSideButtons();
    void HideSideButtons();
    void ShowPointButton();
    void HidePointButton();
    void ShowFormOnce(int32_t form, int32_t layer, uint8_t* shown);
    void HideFormOnce(int32_t form, uint8_t* shown);
    void ShowFunctionBar();
    void RefreshFunctionBar();
    void ShowActionBar();
    void RefreshActionBar();
    void ShowInfoPanel();
    uint32_t ShownPointTextControl() const;
    int OnPenDown(uint32_t id, uint32_t param1, uint32_t param2);

    uint8_t FuncBarShown = 0;
    uint8_t ActionBarShown = 0;
    uint8_t InfoPanelShown = 0;
    uint8_t SelectFormShown = 0;
    uint8_t EditMode = 0;
    uint8_t CameraAllowed = 0;
    uint8_t MarkerOn = 0;
    int32_t Mode = 0;
    int32_t VehicleState = 0;
    uint32_t PanelTimer = 0;
    uint32_t IdleTimer = 0;
    uint32_t AutoReturnTimer = 0;
    UIString PointText;
};
