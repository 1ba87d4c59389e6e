#include "Cell/Search/Cell_ListSrchName.h"

#include <cstring>

#include "Cell/Base/SharingCode.h"
#include "Cell/Search/ListControls.h"
#include "Cell/Search/SearchOnPhone.h"
#include "Cell/UICheck.h"
#include "Form/Components/BirdViewPanel.h"
#include "Form/Components/Button.h"
#include "Form/Components/Form.h"
#include "Form/Components/ImageBox.h"
#include "Form/Components/Label.h"
#include "Form/Components/MultiTextButton.h"
#include "Lib/PlaceRecord.h"
#include "Lib/QrEncoder.h"
#include "Lib/UILib_Common.h"
#include "Lib/UILib_KeyBoard.h"
#include "Lib/UILib_KeywordSearch.h"
#include "Lib/UILib_Route.h"
#include "Lib/UILib_SearchBase.h"
#include "Lib/UILib_SearchIntersection.h"
#include "Lib/UILib_SearchMgr.h"
#include "Lib/UILib_Status.h"
#include "Lib/UILib_View.h"
#include "Lib/UIText.h"

namespace {

constexpr const char* kSource = "..\\Cell\\Cell_ListSrchName";
constexpr uint32_t kClick = 0x4a801;
constexpr int32_t kLayer = 301, kPhoneLayer = 307;
constexpr int32_t kFirstRowImage = 388;
constexpr int32_t kRowMarkStyle = 66;   // the skin's "RowMark": the row's size in the mark colour
constexpr uint32_t kTextSearching = 17, kTextReturn = 47, kTextGoToMap = 48;
constexpr uint32_t kTextCloud = 252, kTextPhone = 253, kTextMapCode = 256, kTextHeading = 257, kTextPoi = 265,
                   kTextRoad = 266, kTextCross = 276, kTextGuide = 280, kTextAskCloud = 291;
constexpr int32_t kKeywordOffset = 36, kKeywordBytes = 100;
constexpr int32_t kCrossLibrary = 13, kMapCodeEntry = 24, kCrossList = 30;

using ListControls::ButtonOf;
using ListControls::ButtonText;
using ListControls::Enable;
using ListControls::LabelText;
using ListControls::RowPicture;
using ListControls::Select;
UIComponent* ControlOf(Cell* s, uint32_t id) { return ListControls::Of(s, id); }
MultiTextButton* RowOf(Cell* s, int32_t i) { return ListControls::RowOf(s, Cell_ListSrchName::ROW + static_cast<uint32_t>(i)); }
// A row's picture or button shown or hidden draws its own area again (with what lies over or
// under it), not the whole form: a new page leaves the rest of the list as it was.
void ShowRowControl(Cell* s, uint32_t id, bool shown) { ListControls::Show(s, id, shown, 1); }
void SetImageOf(Cell* s, uint32_t id, int32_t image) { ListControls::Image(s, id, image); }

// A GBK text cut to at most `bytes` - 1 bytes without splitting a character.
void CopyGbk(char* dst, const char* src, size_t bytes) {
    size_t n = 0;
    const size_t len = strlen(src);
    while (n < len) {
        const size_t step = static_cast<unsigned char>(src[n]) >= 0x81 ? 2 : 1;
        if (n + step > len || n + step > bytes - 1) break;
        n += step;
    }
    memcpy(dst, src, n);
    dst[n] = '\0';
}

}  // namespace

int Cell_ListSrchName::OnCreate(int32_t) {
    UILib_SearchMgr& libraries = UILib_SearchMgr::Instance();
    UILib_KeyBoard& keyboard = UILib_KeyBoard::Instance();
    if (GetID() == 27) {
        PoiLibrary = libraries.GetLibrary(9);
        RoadLibrary = libraries.GetLibrary(10);
        Keyword = keyboard.InitialsText;
    } else {
        PoiLibrary = libraries.GetLibrary(8);
        RoadLibrary = libraries.GetLibrary(12);
        Keyword = keyboard.NameText;
    }
    for (UILib_SearchBase* library : {PoiLibrary, RoadLibrary}) {
        if (!library) continue;
        library->SetPageSize(ROWS);
        library->SetPager(0);
    }
    VehiclePosition(RefPosition);
    AttachForm(FORM);
    return 0;
}

