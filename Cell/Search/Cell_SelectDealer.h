// The brand picker: the car brands or the hotel brands of the dealer menu, seven a page;
// a row hands its brand to the common library and goes back.
#pragma once

#include <cstdint>

#include "Cell/Base/CellNavi.h"

class UILib_DealerMenu;
class UIComponent;

class Cell_SelectDealer : public CellNavi {
public:
    enum : uint32_t {
        FORM = 33,
        GO_TO_MAP = 0x21000001,
        RETURN = 0x21000002,
        ROW_0 = 0x21000003,   // seven rows
        HEADING = 0x2100000A,
        PAGE = 0x2100000B,
        PAGES = 0x2100000C,
        PAGE_BACK = 0x21020000,
        PAGE_FORWARD = 0x21020001,
    };
    enum { ROWS = 7 };

    int OnCreate(int32_t mode) override;
    int OnShow(int32_t mode) override;
    int OnHide(int32_t mode) override;
    int OnDestroy(int32_t mode) override;
    int OnEvent(uint32_t id, uint32_t param1, uint32_t param2) override;
    void SetTexts() override;

    void FillRows();
    int OnRow(int32_t row);

private:
    UIComponent* Control(uint32_t id);

    UILib_DealerMenu* Library = nullptr;
    int32_t MenuLevel = 0;
};
