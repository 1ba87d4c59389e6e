/*
 * Gives the map screens their zoom buttons, scale menus, display-mode button, pen scrolling and
 * the details of the point under the pen. OnEvent spreads the events; the pen handlers and view
 * notices move scrollState_ between 0 (idle), 1 (pen down) and 2 (scrolling). Lifting the pen
 * fixes the centre and looks up the point, at fine scales through a pick-up search whose answer
 * comes back as an event. Which panels are up is kept in one record shared by all screens, while
 * timers, pen and point belong to the single screen.
 */
#include "Cell/Base/Cell_ViewBase.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "Cell/UICheck.h"
#include "Cell/UIFW.h"
#include "Form/Components/Button.h"
#include "Form/Components/Form.h"
#include "Form/FormManager.h"
#include "Form/Resources/SkinRecords.h"
#include "Lib/GpsLog.h"
#include "Lib/PlaceRecord.h"
#include "Lib/UILib_Route.h"
#include "Lib/UILib_SearchBase.h"
#include "Lib/UILib_SearchMgr.h"
#include "Lib/UILib_Status.h"
#include "Lib/UILib_View.h"
#include "Lib/UIListItem.h"
#include "Lib/UIText.h"
#include "Source/TGProxy/MMProxy/RMProxy.h"
#include "platform/wince/wince.h"

namespace {

constexpr uint32_t kTouch = 0x42801, kClick = 0x4a801;
constexpr uint32_t kZoomInRepeat = 0x1000B, kZoomOutRepeat = 0x1000C, kHighlightTimer = 0x10015;
// Lower levels are finer: zooming in goes down toward 2, zooming out goes up toward 39.
constexpr int32_t kMinLevel = 2, kMaxLevel = 39, kNorthUpFrom = 27;
constexpr int32_t kPickupLibrary = 11;
const char kNearby[] = "\xB8\xBD\xBD\xFC";   // "附近"

// Presets of both scale menus: texts 92 to 95.
constexpr int32_t kPresetLevels[4] = {6, 17, 31, 39};

// The number in each name is the number of the form it stands for.
struct PanelFlags {
    bool zoom16 = false, zoom23 = false, assist51 = false, menu95 = false, menu96 = false;
};

PanelFlags& Panels() {
    static PanelFlags flags;
    return flags;
}

UILib_View& View() { return UILib_View::Instance(); }

// Any missing step, from form to child to button, gives null, so a skin without the control is
// simply skipped by callers that test the result.
Button* ButtonOf(Cell* cell, int32_t form, uint32_t id) {
    Form* f = cell->GetForm(form);
    UIComponent* c = f ? f->FindChild(id) : nullptr;
    return c ? c->AsButton() : nullptr;
}

void SetPressable(Cell* cell, int32_t form, uint32_t id, bool on) {
    if (Button* b = ButtonOf(cell, form, id)) b->SetPressable(on ? 1 : 0, 1);
}

// Modes 1 and 3 have icons of their own; every other value gets 141.
int32_t DisplayModeIcons(int32_t mode) { return mode == 1 ? 140 : mode == 3 ? 142 : 141; }

}  // namespace

namespace {
void SleepFor(uint32_t ms) { Sleep(ms); }
Cell_ViewBase::SettleWait settleWait = &SleepFor;
}  // namespace

// Replaces the pause OnMapPenUp makes after a scroll; null brings back the real Sleep.
void Cell_ViewBase::SetSettleWait(SettleWait wait) { settleWait = wait ? wait : &SleepFor; }

bool Cell_ViewBase::IsPanelShown(int32_t form) {
    const PanelFlags& p = Panels();
    switch (form) {
    case 16: return p.zoom16;
    case 23: return p.zoom23;
    case 51: return p.assist51;
    case 95: return p.menu95;
    case 96: return p.menu96;
    default: return false;
    }
}

// Only the record is reset. No form is hidden, so this fits when the forms themselves are already
// gone.
void Cell_ViewBase::ForgetPanels() { Panels() = PanelFlags(); }

Cell_ViewBase::Cell_ViewBase() {}

