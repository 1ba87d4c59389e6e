/*
 * Runs a paged list on top of a search library. Clicks, page keys and answers to deferred requests
 * arrive in OnEvent; an answer that belongs to the library clears its pending flag, has the pages
 * recalculated and ends in the screen's FillPage, or in ShowEmpty when nothing was found. Row
 * actions share the library's current index, which SelectRow sets from the page's first index, so
 * a question or another screen can work on the row later. ReloadFlag carries over a visit to
 * another screen whether the list must load when it is shown again.
 */
#include "Cell/Base/Cell_List.h"

#include <cstring>

#include "Cell/Navi/RouteCalc_Keep.h"
#include "Cell/UICheck.h"
#include "Form/Components/Button.h"
#include "Form/Components/Form.h"
#include "Form/Components/MultiTextButton.h"
#include "Lib/PlaceRecord.h"
#include "Lib/UILib_Common.h"
#include "Lib/UILib_Route.h"
#include "Lib/UILib_SearchBase.h"
#include "Lib/UILib_Status.h"
#include "Lib/UILib_View.h"
#include "Lib/UIListItem.h"
#include "Lib/UIText.h"

namespace {

constexpr const char* kSource = "..\\Cell\\Cell_List.cpp";
constexpr uint32_t kClick = 0x4a801;
constexpr uint32_t kSearchDone = 0x3016D, kFilterDone = 0x3016F;
constexpr uint32_t kPageUpKey = 0x811644, kPageDownKey = 0x811645;
constexpr uint32_t kParkingResults = 0x38009;
constexpr uint32_t kTextSearching = 17, kTextNoResult = 18, kTextMore = 232, kTextNoPhone = 275;
constexpr uint32_t kTextDeleteItem = 284, kTextDeleteAll = 285;
constexpr int32_t kListLayer = 301;
constexpr int32_t kPopupLayer = 304;
// Entries 0 to 3 of the popup hold areas; entry 4 opens the area picker.
constexpr int32_t kRecentAreas = 4;
// The one item kind that is shown at a fixed place.
constexpr uint32_t kFixedPlaceKind = 0x46030003;
constexpr int32_t kFixedPlace[2] = {1059663786, 94157303};

// Gives null when the form, the child or its button interface is missing, so callers test the
// result before use.
Button* PopupButton(Cell* screen, int32_t i) {
    Form* form = screen->GetForm(Cell_List::POPUP_FORM);
    UIComponent* c = form ? form->FindChild(Cell_List::POPUP_FIRST + static_cast<uint32_t>(i)) : nullptr;
    return c ? c->AsButton() : nullptr;
}

}  // namespace

int Cell_List::OnEvent(uint32_t id, uint32_t param1, uint32_t param2) {
    // The five entry ids are consecutive, so a range test covers them. Popup clicks are taken here
    // before the base class sees them.
    if (id == kClick && param1 >= POPUP_FIRST && param1 <= POPUP_MORE) return OnPopupItem(param1);
    if (id == kClick && param1 == POPUP_CLOSE) return ClosePopup();
    switch (id) {
    case kSearchDone:
        return OnSearchDone();
    case kFilterDone:
        return OnFilterDone();
    case kPageUpKey:
        return OnPageUpKey();
    case kPageDownKey:
        return OnPageDownKey();
    default:
        break;
    }
    return CellNavi::OnEvent(id, param1, param2) == 0 ? 0 : 1;
}

// The library moves its own page position and FillPage then reads from it. No first or last page
// is tested here.
int Cell_List::OnPageKey(bool forward) {
    // A key while a request is out would page words that the answer replaces.
    if (!Library || Library->IsDeferredPending()) return 0;
    if (forward) {
        Library->NextPage();
    } else {
        Library->PrevPage();
    }
    FillPage();
    return 0;
}

int Cell_List::OnPageUpKey() { return OnPageKey(false); }
int Cell_List::OnPageDownKey() { return OnPageKey(true); }

