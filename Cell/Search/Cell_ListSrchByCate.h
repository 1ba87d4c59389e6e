// The category result list (cell 28): the places of one category in the current area,
// five rows a page, each with a Guide button; the area and the category can be changed.
#pragma once

#include <cstdint>

#include "Cell/Base/Cell_List.h"

class UILib_SearchByCate;
struct PlaceRecord;

class Cell_ListSrchByCate : public Cell_List {
public:
    Cell_ListSrchByCate() { TellsNoResult = true; }
    enum : uint32_t {
        FORM = 66,
        GUIDE_0 = 0x42000001,   // 5
        GO_TO_MAP = 0x42000006,
        RETURN = 0x42000007,
        AREA = 0x42000008,
        RECENT_AREAS = 0x42000009,
        CATEGORY = 0x4200000A,
        ROW_0 = 0x4200000B,     // 5
        HEADING = 0x42000010,
        PAGE = 0x42000011,
        PAGES = 0x42000012,
        PAGE_UP = 0x42020000,
        PAGE_DOWN = 0x42020001,
        ROWS = 5,
    };

    int OnEvent(uint32_t id, uint32_t param1, uint32_t param2) override;
    int OnCreate(int32_t mode) override;
    int OnShow(int32_t mode) override;
    int OnHide(int32_t mode) override;
    int OnDestroy(int32_t mode) override;
    void SetTexts() override;
    void Reload() override;
    void OnAreaSelected() override;
    void FillPage() override;
    void ShowEmpty() override;

    uint32_t GetConditionCategory() const { return ConditionCategory; }
    int32_t GetConditionArea() const { return ConditionArea; }

private:
    void FillRow(int32_t i, const PlaceRecord& record);
    void RouteToPlace(int32_t row);
    void ShowAreaButtons();

    UILib_SearchByCate* CategoryLib = nullptr;
    uint32_t ConditionCategory = 0;
    int32_t ConditionArea = 0;
};
