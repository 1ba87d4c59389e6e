// The areas whose names match the typed text, seven a page with their full names: a row
// shows the area on the map, or chooses it while an area is being picked; the button
// beside a row makes the area the current one and goes back to the screen that asked.
#pragma once

#include <cstdint>

#include "Cell/Search/Cell_ListSrchKeyword.h"
#include "Cell/UIString.h"

enum {
    LSA_FORM = 70,
    LSA_SIDE_0 = 0x46000001,   // seven "search in this area" buttons
    LSA_GO_TO_MAP = 0x46000008,
    LSA_RETURN = 0x46000009,
    LSA_ROW_0 = 0x4600000A,    // seven rows
    LSA_HEADING = 0x46000011,
    LSA_PAGE = 0x46000012,
    LSA_PAGES = 0x46000013,
    LSA_PAGE_UP = 0x46020000,
    LSA_PAGE_DOWN = 0x46020001,
    LSA_ROWS = 7,
};

class Cell_ListSrchArea : public Cell_ListSrchKeyword {
public:
    Cell_ListSrchArea() : Cell_ListSrchKeyword(LSA_FORM, 36, 20, 21, LSA_ROWS) {}
    ~Cell_ListSrchArea() override {}

    int OnEvent(uint32_t id, uint32_t param1, uint32_t param2) override;
    int OnCreate(int32_t mode) override;
    void SetTexts() override;
    void Reload() override;
    void FillPage() override;
    void ShowEmpty() override;

    // Makes the area of row i the current area and goes back to the screen that asked.
    int ChooseArea(int32_t row, bool fromSideButton);

private:
    uint8_t Picking = 0;
};
