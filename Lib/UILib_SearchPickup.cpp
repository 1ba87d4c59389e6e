/*
 * Keeps three condition words and starts the pickup search with them.
 */
#include "Lib/UILib_SearchPickup.h"

#include <cstring>

#include "Cell/UICheck.h"
#include "Source/Proxy/Search.h"

UILib_SearchPickup::UILib_SearchPickup() : UILib_ResultSearch(PIF_SRH_PickupGetCount, PIF_SRH_PickupGetList) {
    memset(words_, 0, sizeof words_);
}

void UILib_SearchPickup::SetPickCondition(uint32_t a, uint32_t b, uint32_t c) {
    words_[0] = a;
    words_[1] = b;
    words_[2] = c;
}

int UILib_SearchPickup::Prepare() {
    CancelUnfinished();
    // Emptied before the send, so that neither a new nor a failed search leaves rows of the
    // previous one.
    memset(page_, 0, sizeof page_);
    pageCount_ = 0;
    if (PIF_SRH_PickupSearch(User(), 4, words_) != 0) {
        UI_CHECK_FAILED();
        return -1;
    }
    return 0;
}
