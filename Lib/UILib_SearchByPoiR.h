// Places by name with result refinement (libraries 9, 19 and 21): the keyword as typed.
#pragma once

#include "Lib/UILib_KeywordSearch.h"

class UILib_SearchByPoiR : public UILib_KeywordSearch {
public:
    explicit UILib_SearchByPoiR(int32_t id);
    ~UILib_SearchByPoiR() override {}

protected:
    int ToRow(const IS_SearchDataRecord& record, bool single, UIListItem* item) override;
};
