// The main map's status widgets: speed field, road block, bubble strip, volume
// button and the volume panel with its slider, mute and voice detail buttons.
#include <cstring>

#include "Cell/Navi/Cell_FU.h"
#include "Cell/UICheck.h"
#include "Form/Components/Button.h"
#include "Form/Components/Form.h"
#include "Form/Components/ImageBox.h"
#include "Form/Components/Label.h"
#include "Form/Components/MultiTextButton.h"
#include "Form/ResourceManager.h"
#include "Form/Resources/SkinRecords.h"
#include "Lib/UILib_Common.h"
#include "Lib/UILib_Route.h"
#include "Lib/UILib_Status.h"
#include "Lib/UIText.h"

namespace {

constexpr uint32_t kVolumeTimer = 0x1000F, kBubbleTimer = 0x10028;
constexpr int32_t kVolumeForm = 47, kDetailForm = 48;
constexpr uint32_t kSpeed = 0x6000012, kRoad = 0x6000013, kBackdrop = 0x6000001, kRemaining = 0x6000014,
                   kCondition = 0x600000E, kVolumeButton = 0x600001B;
constexpr uint32_t kKnob = 0x2F000001, kSlider = 0x2F000003, kBar = 0x2F000004, kQuieter = 0x2F000006,
                   kMute = 0x2F000007, kLouder = 0x2F000008;
constexpr uint32_t kDetailWithSlider = 0x2F00000B, kDetailOnly = 0x30000001;
const char kSource[] = "..\\Cell\\Cell_FU.cpp";

UILib_Status& Status() { return UILib_Status::Instance(); }

struct ControlText {
    int32_t form;
    uint32_t control;
    int32_t text;
};
constexpr ControlText kTexts[] = {
    {6, 0x6000018, 64},  {6, 0x600001A, 90},  {6, 0x6000024, 71},  {7, 0x7000005, 58}, {7, 0x7000006, 59},
    {7, 0x7000007, 60},  {7, 0x7000008, 61},  {7, 0x7000002, 63},  {7, 0x7000001, 62}, {5, 0x5000006, 112},
    {5, 0x5000005, 113},
};
constexpr ControlText kVolumeTexts[] = {{47, 0x2F000002, 72}, {47, 0x2F000007, 73}, {47, 0x2F000009, 74},
                                        {47, 0x2F00000B, 75}, {47, 0x2F00000C, 76}, {47, 0x2F00000D, 77}};
constexpr ControlText kDetailTexts[] = {
    {48, 0x30000000, 74}, {48, 0x30000001, 75}, {48, 0x30000002, 76}, {48, 0x30000003, 77}};
constexpr ControlText kSecondStyleTexts[] = {{6, 0x600000D, 67}, {5, 0x5000001, 64}};

}  // namespace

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
    if (!Simulating && Status().DeadReckoning) {
        if (speed) {
            UIString text;
            speed->SetTextAlign(130, 0);
            speed->SetIcon(20, 0);
            speed->SetText(UIText::GetText(text, 70), 1);
        }
        return;
    }
    const int32_t kmh = Simulating ? SimSpeedLevel * 30 : UILib_Common::Instance().CurrentSpeedKmh();
    const bool fast = kmh >= 120;
    MultiTextButton* remaining = nullptr;
    if (UIComponent* c = ControlAt(FU_FORM, kRemaining)) remaining = c->AsMultiTextButton();
    UIString text;
    if (!SecondStyle()) {
        if (speed) {
            speed->SetTextAlign(60, 0);
            speed->SetTextStyles(fast ? 244 : 3);
            speed->SetIcon(fast ? 269 : 268, 0);
            speed->SetText(UILib_Common::FormatInt(text, kmh), 1);
        }
        if (remaining) remaining->SetText4(UIString(""), 1);
        return;
    }
    if (remaining) {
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
        SetVisibleOn(FU_FORM, kRemaining, Guiding() && !GuideViewMode);
        SetVisibleOn(FU_FORM, kCondition, false);
    } else {
        SetVisibleOn(FU_FORM, kRemaining, true);
        SetVisibleOn(FU_FORM, kCondition, true);
    }
}

