// The quick menu: a fixed "user defined menu" entry and the entries the driver chose
// in the quick-menu mask, in bit order; only the first eight fit on the form.
#pragma once

#include <cstdint>

#include "Cell/Base/CellNavi.h"
#include "Cell/Navi/MenuPattern.h"

// A forward declaration is enough, as the class holds just a pointer.
class UILib_SearchBase;

class Cell_QuickMenu : public CellNavi {
public:
    // CALC_TIMEOUT_EVENT is both the id given to SetTimer and the event id that OnEvent receives.
    enum { FORM = 54, CALC_TIMEOUT_EVENT = 0x10008, MENU_LIBRARY = 5 };

    Cell_QuickMenu() {}
    ~Cell_QuickMenu() override {}

    int OnCreate(int32_t mode) override;
    int OnShow(int32_t mode) override;
    int OnHide(int32_t mode) override;
    int OnDestroy(int32_t mode) override;
    int OnEvent(uint32_t id, uint32_t param1, uint32_t param2) override;
    void SetTexts() override;

    // Menu keeps pointers to these methods, so an action takes no argument and a label method
    // takes the control id. A new entry needs one of both and a row in BuildTable.
    int OpenOptions();
    int OpenMapCode();
    int OpenQuickPoints();
    int OpenOwnCameras();
    int OpenBlocked();
    int RouteBack();
    int Detour();
    int OpenDealers();
    int SearchCrossing();
    int SearchViewPoint();
    int SearchHotels();
    int SearchAlongRoad();
    int LabelOptions(uint32_t controlId);
    int LabelMapCode(uint32_t controlId);
    int LabelQuickPoints(uint32_t controlId);
    int LabelOwnCameras(uint32_t controlId);
    int LabelBlocked(uint32_t controlId);
    int LabelRouteBack(uint32_t controlId);
    int LabelDetour(uint32_t controlId);
    int LabelDealers(uint32_t controlId);
    int LabelCrossing(uint32_t controlId);
    int LabelViewPoint(uint32_t controlId);
    int LabelHotels(uint32_t controlId);
    int LabelAlongRoad(uint32_t controlId);

    // Counts the options entry too: a mask with three known bits gives 4.
    uint32_t GetItemCount() const { return Menu.count; }

protected:
    MenuPattern<Cell_QuickMenu> Menu;
    // Nonzero while a detour started here is awaited.
    uint32_t Timer = 0;
    // Copy from the last BuildTable; later mask changes do not show here.
    uint32_t ItemMask = 0;
    // Set in OnCreate and not deleted by this class.
    UILib_SearchBase* MenuLibrary = nullptr;

private:
    void BuildTable();
    void EndNearbyCategory();
    int Label(uint32_t controlId, uint32_t textId, int32_t icon, bool enabled = true);
    int OnDetourDone(bool timedOut, uint32_t id, uint32_t param1, uint32_t param2);
};
