/*
 * Puts up a declaration with three answers, or just waits on a short timer when it was accepted
 * for good earlier; both ways lead to cell 2 unless the user denies. Accepted is read once at
 * creation, and showing, hiding and destroying all branch on it, so they agree on whether the form
 * or the timer is in use.
 */
#include "Cell/Navi/Cell_Warning.h"

#include "Form/Components/Button.h"
#include "Form/Components/Form.h"
#include "Form/Components/Label.h"
#include "Lib/UILib_Common.h"
#include "Lib/UILib_Status.h"
#include "Lib/UILib_View.h"
#include "Lib/UIText.h"
#include "Source/Proxy/SF_SysDirector.h"
#include "platform/gfx/GFX.h"
#include "platform/vkl/VKL.h"
#include "shell/Shell.h"

namespace {

constexpr uint32_t kClick = 0x4a801;
constexpr uint32_t kHeading = 0x31000003, kNotice = 0x31000004, kDeclaration = 0x31000005;

}  // namespace

// A missing setting counts as 1 and turns the watermark on; a value other than 1, such as 0 or 2,
// turns it off.
Cell_Warning::Cell_Warning() { Watermark = VKL_Config_Get_Int("COMMON", "WATERMARK", 1) == 1 ? 1 : 0; }

int Cell_Warning::OnCreate(int32_t) {
    // This copy stays as it is when the user picks accept always, so OnHide and OnDestroy still
    // hide and detach the form that was attached here.
    Accepted = UILib_Status::Instance().Block.WarningAccepted;
    if (Watermark) AttachForm(WATERMARK_FORM);
    if (!Accepted) AttachForm(WARNING_FORM);
    return 0;
}

int Cell_Warning::OnShow(int32_t) {
    if (!Visible) return 0;
    UILib_View::Instance().ChangeViewMode(0);
    if (Accepted) {
        PassTimer = SetTimer(WARNING_PASS_TIMER, 100, 1, 2);
    } else {
        SetTexts();
        ShowForm(WARNING_FORM, 301, 1);
    }
    return 0;
}

int Cell_Warning::OnHide(int32_t) {
    if (!Visible) return 0;
    if (Accepted) {
        // Stopped so that it cannot fire for a hidden cell; the zero keeps a second hide from
        // killing it again.
        if (PassTimer) KillTimer(PassTimer);
        PassTimer = 0;
    } else {
        HideForm(WARNING_FORM, 0);
    }
    // The watermark stays over the screens that follow.
    if (Watermark) ShowForm(WATERMARK_FORM, 311, 1);
    return 0;
}

// Only the warning form is detached; the watermark form has to outlive this cell.
int Cell_Warning::OnDestroy(int32_t) {
    if (!Accepted) DetachForm(WARNING_FORM);
    Destroyed = 1;
    GFX_Call190(UILib_Status::Instance().MapLayoutMode == 1 ? 1 : 0);
    PIF_SoundCall6();
    return 0;
}

void Cell_Warning::SetTexts() {
    if (Accepted) return;
    Form* form = GetForm(WARNING_FORM);
    if (!form) return;
    UIString text;
    auto label = [&](uint32_t id, const UIString& value) {
        // A control that is absent or of another type is skipped, so a changed form loses a text
        // but does not crash.
        UIComponent* c = form->FindChild(id);
        if (Label* l = c ? c->AsLabel() : nullptr) l->SetText(value, 1);
    };
    auto button = [&](uint32_t id, int32_t textId) {
        UIComponent* c = form->FindChild(id);
        if (Button* b = c ? c->AsButton() : nullptr) b->SetText(UIText::GetText(text, textId), 1);
    };
    label(kHeading, UIText::GetText(text, 118));
    button(WARNING_ACCEPT_ALWAYS, 121);
    button(WARNING_ACCEPT_ONCE, 120);
    button(WARNING_DENY, 122);
    char notice[128] = {};
    // On failure the buffer is cut to an empty string, so no partly written notice is shown.
    if (VKL_Get_Notice_Text(notice, sizeof notice) != 0) notice[0] = 0;
    label(kNotice, UIString(notice));
    label(kDeclaration, UIText::GetText(text, 2));
}

int Cell_Warning::OnEvent(uint32_t id, uint32_t p1, uint32_t p2) {
    if (id == kClick && p1 == WARNING_ACCEPT_ALWAYS) {
        if (!Accepted) UILib_Status::Instance().SetWarningAccepted(1);
        return ReplaceCell(2);
    }
    if (id == kClick && p1 == WARNING_ACCEPT_ONCE) return ReplaceCell(2);
    if (id == kClick && p1 == WARNING_DENY) return Shell_ExitProgram(0), 0;
    switch (id) {
    case WARNING_PASS_TIMER:
        return ReplaceCell(2);
    case 0x3011B: {
        // No GPS notice while the warning is up: the main map gives it.
        const int32_t state = UILib_Common::Instance().GetGpsState();
        // Other states leave the flag alone, but the event ends here in every case.
        if (state == 50 || state == 51) UILib_Status::Instance().WarningShown = 1;
        return 0;
    }
    // These events are swallowed, so the base class does not act on them while this cell is in
    // front.
    case 0x30120:
    case 0x30139:
    case 0x3013A:
    case 0x38006:
        return 0;
    default:
        break;
    }
    return CellNavi::OnEvent(id, p1, p2) == 0 ? 0 : 1;
}
