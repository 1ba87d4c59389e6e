/*
 * Turns one station record into the texts and number picture of a list row; the address and
 * telephone are read as bytes at the platform's offsets into the record and pass through static
 * buffers.
 */
#include "Cell/Search/PowerRows.h"

#include "Cell/Base/Cell_List.h"
#include "Form/Components/MultiTextButton.h"
#include "Lib/PlaceRecord.h"
#include "Lib/UILib_Common.h"
#include "platform/engines/IS_Search.h"

namespace {

constexpr int32_t kRowImage = 388;

// A text field of the record, bounded by its width there.
const char* Field(const PlaceRecord& r, size_t offset, size_t width, char* out) {
    const char* p = reinterpret_cast<const char*>(&r) + offset;
    size_t k = 0;
    // The bound keeps one byte for the NUL: a width of 51 copies at most 50 bytes, even from a
    // field without a NUL.
    for (; k + 1 < width && p[k]; ++k) out[k] = p[k];
    out[k] = '\0';
    return out;
}

}  // namespace

const char* PowerRows_Address(const PlaceRecord& record) {
    // One buffer serves every call, so a later call overwrites the text behind an earlier pointer.
    static char text[101];
    return Field(record, IS_SEARCH_STATION_ADDRESS, sizeof text, text);
}

const char* PowerRows_Telephone(const PlaceRecord& record) {
    static char text[51];
    return Field(record, IS_SEARCH_STATION_TELEPHONE, sizeof text, text);
}

void PowerRows_Fill(MultiTextButton* row, int32_t index, const PlaceRecord& r, bool areaFirst,
                    const UIString& highlight, const UIString* distance) {
    row->SetText1(UIString(r.name), 1);
    row->SetPressable(1, 1);
    row->SetText5(highlight);
    UIString second;
    const UIString address(PowerRows_Address(r));
    if (areaFirst) {
        UILib_Common::Instance().GetAreaName(second, r.areaCode);
        second.append(address.c_str());
    } else if (!address.empty()) {
        second = address;
    } else {
        UILib_Common::Instance().GetAreaName(second, r.areaCode);
    }
    row->SetText2(second, 1);
    UIString phone;
    row->SetText3(Cell_List::FirstPhone(phone, PowerRows_Telephone(r)), 1);
    row->SetText4(distance ? *distance : UIString(), 1);
    // Index 0 gives picture 388 and index 4 gives 392; a row that already has its picture is not
    // redrawn for it.
    if (row->GetPicture() != kRowImage + index) {
        row->SetPicture(kRowImage + index);
        row->Invalidate(1);
    }
}
