// Quick crossroads (library 26 the first road, 27 the second): the second road's search
// has a condition of its own, an area code and a keyword.
#pragma once

#include "Lib/UILib_KeywordSearch.h"

class UILib_SearchQuickCross : public UILib_KeywordSearch {
public:
    explicit UILib_SearchQuickCross(int32_t id);
    ~UILib_SearchQuickCross() override {}

    // The second road's area and keyword.
    void SetSecondCondition(uint32_t area, const UIString& keyword);
    bool IsKeywordEmpty() const { return UILib_KeywordSearch::IsKeywordEmpty(); }

protected:
    int Prepare() override;
    int RememberThis() override;
    int ToRow(const IS_SearchDataRecord& record, bool single, UIListItem* item) override;

private:
    uint32_t secondArea_;
    UIString secondKeyword_;
};
