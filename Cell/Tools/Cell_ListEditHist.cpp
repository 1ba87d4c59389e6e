/*
 * Shows four histories in one five-row list and runs the actions on their rows. LibraryId names
 * the current tab and decides the path nearly everywhere: points, routes and tracks differ in how
 * they are read, edited and opened. Points and routes come from paged libraries; tracks come from
 * UILib_Route into the Tracks array and have a single page. Renaming spans two visits: OnEditClick
 * notes what is pending and opens the keyboard, and TakeNewName stores the text when the list is
 * shown again. A recalculation likewise starts in Recalculate and ends in OnCalcResult.
 */
#include "Cell/Tools/Cell_ListEditHist.h"

#include <cstdio>
#include <cstring>

#include "Cell/Navi/RouteCalc_Keep.h"
#include "Cell/UICheck.h"
#include "Form/Components/Button.h"
#include "Form/Components/MultiTextButton.h"
#include "Form/ResourceManager.h"
#include "Form/Resources/ParamResource.h"
#include "Lib/UILib_Common.h"
#include "Lib/UILib_KeyBoard.h"
#include "Lib/UILib_Route.h"
#include "Lib/UILib_RouteHist.h"
#include "Lib/UILib_SearchMgr.h"
#include "Lib/UILib_Status.h"
#include "Lib/UILib_View.h"
#include "Lib/UIText.h"

namespace {

constexpr const char* kSource = "..\\Cell\\Cell_ListEditHist.cpp";
constexpr int32_t kForm = 57;
constexpr ListEditControls kControls = {
    kForm, 0x3900001C, 0x3900000D, 0x39000012, 0x39000000, 0x39000008, 260,
    0x39000021, 0x39000022, 0x39020000, 0x39020001, 0x39000023, 0x39000006, 0x39000007,
};
constexpr uint32_t kClick = 0x4a801, kCalcResult = 0x30102, kUserDataChanged = 0x30127, kCalcTimeout = 0x10008;
constexpr uint32_t kRowPicture0 = 0x39000017, kTab0 = 0x39000009;
// Tab order on the form. ShowTabs and the click handler both index this table, so a tab's position
// and its kind are tied together only here.
constexpr int32_t kTabKinds[4] = {Cell_ListEditHist::KIND_DEST, Cell_ListEditHist::KIND_START,
                                  Cell_ListEditHist::KIND_ROUTE, Cell_ListEditHist::KIND_TRACK};
constexpr int32_t kTextTab0 = 271, kTextEdit = 278, kTextTooShort = 28, kTextCalculating = 105;
constexpr int32_t kTextDeleteItem = 284, kTextDeleteAll = 285;
constexpr int32_t kIconPointEdit = 155, kIconRouteEdit = 20;
constexpr int32_t kPointRecord = 29, kRouteRecord = 30;
constexpr int32_t kTrackRecording = 1, kTrackFinished = 2, kTracksKind = 2;
constexpr int32_t kFirstKeyboard = 12, kTrackDetail = 90;

UILib_Status& Status() { return UILib_Status::Instance(); }
UILib_Route& Route() { return UILib_Route::Instance(); }

int16_t PictureLeft(int32_t record) {
    ParamResource* p = ResourceManager::GetInstance().GetParamRecord(record);
    // Index 3 counts 16-bit values, which is byte 6 of the record. Without the record the picture
    // offset is 0.
    return p && p->GetRecord() ? p->GetI16(3) : 0;
}

// The precision limits the copy to size - 1 characters, so a name that fills its field without a
// terminator is cut and terminated: a 16-byte target takes at most 15 characters. The two buffers
// must not overlap.
void CopyName(char* to, size_t size, const char* from) { std::snprintf(to, size, "%.*s", static_cast<int>(size - 1), from); }

// A point of the route history is there when both words of its display position are set.
bool PointPresent(const HistoryEntry& p) { return p.values[2] != 0 && p.values[3] != 0; }


}  // namespace

