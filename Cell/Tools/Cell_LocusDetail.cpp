/*
 * Shows one recorded track and lets the driver change its display flag and colour. OnShow loads
 * the current track into Record, points the map view at the track's rectangle and fills the form
 * from Record. A click changes Record first, then the control, and Store writes the change back
 * under TrackId. The click handlers therefore work on whatever OnShow last loaded.
 */
#include "Cell/Tools/Cell_LocusDetail.h"

#include <cstdio>
#include <cstring>

#include "Cell/Navi/RouteRoads.h"
#include "Form/Components/Button.h"
#include "Form/Components/Form.h"
#include "Lib/UILib_Common.h"
#include "Lib/UILib_Route.h"
#include "Lib/UILib_View.h"
#include "Lib/UIText.h"
#include "platform/gfx/GFX.h"

namespace {

constexpr uint32_t kClick = 0x4a801;
constexpr uint32_t kColour0 = 0x78000000, kDisplay = 0x7800000A, kLength = 0x7800000B, kLengthCaption = 0x7800000C;
constexpr uint32_t kTime = 0x7800000D, kTimeCaption = 0x7800000E, kName = 0x7800000F, kNameCaption = 0x78000010;
constexpr uint32_t kReturn = 0x78000011, kGoToMap = 0x78000012, kHeading = 0x78000014;
constexpr int32_t kChecked = 128, kUnchecked = 129, kRadioOn = 130, kRadioOff = 131;
constexpr int32_t kTrackView = 11, kTrackViewMode = 9;

// Gives the year as counted from 2000, never below 0: 2012 gives 12, while 1999 or an unset 0
// gives 0.
int32_t YearOf(int16_t year) { return year - 2000 > 0 ? year - 2000 : 0; }

}  // namespace

// The order is that of the radio buttons. The track keeps the colour value itself, not its index,
// so FillPage has to search this table to find the button again.
const uint32_t Cell_LocusDetail::kColours[COLOURS] = {0xFF0030BD, 0xFFFF0000, 0xFF7B0CB5, 0xFFFF00FF, 0xFF00FF00};

// Zeroed so that the page has defined values to show even if the very first read fails.
Cell_LocusDetail::Cell_LocusDetail() { std::memset(&Record, 0, sizeof Record); }

int Cell_LocusDetail::OnCreate(int32_t) {
    // Paired with the same call made with 0 in OnDestroy.
    GFX_Call203(1);
    AttachForm(FORM);
    return 0;
}

int Cell_LocusDetail::OnDestroy(int32_t) {
    GFX_Call203(0);
    DetachForm(FORM);
    return 0;
}

int Cell_LocusDetail::OnShow(int32_t) {
    if (!Visible) return 0;
    TrackId = UILib_Route::Instance().GetCurrentTrackId();
    // A failed read shows what the record held before.
    UILib_Route::Instance().GetTrack(static_cast<uint32_t>(TrackId), &Record);
    UILib_View& view = UILib_View::Instance();
    // The first four 32-bit values at values164 are the rectangle, so GetTrack has to run before
    // this.
    const int32_t* r = reinterpret_cast<const int32_t*>(Record.values164);
    view.SetInsetRect(r[0], r[1], r[2], r[3]);
    view.SetCurrentView(kTrackView);
    view.ChangeViewMode(kTrackViewMode);
    SetTexts();
    FillPage();
    ShowForm(FORM, 301, 1);
    return 0;
}

int Cell_LocusDetail::OnHide(int32_t) {
    if (!Visible) return 0;
    HideForm(FORM, 0);
    return 0;
}

void Cell_LocusDetail::SetText(uint32_t id, const UIString& text) { RouteRoads_SetText(GetForm(FORM), id, text); }

void Cell_LocusDetail::SetTexts() {
    UIString t;
    for (auto [id, text] : {std::pair<uint32_t, int32_t>{kHeading, 755}, {kNameCaption, 756}, {kTimeCaption, 757},
                            {kLengthCaption, 758}, {kDisplay, 759}, {kReturn, 47}, {kGoToMap, 48}})
        SetText(id, UIText::GetText(t, text));
}

