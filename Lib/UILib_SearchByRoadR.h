// Roads with result refinement (library 10).
#pragma once

#include "Lib/UILib_KeywordSearch.h"

class UILib_SearchByRoadR : public UILib_KeywordSearch {
public:
    // The id is only stored as the library id; it selects no table here.
    explicit UILib_SearchByRoadR(int32_t id);
    ~UILib_SearchByRoadR() override {}

    // Hands the index on as it is, without a range check.
    int GetDetail(int32_t index, void* out);

protected:
    int ToRow(const IS_SearchDataRecord& record, bool single, UIListItem* item) override;
    void ToPlace(const IS_SearchDataRecord& record, PlaceRecord* out) override;
};
