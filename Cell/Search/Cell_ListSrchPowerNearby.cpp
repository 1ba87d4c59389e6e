/*
 * Finds charging stations around a chosen centre or along the route and lists them with distance
 * and direction. CentreKind selects the kind of search and is mirrored in UILib_Common's
 * NearbySource, from which OnShow takes it again. Reload turns the centre, the radius and the
 * keyword into Condition_ and starts the search; its answer arrives as an event in
 * OnSearchDoneHere. Without a keyword that answer goes on to the base list, with one Filter makes
 * a second pass over the results. FillPage measures from Reference, the centre saved by the last
 * Reload.
 */
#include "Cell/Search/Cell_ListSrchPowerNearby.h"

#include <cstring>

#include "Cell/Navi/RouteRoads.h"
#include "Cell/Search/ListPages.h"
#include "Cell/Search/PowerRows.h"
#include "Cell/UICheck.h"
#include "Form/Components/Button.h"
#include "Form/Components/EditBox.h"
#include "Form/Components/Form.h"
#include "Form/Components/ImageBox.h"
#include "Form/Components/MultiTextButton.h"
#include "Lib/PlaceRecord.h"
#include "Lib/UILib_Common.h"
#include "Lib/UILib_KeyBoard.h"
#include "Lib/UILib_Route.h"
#include "Lib/UILib_SearchMgr.h"
#include "Lib/UILib_SearchPower.h"
#include "Lib/UILib_Status.h"
#include "Lib/UILib_View.h"
#include "Lib/UIText.h"
#include "platform/vkl/VKL.h"

namespace {

constexpr const char* kSource = "..\\Cell\\Cell_ListSrchPowerNearby";
constexpr uint32_t kClick = 0x4a801, kSearchDone = 0x3016D;
constexpr int32_t kPowerLibrary = 28, kSearchModePower = 28, kSearchModeAlongRoute = 6;
constexpr int32_t kAroundCentre = 0, kAlongRoute = 1, kAlongRouteRadius = 150, kDestinationSlot = 5;
constexpr uint32_t kTextSearching = 17, kTextEnterKeyword = 223, kTextCentre = 238, kTextRange = 293;
constexpr int32_t kRadioOn = 130, kRadioOff = 131, kRightSide = 464, kKeyboard = 12;
// EditKeyword leaves this value in DetailMode before it opens the keyboard; OnShow takes it as the
// sign that there may be typed text to fetch.
constexpr int32_t kKeywordField = 4;

UIString TextOf(int32_t id) {
    UIString t;
    return UIText::GetText(t, id);
}

UILib_Status& Status() { return UILib_Status::Instance(); }

}  // namespace

// The index is the popup entry's offset from RADIUS_0, so the order here is the order on the
// screen: entry 2 is 20000 metres.
const Cell_ListSrchPowerNearby::Radius Cell_ListSrchPowerNearby::kRadii[RADII] = {
    {100000, "100 km"}, {50000, "50 km"}, {20000, "20 km"}, {10000, "10 km"}, {5000, "5 km"}};

// The 20 km default stands in three places that have to agree: the label, Condition_.radius, by
// which the popup marks its entry, and RadiusMetres, which Reload copies into the condition.
Cell_ListSrchPowerNearby::Cell_ListSrchPowerNearby() : RadiusLabel("20 km") {
    TellsNoResult = true;
    std::memset(&Condition_, 0, sizeof Condition_);
    Condition_.radius = 20000;
    Condition_.word108 = 50000;
}

// The top byte of a control id is the number of its form, so one lookup serves the list and both
// popups: 0x41000002 lies in form 65, 0x4B000000 in form 75. The result is null when the form or
// the control is not there, and callers check for it.
UIComponent* Cell_ListSrchPowerNearby::Control(uint32_t id) {
    Form* f = GetForm(static_cast<int32_t>(id >> 24));
    return f ? f->FindChild(id) : nullptr;
}

void Cell_ListSrchPowerNearby::SetText(uint32_t id, const UIString& text) {
    RouteRoads_SetText(GetForm(static_cast<int32_t>(id >> 24)), id, text);
}