int Cell_List::OnSearchDone() {
    UILib_Status& status = UILib_Status::Instance();
    // Whose answer it is comes first: an earlier request of this list, another library's or
    // the main map's parking search is not this page (the map's is handed on to the map).
    if (!Library || !Library->AnswersOwnRequest()) {
        if (status.ParkingSearchBusy) PostEvent(kParkingResults, 0, 0);
        return 0;
    }
    CloseMessage(MSG_CHANNEL_LASTING, kTextSearching);
    uint32_t total = 0;
    if (!Library || Library->GetTotalCount(&total) != 0) {
        UICheckFailed(kSource, 198);
        return 0;
    }
    // Cleared before FillPage, because OnPageKey ignores the page keys for as long as the flag is
    // set.
    Library->SetDeferredPending(false);
    if (total == 0) {
        ShowEmpty();
        OnNoResult();
        // Screens without TellsNoResult just show their empty page, except in search modes 25 and
        // 26, where the notice appears as well.
        if (TellsNoResult || status.SearchMode == 25 || status.SearchMode == 26)
            ShowMessage(MSG_CHANNEL_NOTICE, kTextNoResult, MSG_NO_TAG);
        return 0;
    }
    if (Library->RecalcPages() != 0) {
        UICheckFailed(kSource, 215);
        return 0;
    }
    FillPage();
    return 0;
}

// Follows the path of OnSearchDone with the filtered count and RecalcPagesB. It does not call
// OnNoResult, and search modes 25 and 26 make no difference to the notice.
int Cell_List::OnFilterDone() {
    if (!Library || !Library->AnswersOwnRequest()) return 0;   // another request's answer
    CloseMessage(MSG_CHANNEL_LASTING, kTextSearching);
    uint32_t total = 0;
    if (!Library || Library->GetFilteredCount(&total) != 0) {
        UICheckFailed(kSource, 228);
        return 0;
    }
    // The answer is in: a filter that finds nothing must not leave the list waiting.
    Library->SetDeferredPending(false);
    if (total == 0) {
        ShowEmpty();
        if (TellsNoResult) ShowMessage(MSG_CHANNEL_NOTICE, kTextNoResult, MSG_NO_TAG);
        return 0;
    }
    if (Library->RecalcPagesB() != 0) {
        UICheckFailed(kSource, 236);
        return 0;
    }
    FillPage();
    return 0;
}

int Cell_List::OnMessageConfirm(uint32_t id, uint32_t param1, uint32_t param2) {
    // The tag tells which question was confirmed, so it is read before the message is closed. Tags
    // other than the two delete questions go to the base class.
    const uint8_t tag = GetMessageTag(MSG_CHANNEL_QUESTION);
    if (tag == TAG_DELETE_ITEM) {
        CloseMessage(MSG_CHANNEL_QUESTION, 0);
        if (Library && Library->HasItems()) Library->DeleteCurrentAndRefresh();
        Reload();
        return 0;
    }
    if (tag == TAG_DELETE_ALL) {
        CloseMessage(MSG_CHANNEL_QUESTION, 0);
        if (Library) Library->DeleteAll();
        Reload();
        return 0;
    }
    return CellNavi::OnMessageConfirm(id, param1, param2);
}

// Turns a row of the shown page into a library index: with first index 12, row 3 selects item 15.
// The row is not checked against the page; without a library the result is -1.
int Cell_List::SelectRow(int32_t row) {
    if (!Library) return -1;
    Library->SetCurrentIndex(Library->GetFirstIndex() + row);
    return 0;
}

// The row is made current now because the confirmation brings no row with it: OnMessageConfirm
// deletes whatever item is current then.
int Cell_List::AskDeleteItem(int32_t row) {
    SelectRow(row);
    return ShowMessage(MSG_CHANNEL_QUESTION, kTextDeleteItem, TAG_DELETE_ITEM);
}

int Cell_List::AskDeleteAll() { return ShowMessage(MSG_CHANNEL_QUESTION, kTextDeleteAll, TAG_DELETE_ALL); }

// Edit mode and the current item are set before the push, so the opened screen finds them. The
// reload flag makes the list load again afterwards, since the item may have changed.
int Cell_List::OpenEditItem(int32_t row) {
    UILib_Status::Instance().EditMode = 1;
    SelectRow(row);
    ReloadFlag = 1;
    PushCell(LibraryId == 24 ? 51 : 50);
    return 0;
}

