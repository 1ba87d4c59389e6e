// The special-data menu: the single dealer brand's shops, view points, brand hotels and,
// with charging data on the map, the charging stations.
#pragma once

#include <cstdint>

#include "Cell/Base/CellNavi.h"
#include "Cell/Navi/MenuPattern.h"

class Cell_SpecialDataMenu : public CellNavi {
public:
    enum { FORM = 119 };

    Cell_SpecialDataMenu() {}
    ~Cell_SpecialDataMenu() override {}

    int OnCreate(int32_t mode) override;
    int OnShow(int32_t mode) override;
    int OnHide(int32_t mode) override;
    int OnDestroy(int32_t mode) override;
    int OnEvent(uint32_t id, uint32_t param1, uint32_t param2) override;
    void SetTexts() override;

    void BuildItems();
    void FillButtons() { items.LayOut(this, FORM); }
    int RunItem(uint32_t controlId);

    int OpenDealers();
    int OpenViewPoints();
    int OpenHotels();
    int OpenPower();
    int LabelDealers(uint32_t controlId);
    int LabelViewPoints(uint32_t controlId);
    int LabelHotels(uint32_t controlId);
    int LabelPower(uint32_t controlId);
protected:
    MenuPattern<Cell_SpecialDataMenu> items;
    uint32_t itemCount = 0;
};
