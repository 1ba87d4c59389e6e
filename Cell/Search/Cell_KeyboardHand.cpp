/*
 * Collects pen points on a pad, has them recognised and edits the input text with the result. Pen
 * events feed UILib_KeyBoard and each pen lift restarts a timer; when it fires, the first
 * candidate is entered and remembered in Provisional, which decides whether the next candidate tap
 * replaces that character or adds one. StrokeTimer is nonzero while finished strokes wait, so
 * handlers that pass the text on settle them first, while hiding drops them. OnCreate and
 * OnDestroy pair the loading and release of the recognizer.
 */
#include "Cell/Search/Cell_KeyboardHand.h"

#include "Form/Components/Button.h"
#include "Form/Components/EditBox.h"
#include "Form/Components/Form.h"
#include "Form/Components/HandwritingPad.h"
#include "Form/Components/Label.h"
#include "Lib/UILib_Common.h"
#include "Lib/UILib_KeyBoard.h"
#include "Lib/UILib_SearchBase.h"
#include "Lib/UILib_View.h"
#include "Lib/UIText.h"
#include "platform/vkl/VKL.h"

namespace {

constexpr uint32_t kPenDown = 0x42801, kPenMove = 0x42C01, kClick = 0x4a801;
constexpr uint32_t kMap = 0x32000000, kBack = 0x32000001, kMode = 0x32000002, kHeading = 0x32000003;
constexpr uint32_t kCandBack = 0x32010000, kCandFirst = 0x32010001, kCandForward = 0x3201000B;
constexpr uint32_t kBar = 0x4F000000, kEditBar = 0x54000000, kModeFirst = 0x4C000000;

bool BootLoadsRecognizer() { return VKL_Config_Get_Int("COMMON", "BOOT_HZ_LOAD", 0) != 0; }

}  // namespace

// Covers a screen deleted without OnDestroy, which zeroes the handle and so keeps the timer from
// being killed twice.
Cell_KeyboardHand::~Cell_KeyboardHand() {
    if (StrokeTimer) KillTimer(StrokeTimer);
}

// Null when the form or the control is absent or the control is not a pad; ClearPad and OpenPad
// then do nothing.
static HandwritingPad* PadOf(Cell* screen) {
    Form* form = screen->GetForm(Cell_KeyboardHand::FORM);
    UIComponent* c = form ? form->FindChild(Cell_KeyboardHand::PAD) : nullptr;
    return c ? c->AsHandwritingPad() : nullptr;
}

void Cell_KeyboardHand::ClearPad(int redrawMode) {
    if (HandwritingPad* pad = PadOf(this)) pad->ClearStrokes(redrawMode);
}

void Cell_KeyboardHand::OpenPad(bool open) {
    HandwritingPad* pad = PadOf(this);
    if (!pad) return;
    if (open) pad->Open();
    else pad->Close();
}

int Cell_KeyboardHand::OnCreate(int32_t mode) {
    UILib_KeyBoard& kb = UILib_KeyBoard::Instance();
    // Saved before the mode is overwritten, because OnShow needs to know which keyboard was in use
    // before.
    PreviousKeyboardMode = static_cast<uint32_t>(kb.CurrentInputMode);
    kb.CurrentInputMode = UILib_KeyBoard::MODE_HANDWRITING;
    // The data is loaded here only if the boot setting does not load it and no recognizer is ready
    // yet. RecognizerLoadedHere records that, so OnDestroy releases only what this screen loaded.
    if (!BootLoadsRecognizer() && !kb.RecognizerReady) {
        kb.OpenRecognizerFile();
        kb.LoadRecognizerData();
        RecognizerLoadedHere = 1;
    }
    kb.InitRecognizer(RANGE);
    AttachForm(FORM);
    Cell_Keyboard::OnCreate(mode);
    ResetCandidates(CANDIDATES, 0);
    // The form's base id and the control number are combined into one id; editing uses the edit
    // bar's box, searching the search bar's.
    EditBoxId = EditMode ? (kEditBar | EDIT_BOX) : (kBar | BAR_EDIT);
    return 0;
}

