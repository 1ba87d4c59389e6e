/*
 * Searches dealer outlets: SetCondition stores the inputs, Prepare packs and sends them, and the
 * base then pages through the results. GetRecordTail reads the page buffer, so it answers only for
 * rows of the page now loaded.
 */
#include "Lib/UILib_SearchDealer.h"

#include <cstring>

#include "Cell/UICheck.h"
#include "Source/Proxy/Search.h"

UILib_SearchDealer::UILib_SearchDealer()
    : UILib_ResultSearch(PIF_SRH_DealerGetCount, PIF_SRH_DealerGetList), code_(0), dealer_(0), area_(0), extra_(-1) {}

void UILib_SearchDealer::SetCondition(uint32_t code, uint16_t dealerCode, uint32_t areaCode, int32_t extra) {
    code_ = code;
    dealer_ = dealerCode;
    area_ = areaCode;
    extra_ = extra;
}

void UILib_SearchDealer::GetCondition(uint32_t* code, uint16_t* dealerCode, uint32_t* areaCode, int32_t* extra) const {
    if (code) *code = code_;
    if (dealerCode) *dealerCode = dealer_;
    if (areaCode) *areaCode = area_;
    if (extra) *extra = extra_;
}

int UILib_SearchDealer::Prepare() {
    CancelUnfinished();
    // Code at bytes 0 to 3, dealer code at 4 and 5, area at 8 to 11; bytes 6 and 7 stay zero.
    uint8_t c[12] = {};
    memcpy(c, &code_, 4);
    memcpy(c + 4, &dealer_, 2);
    memcpy(c + 8, &area_, 4);
    if (PIF_SRH_DealerSearch(User(), 4, c, static_cast<uint32_t>(extra_)) != 0) {
        UI_CHECK_FAILED();
        return -1;
    }
    RememberSearch(&area_, nullptr, &dealer_, UIString(), UIString(), UIString());
    return 0;
}

int UILib_SearchDealer::GetRecordTail(int32_t index, uint32_t out[4]) {
    // From absolute index to page slot: with first_ 14 and pageCount_ 7, index 16 gives slot 2,
    // while 21 gives 7 and is refused.
    int32_t k = index - first_;
    if (!out || k < 0 || k >= static_cast<int32_t>(pageCount_)) {
        UI_CHECK_FAILED();
        return -1;
    }
    memcpy(out, page_[k].detail, sizeof page_[k].detail);
    return 0;
}

int UILib_SearchDealer::ToRow(const IS_SearchDataRecord& record, bool single, UIListItem* item) {
    // A record read off the page carries its address alone.
    PlaceRow(record, single ? ADDRESS : ADDRESS_OR_AREA, item);
    return 0;
}
