// The route menu: start or stop guidance, road list, route type, next destination, route
// browse, delete, simulation and save; rebuilt from the route state on every show.
#pragma once

#include <cstdint>
#include <vector>

#include "Cell/Base/CellNavi.h"
#include "Cell/UIAllocator.h"
#include "Cell/Navi/MenuPattern.h"
#include "Source/Library/SF_Records.h"

// Declares a menu screen that is driven by a table: an entry joins a label function to an action,
// and the fields hold a copy of the route state for the labels. RefreshRouteState has to fill that
// copy before ShowPage draws from it. Timer and PopupShown record what is awaited or open, which
// lets the kill and hide helpers be called when there is nothing to end.
class UILib_SearchBase;

class Cell_RouteMenu : public CellNavi {
public:
    enum { FORM = 27, POPUP_FORM = 76, CALC_TIMEOUT_EVENT = 0x10008, DELETE_TAG = 10, SAVED_ROUTES = 23 };

    Cell_RouteMenu() {}
    ~Cell_RouteMenu() override {}

    int OnCreate(int32_t mode) override;
    int OnShow(int32_t mode) override;
    int OnHide(int32_t mode) override;
    int OnDestroy(int32_t mode) override;
    int OnEvent(uint32_t id, uint32_t param1, uint32_t param2) override;
    int OnMessageConfirm(uint32_t id, uint32_t param1, uint32_t param2) override;
    void SetTexts() override;

    int StartOrStopGuidance();
    int OpenRoadList();
    int OpenRouteTypePopup();
    int SkipNextPoint();
    int OpenRouteBrowse();
    int AskDelete();
    int StartSimulation();
    int SaveRoute();
    int LabelGuidance(uint32_t controlId);
    int LabelRoadList(uint32_t controlId);
    int LabelRouteType(uint32_t controlId);
    int LabelNextPoint(uint32_t controlId);
    int LabelRouteBrowse(uint32_t controlId);
    int LabelDelete(uint32_t controlId);
    int LabelSimulation(uint32_t controlId);
    int LabelSave(uint32_t controlId);

protected:
    // Filled in OnCreate; an entry's index decides its button.
    std::vector<MenuItem<Cell_RouteMenu>, UIAllocator<MenuItem<Cell_RouteMenu>>> Items;
    int32_t ItemCount = 0;
    int32_t PageCount = 0;
    int32_t CurrentPage = 0;
    // The value 2 is the finished state that the labels and the result handling test for.
    int32_t DestCalcStatus = 0;
    int32_t CourseValue91 = 0;
    int32_t DestCount = 0;
    CourseID CurrentCourse = -1;     // the course id pair
    CourseID TemporaryCourse = -1;
    int32_t CourseSections = 0;   // course value 92
    // A copy for the labels; actions ask the route directly.
    uint8_t Guiding = 0;
    UILib_SearchBase* SavedRoutes = nullptr;
    // Handle of the time-out, 0 when no recalculation is awaited.
    uint32_t Timer = 0;
    uint8_t PopupShown = 0;

private:
    void RefreshRouteState();
    void ShowPage();
    void HidePopup(int32_t refresh);
    int OnRouteTypeChosen(int32_t condition);
    void StartTimeout();
    void KillTimeout();
    // Common end of a wait, for a result and for a time-out; the event's own arguments are passed
    // on to the matching handler of the base class.
    int OnCalcOutcome(bool timedOut, uint32_t id, uint32_t param1, uint32_t param2);
};
