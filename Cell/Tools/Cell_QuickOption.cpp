/*
 * Lets the user tick operations in a row of check boxes and stores the result as a bit mask in the
 * status library. OnCreate takes a copy of the stored mask, clicks change only that copy, and
 * StoreMask writes a mask back and leaves the screen. Cancel and Return leave without writing,
 * which drops the changes.
 */
#include "Cell/Tools/Cell_QuickOption.h"

#include "Cell/Tools/ToolControls.h"
#include "Lib/UILib_Status.h"

namespace {

constexpr uint32_t kClick = 0x4a801;
// The eleven boxes take the ids 0x72000003 to 0x7200000d, right up to kGoToMap.
constexpr uint32_t kDefault = 0x72000000, kSave = 0x72000001, kCancel = 0x72000002, kFirstBox = 0x72000003;
constexpr uint32_t kGoToMap = 0x7200000e, kReturn = 0x7200000f, kHeading = 0x72000010;

}  // namespace

int Cell_QuickOption::OnCreate(int32_t) {
    Mask = UILib_Status::Instance().GetQuickMenuMask();
    AttachForm(FORM);
    return 0;
}

int Cell_QuickOption::OnShow(int32_t) {
    if (!IsVisible()) return 0;
    SetTexts();
    RefreshClock();
    ShowForm(FORM, 301, 1);
    return 0;
}

int Cell_QuickOption::OnHide(int32_t) {
    if (IsVisible()) HideForm(FORM, 0);
    return 0;
}

int Cell_QuickOption::OnDestroy(int32_t) {
    DetachForm(FORM);
    return 0;
}

void Cell_QuickOption::SetTexts() {
    ToolControls::SetTextId(this, kHeading, 732);
    // The box captions are the consecutive texts 733 to 743, in bit order.
    for (uint32_t i = 0; i < OPERATIONS; ++i) ToolControls::SetTextId(this, kFirstBox + i, 733 + static_cast<int32_t>(i));
    ToolControls::SetTextId(this, kDefault, 744);
    ToolControls::SetTextId(this, kSave, 745);
    ToolControls::SetTextId(this, kCancel, 746);
    ToolControls::SetTextId(this, kReturn, 47);
    ToolControls::SetTextId(this, kGoToMap, 48);
    // Brings the boxes in line with Mask each time the texts are set, and so on each visible
    // OnShow.
    Refresh();
}

// At seven chosen only the chosen boxes stay enabled, so that an eighth cannot be added
// while each of the seven can still be cleared.
void Cell_QuickOption::Refresh() {
    Chosen = 0;
    for (uint32_t i = 0; i < OPERATIONS; ++i) {
        const bool on = (Mask >> i) & 1;
        ToolControls::SetChecked(this, kFirstBox + i, on);
        if (on) ++Chosen;
    }
    // Needs a second pass because Chosen must be complete first. Mask 63 has six bits set, so all
    // boxes stay enabled; adding bit 6 makes seven and disables boxes 7 to 10.
    for (uint32_t i = 0; i < OPERATIONS; ++i)
        ToolControls::SetPressable(this, kFirstBox + i, Chosen < MAX_CHOSEN || ((Mask >> i) & 1));
}

int Cell_QuickOption::StoreMask(uint32_t mask) {
    UILib_Status& status = UILib_Status::Instance();
    status.SetQuickMenuMask(mask);
    // Marks the stored mask as changed, even if its value is the same as before.
    status.QuickMenuDirty = 1;
    BackCell();
    return 0;
}

int Cell_QuickOption::OnEvent(uint32_t id, uint32_t param1, uint32_t param2) {
    if (id == kClick) {
        if (param1 >= kFirstBox && param1 < kFirstBox + OPERATIONS) {
            // Flips one bit. The limit of seven is not tested here but kept by Refresh through the
            // enabled state of the boxes.
            Mask ^= 1u << (param1 - kFirstBox);
            Refresh();
            return 0;
        }
        if (param1 == kSave) return StoreMask(Mask);
        // The default is stored at once, without passing through Mask or waiting for Save.
        if (param1 == kDefault) return StoreMask(DEFAULT_MASK);
        if (param1 == kCancel || param1 == kReturn) return OnBack(id, param1, param2), 0;
        if (param1 == kGoToMap) return ReturnToMap(), 0;
    }
    return CellNavi::OnEvent(id, param1, param2) == 0 ? 0 : 1;
}