int Cell_ListSrchPowerNearby::OnCreate(int32_t) {
    PowerLibrary = static_cast<UILib_SearchPower*>(UILib_SearchMgr::Instance().GetLibrary(kPowerLibrary));
    if (!PowerLibrary) {
        UICheckFailed(kSource, 80);
        return -1;
    }
    PowerLibrary->SetPageSize(ROWS);
    PowerLibrary->SetPager(0);
    Library = PowerLibrary;
    LibraryId = kPowerLibrary;
    // Along the route while guiding, else around the vehicle; remembered for the nearby lists.
    UILib_Common::Instance().NearbySource = UILib_Route::Instance().IsGuiding() ? ALONG_ROUTE : 1;
    CentreKind = UILib_Common::Instance().NearbySource;
    AttachForm(FORM);
    ApplyVisibility();
    for (int32_t i = 0; i < RADII; ++i) {
        SetText(RADIUS_0 + static_cast<uint32_t>(i), UIString(kRadii[i].label));
        if (UIComponent* c = Control(RADIUS_0 + static_cast<uint32_t>(i))) c->SetPressable(1, 1);
    }
    // Stays set for as long as the cell exists; OnDestroy takes it back.
    Status().NearbySearch = 1;
    return 0;
}

// Along the route the radius is fixed and no keyword can be set, so the three controls for them
// are hidden.
void Cell_ListSrchPowerNearby::ApplyVisibility() {
    const uint8_t shown = CentreKind != ALONG_ROUTE ? 1 : 0;
    for (uint32_t id : {RADIUS, KEYWORD, CLEAR})
        if (UIComponent* c = Control(id)) c->SetVisible(shown, 2);
}

void Cell_ListSrchPowerNearby::ShowRadiusButton() {
    UIString text = TextOf(kTextRange);
    text.append(RadiusLabel.c_str());
    SetText(RADIUS, text);
}

void Cell_ListSrchPowerNearby::ShowCentreButton() {
    // The four centre names have consecutive text ids in the order of CentreKind: 0 gives 238 and
    // ALONG_ROUTE gives 241.
    SetText(CENTRE, TextOf(kTextCentre + CentreKind));
    if (UIComponent* c = Control(CENTRE)) c->SetPressable(Status().NearbyCateState ? 0 : 1, 1);
}

// The prompt for an empty keyword goes into the box alone and not into Keyword, so it is not
// searched for.
void Cell_ListSrchPowerNearby::ShowKeyword() {
    UIComponent* c = Control(KEYWORD);
    EditBox* box = c ? c->AsEditBox() : nullptr;
    if (!box) return;
    box->SetText(Keyword.empty() ? TextOf(kTextEnterKeyword) : Keyword, 1);
}

void Cell_ListSrchPowerNearby::UpdateClear() {
    if (UIComponent* c = Control(CLEAR)) c->SetPressable(Keyword.empty() ? 0 : 1, 1);
}

int Cell_ListSrchPowerNearby::OnShow(int32_t) {
    if (!Visible) return 0;
    UILib_View::Instance().ChangeViewMode(0);
    CentreKind = UILib_Common::Instance().NearbySource;
    ShowRadiusButton();
    ShowCentreButton();
    if (Status().DetailMode == kKeywordField) {
        UILib_KeyBoard& keyboard = UILib_KeyBoard::Instance();
        const UIString typed = keyboard.GetInputText();
        // Empty or unchanged input leaves Keyword as it was and starts no filter. The keyboard's
        // text is cleared in either case, so that a later OnShow does not take it again.
        if (!typed.empty() && !(typed == Keyword)) {
            Keyword = typed;
            KeywordChanged = 1;
        }
        keyboard.ClearInputText();
    }
    SetTexts();
    if (ReloadFlag) ShowEmpty();
    RefreshClock();
    ShowForm(FORM, 301, 1);
    // A due reload runs from here only without a keyword. A newly typed keyword goes to Filter
    // instead, which works on what the library already found.
    if (ReloadFlag && Keyword.empty()) {
        Reload();
    } else if (KeywordChanged) {
        Filter();
    }
    return 0;
}

// Uses ResetAndFillB where Reload uses ResetAndFill, and leaves the centre and radius in
// Condition_ as the last Reload set them. Clearing KeywordChanged keeps the next OnShow from
// filtering again for the same word.
void Cell_ListSrchPowerNearby::Filter() {
    UILib_Common::StrCopy(Condition_.keyword, Keyword.c_str(), sizeof Condition_.keyword);
    PowerLibrary->SetCondition(Condition_, 0);
    PowerLibrary->ResetAndFillB();
    KeywordChanged = 0;
    ShowMessage(MSG_CHANNEL_LASTING, kTextSearching, MSG_NO_TAG);
}

