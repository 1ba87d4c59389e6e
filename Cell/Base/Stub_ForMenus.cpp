// Stand-ins of navigation-base members that the menus need before they are built.
#include "Cell/Base/CellNavi.h"
#include "Form/Components/Button.h"
#include "Form/Components/Form.h"
#include "Lib/UILib_Common.h"

// The top byte of the control id is the form index: 0x35000001 belongs to form 53. A screen
// without a clock gives -1; a missing form or control, or one that is no button, changes nothing.
int CellNavi::RefreshClock() {
    const int32_t id = GetClockControlId();
    if (id == -1) return 0;
    Form* form = GetForm(static_cast<int32_t>(static_cast<uint32_t>(id) >> 24));
    UIComponent* c = form ? form->FindChild(static_cast<uint32_t>(id)) : nullptr;
    Button* clock = c ? c->AsButton() : nullptr;
    UIString text;
    if (clock) clock->SetText(UILib_Common::GetClockText(text), 1);
    return 0;
}

// Redraws at once, so the new format shows without waiting for the next refresh.
int CellNavi::ToggleClockFormat() {
    UILib_Common::Instance().ToggleClockFormat();
    return RefreshClock();
}

int CellNavi::OnGpsStateChanged(uint32_t, uint32_t, uint32_t) { return 0; }
int CellNavi::OnRouteCalcDone(uint32_t, uint32_t, uint32_t) { return 0; }
int CellNavi::OnRouteCalcTimeout(uint32_t, uint32_t, uint32_t) { return 0; }
