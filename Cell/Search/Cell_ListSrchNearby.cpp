/*
 * Runs the result page of a search around a point or along the route, with an ordinary and a
 * charging search behind the same form, each with its own library, condition and radius. OnShow
 * picks the mode from the shared category and then starts a new search, narrows the present
 * results by a changed keyword, or leaves them as they are. SearchAround fills the condition for
 * either kind and starts the library; the end of a search comes back as an event through OnEvent
 * to OnSearchDoneHere. The centre used is kept in Reference, from which FillRow works out
 * distances and directions.
 */
#include "Cell/Search/Cell_ListSrchNearby.h"

#include <cstring>

#include "Cell/Search/CateControls.h"
#include "Cell/UICheck.h"
#include "Form/Components/EditBox.h"
#include "Form/Components/MultiTextButton.h"
#include "Lib/PlaceRecord.h"
#include "Lib/UILib_Common.h"
#include "Lib/UILib_FilteredSearch.h"
#include "Lib/UILib_KeyBoard.h"
#include "Lib/UILib_Route.h"
#include "Lib/UILib_SearchMgr.h"
#include "Lib/UILib_Status.h"
#include "Lib/UILib_View.h"
#include "platform/vkl/VKL.h"

namespace {

const char kSource[] = "..\\Cell\\Cell_ListSrchNearby";
constexpr uint32_t kClick = 0x4a801, kSearchDone = 0x3016D;
constexpr int32_t kNearbyLibrary = 7, kChargingLibrary = 28;
// The first three are values of CentreKind and also serve as offsets from the first tab, menu
// entry and text id, so renumbering them moves the controls too. kKeywordField is the mark
// EditKeyword leaves in DetailMode for OnShow to find.
constexpr int32_t kAlongRoute = 3, kVehicle = 1, kDestination = 2, kKeywordField = 4, kDestinationSlot = 5;
// kDefaultEntry indexes both radius tables, giving 2 km for the ordinary search and 20 km for
// charging. kCorridor goes into the radius word when the route is the centre.
constexpr int32_t kCorridor = 150, kDefaultEntry = 2, kRadiusEntries = 5;
// kTextCentre is the first of four consecutive texts, one per centre: centre 3 shows text 241.
constexpr int32_t kTextCentre = 238, kTextRange = 293, kTextKeywordHint = 223, kTextSearching = 17;
constexpr int32_t kTextHeading = 257, kImageLeft = 463, kImageRight = 464, kIndexImage = 388;
constexpr int32_t kChoiceCell = 80;

// The keyword box's text style: greyed along the route, where no keyword applies; the night
// skin has a style of its own for it.
int32_t KeywordStyle(int32_t centre) {
    if (centre == kAlongRoute) return 7;
    return UILib_Status::Instance().Block.Skin == 1 ? 67 : 6;
}

// The keyword into a condition's text, or zeroes for a category search.
void PutKeyword(NearbyCondition& condition, const UIString& keyword, bool byKeyword) {
    // Clearing the whole field first removes the rest of a longer earlier keyword, and the copy
    // limit of one byte less keeps the last byte zero. OnShow later compares this text with
    // Keyword to see whether the keyword has been searched already.
    std::memset(condition.text, 0, sizeof condition.text);
    if (byKeyword) UILib_Common::StrCopy(condition.text, keyword.c_str(), sizeof condition.text - 1);
}

// Null when the control is missing or is not a MultiTextButton.
MultiTextButton* Row(Cell* screen, int32_t i) {
    UIComponent* c = cate::Control(screen, Cell_ListSrchNearby::FORM, Cell_ListSrchNearby::ROW_0 + static_cast<uint32_t>(i));
    return c ? c->AsMultiTextButton() : nullptr;
}

}  // namespace

// The position in a table is also the row in the radius popup, so both tables need kRadiusEntries
// entries, and an entry's label must agree with its metres.
const Cell_ListSrchNearby::Radius Cell_ListSrchNearby::kNearbyRadii[5] = {
    {10000, "10 km"}, {5000, "5 km"}, {2000, "2 km"}, {1000, "1 km"}, {500, "500 m"}};
