/*
 * Presents one charging station and lets the user route to it or save it. OnCreate takes a copy
 * from the map's browse item or the current search library, depending on ShowOnMap, and builds the
 * QR picture from that copy. For display, RecordOf reduces Station to a fixed-size record and
 * ValueTexts turns the record into label ids and texts, which SetTexts writes to the form. Saving
 * does not write to the address book here; it hands the station to the entry editor through the
 * book's edit item.
 */
#include "Cell/Tools/Cell_Detail_Power.h"

#include <cstdio>
#include <cstring>

#include "Cell/Base/SharingCode.h"
#include "Cell/Navi/RouteRoads.h"
#include "Cell/Navi/RouteCalc_Keep.h"
#include "Cell/UICheck.h"
#include "Form/Components/BirdViewPanel.h"
#include "Form/Components/Form.h"
#include "Lib/QrEncoder.h"
#include "Lib/UILib_AddrBook.h"
#include "Lib/UILib_Common.h"
#include "Lib/UILib_SearchMgr.h"
#include "Lib/UILib_Status.h"
#include "Lib/UILib_View.h"
#include "Lib/UIText.h"

namespace {

constexpr const char* kSource = "..\\Cell\\Cell_Detail_Power";
constexpr uint32_t kClick = 0x4a801;
constexpr int32_t kAddrBookLibrary = 4, kEntryEdit = 50, kNoField = 8;
// GBK texts of the page.
const char kPerKwh[] = "\xd4\xaa/\xb6\xc8";   // 元/度
const char kPieces[] = "\xb8\xf6";           // 个
const char kUnnamed[] = "\xce\xb4\xc3\xfc\xc3\xfb";   // 未命名
// Indexed directly by the plug value, so 0 is a real plug type here, while 0 is blank in the
// parking and state tables. The literals are split before the digits because a hex escape would
// otherwise take the digit as part of itself.
const char* const kPlugs[] = {
    "\xbd\xbb\xc1\xf7\xb5\xe7" "3\xbf\xd7\xb2\xe5",   // 交流电3孔插
    "\xbd\xbb\xc1\xf7\xb5\xe7" "7\xbf\xd7\xb2\xe5",   // 交流电7孔插
    "\xd6\xb1\xc1\xf7\xb5\xe7" "9\xbf\xd7\xb2\xe5",   // 直流电9孔插
    "\xc6\xe4\xcb\xfc\xb2\xe5\xcd\xb7\xc0\xe0\xd0\xcd",   // 其它插头类型
};
const char* const kParking[] = {"", "\xcd\xa3\xb3\xb5\xca\xd5\xb7\xd1", "\xcd\xa3\xb3\xb5\xc3\xe2\xb7\xd1"};   // 停车收费, 停车免费
const char* const kStates[] = {"", "\xd2\xd1\xd4\xcb\xd3\xaa", "\xce\xb4\xd4\xcb\xd3\xaa"};                   // 已运营, 未运营
UIString TextOf(int32_t id) {
    UIString t;
    return UIText::GetText(t, id);
}

template <size_t N>
void CopyText(char (&dst)[N], const char* src) {
    std::memset(dst, 0, N);
    UILib_Common::StrCopy(dst, src, N);
}

// An index of one of the tables; out of the table it shows nothing.
template <size_t N>
const char* Entry(const char* const (&table)[N], int8_t index) {
    // The sign is tested before the cast, since -1 cast to size_t would become a huge number. For
    // the four plugs, -1 and 4 both give an empty text.
    return index >= 0 && static_cast<size_t>(index) < N ? table[index] : "";
}

UIString Count(uint16_t n) {
    UIString t;
    // Only 0xFFFF means unknown and stays blank; 0 is a real count and is shown with its unit.
    if (n == 0xFFFF) return t;
    UILib_Common::FormatInt(t, n);
    t.append(kPieces);
    return t;
}

}  // namespace

Cell_Detail_Power::~Cell_Detail_Power() {
    // Covers a page destroyed without OnDestroy; after OnDestroy the pointer is null and nothing
    // is released twice.
    if (QrPixels) QrEncoder::Instance().FreePixels(QrPixels);
}