Cell_ListEditHist::Cell_ListEditHist() : Cell_ListEdit(kControls, KIND_DEST, KIND_DEST, true) {
    std::memset(&RouteRecord, 0, sizeof RouteRecord);
    std::memset(Tracks, 0, sizeof Tracks);
    PointPictureLeft = PictureLeft(kPointRecord);
    RoutePictureLeft = PictureLeft(kRouteRecord);
}

// ---- Life cycle -----------------------------------------------------------------------------

int Cell_ListEditHist::OnCreate(int32_t) {
    UILib_SearchMgr& registry = UILib_SearchMgr::Instance();
    // The casts rely on these registry ids: 2 holds the destinations, 3 the starts and 22 the
    // routes. LoadTab selects the current library by the same numbers.
    DestHist = static_cast<UILib_UserDataList*>(registry.GetLibrary(2));
    StartHist = static_cast<UILib_UserDataList*>(registry.GetLibrary(3));
    RouteHist = static_cast<UILib_RouteHist*>(registry.GetLibrary(22));
    for (UILib_UserDataList* library : {DestHist, StartHist, static_cast<UILib_UserDataList*>(RouteHist)}) {
        if (!library) continue;
        // The page size has to match HIST_ROWS, since FillPage reads a page into arrays of that
        // length.
        library->SetPageSize(HIST_ROWS);
        library->SetPager(0);
    }
    AttachForm(kForm);
    return 0;
}

int Cell_ListEditHist::OnShow(int32_t) {
    if (!Visible) return 0;
    UILib_View::Instance().ChangeViewMode(0);
    // Stores a new name before the list is loaded, so that LoadTab already reads the renamed
    // entry.
    TakeNewName();
    // Before a reload the form is first shown with empty rows; LoadTab fills them once it is up.
    // Without ReloadFlag the rows stay as they were.
    if (ReloadFlag) {
        ShowEmpty();
        SetTexts();
    }
    RefreshClock();
    ShowForm(kForm, 301, 1);
    if (ReloadFlag) LoadTab();
    return 0;
}

int Cell_ListEditHist::OnDestroy(int32_t) {
    if (Status().EditMode) Status().EditMode = 0;
    // A running timer must not outlive the cell. The id is zeroed so that it cannot be killed a
    // second time.
    if (calcTimeoutTimer_) KillTimer(calcTimeoutTimer_);
    calcTimeoutTimer_ = 0;
    DetachForm(kForm);
    return 0;
}

// The name the keyboard left for a route or a track; an empty text changes nothing.
void Cell_ListEditHist::TakeNewName() {
    if (!RouteNamePending && !TrackNamePending) return;
    UILib_KeyBoard& keyboard = UILib_KeyBoard::Instance();
    // Taken as a copy, since the keyboard's text is cleared on the next line.
    const UIString name = keyboard.GetInputText();
    keyboard.ClearInputText();
    if (RouteNamePending) {
        // The flag goes down before the checks, so an empty text also ends the renaming and a
        // later visit does not take up some other keyboard text.
        RouteNamePending = 0;
        if (name.empty() || !RouteHist) return;
        CopyName(RouteRecord.name, sizeof RouteRecord.name, name.c_str());
        // Writes back the whole record that OnEditClick read, to the entry it made current; only
        // the name has changed.
        if (RouteHist->Update(RouteHist->GetCurrent(), &RouteRecord) != 0) UICheckFailed(kSource, 731);
        return;
    }
    TrackNamePending = 0;
    if (name.empty() || SelectedTrackRow < 0 || SelectedTrackRow >= TrackCount) return;
    TrackRecord& track = Tracks[SelectedTrackRow];
    CopyName(track.name, sizeof track.name, name.c_str());
    // The position is narrowed to a signed byte before it is widened, so 0xFF goes out as
    // 0xFFFFFFFF. The data handed over starts at value28 inside the record, not at its beginning.
    Route().UpdateTrack(static_cast<uint32_t>(static_cast<int8_t>(track.position)),
                        reinterpret_cast<const TrackKey*>(&track.value28));
}

// ---- Tabs -----------------------------------------------------------------------------------