void Cell_FU::HideRoadBlock() {
    for (uint32_t id : {kSpeed, kRoad, kBackdrop}) SetVisibleOn(FU_FORM, id, false);
    if (!SecondStyle()) {
        SetVisibleOn(FU_FORM, kRemaining, false);
        SetVisibleOn(FU_FORM, kCondition, false);
    }
}

// ---- Bubble strip ---------------------------------------------------------------------

void Cell_FU::ToggleBubbleStrip() {
    if (FuButtonsShown) {
        if (BubbleTimer) KillTimer(BubbleTimer);
        BubbleTimer = 0;
        for (uint32_t id : {0x6000004u, 0x6000005u, 0x6000006u, 0x6000008u, 0x6000009u, 0x6000007u, 0x600000Au})
            SetVisibleOn(FU_FORM, id, false);
        FuButtonsShown = 0;
        return;
    }
    for (uint32_t id : {0x6000004u, 0x6000005u, 0x6000006u, 0x6000008u, 0x600000Au}) SetVisibleOn(FU_FORM, id, true);
    SetVisibleOn(FU_FORM, 0x6000009, !SecondStyle());
    SetVisibleOn(FU_FORM, 0x6000007, SecondStyle());
    FuButtonsShown = 1;
    if (BubbleTimer) KillTimer(BubbleTimer);
    BubbleTimer = SetTimer(kBubbleTimer, 6000, 1, 2);
    if (!BubbleTimer) UICheckFailed(kSource, 1634);
}

// ---- Volume ---------------------------------------------------------------------------

void Cell_FU::UpdateVolumeButton() {
    Button* b = ButtonAt(FU_FORM, kVolumeButton);
    if (!b) return;
    int32_t icon = Muted ? 8 : 67;
    if (!Muted && SecondStyle()) {
        static const int32_t kByDetail[] = {234, 235, 67};
        const int32_t level = Status().GetSystemSetting34();
        if (level >= 0 && level <= 2) icon = kByDetail[level];
    }
    b->SetIcon(icon, 1);
}

void Cell_FU::OpenVolumePanel() {
    HideSideButtons();
    CloseZoomPanel();
    CloseAssistZoomPanel();
    CloseFuncPanel();
    CloseLayoutPanel();
    ShowRoadBlock();
    if (VolumePanelOpen) return;
    VolumePanelOpen = 1;
    Muted = Status().GetSystemSetting32() ? 1 : 0;
    RefreshVolumePanel();
    ShowForm(VolumeControlFeature ? kVolumeForm : kDetailForm, 305, 1);
    ResetVolumeTimer();
}

// Every touch in the panel keeps it open six seconds more.
void Cell_FU::ResetVolumeTimer() {
    if (VolumeTimer) KillTimer(VolumeTimer);
    VolumeTimer = SetTimer(kVolumeTimer, 6000, 1, 2);
    if (!VolumeTimer) UICheckFailed(kSource, 1760);
}

void Cell_FU::CloseVolumePanel() {
    if (!VolumePanelOpen) return;
    VolumePanelOpen = 0;
    HideForm(VolumeControlFeature ? kVolumeForm : kDetailForm, 1);
    if (VolumeTimer) KillTimer(VolumeTimer);
    VolumeTimer = 0;
    if (SecondStyle()) UpdateVolumeButton();
}

// The knob and the bar at `offset` pixels from the slider's left end.
void Cell_FU::PlaceVolumeKnob(int32_t offset, int redrawMode) {
    if (UIComponent* bar = ControlAt(kVolumeForm, kBar)) {
        if (bar->GetRelWidth() != offset) {
            bar->SetRelWidth(static_cast<int16_t>(offset));
            bar->SetRedrawMode(redrawMode);
        }
    }
    if (UIComponent* knob = ControlAt(kVolumeForm, kKnob)) {
        const int16_t left = static_cast<int16_t>(SliderLeft - KnobWidth / 2 + offset);
        if (knob->GetRelLeft() != left) {
            knob->SetRelLeft(left);
            knob->SetRedrawMode(redrawMode);
        }
    }
}