int Cell_ListSrchName::OnShow(int32_t) {
    if (!IsVisible()) return 0;
    VehiclePosition(CurrentPosition);
    UILib_View::Instance().ChangeViewMode(0);
    ShowArea();
    UILib_Common& common = UILib_Common::Instance();
    UILib_SearchMgr& libraries = UILib_SearchMgr::Instance();
    const int32_t area = common.GetCurrentAreaCode();
    const int32_t current = libraries.GetCurrentLibraryId();
    // An area chosen by name comes back through the area lists (20, 21).
    const bool due = (ReloadFlag && area != LastSearchArea) || current == 20 || current == 21;
    if (due) {
        ShowEmpty();
        SetTexts();
    }
    RefreshClock();
    ShowForm(FORM, kLayer, 1);
    if (due) {
        LastSearchArea = area;
        SelectKind(ShowPois != 0);
    } else if (!ReloadFlag && !ShowPois) {
        // Back from the crossroads or the map: the roads stay, and so does what they name.
        UILib_Status::Instance().SearchMode = GetID() == 27 ? 2 : 3;
        libraries.SetCurrentLibraryId(GetID() == 27 ? 10 : 12);
    }
    return 0;
}

int Cell_ListSrchName::OnHide(int32_t) {
    HidePopup(0);
    if (QrShown) HideForm(PHONE_FORM, 1);
    QrShown = 0;
    HideForm(FORM, 0);
    return 0;
}

int Cell_ListSrchName::OnDestroy(int32_t) {
    DetachForm();
    return 0;
}

void Cell_ListSrchName::SetTexts() {
    UIString text;
    LabelText(this, HEADING, UIText::GetText(text, kTextHeading));
    ButtonText(this, GOTOMAP, kTextGoToMap);
    ButtonText(this, RETURN, kTextReturn);
    ButtonText(this, POI_TAB, kTextPoi);
    ButtonText(this, ROAD_TAB, kTextRoad);
    ButtonText(this, CLOUD, kTextCloud);
    for (uint32_t i = 0; i < ROWS; ++i) {
        ButtonText(this, CROSS + i, kTextCross);
        ButtonText(this, GUIDE + i, kTextGuide);
    }
}

void Cell_ListSrchName::ShowArea() {
    UILib_Common& common = UILib_Common::Instance();
    UIString name;
    common.GetAreaNameOf(name, static_cast<uint32_t>(common.GetCurrentAreaCode()));
    if (Button* b = ButtonOf(this, AREA)) b->SetText(name, 1);
    Enable(this, RECENT_AREAS, UILib_SearchBase::GetStateCodeCount() > 0);
}

void Cell_ListSrchName::SelectKind(bool pois) {
    const bool initials = GetID() == 27;
    if (GetID() == 26 || initials) {
        // Places: 0 / 8 by name, 1 / 9 by initials; roads: 3 / 12 by name, 2 / 10 by initials.
        UILib_Status::Instance().SearchMode = pois ? (initials ? 1 : 0) : (initials ? 2 : 3);
        LibraryId = pois ? (initials ? 9 : 8) : (initials ? 10 : 12);
        UILib_SearchMgr::Instance().SetCurrentLibraryId(LibraryId);
        Library = pois ? PoiLibrary : RoadLibrary;
    }
    Reload();
}

void Cell_ListSrchName::Reload() {
    if (!Library) {
        UICheckFailed(kSource, 420);
        return;
    }
    if (UILib_KeywordSearch* keyword = dynamic_cast<UILib_KeywordSearch*>(Library)) {
        keyword->GetCondition(Condition, &ConditionExtra);
    } else {
        Library->GetCondition(Condition);
    }
    const int32_t area = UILib_Common::Instance().GetCurrentAreaCode();
    memcpy(Condition, &area, sizeof area);
    CopyGbk(reinterpret_cast<char*>(Condition + kKeywordOffset), Keyword.c_str(), kKeywordBytes);
    if (UILib_KeywordSearch* keyword = dynamic_cast<UILib_KeywordSearch*>(Library)) {
        keyword->SetCondition(Condition, ConditionExtra);
    } else {
        Library->SetCondition(Condition);
    }
    if (Library->ResetAndFill() == 0) ShowMessage(MSG_CHANNEL_LASTING, kTextSearching, MSG_NO_TAG);
}

void Cell_ListSrchName::OnAreaSelected() {
    const int32_t area = UILib_Common::Instance().GetCurrentAreaCode();
    memcpy(Condition, &area, sizeof area);
    ShowArea();
}

void Cell_ListSrchName::SwitchKind(bool pois) {
    if ((ShowPois != 0) == pois) return;
    ShowPois = pois ? 1 : 0;
    OfferCloud = 1;
    ShowEmpty();
    SelectKind(pois);
}

