// The roads the current route avoids: the driver cancels the avoidance of single
// roads or of all of them and recalculates, or looks at a road on the map.
#pragma once

#include <cstdint>

#include "Cell/Base/CellNavi.h"
#include "Lib/UILib_Route.h"

class UIComponent;

enum {
    AR_FORM = 30,
    AR_ROWS = 6,
    AR_GO_TO_MAP = 0x1e000001,
    AR_RETURN = 0x1e000002,
    AR_TOGGLE_0 = 0x1e000003,
    AR_ROW_0 = 0x1e00000f,
    AR_HEADING = 0x1e000015,
    AR_PAGE = 0x1e000016,
    AR_PAGES = 0x1e000017,
    AR_CONFIRM = 0x1e000018,
    AR_CLEAR_ALL = 0x1e000019,
    AR_PREV_PAGE = 0x1e020000,
    AR_NEXT_PAGE = 0x1e020001,
};

class Cell_AvoidedRoads : public CellNavi {
public:
    Cell_AvoidedRoads() {}
    ~Cell_AvoidedRoads() override {}

    int OnEvent(uint32_t id, uint32_t param1, uint32_t param2) override;
    int OnCreate(int32_t mode) override;
    int OnShow(int32_t mode) override;
    int OnHide(int32_t mode) override;
    int OnDestroy(int32_t mode) override;
    void SetTexts() override;

    int32_t GetEntryCount() const { return EntryCount; }
    int32_t GetRetainedCount() const { return RetainedCount; }
    bool IsRetained(int32_t k) const;   // k 1-based

private:
    UIComponent* Control(uint32_t id);
    void SetLabel(uint32_t id, const UIString& text);
    void ShowRows();
    void Toggle(int32_t k);
    int Confirm();
    int ShowRoadOnMap(int32_t i);

    uint16_t FirstRow = 0;
    int32_t EntryCount = 0;
    DEDestInfoRec Entries[AR_ROWS] = {};
    uint32_t ReadCount = 0;
    int32_t Retained[ROUTE_DEST_INFO_COUNT] = {};
    int32_t RetainedCount = 0;
};
