// The tool menu: special data, help, the data-update pages when the configuration
// offers them, traffic regulations, the emergency menu and the one-key backup.
#pragma once

#include <cstdint>

#include "Cell/Base/CellNavi.h"
#include "Cell/Navi/MenuPattern.h"

class Cell_ToolMenu : public CellNavi {
public:
    enum { FORM = 86 };

    Cell_ToolMenu() {}
    ~Cell_ToolMenu() override {}

    int OnCreate(int32_t mode) override;
    int OnShow(int32_t mode) override;
    int OnHide(int32_t mode) override;
    int OnDestroy(int32_t mode) override;
    int OnEvent(uint32_t id, uint32_t param1, uint32_t param2) override;
    void SetTexts() override;

    void BuildItems();
    void FillButtons();
    int RunItem(uint32_t controlId);

    int OpenSpecialData();
    int OpenHelp();
    int OpenIncrement();
    int OpenUpgrade();
    int OpenTrafficRegulation();
    int OpenFirstAid();
    int OpenBackup();
    int LabelSpecialData(uint32_t controlId);
    int LabelHelp(uint32_t controlId);
    int LabelIncrement(uint32_t controlId);
    int LabelUpgrade(uint32_t controlId);
    int LabelTrafficRegulation(uint32_t controlId);
    int LabelFirstAid(uint32_t controlId);
    int LabelBackup(uint32_t controlId);

protected:
    MenuPattern<Cell_ToolMenu> items;
    uint32_t itemCount = 0;
};
