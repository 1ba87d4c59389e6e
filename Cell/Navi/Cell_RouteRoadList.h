// The roads of the current route, five to a page: turn icon, name, length and an
// Avoid toggle each. The driver marks roads to avoid (up to five, counting those
// already avoided) and recalculates around them, opens the list of avoided roads,
// changes the route type, or looks at a road on the map.
#pragma once

#include <cstdint>

#include "Cell/Base/CellNavi.h"
#include "Cell/UIString.h"
#include "Lib/UILib_Route.h"

class UIComponent;

enum {
    RRL_FORM = 29,
    RRL_TYPE_FORM = 76,
    RRL_PAGE_ROWS = 5,
    RRL_AVOID_0 = 0x1d000001,
    RRL_CONFIRM = 0x1d000006,
    RRL_ROUTE_TYPE = 0x1d000007,
    RRL_AVOIDED = 0x1d000008,
    RRL_GO_TO_MAP = 0x1d000009,
    RRL_RETURN = 0x1d00000a,
    RRL_ROW_0 = 0x1d000010,
    RRL_LENGTH = 0x1d000015,
    RRL_HIGHWAY = 0x1d000016,
    RRL_TIME = 0x1d000017,
    RRL_LENGTH_LABEL = 0x1d000018,
    RRL_HIGHWAY_LABEL = 0x1d000019,
    RRL_TIME_LABEL = 0x1d00001a,
    RRL_PAGE = 0x1d00001b,
    RRL_PAGES = 0x1d00001c,
    RRL_HEADING = 0x1d00001f,
    RRL_PREV_PAGE = 0x1d020000,
    RRL_NEXT_PAGE = 0x1d020001,
    RRL_TYPE_0 = 0x4c000000,
    RRL_TYPE_CLOSE = 0x4c000009,
};

class Cell_RouteRoadList : public CellNavi {
public:
    Cell_RouteRoadList() {}
    ~Cell_RouteRoadList() override {}

    int OnEvent(uint32_t id, uint32_t param1, uint32_t param2) override;
    int OnCreate(int32_t mode) override;
    int OnShow(int32_t mode) override;
    int OnHide(int32_t mode) override;
    int OnDestroy(int32_t mode) override;
    int OnBack(uint32_t, uint32_t, uint32_t) override { return BackCell(), 0; }
    void SetTexts() override;

    uint16_t GetFirstRow() const { return FirstRow; }
    int32_t GetCurrentRoad() const { return CurrentRoad; }
    uint16_t GetMarkedCount() const { return MarkedCount; }
    int32_t GetAvoidedCount() const { return AvoidedCount; }
    bool IsMarked(int32_t n) const;
    const DEDestInfoRec& GetAvoidRecord(int32_t i) const { return AvoidRecords[i]; }
    uint32_t TimeoutTimerHandle() const { return TimeoutTimer; }

    // The turn icon of a row kind, -1 none.
    static int32_t TurnIcon(uint32_t kind);
    // Of the five (first, last) pairs, the one with the largest span; the search ends at
    // a pair holding 0, a tie keeps the earlier pair.
    static int32_t WidestPair(const int32_t pairs[5][2]);
    // Whether `first < total - page` leaves another page (counted signed, so that a
    // short list does not wrap around).
    static bool HasNextPage(uint16_t first, int32_t total, int32_t page);

private:
    UIComponent* Control(uint32_t id);
    void SetEnabled(uint32_t id, bool on, int redraw = 1);
    void SetLabel(uint32_t id, const UIString& text);
    bool Avoidable(uint32_t kind);
    int ReadPage();
    void ShowRows();
    void ShowSummary();
    void ToggleAvoid(int32_t row);
    int AvoidConfirm();
    void HandAvoidRecords();
    void ShowTypePopup();
    void HideTypePopup(int redraw);
    int OnRouteTypeChosen(int32_t type);
    int ShowRoadOnMap(int32_t row);
    void DisplayCourse();
    int OnRoadListRebuilt();
    int OnRoadPassed();
    void KillTimeout();

    uint16_t FirstRow = 0;
    int32_t RoadTotal = 0;
    RoadListRow Rows[RRL_PAGE_ROWS] = {};
    int32_t CurrentRoad = 0;
    int32_t RowsOnPage = 0;
    uint32_t TimeoutTimer = 0;
    uint8_t TypePopupShown = 0;
    DEDestInfoRec AvoidRecords[ROUTE_DEST_INFO_COUNT] = {};
    DEDestInfoRec ServiceRecords[ROUTE_DEST_INFO_COUNT] = {};
    int32_t Marked[ROUTE_DEST_INFO_COUNT] = {};
    uint16_t MarkedCount = 0;
    int32_t AvoidedCount = 0;
};
