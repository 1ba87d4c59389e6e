// The map-view facade.
#include "Lib/UILib_View.h"

#include <cstdio>
#include <cstring>

#include "Cell/UICheck.h"
#include "Cell/UIFW.h"
#include "Form/FormManager.h"
#include "Form/ResourceManager.h"
#include "Lib/UILib_Singleton.h"
#include "Lib/UILib_Status.h"
#include "Source/Proxy/UserGuide.h"
#include "Source/Proxy/View.h"
#include "platform/gfx/GFX.h"

namespace {

// OnWindowActivate posts this event once a layout has gone through. ChangeViewMode lays out the
// views without posting it.
constexpr uint32_t kLayoutDoneEvent = 0x38007;
// The highest scale level that keeps its own display mode, shown as 20km in kScaleLabels. Level 29
// (35km) lies above it and turns the map north-up; level 27 itself does not.
constexpr int32_t kNorthUpAbove = 27;
const char kUnnamedRoad[] = "\xCE\xDE\xC3\xFB\xB5\xC0\xC2\xB7";   // "无名道路"

// Entries 0, 1, 3, 5 and 6 show the main map in different layouts and share their state.
const int32_t kMainEntries[] = {0, 1, 3, 5, 6};

// Which skin parameter record gives each entry its rectangle; -1: a copy of another entry.
struct EntryInit {
    // view is the view-service number, which several entries share: entries 0 and 8 both draw in
    // view 0. An entry has either a record or a copyOf, never both.
    int32_t view, scale, displayMode, record, copyOf;
};
// The row number is the entry number. An entry named in copyOf must have a record of its own,
// because LoadViewLayout copies in a single pass: entry 10 takes the rectangle of entry 2, which
// comes from record 3.
const EntryInit kEntryInit[UILib_View::ENTRY_COUNT] = {
    {0, 4, 2, 1, -1},  {0, 4, 2, 2, -1}, {1, 4, 2, 3, -1},  {0, 4, 2, -1, 1},
    {1, 4, 1, -1, 2},  {0, 4, 2, 12, -1}, {0, 4, 2, 4, -1}, {2, 4, -1, 5, -1},
    {0, 4, 1, 6, -1},  {0, 4, 1, 7, -1},  {0, 8, 1, -1, 2}, {0, 8, 1, 20, -1},
};

// The initialisers are matched by position, so their order has to follow the members of
// ViewLayoutCalls. Layout steps reach the service through this table; many other methods below
// call PIF_VIEW functions directly.
const ViewLayoutCalls kServiceCalls = {
    PIF_VIEW_SetScreenMode,  PIF_VIEW_SetViewRect,   PIF_VIEW_ResetToCarPosition, PIF_VIEW_SetModeAndScale,
    PIF_VIEW_SetViewMode,    PIF_VIEW_SetCenterPoint, PIF_VIEW_FitRectChecked,     PIF_VIEW_SetSubViewRect,
    PIF_VIEW_ShowGuideView,  PIF_VIEW_HideGuideView,
};

// A traced failure of a view-service step.
int Failed() {
    // The fixed result lets a caller trace and return in one expression, as in "call == 0 ? 0 :
    // Failed()".
    UI_CHECK_FAILED();
    return -1;
}

// On failure out is left untouched, so a caller that converts it only after true keeps whatever
// rectangle it had before.
bool ReadParam(int32_t index, int16_t out[4]) {
    ParamResource* record = ResourceManager::GetInstance().GetParamRecord(index);
    if (!record || !record->GetRecord()) return false;
    for (int i = 0; i < 4; ++i) out[i] = record->GetI16(i);
    return true;
}

// Negative skin values become 0 here; a plain cast would turn -1 into 65535 and place the
// rectangle far off the screen.
void ToRect(const int16_t in[4], uint16_t out[4]) {
    for (int i = 0; i < 4; ++i) out[i] = static_cast<uint16_t>(in[i] < 0 ? 0 : in[i]);
}

// The part of a map rectangle within its margins (left, top, right, bottom), as the view
// service's fitting takes it: a rectangle of the screen, x, y, width and height. Margins that
// leave nothing give the whole rectangle.
struct Inside {
    uint16_t r[4];
    Inside(const uint16_t rect[4], const uint16_t margins[4]) {
        // The arithmetic is done in int so that oversized margins give a negative size instead of
        // wrapping. A rectangle 0, 0, 800, 480 with margins 10, 20, 30, 40 gives 10, 20, 760, 420.
        // With left and right margins of 500 and 400 the width would be -100, and the margins are
        // then dropped on both axes, not just the horizontal one.
        const int w = rect[2] - margins[0] - margins[2], h = rect[3] - margins[1] - margins[3];
        const bool room = w > 0 && h > 0;
        r[0] = static_cast<uint16_t>(rect[0] + (room ? margins[0] : 0));
        r[1] = static_cast<uint16_t>(rect[1] + (room ? margins[1] : 0));
        r[2] = static_cast<uint16_t>(room ? w : rect[2]);
        r[3] = static_cast<uint16_t>(room ? h : rect[3]);
    }
};

struct ScaleText {
    int32_t level;
    const char* text;
};
// Levels without a row, such as 9 or 14, have no label and yield an empty text.
const ScaleText kScaleLabels[] = {
    {2, "25m"},     {3, "36m"},    {4, "50m"},    {5, "75m"},     {6, "100m"},   {7, "150m"},   {8, "200m"},
    {10, "350m"},   {12, "500m"},  {13, "750m"},  {15, "1km"},    {16, "1.5km"}, {17, "2km"},   {20, "3.5km"},
    {21, "5km"},    {23, "7.5km"}, {24, "10km"},  {26, "15km"},   {27, "20km"},  {29, "35km"},  {31, "50km"},
    {32, "75km"},   {34, "100km"}, {35, "150km"}, {36, "200km"},  {37, "350km"}, {38, "500km"}, {39, "1000km"},
};
// The same distances as plain numbers in metres, for fewer levels: level 4 is in both tables,
// while level 3 has the label 36m but no value here.
const ScaleText kScaleValues[] = {
    {2, "25"},    {4, "50"},     {6, "100"},    {8, "200"},     {12, "500"},    {15, "1000"},
    {17, "2000"}, {21, "5000"},  {24, "10000"}, {27, "20000"},  {31, "50000"},  {34, "100000"},
};

template <size_t N>
const char* FindScaleText(const ScaleText (&table)[N], int32_t level) {
    // Every row is compared in turn, so the tables need no particular order. A miss gives an empty
    // string and never null, so callers can use the result directly.
    for (const ScaleText& entry : table)
        if (entry.level == level) return entry.text;
    return "";
}

}  // namespace

const ViewLayoutCalls& ViewLayoutCalls_Service() { return kServiceCalls; }

UILib_View& UILib_View::Instance() { return UILib_Singleton<UILib_View>::Get(); }

UILib_View::UILib_View() : calls_(&kServiceCalls) {
    for (int i = 0; i < ENTRY_COUNT; ++i) {
        // The two -1 values mean that no tilt has been set and no display mode is saved.
        // Rectangles start at zero and stay so for an entry whose skin record is missing.
        entries_[i] = ViewEntry{kEntryInit[i].view, kEntryInit[i].scale, -1, kEntryInit[i].displayMode, -1, {}};
    }
    LoadViewLayout();
}

// Null goes back to the service's own table, so calls_ is never null. The table is not copied and
// has to outlive its use here.
void UILib_View::SetLayoutCalls(const ViewLayoutCalls* calls) { calls_ = calls ? calls : &kServiceCalls; }