// The popups are forms of their own and would not go with the list's form, so each one that is
// open is hidden by itself and its flag reset.
int Cell_ListSrchPowerNearby::OnHide(int32_t) {
    if (!Visible) return 0;
    if (RadiusPopupShown) HideForm(RADIUS_FORM, 0);
    RadiusPopupShown = 0;
    if (CentreMenuShown) HideForm(CENTRE_FORM, 0);
    CentreMenuShown = 0;
    HideForm(FORM, 0);
    return 0;
}

int Cell_ListSrchPowerNearby::OnDestroy(int32_t) {
    DetachForm(FORM);
    Status().NearbySearch = 0;
    Status().EditMode = 0;
    return 0;
}

void Cell_ListSrchPowerNearby::SetTexts() {
    SetText(HEADING, TextOf(257));
    SetText(GO_TO_MAP, TextOf(48));
    SetText(RETURN, TextOf(47));
    ShowKeyword();
}

// Builds the whole condition anew from CentreKind, RadiusMetres and Keyword. An emptied keyword is
// copied too, which removes the former one from the condition.
void Cell_ListSrchPowerNearby::Reload() {
    UILib_Status& status = Status();
    status.SearchMode = kSearchModePower;
    UILib_SearchMgr::Instance().SetCurrentLibraryId(kPowerLibrary);
    Condition_.searchKind = kAroundCentre;
    Condition_.areaCode = UILib_Common::Instance().GetCurrentAreaCode();
    switch (CentreKind) {
    case 0: {
        const int32_t* p = UILib_View::Instance().GetBrowsePoint();
        Condition_.centreX = p[0];
        Condition_.centreY = p[1];
        Condition_.radius = RadiusMetres;
        break;
    }
    case 1: {
        CurrentRoadInfo road = {};
        UILib_Route::Instance().GetCurrentRoadInfo(&road);
        Condition_.centreX = road.x;
        Condition_.centreY = road.y;
        Condition_.radius = RadiusMetres;
        break;
    }
    case 2: {
        DEPointRec point;
        std::memset(&point, 0, sizeof point);
        UILib_Route::Instance().GetRoutePoint(kDestinationSlot, &point);
        Condition_.centreX = point.x;
        Condition_.centreY = point.y;
        Condition_.radius = RadiusMetres;
        break;
    }
    // Only the condition gets the 150 metres; RadiusMetres keeps the user's choice. With 20 km
    // chosen, going to the route and back to the vehicle searches with 150 and then with 20000
    // again. The centre words are not written here, and FillPage does not use Reference in this
    // mode.
    default:
        status.SearchMode = kSearchModeAlongRoute;
        Condition_.searchKind = kAlongRoute;
        Condition_.radius = kAlongRouteRadius;
        break;
    }
    // Distances and directions on the rows are taken from the point that was searched, even if the
    // vehicle or the map has moved since.
    Reference[0] = Condition_.centreX;
    Reference[1] = Condition_.centreY;
    UILib_Common::StrCopy(Condition_.keyword, Keyword.c_str(), sizeof Condition_.keyword);
    Condition_.categoryCode = 0;
    PowerLibrary->SetCondition(Condition_, 0);
    // On failure ReloadFlag is left as it was, so a reload still due is tried again by the next
    // OnShow without a keyword.
    if (PowerLibrary->ResetAndFill() != 0) {
        UICheckFailed(kSource, 262);
        return;
    }
    // The list now holds this search: coming back from the keyboard unchanged keeps its rows.
    ReloadFlag = 0;
    ShowMessage(MSG_CHANNEL_LASTING, kTextSearching, MSG_NO_TAG);
}

