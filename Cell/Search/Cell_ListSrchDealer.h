// The service places of the current area, five a page: the car dealers of a brand (cell
// 37), the upgrade outlets (38), the partner dealers (39) and the hotels of a brand (40).
// The brand comes from the brand picker, the area from the area picker or the recent
// areas; the list loads again only when either changed.
#pragma once

#include <cstdint>

#include "Cell/Base/Cell_List.h"
#include "Cell/UIString.h"

class UILib_DealerMenu;
class UILib_SearchDealer;
class UIComponent;

class Cell_ListSrchDealer : public Cell_List {
public:
    Cell_ListSrchDealer() { TellsNoResult = true; }
    enum : uint32_t {
        FORM = 67,
        GO_TO_MAP = 0x43000001,
        RETURN = 0x43000002,
        AREA = 0x43000003,
        RECENT_AREAS = 0x43000004,
        BRAND = 0x43000005,
        ROW_0 = 0x43000006,   // five rows
        HEADING = 0x4300000B,
        PAGE = 0x4300000C,
        PAGES = 0x4300000D,
        LINE = 0x4300000E,
        PAGE_UP = 0x43020000,
        PAGE_DOWN = 0x43020001,
    };
    enum { ROWS = 5, MENU_ROWS = 7 };

    int OnCreate(int32_t mode) override;
    int OnShow(int32_t mode) override;
    int OnHide(int32_t mode) override;
    int OnDestroy(int32_t mode) override;
    int OnEvent(uint32_t id, uint32_t param1, uint32_t param2) override;
    void SetTexts() override;

    void Reload() override;
    void OnAreaSelected() override;
    void FillPage() override;
    void ShowEmpty() override;

private:
    UIComponent* Control(uint32_t id);
    void SetText(uint32_t id, const UIString& text);
    void ShowAreaButtons();
    // The brand the cell lists now: the hotel brand on cell 40, else the car brand.
    uint16_t CellBrand() const { return GetID() == 40 ? HotelBrandCode : BrandCode; }

    UILib_DealerMenu* MenuLibrary = nullptr;
    UILib_SearchDealer* DealerLibrary = nullptr;
    uint32_t ConditionKind = 0;
    uint16_t ConditionCode = 0;
    int32_t ConditionArea = 0;
    int32_t MenuCount = 0;
    uint16_t BrandCode = 0xFFFF;
    uint16_t HotelBrandCode = 0xFFFF;
    UIString BrandName;
    UIString HotelBrandName;
};