// Resolves NO_ENTRY to the current entry, which is how the methods without an entry argument work.
// The result is null for a number outside the table, so callers test it before touching the entry.
UILib_View::ViewEntry* UILib_View::EntryAt(int32_t entry) {
    if (entry == NO_ENTRY) entry = CurrentEntry;
    if (entry < 0 || entry >= ENTRY_COUNT) return nullptr;
    return &entries_[entry];
}

// Being a reference, the result cannot signal a bad number: anything out of range gives entry 0.
// NO_ENTRY is not translated to the current entry as EntryAt does.
const UILib_View::ViewEntry& UILib_View::GetEntry(int32_t entry) const {
    return entries_[entry >= 0 && entry < ENTRY_COUNT ? entry : 0];
}

// Missing records are counted but do not stop the loading: the remaining entries still get their
// rectangles, and the result is -1 at the end. Records 0, 14, 16 and 21 are not counted; without
// them the screen size and margins keep their previous values.
int UILib_View::LoadViewLayout() {
    int16_t p[4];
    int missing = 0;
    for (int i = 0; i < ENTRY_COUNT; ++i) {
        if (kEntryInit[i].record < 0) continue;
        if (ReadParam(kEntryInit[i].record, p))
            ToRect(p, entries_[i].rect);
        else
            ++missing;
    }
    // Copies wait for a second pass, because their sources must have been filled from the records
    // first. The 8 bytes are the four 16-bit values of a rectangle.
    for (int i = 0; i < ENTRY_COUNT; ++i)
        if (kEntryInit[i].copyOf >= 0) memcpy(entries_[i].rect, entries_[kEntryInit[i].copyOf].rect, 8);
    // Entry 2's view draws into a surface of its own size, the sub-view too.
    AssistRect[0] = 0;
    AssistRect[1] = entries_[2].rect[1];
    AssistRect[2] = entries_[2].rect[2];
    AssistRect[3] = entries_[2].rect[3];
    SubViewRect[0] = SubViewRect[1] = 0;
    SubViewRect[2] = entries_[7].rect[2];
    SubViewRect[3] = entries_[7].rect[3];
    if (ReadParam(0, p)) {
        ScreenSize[0] = static_cast<uint16_t>(p[2]);
        ScreenSize[1] = static_cast<uint16_t>(p[3]);
    }
    if (ReadParam(14, p)) ToRect(p, CourseMargins);
    if (ReadParam(16, p)) ToRect(p, SplitMargins);
    if (ReadParam(21, p)) ToRect(p, InsetMargins);
    return missing ? -1 : 0;
}

// For each view that was created, the view is deleted before its surface, since it draws into that
// surface. Comparing the service's surface with the stored one keeps a view that now belongs to
// another surface from being deleted.
UILib_View::~UILib_View() {
    for (uint32_t view = 0; view < 3; ++view) {
        if (!surfaces_[view]) continue;
        // The view service may be down already at exit; the surface goes in either case.
        if (PIF_VIEW_GetSurface(view) == surfaces_[view]) PIF_VIEW_DeleteView(view);
        GFX_DestroySurface(surfaces_[view]);
    }
}

// view must be 0 to 2, the range of surfaces_. A view that already has a surface is refused, so a
// second call cannot overwrite and lose the first one. The surface is recorded only when both
// steps have succeeded; after a failed view creation it is destroyed here and the destructor has
// nothing to release.
int UILib_View::CreateView(int32_t view, const uint16_t* rect) {
    if (surfaces_[view]) return Failed();
    // The window lies where its rectangle is on the screen: the assistant map and the
    // junction view beside the main map, not over it.
    GFX_Surface* surface = GFX_CreateSurface(rect[0], rect[1], rect[2], rect[3], 0);
    if (!surface) return Failed();
    if (PIF_VIEW_CreateView(static_cast<uint32_t>(view), surface) != 0) {
        GFX_DestroySurface(surface);
        return Failed();
    }
    surfaces_[view] = surface;
    return 0;
}

// View 0 covers the whole screen, while views 1 and 2 get windows at the rectangles of entries 2
// and 7, so the layout has to be loaded first. Creation stops at the first failure and keeps the
// views made so far; calling again then fails at view 0, which already exists.
int UILib_View::CreateViews() {
    const uint16_t screen[4] = {0, 0, ScreenSize[0], ScreenSize[1]};
    if (CreateView(0, screen) != 0) return -1;
    if (CreateView(1, entries_[2].rect) != 0) return -1;
    return CreateView(2, entries_[7].rect);
}

// Takes entry numbers fixed in LayOut and does not check them. The call goes through calls_, so a
// replaced table sees it.
int UILib_View::RectOf(int32_t entry) {
    return calls_->SetViewRect(static_cast<uint32_t>(entries_[entry].view), entries_[entry].rect);
}

int UILib_View::ResetOf(int32_t entry) {
    return calls_->ResetToCarPosition(static_cast<uint32_t>(entries_[entry].view), 0);
}