void Cell_ListEditHist::LoadTab() {
    UILib_Status& status = Status();
    UILib_SearchMgr& registry = UILib_SearchMgr::Instance();
    // SearchMode gets the tab's kind (10, 11, 22 or 27), whereas the registry below wants the
    // library id.
    status.SearchMode = LibraryId;
    if (LibraryId == KIND_TRACK) {
        Library = nullptr;   // the page keys have nothing to page
        ReadTracks();
        FillPage();
        return;
    }
    UILib_UserDataList* library = LibraryId == KIND_DEST    ? DestHist
                                  : LibraryId == KIND_START ? StartHist
                                                            : static_cast<UILib_UserDataList*>(RouteHist);
    registry.SetCurrentLibraryId(LibraryId == KIND_DEST ? 2 : LibraryId == KIND_START ? 3 : 22);
    Library = library;
    // The condition is set before Reload so that the page is read under it.
    if (library) library->SetCondition(3, 0, 0);
    Reload();
}

void Cell_ListEditHist::SelectTab(int32_t kind) {
    // A click on the open tab does nothing, so its page is kept.
    if (kind == LibraryId) return;
    LibraryId = kind;
    ShowEmpty();
    LoadTab();
}

void Cell_ListEditHist::ReadTracks() {
    TrackRecording = Route().TrackQuery311() ? 1 : 0;
    TrackCount = Route().UserDataOp414(kTracksKind);
    // The count is held within 0 to 5 because it later serves as the bound for indexes into
    // Tracks.
    if (TrackCount < 0) TrackCount = 0;
    if (TrackCount > MAX_TRACKS) TrackCount = MAX_TRACKS;
    // Zeroed so that entries which receive no track have an empty name, which FillPage shows as an
    // empty row.
    std::memset(Tracks, 0, sizeof Tracks);
    Route().GetSortedTracks(Tracks, MAX_TRACKS, 0);
}

void Cell_ListEditHist::ShowTabs() {
    for (uint32_t t = 0; t < 4; ++t)
        if (UIComponent* c = Control(kTab0 + t)) c->SetSelected(kTabKinds[t] == LibraryId ? 1 : 0, 1);
}

void Cell_ListEditHist::PlaceRowPictures() {
    const int16_t left = IsPointKind() ? PointPictureLeft : RoutePictureLeft;
    for (uint32_t i = 0; i < HIST_ROWS; ++i)
        if (UIComponent* c = Control(kRowPicture0 + i)) c->SetRelLeft(left);
}

void Cell_ListEditHist::SetEditLook(bool points) {
    UIString text;
    // Only the route and track tabs have a caption on the edit button. For points the text stays
    // empty, which also wipes the caption left by another tab.
    if (!points) UIText::GetText(text, kTextEdit);
    for (uint32_t i = 0; i < HIST_ROWS; ++i) {
        Button* edit = ButtonOf(kControls.edit + i);
        if (edit) {
            const int32_t icon = points ? kIconPointEdit : kIconRouteEdit;
            if (edit->GetIcon() != icon) edit->SetIcon(icon, 1);
            edit->SetText(text, 1);
        }
        // Only points can be routed to directly, so the other tabs hide the guide buttons.
        if (UIComponent* guide = Control(kControls.guide + i)) guide->SetVisible(points ? 1 : 0, 1);
    }
}

// ---- Filling --------------------------------------------------------------------------------

UIString Cell_ListEditHist::RouteLabel(const RouteHistEntry& route) {
    int16_t year = 0;
    // Bytes 0 and 1 hold the year and are copied out, so their alignment does not matter. Bytes 2,
    // 3, 5 and 6 follow in the label and byte 4 is skipped: 2012, 3, 7, 14 and 5 after the name
    // "Home" give "Home-2012/03/07/14:05".
    std::memcpy(&year, route.opaque4, sizeof year);
    const int8_t* t = reinterpret_cast<const int8_t*>(route.opaque4);
    char name[sizeof route.name];
    CopyName(name, sizeof name, route.name);
    // The 32 extra bytes cover the date part, at most 27 characters with a two-byte year and
    // one-byte fields, and the terminator.
    char label[sizeof route.name + 32];
    std::snprintf(label, sizeof label, "%s-%04d/%02d/%02d/%02d:%02d", name, year, t[2], t[3], t[5], t[6]);
    return UIString(label);
}

