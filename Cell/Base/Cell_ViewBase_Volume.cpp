// The volume panel of the map screens: the voice volume on a slider or in steps
// of ten, mute, and the broadcast prompt detail; it closes by itself six
// seconds after it was opened or last touched. Each screen names its volume
// button and its check source in `VolumePlace`.
#include "Cell/Base/Cell_ViewBase.h"

#include "Cell/UICheck.h"
#include "Form/Components/Button.h"
#include "Form/Components/Form.h"
#include "Form/Components/ImageBox.h"
#include "Form/Components/Label.h"
#include "Lib/UILib_Common.h"
#include "Lib/UILib_Status.h"
#include "Lib/UIText.h"

namespace {

constexpr uint32_t kVolumeTimerEvent = 0x1000F, kVolumeMs = 6000;
constexpr int32_t kSliderForm = 47;
constexpr uint32_t kKnob = 0x2F000001, kSlider = 0x2F000003, kBar = 0x2F000004, kQuieter = 0x2F000006,
                   kMute = 0x2F000007, kLouder = 0x2F000008;
constexpr uint32_t kDetailWithSlider = 0x2F00000B, kDetailOnly = 0x30000001;
constexpr int32_t kThisVolume = 709;   // "这是当前音量"

UILib_Status& Status() { return UILib_Status::Instance(); }

UIComponent* ControlOf(Cell* cell, int32_t form, uint32_t id) {
    Form* f = cell->GetForm(form);
    return f ? f->FindChild(id) : nullptr;
}

Button* ButtonOf(Cell* cell, int32_t form, uint32_t id) {
    UIComponent* c = ControlOf(cell, form, id);
    return c ? c->AsButton() : nullptr;
}

void IconOf(Cell* cell, int32_t form, uint32_t id, int32_t icon) {
    if (Button* b = ButtonOf(cell, form, id))
        if (b->GetIcon() != icon) b->SetIcon(icon, 1);
}

void SpeakThisVolume() {
    UIString text;
    UILib_Common::Instance().SpeakText(UIText::GetText(text, kThisVolume).c_str(), 0);
}

}  // namespace

Cell_ViewBase::VolumePanelPlace Cell_ViewBase::VolumePlace() const {
    return {-1, 0, 1, "..\\Cell\\Cell_ViewBase", 0};
}

void Cell_ViewBase::ShowVolumePanel() {
    if (VolumePanelOpen) return;
    VolumePanelOpen = 1;
    Muted = Status().GetSystemSetting32() ? 1 : 0;
    RefreshVolumePanel();
    ShowForm(VolumeForm(), 305, 1);
    RestartVolumeTimer();
}

void Cell_ViewBase::HideVolumePanel() {
    if (!VolumePanelOpen) return;
    VolumePanelOpen = 0;
    HideForm(VolumeForm(), VolumePlace().hideRefresh);
    OnVolumePanelHidden(VolumeForm());
    if (VolumeTimer) KillTimer(VolumeTimer);
    VolumeTimer = 0;
    if (Status().Block.Skin == 1) RefreshVolumeButton();
}

// Every touch in the panel keeps it open six seconds more.
void Cell_ViewBase::RestartVolumeTimer() {
    if (VolumeTimer) KillTimer(VolumeTimer);
    VolumeTimer = SetTimer(kVolumeTimerEvent, kVolumeMs, 1, 2);
    if (!VolumeTimer) {
        const VolumePanelPlace place = VolumePlace();
        UICheckFailed(place.source, place.timerCheckLine);
    }
}

void Cell_ViewBase::RefreshVolumeButton() {
    const VolumePanelPlace place = VolumePlace();
    if (!place.button) return;
    int32_t icon = Muted ? 8 : 67;
    if (!Muted && Status().Block.Skin == 1) {
        static const int32_t kByDetail[] = {234, 235, 67};
        const int32_t level = Status().GetSystemSetting34();
        if (level >= 0 && level <= 2) icon = kByDetail[level];
    }
    IconOf(this, place.buttonForm, place.button, icon);
}