// Arranges the views for one of the modes 0 to 9. Mode numbers are not entry numbers: mode 1 uses
// entry 0, mode 2 entries 1 and 2, mode 6 entry 8. previous tells which main-map steps may be
// skipped. Steps stop at the first checked failure without undoing the earlier ones, and ViewMode
// is left for the caller to update.
int UILib_View::LayOut(int32_t mode, int32_t previous) {
    const ViewLayoutCalls& c = *calls_;
    FormManager::GetInstance().SetEffectFlagB(mode == 0 ? 1 : 0);
    // One zero among the four values is enough to count as no inset, so a rectangle starting at x
    // = 0 does not qualify either.
    const bool inset = InsetRect[0] && InsetRect[1] && InsetRect[2] && InsetRect[3];
    int32_t bounds[4];
    memcpy(bounds, InsetRect, sizeof bounds);
    // Sets up the assistant map for modes 2 and 3. It does not go through RectOf, because the view
    // takes AssistRect, not the screen rectangle of entry 2.
    auto assistHalf = [&]() {
        const ViewEntry& e = entries_[2];
        const uint32_t view = static_cast<uint32_t>(e.view);
        return c.SetViewRect(view, AssistRect) == 0 && c.ResetToCarPosition(view, 0) == 0 &&
               c.SetModeAndScale(view, e.displayMode, e.scale) == 0;
    };
    // The service refuses to hide a junction view that is not shown: for a layout without it
    // that is no failure.
    auto hide = [&]() {
        // The result is dropped on purpose and 0 returned, so that hiding can stand at the head of
        // the && chains in modes 6 to 9 without breaking them off.
        c.HideGuideView();
        return 0;
    };
    switch (mode) {
    // Mode 0 shows no map entry; it sets the same screen mode that OnWindowActivate uses for an
    // inactive window.
    case 0:
        return c.SetScreenMode(2) == 0 ? 0 : Failed();
    case 1:
        return c.SetScreenMode(0) == 0 && RectOf(0) == 0 && ResetOf(0) == 0 ? 0 : Failed();
    case 2:
        if (c.SetScreenMode(1) != 0) return Failed();
        if (previous != 2 && (RectOf(1) != 0 || ResetOf(1) != 0)) return Failed();
        return assistHalf() ? 0 : Failed();
    case 3: {
        if (c.SetScreenMode(1) != 0) return Failed();
        // Coming from mode 2 or 5 the main map keeps its rectangle and its position, so a map the
        // user has scrolled does not jump back to the car. From mode 2 the size fits already, as
        // entry 3 copies entry 1. After mode 5 the rectangle of entry 6 stays in force, so record
        // 4 has to suit this layout as well.
        if (previous != 2 && previous != 5 && (RectOf(3) != 0 || ResetOf(3) != 0)) return Failed();
        // Without an inset the assistant view shows the car's surroundings as in mode 2. With one,
        // it is set to display mode 1 and fitted to the inset's bounds within SplitMargins.
        if (!inset) return assistHalf() ? 0 : Failed();
        const uint32_t view = static_cast<uint32_t>(entries_[4].view);
        return c.SetViewRect(view, AssistRect) == 0 && c.SetViewMode(view, 1) == 0 &&
                       c.FitRectChecked(view, entries_[4].rect, Inside(entries_[4].rect, SplitMargins).r, bounds) == 0
                   ? 0
                   : Failed();
    }
    case 4:
        return c.SetScreenMode(0) == 0 && RectOf(5) == 0 && ResetOf(5) == 0 ? 0 : Failed();
    case 5:
        if (c.SetScreenMode(0) != 0) return Failed();
        // The main map is kept when coming from mode 2 or 3, for the same reason as above. The
        // sub-view gets its rectangle before it is shown.
        if (previous != 2 && previous != 3 && (RectOf(6) != 0 || ResetOf(6) != 0)) return Failed();
        return c.SetSubViewRect(static_cast<uint32_t>(entries_[7].view), SubViewRect) == 0 && c.ShowGuideView() == 0
                   ? 0
                   : Failed();
    case 6: {
        // Centred on the browse point instead of the car, so SetBrowsePoint has to come before the
        // change to this mode.
        const IS_ViewPoint centre = {BrowsePoint[0], BrowsePoint[1]};
        return hide() == 0 && c.SetScreenMode(0) == 0 && RectOf(8) == 0 &&
                       c.SetCenterPoint(static_cast<uint32_t>(entries_[8].view), &centre) == 0
                   ? 0
                   : Failed();
    }
    case 7:
        // Sets neither centre nor scale. The route methods that use entry 9, such as
        // FitCourseShape, choose the visible part afterwards.
        return hide() == 0 && c.SetScreenMode(0) == 0 && RectOf(9) == 0 &&
                       c.SetViewMode(static_cast<uint32_t>(entries_[9].view), entries_[9].displayMode) == 0
                   ? 0
                   : Failed();
    case 8: {
        const ViewEntry& e = entries_[10];
        // Takes the position from BrowseItem, where mode 6 takes it from BrowsePoint;
        // SetBrowsePoint fills both. Entry 10 starts with scale 8, which is 200m, and display mode
        // 1.
        const IS_ViewPoint centre = {BrowseItem.x, BrowseItem.y};
        return hide() == 0 && c.SetScreenMode(0) == 0 && RectOf(10) == 0 &&
                       c.SetCenterPoint(static_cast<uint32_t>(e.view), &centre) == 0 &&
                       c.SetModeAndScale(static_cast<uint32_t>(e.view), e.displayMode, e.scale) == 0
                   ? 0
                   : Failed();
    }
    case 9: {
        const ViewEntry& e = entries_[11];
        const uint32_t view = static_cast<uint32_t>(e.view);
        if (hide() != 0 || c.SetScreenMode(0) != 0 || RectOf(11) != 0 ||
            c.SetModeAndScale(view, e.displayMode, e.scale) != 0)
            return Failed();
        // The fit comes last and its result does not count: the rectangle, display mode and scale
        // of entry 11 have been accepted by then, and the layout is reported as done even when the
        // bounds cannot be fitted.
        c.FitRectChecked(view, e.rect, Inside(e.rect, InsetMargins).r, bounds);
        return 0;
    }
    default:
        return Failed();
    }
}

// While the window is inactive the mode is merely noted, and OnWindowActivate lays it out later.
// With an active window ViewMode changes only after LayOut has succeeded, so after a failure it
// still names the previous mode.
int UILib_View::ChangeViewMode(int32_t mode) {
    if (!UILib_Status::Instance().WindowActive) {
        ViewMode = mode;
        return 0;
    }
    if (mode == ViewMode) {
        // Asking for the current mode again does nothing, except in mode 6: there the map moves to
        // the present browse point, which may have changed since the layout.
        if (mode != 6) return 0;
        const IS_ViewPoint centre = {BrowsePoint[0], BrowsePoint[1]};
        return calls_->SetCenterPoint(static_cast<uint32_t>(entries_[8].view), &centre) == 0 ? 0 : Failed();
    }
    if (LayOut(mode, ViewMode) != 0) return -1;
    ViewMode = mode;
    return 0;
}

// A nonzero argument means that the window is going inactive. Modes outside 0 to 9 are ignored
// with result 0. This is needed because ChangeViewMode stores a mode without checking it while the
// window is inactive.
int UILib_View::OnWindowActivate(int32_t inactive) {
    if (inactive) return calls_->SetScreenMode(2) == 0 ? 0 : Failed();
    if (ViewMode == 0) return calls_->SetScreenMode(2) == 0 ? 0 : Failed();
    if (ViewMode < 0 || ViewMode > 9) return 0;
    // Every step again: the previous layout is not known to the views any more.
    if (LayOut(ViewMode, NO_MODE) != 0) return -1;
    // Reached only after a successful layout of modes 1 to 9. Mode 0 has returned earlier and
    // sends no event.
    UIFW_PostUIEvent(kLayoutDoneEvent, 0, 0, 2, -1);
    return 0;
}

// Changes which entry the methods without an entry argument refer to. Nothing is sent to the view
// service; use ReapplyViewStateOf to give a shared view the state of the new entry.
int UILib_View::SetCurrentView(int32_t entry) {
    if (entry < 0 || entry >= ENTRY_COUNT) return Failed();
    CurrentEntry = entry;
    return 0;
}

int UILib_View::InitGuideSubView() {
    return PIF_VIEW_InitGuideSubView(static_cast<uint32_t>(entries_[7].view), SubViewRect) == 0 ? 0 : Failed();
}

// These calls go straight to the service, past the table given to SetLayoutCalls. HideGuideSubView
// also reports a refusal as a failure, whereas the hide step in LayOut ignores it.
int UILib_View::ShowGuideSubView() { return PIF_VIEW_ShowGuideView() == 0 ? 0 : Failed(); }
int UILib_View::HideGuideSubView() { return PIF_VIEW_HideGuideView() == 0 ? 0 : Failed(); }
int UILib_View::ApplyAutoDayNight() { return PIF_VIEW_ApplyAutoDayNight() == 0 ? 0 : Failed(); }
int UILib_View::IsGuideViewReady() { return PIF_VIEW_IsGuideViewReady(); }

// Moves the window back to the corner of entry 7's rectangle, which is where CreateViews placed
// it.
int UILib_View::RestoreGuideWindowPos() {
    return PIF_VIEW_MoveViewWindow(ViewOf(7), entries_[7].rect[0], entries_[7].rect[1]) == 0 ? 0 : Failed();
}

// Entry 4 has a copy of entry 2's rectangle, so this is the corner at which CreateViews opened the
// assistant map.
int UILib_View::RestoreAssistWindowPos() {
    return PIF_VIEW_MoveViewWindow(ViewOf(4), entries_[4].rect[0], entries_[4].rect[1]) == 0 ? 0 : Failed();
}

// ---- Per-entry state ------------------------------------------------------------------

int UILib_View::SetScaleLevelOf(int32_t entry, int32_t level) {
    ViewEntry* e = EntryAt(entry);
    if (!e || PIF_VIEW_SetScaleIndex(static_cast<uint32_t>(e->view), level) != 0) return Failed();
    e->scale = level;
    return 0;
}

