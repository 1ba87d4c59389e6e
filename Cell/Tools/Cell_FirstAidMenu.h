// The emergency menu: traffic succor, the insurers' numbers and the spare-wheel guide.
#pragma once

#include <cstdint>

#include "Cell/Base/CellNavi.h"
#include "Cell/Navi/MenuPattern.h"

class Cell_FirstAidMenu : public CellNavi {
public:
    enum { FORM = 108 };

    Cell_FirstAidMenu() {}
    ~Cell_FirstAidMenu() override {}

    int OnCreate(int32_t mode) override;
    int OnShow(int32_t mode) override;
    int OnHide(int32_t mode) override;
    int OnDestroy(int32_t mode) override;
    int OnEvent(uint32_t id, uint32_t param1, uint32_t param2) override;
    void SetTexts() override;

    void BuildItems();
    void FillButtons() { items.LayOut(this, FORM); }
    int RunItem(uint32_t controlId);

    int OpenSuccor();
    int OpenInsurance();
    int OpenSpareWheel();
    int LabelSuccor(uint32_t controlId);
    int LabelInsurance(uint32_t controlId);
    int LabelSpareWheel(uint32_t controlId);
protected:
    MenuPattern<Cell_FirstAidMenu> items;
    uint32_t itemCount = 0;
};