int Cell_KeyboardHand::OnShow(int32_t) {
    if (!IsVisible()) return 0;
    UILib_View::Instance().ChangeViewMode(0);
    // Set again on every show, since the other keyboards write their own mode into this shared
    // field.
    UILib_KeyBoard::Instance().CurrentInputMode = UILib_KeyBoard::MODE_HANDWRITING;
    Cell_Keyboard::OnShow(1);
    ShowBarAreaControls(FORM_HAND_SEARCH_BAR);
    // This keyboard types into edit boxes on bars of its own, so after the pinyin or symbol
    // keyboard the two pairs of boxes have to be brought in line before the refresh.
    if (PreviousKeyboardMode == UILib_KeyBoard::MODE_PINYIN || PreviousKeyboardMode == UILib_KeyBoard::MODE_SYMBOLS) {
        CopyEditBox(0x4E000003, kBar | BAR_EDIT);
        CopyEditBox(0x53000000, kEditBar | EDIT_BOX);
    }
    Refresh();
    SetTexts();
    ShowForm(FORM, 301, 0);
    ShowInputBar();
    OpenPad(true);
    return 0;
}

int Cell_KeyboardHand::OnHide(int32_t mode) {
    // A character still being written goes with the screen: it never lands in a hidden text.
    DropPendingStrokes();
    if (IsVisible()) {
        HideInputBar();
        HideForm(FORM, 0);
        OpenPad(false);
    }
    return Cell_Keyboard::OnHide(mode);
}

int Cell_KeyboardHand::OnDestroy(int32_t mode) {
    if (StrokeTimer) KillTimer(StrokeTimer);
    StrokeTimer = 0;
    DetachForm();
    Cell_Keyboard::OnDestroy(mode);
    if (!BootLoadsRecognizer() && RecognizerLoadedHere) {
        UILib_KeyBoard& kb = UILib_KeyBoard::Instance();
        // The recognizer is shut down before the data it works on is freed.
        kb.ExitRecognizer();
        kb.FreeRecognizerData();
        RecognizerLoadedHere = 0;
    }
    return 0;
}

int Cell_KeyboardHand::OnBack(uint32_t id, uint32_t p1, uint32_t p2) {
    Cell_Keyboard::OnBack(id, p1, p2);
    return 0;
}

// ---- Writing --------------------------------------------------------------------------------

int Cell_KeyboardHand::OnPenDown(uint32_t param2) {
    // A new stroke stops the countdown, so strokes already written are recognised together with
    // this one instead of being cut off in the middle of a character.
    if (StrokeTimer) KillTimer(StrokeTimer);
    StrokeTimer = 0;
    // Starting to write settles the previous character: with Provisional empty, a later candidate
    // tap no longer replaces it.
    Provisional = "";
    // One parameter carries both coordinates, the first in the low 16 bits and the second in the
    // high 16: 0x00500064 becomes 100 and 80.
    UILib_KeyBoard::Instance().AddStrokePoint(static_cast<int32_t>(param2 & 0xFFFF), static_cast<int32_t>(param2 >> 16));
    PromptTimer(0);
    return 0;
}

int Cell_KeyboardHand::OnPenMove(uint32_t param2) {
    UILib_KeyBoard::Instance().AddStrokePoint(static_cast<int32_t>(param2 & 0xFFFF), static_cast<int32_t>(param2 >> 16));
    return 0;
}

int Cell_KeyboardHand::OnPenUp() {
    UILib_KeyBoard::Instance().EndStroke();
    if (StrokeTimer) KillTimer(StrokeTimer);
    // The rest period starts over at each lift, so a character of several strokes stays whole if
    // each next stroke begins within 500 ms.
    StrokeTimer = SetTimer(STROKE_TIMER, STROKE_REST_MS, 1, 2);
    return 0;
}

// Runs the timer's work at once instead of waiting for it. Without a waiting timer it does
// nothing, so callers need not check; OnStrokeTimer zeroes the handle.
void Cell_KeyboardHand::FinishPendingStrokes() {
    if (!StrokeTimer) return;
    KillTimer(StrokeTimer);
    OnStrokeTimer();
}

// Discards the collected points as well as the timer, otherwise they would be mixed into the next
// character written.
void Cell_KeyboardHand::DropPendingStrokes() {
    if (StrokeTimer) KillTimer(StrokeTimer);
    StrokeTimer = 0;
    UILib_KeyBoard::Instance().DropStrokes();
}