int UILib_View::SetScaleLevel(int32_t level) { return SetScaleLevelOf(NO_ENTRY, level); }

// Gives the level stored in the entry without asking the service. QueryView does ask, and the two
// can differ when another entry sharing the view has set the scale.
int32_t UILib_View::GetScaleLevelOf(int32_t entry) {
    const ViewEntry* e = EntryAt(entry);
    return e ? e->scale : 0;
}

int32_t UILib_View::GetScaleLevel() { return GetScaleLevelOf(NO_ENTRY); }

int UILib_View::SetDisplayModeOf(int32_t entry, int32_t mode) {
    ViewEntry* e = EntryAt(entry);
    if (!e || calls_->SetViewMode(static_cast<uint32_t>(e->view), mode) != 0) return Failed();
    e->displayMode = mode;
    return 0;
}

int32_t UILib_View::GetDisplayModeOf(int32_t entry) {
    const ViewEntry* e = EntryAt(entry);
    return e ? e->displayMode : 0;
}

// The mode put aside by ForceNorthUp, or -1 when none is waiting. An invalid entry gives 0
// instead.
int32_t UILib_View::GetDisplayMode2Of(int32_t entry) {
    const ViewEntry* e = EntryAt(entry);
    return e ? e->savedMode : 0;
}

int UILib_View::SetViewParamOf(int32_t entry, int32_t tilt) {
    ViewEntry* e = EntryAt(entry);
    if (!e || PIF_VIEW_SetTiltAngle(static_cast<uint32_t>(e->view), static_cast<uint16_t>(tilt)) != 0)
        return Failed();
    e->tilt = tilt;
    return 0;
}

int32_t UILib_View::GetViewParamOf(int32_t entry) {
    const ViewEntry* e = EntryAt(entry);
    return e ? e->tilt : 0;
}

int32_t UILib_View::QueryView() {
    const ViewEntry* e = EntryAt(NO_ENTRY);
    return e ? PIF_VIEW_GetScaleIndex(static_cast<uint32_t>(e->view)) : 0;
}

int32_t UILib_View::GetScaleIndexOfView(int32_t view) { return PIF_VIEW_GetScaleIndex(static_cast<uint32_t>(view)); }

// Mode and scale are stored before the tilt is tried. If the tilt then fails, the entry still
// matches what the view has accepted, and the old tilt stays stored.
int UILib_View::SetViewStateOf(int32_t entry, int32_t mode, int32_t scale, int32_t tilt) {
    ViewEntry* e = EntryAt(entry);
    if (!e || calls_->SetModeAndScale(static_cast<uint32_t>(e->view), mode, scale) != 0) return Failed();
    e->displayMode = mode;
    e->scale = scale;
    if (PIF_VIEW_SetTiltAngle(static_cast<uint32_t>(e->view), static_cast<uint16_t>(tilt)) != 0) return Failed();
    e->tilt = tilt;
    return 0;
}

// Sends the stored state to the view again without changing it. Entries share views, so after
// working with entry 8, for instance, view 0 still has that entry's mode and scale when entry 0 is
// wanted back.
int UILib_View::ReapplyViewStateOf(int32_t entry) {
    const ViewEntry* e = EntryAt(entry);
    if (!e) return Failed();
    const uint32_t view = static_cast<uint32_t>(e->view);
    if (calls_->SetModeAndScale(view, e->displayMode, e->scale) != 0) return Failed();
    // An entry that never had a tilt keeps the view's own.
    if (e->tilt != -1 && PIF_VIEW_SetTiltAngle(view, static_cast<uint16_t>(e->tilt)) != 0) return Failed();
    return 0;
}

// Works on entry 8 whichever entry is current, and leaves its tilt as it is.
int UILib_View::SetAuxViewState(int32_t mode, int32_t scale) {
    ViewEntry& e = entries_[8];
    if (calls_->SetModeAndScale(static_cast<uint32_t>(e.view), mode, scale) != 0) return Failed();
    e.displayMode = mode;
    e.scale = scale;
    return 0;
}

namespace {
// A null pointer skips that value, so callers can ask for just the parts they need.
void StateOf(const UILib_View::ViewEntry& e, int32_t* mode, int32_t* scale, int32_t* tilt) {
    if (mode) *mode = e.displayMode;
    if (scale) *scale = e.scale;
    if (tilt) *tilt = e.tilt;
}
}  // namespace

void UILib_View::GetMainViewState(int32_t* mode, int32_t* scale, int32_t* tilt) { StateOf(entries_[1], mode, scale, tilt); }
void UILib_View::GetAssistViewState(int32_t* mode, int32_t* scale, int32_t* tilt) {
    StateOf(entries_[2], mode, scale, tilt);
}

// ---- Zoom, tilt and mode steps ---------------------------------------------------------

int UILib_View::ForceNorthUp(int32_t entry) {
    ViewEntry* e = EntryAt(entry);
    if (!e) return Failed();
    // A map already in display mode 1 is left alone, which protects the saved mode. From mode 3
    // the first call stores savedMode 3 and sets mode 1; a second call returns here instead of
    // overwriting the 3 with 1, and RestoreDisplayMode can still bring it back.
    if (e->displayMode == 1) return 0;
    const int32_t old = e->displayMode;
    if (SetDisplayModeOf(entry, 1) != 0) return -1;
    e->savedMode = old;
    return 0;
}

// Undoes ForceNorthUp. With nothing saved it succeeds without any call, so it may run on every
// zoom step. If the service refuses the mode, savedMode is kept and a later call can try again.
int UILib_View::RestoreDisplayMode(int32_t entry) {
    ViewEntry* e = EntryAt(entry);
    if (!e) return Failed();
    if (e->savedMode == -1) return 0;
    if (e->savedMode != e->displayMode && SetDisplayModeOf(entry, e->savedMode) != 0) return -1;
    e->savedMode = -1;
    return 0;
}

// Level 29 forces display mode 1, level 24 restores the saved one. The stored states are shared
// with the other main entries even when the mode change fails, because the new scale is in force
// by then; the result reports that failure.
int UILib_View::SetScaleLevelAndMode(int32_t level) {
    if (SetScaleLevel(level) != 0) return -1;
    const int rc = level > kNorthUpAbove ? ForceNorthUp(NO_ENTRY) : RestoreDisplayMode(NO_ENTRY);
    SyncScale();
    SyncDisplayMode();
    return rc;
}

namespace {
// direction is 0 for in and 1 for out. The range check comes before the cast to 8 bits, where
// level 256 would otherwise turn into 0. next is written only on success.
int NextScale(int32_t level, int32_t direction, int32_t animated, int32_t* next) {
    uint8_t out = 0;
    if (level < 0 || level > 255 ||
        PIF_VIEW_GetNextScaleIndex(static_cast<uint8_t>(level), direction, animated, &out) != 0)
        return -1;
    *next = out;
    return 0;
}
}  // namespace

