// The tool menu: special data, help, the data-update pages when the configuration
// offers them, traffic regulations, the emergency menu and the one-key backup.
#pragma once

#include <cstdint>

#include "Cell/Tools/ItemMenuScreen.h"

class Cell_ToolMenu : public ItemMenuScreen<Cell_ToolMenu, 86, 129> {
public:
    // The heading: the service name with "Service" after it.
    void SetTexts() override;

    void BuildItems();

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
};