int Cell_List::OpenSelectArea() {
    ReloadFlag = 1;
    UILib_Common::Instance().SetReturnCell(GetID());
    PushCell(8);
    return 0;
}

// If no row can be selected, the item keeps its default values and the map is still opened. Unlike
// after editing, ReloadFlag is cleared, so coming back shows the list without loading it again.
int Cell_List::ShowItemOnMap(int32_t row) {
    UIListItem item;
    if (SelectRow(row) == 0) Library->GetItem(Library->GetCurrentIndex(), &item);
    UILib_Status& status = UILib_Status::Instance();
    status.ShowOnMap = 1;
    // For this kind both coordinate pairs are replaced before the view takes the item.
    if (item.itemKind == kFixedPlaceKind) {
        item.x = item.x2 = kFixedPlace[0];
        item.y = item.y2 = kFixedPlace[1];
    }
    UILib_View& view = UILib_View::Instance();
    view.SetBrowsePoint(item);
    status.BrowseFromList = 1;
    view.SetBrowseMode(UIStatus_IsPointPickMode(status) ? 8 : 7);
    const bool placeKind = item.itemKind == 0x46030000 || item.itemKind == 0x46030002 ||
                           item.itemKind == 0x46030003 || item.itemKind == 0x46030004;
    view.SetAuxViewState(1, placeKind ? 24 : 8);
    if (status.EditMode) status.EditMode = 0;
    ReloadFlag = 0;
    PushCell(3);
    return 0;
}

// Refreshes the entries and shows the form if it is not up yet. With two recent areas, entries 0
// and 1 get names, while 2 and 3 become blank and cannot be pressed; an area whose name comes back
// empty is treated the same way.
int Cell_List::ShowAreaPopup() {
    AreaPopup = 1;
    int32_t n = UILib_SearchBase::GetStateCodeCount();
    if (n > kRecentAreas) n = kRecentAreas;
    if (n < 0) n = 0;
    UILib_Common& common = UILib_Common::Instance();
    for (int32_t i = 0; i < kRecentAreas; ++i) {
        Button* button = PopupButton(this, i);
        if (!button) continue;
        UIString name;
        if (i < n) common.GetAreaNameOf(name, static_cast<uint32_t>(UILib_SearchBase::GetStateCode(i)));
        button->SetText(name, 1);
        button->SetPressable(name.empty() ? 0 : 1, 1);
        button->SetSelected(0, 1);
    }
    if (Button* more = PopupButton(this, 4)) {
        UIString text;
        more->SetText(UIText::GetText(text, kTextMore), 1);
        more->SetPressable(1, 1);
        more->SetSelected(0, 1);
    }
    if (!PopupShown) ShowForm(POPUP_FORM, kPopupLayer, 1);
    PopupShown = 1;
    return 0;
}

int Cell_List::HidePopup(int32_t effect) {
    if (PopupShown) HideForm(POPUP_FORM, effect);
    PopupShown = 0;
    return 0;
}

// The entry number is the index ShowAreaPopup used for the captions, so it finds the same state
// code. The area code is set before OnAreaSelected and Reload, which can then work with the new
// area.
int Cell_List::OnPopupItem(uint32_t controlId) {
    const int32_t item = static_cast<int32_t>(controlId - POPUP_FIRST);
    if (AreaPopup && item == 4) {
        AreaPopup = 0;
        // The picker comes over this screen: the popup must not stay above it.
        HidePopup(1);
        return OpenSelectArea();
    }
    HidePopup(1);
    UILib_Common::Instance().SetCurrentAreaCode(UILib_SearchBase::GetStateCode(item));
    OnAreaSelected();
    Reload();
    return 0;
}

int Cell_List::ClosePopup() {
    AreaPopup = 0;
    return HidePopup(1);
}

