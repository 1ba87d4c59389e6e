// The view points of the current area, four a page, narrowed by five grade tabs, with
// the area choice on the same screen; a row shows the place on the map.
#pragma once

#include <cstdint>

#include "Cell/Search/Cell_ListSrchKeyword.h"
#include "Cell/UIString.h"

enum {
    LSV_FORM = 69,
    LSV_GO_TO_MAP = 0x45000001,
    LSV_RETURN = 0x45000002,
    LSV_AREA = 0x45000003,
    LSV_RECENT_AREAS = 0x45000004,
    LSV_TAB_0 = 0x45000005,   // all, 5A, 4A, 3A, other
    LSV_TABS = 5,
    LSV_ROW_0 = 0x4500000A,   // four rows
    LSV_HEADING = 0x4500000E,
    LSV_PAGE = 0x4500000F,
    LSV_PAGES = 0x45000010,
    LSV_HEADING2 = 0x45000011,
    LSV_PAGE_UP = 0x45020000,
    LSV_PAGE_DOWN = 0x45020001,
    LSV_ROWS = 4,
};

class Cell_ListSrchViewpoint : public Cell_ListSrchKeyword {
public:
    Cell_ListSrchViewpoint() : Cell_ListSrchKeyword(LSV_FORM, 34, 18, 19, LSV_ROWS) {}
    ~Cell_ListSrchViewpoint() override {}

    int OnEvent(uint32_t id, uint32_t param1, uint32_t param2) override;
    int OnCreate(int32_t mode) override;
    void SetTexts() override;
    void Reload() override;
    void OnAreaSelected() override;
    void FillPage() override;
    void ShowEmpty() override;

    int SelectGrade(int32_t tab);

protected:
    void OnListShowing() override { ShowArea(); }

private:
    void ShowArea();
};
