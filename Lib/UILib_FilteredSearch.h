// The nearby and charging-station searches' shared half: the condition block, and a class
// filter over the results whose pages are read while the filter holds (until the next search).
#pragma once

#include "Lib/NearbyCondition.h"
#include "Lib/UILib_ResultSearch.h"

class UILib_FilteredSearch : public UILib_ResultSearch {
public:
    typedef int (*FilterOp)(int32_t user, uint32_t uiValue, const void* condition, uint32_t option);

    void Refill() override;
    int FillFilteredPage() override;
    int PrepareFiltered() override;

    void SetNearbyCondition(const NearbyCondition& condition, int32_t extra);
    void GetNearbyCondition(NearbyCondition* condition, int32_t* extra) const;
    void SetNearbyCondition128(const void* block);
    void GetNearbyCondition128(void* block) const;
    bool IsFiltered() const { return filtered_ != 0; }

protected:
    UILib_FilteredSearch(CountOp count, PageOp page, FilterOp filter, PageOp paged);
    PageOp ListOp() override;
    // The 204-byte filter condition after the text.
    virtual void BuildFilter(uint8_t* condition) = 0;

    NearbyCondition block_;
    int32_t extra_;
    uint8_t filtered_;

private:
    FilterOp filter_;
    PageOp paged_;
};