void Cell_FU::RefreshVolumePanel() {
    auto pressable = [&](int32_t form, uint32_t id, bool on) {
        if (Button* b = ButtonAt(form, id)) b->SetPressable(on ? 1 : 0, 1);
    };
    auto icon = [&](int32_t form, uint32_t id, int32_t list) {
        if (Button* b = ButtonAt(form, id))
            if (b->GetIcon() != list) b->SetIcon(list, 1);
    };
    const int32_t level = Status().GetSystemSetting34();
    if (VolumeControlFeature) {
        pressable(kVolumeForm, kSlider, !Muted);
        pressable(kVolumeForm, kQuieter, !Muted);
        pressable(kVolumeForm, kLouder, !Muted);
        if (UIComponent* c = ControlAt(kVolumeForm, kBar))
            if (Label* bar = c->AsLabel()) bar->SetBackground(Muted ? 900 : 899, 1);
        if (UIComponent* c = ControlAt(kVolumeForm, kKnob))
            if (ImageBox* knob = c->AsImageBox()) knob->SetImage(Muted ? 766 : 765, 1);
        // Without the skin's slider record the width is 0: the knob stays at the left end.
        PlaceVolumeKnob(SliderWidth > 0 ? Volume * SliderWidth / 100 : 0, 1);
        icon(kVolumeForm, kMute, Muted ? 128 : 129);
        for (int32_t i = 0; i < 3; ++i) icon(kVolumeForm, kDetailWithSlider + i, i == level ? 130 : 131);
    } else {
        for (int32_t i = 0; i < 3; ++i) icon(kDetailForm, kDetailOnly + i, i == level ? 130 : 131);
    }
}

int32_t Cell_FU::SliderOffsetAt(int32_t x, int32_t sliderLeft, int32_t sliderWidth) {
    if (sliderWidth <= 0) return 0;   // no slider in the skin
    if (x < sliderLeft + sliderWidth / 10) return 0;
    if (x >= sliderLeft + sliderWidth) return sliderWidth;
    return x - sliderLeft;
}

int32_t Cell_FU::VolumeOfOffset(int32_t offset, int32_t sliderWidth) {
    return sliderWidth > 0 ? offset * 100 / sliderWidth : 0;
}

void Cell_FU::VolumeSliderClick(uint32_t p2) {
    if (SliderWidth <= 0) return;   // a skin without the slider's record: nothing to set
    // The click comes in screen coordinates, the slider's record in the panel's.
    int32_t x = static_cast<int32_t>(p2 & 0xFFFF);
    if (Form* panel = GetForm(kVolumeForm)) x -= panel->GetLeft();
    const int32_t offset = SliderOffsetAt(x, SliderLeft, SliderWidth);
    Volume = VolumeOfOffset(offset, SliderWidth);
    Status().SetVolume(Volume);
    PlaceVolumeKnob(offset, 1);
    UIString text;
    UILib_Common::Instance().SpeakText(UIText::GetText(text, 709).c_str(), 0);
}

void Cell_FU::VolumeStep(int32_t delta) {
    if (delta < 0) {
        Volume = Volume < 10 ? 0 : Volume - 10;
        if (Volume < 10) Volume = 0;
    } else {
        Volume = Volume + 10 > 100 ? 100 : Volume + 10;
    }
    Status().SetVolume(Volume);
    PlaceVolumeKnob(SliderWidth > 0 ? Volume * SliderWidth / 100 : 0, 2);
    UIString text;
    UILib_Common::Instance().SpeakText(UIText::GetText(text, 709).c_str(), 0);
}

void Cell_FU::ToggleMute() {
    Muted = Muted ? 0 : 1;
    Status().SetSystemSetting32(Muted);
    RefreshVolumePanel();
    UpdateVolumeButton();
}

void Cell_FU::SetDetailLevel(int32_t level) {
    Status().SetSystemSetting34(level);
    RefreshVolumePanel();
}
