/*
 * Packs the stored condition into one of two byte layouts, chosen by the mode, and starts the
 * matching nearby search. Prepare also switches the count and list operations, so that results are
 * read with the pair that belongs to the search sent.
 */
#include "Lib/UILib_SearchNearby.h"

#include <cstring>

#include "Cell/UICheck.h"
#include "Source/Proxy/Search.h"

UILib_SearchNearby::UILib_SearchNearby()
    : UILib_FilteredSearch(PIF_SRH_NearbyGetCount, PIF_SRH_NearbyGetList, PIF_SRH_NearbyFilter,
                           PIF_SRH_NearbyGetPagedList) {}

int UILib_SearchNearby::Prepare() {
    CancelUnfinished();
    uint16_t codes[10];
    uint32_t n = block_.categoryCode == 0 ? 0 : CategoryCodes(block_.categoryCode, codes);
    // Without a category the array was never filled; zeroing it keeps undefined bytes out of the
    // condition.
    if (n == 0) memset(codes, 0, sizeof codes);
    int result;
    if (block_.mode == 1) {
        SetOps(PIF_SRH_NearbyGetCount41, PIF_SRH_NearbyGetDetailList);
        // Layout: code count at 0, ten 2-byte codes at 4 to 23, three words from 24, second code
        // at 36; the last two bytes stay zero.
        uint8_t c[40] = {};
        memcpy(c, &n, 4);
        memcpy(c + 4, codes, sizeof codes);
        memcpy(c + 24, &block_.wordD, 4);
        memcpy(c + 28, &block_.wordC, 4);
        memcpy(c + 32, &block_.wordE, 4);
        memcpy(c + 36, &block_.secondCode, 2);
        result = PIF_SRH_NearbySearch6(User(), 4, c, 2);
    } else {
        SetOps(PIF_SRH_NearbyGetCount, PIF_SRH_NearbyGetList);
        // Here the count sits at 108 and the codes at 112 to 131, which puts wordC at 132, the
        // last four bytes.
        uint8_t c[136] = {};
        memcpy(c, block_.text, sizeof block_.text);
        memcpy(c + 100, &block_.wordA, 4);
        memcpy(c + 104, &block_.wordB, 4);
        memcpy(c + 108, &n, 4);
        memcpy(c + 112, codes, sizeof codes);
        memcpy(c + 132, &block_.wordC, 4);
        result = PIF_SRH_NearbySearch(User(), 4, c, 2);
    }
    if (result != 0) {
        UI_CHECK_FAILED();
        return -1;
    }
    uint16_t code = block_.categoryCode;
    RememberSearch(nullptr, &code, nullptr, UIString(), UIString(), UIString());
    // A new search starts unfiltered; a failed one returned earlier and keeps the old value.
    filtered_ = 0;
    return 0;
}

void UILib_SearchNearby::BuildFilter(uint8_t* c) {
    memcpy(c + 100, &block_.categoryCode, 2);
    memcpy(c + 104, &block_.wordA, 4);
    memcpy(c + 108, &block_.wordB, 4);
    memcpy(c + 112, &block_.mode, 4);
}

void UILib_SearchNearby::ToPlace(const IS_SearchDataRecord& record, PlaceRecord* out) {
    CopyPlace(record, out);
    // Only the search of mode 1 reads through the detail list, so the tail is taken from the
    // record in that mode alone.
    if (block_.mode == 1) memcpy(out->tail, record.detail, sizeof out->tail);
}