const Cell_ListSrchNearby::Radius Cell_ListSrchNearby::kChargingRadii[5] = {
    {100000, "100 km"}, {50000, "50 km"}, {20000, "20 km"}, {10000, "10 km"}, {5000, "5 km"}};

// The centre is taken from the shared NearbySource, where OnCentreMenuEntry stores a choice, so
// that choice outlives this object.
Cell_ListSrchNearby::Cell_ListSrchNearby()
    : CentreKind(UILib_Common::Instance().NearbySource),
      RadiusLabel(kNearbyRadii[kDefaultEntry].label),
      ChargingRadiusLabel(kChargingRadii[kDefaultEntry].label) {
    TellsNoResult = true;
    std::memset(&NearbyCond, 0, sizeof NearbyCond);
    NearbyCond.secondCode = 150;
    NearbyCond.wordC = static_cast<uint32_t>(kNearbyRadii[kDefaultEntry].metres);
    NearbyCond.wordD = 20000;
    std::memset(&ChargingCond, 0, sizeof ChargingCond);
    // Area, radius, a word of 50000, the category (low half of the next word), centre, flag.
    ChargingCond.wordB = static_cast<uint32_t>(kChargingRadii[kDefaultEntry].metres);
    const uint32_t kept = 50000;
    // The charging search reads the same struct with a different layout: the four bytes from
    // categoryCode on hold 50000 here, not a category. Its category is in the low half of wordC,
    // so use ChargingCategory() rather than ChargingCond.categoryCode.
    std::memcpy(&ChargingCond.categoryCode, &kept, sizeof kept);
    ChargingCond.wordC = CHARGING_CATEGORY;
}

uint16_t Cell_ListSrchNearby::ChargingCategory() const { return static_cast<uint16_t>(ChargingCond.wordC & 0xFFFF); }

UILib_FilteredSearch* Cell_ListSrchNearby::ModeLibrary() const { return ChargingMode ? ChargingLib : NearbyLib; }

// ---- Life cycle -----------------------------------------------------------------------------

int Cell_ListSrchNearby::OnCreate(int32_t) {
    UILib_SearchMgr& mgr = UILib_SearchMgr::Instance();
    // The cast is unchecked, so these two ids must belong to filtered searches. A library may be
    // null, which is why it is tested before each use below.
    NearbyLib = static_cast<UILib_FilteredSearch*>(mgr.GetLibrary(kNearbyLibrary));
    ChargingLib = static_cast<UILib_FilteredSearch*>(mgr.GetLibrary(kChargingLibrary));
    for (UILib_FilteredSearch* library : {NearbyLib, ChargingLib}) {
        if (!library) continue;
        library->SetPageSize(ROWS);
        library->SetPager(0);
    }
    // The ordinary library stands in until OnShow has looked at the category and chosen the mode.
    Library = NearbyLib;
    LibraryId = kNearbyLibrary;
    AttachForm(FORM);
    UILib_Route& route = UILib_Route::Instance();
    for (int32_t i = 0; i < 4; ++i) cate::SetSelected(this, FORM, CENTRE_TAB_0 + static_cast<uint32_t>(i), i == CentreKind);
    // The destination can be a centre only while its route point is set; the route itself only
    // during guidance with course data present.
    cate::SetEnabled(this, FORM, CENTRE_TAB_0 + 2, route.IsRoutePointSet(kDestinationSlot));
    cate::SetEnabled(this, FORM, CENTRE_TAB_0 + 3, route.IsGuiding() && route.GetCourseData92() != 0);
    ApplyCentreVisibility(2);
    UILib_Status::Instance().NearbySearch = 1;
    return 0;
}

