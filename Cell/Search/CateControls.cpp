/*
 * Wraps the lookup of a control by form and id, so that the setters can be called without testing
 * whether the screen, form or control exists. The setters go through Control and do nothing when
 * it returns null. AskNearbyKeyword stands apart: it prepares the shared search, status and
 * keyboard state and then opens a keyboard screen.
 */
#include "Cell/Search/CateControls.h"

#include "Cell/Cell.h"
#include "Form/Components/Button.h"
#include "Form/Components/EditBox.h"
#include "Form/Components/Form.h"
#include "Form/Components/ImageBox.h"
#include "Form/Components/Label.h"
#include "Form/Components/MultiTextButton.h"
#include "Lib/UILib_Common.h"
#include "Lib/UILib_KeyBoard.h"
#include "Lib/UILib_Status.h"
#include "Lib/UIText.h"

namespace cate {

UIComponent* Control(Cell* screen, int32_t form, uint32_t id) {
    Form* f = screen ? screen->GetForm(form) : nullptr;
    return f ? f->FindChild(id) : nullptr;
}

void SetText(Cell* screen, int32_t form, uint32_t id, const UIString& text) {
    UIComponent* c = Control(screen, form, id);
    if (!c) return;
    // The kinds are tried in this order and the first match alone gets the text, so a row is
    // handled as a row even if it also answers as a button. A control of another kind is left as
    // it is.
    if (MultiTextButton* m = c->AsMultiTextButton()) {
        m->SetText1(text, 1);
    } else if (Button* b = c->AsButton()) {
        b->SetText(text, 1);
    } else if (Label* l = c->AsLabel()) {
        l->SetText(text, 1);
    } else if (EditBox* e = c->AsEditBox()) {
        e->SetText(text, 1);
    }
}

void SetTextId(Cell* screen, int32_t form, uint32_t id, int32_t textId) { SetText(screen, form, id, Text(textId)); }

void SetEnabled(Cell* screen, int32_t form, uint32_t id, bool on) {
    if (UIComponent* c = Control(screen, form, id)) c->SetPressable(on ? 1 : 0, 1);
}

void SetSelected(Cell* screen, int32_t form, uint32_t id, bool on) {
    if (UIComponent* c = Control(screen, form, id)) c->SetSelected(on ? 1 : 0, 1);
}

void SetShown(Cell* screen, int32_t form, uint32_t id, bool on, int redraw) {
    if (UIComponent* c = Control(screen, form, id)) c->SetVisible(on ? 1 : 0, redraw);
}

// Controls that are not image boxes are ignored.
void SetImage(Cell* screen, int32_t form, uint32_t id, int32_t image) {
    if (UIComponent* c = Control(screen, form, id))
        if (ImageBox* i = c->AsImageBox()) i->SetImage(image, 1);
}

UIString Text(int32_t textId) {
    UIString t;
    return UIText::GetText(t, textId);
}

// The category is cleared to 0 and the old keyword emptied, so nothing of an earlier search
// narrows this one.
void AskNearbyKeyword(Cell* screen, int32_t state) {
    UILib_Common& common = UILib_Common::Instance();
    common.SearchCategory = 0;
    common.SetNearbyCategoryName(Text(243));
    UILib_Status& status = UILib_Status::Instance();
    status.EditMode = 1;
    status.DetailMode = 4;   // the keyword
    UILib_KeyBoard::Instance().SetInputText("");
    common.NearbyMode = state;
    common.KeyboardReturn = 29;   // the nearby list
    // Pushed after the state above is in place. The input mode picks the cell: mode 1 opens cell
    // 13.
    screen->PushCell(12 + UILib_KeyBoard::Instance().GetInputMode());
}

UIString Number(int32_t n) {
    UIString t;
    return UILib_Common::FormatInt(t, n);
}

}  // namespace cate
