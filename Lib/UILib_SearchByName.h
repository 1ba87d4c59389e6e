// Places by name (libraries 8, 18 and 20): the keyword sent in full-width form.
#pragma once

#include "Lib/UILib_KeywordSearch.h"

class UILib_SearchByName : public UILib_KeywordSearch {
public:
    explicit UILib_SearchByName(int32_t id);
    ~UILib_SearchByName() override {}

protected:
    int SendSearch(const uint8_t* condition) override;
    int RememberThis() override;
    int ToRow(const IS_SearchDataRecord& record, bool single, UIListItem* item) override;
};
