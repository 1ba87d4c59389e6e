/*
 * Edits a set of weekdays as seven check boxes over a bit mask. The mask is copied from the common
 * library in OnCreate, changed locally by clicks, and written back only by Confirm, so Return and
 * the map button leave the library's mask as it was.
 */
#include "Cell/Tools/Cell_SelectBlockedDay.h"

#include "Cell/Tools/ToolControls.h"
#include "Lib/UILib_Common.h"

namespace {

constexpr uint32_t kClick = 0x4a801;
constexpr uint32_t kConfirm = 0x6b000000, kFirstDay = 0x6b000001, kGoToMap = 0x6b000008, kReturn = 0x6b000009;
constexpr uint32_t kHeading = 0x6b00000a;

}  // namespace

int Cell_SelectBlockedDay::OnCreate(int32_t) {
    Mask = UILib_Common::Instance().GetBlockedDays();
    AttachForm(FORM);
    return 0;
}

int Cell_SelectBlockedDay::OnShow(int32_t) {
    if (!IsVisible()) return 0;
    SetTexts();
    RefreshClock();
    ShowForm(FORM, 301, 1);
    return 0;
}

int Cell_SelectBlockedDay::OnHide(int32_t) {
    if (IsVisible()) HideForm(FORM, 0);
    return 0;
}

int Cell_SelectBlockedDay::OnDestroy(int32_t) {
    DetachForm(FORM);
    return 0;
}

void Cell_SelectBlockedDay::SetTexts() {
    ToolControls::SetTextId(this, kHeading, 462);
    ToolControls::SetTextId(this, kFirstDay, 469);   // Sunday, bit 0
    // Texts 463 to 468 serve bits 1 to 6. The loop cannot start at 0, since 462 is the heading,
    // which is why Sunday is set separately.
    for (uint32_t i = 1; i < 7; ++i) ToolControls::SetTextId(this, kFirstDay + i, 462 + static_cast<int32_t>(i));
    ToolControls::SetTextId(this, kConfirm, 45);
    ToolControls::SetTextId(this, kReturn, 47);
    ToolControls::SetTextId(this, kGoToMap, 48);
    Refresh();
}

void Cell_SelectBlockedDay::Refresh() {
    for (uint32_t i = 0; i < 7; ++i) ToolControls::SetChecked(this, kFirstDay + i, (Mask >> i) & 1);
}

int Cell_SelectBlockedDay::OnEvent(uint32_t id, uint32_t param1, uint32_t param2) {
    if (id == kClick) {
        if (param1 >= kFirstDay && param1 < kFirstDay + 7) {
            // Flips the day's bit: with mask 0x41, Sunday and Saturday, a click on the last box
            // leaves 0x01. The cast narrows the wider result back to eight bits.
            Mask = static_cast<uint8_t>(Mask ^ (1u << (param1 - kFirstDay)));
            Refresh();
            return 0;
        }
        if (param1 == kConfirm) {
            // Written before BackCell, so the mask is in place when the screen behind takes over.
            UILib_Common::Instance().SetBlockedDays(Mask);
            return BackCell(), 0;
        }
        if (param1 == kReturn) return OnBack(id, param1, param2), 0;
        if (param1 == kGoToMap) return ReturnToMap(), 0;
    }
    return CellNavi::OnEvent(id, param1, param2) == 0 ? 0 : 1;
}
