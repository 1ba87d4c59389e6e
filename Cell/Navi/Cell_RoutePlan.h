// The route plan: the start, up to four waypoints and the destination of the route being
// edited, each set, deleted or moved; the route type; alternatives, guidance or a
// demonstration drive from here, and saving the points as a saved route. Only the route
// facade's cache changes while the driver edits; a calculation commits it.
#pragma once

#include <cstdint>

#include "Cell/Base/CellNavi.h"

class UILib_SearchBase;

class Cell_RoutePlan : public CellNavi {
public:
    enum {
        FORM = 28,
        TYPE_POPUP_FORM = 76,
        MOVE_POPUP_FORM = 77,
        CALC_TIMEOUT_EVENT = 0x10008,
        DELETE_TAG = 12,
        SAVED_ROUTES = 23,
    };
    enum { MODE_NONE = 0, MODE_ALTERNATIVES = 1, MODE_GUIDE = 2, MODE_DEMO = 3 };

    Cell_RoutePlan() {}
    ~Cell_RoutePlan() override {}

    int OnCreate(int32_t mode) override;
    int OnShow(int32_t mode) override;
    int OnHide(int32_t mode) override;
    int OnDestroy(int32_t mode) override;
    int OnEvent(uint32_t id, uint32_t param1, uint32_t param2) override;
    int OnBack(uint32_t id, uint32_t param1, uint32_t param2) override;
    int OnMessageConfirm(uint32_t id, uint32_t param1, uint32_t param2) override;
    void SetTexts() override;

protected:
    uint8_t CalcPushed = 0;    // the alternatives were asked for and cell 53 pushed from here
    uint8_t EditDecided = 0;   // committed or cancelled here; else cancelled at destruction
    int32_t CurrentSlot = 5;
    int32_t RouteType = 0;     // the interface's numbering of the calculation condition
    int32_t CalcMode = MODE_NONE;
    uint32_t Timer = 0;
    UILib_SearchBase* SavedRoutes = nullptr;
    uint8_t TypePopupShown = 0;
    uint8_t MovePopupShown = 0;

private:
    void ShowRoutePoints();
    void SetPoint(int32_t slot);
    void AskDelete(int32_t slot);
    void UseCurrentPosition();
    void ShowTypePopup();
    void HideTypePopup(int32_t refresh);
    void OpenMovePopup(int32_t slot);
    void HideMovePopup(int32_t refresh);
    void Move(int32_t to);
    void PrepareRouteType(bool conditionsFirst);
    int CalculateAlternatives();
    int CalculateAndGuide(int32_t mode);
    int SaveRoute();
    int OnCalcResult();
    void OnCalcSuccess();
    void OnCalcFailure();
    void KillTimeout();
};
