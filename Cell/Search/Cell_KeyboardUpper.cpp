/*
 * Types capital letters into the search text, with no candidate bar. Hardware letters go straight
 * to PressKey, other events to the grid handler and then the base. Each press or deletion edits
 * the text first and then redraws the keys and the input bar, because both depend on the result.
 */
#include "Cell/Search/Cell_KeyboardUpper.h"

#include "Lib/UILib_KeyBoard.h"

namespace {

constexpr uint32_t kKeys = 0x0B020000;
constexpr int32_t kKeyCount = 26;

const Cell_Keyboard::GridIds kIds = {Cell_KeyboardUpper::FORM, kKeys, kKeyCount, 0x0B000000, 0x0B000001, 0x0B000002,
                                     0, 0, 0, 0, true, false};

}  // namespace

Cell_KeyboardUpper::Cell_KeyboardUpper() {
    KeyCaps = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    // All 26 letters are allowed at the start, so the first drawing rules none out.
    LetterFilter = KeyCaps;
}

int Cell_KeyboardUpper::OnCreate(int32_t mode) {
    UILib_KeyBoard::Instance().CurrentInputMode = UILib_KeyBoard::MODE_INITIALS;
    AttachForm(FORM);
    ShowKeys(kKeys, kKeyCount, true, true);
    Cell_Keyboard::OnCreate(mode);
    // The form number fills the top byte and the control number the low bits; the search bar's box
    // is used whatever the mode.
    EditBoxId = static_cast<uint32_t>(FORM_SEARCH_BAR) << 24 | BAR_EDIT;
    return 0;
}

int Cell_KeyboardUpper::OnShow(int32_t) { return ShowGrid(FORM, UILib_KeyBoard::MODE_INITIALS, false); }

int Cell_KeyboardUpper::OnHide(int32_t mode) { return HideKeyboard(FORM, mode); }

int Cell_KeyboardUpper::OnDestroy(int32_t mode) {
    DetachForm();
    return Cell_Keyboard::OnDestroy(mode);
}

int Cell_KeyboardUpper::OnBack(uint32_t id, uint32_t p1, uint32_t p2) { return Cell_Keyboard::OnBack(id, p1, p2); }

void Cell_KeyboardUpper::SetTexts() { SetGridTexts(kIds, 0x0B000003, 227, true); }

int Cell_KeyboardUpper::OnEvent(uint32_t id, uint32_t p1, uint32_t p2) {
    if (id >= KEY_LETTER_FIRST && id < KEY_LETTER_FIRST + kKeyCount) {
        PressKey(static_cast<int32_t>(id - KEY_LETTER_FIRST));
        return 0;
    }
    if (OnGridEvent(id, p1, p2, kIds) == 0) return 0;
    return Cell_Keyboard::OnEvent(id, p1, p2);
}

void Cell_KeyboardUpper::PressKey(int32_t key) {
    InsertKeyChar(key);
    OnLetterFilterUpdated();
    OnInputChanged();
}

void Cell_KeyboardUpper::PressDelete() {
    DeleteBeforeCaret();
    OnLetterFilterUpdated();
    OnInputChanged();
}

void Cell_KeyboardUpper::Refresh() {
    OnLetterFilterUpdated();
    OnInputChanged();
}

// The last flag follows CaretKept, so the keys are drawn differently while the caret stands inside
// the text.
void Cell_KeyboardUpper::OnLetterFilterUpdated() { ShowKeys(kKeys, kKeyCount, false, CaretKept != 0); }

void Cell_KeyboardUpper::OnInputChanged() {
    // The first flag needs two letters: "A" leaves it false and "AB" sets it, while the last is
    // true from one letter on.
    RefreshInputBar(InputText.length() > 1, DefaultDeleteEnabled(), !InputText.empty());
}
