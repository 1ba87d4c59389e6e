// Map browsing: the map around a point other than the vehicle's, with the
// actions on the point under the centre (destination, waypoint, start). Its
// openers store the point and the browse mode in the map-view facade first.
#pragma once

#include <cstdint>

#include "Cell/Base/Cell_ViewBase.h"
#include "Cell/UIString.h"
#include "Lib/UILib_Common.h"
#include "Lib/UILib_Route.h"
#include "Lib/UIListItem.h"

struct UIPointRec;
class UILib_BlockedArea;
class UILib_SearchBase;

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
    void SayCourseRefused(uint32_t textId) override;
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

    // ---- Browse panels, list stepping and the picking actions -----------------------------
public:
    enum { OWN_CAMERA_MAX = 200, BLOCKED_HALF_SIDE = 100 };
    // Clicks and timers of the panels and of the point actions below; 1 when none of them.
    int OnPanelEvent(uint32_t id, uint32_t param1, uint32_t param2);
    int CreatePanels();            // at create; -1 without the address book
    void PreparePanels();          // at show, before the point is shown
    int ShowModePanels();          // the panels of the modes other than 0; -1 without a list
    void HidePanels();             // at hide
    void DestroyPanels();          // at destroy
    void SetPanelTexts();
    void OnMapDirection(uint32_t param2);   // a pen down in mode 10 turns the marker

    void RefreshInfoPanel();
    int OnPrevItem() { return StepItem(-1); }
    int OnNextItem() { return StepItem(+1); }

    void ShowBlockedPanel(int32_t existing);
    void HideBlockedPanel();
    void RefreshBlockedPanel();
    void OnBlockedReduce();
    void OnBlockedEnlarge();
    void OnBlockedCancel();
    void OnBlockedSave();
    void RenameBlockedArea();      // mode 3: the edit area follows the centre

    void OnVolumeSlider(uint32_t param2);
    void OnVolumeDown();
    void OnVolumeUp();
    void OnMuteToggle();
    void OnPromptLevel(int32_t level);

    int OnAddToAddressBook();
    int OnAddCamera();
    int OnNearby();
    int OnSearch();
    int OnPanelSearch();
    int OnPointDetail();
    int OnSelectPoint();
    int OnDirectionDone();

    const UIString& GetPointText() const { return PointText; }
    uint16_t GetCurrentIndex() const { return CurrentIndex; }
    int32_t GetQuickPointIndex() const { return QuickPointIndex; }
    int32_t GetVolume() const { return Volume; }
    uint8_t IsMuted() const { return Muted; }
    uint8_t IsVolumePanelShown() const { return VolumePanelOpen; }
    uint8_t IsBlockedPanelShown() const { return BlockedPanelShown; }
    uint8_t IsInfoPanelShown() const { return InfoPanelShown; }
    uint16_t GetMarkerDirection() const { return MarkerDirection; }
    uint32_t VolumeTimerHandle() const { return VolumeTimer; }
    uint32_t PanelTimerHandle() const { return PanelTimer; }

private:
    int StepItem(int32_t delta);
    bool StepQuickPoint(int32_t delta, UIListItem* item);
    void ShowResultIcon(const DEDestInfoRec& entry);
    void ShowMarker();
    bool SearchBusy();
    VolumePanelPlace VolumePlace() const override;
    void SetPressableOn(int32_t form, uint32_t id, bool on);
    void SetTextOn(int32_t form, uint32_t id, const UIString& text);

    uint8_t SearchSaved = 0;
    uint8_t DirectionFormShown = 0;
    uint8_t BlockedPanelShown = 0;
    uint16_t MapDirection = 0;
    uint16_t MarkerDirection = 0;   // the direction marker's value (65536 a full turn)
    uint16_t CurrentIndex = 0;
    int32_t SavedSearchMode = 29;
    int32_t SavedLibraryId = 0;
    UILib_BlockedArea* BlockedLibrary = nullptr;
    UILib_SearchBase* ListLibrary = nullptr;
    UILib_SearchBase* AddressBook = nullptr;
    UIListItem QuickPointItem;
    UIListItem MarkerItem;
    uint8_t RoutePointBlock[UILib_Common::ROUTE_POINT_BLOCK_SIZE] = {};
    int32_t QuickPointIndex = 0;
    int32_t QuickPointPresent[5] = {};
    int32_t RoadCount = 0;
    DEDestInfoRec DestEntries[6] = {};
    int32_t DestCount = 0;
    int32_t ResultIcon[6] = {};   // words 1, 2 position, word 4 icon kind
    // ---- end of the browse panels ----------------------------------------------------------

private:
    void MakeRecord(UIPointRec* record, const char* fallback, int32_t flags, bool expressBit) const;
    bool PickedForRoutePlan(const UIPointRec& record, int32_t slot, int32_t forced);
    // The browse point as a waypoint, calculated.
    int AddWaypoint(const UIPointRec& record, int32_t forced);
    void AnswerTimers();
    void RestartTimers();
    void StartAutoReturn();
    void KillTimerOf(uint32_t* handle);
    void SetVisibleOn(int32_t form, uint32_t id, bool on);
    void ShowSideButtons();
    void HideSideButtons();
    void ShowPointButton();
    void HidePointButton();
    void ShowFormOnce(int32_t form, int32_t layer, uint8_t* shown, int32_t effect = 0);
    void HideFormOnce(int32_t form, uint8_t* shown);
    void ShowFunctionBar();
    void RefreshFunctionBar();
    void ShowActionBar();
    void RefreshActionBar();
    void ShowInfoPanel(int32_t effect = 0);   // effect: the transition of ShowForm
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
