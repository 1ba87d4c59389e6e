/*
 * Spreads 62 characters over pages of 24 keys and types them into the text, offering candidates
 * alongside. Page buttons and hardware characters both change page through ShowPage, which keeps
 * PageIndex, KeyCaps and the drawn keys in step. Key presses, deletions and candidate choices edit
 * the text first and redraw the candidate bar and input bar afterwards. A caret inside the text
 * blanks the bar, except right after a candidate is taken.
 */
#include "Cell/Search/Cell_KeyboardPage.h"

#include "Form/Components/Button.h"
#include "Lib/UILib_KeyBoard.h"

namespace {

constexpr uint32_t kKeys = 0x0E020000, kPageBack = 0x0E020018, kPageForward = 0x0E020019;
constexpr uint32_t kCandBack = 0x0E010000, kCandFirst = 0x0E010001, kCandForward = 0x0E010007;
constexpr int32_t kCandidates = 6, kKeyCount = 24, kHardwareChars = 36;

const Cell_Keyboard::GridIds kIds = {Cell_KeyboardPage::FORM, kKeys, kKeyCount, 0x0E000000, 0x0E000001, 0x0E000002,
                                     kCandBack, kCandFirst, kCandForward, kCandidates, true, true};

}  // namespace

Cell_KeyboardPage::Cell_KeyboardPage() {
    KeyPages[0] = "0123456789ABCDEFGHIJKLMN";
    KeyPages[1] = "OPQRSTUVWXYZabcdefghijkl";
    // Only 14 characters remain for the last page, so its keys 14 to 23 have none.
    KeyPages[2] = "mnopqrstuvwxyz";
    KeyCaps = KeyPages[0];
}

int Cell_KeyboardPage::OnCreate(int32_t mode) {
    UILib_KeyBoard& kb = UILib_KeyBoard::Instance();
    PreviousKeyboardMode = static_cast<uint32_t>(kb.CurrentInputMode);
    kb.CurrentInputMode = UILib_KeyBoard::MODE_SYMBOLS;
    AttachForm(FORM);
    Cell_Keyboard::OnCreate(mode);
    ResetCandidates(kCandidates, 0);
    EditBoxId = GridEditBoxId();
    return 0;
}

int Cell_KeyboardPage::OnShow(int32_t) { return ShowGrid(FORM, UILib_KeyBoard::MODE_SYMBOLS, true); }

int Cell_KeyboardPage::OnHide(int32_t mode) { return HideKeyboard(FORM, mode); }

int Cell_KeyboardPage::OnDestroy(int32_t mode) {
    DetachForm();
    return Cell_Keyboard::OnDestroy(mode);
}

int Cell_KeyboardPage::OnBack(uint32_t id, uint32_t p1, uint32_t p2) { return Cell_Keyboard::OnBack(id, p1, p2); }

void Cell_KeyboardPage::SetTexts() { SetGridTexts(kIds, 0x0E000003, 226, true); }

int Cell_KeyboardPage::OnEvent(uint32_t id, uint32_t p1, uint32_t p2) {
    if (id >= KEY_CHAR_FIRST && id < KEY_CHAR_FIRST + kHardwareChars) {
        OnHardwareChar(static_cast<int32_t>(id - KEY_CHAR_FIRST));
        return 0;
    }
    if (id == 0x4a801 && (p1 == kPageBack || p1 == kPageForward)) {
        // The page number stops at both ends instead of wrapping: back on page 0 stays on 0,
        // forward on page 2 stays on 2.
        ShowPage(p1 == kPageBack ? (PageIndex > 0 ? PageIndex - 1 : 0) : (PageIndex < PAGES - 1 ? PageIndex + 1 : PAGES - 1));
        return 0;
    }
    if (OnGridEvent(id, p1, p2, kIds) == 0) return 0;
    return Cell_Keyboard::OnEvent(id, p1, p2);
}

void Cell_KeyboardPage::ShowPage(uint32_t index) {
    PageIndex = index;
    // PressKey passes only a key index, so the captions must change with the page or a key would
    // type another page's character.
    KeyCaps = KeyPages[index];
    OnLetterFilterUpdated();
}

// Hardware characters "0".."9", "A".."Z": the first 24 are on page 0, the rest on page 1.
void Cell_KeyboardPage::OnHardwareChar(int32_t c) {
    const uint32_t page = c < kKeyCount ? 0 : 1;
    while (PageIndex != page) ShowPage(PageIndex > page ? PageIndex - 1 : PageIndex + 1);
    // The index is relative to the page now shown: "A" is 10 and stays key 10 on page 0, while "Z"
    // is 35 and becomes key 11 on page 1.
    PressKey(c < kKeyCount ? c : c - kKeyCount);
}

void Cell_KeyboardPage::ClearCandidateBar() {
    // The ids run without a gap from the back arrow through the six cells to the forward arrow, so
    // one loop disables all eight buttons.
    for (uint32_t id = kCandBack; id <= kCandForward; ++id) {
        if (Button* b = ButtonOf(id)) {
            b->SetText(UIString(), 1);
            b->SetPressable(0, 1);
        }
    }
}

void Cell_KeyboardPage::CandidatesOrCleared() {
    if (!CaretKept) OnCandidatesUpdated();
    else ClearCandidateBar();
}

void Cell_KeyboardPage::PressKey(int32_t key) {
    InsertKeyChar(key);
    CandidatesOrCleared();
    OnInputChanged();
}

void Cell_KeyboardPage::PressCandidate(int32_t i) {
    TakeCandidate(i);
    // Draws the candidates even if the caret is inside the text, unlike a key press or a deletion.
    OnCandidatesUpdated();
    OnInputChanged();
}

void Cell_KeyboardPage::PressDelete() {
    DeleteBeforeCaret();
    CandidatesOrCleared();
    OnInputChanged();
}

void Cell_KeyboardPage::Refresh() {
    CandidatesOrCleared();
    OnLetterFilterUpdated();
    OnInputChanged();
}

void Cell_KeyboardPage::OnCandidatesUpdated() {
    for (int32_t i = 0; i < kCandidates; ++i) {
        Button* b = ButtonOf(kCandFirst + static_cast<uint32_t>(i));
        if (!b) continue;
        const UIString c = GetCandidate(i);
        b->SetText(c, 1);
        b->SetPressable(c.empty() ? 0 : 1, 1);
    }
    EnableButton(kCandBack, CanCandidatePageBack());
    EnableButton(kCandForward, CanCandidatePageForward());
}

void Cell_KeyboardPage::OnLetterFilterUpdated() {
    ShowKeys(kKeys, kKeyCount, true, true);
    // The arrows are disabled at the first and last page, matching the limits in OnEvent.
    EnableButton(kPageBack, PageIndex > 0);
    EnableButton(kPageForward, PageIndex < PAGES - 1);
}

void Cell_KeyboardPage::OnInputChanged() {
    RefreshInputBar(!InputText.empty(), DefaultDeleteEnabled(), !InputText.empty());
}
