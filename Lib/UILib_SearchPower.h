// Charging stations (library 28): in an area or along the guided course, of one brand or
// all, with an optional class filter over the results.
#pragma once

#include "Lib/UILib_FilteredSearch.h"

class UILib_SearchPower : public UILib_FilteredSearch {
public:
    UILib_SearchPower();
    ~UILib_SearchPower() override {}

    int Prepare() override;
    using UILib_SearchBase::SetCondition;
    void SetCondition(const PowerCondition& condition, int32_t extra);

protected:
    void BuildFilter(uint8_t* condition) override;
    int ToRow(const IS_SearchDataRecord& record, bool single, UIListItem* item) override;
    void ToPlace(const IS_SearchDataRecord& record, PlaceRecord* out) override;
};