int Cell_ListSrchNearby::OnShow(int32_t) {
    if (!IsVisible()) return 0;
    UILib_View::Instance().ChangeViewMode(0);
    UILib_Common& common = UILib_Common::Instance();
    UILib_Status& status = UILib_Status::Instance();
    const uint16_t category = common.SearchCategory;
    // All three conditions are needed. If the charging library or its data is absent, the charging
    // category is searched in the ordinary library with the ordinary radii.
    ChargingMode = category == CHARGING_CATEGORY && ChargingLib && common.CheckPowerDataPresent() ? 1 : 0;
    Library = ModeLibrary();
    LibraryId = ChargingMode ? kChargingLibrary : kNearbyLibrary;
    ShowRadiusButton();
    cate::SetTextId(this, FORM, CENTRE_MENU, kTextCentre + CentreKind);
    cate::SetEnabled(this, FORM, CENTRE_MENU, status.NearbyCateState == 0);
    if (UIComponent* c = cate::Control(this, FORM, KEYWORD))
        if (EditBox* box = c->AsEditBox()) box->SetTextStyle(KeywordStyle(CentreKind), 1);
    // This is the way back from the keyboard opened by EditKeyword. An empty or unchanged input
    // leaves the old keyword alone, and the input is emptied afterwards so that a later show does
    // not take it again.
    if (status.DetailMode == kKeywordField) {
        UILib_KeyBoard& keyboard = UILib_KeyBoard::Instance();
        const UIString typed = keyboard.GetInputText();
        if (!typed.empty() && typed != Keyword) {
            Keyword = typed;
            KeywordChanged = 1;
        }
        keyboard.SetInputText("");
    }
    SetTexts();
    const Radius* table = ChargingMode ? kChargingRadii : kNearbyRadii;
    for (int32_t i = 0; i < kRadiusEntries; ++i) {
        cate::SetText(this, POPUP_FORM, POPUP_FIRST + static_cast<uint32_t>(i), UIString(table[i].label));
        cate::SetEnabled(this, POPUP_FORM, POPUP_FIRST + static_cast<uint32_t>(i), true);
    }
    // A search is due in two cases: a category differing from the last one searched, once
    // ReloadFlag is set, or no category and a keyword not yet searched. With category 0, "park"
    // typed and "bank" in the condition, a search starts; with "park" in both, the results stay.
    const bool due = (ReloadFlag && category != 0 && category != NearbyCond.categoryCode) ||
                     (category == 0 && !Keyword.empty() && Keyword != UIString(NearbyCond.text));
    if (due) {
        ShowEmpty();
        CategoryName = common.GetNearbyCategoryName();
    } else if (category == 0 && Keyword.empty()) {
        // A keyword search given up: the category of the results shown holds again.
        common.SearchCategory = NearbyCond.categoryCode;
        common.SetNearbyCategoryName(CategoryName);
    }
    cate::SetText(this, FORM, CATEGORY, common.GetNearbyCategoryName());
    RefreshClock();
    ShowForm(FORM, 301, 1);
    if (due) {
        // The category must be in the condition before the search starts, since SearchAround
        // decides by it whether the keyword goes in. Both conditions get it so that the two modes
        // agree; the upper half of the charging word is kept.
        NearbyCond.categoryCode = category;
        ChargingCond.wordC = (ChargingCond.wordC & 0xFFFF0000u) | category;
        StartSearch();
    } else if (KeywordChanged && category != 0) {
        // Only the keyword is new, so the same category and centre are kept and the results are
        // narrowed. When a full search is due instead, OnSearchDoneHere applies the keyword once
        // that search has ended.
        FilterByKeyword();
        ShowMessage(MSG_CHANNEL_LASTING, kTextSearching, MSG_NO_TAG);
    }
    return 0;
}

int Cell_ListSrchNearby::OnHide(int32_t) {
    if (!IsVisible()) return 0;
    HideRadiusPopup(0);
    if (CentreMenuShown) HideForm(CENTRE_FORM, 0);
    // The flag must follow the form: left at 1, the next press of the centre button would not show
    // the menu again.
    CentreMenuShown = 0;
    HideForm(FORM, 0);
    return 0;
}

int Cell_ListSrchNearby::OnDestroy(int32_t) {
    DetachForm(FORM);
    UILib_Status& status = UILib_Status::Instance();
    // These flags are shared with other screens. NearbySearch was set in OnCreate and EditMode in
    // EditKeyword, and neither may outlast this screen.
    status.NearbySearch = 0;
    status.EditMode = 0;
    status.ShowOnMap = 0;
    return 0;
}

