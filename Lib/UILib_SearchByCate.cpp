/*
 * Runs a category search within an area. SetCondition stores the inputs, Prepare sends them and
 * then remembers them, and the base reads results through the count and list functions given to
 * its constructor. Prepare works from the stored members alone, so the condition must be set
 * first.
 */
#include "Lib/UILib_SearchByCate.h"

#include <cstring>

#include "Cell/UICheck.h"
#include "Source/Proxy/Search.h"

UILib_SearchByCate::UILib_SearchByCate()
    : UILib_ResultSearch(PIF_SRH_CateGetCount, PIF_SRH_CateGetList), category_(0), area_(0), extra_(-1) {}

void UILib_SearchByCate::SetCondition(uint32_t categoryCode, uint32_t areaCode, int32_t extra) {
    // Keeps the low 16 bits only: 0x12345 is stored, and read back, as 0x2345.
    category_ = categoryCode & 0xFFFF;
    area_ = areaCode;
    extra_ = extra;
}

void UILib_SearchByCate::GetCondition(uint32_t* categoryCode, uint32_t* areaCode, int32_t* extra) const {
    if (categoryCode) *categoryCode = category_;
    if (areaCode) *areaCode = area_;
    if (extra) *extra = extra_;
}

int UILib_SearchByCate::Prepare() {
    CancelUnfinished();
    struct {
        uint32_t count;
        uint16_t codes[10];
        uint32_t area;
    } condition;
    static_assert(sizeof condition == 28, "category condition is 28 bytes");
    condition.count = CategoryCodes(static_cast<uint16_t>(category_), condition.codes);
    condition.area = area_;
    if (PIF_SRH_CateSearch(User(), 4, &condition, static_cast<uint32_t>(extra_)) != 0) {
        UI_CHECK_FAILED();
        return -1;
    }
    uint16_t code = static_cast<uint16_t>(category_);
    // Reached only after the service took the request, so a refused search leaves the remembered
    // inputs alone.
    RememberSearch(&area_, &code, nullptr, UIString(), UIString(), UIString());
    return 0;
}