// The top byte of a control id is its form: 0x33 is form 51, 0x10 is 16, 0x17 is 23. A zoom button
// sends a touch, which starts the repeat timer, and then a click, which stops it and makes the
// step.
int Cell_ViewBase::OnEvent(uint32_t id, uint32_t p1, uint32_t p2) {
    if (id == kTouch) {
        if (p1 == 0x33000001 || p1 == 0x10000001 || p1 == 0x17000000) return ZoomPressed(id, p1, kZoomInRepeat);
        if (p1 == 0x33000003 || p1 == 0x10000003 || p1 == 0x17000002) return ZoomPressed(id, p1, kZoomOutRepeat);
    } else if (id == kClick) {
        switch (p1) {
        case 0x33000001:
        case 0x10000001:
        case 0x17000000:
            return ZoomClick(true, p1);
        case 0x33000003:
        case 0x10000003:
        case 0x17000002:
            return ZoomClick(false, p1);
        case 0x33000000:
        case 0x10000000:
        case 0x0600001C:
        case 0x0F000005:
            return DisplayModeClick();
        case 0x10000002:
        case 0x17000001:
            return ShowScaleMenuA(), 0;
        case 0x5F000009:
            return HideScaleMenuA(), 0;
        case 0x33000002:
            return ShowScaleMenuB(), 0;
        case 0x60000009:
            return HideScaleMenuB(), 0;
        default:
            // The low part of the id is the preset index: 0x5F000002 calls Preset(95, 2), which
            // stands for level 31.
            if (p1 >= 0x5F000000 && p1 <= 0x5F000003) return Preset(95, static_cast<int32_t>(p1 - 0x5F000000));
            if (p1 >= 0x60000000 && p1 <= 0x60000003) return Preset(96, static_cast<int32_t>(p1 - 0x60000000));
            break;
        }
    } else {
        switch (id) {
        case kZoomInRepeat:
            return ZoomRepeat(true);
        case kZoomOutRepeat:
            return ZoomRepeat(false);
        case 0x30155:
        case 0x3015A:
            return OnViewCommand(), 0;
        case 0x30156:
            return OnScaleChanged();
        case 0x3014E:
            return OnViewMoving();
        case 0x30170:
            return OnPickupAnswer();
        case 0x3014F:
            return EndHighlight(), 0;
        case kHighlightTimer:
            if (HighlightTimer) KillTimer(HighlightTimer);
            HighlightTimer = 0;
            return EndHighlight(), 0;
        case 0x20003:
            return ShowMessage(MSG_CHANNEL_NOTICE, 30, MSG_NO_TAG), 0;
        case 0x38008:
            // Only the first of these events acts. Once ScrollStopped is set, OnScrollTimer does
            // not start the faster scroll any more.
            if (!ScrollStopped) {
                ScrollStopped = 1;
                if (scrollState_ == 2) {
                    View().ScrollStop(0);
                    scrollState_ = 0;
                }
            }
            return 0;
        default:
            break;
        }
    }
    return CellNavi::OnEvent(id, p1, p2) == 0 ? 0 : 1;
}

// Stopping both timers keeps a button or pen that is still held from zooming or scrolling a screen
// that has gone.
int Cell_ViewBase::Hide(int32_t mode) {
    if (Visible) View().FlushRedraw();
    if (LongPressTimer) KillTimer(LongPressTimer);
    if (ZoomRepeatTimer) KillTimer(ZoomRepeatTimer);
    LongPressTimer = ZoomRepeatTimer = 0;
    return CellFW::Hide(mode);
}

// ---- Zoom buttons ---------------------------------------------------------------------

int Cell_ViewBase::ZoomPressed(uint32_t id, uint32_t p1, uint32_t timerEvent) {
    OnZoomPressed(id, p1);
    // An earlier timer is stopped before its id is overwritten, otherwise it could no longer be
    // killed. The first repeat comes after 500 ms; ZoomRepeat then sets 100 ms, so a short tap
    // makes no repeat.
    if (ZoomRepeatTimer) KillTimer(ZoomRepeatTimer);
    ZoomRepeatTimer = SetTimer(timerEvent, 500, 1, 2);
    return 0;
}

// The timer is set again before any test, so holding on keeps ticking even when no step is
// possible at that moment.
int Cell_ViewBase::ZoomRepeat(bool in) {
    ZoomRepeatTimer = SetTimer(in ? kZoomInRepeat : kZoomOutRepeat, 100, 1, 2);
    const int32_t level = View().GetScaleLevel();
    const bool room = in ? level >= kMinLevel + 1 : level < kMaxLevel;
    if (ZoomStepAllowed && room && View().CheckScaleLevel(-1)) {
        if (in) {
            View().ZoomInAnimated();
        } else {
            View().ZoomOutAnimated();
        }
        // OnScaleChanged or ZoomClick must set this again before the next step, so ticks of 100 ms
        // cannot pile up steps faster than the view reports its scale.
        ZoomStepAllowed = 0;
    }
    return 0;
}

