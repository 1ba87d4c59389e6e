// The special-data menu: the single dealer brand's shops, view points, brand hotels and,
// with charging data on the map, the charging stations.
#pragma once

#include <cstdint>

#include "Cell/Tools/ItemMenuScreen.h"

class Cell_SpecialDataMenu : public ItemMenuScreen<Cell_SpecialDataMenu, 119, 750> {
public:
    void BuildItems();

    int OpenDealers();
    int OpenViewPoints();
    int OpenHotels();
    int OpenPower();
    int LabelDealers(uint32_t controlId);
    int LabelViewPoints(uint32_t controlId);
    int LabelHotels(uint32_t controlId);
    int LabelPower(uint32_t controlId);
};
