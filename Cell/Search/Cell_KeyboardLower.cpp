/*
 * Builds Chinese text in two steps: typed letters are matched to syllables, and a chosen syllable
 * is turned into characters to pick from. PressKey and PressDelete change PinyinLetters and
 * recompute filter and candidates through ComposeFromLetters, while PressCandidate moves from
 * syllables to characters and then into the text. Composing says which of the two the candidate
 * bar holds, and SyllableMode keeps the bar showing until a character is taken. Each of these
 * paths ends in Refresh, which redraws from that state.
 */
#include "Cell/Search/Cell_KeyboardLower.h"

#include "Form/Components/Button.h"
#include "Lib/UILib_KeyBoard.h"

namespace {

constexpr uint32_t kKeys = 0x0D020000, kCandBack = 0x0D010000, kCandFirst = 0x0D010001, kCandForward = 0x0D010007;
constexpr int32_t kCandidates = 6, kKeyCount = 26;

const Cell_Keyboard::GridIds kIds = {Cell_KeyboardLower::FORM, kKeys, kKeyCount, 0x0D000000, 0x0D000001, 0x0D000002,
                                     kCandBack, kCandFirst, kCandForward, kCandidates, true, true};

}  // namespace

Cell_KeyboardLower::Cell_KeyboardLower() {
    UILib_KeyBoard& kb = UILib_KeyBoard::Instance();
    KeyCaps = "abcdefghijklmnopqrstuvwxyz";
    LetterFilter = kb.GetNextLetters("", nullptr);
    kb.LoadPinyinIndex();
}

int Cell_KeyboardLower::OnCreate(int32_t mode) {
    UILib_KeyBoard& kb = UILib_KeyBoard::Instance();
    PreviousKeyboardMode = static_cast<uint32_t>(kb.CurrentInputMode);
    kb.CurrentInputMode = UILib_KeyBoard::MODE_PINYIN;
    AttachForm(FORM);
    Cell_Keyboard::OnCreate(mode);
    ResetCandidates(kCandidates, 0);
    ShowKeys(kKeys, kKeyCount, true, false);
    EditBoxId = GridEditBoxId();
    return 0;
}

int Cell_KeyboardLower::OnShow(int32_t) { return ShowGrid(FORM, UILib_KeyBoard::MODE_PINYIN, true); }

int Cell_KeyboardLower::OnHide(int32_t mode) { return HideKeyboard(FORM, mode); }

int Cell_KeyboardLower::OnDestroy(int32_t mode) {
    DetachForm();
    return Cell_Keyboard::OnDestroy(mode);
}

int Cell_KeyboardLower::OnBack(uint32_t id, uint32_t p1, uint32_t p2) { return Cell_Keyboard::OnBack(id, p1, p2); }

void Cell_KeyboardLower::SetTexts() { SetGridTexts(kIds, 0x0D000003, 225, true); }

int Cell_KeyboardLower::OnEvent(uint32_t id, uint32_t p1, uint32_t p2) {
    // Hardware letter keys skip the grid and map straight to key indexes: KEY_LETTER_FIRST + 2
    // presses key 2, the "c".
    if (id >= KEY_LETTER_FIRST && id < KEY_LETTER_FIRST + kKeyCount) {
        PressKey(static_cast<int32_t>(id - KEY_LETTER_FIRST));
        return 0;
    }
    if (OnGridEvent(id, p1, p2, kIds) == 0) return 0;
    return Cell_Keyboard::OnEvent(id, p1, p2);
}

void Cell_KeyboardLower::ComposeFromLetters() {
    UIStringList syllables;
    // One lookup yields both results: the letters that may follow those typed, and the syllables
    // that become the candidates.
    LetterFilter = UILib_KeyBoard::Instance().GetNextLetters(PinyinLetters.c_str(), &syllables);
    SetCandidates(CandidateList::Items(syllables.begin(), syllables.end()));
}

