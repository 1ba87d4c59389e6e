// The main map's status widgets: speed field, road block, bubble strip and the
// volume button, whose panel is the map screens' one (Cell_ViewBase).
#include <cstring>

#include "Cell/Navi/Cell_FU.h"
#include "Cell/UICheck.h"
#include "Form/Components/Button.h"
#include "Form/Components/Form.h"
#include "Form/Components/Label.h"
#include "Form/Components/MultiTextButton.h"
#include "Form/ResourceManager.h"
#include "Form/Resources/SkinRecords.h"
#include "Lib/UILib_Common.h"
#include "Lib/UILib_Route.h"
#include "Lib/UILib_Status.h"
#include "Lib/UIText.h"

namespace {

// Keeps the map's small widgets in step with the drive and with whatever panel lies over them:
// captions, speed, road block, bubble strip and the opening of the volume panel. The skin style
// decides whether the speed goes to its own button or into the fourth text of the remaining field.
// The Covered list is shared by the panels: CoverMapButtons hides a button and notes which form
// hid it, and UncoverMapButtons shows that form's buttons again. A panel must therefore uncover
// with the form number it covered with, or its buttons stay hidden.
constexpr uint32_t kBubbleTimer = 0x10028;
constexpr uint32_t kSpeed = 0x6000012, kRoad = 0x6000013, kBackdrop = 0x6000001, kRemaining = 0x6000014,
                   kCondition = 0x600000E, kVolumeButton = 0x600001B;
const char kSource[] = "..\\Cell\\Cell_FU.cpp";
constexpr int32_t kSimForm = 5, kLayoutForm = 76, kLayoutForm2 = 77, kBoardForm = 8, kCrossForm = 9;

UILib_Status& Status() { return UILib_Status::Instance(); }

struct ControlText {
    int32_t form;
    uint32_t control;
    int32_t text;
};
// Each row gives form, control and text number. SetTexts passes over a row whose form or control
// does not exist, so a skin may lack some of them.
constexpr ControlText kTexts[] = {
    {6, 0x6000018, 64},  {6, 0x600001A, 90},  {6, 0x6000024, 71},  {7, 0x7000005, 58}, {7, 0x7000006, 59},
    {7, 0x7000007, 60},  {7, 0x7000008, 61},  {7, 0x7000002, 63},  {7, 0x7000001, 62}, {5, 0x5000006, 112},
    {5, 0x5000005, 113},
};
constexpr ControlText kVolumeTexts[] = {{47, 0x2F000002, 72}, {47, 0x2F000007, 73}, {47, 0x2F000009, 74},
                                        {47, 0x2F00000B, 75}, {47, 0x2F00000C, 76}, {47, 0x2F00000D, 77}};
// Stand in for the volume texts when VolumeControlFeature is off.
constexpr ControlText kDetailTexts[] = {
    {48, 0x30000000, 74}, {48, 0x30000001, 75}, {48, 0x30000002, 76}, {48, 0x30000003, 77}};
constexpr ControlText kSecondStyleTexts[] = {{6, 0x600000D, 67}, {5, 0x5000001, 64}};

}  // namespace

// Gives null when either the form or the control is missing, so callers have to test the result.
UIComponent* Cell_FU::ControlAt(int32_t form, uint32_t id) {
    Form* f = GetForm(form);
    return f ? f->FindChild(id) : nullptr;
}

Button* Cell_FU::ButtonAt(int32_t form, uint32_t id) {
    UIComponent* c = ControlAt(form, id);
    return c ? c->AsButton() : nullptr;
}

bool Cell_FU::SecondStyle() { return Status().Block.Skin == 1; }

void Cell_FU::SetTexts() {
    UIString text;
    // The one UIString is refilled for each row. A control that is neither button nor label is
    // left alone.
    auto put = [&](const ControlText& t) {
        UIComponent* c = ControlAt(t.form, t.control);
        if (!c) return;
        UIText::GetText(text, t.text);
        if (Button* b = c->AsButton()) {
            b->SetText(text, 0);
        } else if (Label* l = c->AsLabel()) {
            l->SetText(text, 0);
        }
    };
    for (const ControlText& t : kTexts) put(t);
    // Always starts with the text for a running drive; RefreshSimPanel swaps in the paused one.
    put({5, 0x5000007, 110});   // the simulation panel reads "continue" while paused
    if (VolumeControlFeature) {
        for (const ControlText& t : kVolumeTexts) put(t);
    } else {
        for (const ControlText& t : kDetailTexts) put(t);
    }
    if (SecondStyle())
        for (const ControlText& t : kSecondStyleTexts) put(t);
}

// ---- Speed and road block -------------------------------------------------------------

