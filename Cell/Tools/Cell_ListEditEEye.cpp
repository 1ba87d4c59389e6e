/*
 * Adds camera warning switches to the shared edit list: one for the warnings as a whole and one
 * for each of the five camera types. The settings live in the shared status. OnCreate copies the
 * type options into TypeFlags, a click changes flag and status together, and ShowSwitches then
 * brings the buttons in line with both.
 */
#include "Cell/Tools/Cell_ListEditEEye.h"

#include "Form/Components/Button.h"
#include "Lib/UILib_Status.h"

namespace {

constexpr ListEditControls kControls = {
    59, 0x3B00001C, 0x3B00000A, 0x3B000010, 0, 0x3B000022, 598,
    0x3B000023, 0x3B000024, 0x3B020000, 0x3B020001, 0x3B000025, 0x3B000001, 0x3B000002,
};
constexpr uint32_t kWarnings = 0x3B000003, kTipLabel = 0x3B000004, kType0 = 0x3B000005, kRowPicture0 = 0x3B000016;
constexpr int32_t kTextTip = 606, kTextType0 = 599;
constexpr int32_t kIconOn = 178, kIconOff = 179, kChecked = 128, kUnchecked = 129;

UILib_Status& Status() { return UILib_Status::Instance(); }

}  // namespace

Cell_ListEditEEye::Cell_ListEditEEye() : Cell_ListEdit(kControls, 24, 24, false) {}

int Cell_ListEditEEye::OnCreate(int32_t mode) {
    Cell_ListEdit::OnCreate(mode);
    // Cleared first because the loop only adds bits. Options count from 1 and bits from 0: option
    // 3 is bit 2, value 4.
    TypeFlags = 0;
    for (int32_t k = 0; k < CAMERA_TYPES; ++k)
        if (Status().GetGuideOption(k + 1)) TypeFlags |= static_cast<uint8_t>(1u << k);
    return 0;
}

void Cell_ListEditEEye::BeforeForm() { ShowSwitches(); }

void Cell_ListEditEEye::SetIcon(uint32_t id, int32_t icon) {
    Button* b = ButtonOf(id);
    if (b && b->GetIcon() != icon) b->SetIcon(icon, 1);
}

void Cell_ListEditEEye::ShowSwitches() {
    // The main switch is read from the status on each call, so a click need only change the
    // setting there.
    WarningsOn = Status().GetGuideSetting425() ? 1 : 0;
    SetIcon(kWarnings, WarningsOn ? kIconOn : kIconOff);
    for (uint32_t k = 0; k < CAMERA_TYPES; ++k) {
        SetIcon(kType0 + k, TypeFlags & (1u << k) ? kChecked : kUnchecked);
        // With the warnings off the type switches are disabled but keep showing their checks, so
        // the choice is still there when the warnings come back on.
        SetEnabled(kType0 + k, WarningsOn != 0);
    }
}

bool Cell_ListEditEEye::OnOwnControl(uint32_t id) {
    if (id == kWarnings) {
        Status().SetGuideSetting425(Status().GetGuideSetting425() ? 0 : 1);
        ShowSwitches();
        return true;
    }
    if (id >= kType0 && id < kType0 + CAMERA_TYPES) {
        const uint32_t k = id - kType0;
        // The toggled bit is also the value to store: flags 0x1F with k = 2 become 0x1B, and
        // option 3 is set to 0.
        TypeFlags ^= static_cast<uint8_t>(1u << k);
        Status().SetGuideOption(static_cast<int32_t>(k) + 1, TypeFlags & (1u << k) ? 1 : 0);
        ShowSwitches();
        return true;
    }
    return false;
}

void Cell_ListEditEEye::FillOwn(int32_t row, bool named) {
    if (UIComponent* c = Control(kRowPicture0 + static_cast<uint32_t>(row))) c->SetVisible(named ? 1 : 0, 1);
}

void Cell_ListEditEEye::EmptyOwn() {
    for (uint32_t i = 0; i < ROWS; ++i)
        if (UIComponent* c = Control(kRowPicture0 + i)) c->SetVisible(0, 1);
}

void Cell_ListEditEEye::OwnTexts() {
    SetTextId(kTipLabel, kTextTip);
    for (uint32_t k = 0; k < CAMERA_TYPES; ++k) SetTextId(kType0 + k, kTextType0 + static_cast<int32_t>(k));
}