void Cell_ListSrchName::FillPage() {
    if (!Library) return;
    PlaceRecord records[ROWS];
    memset(records, 0, sizeof records);
    Library->GetPageItems(records, ROWS, nullptr);
    for (int32_t i = 0; i < static_cast<int32_t>(ROWS); ++i) {
        ShowRowControl(this, DIRECTION + static_cast<uint32_t>(i), ShowPois != 0);
        if (ShowPois) {
            PoiRow(i, records[i]);
        } else {
            RoadRow(i, records[i]);
        }
    }
    Enable(this, PAGE_UP, Library->CanPageBack() != 0);
    Enable(this, PAGE_DOWN, Library->CanPageForward() != 0);
    Select(this, POI_TAB, ShowPois != 0);
    Select(this, ROAD_TAB, ShowPois == 0);
    UIString n;
    LabelText(this, PAGE, UILib_Common::FormatInt(n, Library->GetPage()));
    LabelText(this, PAGES, UILib_Common::FormatInt(n, Library->GetPageCount()));
    SetTexts();
}

MultiTextButton* Cell_ListSrchName::StartRow(int32_t i, const PlaceRecord& r, uint32_t image, uint32_t button) {
    MultiTextButton* row = RowOf(this, i);
    const uint32_t k = static_cast<uint32_t>(i);
    if (!row) {
        UICheckFailed(kSource, 690);
        return nullptr;
    }
    if (r.name[0] == '\0') {
        ClearRow(row);
        ShowRowControl(this, image + k, false);
        ShowRowControl(this, button + k, false);
        return nullptr;
    }
    row->SetVisible(1, 1);
    row->SetText1(UIString(r.name), 1);
    row->SetPressable(1, 1);
    UIString key;
    if (GetID() == 26) UILib_Common::SplitChars(Keyword.c_str(), key);
    row->SetText5(key);
    row->SetHighlightStyle(kRowMarkStyle);
    RowPicture(row, kFirstRowImage + i);
    ShowRowControl(this, image + k, true);
    ShowRowControl(this, button + k, true);
    return row;
}

void Cell_ListSrchName::PoiRow(int32_t i, const PlaceRecord& r) {
    MultiTextButton* row = StartRow(i, r, DIRECTION, GUIDE);
    if (!row) return;
    const uint32_t k = static_cast<uint32_t>(i);
    UIString text;
    UILib_Common::Instance().GetAreaName(text, r.areaCode);
    row->SetText2(text + r.address, 1);
    row->SetText3(FirstPhone(text, r.telephone), 1);
    row->SetText4(DistanceText(text, RefPosition, r.x, r.y), 1);
    const int32_t at[2] = {r.x, r.y};
    SetImageOf(this, DIRECTION + k, DirectionImage(at, CurrentPosition, 0));
    Enable(this, GUIDE + k, !UIStatus_IsPointPickMode(UILib_Status::Instance()));
}

void Cell_ListSrchName::RoadRow(int32_t i, const PlaceRecord& r) {
    MultiTextButton* row = StartRow(i, r, MARKER, CROSS);
    if (!row) return;
    UIString text;
    row->SetText2(UILib_Common::Instance().GetAreaName(text, r.areaCode), 1);
    row->SetText3(UIString(), 1);
    row->SetText4(UIString(), 1);
    Enable(this, CROSS + static_cast<uint32_t>(i), r.word388 != 0);
}

void Cell_ListSrchName::ShowEmpty() {
    for (uint32_t i = 0; i < ROWS; ++i) {
        ClearRow(RowOf(this, static_cast<int32_t>(i)));
        ShowRowControl(this, CROSS + i, false);
        ShowRowControl(this, MARKER + i, false);
        ShowRowControl(this, DIRECTION + i, false);
        ShowRowControl(this, GUIDE + i, false);
    }
    Enable(this, PAGE_UP, false);
    Enable(this, PAGE_DOWN, false);
    Select(this, POI_TAB, ShowPois != 0);
    Select(this, ROAD_TAB, ShowPois == 0);
    LabelText(this, PAGE, UIString("0"));
    LabelText(this, PAGES, UIString("0"));
    ShowArea();
}

void Cell_ListSrchName::OnNoResult() {
    if (!OfferCloud) return;
    OfferCloud = 0;
    ShowMessage(MSG_CHANNEL_QUESTION, kTextAskCloud, TAG_CLOUD);
}