PowerDetailRecord Cell_Detail_Power::RecordOf(const UIListItem& item) {
    const UIListItem::Station& s = item.station;
    PowerDetailRecord r;
    // Fields not assigned below, such as further, stay 0.
    std::memset(&r, 0, sizeof r);
    CopyText(r.name, item.name.c_str());
    // The station's own address wins; the general address of the item is used only when that one
    // is empty.
    CopyText(r.address, s.address[0] ? s.address : item.address.c_str());
    CopyText(r.payment, s.payment);
    // The library keeps hundredths of a yuan; what does not fit is unknown.
    r.tariff = s.price >= 0xFFFF / 10 ? 0xFFFF : static_cast<uint16_t>(s.price * 10);
    // The order in values is state, parking, plug. A stored 255 becomes -1 in the narrowing, which
    // Entry shows as blank.
    r.state = static_cast<int8_t>(s.values[0]);
    r.fast = s.fast;
    r.slow = s.slow;
    r.parking = static_cast<int8_t>(s.values[1]);
    r.plug = static_cast<int8_t>(s.values[2]);
    r.x = item.x;
    r.y = item.y;
    CopyText(r.furtherText, s.hours);
    CopyText(r.operatorName, s.operatorName);
    return r;
}

// Writes twelve values and a closing entry with id 0, which fills all 13 slots. Another value
// needs larger arrays here, in the header and in SetTexts.
void Cell_Detail_Power::ValueTexts(const PowerDetailRecord& r, UIString out[13], uint32_t ids[13]) {
    int k = 0;
    auto put = [&](uint32_t id, const UIString& text) {
        ids[k] = id;
        out[k++] = text;
    };
    put(NAME, UIString(r.name));
    put(ADDRESS, UIString(r.address));
    put(PAYMENT, UIString(r.payment));
    UIString tariff;
    // An unknown tariff leaves the text empty, without the unit, so the label is cleared rather
    // than showing a price of zero.
    if (r.tariff != 0 && r.tariff != 0xFFFF) UILib_Common::FormatTariff(tariff, r.tariff).append(kPerKwh);
    put(TARIFF, tariff);
    put(STATE, UIString(Entry(kStates, r.state)));
    put(FAST, Count(r.fast));
    put(SLOW, Count(r.slow));
    put(PARKING, UIString(Entry(kParking, r.parking)));
    put(PLUG, UIString(Entry(kPlugs, r.plug)));
    UIString code;
    const VKL_MapPos position = {r.x, r.y};
    UILib_Common::Instance().EncodeLocationCode(code, &position);
    put(MAP_CODE, code);
    put(FURTHER, UIString(r.furtherText));
    put(OPERATOR, UIString(r.operatorName));
    ids[k] = 0;
    out[k++] = UIString();
}

UIComponent* Cell_Detail_Power::Control(uint32_t id) {
    Form* f = GetForm(FORM);
    return f ? f->FindChild(id) : nullptr;
}

void Cell_Detail_Power::SetText(uint32_t id, const UIString& text) { RouteRoads_SetText(GetForm(FORM), id, text); }

int Cell_Detail_Power::OnCreate(int32_t) {
    UILib_Status& status = UILib_Status::Instance();
    UILib_SearchMgr& mgr = UILib_SearchMgr::Instance();
    // With ShowOnMap clear the station comes from the map view, and a nameless one takes its
    // address as name. A station from a library keeps an empty name until it is saved.
    if (!status.ShowOnMap) {
        Station = UILib_View::Instance().GetBrowseItem();
        if (Station.name.empty()) Station.name = Station.address;
    } else {
        SourceLibrary = mgr.GetLibrary(mgr.GetCurrentLibraryId());
        if (!SourceLibrary) {
            UICheckFailed(kSource, 96);
            return -1;
        }
        SourceLibrary->GetItem(SourceLibrary->GetCurrentIndex(), &Station);
    }
    const UIListItem::Station& s = Station.station;
    UIString code;
    const VKL_MapPos position = {Station.x, Station.y};
    UILib_Common::Instance().EncodeLocationCode(code, &position);
    // Built once from the copied station, with the same address preference as RecordOf. The page
    // owns the pixels and gives them back to QrEncoder.
    QrPixels = SharingCode::Picture(
        SharingCode::PlaceText(Station.name, code, UIString(s.address[0] ? s.address : Station.address.c_str()),
                               UIString(s.telephone[0] ? s.telephone : Station.telephone.c_str())),
        SharingCode::PLACE_VERSION, &QrWidth, &QrHeight);
    AddrBookLibrary = mgr.GetLibrary(kAddrBookLibrary);
    if (!AddrBookLibrary) {
        UICheckFailed(kSource, 118);
        return -1;
    }
    status.DetailMode = kNoField;
    AttachForm(FORM);
    return 0;
}

