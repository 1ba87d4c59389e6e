// Small writes to the controls of a list screen's forms, by control id (the form is the
// id's top byte); a control the skin lacks is passed over.
#pragma once

#include <cstdint>

#include "Cell/Cell.h"
#include "Cell/UIString.h"
#include "Form/Components/Button.h"
#include "Form/Components/Form.h"
#include "Form/Components/ImageBox.h"
#include "Form/Components/Label.h"
#include "Form/Components/MultiTextButton.h"
#include "Lib/UIText.h"

namespace ListControls {

inline UIComponent* Of(Cell* screen, uint32_t id) {
    Form* form = screen->GetForm(static_cast<int32_t>(id >> 24));
    return form ? form->FindChild(id) : nullptr;
}
inline Button* ButtonOf(Cell* s, uint32_t id) {
    UIComponent* c = Of(s, id);
    return c ? c->AsButton() : nullptr;
}
inline MultiTextButton* RowOf(Cell* s, uint32_t id) {
    UIComponent* c = Of(s, id);
    return c ? c->AsMultiTextButton() : nullptr;
}
inline void Show(Cell* s, uint32_t id, bool shown, int redraw = 2) {
    if (UIComponent* c = Of(s, id)) c->SetVisible(shown ? 1 : 0, redraw);
}
inline void Enable(Cell* s, uint32_t id, bool on) {
    if (UIComponent* c = Of(s, id)) c->SetPressable(on ? 1 : 0, 1);
}
inline void Select(Cell* s, uint32_t id, bool on) {
    if (UIComponent* c = Of(s, id)) c->SetSelected(on ? 1 : 0, 1);
}
inline void ButtonText(Cell* s, uint32_t id, uint32_t textId) {
    UIString text;
    if (Button* b = ButtonOf(s, id)) b->SetText(UIText::GetText(text, textId), 1);
}
inline void LabelText(Cell* s, uint32_t id, const UIString& text) {
    UIComponent* c = Of(s, id);
    if (c && c->AsLabel()) c->AsLabel()->SetText(text, 1);
}
// Only the picture's own area is drawn again: a new page's directions leave the rest of the
// form as it was.
inline void Image(Cell* s, uint32_t id, int32_t image) {
    UIComponent* c = Of(s, id);
    if (c && c->AsImageBox()) c->AsImageBox()->SetImage(image, 1);
}
// The row's number picture, redrawn only when it changes.
inline void RowPicture(MultiTextButton* row, int32_t picture) {
    if (row->GetPicture() == picture) return;
    row->SetPicture(picture);
    row->Invalidate(1);
}

}  // namespace ListControls