void Cell_ListSrchNearby::SetTexts() {
    cate::SetTextId(this, FORM, HEADING, kTextHeading);
    cate::SetTextId(this, FORM, GO_TO_MAP, 48);
    cate::SetTextId(this, FORM, RETURN, 47);
    ShowKeywordBox();
}

// ---- Searching ------------------------------------------------------------------------------

bool Cell_ListSrchNearby::CentreOf(int32_t kind, int32_t* x, int32_t* y) {
    // Gives the coordinates for a centre and returns true, or returns false along the route and
    // leaves x and y untouched. A kind that is none of the three constants, such as 0, takes the
    // centre held by the map view.
    if (kind == kVehicle) {
        CurrentRoadInfo info = {};
        UILib_Route::Instance().GetCurrentRoadInfo(&info);
        *x = info.x, *y = info.y;
    } else if (kind == kDestination) {
        DEPointRec point;
        std::memset(&point, 0, sizeof point);
        UILib_Route::Instance().GetRoutePoint(kDestinationSlot, &point);
        *x = point.x, *y = point.y;
    } else if (kind == kAlongRoute) {
        return false;   // the route is the centre
    } else {
        const int32_t* at = UILib_View::Instance().GetNearbyCentre();
        *x = at[0], *y = at[1];
    }
    return true;
}

// One body serves both searches: words holds member pointers saying which words of the condition
// take x, y and the radius, because the two layouts differ. The callers must fill any word that
// only their own search has before calling.
void Cell_ListSrchNearby::SearchAround(const SearchWords& words, NearbyCondition& condition, int32_t radius,
                                       int32_t checkLine) {
    UILib_Status& status = UILib_Status::Instance();
    status.SearchMode = words.searchMode;
    UILib_SearchMgr::Instance().SetCurrentLibraryId(words.libraryId);
    condition.mode = 0;
    int32_t x = 0, y = 0;
    if (CentreOf(CentreKind, &x, &y)) {
        condition.*words.x = static_cast<uint32_t>(x);
        condition.*words.y = static_cast<uint32_t>(y);
        condition.*words.radius = static_cast<uint32_t>(radius);
    } else {
        // Along the route this replaces the search mode set above, and the corridor takes the
        // place of the radius. The x and y words keep their former values, and the chosen radius
        // stays in its own member for the next search around a point.
        status.SearchMode = 6;
        condition.mode = 1;
        condition.*words.radius = kCorridor;
    }
    // The centre is kept as it was when the search began, so the distances on later pages still
    // refer to the point searched even if the vehicle has moved on.
    Reference[0] = static_cast<int32_t>(condition.*words.x);
    Reference[1] = static_cast<int32_t>(condition.*words.y);
    // Both searches go by keyword exactly when the nearby search has no category.
    PutKeyword(condition, Keyword, NearbyCond.categoryCode == 0);
    UILib_FilteredSearch* library = words.libraryId == kChargingLibrary ? ChargingLib : NearbyLib;
    // The number passed to the check tells the failures apart: for the ordinary search 330 means
    // no library and 334 that the search did not start. In both cases the searching message is not
    // shown.
    if (!library) return UICheckFailed(kSource, checkLine);
    library->SetNearbyCondition(condition, 0);
    if (library->ResetAndFill() != 0) return UICheckFailed(kSource, checkLine + 4);
    ShowMessage(MSG_CHANNEL_LASTING, kTextSearching, MSG_NO_TAG);
}

void Cell_ListSrchNearby::SearchNearby() {
    // In the ordinary layout wordA and wordB are the centre and wordC is the radius.
    static const SearchWords kWords = {5, kNearbyLibrary, &NearbyCondition::wordA, &NearbyCondition::wordB,
                                       &NearbyCondition::wordC};
    SearchAround(kWords, NearbyCond, RadiusMetres, 330);
}

void Cell_ListSrchNearby::SearchCharging() {
    // In the charging layout the centre is in wordD and wordE and the radius in wordB. That leaves
    // wordA for the area code, filled afresh before each search, and wordC for the category.
    static const SearchWords kWords = {28, kChargingLibrary, &NearbyCondition::wordD, &NearbyCondition::wordE,
                                       &NearbyCondition::wordB};
    ChargingCond.wordA = static_cast<uint32_t>(UILib_Common::Instance().GetCurrentAreaCode());
    SearchAround(kWords, ChargingCond, ChargingRadius, 360);
}

