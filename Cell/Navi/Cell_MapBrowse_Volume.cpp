// Map browsing's side of the volume panel (the panel is the map screens' one,
// Cell_ViewBase): its volume button, and every touch keeps the panel open.
#include "Cell/Navi/Cell_MapBrowse.h"

namespace {

const char kSource[] = "..\\Cell\\Cell_MapBrowse";
constexpr uint32_t kVolumeButton = 0xF000004;

}  // namespace

Cell_ViewBase::VolumePanelPlace Cell_MapBrowse::VolumePlace() const { return {MB_FORM, kVolumeButton, 0, kSource, 7320}; }

void Cell_MapBrowse::OnVolumeSlider(uint32_t p2) {
    RestartVolumeTimer();
    VolumeSliderClick(p2);
}

void Cell_MapBrowse::OnVolumeDown() {
    RestartVolumeTimer();
    VolumeStep(-10);
}

void Cell_MapBrowse::OnVolumeUp() {
    RestartVolumeTimer();
    VolumeStep(10);
}

void Cell_MapBrowse::OnMuteToggle() {
    RestartVolumeTimer();
    ToggleMute();
}

void Cell_MapBrowse::OnPromptLevel(int32_t level) {
    RestartVolumeTimer();
    SetDetailLevel(level);
}
