/*
 * Shows a landmark by switching the shared map view to mode 6 and laying a form with its name over
 * it. The rotation is kept in UILib_View rather than here, so each turn click reads it, adds a
 * step and writes it back.
 */
#include "Cell/Navi/Cell_3DView.h"

#include "Form/Components/Form.h"
#include "Form/Components/Label.h"
#include "Lib/UILib_Common.h"
#include "Lib/UILib_View.h"

namespace {
constexpr uint32_t kClick = 0x4a801;
constexpr uint32_t kStepLeft = 0xF000, kStepRight = 0x1000;   // 22.5 degrees of 65536
}  // namespace

int Cell_3DView::OnCreate(int32_t) {
    AttachForm(FORM);
    return 0;
}

int Cell_3DView::OnShow(int32_t) {
    if (!IsVisible()) return 0;
    UILib_View& view = UILib_View::Instance();
    view.SetLayerSwitch(0);
    ShowForm(FORM, 301, 1);
    RefreshClock();
    view.ChangeViewMode(6);
    Form* form = GetForm(FORM);
    UIComponent* name = form ? form->FindChild(NAME) : nullptr;
    if (name && name->AsLabel()) name->AsLabel()->SetText(UILib_Common::Instance().LandmarkName, 1);
    return 0;
}

int Cell_3DView::OnHide(int32_t) {
    HideForm(FORM, 0);
    return 0;
}

int Cell_3DView::OnDestroy(int32_t) {
    DetachForm();
    return 0;
}

// The cast and the modulo keep the angle within 0 to 65535, so a left turn is an addition too: 0
// plus 0xF000 gives 61440, and a right step from there wraps to 0.
int Cell_3DView::Turn(uint32_t step) {
    UILib_View& view = UILib_View::Instance();
    const uint32_t rotation = (static_cast<uint16_t>(view.GetRotation(0)) + step) % 65536;
    view.SetRotation(0, static_cast<int32_t>(rotation));
    return 0;
}

int Cell_3DView::OnEvent(uint32_t id, uint32_t param1, uint32_t param2) {
    if (id == kClick) {
        if (param1 == CLOCK) return ToggleClockFormat();
        if (param1 == TURN_LEFT) return Turn(kStepLeft);
        if (param1 == TURN_RIGHT) return Turn(kStepRight);
        if (param1 == RETURN) return OnBack(id, param1, param2);
    }
    return Cell_ViewBase::OnEvent(id, param1, param2);
}