int Cell_Detail_Power::OnShow(int32_t) {
    if (!Visible) return 0;
    UILib_View::Instance().ChangeViewMode(0);
    // The labels are filled before the form is shown. Station is read again on each show, so a
    // name changed by SaveToAddressBook appears then.
    SetTexts();
    RefreshClock();
    ShowForm(FORM, 301, 1);
    return 0;
}

int Cell_Detail_Power::OnHide(int32_t) {
    if (!Visible) return 0;
    HideForm(FORM, 0);
    return 0;
}

int Cell_Detail_Power::OnDestroy(int32_t) {
    if (QrPixels) {
        QrEncoder::Instance().FreePixels(QrPixels);
        // Keeps the destructor from releasing the same pixels again.
        QrPixels = nullptr;
    }
    DetachForm(FORM);
    return 0;
}

void Cell_Detail_Power::SetTexts() {
    static const struct {
        uint32_t id;
        int32_t text;
    } kCaptions[] = {{HEADING, 431},         {ADDRESS_CAPTION, 434}, {OPERATOR_CAPTION, 453}, {PLUG_CAPTION, 454},
                     {FAST_CAPTION, 455},    {SLOW_CAPTION, 456},    {TARIFF_CAPTION, 457},   {PAYMENT_CAPTION, 458},
                     {MAP_CODE_CAPTION, 436}, {STATE_CAPTION, 459},  {RETURN, 47},            {GO_TO_MAP, 48},
                     {ADDRESS_BOOK, 461},    {DESTINATION, 460}};
    for (const auto& c : kCaptions) SetText(c.id, TextOf(c.text));
    UIString values[13];
    uint32_t ids[13];
    ValueTexts(RecordOf(Station), values, ids);
    // Stops at the id 0 that ValueTexts puts last. Empty texts are written too, which clears
    // labels of unknown values.
    for (int k = 0; k < 13 && ids[k]; ++k) SetText(ids[k], values[k]);
    UIComponent* c = Control(QR);
    if (BirdViewPanel* panel = c ? c->AsBirdViewPanel() : nullptr)
        if (QrPixels) panel->SetImage(QrWidth, QrHeight, 32, QrPixels, 1);
}

int Cell_Detail_Power::SetAsDestination() {
    if (Station.x < 1 || Station.y < 1) {
        UICheckFailed(kSource, 240);
        return 0;
    }
    const PowerDetailRecord r = RecordOf(Station);
    // The station's position is passed for both points, and the address is the one chosen by
    // RecordOf.
    RouteCalc_RouteToPlace(this, r.name, r.address, Station.kindCode, Station.x, Station.y, Station.x, Station.y, 2);
    return 0;
}

int Cell_Detail_Power::SaveToAddressBook() {
    if (Station.name.empty()) Station.name = kUnnamed;
    UILib_Status& status = UILib_Status::Instance();
    status.EditMode = 1;
    status.DetailEditState = 1;
    status.DetailAction = 1;
    // The editor works on the book's edit item, so the item and the status fields must be set
    // before the cell is pushed.
    static_cast<UILib_AddrBook*>(AddrBookLibrary)->SetEditItem(Station);
    PushCell(kEntryEdit);
    return 0;
}

int Cell_Detail_Power::OnEvent(uint32_t id, uint32_t p1, uint32_t p2) {
    if (id == kClick) {
        switch (p1) {
        case DESTINATION: return SetAsDestination();
        case ADDRESS_BOOK: return SaveToAddressBook();
        // The results of OnBack and ReturnToMap are passed on as they are, whereas the base class
        // result below is reduced to 0 or 1.
        case RETURN: return OnBack(id, p1, p2);
        case GO_TO_MAP: return ReturnToMap();
        default: break;
        }
    }
    return CellNavi::OnEvent(id, p1, p2) == 0 ? 0 : 1;
}