void Cell_ListEditHist::FillPage() {
    const bool points = IsPointKind();
    UIString names[HIST_ROWS];
    // Enabled means the row can be pressed; editable governs its edit, delete and guide buttons.
    // They differ only for tracks.
    bool enabled[HIST_ROWS] = {}, editable[HIST_ROWS] = {};
    if (points) {
        ReadPlaceNames(names, HIST_ROWS);
        for (int32_t i = 0; i < HIST_ROWS; ++i) enabled[i] = editable[i] = !names[i].empty();
    } else if (LibraryId == KIND_ROUTE) {
        RouteHistEntry routes[HIST_ROWS];
        // Zeroed so that rows past the end of a short page have an empty name and are cleared
        // below.
        std::memset(routes, 0, sizeof routes);
        int32_t count = 0;
        if (RouteHist) RouteHist->GetPageItems(routes, HIST_ROWS, &count);
        for (int32_t i = 0; i < HIST_ROWS; ++i) {
            if (routes[i].name[0]) names[i] = RouteLabel(routes[i]);
            enabled[i] = editable[i] = !names[i].empty();
        }
    } else {
        for (int32_t i = 0; i < HIST_ROWS; ++i) {
            // The row number indexes Tracks directly, so HIST_ROWS must not exceed MAX_TRACKS;
            // both are 5.
            const TrackRecord& track = Tracks[i];
            char name[sizeof track.name];
            CopyName(name, sizeof name, track.name);
            names[i] = name;
            const bool named = name[0] != 0;
            // The track being recorded is neither opened, renamed nor deleted.
            enabled[i] = named && !(TrackRecording && track.flag == kTrackRecording);
            // A track with the recording flag while no recording runs can thus be opened, but not
            // renamed or deleted.
            editable[i] = named && track.flag == kTrackFinished;
        }
    }
    SetEditLook(points);
    for (int32_t i = 0; i < HIST_ROWS; ++i) {
        UIComponent* c = Control(kControls.row + static_cast<uint32_t>(i));
        MultiTextButton* row = c ? c->AsMultiTextButton() : nullptr;
        if (!names[i].empty() && row) {
            row->SetText1(names[i], 1);
            row->SetPressable(enabled[i] ? 1 : 0, 1);
        } else {
            ClearRow(row);
        }
        SetEnabled(kControls.edit + static_cast<uint32_t>(i), editable[i]);
        SetEnabled(kControls.remove + static_cast<uint32_t>(i), editable[i]);
        // On the other tabs the guide buttons are hidden by SetEditLook, so their state does not
        // matter.
        if (points) SetEnabled(kControls.guide + static_cast<uint32_t>(i), editable[i]);
    }
    PlaceRowPictures();
    ShowTabs();
    UIString t;
    if (LibraryId == KIND_TRACK) {
        SetEnabled(kControls.pageUp, false);
        SetEnabled(kControls.pageDown, false);
        // All tracks fit on one page, so the display is 1 of 1, or 0 of 0 without tracks.
        const int32_t page = TrackCount > 0 ? 1 : 0;
        SetText(kControls.page, UILib_Common::FormatInt(t, page));
        SetText(kControls.pages, UILib_Common::FormatInt(t, page));
        // The running recording cannot be deleted. If it is the only track there is nothing to
        // clear; with a second track the button is enabled.
        SetEnabled(kControls.clearAll, TrackCount >= 1 && !(TrackRecording && TrackCount == 1));
    } else if (Library) {
        uint32_t total = 0;
        // A failed count is treated as an empty list: page 0 is shown and clearing is disabled.
        if (Library->GetTotalCount(&total) != 0) total = 0;
        SetEnabled(kControls.pageUp, Library->CanPageBack() != 0);
        SetEnabled(kControls.pageDown, Library->CanPageForward() != 0);
        // An empty list is page 0 of 0, as when it was loaded empty (the library's page starts at 1).
        SetText(kControls.page, UILib_Common::FormatInt(t, total > 0 ? Library->GetPage() : 0));
        SetText(kControls.pages, UILib_Common::FormatInt(t, Library->GetPageCount()));
        SetEnabled(kControls.clearAll, total > 0);
    }
    SetTexts();
}