// One scale step in (out 0) or out; zooming in to the threshold gives the saved mode back,
// zooming out past it turns the map north-up. An animated step starts the animation once,
// until FlushRedraw ends it.
int UILib_View::ZoomBy(int32_t out, int32_t animated) {
    ViewEntry* e = EntryAt(NO_ENTRY);
    if (!e) return Failed();
    UILib_Status& status = UILib_Status::Instance();
    // RedrawPending marks a running animation, so a series of animated steps starts it once. The
    // flag is set only after the start has succeeded, and if a later step fails it stays set until
    // FlushRedraw.
    if (animated && !status.RedrawPending) {
        if (PIF_VIEW_ZoomAnimStart(static_cast<uint32_t>(e->view), static_cast<uint32_t>(out)) != 0) return Failed();
        status.RedrawPending = 1;
    }
    int32_t next = 0;
    if (NextScale(e->scale, out, animated, &next) != 0) return Failed();
    if (SetScaleLevel(next) != 0) return -1;
    // Restoring is tied to arriving exactly at 27, so it relies on the service's steps stopping at
    // that level on the way in. The mode changes do not affect the result: a zoom whose scale was
    // accepted counts as done.
    if (!out && next == kNorthUpAbove) RestoreDisplayMode(NO_ENTRY);
    if (out && next > kNorthUpAbove) ForceNorthUp(NO_ENTRY);
    SyncScale();
    // During an animation only the scale is shared among the main entries; the display mode is
    // shared by the plain steps.
    if (!animated) SyncDisplayMode();
    return 0;
}

int UILib_View::ZoomInStep() { return ZoomBy(0, 0); }
int UILib_View::ZoomOutStep() { return ZoomBy(1, 0); }

int UILib_View::ZoomInAnimated() { return ZoomBy(0, 1); }
int UILib_View::ZoomOutAnimated() { return ZoomBy(1, 1); }

// Ends what ZoomBy began and is free of service calls when no animation is pending. The flag is
// cleared first, so a failed stop is not repeated by the next call, and a new animated zoom can
// start one again.
int UILib_View::FlushRedraw() {
    UILib_Status& status = UILib_Status::Instance();
    if (!status.RedrawPending) return 0;
    status.RedrawPending = 0;
    const ViewEntry* e = EntryAt(NO_ENTRY);
    if (!e) return Failed();
    const uint32_t view = static_cast<uint32_t>(e->view);
    if (PIF_VIEW_ZoomAnimStop(view) != 0 || PIF_VIEW_Redraw(view) != 0) return Failed();
    return 0;
}

// Tells whether there is map data at the view's centre one step further in than the given level,
// with -1 for the entry's own level. A failed query counts as no data and is not traced.
int UILib_View::CheckScaleLevel(int32_t level) {
    const ViewEntry* e = EntryAt(NO_ENTRY);
    if (!e) return 0;
    IS_ViewPoint centre = {};
    int32_t next = 0;
    if (PIF_VIEW_GetCenter(static_cast<uint32_t>(e->view), &centre) != 0 ||
        NextScale(level == -1 ? e->scale : level, 0, 0, &next) != 0)
        return 0;
    return PIF_VIEW_HasDataAtScale(centre.x, centre.y, next) == 1 ? 1 : 0;
}

int UILib_View::CycleDisplayMode() {
    ViewEntry* e = EntryAt(NO_ENTRY);
    if (!e) return Failed();
    const int32_t mode = e->displayMode;
    // The cycle runs 1, 2, 3 and back to 1. Any other mode stays as it is but is still sent to the
    // view.
    const int32_t next = mode == 1 ? 2 : mode == 2 ? 3 : mode == 3 ? 1 : mode;
    if (SetDisplayModeOf(NO_ENTRY, next) != 0) return -1;
    SyncDisplayMode();
    return 0;
}

// With entry 1 or 2 current, the main map and the assistant map tilt together, whichever of the
// two was passed in. For other entries just the entry's own view is tilted.
int UILib_View::ApplyTilt(const ViewEntry& entry) {
    const uint16_t tilt = static_cast<uint16_t>(entry.tilt);
    if (CurrentEntry == 1 || CurrentEntry == 2) {
        if (PIF_VIEW_SetTiltAngle(static_cast<uint32_t>(entries_[1].view), tilt) != 0) return Failed();
        if (UILib_Status::Instance().AssistMapOn &&
            PIF_VIEW_SetTiltAngle(static_cast<uint32_t>(entries_[2].view), tilt) != 0)
            return Failed();
        return 0;
    }
    return PIF_VIEW_SetTiltAngle(static_cast<uint32_t>(entry.view), tilt) == 0 ? 0 : Failed();
}

// Climbs from no tilt to 76 and then by 2 up to 82, where it stays. The new value is stored before
// the view is asked and is not taken back on failure.
int UILib_View::TiltUp() {
    ViewEntry* e = EntryAt(NO_ENTRY);
    if (!e) return Failed();
    switch (e->tilt) {
    case -1: e->tilt = 76; break;
    case 76: case 78: case 80: e->tilt += 2; break;
    default: break;
    }
    const int rc = ApplyTilt(*e);
    SyncDisplayMode();
    SyncTilt();
    return rc;
}

// The way back: 82, 80, 78, 76, and from there display mode 2 with the tilt unset. This last step
// is stored only when the service accepts the mode.
int UILib_View::TiltDown() {
    ViewEntry* e = EntryAt(NO_ENTRY);
    if (!e) return Failed();
    int rc = 0;
    if (e->tilt == 76) {
        // Below the lowest tilt the map leaves 3D.
        if (calls_->SetViewMode(static_cast<uint32_t>(e->view), 2) != 0) {
            rc = Failed();
        } else {
            e->displayMode = 2;
            e->tilt = -1;
        }
    } else {
        if (e->tilt == 78 || e->tilt == 80 || e->tilt == 82) e->tilt -= 2;
        rc = ApplyTilt(*e);
    }
    SyncDisplayMode();
    SyncTilt();
    return rc;
}

int UILib_View::SetTiltAll(int32_t tilt) {
    ViewEntry* e = EntryAt(NO_ENTRY);
    if (!e) return Failed();
    e->tilt = tilt;
    const int rc = ApplyTilt(*e);
    SyncTilt();
    return rc;
}

bool UILib_View::IsMainEntry(int32_t entry) const {
    for (int32_t main : kMainEntries)
        if (main == entry) return true;
    return false;
}

// Copying the stored value is enough, because all five main entries draw in view 0, which has the
// new scale already. When another entry is current nothing is copied, so the assistant map's scale
// does not spill into the main layouts.
void UILib_View::SyncScale() {
    if (!IsMainEntry(CurrentEntry)) return;
    for (int32_t i : kMainEntries) entries_[i].scale = entries_[CurrentEntry].scale;
}

void UILib_View::SyncDisplayMode() {
    if (!IsMainEntry(CurrentEntry)) return;
    for (int32_t i : kMainEntries) {
        entries_[i].displayMode = entries_[CurrentEntry].displayMode;
        // The saved mode travels with the display mode. Otherwise a map turned north-up in one
        // layout could not be restored after changing to another.
        entries_[i].savedMode = entries_[CurrentEntry].savedMode;
    }
}

// Unlike scale and mode, the tilt spreads from whichever entry is current and reaches entries 0 to
// 9, including the assistant map. Entries 10 and 11 keep their own.
void UILib_View::SyncTilt() {
    const ViewEntry* e = EntryAt(NO_ENTRY);
    if (!e) return;
    const int32_t tilt = e->tilt;
    for (int i = 0; i <= 9; ++i) entries_[i].tilt = tilt;
}

// Changes the stored levels only; the view shows the new scale once it is sent, for example by
// ReapplyViewStateOf.
void UILib_View::SetScaleAll(int32_t level) {
    for (int32_t i : kMainEntries) entries_[i].scale = level;
}

// Entry 0 is the source here regardless of the current entry, which is the difference from
// SyncDisplayMode.
void UILib_View::SyncDisplayModeFromMain() {
    for (int32_t i : kMainEntries) {
        entries_[i].displayMode = entries_[0].displayMode;
        entries_[i].savedMode = entries_[0].savedMode;
    }
}

// ---- Scrolling ------------------------------------------------------------------------