void Cell_ListSrchNearby::Reload() { StartSearch(); }

// Puts the keyword into the current condition even though a category is set, then refills by
// ResetAndFillB instead of ResetAndFill. KeywordChanged is cleared whether or not this succeeds,
// so the next OnShow does not repeat it.
void Cell_ListSrchNearby::FilterByKeyword() {
    NearbyCondition& condition = ModeCondition();
    PutKeyword(condition, Keyword, true);
    if (UILib_FilteredSearch* library = ModeLibrary()) {
        library->SetNearbyCondition(condition, 0);
        if (library->ResetAndFillB() != 0) UICheckFailed(kSource, 380);
    }
    KeywordChanged = 0;
}

int Cell_ListSrchNearby::OnSearchDoneHere() {
    UILib_FilteredSearch* library = ModeLibrary();
    // An event that does not answer this library's own request is dropped, unless
    // ParkingSearchBusy is set; then it goes straight to OnSearchDone. A pure keyword search has
    // category 0 and already carried its keyword, so the filter below is meant for category
    // searches.
    if (!UILib_Status::Instance().ParkingSearchBusy && (!library || !library->AnswersOwnRequest())) return 0;
    // A category search with a keyword typed: the keyword narrows its results.
    if (!UILib_Status::Instance().ParkingSearchBusy && !Keyword.empty() &&
        (NearbyCond.categoryCode != 0 || ChargingCategory() == CHARGING_CATEGORY)) {
        FilterByKeyword();
        return 0;
    }
    return OnSearchDone();
}

// ---- The page -------------------------------------------------------------------------------

void Cell_ListSrchNearby::FillRow(int32_t i, const PlaceRecord& record) {
    MultiTextButton* row = Row(this, i);
    const uint32_t direction = DIRECTION_0 + static_cast<uint32_t>(i);
    if (!row) return UICheckFailed(kSource, 400);
    char name[130] = {};
    UILib_Common::StrCopy(name, record.name, sizeof name - 1);
    // An empty name marks a row past the end of the results. With three hits on the page, rows 3
    // and 4 are cleared here and lose their direction image.
    if (!name[0]) {
        ClearRow(row);
        cate::SetImage(this, FORM, direction, -1);
        return;
    }
    const uint8_t* raw = reinterpret_cast<const uint8_t*>(&record);
    const char* address = record.address;
    const char* telephone = record.telephone;
    // Charging records keep these texts at fixed byte offsets within the record and with shorter
    // lengths. The offsets depend on the layout of PlaceRecord, so a change to that struct must be
    // matched here.
    if (ChargingMode) {   // the station's own texts
        address = reinterpret_cast<const char*>(raw + 476);
        telephone = reinterpret_cast<const char*>(raw + 632);
    }
    char addressText[130] = {}, phoneText[130] = {};
    UILib_Common::StrCopy(addressText, address, ChargingMode ? 99 : sizeof addressText - 1);
    UILib_Common::StrCopy(phoneText, telephone, ChargingMode ? 49 : sizeof phoneText - 1);
    UILib_Common& common = UILib_Common::Instance();
    row->SetText1(UIString(name), 1);
    row->SetPressable(1, 1);
    UIString highlight;
    row->SetText5(UILib_Common::SplitChars(Keyword.c_str(), highlight));
    UIString second;
    common.GetAreaName(second, record.areaCode);
    second.append(addressText);
    row->SetText2(second, 1);
    UIString phone;
    row->SetText3(FirstPhone(phone, phoneText), 1);
    uint32_t metres = 0;
    int32_t image;
    // Along the route the distance comes with the record and is not measured. Ordinary records
    // hold it in the first four bytes of the tail and the side in the next four, where 1 means
    // left. Charging records give only the distance, so side stays 0 and the right image is used.
    if (CentreKind == kAlongRoute) {
        uint32_t along = record.word384, side = 0;
        if (!ChargingMode) {
            std::memcpy(&along, record.tail, 4);
            std::memcpy(&side, record.tail + 4, 4);
        }
        metres = along;
        image = side == 1 ? kImageLeft : kImageRight;
    } else {
        // Around a point both the distance and the direction are taken from Reference to the
        // place, not from the present centre.
        const VKL_MapPos from = {Reference[0], Reference[1]}, to = {record.x, record.y};
        VKL_Fenrik_Distance(&metres, &from, &to);
        const int32_t at[2] = {record.x, record.y};
        image = DirectionImage(at, Reference, CentreKind == kVehicle ? 1 : 0);
    }
    UIString distance;
    row->SetText4(UILib_Common::FormatDistance(distance, 1, metres), 1);
    // The index picture depends only on the row, 388 for the first and 392 for a fifth, so after
    // the first filling it is usually in place and the redraw is skipped.
    if (row->GetPicture() != kIndexImage + i) {
        row->SetPicture(kIndexImage + i);
        row->Invalidate(1);
    }
    cate::SetImage(this, FORM, direction, image);
}