void Cell_ListEditHist::ShowEmpty() {
    // A guide click reads its place from this array, so the old entries go together with the rows
    // that showed them.
    std::memset(page_, 0, sizeof page_);
    const bool points = IsPointKind();
    for (uint32_t i = 0; i < HIST_ROWS; ++i) {
        UIComponent* c = Control(kControls.row + i);
        ClearRow(c ? c->AsMultiTextButton() : nullptr);
    }
    SetEditLook(points);
    PlaceRowPictures();
    for (uint32_t i = 0; i < HIST_ROWS; ++i) {
        SetEnabled(kControls.edit + i, false);
        SetEnabled(kControls.remove + i, false);
        SetEnabled(kControls.guide + i, false);
    }
    SetEnabled(kControls.pageUp, false);
    SetEnabled(kControls.pageDown, false);
    ShowTabs();
    UIString t;
    SetText(kControls.page, UILib_Common::FormatInt(t, 0));
    SetText(kControls.pages, UILib_Common::FormatInt(t, 0));
    SetEnabled(kControls.clearAll, false);
}

void Cell_ListEditHist::SetTexts() {
    SetTextId(kControls.heading, kControls.headingText);
    SetTextId(kControls.goToMap, 48);
    SetTextId(kControls.back, 47);
    // The tab texts are consecutive: tab 2 takes 271 + 2 = 273. The edit caption is not set here
    // because it depends on the tab; SetEditLook does that.
    for (uint32_t t = 0; t < 4; ++t) SetTextId(kTab0 + t, kTextTab0 + static_cast<int32_t>(t));
    SetTextId(kControls.clearAll, 277);
    for (uint32_t i = 0; i < HIST_ROWS; ++i) SetTextId(kControls.guide + i, 280);
}

// ---- Events ---------------------------------------------------------------------------------

int Cell_ListEditHist::OnEvent(uint32_t id, uint32_t p1, uint32_t p2) {
    // Each row control has consecutive ids, so a click lies in a group when it is within five ids
    // of the first, and the difference is the row.
    auto in = [p1](uint32_t first) { return p1 >= first && p1 < first + HIST_ROWS; };
    if (id == kClick) {
        if (in(kControls.row)) return OnRowClick(static_cast<int32_t>(p1 - kControls.row));
        if (p1 == kControls.pageUp) return OnPageUpKey();
        if (p1 == kControls.pageDown) return OnPageDownKey();
        if (in(kControls.edit)) return OnEditClick(static_cast<int32_t>(p1 - kControls.edit));
        if (in(kControls.remove)) return OnDeleteClick(static_cast<int32_t>(p1 - kControls.remove));
        if (p1 == kControls.clearAll) return OnClearAllClick();
        if (p1 >= kTab0 && p1 < kTab0 + 4) return SelectTab(kTabKinds[p1 - kTab0]), 0;
        if (p1 == kControls.back) return OnBack(id, p1, p2), 0;
        if (p1 == kControls.goToMap) return ReturnToMap(), 0;
        if (in(kControls.guide) && IsPointKind())
            return RouteToPlace(this, page_[p1 - kControls.guide], kSource, 1013);
    }
    if (id == kCalcResult) return OnCalcResult(id, p1, p2);
    // The page is read again and the event still goes on to the base.
    if (id == kUserDataChanged) FillPage();   // the base then clears the map's display flag 0x20
    // The time-out (0x10008) is the base's: the notice closes and the calculation stops.
    return Cell_List::OnEvent(id, p1, p2) == 0 ? 0 : 1;
}

int Cell_ListEditHist::OnRowClick(int32_t row) {
    if (IsPointKind()) return ShowItemOnMap(row), 0;
    if (LibraryId == KIND_ROUTE) return Recalculate(row);
    return OpenTrack(row);
}