void Cell_ListSrchPowerNearby::FillPage() {
    PlaceRecord records[ROWS] = {};
    int32_t count = 0;
    PowerLibrary->GetPageItems(records, ROWS, &count);
    UIString highlight;
    UILib_Common::SplitChars(Keyword.c_str(), highlight);
    for (int32_t i = 0; i < ROWS; ++i) {
        UIComponent* c = Control(ROW_0 + static_cast<uint32_t>(i));
        MultiTextButton* row = c ? c->AsMultiTextButton() : nullptr;
        UIComponent* d = Control(DIRECTION_0 + static_cast<uint32_t>(i));
        ImageBox* image = d ? d->AsImageBox() : nullptr;
        if (!row) {
            UICheckFailed(kSource, 280);
            continue;
        }
        const PlaceRecord& r = records[i];
        // An empty name marks a row with no station, as the records start zeroed. Its direction
        // image has to be cleared as well, or the one from the former page would remain.
        if (!r.name[0]) {
            ClearRow(row);
            if (image) image->SetImage(-1, 2);
            continue;
        }
        // Along the route: the library's distance; its records carry no side word.
        uint32_t metres = r.word384;
        int32_t picture = kRightSide;
        if (CentreKind != ALONG_ROUTE) {
            const VKL_MapPos from = {Reference[0], Reference[1]}, to = {r.x, r.y};
            // The result of the distance call is not checked; the zero makes sure that the route
            // distance from word384 is not shown in its place.
            metres = 0;
            VKL_Fenrik_Distance(&metres, &from, &to);
            const int32_t place[2] = {r.x, r.y};
            picture = DirectionImage(place, Reference, CentreKind == 1 ? 1 : 0);
        }
        UIString distance;
        UILib_Common::FormatDistance(distance, 1, metres);
        PowerRows_Fill(row, i, r, true, highlight, &distance);
        if (image) image->SetImage(picture, 2);
    }
    ListPages_Show(GetForm(FORM), PowerLibrary, {PAGE_UP, PAGE_DOWN, PAGE, PAGES});
    ShowCentreButton();
    UpdateClear();
    ShowKeyword();
}

void Cell_ListSrchPowerNearby::ShowEmpty() {
    ListPages_Empty(this, GetForm(FORM), ROW_0, ROWS, {PAGE_UP, PAGE_DOWN, PAGE, PAGES});
    // ListPages_Empty is given the ids of the rows but not of the direction images, so these are
    // cleared here.
    for (int32_t i = 0; i < ROWS; ++i) {
        UIComponent* d = Control(DIRECTION_0 + static_cast<uint32_t>(i));
        if (ImageBox* image = d ? d->AsImageBox() : nullptr) image->SetImage(-1, 2);
    }
    UpdateClear();
    ShowKeyword();
}

int Cell_ListSrchPowerNearby::ShowRadiusPopup() {
    for (int32_t i = 0; i < RADII; ++i) {
        UIComponent* c = Control(RADIUS_0 + static_cast<uint32_t>(i));
        if (!c) continue;
        SetText(RADIUS_0 + static_cast<uint32_t>(i), UIString(kRadii[i].label));
        c->SetPressable(1, 1);
        // The mark follows the condition last set: 20000 selects the third entry, while the
        // route's 150 would match none.
        c->SetSelected(kRadii[i].metres == Condition_.radius ? 1 : 0, 1);
    }
    ShowForm(RADIUS_FORM, 304, 1);
    RadiusPopupShown = 1;
    return 0;
}

// The entry indexes kRadii unchecked; OnEvent passes 0 to 4. Choosing the radius already in use
// searches again, unlike OnCentre, which stops on an unchanged entry.
int Cell_ListSrchPowerNearby::OnRadius(int32_t entry) {
    HideForm(RADIUS_FORM, 0);
    RadiusPopupShown = 0;
    Condition_.radius = RadiusMetres = kRadii[entry].metres;
    RadiusLabel = kRadii[entry].label;
    ShowRadiusButton();
    Reload();
    return 0;
}

int Cell_ListSrchPowerNearby::ShowCentreMenu() {
    UILib_Route& route = UILib_Route::Instance();
    // Map centre and vehicle can always be chosen, the destination only when its route point is
    // set. The route needs active guidance, course data and an empty keyword, since
    // ApplyVisibility hides the box and the button with which a keyword could be changed or
    // cleared.
    const bool enabled[CENTRES] = {true, true, route.IsRoutePointSet(kDestinationSlot),
                                   route.IsGuiding() && route.GetCourseData92() != 0 && Keyword.empty()};
    for (int32_t i = 0; i < CENTRES; ++i) {
        UIComponent* c = Control(CENTRE_0 + static_cast<uint32_t>(i));
        if (!c) continue;
        SetText(CENTRE_0 + static_cast<uint32_t>(i), TextOf(kTextCentre + i));
        c->SetPressable(enabled[i] ? 1 : 0, 1);
        if (Button* b = c->AsButton()) b->SetIcon(i == CentreKind ? kRadioOn : kRadioOff, 1);
        c->SetSelected(i == CentreKind ? 1 : 0, 1);
    }
    ShowForm(CENTRE_FORM, 303, 1);
    CentreMenuShown = 1;
    return 0;
}

