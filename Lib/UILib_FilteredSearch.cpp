/*
 * Switches a result search between plain and filtered pages: filtered_ decides which page
 * operation Refill and ListOp use. PrepareFiltered sends the stored block's text together with
 * what the subclass adds in BuildFilter, so the block has to be set before it.
 */
#include "Lib/UILib_FilteredSearch.h"

#include <cstring>

#include "Cell/UICheck.h"

UILib_FilteredSearch::UILib_FilteredSearch(CountOp count, PageOp page, FilterOp filter, PageOp paged)
    : UILib_ResultSearch(count, page), extra_(-1), filtered_(0), filter_(filter), paged_(paged) {
    memset(&block_, 0, sizeof block_);
}

void UILib_FilteredSearch::Refill() {
    if (filtered_) FillFilteredPage();
    else FillPage();
}

int UILib_FilteredSearch::FillFilteredPage() { return ReadPage(paged_); }

UILib_ResultSearch::PageOp UILib_FilteredSearch::ListOp() {
    return filtered_ ? paged_ : UILib_ResultSearch::ListOp();
}

int UILib_FilteredSearch::PrepareFiltered() {
    uint8_t condition[204] = {};
    memcpy(condition, block_.text, sizeof block_.text);
    condition[99] = 0;
    BuildFilter(condition);
    if (filter_(User(), 4, condition, 2) != 0) {
        UI_CHECK_FAILED();
        return -1;
    }
    // Set only after the service has accepted the filter; a failure leaves the previous mode in
    // place.
    filtered_ = 1;
    return 0;
}

void UILib_FilteredSearch::SetNearbyCondition(const NearbyCondition& condition, int32_t extra) {
    block_ = condition;
    block_.text[sizeof block_.text - 1] = 0;
    extra_ = extra;
}

void UILib_FilteredSearch::GetNearbyCondition(NearbyCondition* condition, int32_t* extra) const {
    if (condition) *condition = block_;
    if (extra) *extra = extra_;
}

// block must hold sizeof block_ bytes. The text is terminated here because raw bytes may lack it,
// and extra_ keeps its value.
void UILib_FilteredSearch::SetNearbyCondition128(const void* block) {
    if (!block) return UI_CHECK_FAILED();
    memcpy(&block_, block, sizeof block_);
    block_.text[sizeof block_.text - 1] = 0;
}

void UILib_FilteredSearch::GetNearbyCondition128(void* block) const {
    if (!block) return UI_CHECK_FAILED();
    memcpy(block, &block_, sizeof block_);
}