int Cell_ListEditHist::OnEditClick(int32_t row) {
    UILib_Status& status = Status();
    UILib_KeyBoard& keyboard = UILib_KeyBoard::Instance();
    if (IsPointKind()) return OpenEditItem(row), 0;
    if (LibraryId == KIND_ROUTE) {
        if (!RouteHist) return 0;
        RouteNamePending = 1;
        ReloadFlag = 1;
        // The library wants an index over the whole list: with the first index at 5, row 2 is
        // entry 7. TakeNewName later updates this current entry.
        RouteHist->SetCurrentIndex(RouteHist->GetFirstIndex() + row);
        std::memset(&RouteRecord, 0, sizeof RouteRecord);
        RouteHist->GetPageItem(&RouteRecord, row);
        status.DetailMode = 1;   // the keyboard edits a name
        status.EditMode = 1;
        // The keyboard expects a terminated string, and a name may fill its field completely.
        RouteRecord.name[sizeof RouteRecord.name - 1] = '\0';
        keyboard.SetInputText(RouteRecord.name);
        PushCell(kFirstKeyboard + keyboard.GetInputMode());
        return 0;
    }
    SelectedTrackRow = row;
    TrackNamePending = 1;
    ReloadFlag = 1;
    if (row < TrackCount) {
        status.DetailMode = 1;
        status.EditMode = 1;
        Tracks[row].name[sizeof Tracks[row].name - 1] = '\0';
        keyboard.SetInputText(Tracks[row].name);
        PushCell(kFirstKeyboard + keyboard.GetInputMode());
    }
    return 0;
}

int Cell_ListEditHist::OnDeleteClick(int32_t row) {
    if (LibraryId != KIND_TRACK) return AskDeleteItem(row), 0;
    // Kept until the answer comes, as the confirmation does not carry the row.
    SelectedTrackRow = row;
    return ShowMessage(MSG_CHANNEL_QUESTION, kTextDeleteItem, TAG_DELETE_ITEM), 0;
}

int Cell_ListEditHist::OnClearAllClick() {
    if (LibraryId != KIND_TRACK) return AskDeleteAll(), 0;
    return ShowMessage(MSG_CHANNEL_QUESTION, kTextDeleteAll, TAG_DELETE_ALL), 0;
}

int Cell_ListEditHist::OnMessageConfirm(uint32_t id, uint32_t p1, uint32_t p2) {
    const uint8_t tag = GetMessageTag(MSG_CHANNEL_QUESTION);
    // The library tabs use the same tags, so the tab decides too: only track questions are
    // answered here, everything else goes to the base.
    if (LibraryId != KIND_TRACK || (tag != TAG_DELETE_ITEM && tag != TAG_DELETE_ALL))
        return Cell_List::OnMessageConfirm(id, p1, p2);
    CloseMessage(MSG_CHANNEL_QUESTION, 0);
    if (tag == TAG_DELETE_ITEM) {
        if (SelectedTrackRow >= 0 && SelectedTrackRow < TrackCount)
            Route().DeleteTrack(static_cast<uint32_t>(static_cast<int8_t>(Tracks[SelectedTrackRow].position)));
    } else {
        Route().UserDataOp413(0, kTracksKind);
        if (Route().TrackQuery311()) SelectedTrackRow = 0;
    }
    // Deleting shifts the remaining tracks, so rows and stored positions are matched anew before
    // the page is drawn.
    ReadTracks();
    FillPage();
    return 0;
}

int Cell_ListEditHist::OpenTrack(int32_t row) {
    ReloadFlag = 1;
    if (row >= TrackCount) return 0;
    SelectedTrackRow = row;
    TrackRecord& track = Tracks[row];
    track.value28 = 1;   // drawn on the map
    const int32_t id = static_cast<int8_t>(track.position);
    // The changed mark is stored and the track made current before the detail screen opens.
    Route().UpdateTrack(static_cast<uint32_t>(id), reinterpret_cast<const TrackKey*>(&track.value28));
    Route().SetCurrentTrackId(id);
    PushCell(kTrackDetail);
    return 0;
}