int Cell_ListSrchPowerNearby::OnCentre(int32_t entry) {
    HideForm(CENTRE_FORM, 1);
    CentreMenuShown = 0;
    if (entry == CentreKind) return 0;
    CentreKind = entry;
    // Without this OnShow would read the old centre back from NearbySource.
    UILib_Common::Instance().NearbySource = entry;
    ShowCentreButton();
    ApplyVisibility();
    // The old rows carry distances from the former centre, so they go before the new search
    // starts.
    ShowEmpty();
    Reload();
    return 0;
}

// The present keyword is handed to the keyboard for editing. The keyboard cell's number is 12 plus
// the input mode, and the typed text is picked up by OnShow when this list appears again.
int Cell_ListSrchPowerNearby::EditKeyword() {
    UILib_Status& status = Status();
    status.EditMode = 1;
    status.DetailMode = kKeywordField;
    UILib_KeyBoard& keyboard = UILib_KeyBoard::Instance();
    keyboard.SetInputText(Keyword.c_str());
    PushCell(kKeyboard + keyboard.GetInputMode());
    return 0;
}

// Needs a full search rather than Filter, because the rows present may already be narrowed by the
// keyword.
int Cell_ListSrchPowerNearby::ClearKeyword() {
    if (Keyword.empty()) return 0;
    Keyword = "";
    Reload();
    return 0;
}

// With a keyword the first answer is not shown: its searching message is closed, the deferred mark
// is taken back and Filter starts the second pass, which puts up a message of its own.
int Cell_ListSrchPowerNearby::OnSearchDoneHere() {
    if (!PowerLibrary || !PowerLibrary->AnswersOwnRequest()) return 0;   // another request's answer
    if (Keyword.empty()) return Cell_List::OnEvent(kSearchDone, 0, 0);
    // A keyword narrows what the search found.
    CloseMessage(MSG_CHANNEL_LASTING, kTextSearching);
    PowerLibrary->SetDeferredPending(false);
    Filter();
    return 0;
}

int Cell_ListSrchPowerNearby::OnEvent(uint32_t id, uint32_t p1, uint32_t p2) {
    if (id == kClick) {
        if (p1 == CENTRE) return ShowCentreMenu();
        if (p1 >= ROW_0 && p1 < ROW_0 + ROWS) return ShowItemOnMap(static_cast<int32_t>(p1 - ROW_0));
        if (p1 == PAGE_UP) return OnPageUpKey();
        if (p1 == PAGE_DOWN) return OnPageDownKey();
        if (p1 == RADIUS) return ShowRadiusPopup();
        // The close buttons lie outside the entry ranges: 0x4B000003 reaches OnRadius as 3, which
        // is 10 km, while 0x4B00000B merely closes the popup and leaves the radius alone.
        if (p1 >= RADIUS_0 && p1 < RADIUS_0 + RADII) return OnRadius(static_cast<int32_t>(p1 - RADIUS_0));
        if (p1 == RADIUS_CLOSE) {
            HideForm(RADIUS_FORM, 1);
            RadiusPopupShown = 0;
            ShowRadiusButton();
            return 0;
        }
        if (p1 >= CENTRE_0 && p1 < CENTRE_0 + CENTRES) return OnCentre(static_cast<int32_t>(p1 - CENTRE_0));
        if (p1 == CENTRE_CLOSE) {
            HideForm(CENTRE_FORM, 1);
            CentreMenuShown = 0;
            return 0;
        }
        if (p1 == KEYWORD) return EditKeyword();
        if (p1 == CLEAR) return ClearKeyword();
        if (p1 == RETURN) return OnBack(id, p1, p2);
        if (p1 == GO_TO_MAP) return ReturnToMap();
    }
    // Caught before the base list sees it, so that answers to other requests are dropped and a
    // keyword can be applied first.
    if (id == kSearchDone) return OnSearchDoneHere();
    return Cell_List::OnEvent(id, p1, p2) == 0 ? 0 : 1;
}