void Cell_ListSrchNearby::FillPage() {
    PlaceRecord records[ROWS];
    // The records are zeroed so that those the library does not fill have empty names; FillRow
    // goes by that and not by count. Without a library the page shows 0 of 0 with both page
    // buttons disabled.
    std::memset(records, 0, sizeof records);
    int32_t count = 0;
    if (Library) Library->GetPageItems(records, ROWS, &count);
    for (int32_t i = 0; i < static_cast<int32_t>(ROWS); ++i) FillRow(i, records[i]);
    cate::SetEnabled(this, FORM, PAGE_UP, Library && Library->CanPageBack());
    cate::SetEnabled(this, FORM, PAGE_DOWN, Library && Library->CanPageForward());
    cate::SetTextId(this, FORM, CENTRE_MENU, kTextCentre + CentreKind);
    UpdateClearButton();
    ShowKeywordBox();
    cate::SetText(this, FORM, PAGE, cate::Number(Library ? Library->GetPage() : 0));
    cate::SetText(this, FORM, PAGES, cate::Number(Library ? Library->GetPageCount() : 0));
}

// Called before a new search starts, so that places found for the former centre or category are
// not left on the form while it runs.
void Cell_ListSrchNearby::ShowEmpty() {
    for (int32_t i = 0; i < static_cast<int32_t>(ROWS); ++i) {
        ClearRow(Row(this, i));
        cate::SetImage(this, FORM, DIRECTION_0 + static_cast<uint32_t>(i), -1);
    }
    UpdateClearButton();
    cate::SetEnabled(this, FORM, PAGE_UP, false);
    cate::SetEnabled(this, FORM, PAGE_DOWN, false);
    cate::SetText(this, FORM, PAGE, UIString("0"));
    cate::SetText(this, FORM, PAGES, UIString("0"));
    ShowKeywordBox();
}

void Cell_ListSrchNearby::ShowKeywordBox() {
    UIComponent* c = cate::Control(this, FORM, KEYWORD);
    EditBox* box = c ? c->AsEditBox() : nullptr;
    if (!box) return;
    // The hint goes only into the box. Keyword itself stays empty, so the hint is not taken for
    // something to search.
    box->SetText(Keyword.empty() ? cate::Text(kTextKeywordHint) : Keyword, 1);
}

void Cell_ListSrchNearby::ShowRadiusButton() {
    UIString text = cate::Text(kTextRange);
    text.append((ChargingMode ? ChargingRadiusLabel : RadiusLabel).c_str());
    cate::SetText(this, FORM, RADIUS, text);
}

void Cell_ListSrchNearby::UpdateClearButton() {
    // Without a category the keyword is all there is to search for, so it can be replaced but not
    // cleared.
    cate::SetEnabled(this, FORM, CLEAR_KEYWORD, !Keyword.empty() && UILib_Common::Instance().SearchCategory != 0);
}

// ---- Radius, centre, keyword, category ------------------------------------------------------