void Cell_FU::UpdateSpeed() {
    Button* speed = ButtonAt(FU_FORM, kSpeed);
    // Under dead reckoning text 70 takes the place of the number. A simulated drive is exempt, as
    // its speed comes from the level and not from the vehicle.
    if (!Simulating && Status().DeadReckoning) {
        if (speed) {
            UIString text;
            speed->SetTextAlign(130, 0);
            speed->SetIcon(20, 0);
            speed->SetText(UIText::GetText(text, 70), 1);
        }
        return;
    }
    // A paused drive stands: its level is the speed it goes on at, not the vehicle's.
    const int32_t kmh = Simulating ? (SimPaused ? 0 : SimSpeedLevel * 30) : UILib_Common::Instance().CurrentSpeedKmh();
    // The fast look starts at exactly 120: simulated level 4 gives 120 and has it, level 3 gives
    // 90 and has not.
    const bool fast = kmh >= 120;
    MultiTextButton* remaining = nullptr;
    if (UIComponent* c = ControlAt(FU_FORM, kRemaining)) remaining = c->AsMultiTextButton();
    UIString text;
    if (!SecondStyle()) {
        if (speed) {
            // Alignment and icon are set on each update because the dead-reckoning branch leaves
            // its own values in the same button.
            speed->SetTextAlign(60, 0);
            speed->SetTextStyles(fast ? 244 : 3);
            speed->SetIcon(fast ? 269 : 268, 0);
            speed->SetText(UILib_Common::FormatInt(text, kmh), 1);
        }
        // This style has a speed button of its own, so the speed text in the remaining field is
        // emptied.
        if (remaining) remaining->SetText4(UIString(""), 1);
        return;
    }
    if (remaining) {
        // A simulated speed has to be formatted from kmh; otherwise FormatCurrentSpeed supplies
        // the text and kmh only picks the style.
        if (Simulating) {
            UILib_Common::FormatSpeed(text, kmh);
        } else {
            UILib_Common::FormatCurrentSpeed(text);
        }
        remaining->SetTextStyles(3, fast ? 244 : 233);
        remaining->SetText4(text, 1);
    }
}

void Cell_FU::ShowRoadBlock() {
    const bool second = SecondStyle();
    if (!second) SetVisibleOn(FU_FORM, kSpeed, true);
    SetVisibleOn(FU_FORM, kRoad, true);
    SetVisibleOn(FU_FORM, kBackdrop, true);
    if (second) {
        // In the second style the remaining field needs a running guidance and gives way to the
        // guide view.
        SetVisibleOn(FU_FORM, kRemaining, Guiding() && !GuideViewMode);
        SetVisibleOn(FU_FORM, kCondition, false);
    } else {
        SetVisibleOn(FU_FORM, kRemaining, true);
        SetVisibleOn(FU_FORM, kCondition, true);
    }
}

// In the second style the remaining and condition fields are not touched and keep their present
// state.
void Cell_FU::HideRoadBlock() {
    for (uint32_t id : {kSpeed, kRoad, kBackdrop}) SetVisibleOn(FU_FORM, id, false);
    if (!SecondStyle()) {
        SetVisibleOn(FU_FORM, kRemaining, false);
        SetVisibleOn(FU_FORM, kCondition, false);
    }
}

bool Cell_FU::IsCovered(uint32_t id) const {
    for (uint32_t i = 0; i < CoveredCount; ++i)
        if (Covered[i].id == id) return true;
    return false;
}

void Cell_FU::CoverMapButtons(int32_t panelForm) {
    Form* panel = GetForm(panelForm);
    Form* map = GetForm(FU_FORM);
    if (!panel || !map) return;
    // The comparisons are strict, so boxes that only touch do not overlap: one from 0 with width
    // 50 and one starting at 50 fail on 50 < 50.
    auto overlap = [](const UIComponent* a, const UIComponent* b) {
        return a->GetLeft() < b->GetLeft() + b->GetWidth() && b->GetLeft() < a->GetLeft() + a->GetWidth() &&
               a->GetTop() < b->GetTop() + b->GetHeight() && b->GetTop() < a->GetTop() + a->GetHeight();
    };
    for (size_t i = 0; i < map->GetChildCount(); ++i) {
        UIComponent* c = map->GetChildAt(i);
        // Buttons already hidden are not noted, so uncovering cannot bring up one that was hidden
        // for another reason.
        if (!c->IsVisible() || (!c->AsButton() && !c->AsMultiTextButton())) continue;
        bool under = false;
        for (size_t k = 0; k < panel->GetChildCount() && !under; ++k) {
            const UIComponent* p = panel->GetChildAt(k);
            under = p->IsVisible() && overlap(c, p);
        }
        // With the list full a button stays visible: hidden without an entry, it would not be
        // shown again by UncoverMapButtons.
        if (!under || IsCovered(c->GetID()) || CoveredCount == sizeof Covered / sizeof Covered[0]) continue;
        c->SetVisible(0, 1);
        Covered[CoveredCount++] = {panelForm, c->GetID()};
    }
}