// The release of a zoom button ends the repeat and makes one step if the range leaves room: at
// level 2 zooming in does nothing but flush, and at level 39 zooming out does the same. The panels
// are refreshed and OnZoomDone is called either way.
int Cell_ViewBase::ZoomClick(bool in, uint32_t controlId) {
    const int32_t level = View().GetScaleLevel();
    const bool room = in ? level > kMinLevel : level < kMaxLevel;
    if (ZoomRepeatTimer) KillTimer(ZoomRepeatTimer);
    ZoomRepeatTimer = 0;
    if (room && View().CheckScaleLevel(-1)) {
        // Leaving the opposite end of the range, such as zooming in from 39, first drops any
        // highlight and touch lock still standing.
        if (level == (in ? kMaxLevel : kMinLevel)) EndHighlight();
        // Only one panel is searched, in the order 16, 23, 51. If the control is not on that form
        // the button is null and nothing is highlighted, but the zoom goes on.
        const int32_t form = Panels().zoom16 ? 16 : Panels().zoom23 ? 23 : Panels().assist51 ? 51 : -1;
        if (Button* b = form >= 0 ? ButtonOf(this, form, controlId) : nullptr) {
            b->SetSelected(1, 1);
            HighlightForm = form;
            HighlightControl = static_cast<int32_t>(controlId);
        }
        if (HighlightTimer) KillTimer(HighlightTimer);
        // A fallback: should the highlight not be ended by the code below, this timer ends it and
        // releases the touch lock after 5 s.
        HighlightTimer = SetTimer(kHighlightTimer, 5000, 1, 2);
        UIFW_SetTouchLock(1);
        ZoomStepAllowed = 1;
        // A redraw still pending is finished instead of adding another step, so releasing a held
        // button does not zoom one level further.
        if (UILib_Status::Instance().RedrawPending) {
            View().FlushRedraw();
        } else if (in) {
            View().ZoomInStep();
        } else {
            View().ZoomOutStep();
        }
        // The step (or the flush that stops a held zoom's animation) is done on return, and no
        // scale notice follows it: the lock ends here, not 5 s later with the next tap lost.
        EndHighlight();
    } else {
        View().FlushRedraw();
    }
    RefreshShownPanel();
    OnZoomDone();
    return 0;
}

// The counterpart of the lock and highlight set in ZoomClick. It may be called with nothing
// highlighted: the ids are then -1 and only the timer and the lock are dealt with.
void Cell_ViewBase::EndHighlight() {
    if (HighlightTimer) KillTimer(HighlightTimer);
    HighlightTimer = 0;
    UIFW_SetTouchLock(0);
    if (HighlightForm >= 0 && HighlightControl >= 0) {
        if (Button* b = ButtonOf(this, HighlightForm, static_cast<uint32_t>(HighlightControl))) b->SetSelected(0, 1);
    }
    HighlightForm = HighlightControl = -1;
}

// The panels are tested one by one, because more than one can be up at a time.
void Cell_ViewBase::RefreshShownPanel() {
    if (Panels().zoom16) RefreshZoomPanel();
    if (Panels().zoom23) RefreshZoomPanel23();
    if (Panels().assist51) RefreshAssistZoomPanel();
}

// The view reports a new scale here, which allows the next repeat step. While a redraw is pending
// only the panels are refreshed; otherwise the scale of view 0 is first applied to all views, so
// the panel reads the final level.
int Cell_ViewBase::OnScaleChanged() {
    ZoomStepAllowed = 1;
    EndHighlight();
    UILib_View& view = View();
    if (!UILib_Status::Instance().RedrawPending) {
        view.SetScaleAll(view.GetScaleIndexOfView(0));
        const int32_t level = view.GetScaleLevel();
        // Done at level 27 exactly, where the two display modes may differ; above or below it the
        // mode is left as it is.
        if (level == kNorthUpFrom && view.GetDisplayModeOf(UILib_View::NO_ENTRY) != view.GetDisplayMode2Of(UILib_View::NO_ENTRY)) {
            view.RestoreDisplayMode(0);
            view.SyncDisplayMode();
        }
        RefreshZoomPanel();
        // From level 27 up the panel is laid on top again whatever the display mode is, while
        // RefreshPanel leaves modes 2 and 3 out.
        if (Panels().zoom16 && level >= kNorthUpFrom) {
            HideForm(16, 0);
            ShowForm(16, 304, 0);
        }
    } else {
        RefreshShownPanel();
    }
    OnZoomDone();
    return 0;
}

// ---- Panels ---------------------------------------------------------------------------