int UILib_View::ScrollVector(int32_t x, int32_t y, int32_t* dx, int32_t* dy) {
    const ViewEntry* e = EntryAt(NO_ENTRY);
    if (!e) return -1;
    *dx = x - e->rect[2] / 2 - e->rect[0] + 1;
    *dy = y - e->rect[3] / 2 - e->rect[1] + 1;
    return *dx == 0 && *dy == 0 ? -1 : 0;
}

int UILib_View::ScrollStart(int32_t x, int32_t y, int32_t speed, int32_t remember) {
    int32_t dx = 0, dy = 0;
    if (ScrollVector(x, y, &dx, &dy) != 0) return -1;
    const IS_ViewPoint offset = {dx, dy};
    // EntryAt cannot give null here, because ScrollVector has already succeeded with the same
    // entry.
    if (PIF_VIEW_ScrollStart(static_cast<uint32_t>(EntryAt(NO_ENTRY)->view), &offset, static_cast<uint16_t>(speed),
                             0) != 0)
        return Failed();
    // The remembered vector is the baseline against which ScrollContinue measures a change of
    // direction.
    if (remember) {
        LastScrollSpeed = speed;
        LastScroll[0] = dx;
        LastScroll[1] = dy;
    }
    return 0;
}

int UILib_View::ScrollContinue(int32_t x, int32_t y) {
    if (!UILib_Status::Instance().ScrollEnabled) return 0;
    int32_t dx = 0, dy = 0;
    if (ScrollVector(x, y, &dx, &dy) != 0) return -1;
    // Casting the difference to 16 bits makes it wrap, so directions on either side of the zero
    // point count as close: 3 - 65534 = -65531 becomes 5.
    const int32_t turn = static_cast<int16_t>(VKL_Fenrik_VectorDirection(dx, dy) -
                                              VKL_Fenrik_VectorDirection(LastScroll[0], LastScroll[1]));
    // Small turns are ignored to avoid restarting the scroll for a slight finger movement.
    // LastScroll is not updated in that case, so a slow drift adds up and takes effect once it
    // exceeds 5.
    if (turn >= -5 && turn <= 5) return 0;
    const IS_ViewPoint offset = {dx, dy};
    if (PIF_VIEW_ScrollStart(static_cast<uint32_t>(EntryAt(NO_ENTRY)->view), &offset, 1, 1) != 0) return Failed();
    LastScroll[0] = dx;
    LastScroll[1] = dy;
    return 0;
}

// The speed is reset to -1 even if the service refuses to stop. The last vector is kept, and the
// argument is not used.
int UILib_View::ScrollStop(int32_t) {
    const ViewEntry* e = EntryAt(NO_ENTRY);
    const int rc = e && PIF_VIEW_ScrollStop(static_cast<uint32_t>(e->view)) == 0 ? 0 : Failed();
    LastScrollSpeed = -1;
    return rc;
}

int UILib_View::IsScrolling() { return PIF_VIEW_IsScrolling() == 1; }

// The drag calls do nothing without a valid current entry, and the service's results are not
// passed on.
void UILib_View::DragStart(int32_t x, int32_t y) {
    if (const ViewEntry* e = EntryAt(NO_ENTRY)) PIF_VIEW_DragStart(static_cast<uint32_t>(e->view), x, y);
}

void UILib_View::DragMove(int32_t x, int32_t y) {
    if (const ViewEntry* e = EntryAt(NO_ENTRY)) PIF_VIEW_DragMove(static_cast<uint32_t>(e->view), x, y);
}

void UILib_View::DragPause(int32_t x, int32_t y) {
    if (const ViewEntry* e = EntryAt(NO_ENTRY)) PIF_VIEW_DragPause(static_cast<uint32_t>(e->view), x, y);
}

void UILib_View::DragEnd() {
    if (const ViewEntry* e = EntryAt(NO_ENTRY)) PIF_VIEW_DragEnd(static_cast<uint32_t>(e->view));
}

// ---- Positions ------------------------------------------------------------------------

int UILib_View::SetCenter(const VKL_MapPos* point) {
    const ViewEntry* e = EntryAt(NO_ENTRY);
    if (!e || !point) return Failed();
    const IS_ViewPoint p = {point->longitude, point->latitude};
    return PIF_VIEW_SetCenterPoint(static_cast<uint32_t>(e->view), &p) == 0 ? 0 : Failed();
}

// The service writes to a local point first, so out stays unchanged when the call fails. Longitude
// is x and latitude is y throughout the position methods.
int UILib_View::GetCenter(VKL_MapPos* out) {
    const ViewEntry* e = EntryAt(NO_ENTRY);
    IS_ViewPoint p = {};
    if (!e || !out || PIF_VIEW_GetCenter(static_cast<uint32_t>(e->view), &p) != 0) return Failed();
    out->longitude = p.x;
    out->latitude = p.y;
    return 0;
}

int UILib_View::ScreenToMap(int32_t x, int32_t y, VKL_MapPos* out) {
    const ViewEntry* e = EntryAt(NO_ENTRY);
    int32_t mx = 0, my = 0;
    if (!e || !out || PIF_VIEW_ScreenToMap(static_cast<uint32_t>(e->view), x, y, &mx, &my) != 0) return Failed();
    out->longitude = mx;
    out->latitude = my;
    return 0;
}

// Converts the middle of the entry's rectangle, not of the screen: 0, 0, 800, 480 gives 400, 240.
// A null out is caught by ScreenToMap.
int UILib_View::GetScreenCenterPosition(VKL_MapPos* out) {
    const ViewEntry* e = EntryAt(NO_ENTRY);
    if (!e) return Failed();
    return ScreenToMap(e->rect[0] + e->rect[2] / 2, e->rect[1] + e->rect[3] / 2, out);
}

int UILib_View::ApplyViewArea() {
    const ViewEntry* e = EntryAt(NO_ENTRY);
    // The temporary Inside lives until the end of the full expression, so its array is valid
    // during the call; a pointer to it must not be kept beyond that.
    if (!e || PIF_VIEW_FitCourse(static_cast<uint32_t>(e->view), e->rect, Inside(e->rect, CourseMargins).r) != 0)
        return Failed();
    return 0;
}

// This and the move, turn and rotate methods below use entry 8's view regardless of the current
// entry. On failure the result is 0, which a caller cannot tell from a real direction of 0.
int16_t UILib_View::GetDirection() {
    int16_t direction = 0;
    if (PIF_VIEW_GetDirection(ViewOf(8), &direction) != 0) {
        UI_CHECK_FAILED();
        return 0;
    }
    return direction;
}

int UILib_View::MoveToPoint(const VKL_MapPos* point) {
    if (!point) return Failed();
    const IS_ViewPoint p = {point->longitude, point->latitude};
    return PIF_VIEW_MoveToPoint(ViewOf(8), &p) == 0 ? 0 : Failed();
}

int UILib_View::TurnToDirection(int32_t direction) {
    return PIF_VIEW_TurnToDirection(ViewOf(8), static_cast<uint16_t>(direction)) == 0 ? 0 : Failed();
}

int UILib_View::RotateStep0(int32_t amount) {
    return PIF_VIEW_RotateStep(ViewOf(8), 0, static_cast<uint16_t>(amount)) == 0 ? 0 : Failed();
}

int UILib_View::RotateStep1(int32_t amount) {
    return PIF_VIEW_RotateStep(ViewOf(8), 1, static_cast<uint16_t>(amount)) == 0 ? 0 : Failed();
}

// This method and SetRotation take a view number, not an entry number.
int16_t UILib_View::GetRotation(int32_t view) { return PIF_VIEW_GetRotation(static_cast<uint32_t>(view)); }