// Sorts the angle into eight sectors of about 45 degrees. Angle 16384 is 90 degrees: with
// orientation 0 it falls under limit 113 and gives image 455; otherwise it is mirrored to 270,
// falls under 293 and gives 457. The sector across the wrap is split in two, so the value after
// each loop equals the table's first image: 170 degrees gives 457, just as -170 does.
int32_t Cell_List::DirectionImageOf(int16_t angle, int32_t orientation) {
    const int32_t a = static_cast<int32_t>(angle) * 360 / 65536;   // truncated toward 0
    if (orientation == 0) {
        static const int32_t limits[] = {-158, -113, -68, -23, 23, 68, 113, 158};
        static const int32_t images[] = {457, 458, 459, 460, 461, 462, 455, 456};
        for (int i = 0; i < 8; ++i)
            if (a <= limits[i]) return images[i];
        return 457;
    }
    const int32_t b = ((360 - a) % 360 + 360) % 360;
    static const int32_t limits[] = {23, 68, 113, 158, 203, 248, 293, 338};
    static const int32_t images[] = {455, 462, 461, 460, 459, 458, 457, 456};
    for (int i = 0; i < 8; ++i)
        if (b <= limits[i]) return images[i];
    return 455;
}

int32_t Cell_List::DirectionImage(const int32_t place[2], const int32_t from[2], int32_t orientation) {
    // The row points the driver to the place, so the line runs from the second point to the first.
    const int16_t angle = UILib_Common::Instance().GetBearing(place[0], place[1], from[0], from[1], orientation);
    return DirectionImageOf(angle, orientation);
}

int Cell_List::ClearRow(MultiTextButton* row) {
    if (!row) {
        UICheckFailed(kSource, 307);
        return -1;
    }
    row->SetText1(UIString(), 1);
    row->SetPressable(0, 1);
    row->SetText5(UIString());
    row->SetText2(UIString(), 1);
    row->SetText3(UIString(), 1);
    row->SetText4(UIString(), 1);
    // Picture -1 means none. The repaint is asked for only when a picture really goes away.
    if (row->GetPicture() != -1) {
        row->SetPicture(-1);
        row->Invalidate(1);
    }
    return 0;
}

// Takes the part before the first semicolon, so "123;456" gives "123". A null or empty number
// gives the no-phone text instead.
UIString& Cell_List::FirstPhone(UIString& out, const char* telephone) {
    if (!telephone || !*telephone) return UIText::GetText(out, kTextNoPhone);
    const char* end = std::strchr(telephone, ';');
    if (!end) {
        out = telephone;
    } else {
        out.assign(telephone, static_cast<size_t>(end - telephone));
    }
    return out;
}

UIString& Cell_List::DistanceText(UIString& out, const int32_t from[2], int32_t x, int32_t y) {
    VKL_MapPos a = {from[0], from[1]}, b = {x, y};
    uint32_t metres = 0;
    // A failed calculation is written as a distance of 0.
    if (VKL_Fenrik_Distance(&metres, &a, &b) != 0) metres = 0;
    return UILib_Common::FormatDistance(out, 1, metres);
}

// On failure `out` is left untouched, so the caller must look at the result before using it.
bool Cell_List::VehiclePosition(int32_t out[2]) {
    CurrentRoadInfo info;
    memset(&info, 0, sizeof info);
    if (UILib_Route::Instance().GetCurrentRoadInfo(&info) != 0) return false;
    out[0] = info.x;
    out[1] = info.y;
    return true;
}

// `source` and `line` come from the caller, so the trace points at the screen that passed the
// record. The result is 0 in both cases and does not tell whether a route was started.
int Cell_List::GuideToRecord(const PlaceRecord& r, const char* source, int line) {
    if (r.x < 1 || r.y < 1) {
        UICheckFailed(source, line);
        return 0;
    }
    RouteCalc_RouteToPlace(this, r.name, r.address, r.kindCode, r.x, r.y, r.x, r.y, 2);
    return 0;
}

// ReloadFlag is read but not cleared here, so it is still set when the caller starts loading. A
// hidden screen gets false even when the flag is set.
bool Cell_List::ShowListForm(int32_t form) {
    if (!IsVisible()) return false;
    UILib_View::Instance().ChangeViewMode(0);
    OnListShowing();
    if (ReloadFlag) {
        ShowEmpty();
        SetTexts();
    }
    RefreshClock();
    ShowForm(form, kListLayer, 1);
    return ReloadFlag != 0;
}