int Cell_ListSrchName::RouteTo(int32_t i) {
    if (!Library) return 0;
    PlaceRecord records[ROWS];
    memset(records, 0, sizeof records);
    Library->GetPageItems(records, ROWS, nullptr);
    return GuideToRecord(records[i], kSource, 820);
}

int Cell_ListSrchName::OpenCrossroads(int32_t i) {
    UILib_SearchBase* cross = UILib_SearchMgr::Instance().GetLibrary(kCrossLibrary);
    UILib_SearchIntersection* crossroads = dynamic_cast<UILib_SearchIntersection*>(cross);
    if (!crossroads || !Library) {
        UICheckFailed(kSource, 860);
        return 0;
    }
    Library->SetCurrentIndex(Library->GetFirstIndex() + i);
    PlaceRecord r;
    memset(&r, 0, sizeof r);
    Library->GetPageItem(&r, i);
    // The road's id goes in twice: as the road and as the code its crossings are found by.
    UILib_SearchIntersection::Road road;
    road.id = r.word380;
    road.name = UIString(r.name);
    road.roadCode = r.word380;
    road.third = r.areaCode;
    crossroads->SetRoad(road);
    crossroads->SetConditionWord(0);
    ReloadFlag = 0;
    PushCell(kCrossList);
    return 0;
}

int Cell_ListSrchName::ShowPhoneForm() {
    QrShown = 1;
    UILib_Common& common = UILib_Common::Instance();
    PhoneLink = SearchOnPhone::Link(common.GetCurrentAreaCode(), Keyword.c_str(), common.GetDeviceCode().c_str(),
                                    SearchOnPhone::MapDataVersion());
    UIString text;
    for (uint32_t k = 0; k < 3; ++k) LabelText(this, PHONE_TEXT + k, UIText::GetText(text, kTextPhone + k));
    ButtonText(this, PHONE_MAPCODE, kTextMapCode);
    int32_t width = 0, height = 0;
    QrEncoder& qr = QrEncoder::Instance();
    uint8_t* pixels = SharingCode::Picture(PhoneLink, 10, &width, &height);
    UIComponent* panel = ControlOf(this, PHONE_QR);
    if (pixels && panel && panel->AsBirdViewPanel()) {
        panel->AsBirdViewPanel()->SetImage(static_cast<int16_t>(width), static_cast<int16_t>(height), 32, pixels, 1);
    } else {
        UICheckFailed(kSource, 930);
    }
    if (pixels) qr.FreePixels(pixels);
    ShowForm(PHONE_FORM, kPhoneLayer, 1);
    return 0;
}

int Cell_ListSrchName::ClosePhoneForm() {
    QrShown = 0;
    HideForm(PHONE_FORM, 1);
    return 0;
}

int Cell_ListSrchName::OnMessageConfirm(uint32_t id, uint32_t param1, uint32_t param2) {
    if (GetMessageTag(MSG_CHANNEL_QUESTION) == TAG_CLOUD) {
        CloseMessage(MSG_CHANNEL_QUESTION, 0);
        return ShowPhoneForm();
    }
    return Cell_List::OnMessageConfirm(id, param1, param2);
}

int Cell_ListSrchName::OnEvent(uint32_t id, uint32_t param1, uint32_t param2) {
    if (id == kClick) {
        const uint32_t c = param1;
        if (c >= ROW && c < ROW + ROWS) return ShowItemOnMap(static_cast<int32_t>(c - ROW));
        if (c >= CROSS && c < CROSS + ROWS) return OpenCrossroads(static_cast<int32_t>(c - CROSS));
        if (c == PAGE_UP) return OnPageUpKey();
        if (c == PAGE_DOWN) return OnPageDownKey();
        if (c == POI_TAB) return SwitchKind(true), 0;
        if (c == ROAD_TAB) return SwitchKind(false), 0;
        if (c == AREA) return OpenSelectArea();
        if (c == RECENT_AREAS) return ShowAreaPopup();
        if (c == RETURN) return OnBack(id, param1, param2);
        if (c == GOTOMAP) return ReturnToMap();
        if (c == CLOUD) return ShowPhoneForm();
        if (c == PHONE_CLOSE) return ClosePhoneForm();
        if (c == PHONE_MAPCODE) {
            UILib_Status::Instance().SearchMode = 17;
            PushCell(kMapCodeEntry);
            return 0;
        }
        if (c >= GUIDE && c < GUIDE + ROWS) return RouteTo(static_cast<int32_t>(c - GUIDE));
    }
    return Cell_List::OnEvent(id, param1, param2);
}