void Cell_KeyboardLower::PressKey(int32_t key) {
    // An index outside the 26 captions is ignored, which also protects the pointer arithmetic
    // below.
    if (key < 0 || static_cast<size_t>(key) >= KeyCaps.length()) return;
    UIString caption;
    caption.assign(KeyCaps.c_str() + key, 1);
    Composing = 1;
    SyllableMode = 1;
    PinyinLetters.append(caption.c_str());
    ComposeFromLetters();
    Refresh();
}

void Cell_KeyboardLower::PressCandidate(int32_t i) {
    const UIString chosen = GetCandidate(i);
    if (chosen.empty()) return;
    // While composing, the candidate is a syllable: its characters replace the syllables in the
    // bar and the letters are cleared for the next one. SyllableMode stays 1, so Refresh goes on
    // showing these characters. The next tap finds Composing 0 and takes a character into the
    // text.
    if (Composing) {
        PinyinLetters = chosen;
        SetCandidatesFromChars(UILib_KeyBoard::Instance().GetPinyinCandidates(PinyinLetters.c_str()));
        Composing = 0;
        PinyinLetters = "";
        LetterFilter = UILib_KeyBoard::Instance().GetNextLetters("", nullptr);
    } else {
        SyllableMode = 0;
        TakeCandidate(i);
    }
    Refresh();
}

void Cell_KeyboardLower::PressDelete() {
    if (!Composing) {
        DeleteBeforeCaret();
        Refresh();
        return;
    }
    // Composing is 1 only while there are letters, so the length is at least 1 here. From "ma" one
    // delete leaves "m" and looks it up again; a second leaves nothing and ends composing.
    PinyinLetters.erase(PinyinLetters.length() - 1);
    if (PinyinLetters.empty()) {
        Composing = 0;
        // Editing has no library to suggest characters, so the bar is emptied; a search gets the
        // library's candidates back.
        if (EditMode) {
            ResetCandidates(kCandidates, 0);
            OnCandidatesUpdated();
        } else {
            RefreshCandidatesFromLibrary();
        }
        LetterFilter = UILib_KeyBoard::Instance().GetNextLetters("", nullptr);
    } else {
        ComposeFromLetters();
    }
    Refresh();
}

void Cell_KeyboardLower::ClearCandidateBar() {
    EnableButton(kCandBack, false);
    EnableButton(kCandForward, false);
    for (int32_t i = 0; i < kCandidates; ++i) {
        if (Button* b = ButtonOf(kCandFirst + static_cast<uint32_t>(i))) {
            b->SetText(UIString(), 1);
            b->SetSecondText(UIString(), 1);
            b->SetPressable(0, 1);
        }
    }
}

void Cell_KeyboardLower::Refresh() {
    // A caret inside the text blanks the bar, except while syllables or their characters are being
    // chosen.
    if (!CaretKept || SyllableMode) {
        OnCandidatesUpdated();
        OnLetterFilterUpdated();
    } else {
        ShowKeys(kKeys, kKeyCount, true, false);
        ClearCandidateBar();
        OnLetterFilterUpdated();
    }
    OnInputChanged();
}

void Cell_KeyboardLower::OnCandidatesUpdated() {
    for (int32_t i = 0; i < kCandidates; ++i) {
        Button* b = ButtonOf(kCandFirst + static_cast<uint32_t>(i));
        if (!b) continue;
        const UIString c = GetCandidate(i);
        b->SetText(c, 1);
        // A cell past the last candidate stays blank: letters alone would read as a choice.
        b->SetSecondText(c.empty() ? UIString() : PinyinLetters, 1);
        b->SetPressable(c.empty() ? 0 : 1, 1);
    }
    EnableButton(kCandBack, CanCandidatePageBack());
    EnableButton(kCandForward, CanCandidatePageForward());
}

void Cell_KeyboardLower::OnLetterFilterUpdated() { ShowKeys(kKeys, kKeyCount, false, false); }

void Cell_KeyboardLower::OnInputChanged() {
    // Typed letters are not yet part of InputText, so they must enable delete on their own.
    RefreshInputBar(!InputText.empty(), DefaultDeleteEnabled() || !PinyinLetters.empty(), !InputText.empty());
}