// Repeats the covering for each open panel, to catch buttons shown since. Ids already listed are
// skipped, so repeated calls add no duplicates.
void Cell_FU::KeepUnderOpenPanels() {
    if (FuncPanelOpen) CoverMapButtons(FU_FUNC_FORM);
    if (SimPanelOpen) CoverMapButtons(kSimForm);
    if (LayoutPanelOpen) CoverMapButtons(Status().AssistMapOn ? kLayoutForm : kLayoutForm2);
    if (VolumePanelOpen) CoverMapButtons(VolumeForm());
    if (FormIsShown(kBoardForm)) CoverMapButtons(kBoardForm);
    if (FormIsShown(kCrossForm)) CoverMapButtons(kCrossForm);
}

// Entries of other panels are moved up in place; kept never passes i, so no unread entry is
// overwritten. With entries of forms 5, 7, 5 and a call for 5, form 7's entry moves to slot 0 and
// two ids go to back, which is as large as the list itself.
void Cell_FU::UncoverMapButtons(int32_t panelForm) {
    uint32_t kept = 0, given = 0;
    uint32_t back[sizeof Covered / sizeof Covered[0]];
    for (uint32_t i = 0; i < CoveredCount; ++i) {
        if (Covered[i].panel == panelForm) {
            back[given++] = Covered[i].id;
        } else {
            Covered[kept++] = Covered[i];
        }
    }
    // Shortened before the buttons are shown, so IsCovered no longer reports them by then.
    CoveredCount = kept;
    // Shown directly: the panel may still count as open while it closes.
    for (uint32_t i = 0; i < given; ++i)
        if (UIComponent* c = ControlAt(FU_FORM, back[i])) c->SetVisible(1, 1);
}

// ---- Bubble strip ---------------------------------------------------------------------

void Cell_FU::ToggleBubbleStrip() {
    if (FuButtonsShown) {
        if (BubbleTimer) KillTimer(BubbleTimer);
        BubbleTimer = 0;
        // Hides the buttons of both styles, so it need not know which one was shown.
        for (uint32_t id : {0x6000004u, 0x6000005u, 0x6000006u, 0x6000008u, 0x6000009u, 0x6000007u, 0x600000Au})
            SetVisibleOn(FU_FORM, id, false);
        FuButtonsShown = 0;
        return;
    }
    for (uint32_t id : {0x6000004u, 0x6000005u, 0x6000006u, 0x6000008u, 0x600000Au}) SetVisibleOn(FU_FORM, id, true);
    // One place in the strip differs by style: exactly one of these two buttons is shown.
    SetVisibleOn(FU_FORM, 0x6000009, !SecondStyle());
    SetVisibleOn(FU_FORM, 0x6000007, SecondStyle());
    FuButtonsShown = 1;
    if (BubbleTimer) KillTimer(BubbleTimer);
    BubbleTimer = SetTimer(kBubbleTimer, 6000, 1, 2);
    if (!BubbleTimer) UICheckFailed(kSource, 1634);
}

// ---- Volume ---------------------------------------------------------------------------

Cell_ViewBase::VolumePanelPlace Cell_FU::VolumePlace() const { return {FU_FORM, kVolumeButton, 1, kSource, 1760}; }

// The other panels close first. CloseSimPanel gives back the buttons it covered, and those under
// the volume panel are then noted afresh for its own form by the last call.
void Cell_FU::OpenVolumePanel() {
    HideSideButtons();
    CloseZoomPanel();
    CloseAssistZoomPanel();
    CloseFuncPanel();
    CloseSimPanel();   // else it stays without its timer under the panel
    CloseLayoutPanel();
    UpdateCameraAndSign();
    ShowRoadBlock();
    // The panel's top row lies over the crossing list's last: the list gives way while it is open.
    if (FormIsShown(kCrossForm)) {
        HideFormIfShown(kCrossForm);
        ShowLanes();
        // Tells OnVolumePanelHidden that the list was taken away here and has to return.
        ListUnderVolumePanel = 1;
    }
    ShowVolumePanel();
    CoverMapButtons(VolumeForm());
}

void Cell_FU::OnVolumePanelHidden(int32_t form) {
    UncoverMapButtons(form);
    // The flag is read and cleared in one go, so the list returns at most once per opening, and
    // only if the layout is still 3.
    const bool list = ListUnderVolumePanel != 0;
    ListUnderVolumePanel = 0;
    if (list && LayoutMode == 3) ShowCrossList();   // the cross map's own list
}
