// Outlets of a dealer brand in an area (library 15).
#pragma once

#include "Lib/UILib_ResultSearch.h"

class UILib_SearchDealer : public UILib_ResultSearch {
public:
    UILib_SearchDealer();
    ~UILib_SearchDealer() override {}

    using UILib_SearchBase::GetCondition;
    using UILib_SearchBase::SetCondition;
    void SetCondition(uint32_t code, uint16_t dealerCode, uint32_t areaCode, int32_t extra);
    void GetCondition(uint32_t* code, uint16_t* dealerCode, uint32_t* areaCode, int32_t* extra) const;
    int Prepare() override;
    // The four words after the three further words of a record of the current page.
    int GetRecordTail(int32_t index, uint32_t out[4]);

protected:
    int ToRow(const IS_SearchDataRecord& record, bool single, UIListItem* item) override;

private:
    uint32_t code_;
    uint16_t dealer_;
    uint32_t area_;
    int32_t extra_;
};