// The knob and the fill bar at `offset` pixels from the slider's left end.
void Cell_ViewBase::PlaceVolumeKnob(int32_t offset, int redrawMode) {
    if (UIComponent* bar = ControlOf(this, kSliderForm, kBar)) {
        if (bar->GetRelWidth() != offset) {
            bar->SetRelWidth(static_cast<int16_t>(offset));
            bar->SetRedrawMode(redrawMode);
        }
    }
    if (UIComponent* knob = ControlOf(this, kSliderForm, kKnob)) {
        const int16_t left = static_cast<int16_t>(SliderLeft - KnobWidth / 2 + offset);
        if (knob->GetRelLeft() != left) {
            knob->SetRelLeft(left);
            knob->SetRedrawMode(redrawMode);
        }
    }
}

void Cell_ViewBase::RefreshVolumePanel() {
    const int32_t level = Status().GetSystemSetting34();
    if (VolumeControlFeature) {
        for (uint32_t id : {kSlider, kQuieter, kLouder})
            if (UIComponent* c = ControlOf(this, kSliderForm, id)) c->SetPressable(Muted ? 0 : 1, 1);
        if (UIComponent* c = ControlOf(this, kSliderForm, kBar))
            if (Label* bar = c->AsLabel()) bar->SetBackground(Muted ? 900 : 899, 1);
        if (UIComponent* c = ControlOf(this, kSliderForm, kKnob))
            if (ImageBox* knob = c->AsImageBox()) knob->SetImage(Muted ? 766 : 765, 1);
        // Without the skin's slider record the width is 0: the knob stays at the left end.
        PlaceVolumeKnob(SliderWidth > 0 ? Volume * SliderWidth / 100 : 0, 1);
        IconOf(this, kSliderForm, kMute, Muted ? 128 : 129);
    }
    const uint32_t first = VolumeControlFeature ? kDetailWithSlider : kDetailOnly;
    for (int32_t i = 0; i < 3; ++i) IconOf(this, VolumeForm(), first + static_cast<uint32_t>(i), i == level ? 130 : 131);
}

int32_t Cell_ViewBase::SliderOffsetAt(int32_t x, int32_t sliderLeft, int32_t sliderWidth) {
    if (sliderWidth <= 0) return 0;   // no slider in the skin
    if (x < sliderLeft + sliderWidth / 10) return 0;
    if (x >= sliderLeft + sliderWidth) return sliderWidth;
    return x - sliderLeft;
}

int32_t Cell_ViewBase::VolumeOfOffset(int32_t offset, int32_t sliderWidth) {
    return sliderWidth > 0 ? offset * 100 / sliderWidth : 0;
}

void Cell_ViewBase::VolumeSliderClick(uint32_t p2) {
    if (SliderWidth <= 0) return;   // a skin without the slider's record: nothing to divide by
    // The pen comes in screen coordinates, the slider's record in the panel's.
    int32_t x = static_cast<int32_t>(p2 & 0xFFFF);
    if (Form* panel = GetForm(kSliderForm)) x -= panel->GetLeft();
    const int32_t offset = SliderOffsetAt(x, SliderLeft, SliderWidth);
    Volume = VolumeOfOffset(offset, SliderWidth);
    Status().SetVolume(Volume);
    PlaceVolumeKnob(offset, 1);
    SpeakThisVolume();
}

void Cell_ViewBase::VolumeStep(int32_t delta) {
    if (delta < 0) {
        Volume = Volume < 10 ? 0 : Volume - 10;
        if (Volume < 10) Volume = 0;
    } else {
        Volume = Volume + 10 > 100 ? 100 : Volume + 10;
    }
    Status().SetVolume(Volume);
    PlaceVolumeKnob(SliderWidth > 0 ? Volume * SliderWidth / 100 : 0, 2);
    SpeakThisVolume();
}

void Cell_ViewBase::ToggleMute() {
    Muted = Muted ? 0 : 1;
    Status().SetSystemSetting32(Muted);
    RefreshVolumePanel();
    RefreshVolumeButton();
}

void Cell_ViewBase::SetDetailLevel(int32_t level) {
    Status().SetSystemSetting34(level);
    RefreshVolumePanel();
}
