// The emergency menu: traffic succor, the insurers' numbers and the spare-wheel guide.
#pragma once

#include <cstdint>

#include "Cell/Tools/ItemMenuScreen.h"

class Cell_FirstAidMenu : public ItemMenuScreen<Cell_FirstAidMenu, 108, 710> {
public:
    void BuildItems();

    int OpenSuccor();
    int OpenInsurance();
    int OpenSpareWheel();
    int LabelSuccor(uint32_t controlId);
    int LabelInsurance(uint32_t controlId);
    int LabelSpareWheel(uint32_t controlId);
};
