// Places of a category around a point (library 7): a list (mode 0) or a detail list
// (mode 1), with an optional class filter over the results.
#pragma once

#include "Lib/UILib_FilteredSearch.h"

class UILib_SearchNearby : public UILib_FilteredSearch {
public:
    UILib_SearchNearby();
    ~UILib_SearchNearby() override {}

    int Prepare() override;

protected:
    void BuildFilter(uint8_t* condition) override;
    void ToPlace(const IS_SearchDataRecord& record, PlaceRecord* out) override;
};