int Cell_KeyboardHand::OnStrokeTimer() {
    // Cleared first, so that FinishPendingStrokes called later does not recognise the same strokes
    // again.
    StrokeTimer = 0;
    if (!IsVisible()) {
        UILib_KeyBoard::Instance().DropStrokes();
        return 0;
    }
    RecognitionPending = 1;
    UIString t;
    UILib_KeyBoard::Instance().Recognize(t);
    // Nothing was recognised: the pad is wiped for another try, and the text and the candidates
    // stay as they were.
    if (t.empty()) {
        ClearPad(1);
        return 0;
    }
    // The candidates have to be in place before PutCandidate(0) enters the first of them.
    // Provisional keeps that first character as the sign that the text already holds it.
    SetCandidatesFromChars(t);
    size_t at = 0;
    Provisional = UILib_KeyBoard::NextChar(t.c_str(), &at);
    PutCandidate(0);
    Refresh();
    return 0;
}

// ---- Choosing and confirming ---------------------------------------------------------------

int Cell_KeyboardHand::OnCandidateClick(int32_t i) {
    RecognitionPending = 0;
    // If the result was A, B, C, then A is already in the text, and tapping C replaces it through
    // index 2. Clearing Provisional makes the following tap add a character instead.
    if (!Provisional.empty()) {
        ReplaceWithCandidate(i);
        Provisional = "";
    } else {
        TakeCandidate(i);
    }
    Refresh();
    return 0;
}

void Cell_KeyboardHand::OnPopupItemSelected(uint32_t, uint32_t, uint32_t) {
    // What the text is handed on with includes the character written last.
    FinishPendingStrokes();
    RecognitionPending = 0;
    // Confirms the provisional character with candidate 0, so that no later tap can swap it. The
    // search, area, other-search and history handlers all come through here before they use the
    // text.
    if (!Provisional.empty()) {
        ReplaceWithCandidate(0);
        Provisional = "";
    }
    if (CaretKept) ClearCandidates();
    else OnCandidatesUpdated();
}

int Cell_KeyboardHand::OnSearchClick() {
    if (!IsVisible()) return 0;
    OnPopupItemSelected(0, 0, 0);
    OnSearchButton();
    return 0;
}

int Cell_KeyboardHand::OnAreaClick() {
    OnPopupItemSelected(0, 0, 0);
    OpenAreaSelection();
    return 0;
}

int Cell_KeyboardHand::OnOtherSearchClick() {
    OnPopupItemSelected(0, 0, 0);
    OpenSearchWays();
    return 0;
}

int Cell_KeyboardHand::OnHistoryClick() {
    OnPopupItemSelected(0, 0, 0);
    OpenHistory();
    return 0;
}

int Cell_KeyboardHand::OnDelete() {
    // The provisional character may be the one deleted, so the next candidate tap must add rather
    // than replace.
    Provisional = "";
    DeleteBeforeCaret();
    RecognitionPending = 0;
    Refresh();
    return 0;
}

int Cell_KeyboardHand::OnEditBoxClick(uint32_t param2) {
    if (RecognitionPending) {
        ReplaceWithCandidate(0);
        Provisional = "";
    }
    RecognitionPending = 0;
    if (EditBox* box = CurrentEditBox()) box->SetCaretFromPoint(static_cast<int32_t>(param2 & 0xFFFF));
    // CaretKept is 1 only while the caret stands before the end: in a text of 5 characters,
    // position 2 gives 1 and position 5 gives 0. KeyboardFlag shares the value outside this
    // screen.
    CaretKept = GetCaret() < InputText.length() ? 1 : 0;
    UILib_Common::Instance().KeyboardFlag = CaretKept;
    Refresh();
    return 0;
}