void Cell_ViewBase::RefreshPanel(int32_t form, uint32_t in, uint32_t out, uint32_t mode, uint32_t label,
                                 uint8_t* hereFlag) {
    // Shared by the three panels, each passing its own control ids. A `mode` of 0 means the panel
    // has no display-mode button, and a null `hereFlag` means it is not laid on top again.
    UILib_View& view = View();
    const int32_t level = view.GetScaleLevel();
    // At the finest level the zoom-in button goes grey, at the coarsest the zoom-out button.
    SetPressable(this, form, in, level != kMinLevel);
    SetPressable(this, form, out, level != kMaxLevel);
    const int32_t displayMode = view.GetDisplayModeOf(UILib_View::NO_ENTRY);
    const bool secondSkin = UILib_Status::Instance().Block.Skin == 1;
    if (mode) {
        int32_t modeForm = form;
        uint32_t modeId = mode;
        // With the second skin, the display-mode button of panel 16 sits on the screen's own form:
        // form 6 for cell 2, form 15 for the others.
        if (secondSkin && form == 16) {
            modeForm = GetID() == 2 ? 6 : 15;
            modeId = GetID() == 2 ? 0x0600001C : 0x0F000005;
        }
        if (Button* b = ButtonOf(this, modeForm, modeId)) {
            // Level 27 itself still lets the mode be changed; from 28 on the button is off.
            b->SetPressable(DisplayModeAllowed && level < kNorthUpFrom + 1 ? 1 : 0, 1);
            const int32_t icons = DisplayModeIcons(displayMode);
            if (b->GetIcon() != icons) b->SetIcon(icons, 1);
        }
    }
    if (Button* b = ButtonOf(this, form, label)) {
        b->SetText(UIString(view.GetScaleLabel()), 1);
        // This button opens the scale menu, which the second skin does not offer, so there it only
        // shows the scale.
        b->SetPressable(secondSkin ? 0 : 1, 1);
    }
    // Over a north-up map, and in the batch export (whose pictures must show the panel), the
    // panel is laid on top again.
    if (hereFlag && displayMode != 2 && displayMode != 3 && IsPanelShown(form) &&
        (GpsLog::Instance().ExportMode || level >= kNorthUpFrom)) {
        // Reached only for a panel already recorded as shown, so the refresh that precedes a first
        // show cannot open it early.
        HideForm(form, 0);
        ShowForm(form, 304, 0);
        *hereFlag = 1;
    }
}

void Cell_ViewBase::RefreshZoomPanel() { RefreshPanel(16, 0x10000001, 0x10000003, 0x10000000, 0x10000002, &MainPanelHere); }
void Cell_ViewBase::RefreshZoomPanel23() { RefreshPanel(23, 0x17000000, 0x17000002, 0, 0x17000001, nullptr); }
void Cell_ViewBase::RefreshAssistZoomPanel() {
    RefreshPanel(51, 0x33000001, 0x33000003, 0x33000000, 0x33000002, &AssistPanelHere);
}

namespace {
// The zoom panel's places as the skin draws them, taken before any screen moves them: the
// form is shared, and each screen showing it asks for its own place.
struct ZoomRowPlace {
    // The form these places were read from. When GetForm returns a different one, they are taken
    // anew.
    const Form* form = nullptr;
    int32_t left = 0, top = 0, width = 0, height = 0;
    int32_t childLeft[8] = {}, childTop[8] = {};
};
ZoomRowPlace& SkinZoomRow() {
    static ZoomRowPlace place;
    return place;
}
// Reads the signed 16-bit value number i. Copying the bytes avoids any demand on the alignment of
// the data.
int16_t PlaceHalf(const RssParam& r, size_t i) {
    int16_t v = 0;
    std::memcpy(&v, r.data + 2 * i, sizeof v);
    return v;
}
}  // namespace

// Every call starts from the skin's own places, not from the present ones, so repeated calls do
// not add up their shifts. Without a ZoomPlace the panel returns to where the skin has it.
void Cell_ViewBase::PlaceZoomPanel() {
    Form* form = GetForm(16);
    if (!form) return;
    ZoomRowPlace& row = SkinZoomRow();
    // At most eight children are moved, the size of the saved arrays; further ones keep their
    // place.
    const size_t n = std::min<size_t>(form->GetChildCount(), std::size(row.childLeft));
    if (row.form != form) {
        row.form = form;
        row.left = form->GetRelLeft();
        row.top = form->GetRelTop();
        row.width = form->GetRelWidth();
        row.height = form->GetRelHeight();
        for (size_t i = 0; i < n; ++i) {
            row.childLeft[i] = form->GetChildAt(i)->GetRelLeft();
            row.childTop[i] = form->GetChildAt(i)->GetRelTop();
        }
    }
    int32_t left = row.left, top = row.top, width = row.width, height = row.height;
    int32_t childLeft[std::size(row.childLeft)], childTop[std::size(row.childTop)];
    std::copy(row.childLeft, row.childLeft + n, childLeft);
    std::copy(row.childTop, row.childTop + n, childTop);
    if (const RssParam* place = ZoomPlace()) {
        // The row's buttons wrap at the place's width, keeping their gaps and offsets.
        left = PlaceHalf(*place, 0);
        top = PlaceHalf(*place, 1);
        const int32_t wrapAt = PlaceHalf(*place, 2), rowGap = PlaceHalf(*place, 3);
        int32_t shift = 0, down = 0;
        width = 0;
        for (size_t i = 0; i < n; ++i) {
            const int32_t right = row.childLeft[i] - shift + form->GetChildAt(i)->GetRelWidth();
            // Starts a new line when a button would pass the limit, unless it already stands first
            // in its line. Take buttons 60 wide at 0, 70 and 140, row height 50, limit 140 and gap
            // 10: the third would end at 200, so shift becomes 140 and down 60. It lands at left
            // 0, 60 lower, and the form becomes 130 wide and 110 high.
            if (right > wrapAt && row.childLeft[i] > shift) {
                shift = row.childLeft[i];
                down += row.height + rowGap;
            }
            childLeft[i] = row.childLeft[i] - shift;
            childTop[i] = row.childTop[i] + down;
            width = std::max(width, childLeft[i] + form->GetChildAt(i)->GetRelWidth());
        }
        height = down + row.height;
        // Opens a vertical gap through all lines. Continuing the example with a gap at 70, 20
        // wide: the button at 70 moves to 90, those at 0 stay, and the form grows to 150.
        if (const RssParam* gap = ZoomGap()) {
            const int32_t gapAt = PlaceHalf(*gap, 0), gapWidth = PlaceHalf(*gap, 1);
            for (size_t i = 0; i < n; ++i) {
                if (childLeft[i] < gapAt) continue;
                childLeft[i] += gapWidth;
                width = std::max(width, childLeft[i] + form->GetChildAt(i)->GetRelWidth());
            }
        }
    }
    // When position and size already match, the form is not hidden and shown again, which spares a
    // flicker.
    if (form->GetRelLeft() == left && form->GetRelTop() == top && form->GetRelWidth() == width &&
        form->GetRelHeight() == height)
        return;
    // A shown panel goes and comes back: the form manager redraws the place it leaves.
    const bool shown = FormManager::GetInstance().GetShownLayer(16) >= 0;
    if (shown) HideForm(16, 1);
    auto i16 = [](int32_t v) { return static_cast<int16_t>(v); };
    form->SetRelLeft(i16(left));
    form->SetRelTop(i16(top));
    form->SetRelWidth(i16(width));
    form->SetRelHeight(i16(height));
    for (size_t i = 0; i < n; ++i) {
        form->GetChildAt(i)->SetRelLeft(i16(childLeft[i]));
        form->GetChildAt(i)->SetRelTop(i16(childTop[i]));
    }
    if (shown) ShowForm(16, 304, 0);
}

