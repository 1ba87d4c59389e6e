/*
 * Runs a keypad whose characters depend on whether a value is being edited or a search typed.
 * Events go to the shared grid handler first and to the base only if it leaves them. A key press
 * or a deletion changes the text and then redraws just the input bar, as this keyboard keeps no
 * candidates.
 */
#include "Cell/Search/Cell_KeyboardDigit.h"

#include "Form/Components/EditBox.h"
#include "Lib/UILib_KeyBoard.h"

namespace {

constexpr uint32_t kKeys = 0x0C020000;

const Cell_Keyboard::GridIds kIds = {Cell_KeyboardDigit::FORM, kKeys, Cell_KeyboardDigit::KEYS, 0x0C000000, 0x0C000001, 0,
                                     0, 0, 0, 0, false, true};

}  // namespace

int Cell_KeyboardDigit::OnCreate(int32_t mode) {
    UILib_KeyBoard::Instance().CurrentInputMode = 4;
    AttachForm(FORM);
    // Without a library in a search mode the base reports it; the pad works on as plain entry.
    Cell_Keyboard::OnCreate(mode);
    // Editing offers 11 characters and searching 36, as many as KEYS; the filter copies the chosen
    // set, so it rules none of them out.
    KeyCaps = EditMode ? "0123456789-" : "0123456789abcdefghijklmnopqrstuvwxyz";
    LetterFilter = KeyCaps;
    ShowKeys(kKeys, KEYS, true, true);
    EditBoxId = GridEditBoxId();
    return 0;
}

int Cell_KeyboardDigit::OnShow(int32_t) { return ShowGrid(FORM, -1, false); }

int Cell_KeyboardDigit::OnHide(int32_t mode) {
    if (IsVisible()) {
        for (uint32_t id : {0x4E000003u, 0x53000000u})
            if (EditBox* box = EditBoxOf(id)) box->SetText(UIString(), 0);
    }
    return HideKeyboard(FORM, mode);
}

int Cell_KeyboardDigit::OnDestroy(int32_t mode) {
    DetachForm();
    return Cell_Keyboard::OnDestroy(mode);
}

int Cell_KeyboardDigit::OnBack(uint32_t id, uint32_t p1, uint32_t p2) { return Cell_Keyboard::OnBack(id, p1, p2); }

void Cell_KeyboardDigit::SetTexts() { SetGridTexts(kIds, 0x0C000002, 0, false); }

int Cell_KeyboardDigit::OnEvent(uint32_t id, uint32_t p1, uint32_t p2) {
    // Zero means the grid handler has consumed the event.
    if (OnGridEvent(id, p1, p2, kIds) == 0) return 0;
    return Cell_Keyboard::OnEvent(id, p1, p2);
}

void Cell_KeyboardDigit::PressKey(int32_t key) {
    InsertKeyChar(key);
    OnInputChanged();
}

void Cell_KeyboardDigit::PressDelete() {
    DeleteBeforeCaret();
    OnInputChanged();
}

void Cell_KeyboardDigit::Refresh() { OnInputChanged(); }

void Cell_KeyboardDigit::OnLetterFilterUpdated() { ShowKeys(kKeys, KEYS, false, false); }

void Cell_KeyboardDigit::OnInputChanged() {
    // With EditKind 3 the last flag stays true for an empty text; otherwise it needs at least one
    // character.
    RefreshInputBar(!InputText.empty(), DefaultDeleteEnabled(), EditKind == 3 || !InputText.empty());
}