// Values from half a turn up arrive as negative ones: 49152, or 270 degrees, is sent as -16384, or
// -90 degrees.
int UILib_View::SetRotation(int32_t view, int32_t rotation) {
    // Whole turns wrap: 65536 is 360 degrees.
    return PIF_VIEW_SetRotation(static_cast<uint32_t>(view), static_cast<int16_t>(rotation & 0xFFFF)) == 0 ? 0
                                                                                                          : Failed();
}

int16_t UILib_View::GetCompassAngle(int32_t entry) {
    const ViewEntry* e = EntryAt(entry);
    int16_t direction = 0;
    if (!e || PIF_VIEW_GetDirection(static_cast<uint32_t>(e->view), &direction) != 0) {
        UI_CHECK_FAILED();
        return 0;
    }
    // Shifts the direction back by a quarter turn, 16384 in these units, and wraps at 16 bits:
    // 16384 gives 0, while -20000 gives -36384, which becomes 29152.
    return static_cast<int16_t>(direction - 16384);
}

// ---- Browse point and mode --------------------------------------------------------------

void UILib_View::SetBrowsePoint(const UIListItem& item) {
    BrowseItem = item;
    BrowsePoint[0] = item.x;
    BrowsePoint[1] = item.y;
}

UIString& UILib_View::GetBrowsePointName(UIString& out) const {
    out = BrowseItem.name;
    return out;
}

// Accepts 0 to 13 with the exception of 4 and 10.
bool UILib_View::CheckBrowseMode(int32_t mode) {
    return (mode >= 0 && mode <= 3) || (mode >= 5 && mode <= 9) || (mode >= 11 && mode <= 13);
}

// Merely stores the rectangle for the next layout in mode 3 or 9. ChangeViewMode returns early for
// an unchanged mode, so a new inset in mode 3 does not appear until the views are laid out again.
void UILib_View::SetInsetRect(int32_t x, int32_t y, int32_t w, int32_t h) {
    InsetRect[0] = x;
    InsetRect[1] = y;
    InsetRect[2] = w;
    InsetRect[3] = h;
}

// ---- Display settings ------------------------------------------------------------------

// A setting goes to the main map's view and, while the assistant map is on, to its view too.
template <class Call>
int UILib_View::OnMainViews(Call call) {
    // The second argument tells the callback which map it serves, 0 for the main and 1 for the
    // assistant map. A failure on the main map ends the call before the assistant map is touched,
    // and a setting made while that map is off is not sent to its view.
    if (call(ViewOf(1), 0) != 0) return Failed();
    if (UILib_Status::Instance().AssistMapOn && call(ViewOf(2), 1) != 0) return Failed();
    return 0;
}

int UILib_View::SetDayNightMode(int32_t mode) {
    return OnMainViews([&](uint32_t view, int) { return PIF_VIEW_SetDayNightMode(view, static_cast<uint32_t>(mode)); });
}

// The settings are read back from the main map's view only, and a failed query is traced and gives
// 0. The other getters of this group work the same way.
int32_t UILib_View::GetDayNightMode() {
    uint32_t mode = 0;
    if (PIF_VIEW_GetDayNightMode(ViewOf(1), &mode) != 0) UI_CHECK_FAILED();
    return static_cast<int32_t>(mode);
}

int UILib_View::SetColorScheme(int32_t scheme) {
    return OnMainViews([&](uint32_t view, int) { return PIF_VIEW_SetColorScheme(view, static_cast<uint32_t>(scheme)); });
}

int32_t UILib_View::GetColorScheme() {
    uint32_t scheme = 0;
    if (PIF_VIEW_GetColorScheme(ViewOf(1), &scheme) != 0) UI_CHECK_FAILED();
    return static_cast<int32_t>(scheme);
}

// Addressed by entry but applied to its view, so other entries that share the view are affected
// too.
int UILib_View::SetColorOverride(int32_t entry, int32_t flag, int32_t palette) {
    const ViewEntry* e = EntryAt(entry);
    if (!e || PIF_VIEW_SetColorOverride(static_cast<uint32_t>(e->view), static_cast<uint32_t>(flag),
                                        static_cast<uint32_t>(palette)) != 0)
        return Failed();
    return 0;
}

int UILib_View::SetDisplayFlag(uint32_t bits, int32_t on) { return SetDisplayFlag2(bits, on, on); }

// Allows the two maps to differ: the same bits can be switched on for the main map and off for the
// assistant map.
int UILib_View::SetDisplayFlag2(uint32_t bits, int32_t mainOn, int32_t assistOn) {
    return OnMainViews([&](uint32_t view, int assist) {
        return PIF_VIEW_SetDispFlags(view, bits, static_cast<uint32_t>(assist ? assistOn : mainOn));
    });
}

int UILib_View::CheckDisplayFlag(uint32_t bits) { return PIF_VIEW_CheckDispFlags(ViewOf(1), bits) == 1 ? 1 : 0; }

int UILib_View::SetPoiMarkMask(uint32_t mask) {
    return OnMainViews([&](uint32_t view, int) { return PIF_VIEW_SetPOIMarkMask(view, mask); });
}

uint32_t UILib_View::GetPoiMarkMask() {
    uint32_t mask = 0;
    if (PIF_VIEW_GetPOIMarkMask(ViewOf(1), &mask) != 0) UI_CHECK_FAILED();
    return mask;
}

int UILib_View::SetGlobalViewOption(uint32_t value) { return PIF_VIEW_SetSharedOption(value) == 0 ? 0 : Failed(); }

uint32_t UILib_View::GetSharedOption() {
    uint32_t value = 0, second = 0;
    // The service delivers two values; the second is needed for the call and then dropped.
    if (PIF_VIEW_GetSharedOption(&value, &second) != 0) UI_CHECK_FAILED();
    return value;
}

int UILib_View::SetLayerSwitch(int32_t on) { return PIF_VIEW_SetLayerSwitch(static_cast<uint32_t>(on)) == 0 ? 0 : Failed(); }

int UILib_View::SetViewSwitch(int32_t on) { return PIF_VIEW_SetEngineOption(0, on != 0 ? 1 : 0) == 0 ? 0 : Failed(); }

// The form manager is switched before the graphics layer and is not switched back if that call
// fails.
int UILib_View::SetGfxFlag168(int32_t on) {
    FormManager::GetInstance().SetUpdatesEnabled(on != 0 ? 1 : 0);
    return GFX_SetOverlayUpdates(on) == 0 ? 0 : Failed();
}

int UILib_View::SetDayNightTimes(const uint8_t* day3, const uint8_t* night3) {
    if (PIF_VIEW_SetDayNightTimes(static_cast<uint32_t>(entries_[1].view), day3, night3) != 0) return Failed();
    if (UILib_Status::Instance().AssistMapOn &&
        PIF_VIEW_SetDayNightTimes(static_cast<uint32_t>(entries_[2].view), day3, night3) != 0)
        return Failed();
    return 0;
}

int UILib_View::GetDayNightTimes(uint8_t* day3, uint8_t* night3) {
    return PIF_VIEW_GetDayNightTimes(static_cast<uint32_t>(entries_[1].view), day3, night3) == 0 ? 0 : Failed();
}

// ---- Marks and route display ------------------------------------------------------------

int UILib_View::SetResultIcon(const int32_t* icon) {
    // Without a valid current entry the icon goes to view 0 instead of failing.
    const ViewEntry* e = EntryAt(NO_ENTRY);
    if (!icon || PIF_VIEW_SetResultIcon(e ? static_cast<uint32_t>(e->view) : 0, icon) != 0) return Failed();
    return 0;
}

