// The volume panel of map browsing: the voice volume on a slider or in steps
// of ten, mute, and the broadcast prompt level; it closes by itself six
// seconds after it was opened or last used.
#include "Cell/Navi/Cell_FU.h"
#include "Cell/Navi/Cell_MapBrowse.h"
#include "Cell/UICheck.h"
#include "Form/Components/Button.h"
#include "Form/Components/Form.h"
#include "Form/Components/ImageBox.h"
#include "Form/Components/Label.h"
#include "Lib/UILib_Common.h"
#include "Lib/UILib_Status.h"
#include "Lib/UIText.h"

namespace {

const char kSource[] = "..\\Cell\\Cell_MapBrowse";
constexpr uint32_t kVolumeTimerEvent = 0x1000F, kVolumeMs = 6000;
constexpr uint32_t kThumb = 0x2F000001, kSlider = 0x2F000003, kBar = 0x2F000004, kVolumeDown = 0x2F000006,
                   kMute = 0x2F000007, kVolumeUp = 0x2F000008, kVolumeButton = 0xF000004;
constexpr uint32_t kLevelsWithSlider = 0x2F00000B, kLevelsOnly = 0x30000001;
constexpr int32_t kThisVolume = 709;   // "这是当前音量"

UILib_Status& Status() { return UILib_Status::Instance(); }

UIComponent* ControlOf(Cell* cell, int32_t form, uint32_t id) {
    Form* f = cell->GetForm(form);
    return f ? f->FindChild(id) : nullptr;
}

void IconOf(Cell* cell, int32_t form, uint32_t id, int32_t icon) {
    if (UIComponent* c = ControlOf(cell, form, id))
        if (Button* b = c->AsButton())
            if (b->GetIcon() != icon) b->SetIcon(icon, 1);
}

}  // namespace

void Cell_MapBrowse::ShowVolumePanel() {
    if (VolumePanelShown) return;
    VolumePanelShown = 1;
    RefreshVolumePanel();
    ShowForm(VolumeForm(), 305, 1);
    RestartVolumeTimer();
}

void Cell_MapBrowse::HideVolumePanel() {
    if (!VolumePanelShown) return;
    VolumePanelShown = 0;
    HideForm(VolumeForm(), 0);
    KillTimerOf(&VolumeTimer);
    if (Status().Block.Skin == 1) RefreshVolumeButton();
}

void Cell_MapBrowse::RestartVolumeTimer() {
    KillTimerOf(&VolumeTimer);
    VolumeTimer = SetTimer(kVolumeTimerEvent, kVolumeMs, 1, 2);
    if (!VolumeTimer) UICheckFailed(kSource, 7320);
}

// The fill bar and the thumb `offset` pixels from the slider's left edge.
void Cell_MapBrowse::PlaceVolumeThumb(int32_t offset) {
    if (UIComponent* bar = ControlOf(this, 47, kBar)) {
        bar->SetRelWidth(static_cast<int16_t>(offset));
        bar->SetRedrawMode(1);
    }
    if (UIComponent* thumb = ControlOf(this, 47, kThumb)) {
        thumb->SetRelLeft(static_cast<int16_t>(SliderLeft - ThumbWidth / 2 + offset));
        thumb->SetRedrawMode(2);
    }
}

void Cell_MapBrowse::RefreshVolumePanel() {
    const int32_t level = Status().GetSystemSetting34();
    if (VolumeControl) {
        IconOf(this, 47, kMute, Mute ? 128 : 129);
        for (uint32_t id : {kSlider, kVolumeDown, kVolumeUp}) SetPressableOn(47, id, !Mute);
        if (UIComponent* c = ControlOf(this, 47, kBar))
            if (Label* bar = c->AsLabel()) bar->SetBackground(Mute ? 900 : 899, 1);
        if (UIComponent* c = ControlOf(this, 47, kThumb))
            if (ImageBox* thumb = c->AsImageBox()) thumb->SetImage(Mute ? 766 : 765, 1);
        // A skin without the slider's record has length 0: the thumb stays at the left edge.
        PlaceVolumeThumb(SliderLength > 0 ? SliderLength * Volume / 100 : 0);
    }
    const uint32_t first = VolumeControl ? kLevelsWithSlider : kLevelsOnly;
    for (int32_t i = 0; i < 3; ++i) IconOf(this, VolumeForm(), first + i, i == level ? 130 : 131);
}

void Cell_MapBrowse::RefreshVolumeButton() {
    int32_t icon = Mute ? 8 : 67;
    if (!Mute && Status().Block.Skin == 1) {
        const int32_t level = Status().GetSystemSetting34();
        icon = level == 0 ? 234 : level == 1 ? 235 : 67;
    }
    IconOf(this, MB_FORM, kVolumeButton, icon);
}

void Cell_MapBrowse::SpeakVolume() {
    UIString text;
    UILib_Common::Instance().SpeakText(UIText::GetText(text, kThisVolume).c_str(), 0);
}

void Cell_MapBrowse::OnVolumeSlider(uint32_t p2) {
    RestartVolumeTimer();
    if (SliderLength <= 0) return;   // no slider in the skin: nothing to divide by
    // The pen comes in screen coordinates, the slider's record in the panel's.
    int32_t x = static_cast<int32_t>(p2 & 0xFFFF);
    if (Form* panel = GetForm(47)) x -= panel->GetLeft();
    const int32_t offset = Cell_FU::SliderOffsetAt(x, SliderLeft, SliderLength);
    Volume = Cell_FU::VolumeOfOffset(offset, SliderLength);
    Status().SetVolume(Volume);
    PlaceVolumeThumb(offset);
    SpeakVolume();
}

void Cell_MapBrowse::OnVolumeDown() {
    RestartVolumeTimer();
    Volume = Volume < 10 ? 0 : Volume - 10;
    if (Volume < 10) Volume = 0;
    Status().SetVolume(Volume);
    PlaceVolumeThumb(SliderLength > 0 ? SliderLength * Volume / 100 : 0);
    SpeakVolume();
}

void Cell_MapBrowse::OnVolumeUp() {
    RestartVolumeTimer();
    Volume = Volume + 10 > 100 ? 100 : Volume + 10;
    Status().SetVolume(Volume);
    PlaceVolumeThumb(SliderLength > 0 ? SliderLength * Volume / 100 : 0);
    SpeakVolume();
}

void Cell_MapBrowse::OnMuteToggle() {
    RestartVolumeTimer();
    Mute = Mute ? 0 : 1;
    Status().SetSystemSetting32(Mute);
    RefreshVolumePanel();
    RefreshVolumeButton();
}

void Cell_MapBrowse::OnPromptLevel(int32_t level) {
    RestartVolumeTimer();
    Status().SetSystemSetting34(level);
    RefreshVolumePanel();
}
