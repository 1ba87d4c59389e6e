/*
 * Looks a control up by its id and changes it through whichever concrete type it turns out to be.
 * Each setter reaches its control through Find, directly or by way of SetText, so a missing
 * screen, form or control makes the call do nothing. Labels and plain buttons are compared with
 * the new value before they are touched.
 */
#include "Cell/Tools/ToolControls.h"

#include "Cell/Cell.h"
#include "Form/Components/Button.h"
#include "Form/Components/Form.h"
#include "Form/Components/Label.h"
#include "Form/Components/MultiTextButton.h"
#include "Lib/UIText.h"

// The top byte of a control id names its form: 0x05000012 is looked up on form 5, with the whole
// id passed to FindChild.
UIComponent* ToolControls::Find(Cell* screen, uint32_t controlId) {
    Form* form = screen ? screen->GetForm(static_cast<int32_t>(controlId >> 24)) : nullptr;
    return form ? form->FindChild(controlId) : nullptr;
}

void ToolControls::SetText(Cell* screen, uint32_t controlId, const UIString& text) {
    UIComponent* c = Find(screen, controlId);
    if (!c) return;
    if (Label* l = c->AsLabel()) {
        if (l->GetText() != text) l->SetText(text, 1);
    } else if (Button* b = c->AsButton()) {
        if (b->GetText() != text) b->SetText(text, 1);
    } else if (MultiTextButton* m = c->AsMultiTextButton()) {
        // Set on every call, without the comparison the other two types get.
        m->SetText1(text, 1);
    }
}

void ToolControls::SetTextId(Cell* screen, uint32_t controlId, int32_t textId) {
    UIString text;
    SetText(screen, controlId, UIText::GetText(text, textId));
}

void ToolControls::SetPressable(Cell* screen, uint32_t controlId, bool on) {
    if (UIComponent* c = Find(screen, controlId)) c->SetPressable(on ? 1 : 0, 1);
}

void ToolControls::SetVisible(Cell* screen, uint32_t controlId, bool on) {
    if (UIComponent* c = Find(screen, controlId)) c->SetVisible(on ? 1 : 0, 1);
}

void ToolControls::SetIcon(Cell* screen, uint32_t controlId, int32_t icon) {
    UIComponent* c = Find(screen, controlId);
    if (!c) return;
    if (Button* b = c->AsButton()) {
        if (b->GetIcon() != icon) b->SetIcon(icon, 1);
    } else if (MultiTextButton* m = c->AsMultiTextButton()) {
        m->SetPicture(icon);
        m->SetRedrawMode(1);
    }
}
