/*
 * Finds the shared controls of a menu form by id and fills in their texts, icons and pressable
 * states. ButtonOf is the common way from an id to a button, and a skin that lacks the control is
 * simply passed over. Label and Blank serve the item buttons one at a time, while Show runs last
 * and brings the form up.
 */
#include "Cell/Navi/MenuForm.h"

#include <cstdio>

#include "Form/Components/Button.h"
#include "Form/Components/Form.h"
#include "Form/Components/Label.h"
#include "Lib/UIText.h"
#include "Lib/UILib_View.h"
#include "platform/vkl/VKL.h"
#include "shell/SysUtil.h"

Button* MenuForm::ButtonOf(Cell* screen, uint32_t controlId) {
    // The top eight bits of an id are its form: 0x05000003 is control 3 of form 5.
    Form* form = screen->GetForm(static_cast<int32_t>(controlId >> 24));
    UIComponent* c = form ? form->FindChild(controlId) : nullptr;
    return c ? c->AsButton() : nullptr;
}

void MenuForm::SetFrameTexts(Cell* screen, int32_t form, uint32_t headingTextId) {
    UIString text;
    Form* f = screen->GetForm(form);
    UIComponent* heading = f ? f->FindChild(ControlId(form, MENU_HEADING)) : nullptr;
    if (heading && heading->AsLabel()) heading->AsLabel()->SetText(UIText::GetText(text, static_cast<int32_t>(headingTextId)), 1);
    if (Button* b = ButtonOf(screen, ControlId(form, MENU_GOTOMAP))) b->SetText(UIText::GetText(text, 48), 1);
    if (Button* b = ButtonOf(screen, ControlId(form, MENU_RETURN))) b->SetText(UIText::GetText(text, 47), 1);
}

void MenuForm::SetLabel(Button* button, const UIString& text, int32_t icon, bool enabled) {
    if (!button) return;
    button->SetPressable(enabled ? 1 : 0, 1);
    button->SetText(text, 1);
    // The icon is set and the button invalidated only on a change, so laying out the same item
    // again costs no extra redraw here.
    if (button->GetIcon() != icon) {
        button->SetIcon(icon, 0);
        button->Invalidate(1);
    }
}

// The constant 0 lets a screen's label method, which must return int, end with this call.
int MenuForm::Label(Cell* screen, uint32_t controlId, uint32_t textId, int32_t icon, bool enabled) {
    UIString text;
    SetLabel(ButtonOf(screen, controlId), UIText::GetText(text, static_cast<int32_t>(textId)), icon, enabled);
    return 0;
}

// Icon -1 means none. With five items on the page, buttons 8 to 10 come here.
void MenuForm::Blank(Cell* screen, uint32_t controlId) {
    Button* button = ButtonOf(screen, controlId);
    if (!button) return;
    button->SetText(UIString(), 1);
    button->SetPressable(0, 1);
    // No entry here: an icon the skin placed for a full menu would stand without its text.
    if (button->GetIcon() != -1) {
        button->SetIcon(-1, 0);
        button->Invalidate(1);
    }
}

UIString MenuForm::SkinPicture(const char* name) {
    char folder[256];
    // Without a program folder the path starts at "/Res".
    if (VKL_Get_Program_Folder(folder, sizeof folder) != 0) folder[0] = 0;
    char path[512];
    std::snprintf(path, sizeof path, "%s/Res%dx%d/Skin1/%s", folder, SysUtil_GetScreenWidth(), SysUtil_GetScreenHeight(),
                  name);
    return UIString(path);
}

// Texts and clock are set before ShowForm, so the form comes up already filled.
void MenuForm::Show(CellNavi* screen, int32_t form, bool goToMapEnabled) {
    UILib_View::Instance().ChangeViewMode(0);
    if (Button* b = ButtonOf(screen, ControlId(form, MENU_GOTOMAP))) b->SetPressable(goToMapEnabled ? 1 : 0, 1);
    screen->SetTexts();
    screen->RefreshClock();
    screen->ShowForm(form, 301, 1);
}