// Placed and refreshed before it is shown, so it appears in its final state. The flag is set last:
// were it set earlier, the refresh could already lay the form on the map by itself.
void Cell_ViewBase::ShowZoomPanel(int32_t effect) {
    if (Panels().zoom16) return;
    OnPanelOpening(effect);
    PlaceZoomPanel();
    RefreshZoomPanel();
    if (!MainPanelHere) ShowForm(16, 304, effect);
    Panels().zoom16 = true;
}

// Same order as for panel 16, but this panel has no place of its own to take from the screen.
void Cell_ViewBase::ShowAssistZoomPanel(int32_t effect) {
    if (Panels().assist51) return;
    RefreshAssistZoomPanel();
    if (!AssistPanelHere) ShowForm(51, 304, effect);
    Panels().assist51 = true;
}

// Has no early return, so a repeated call refreshes the panel and shows its form again.
void Cell_ViewBase::ShowZoomPanel23() {
    RefreshZoomPanel23();
    ShowForm(23, 304, 1);
    Panels().zoom23 = true;
}

// Closes the scale menu along with the panel it belongs to, then saves level, display mode and
// view parameter of views 1 and 2. A panel that is not up returns at once, so nothing is saved
// twice.
void Cell_ViewBase::CloseZoomPanel() {
    if (!Panels().zoom16) return;
    HideScaleMenuA();
    HideForm(16, 1);
    MainPanelHere = 0;
    Panels().zoom16 = false;
    UILib_View& view = View();
    const uint8_t mainView[3] = {static_cast<uint8_t>(view.GetScaleLevelOf(1)),
                                 static_cast<uint8_t>(view.GetDisplayModeOf(1)),
                                 static_cast<uint8_t>(view.GetViewParamOf(1))};
    const uint8_t assistView[3] = {static_cast<uint8_t>(view.GetScaleLevelOf(2)),
                                   static_cast<uint8_t>(view.GetDisplayModeOf(2)),
                                   static_cast<uint8_t>(view.GetViewParamOf(2))};
    UILib_Status::Instance().SaveViewStates(mainView, assistView);
}

// Unlike CloseZoomPanel this runs through even when the panel is not up, so OnPanelClosed is
// called each time.
void Cell_ViewBase::CloseAssistZoomPanel() {
    HideScaleMenuB();
    if (Panels().assist51) HideForm(51, 1);
    AssistPanelHere = 0;
    Panels().assist51 = false;
    OnPanelClosed();
}

void Cell_ViewBase::CloseZoomPanel23() {
    if (Panels().zoom23) HideForm(23, 1);
    Panels().zoom23 = false;
}

namespace {
// Entry i gets text 92 + i, matching kPresetLevels: entry 2 shows text 94 and sets level 31.
void WritePresetTexts(Cell* cell, int32_t form, uint32_t first) {
    UIString text;
    for (uint32_t i = 0; i < 4; ++i)
        if (Button* b = ButtonOf(cell, form, first + i)) b->SetText(UIText::GetText(text, static_cast<int32_t>(92 + i)), 1);
}
}  // namespace