int UILib_View::ClearResultIcons(int32_t view) {
    return PIF_VIEW_ClearResultIcons(static_cast<uint32_t>(view)) == 0 ? 0 : Failed();
}

int UILib_View::SetViewValueAt(const int32_t* item, uint32_t value, uint32_t extra) {
    if (!item || PIF_VIEW_SetMarkItem2(item, value, extra) != 0) return Failed();
    return 0;
}

int UILib_View::ResetViewState() { return PIF_VIEW_ClearMarkItem2() == 0 ? 0 : Failed(); }

int UILib_View::SetMarkItem20000(const void* list) {
    // A null list is a request to clear the marks, not an error.
    const int rc = list ? PIF_VIEW_SetMarkItem20000(list) : PIF_VIEW_ClearMarkItem20000();
    return rc == 0 ? 0 : Failed();
}

int UILib_View::StartRouteScroll(int32_t speed, int32_t mode) {
    // speed has to fit in a signed byte and mode in an unsigned one: a speed of 200 would arrive
    // as -56.
    return PIF_VIEW_StartRouteScroll(ViewOf(9), static_cast<int8_t>(speed), static_cast<uint8_t>(mode), 120) == 0
               ? 0
               : Failed();
}

int UILib_View::StopRouteScroll() { return PIF_VIEW_StopRouteScroll(ViewOf(9)) == 0 ? 0 : Failed(); }
int UILib_View::HideHighlight() { return PIF_VIEW_HideHighlight(ViewOf(9)) == 0 ? 0 : Failed(); }

int UILib_View::GetHighlightID(uint16_t* out) {
    if (!out || PIF_VIEW_GetHighlightID(ViewOf(9), out) != 0) return Failed();
    return 0;
}

// value is optional; a local variable takes its place because the service is still given somewhere
// to write. point is required.
int UILib_View::GetRouteValues43(int32_t* point, int32_t* value) {
    int32_t second = 0;
    if (!point || PIF_VIEW_GetRouteValuesA(ViewOf(9), point, value ? value : &second) != 0) return Failed();
    return 0;
}

int UILib_View::ShowRoutePoint(int32_t point, int32_t isFirst, int32_t flag) {
    return PIF_VIEW_ShowRoutePoint(ViewOf(9), point, static_cast<uint32_t>(isFirst), static_cast<uint32_t>(flag)) == 0
               ? 0
               : Failed();
}

int UILib_View::FitCourseShape(int32_t point, int32_t) {
    // The segment fills the overview less a band of 30 pixels above and below it.
    uint16_t rect[4];
    // Works on a copy, so the rectangle of entry 9 itself is not narrowed.
    memcpy(rect, entries_[9].rect, sizeof rect);
    rect[1] = static_cast<uint16_t>(rect[1] + 30);
    // A height of 480 becomes 420. At 60 or less it becomes 0 instead of wrapping around, and
    // Inside then finds no room and passes the rectangle on without margins.
    rect[3] = static_cast<uint16_t>(rect[3] > 60 ? rect[3] - 60 : 0);
    return PIF_VIEW_FitCourseShape(ViewOf(9), point, rect, Inside(rect, CourseMargins).r) == 0 ? 0 : Failed();
}

// ---- Place texts ------------------------------------------------------------------------

int UILib_View::GetRoadNameAtPoint(int32_t arg, const VKL_MapPos* point, UIString& out, uint8_t* record24) {
    out = "";
    const ViewEntry* e = EntryAt(NO_ENTRY);
    const uint32_t view = static_cast<uint32_t>(e ? e->view : 0);
    if (!point) return Failed();
    const IS_ViewPoint p = {point->longitude, point->latitude};
    IS_ViewRoadName name = {};
    static_assert(sizeof name == 54, "the service's road-name block");
    uint8_t info[24] = {};
    if (PIF_VIEW_GetRoadNameAtPoint(view, &p, static_cast<uint16_t>(arg), reinterpret_cast<uint8_t*>(&name),
                                    record24 ? record24 : info, 0) != 0)
        return Failed();
    // The block is the text's length in bytes, then the text, not terminated when it fills the block.
    const size_t length = name.length < sizeof name.text ? name.length : sizeof name.text;
    // The length is limited to the size of the text field, and strnlen stops earlier at a
    // terminator, so neither a long length value nor padding gets into the name.
    out.assign(name.text, strnlen(name.text, length));
    if (out.empty()) out = kUnnamedRoad;
    return 0;
}

int UILib_View::GetGuidanceText16(const VKL_MapPos* point, GuidanceText16* out) {
    if (!point || !out) return Failed();
    char texts[3][SF_TEXT_SIZE] = {};
    // Clearing the record before the lookup means that a failed lookup leaves three empty texts.
    // It also supplies the terminators, as only 127 bytes of each text are copied.
    memset(out, 0, sizeof *out);
    if (PIF_GetPointAddressTexts(point->longitude, point->latitude, texts) != 0) return Failed();
    static_assert(SF_TEXT_SIZE == 128, "three 128-byte texts");
    memcpy(out->road, texts[0], 127);
    memcpy(out->place1, texts[1], 127);
    memcpy(out->place2, texts[2], 127);
    return 0;
}

UIString UILib_View::DescribePoint(const VKL_MapPos* point, int32_t arg, int32_t withRoad) {
    UIString road;
    // Road names are looked up below level 15 only, that is at scales finer than 1km.
    if (GetScaleLevel() < 15) GetRoadNameAtPoint(arg, point, road, nullptr);
    GuidanceText16 record;
    GetGuidanceText16(point, &record);
    UIString text;
    // A road named A with places B and C gives "A(BC)". Unnamed roads take this form too, since
    // their text is not empty. withRoad matters only below, where no road was found or looked up.
    if (!road.empty()) {
        text = road;
        text.append("(").append(record.place1).append(record.place2).append(")");
        return text;
    }
    if (withRoad) text = record.road;
    text.append(record.place1).append(record.place2);
    return text;
}

int UILib_View::GetPlaceText(const VKL_MapPos* point, UIString& out) {
    out = "";
    GuidanceText16 record;
    if (GetGuidanceText16(point, &record) != 0) return -1;
    // The first place text is preferred and the road is the substitute, each followed by the
    // second place text. If both are empty the result is an empty text and still success, even if
    // place2 holds something.
    if (record.place1[0]) {
        out = record.place1;
        out.append(record.place2);
    } else if (record.road[0]) {
        out = record.road;
        out.append(record.place2);
    }
    return 0;
}

// An empty result means that the query failed or that neither a road nor a district is known; only
// the failure is traced.
UIString UILib_View::GetCurrentRoadName() {
    char texts[3][SF_TEXT_SIZE] = {};
    UIString name;
    if (PIF_GetAddressTexts(texts) != 0) {
        UI_CHECK_FAILED();
        return name;
    }
    // The texts are the province and city, the district and the road: the road alone, or
    // the district where the position is on no named road.
    texts[1][SF_TEXT_SIZE - 1] = texts[2][SF_TEXT_SIZE - 1] = 0;
    name = texts[2][0] ? texts[2] : texts[1];
    return name;
}

const char* UILib_View::ScaleLabel(int32_t level) { return FindScaleText(kScaleLabels, level); }

// Uses the level stored in the current entry. Without a valid entry that level is 0, which has no
// label, so the text is empty.
const char* UILib_View::GetScaleLabel() { return ScaleLabel(GetScaleLevel()); }

const char* UILib_View::ScaleValueText(int32_t level) { return FindScaleText(kScaleValues, level); }