void Cell_ListSrchNearby::ShowRadiusPopup() {
    const Radius* table = ChargingMode ? kChargingRadii : kNearbyRadii;
    // The selected entry is the radius held in the condition, in a different word for each mode. A
    // value of 5000 selects the second entry of the ordinary table but the last of the charging
    // one.
    const int32_t current = ChargingMode ? static_cast<int32_t>(ChargingCond.wordB) : static_cast<int32_t>(NearbyCond.wordC);
    for (int32_t i = 0; i < kRadiusEntries; ++i)
        cate::SetSelected(this, POPUP_FORM, POPUP_FIRST + static_cast<uint32_t>(i), table[i].metres == current);
    if (!RadiusPopupShown) ShowForm(POPUP_FORM, 304, 1);
    RadiusPopupShown = 1;
}

void Cell_ListSrchNearby::HideRadiusPopup(int32_t effect) {
    if (RadiusPopupShown) HideForm(POPUP_FORM, effect);
    RadiusPopupShown = 0;
}

// The entry must be 0 to 4, which the range test in OnEvent ensures. Entry 3 gives 1000 m in the
// ordinary search and 10000 m in charging. Each mode keeps its own radius, and SearchAround
// carries it into the condition.
void Cell_ListSrchNearby::OnRadiusChosen(int32_t entry) {
    HideRadiusPopup(0);
    if (ChargingMode) {
        ChargingRadius = kChargingRadii[entry].metres;
        ChargingRadiusLabel = kChargingRadii[entry].label;
    } else {
        RadiusMetres = kNearbyRadii[entry].metres;
        RadiusLabel = kNearbyRadii[entry].label;
    }
    ShowRadiusButton();
    StartSearch();
}

void Cell_ListSrchNearby::ApplyCentreVisibility(int redraw) {
    // Along the route the fixed corridor replaces the radius and no keyword can be entered, so
    // their controls are hidden.
    const bool shown = CentreKind != kAlongRoute;
    for (uint32_t id : {RADIUS, KEYWORD, CLEAR_KEYWORD}) cate::SetShown(this, FORM, id, shown, redraw);
}

void Cell_ListSrchNearby::FillCentreMenu() {
    UILib_Route& route = UILib_Route::Instance();
    for (int32_t m = 0; m < 4; ++m) {
        cate::SetTextId(this, CENTRE_FORM, CENTRE_0 + static_cast<uint32_t>(m), kTextCentre + m);
        cate::SetSelected(this, CENTRE_FORM, CENTRE_0 + static_cast<uint32_t>(m), m == CentreKind);
    }
    cate::SetEnabled(this, CENTRE_FORM, CENTRE_0, true);
    cate::SetEnabled(this, CENTRE_FORM, CENTRE_0 + 1, true);
    cate::SetEnabled(this, CENTRE_FORM, CENTRE_0 + 2, route.IsRoutePointSet(kDestinationSlot));
    // The route entry also needs a category and no keyword, because the keyword controls are
    // hidden once the route is the centre.
    cate::SetEnabled(this, CENTRE_FORM, CENTRE_0 + 3,
                     route.IsGuiding() && route.GetCourseData92() != 0 && Keyword.empty() &&
                         UILib_Common::Instance().SearchCategory != 0);
}

void Cell_ListSrchNearby::OnCentreMenuEntry(int32_t centre) {
    if (CentreMenuShown) HideForm(CENTRE_FORM, 1);
    CentreMenuShown = 0;
    // Choosing the present centre only closes the menu; the results stay and nothing is searched
    // again.
    if (centre == CentreKind) return;
    CentreKind = centre;
    UILib_Common::Instance().NearbySource = centre;
    if (UIComponent* c = cate::Control(this, FORM, KEYWORD))
        if (EditBox* box = c->AsEditBox()) box->SetTextStyle(KeywordStyle(centre), 1);
    cate::SetTextId(this, FORM, CENTRE_MENU, kTextCentre + centre);
    for (int32_t i = 0; i < 4; ++i) cate::SetSelected(this, FORM, CENTRE_TAB_0 + static_cast<uint32_t>(i), i == centre);
    ApplyCentreVisibility(1);
    ShowEmpty();
    StartSearch();
}