// The texts are written at every call, but the form is shown only if it is not up already.
void Cell_ViewBase::ShowScaleMenuA() {
    WritePresetTexts(this, 95, 0x5F000000);
    if (!Panels().menu95) ShowForm(95, 305, 1);
    Panels().menu95 = true;
}

void Cell_ViewBase::ShowScaleMenuB() {
    WritePresetTexts(this, 96, 0x60000000);
    if (!Panels().menu96) ShowForm(96, 305, 1);
    Panels().menu96 = true;
}

void Cell_ViewBase::HideScaleMenuA() {
    if (Panels().menu95) HideForm(95, 1);
    Panels().menu95 = false;
}

void Cell_ViewBase::HideScaleMenuB() {
    if (Panels().menu96) HideForm(96, 1);
    Panels().menu96 = false;
}

// `index` must be 0 to 3, which the id ranges in OnEvent ensure. The menu closes first, and the
// panels are refreshed even when the level could not be set.
int Cell_ViewBase::Preset(int32_t menu, int32_t index) {
    if (menu == 95) {
        HideScaleMenuA();
    } else {
        HideScaleMenuB();
    }
    const int32_t level = kPresetLevels[index];
    // The two finer presets need map data there; the coarse ones always apply.
    if (level > 17 || View().CheckScaleLevel(level)) View().SetScaleLevelAndMode(level);
    RefreshShownPanel();
    OnScaleLevelSet();
    return 0;
}

int Cell_ViewBase::DisplayModeClick() {
    View().CycleDisplayMode();
    RefreshShownPanel();
    OnViewCommand();
    return 0;
}

// ---- Map pens ------------------------------------------------------------------------

int Cell_ViewBase::OnMapPenDown(uint32_t, uint32_t, uint32_t p2) {
    if (!UILib_View::CheckBrowseMode(View().GetBrowseMode())) return 0;
    // A new pen is taken only when the map is idle, so a state left at 1 or 2 would block every
    // later touch.
    if (MapTouchOff || scrollState_ != 0) return 0;
    if (LongPressTimer) KillTimer(LongPressTimer);
    // Half a second tells a tap from a scroll: if the pen is lifted before the timer fires, the
    // state is still 1.
    LongPressTimer = SetTimer(VIEWBASE_LONG_PRESS_TIMER, 500, 1, 2);
    // The event packs x into the low and y into the high 16 bits: 0x00F00140 is x 320, y 240.
    PenX = p2 & 0xFFFF;
    PenY = p2 >> 16;
    scrollState_ = 1;
    PenHeld = 1;
    View().ClearResultIcons(0);
    return 0;
}

// Turns a held pen into a scroll. It starts at speed 1; ScrollTimer then has OnScrollTimer raise
// the speed if the pen rests.
int Cell_ViewBase::OnLongPress() {
    LongPressTimer = 0;
    if (scrollState_ == 0) return 0;
    scrollState_ = 2;
    if (ScrollTimer) KillTimer(ScrollTimer);
    ScrollTimer = SetTimer(VIEWBASE_SCROLL_TIMER, 500, 1, 2);
    View().ScrollStart(static_cast<int32_t>(PenX), static_cast<int32_t>(PenY), 1, 1);
    return 0;
}

int Cell_ViewBase::OnMapPenMove(uint32_t, uint32_t, uint32_t p2) {
    if (scrollState_ != 2) return 0;
    const int32_t x = static_cast<int32_t>(p2 & 0xFFFF), y = static_cast<int32_t>(p2 >> 16);
    // Shifts of less than 11 pixels, both axes added, count as trembling: 6 and 4 are ignored, 6
    // and 5 are taken. The old point is kept, so slow movement adds up until it counts.
    if (std::abs(x - static_cast<int32_t>(PenX)) + std::abs(y - static_cast<int32_t>(PenY)) < 11) return 0;
    // Each accepted move restarts the wait, so the scroll gets faster only after the pen has
    // rested for half a second.
    if (ScrollTimer) KillTimer(ScrollTimer);
    ScrollTimer = SetTimer(VIEWBASE_SCROLL_TIMER, 500, 1, 2);
    PenX = static_cast<uint32_t>(x);
    PenY = static_cast<uint32_t>(y);
    View().ScrollContinue(x, y);
    return 0;
}

// Speeds the scroll up toward the resting pen: 8 at levels below 9, otherwise 5. The timer is not
// set again here; the next accepted move does that.
int Cell_ViewBase::OnScrollTimer() {
    if (!ScrollStopped) {
        const int32_t speed = View().GetScaleLevel() < 9 ? 8 : 5;
        View().ScrollStart(static_cast<int32_t>(PenX), static_cast<int32_t>(PenY), speed, 1);
    }
    if (ScrollTimer) KillTimer(ScrollTimer);
    ScrollTimer = 0;
    return 0;
}