UIString Cell_LocusDetail::TimeRange(const TrackRecord& track) {
    const EDBS_Time& a = track.startTime;
    const EDBS_Time& b = track.endTime;
    char text[150];
    // A start on 5 March 2012 at 8:07 and an end at 9:30 that day give "12/03/05 08:07-12/03/05
    // 09:30".
    std::snprintf(text, sizeof text, "%02d/%02d/%02d %02d:%02d-%02d/%02d/%02d %02d:%02d", YearOf(static_cast<int16_t>(a.year)), a.month,
                  a.day, a.hour, a.minute, YearOf(static_cast<int16_t>(b.year)), b.month, b.day, b.hour, b.minute);
    return UIString(text);
}

void Cell_LocusDetail::SetIcon(uint32_t id, int32_t icon) {
    Form* f = GetForm(FORM);
    UIComponent* c = f ? f->FindChild(id) : nullptr;
    Button* b = c ? c->AsButton() : nullptr;
    // A missing form, a missing child or one that is no button is passed over, and an icon that is
    // already right is not set again.
    if (b && b->GetIcon() != icon) b->SetIcon(icon, 1);
}

void Cell_LocusDetail::ShowColours() {
    for (int32_t i = 0; i < COLOURS; ++i) SetIcon(kColour0 + static_cast<uint32_t>(i), i == ColourIndex ? kRadioOn : kRadioOff);
}

void Cell_LocusDetail::FillPage() {
    char name[sizeof Record.name];
    // The precision stops the read inside the field, so a stored name without a closing zero is
    // still cut off properly.
    std::snprintf(name, sizeof name, "%.*s", static_cast<int>(sizeof name - 1), Record.name);
    SetText(kName, UIString(name));
    UIString length;
    SetText(kLength, UILib_Common::FormatDistance(length, 0, Record.value24));
    SetText(kTime, TimeRange(Record));
    SetIcon(kDisplay, Record.value28 ? kChecked : kUnchecked);
    // A colour outside the table keeps the index it had.
    for (int32_t i = 0; i < COLOURS; ++i)
        if (Record.value32 == kColours[i]) ColourIndex = i;
    ShowColours();
}

// What is stored fails silently: the screen keeps showing the change.
int Cell_LocusDetail::Store() {
    // The address of value28 is passed as a TrackKey, so that struct has to match the layout of
    // TrackRecord from value28 on.
    return UILib_Route::Instance().UpdateTrack(static_cast<uint32_t>(TrackId),
                                               reinterpret_cast<const TrackKey*>(&Record.value28));
}

int Cell_LocusDetail::ToggleDisplay() {
    // Any value but 0 counts as shown and turns to 0.
    Record.value28 = Record.value28 ? 0 : 1;
    Store();
    SetIcon(kDisplay, Record.value28 ? kChecked : kUnchecked);
    return 0;
}

int Cell_LocusDetail::SelectColour(int32_t index) {
    // Guards the read of kColours; an index outside 0 to 4 changes and stores nothing.
    if (index < 0 || index >= COLOURS) return 0;
    ColourIndex = index;
    Record.value32 = kColours[index];
    ShowColours();
    Store();
    return 0;
}

int Cell_LocusDetail::OnEvent(uint32_t id, uint32_t p1, uint32_t p2) {
    if (id == kClick) {
        // Needs the colour ids to be consecutive: 0x78000003 becomes index 3.
        if (p1 >= kColour0 && p1 < kColour0 + COLOURS) return SelectColour(static_cast<int32_t>(p1 - kColour0));
        if (p1 == kDisplay) return ToggleDisplay();
        if (p1 == kReturn) return OnBack(id, p1, p2), 0;
        if (p1 == kGoToMap) return ReturnToMap(), 0;
    }
    return Cell_List::OnEvent(id, p1, p2) == 0 ? 0 : 1;
}