void Cell_ListSrchNearby::OnCentreTab(int32_t centre) {
    if (centre == CentreKind) return;
    // The old tab is found through CentreKind, so it must be deselected before the new centre is
    // stored.
    cate::SetSelected(this, FORM, CENTRE_TAB_0 + static_cast<uint32_t>(CentreKind), false);
    cate::SetSelected(this, FORM, CENTRE_TAB_0 + static_cast<uint32_t>(centre), true);
    CentreKind = centre;
    ApplyCentreVisibility(1);
    ShowEmpty();
    StartSearch();
}

void Cell_ListSrchNearby::EditKeyword() {
    UILib_Status& status = UILib_Status::Instance();
    status.EditMode = 1;
    status.DetailMode = kKeywordField;
    UILib_KeyBoard& keyboard = UILib_KeyBoard::Instance();
    keyboard.SetInputText(Keyword.c_str());
    // The keyboard's cell follows from its input mode: mode 1 opens cell 13. The present keyword
    // is handed over first so that it can be edited, and OnShow collects the result.
    PushCell(12 + keyboard.GetInputMode());
}

void Cell_ListSrchNearby::ClearKeyword() {
    if (Keyword.empty()) return;
    Keyword = UIString();
    // With the keyword gone there is nothing left to filter by, so a pending change is dropped and
    // the full category search is run again.
    KeywordChanged = 0;
    StartSearch();
}

void Cell_ListSrchNearby::OpenCategoryChoice() {
    // Without this flag OnShow would not act on a different category when the choice returns.
    ReloadFlag = 1;
    if (UILib_Status::Instance().NearbyCateState) {
        JumpCell(kChoiceCell, -1);
    } else {
        PushCell(kChoiceCell);
    }
}

int Cell_ListSrchNearby::OnEvent(uint32_t id, uint32_t p1, uint32_t p2) {
    if (id == kSearchDone) return OnSearchDoneHere();
    if (id != kClick) return Cell_List::OnEvent(id, p1, p2);
    if (p1 >= CENTRE_TAB_0 && p1 < CENTRE_TAB_0 + 4) return OnCentreTab(static_cast<int32_t>(p1 - CENTRE_TAB_0)), 0;
    if (p1 >= ROW_0 && p1 < ROW_0 + ROWS) return ShowItemOnMap(static_cast<int32_t>(p1 - ROW_0));
    // Popup entries count only while the popup is shown; otherwise the click goes on to the tests
    // below and at last to the base class.
    if (p1 >= POPUP_FIRST && p1 < POPUP_FIRST + kRadiusEntries && RadiusPopupShown)
        return OnRadiusChosen(static_cast<int32_t>(p1 - POPUP_FIRST)), 0;
    if (p1 >= CENTRE_0 && p1 < CENTRE_0 + 4) return OnCentreMenuEntry(static_cast<int32_t>(p1 - CENTRE_0)), 0;
    switch (p1) {
    case CENTRE_MENU:
        // The entries are set on every press, even with the menu already open, because the
        // destination, guidance and keyword may have changed since the last time.
        FillCentreMenu();
        if (!CentreMenuShown) ShowForm(CENTRE_FORM, 303, 1);
        CentreMenuShown = 1;
        return 0;
    case PAGE_UP: return OnPageUpKey();
    case PAGE_DOWN: return OnPageDownKey();
    case RADIUS: return ShowRadiusPopup(), 0;
    case CATEGORY: return OpenCategoryChoice(), 0;
    case POPUP_CLOSE:
        if (!RadiusPopupShown) break;
        HideRadiusPopup(1);
        ShowRadiusButton();
        return 0;
    case CENTRE_CLOSE:
        if (CentreMenuShown) HideForm(CENTRE_FORM, 1);
        CentreMenuShown = 0;
        return 0;
    case KEYWORD: return EditKeyword(), 0;
    case CLEAR_KEYWORD: return ClearKeyword(), 0;
    case RETURN: return OnBack(id, p1, p2);
    case GO_TO_MAP: return ReturnToMap();
    default: break;
    }
    return Cell_List::OnEvent(id, p1, p2);
}
