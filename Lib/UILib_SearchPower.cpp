/*
 * Starts the charging station search and turns its records into list rows and place records. The
 * condition travels through the nearby search's block, which Prepare sends whole and BuildFilter
 * draws on again. Station fields are read from the raw record by byte offset, so the
 * IS_SEARCH_STATION offsets must agree with the record's layout.
 */
#include "Lib/UILib_SearchPower.h"

#include <cstring>

#include "Cell/UICheck.h"
#include "Source/Proxy/Search.h"

UILib_SearchPower::UILib_SearchPower()
    : UILib_FilteredSearch(PIF_SRH_PowerGetCount, PIF_SRH_PowerGetList, PIF_SRH_PowerFilter,
                           PIF_SRH_PowerGetPagedList) {}

int UILib_SearchPower::Prepare() {
    CancelUnfinished();
    if (PIF_SRH_PowerSearch(User(), 4, &block_, static_cast<uint32_t>(extra_)) != 0) {
        UI_CHECK_FAILED();
        return -1;
    }
    uint32_t area = block_.wordA;
    // The dealer is the low half of wordC: 0x00020015 gives 0x0015, which is 21.
    uint16_t dealer = static_cast<uint16_t>(block_.wordC & 0xFFFF);
    RememberSearch(&area, nullptr, &dealer, UIString(), UIString(), UIString());
    filtered_ = 0;
    return 0;
}

void UILib_SearchPower::SetCondition(const PowerCondition& condition, int32_t extra) {
    NearbyCondition block;
    // Copies as many bytes as a NearbyCondition has, so PowerCondition must be at least that long
    // and keep its fields at the same offsets.
    memcpy(&block, &condition, sizeof block);
    SetNearbyCondition(block, extra);
}

void UILib_SearchPower::BuildFilter(uint8_t* c) {
    uint16_t dealer = static_cast<uint16_t>(block_.wordC & 0xFFFF);
    memcpy(c + 100, &dealer, 2);
    memcpy(c + 104, &block_.wordD, 4);
    memcpy(c + 108, &block_.wordE, 4);
}

namespace {

template <size_t N>
void StationText(char (&dst)[N], const IS_SearchDataRecord& r, size_t offset) {
    // N comes from the destination array: a char[32] takes 31 bytes and a terminator. The copy
    // does not stop at a terminator in the record, so the record must have N - 1 bytes from the
    // offset on.
    memcpy(dst, reinterpret_cast<const uint8_t*>(&r) + offset, N - 1);
    dst[N - 1] = '\0';
}

template <class T>
T StationValue(const IS_SearchDataRecord& r, size_t offset) {
    T v;
    // Copied bytewise because the offset need not be aligned for T.
    memcpy(&v, reinterpret_cast<const uint8_t*>(&r) + offset, sizeof v);
    return v;
}

}  // namespace

int UILib_SearchPower::ToRow(const IS_SearchDataRecord& r, bool single, UIListItem* item) {
    // A record read off the page carries its address alone.
    PlaceRow(r, single ? ADDRESS : ADDRESS_OR_AREA, item);
    UIListItem::Station& s = item->station;
    StationText(s.operatorName, r, IS_SEARCH_STATION_OPERATOR);
    StationText(s.address, r, IS_SEARCH_STATION_ADDRESS);
    StationText(s.hours, r, IS_SEARCH_STATION_HOURS);
    StationText(s.telephone, r, IS_SEARCH_STATION_TELEPHONE);
    StationText(s.parking, r, IS_SEARCH_STATION_PARKING);
    s.fast = StationValue<uint16_t>(r, IS_SEARCH_STATION_FAST);
    s.slow = StationValue<uint16_t>(r, IS_SEARCH_STATION_SLOW);
    s.free = StationValue<uint16_t>(r, IS_SEARCH_STATION_FREE);
    s.power = StationValue<uint16_t>(r, IS_SEARCH_STATION_POWER);
    s.open = StationValue<uint8_t>(r, IS_SEARCH_STATION_OPEN);
    // These values are the bytes that directly follow the one-byte open field.
    memcpy(s.values, reinterpret_cast<const uint8_t*>(&r) + IS_SEARCH_STATION_OPEN + 1, sizeof s.values);
    s.price = StationValue<uint32_t>(r, IS_SEARCH_STATION_PRICE);
    s.brand = StationValue<uint32_t>(r, IS_SEARCH_STATION_BRAND);
    StationText(s.payment, r, IS_SEARCH_STATION_PAYMENT);
    // Taken from the row's copy, which is sure to be terminated.
    item->telephone = s.telephone;
    return 0;
}

void UILib_SearchPower::ToPlace(const IS_SearchDataRecord& r, PlaceRecord* out) {
    CopyPlace(r, out);
    // Must follow CopyPlace, which would otherwise fill them again. The copy below writes from the
    // operator offset up to the record's full size, so PlaceRecord must be at least that long and
    // match the record from there on.
    out->address[0] = out->telephone[0] = '\0';
    // The station fields sit where the record has them.
    memcpy(reinterpret_cast<uint8_t*>(out) + IS_SEARCH_STATION_OPERATOR,
           reinterpret_cast<const uint8_t*>(&r) + IS_SEARCH_STATION_OPERATOR,
           sizeof r - IS_SEARCH_STATION_OPERATOR);
}