int Cell_ViewBase::OnMapPenUp(uint32_t, uint32_t, uint32_t p2) {
    UILib_View& view = View();
    // Cleared before the tests below, since OnViewMoving relies on it even when this lift is
    // otherwise ignored.
    PenHeld = 0;
    if (MapTouchOff || !UILib_View::CheckBrowseMode(view.GetBrowseMode()) || scrollState_ == 0) return 0;
    if (LongPressTimer) KillTimer(LongPressTimer);
    if (ScrollTimer) KillTimer(ScrollTimer);
    LongPressTimer = ScrollTimer = 0;
    MapMoved = 1;
    const bool tap = scrollState_ == 1;
    if (tap) {
        // The pen point of the up, when the event carries one; else where it went down.
        const uint32_t x = p2 ? (p2 & 0xFFFF) : PenX, y = p2 ? (p2 >> 16) : PenY;
        VKL_MapPos at = {0, 0};
        // A tap makes the touched point the new centre; if it cannot be converted to a map
        // position, the centre stays.
        if (view.ScreenToMap(static_cast<int32_t>(x), static_cast<int32_t>(y), &at) == 0) {
            MapCentre = at;
            view.SetCenter(&at);
        }
    } else {
        view.ScrollStop(0);
        settleWait(100);   // the view settles before its centre is read
        VKL_MapPos at = {0, 0};
        if (view.GetScreenCenterPosition(&at) == 0) MapCentre = at;
    }
    UpdateCentre();
    OnMapMoved();
    const int32_t level = view.GetScaleLevel();
    if (PointLookupOn) {
        // The old point goes before the new lookups, because OnPointFound fills in a place only
        // while the address is empty.
        ClearPoint();
        // Must run while scrollState_ is still set, since StartPickupSearch refuses an idle map.
        if (level < 9) StartPickupSearch();
        if (view.GetRoadNameAtPoint(0, &MapCentre, PointAddress, RoadRecord) == 0) {
            PointA = PointB = MapCentre;
        } else {
            UICheckFailed("..\\Cell\\Cell_ViewBase.cpp", 976);
        }
        if (view.GetPlaceText(&MapCentre, PointPlace) == 0) PointA = PointB = MapCentre;
        UILib_Status::Instance().ShowOnMap = 0;
        // At level 9 and up no search was started, so a tap finishes the point here. After a
        // scroll this is left to OnViewMoving.
        if (tap && level > 8) OnPointFound();
    }
    scrollState_ = 0;
    return 0;
}

void Cell_ViewBase::StartPickupSearch() {
    PickupLibrary = UILib_SearchMgr::Instance().GetLibrary(kPickupLibrary);
    // Not while an earlier request of it still waits for its answer (its deferred flag).
    if (!PickupLibrary || PickupLibrary->IsDeferredPending() || scrollState_ == 0) return;
    // One record is enough, as OnPointFound reads a single item.
    PickupLibrary->SetPageSize(1);
    PickupLibrary->SetPager(0);
    const int32_t condition[3] = {MapCentre.longitude, MapCentre.latitude, 30};
    PickupLibrary->SetCondition(condition);
    // The answer arrives later as an event and is handled by OnPickupAnswer, so only a failure to
    // start shows up here.
    if (PickupLibrary->ResetAndFill() != 0) UICheckFailed("..\\Cell\\Cell_ViewBase.cpp", 969);
}

int Cell_ViewBase::OnPickupAnswer() {
    if (!Visible) return 0;
    UILib_SearchBase* pickup = UILib_SearchMgr::Instance().GetLibrary(kPickupLibrary);
    // An earlier tap's answer, or another request's: the place of the last tap is still to come.
    if (pickup && !pickup->AnswersOwnRequest()) return 0;
    return OnPointFound();
}

// Also called straight from a tap or a move at a scale with no pick-up search: the point's
// road name and distance are shown then without any answer to wait for.
int Cell_ViewBase::OnPointFound() {
    if (!Visible) return 0;
    PickupLibrary = UILib_SearchMgr::Instance().GetLibrary(kPickupLibrary);
    // Cleared before the test of the screen below, otherwise the flag would stay set on other
    // screens and StartPickupSearch would refuse every further search.
    if (PickupLibrary) PickupLibrary->SetDeferredPending(false);
    if (GetID() != 3 && GetID() != 4) return 0;
    if (PickupLibrary && View().GetScaleLevel() < 9 && PickupLibrary->RecalcPages() == 0) {
        PlaceRecord record = {};
        int32_t count = 0;
        PickupLibrary->GetPageItems(&record, 1, &count);
        // The record counts only if the road lookup left no address and the record has a name, so
        // a road name found at the point wins over a nearby place.
        if (count > 0 && PointAddress.empty() && record.name[0]) {
            // A place without an address gets the text for "nearby" instead.
            PointAddress = UIString(record.address[0] ? record.address : kNearby);
            PointName = UIString(record.name);
            PointPhone = UIString(record.telephone);
            PointA = PointB = VKL_MapPos{record.x, record.y};
            PointKind = record.kindCode;
        }
    }
    int32_t words[6];
    std::memcpy(words, RoadRecord, sizeof words);
    // The icon is set only when no place name was found and the road record holds something in its
    // second or third word.
    if (PointName.empty() && (words[1] != 0 || words[2] != 0)) View().SetResultIcon(words);
    OnRoadNameUpdated();
    return 0;
}