// ---- Calculating a stored route again ---------------------------------------------------------

int Cell_ListEditHist::Recalculate(int32_t row) {
    if (!RouteHist) return 0;
    RouteHistEntry route;
    std::memset(&route, 0, sizeof route);
    RouteHist->GetPageItem(&route, row);
    RouteCalc_StartFrom(ROUTE_START_VEHICLE);
    UILib_Route& r = Route();
    r.LoadRoutePoints(0, nullptr);
    // Slot 0 is the start, which is the vehicle here. Every later slot is either filled or
    // cleared, so no point of the previous route remains among the stored ones.
    for (int32_t i = 1; i < ROUTE_SLOT_COUNT; ++i) {
        const HistoryEntry& from = route.points[i];
        if (!PointPresent(from)) {
            r.ClearRoutePoint(i);
            continue;
        }
        UIPointRec point;
        std::memset(&point, 0, sizeof point);
        CopyName(point.name, sizeof point.name, from.name);
        CopyName(point.name2, sizeof point.name2, from.text2);
        point.kind = from.value20;
        point.x = from.values[0];
        point.y = from.values[1];
        point.roadX = from.values[2];
        point.roadY = from.values[3];
        // The destination slot gets 2 and a stop on the way 1, combined with the flag for the kind
        // of place.
        point.flags = (i == ROUTE_DEST_SLOT ? 2 : 1) | static_cast<int32_t>(UILib_Route::PlaceKindFlag(from.value20));
        r.FillRoutePoint(i, &point, 0);
    }
    // Too short a route is refused before it is committed: it goes into no history.
    const int committed = r.CommitUnlessTooShort(1, 1);
    // Zero means too short, a negative value a failure, and only a positive one goes on to the
    // calculation.
    if (committed == 0) {
        ShowMessage(MSG_CHANNEL_NOTICE, kTextTooShort, MSG_NO_TAG);
        return 0;
    }
    if (committed < 0) return OnRouteCalcNotStarted();
    // The old guidance and any running calculation are stopped before the new one begins.
    r.StopGuide();
    r.StopCalculate();
    if (r.RegularCalculate() != 0) {
        UICheckFailed(kSource, 866);
        return OnRouteCalcNotStarted();
    }
    // Marks the calculation as this cell's own; OnCalcResult ignores answers without that mark.
    NoteOwnCalc();
    ShowMessage(MSG_CHANNEL_LASTING, kTextCalculating, MSG_NO_TAG);
    // A repeated start replaces the timer, otherwise the old one could end the new calculation
    // early. The limit is 120000 ms, two minutes.
    if (calcTimeoutTimer_) KillTimer(calcTimeoutTimer_);
    calcTimeoutTimer_ = SetTimer(kCalcTimeout, CALC_TIMEOUT_MS, 1, 1);
    return 0;
}

int Cell_ListEditHist::OnCalcResult(uint32_t id, uint32_t p1, uint32_t p2) {
    UILib_Route& r = Route();
    // Only the result of the calculation started here, once every destination has one: a
    // late result of an earlier calculation changes nothing.
    if (!IsOwnCalcAnswer() || r.GetDestCalcStatus() != 2) return 0;
    // The first set point after the start stands for the whole route: if slots 1 and 2 are empty
    // and 3 is set, the state of 3 counts. With no point set the loop ends at ROUTE_SLOT_COUNT,
    // which counts as failure.
    int32_t point = 1;
    while (point < ROUTE_SLOT_COUNT && !r.IsRoutePointSet(point)) ++point;
    const bool succeeded = point < ROUTE_SLOT_COUNT && r.GetCalcState(point) == 1;
    // Called for failures too; only the jump to the map depends on success.
    OnRouteCalcDone(id, p1, p2);
    if (!succeeded) return 0;
    // Guidance runs; without the main map's panel record the screen stays.
    ParamResource* record = ResourceManager::GetInstance().GetParamRecord(28);
    if (record && record->GetRecord()) JumpCell(2, -1);
    return 0;
}
