// Roads by name (library 12): the keyword sent in full-width form.
#pragma once

#include "Lib/UILib_KeywordSearch.h"

class UILib_SearchRoad : public UILib_KeywordSearch {
public:
    explicit UILib_SearchRoad(int32_t id);
    ~UILib_SearchRoad() override {}

    int GetDetail(int32_t index, void* out);

protected:
    int RememberThis() override;
    int ToRow(const IS_SearchDataRecord& record, bool single, UIListItem* item) override;
    void ToPlace(const IS_SearchDataRecord& record, PlaceRecord* out) override;
};