// The same event reports both start and stop of a motion; IsScrolling tells them apart, and the
// two flags set on each branch are always opposite.
int Cell_ViewBase::OnViewMoving() {
    UILib_View& view = View();
    UILib_Status& status = UILib_Status::Instance();
    if (view.IsScrolling()) {
        status.ScrollEnabled = 1;
        view.SetGfxFlag168(0);
        // A pen on the map now ends in a stop, not a tap; a motion of the view's own (a
        // centring) with no pen down leaves the map idle, or the next pen down is ignored.
        if (scrollState_ != 0) scrollState_ = 2;
        return 0;
    }
    status.ScrollEnabled = 0;
    view.SetGfxFlag168(1);
    VKL_MapPos at = {0, 0};
    if (view.GetScreenCenterPosition(&at) == 0) MapCentre = at;
    UpdateCentre();
    OnMapMoved();
    if (view.GetScaleLevel() > 8) {
        OnPointFound();
    } else if (Visible) {
        // At street scales only the answer of a pick-up search gives the point text back its
        // touches. A motion that started none (the view centring on a point it was given,
        // or settling on its scale) would leave the text swallowing every touch.
        UILib_SearchBase* pickup = UILib_SearchMgr::Instance().GetLibrary(kPickupLibrary);
        if (!pickup || !pickup->IsDeferredPending()) OnRoadNameUpdated();
    }
    // A view that moved by itself (a centring, not a held pen) leaves the map
    // idle, or no later pen down would be taken. A held pen's own scroll goes on until
    // the pen is lifted: the notice of the stop before it can come in after its start.
    if (scrollState_ == 2) {
        // If the pen is down and the long press has not fired yet, the state returns to 1, so a
        // quick lift still counts as a tap. Once it has fired, the state stays 2 and the scroll
        // goes on.
        if (!PenHeld) scrollState_ = 0;
        else if (LongPressTimer) scrollState_ = 1;
    }
    return 0;
}

// ---- The point record -----------------------------------------------------------------

void Cell_ViewBase::UpdateCentre() {
    // The map's own centre: a screen may have moved the view without a pen (a point shown, the
    // batch export stepping through its list).
    VKL_MapPos centre = {0, 0};
    if (View().GetCenter(&centre) == 0) MapCentre = centre;
    CurrentRoadInfo road = {};
    // Without a vehicle position CentreDistance keeps its former value, although MapCentre is
    // already the new one.
    if (UILib_Route::Instance().GetCurrentRoadInfo(&road) != 0) return;
    const VKL_MapPos vehicle = {road.x, road.y};
    uint32_t metres = 0;
    if (VKL_Fenrik_Distance(&metres, &vehicle, &MapCentre) == 0) CentreDistance = metres;
}

// An empty name and address are the signal for OnPointFound that it may fill in the pick-up
// record.
void Cell_ViewBase::ClearPoint() {
    PointA = PointB = VKL_MapPos{0, 0};
    PointKind = 0;
    PointName = "";
    PointAddress = "";
    PointPlace = "";
    PointPhone = "";
}

// Takes the point from the item being browsed instead of from the map. PointPlace stays empty
// because PointItem puts it in front of the address, which here comes complete from the item.
void Cell_ViewBase::PointFromBrowsePoint() {
    const UIListItem& item = View().GetBrowseItem();
    PointName = item.name;
    PointAddress = item.address;
    PointPlace = "";
    PointPhone = item.telephone;
    PointA = VKL_MapPos{item.x, item.y};
    PointB = VKL_MapPos{item.x2, item.y2};
    PointKind = item.kindCode;
    // With zeros here OnPointFound finds no road and sets no icon for it.
    std::memset(RoadRecord, 0, sizeof RoadRecord);
}

void Cell_ViewBase::PointToBrowsePoint() { View().SetBrowsePoint(PointItem()); }

// Builds a list item from the point, the address being the place text followed by the road
// address. A nameless point is named after its road address, or after the place if that is empty
// too; with all three empty the name stays empty.
UIListItem Cell_ViewBase::PointItem() const {
    UIListItem item;
    item.name = PointName;
    item.address = PointPlace;
    item.address.append(PointAddress.c_str());
    item.telephone = PointPhone;
    item.x = PointA.longitude;
    item.y = PointA.latitude;
    item.x2 = PointB.longitude;
    item.y2 = PointB.latitude;
    item.kindCode = PointKind;
    if (item.name.empty()) item.name = !PointAddress.empty() ? PointAddress : PointPlace;
    return item;
}

// The result icons are cleared separately, after the view state is reset.
void Cell_ViewBase::ResetMapView() {
    View().ResetViewState();
    View().ClearResultIcons(0);
}