int Cell_KeyboardHand::OnEvent(uint32_t id, uint32_t p1, uint32_t p2) {
    if (id == STROKE_TIMER) return OnStrokeTimer();
    if (p1 == PAD) {
        if (id == kPenDown) return OnPenDown(p2);
        if (id == kPenMove) return OnPenMove(p2);
        // On the pad a click event marks the pen lift, so it has to be caught before the button
        // clicks below.
        if (id == kClick) return OnPenUp();
    }
    if (id == KEY_OK) return OnSearchClick();
    if (id == KEY_DELETE) return OnDelete();
    if (id == kClick) {
        // Cell ids 0x32010001 to 0x3201000A give indexes 0 to 9; the forward arrow has the very
        // next id, so the upper bound must stay exclusive.
        if (p1 >= kCandFirst && p1 < kCandFirst + CANDIDATES) return OnCandidateClick(static_cast<int32_t>(p1 - kCandFirst));
        switch (p1) {
        case kBar | BAR_SEARCH: return OnSearchClick();
        case kBar | BAR_AREA: return OnAreaClick();
        case kBar | BAR_OTHER: return OnOtherSearchClick();
        case kBar | BAR_HISTORY: return OnHistoryClick();
        case kBar | BAR_DELETE: case kEditBar | EDIT_DELETE: return OnDelete();
        case kBar | BAR_EDIT: case kEditBar | EDIT_BOX: return OnEditBoxClick(p2);
        // The comma operator runs the calls from left to right and returns 0; the waiting
        // character is thus in the text before the edit is confirmed.
        case kEditBar | EDIT_OK: return FinishPendingStrokes(), ConfirmEdit(), 0;
        case kBar | BAR_RECENT_AREAS: return OpenAreaPopup(), 0;
        case kBar | BAR_RECENT_WORDS: return OpenRecentPopup(), 0;
        case kMode: return OpenModeMenu(), 0;
        case kCandBack: return CandidatePrevPage(), OnCandidatesUpdated(), 0;
        case kCandForward: return CandidateNextPage(), OnCandidatesUpdated(), 0;
        case kBack: return OnBack(id, p1, p2);
        case kMap: return ReturnToMap(), 0;
        default: break;
        }
        // Another keyboard takes the text over: with the character written last.
        if (p1 >= kModeFirst && p1 <= kModeFirst + 3) FinishPendingStrokes();
    }
    return Cell_Keyboard::OnEvent(id, p1, p2);
}

// ---- Drawing --------------------------------------------------------------------------------

void Cell_KeyboardHand::Refresh() {
    ClearPad(0);
    // With the caret inside the text the candidate row is blanked, unless a recognition still
    // waits for a choice.
    if (CaretKept && !RecognitionPending) ClearCandidates();
    else OnCandidatesUpdated();
    OnInputChanged();
}

void Cell_KeyboardHand::ClearCandidates() {
    EnableButton(kCandBack, false);
    EnableButton(kCandForward, false);
    for (uint32_t i = 0; i < CANDIDATES; ++i) {
        if (Button* b = ButtonOf(kCandFirst + i)) {
            b->SetText(UIString(), 1);
            b->SetPressable(0, 1);
        }
    }
}

void Cell_KeyboardHand::OnCandidatesUpdated() {
    for (uint32_t i = 0; i < CANDIDATES; ++i) {
        Button* b = ButtonOf(kCandFirst + i);
        if (!b) continue;
        const UIString c = GetCandidate(static_cast<int32_t>(i));
        b->SetText(c, 1);
        // An empty cell cannot be pressed, so a short last page offers no blank choices.
        b->SetPressable(c.empty() ? 0 : 1, 1);
    }
    EnableButton(kCandBack, CanCandidatePageBack());
    EnableButton(kCandForward, CanCandidatePageForward());
}

void Cell_KeyboardHand::OnInputChanged() {
    RefreshInputBar(!InputText.empty(), DefaultDeleteEnabled(), !InputText.empty());
}

void Cell_KeyboardHand::SetTexts() {
    UIString text;
    Form* form = GetForm(FORM);
    UIComponent* label = form ? form->FindChild(kHeading) : nullptr;
    if (label && label->AsLabel()) label->AsLabel()->SetText(UIText::GetText(text, GetHeadingTextId()), 1);
    SetButtonText(kMap, 48);
    SetButtonText(kBack, 47);
    SetButtonText(kMode, 224);
    // Captions are set only on the bar that the current mode uses.
    if (EditMode) {
        SetButtonText(kEditBar | EDIT_OK, 229);
        SetButtonText(kEditBar | EDIT_DELETE, 228);
    } else {
        SetButtonText(kBar | BAR_SEARCH, 230);
        SetButtonText(kBar | BAR_DELETE, 228);
        SetButtonText(kBar | BAR_OTHER, 231);
        SetButtonText(kBar | BAR_HISTORY, 233);
    }
}
