/*
 * Holds the text model, bars, popups and life cycle that the keyboard screens share; the key grids
 * add their own forms through GridIds. OnCreate takes mode, text and library from the UILib
 * singletons, OnShow brings library and area up to date, and OnHide and OnDestroy hand caret flag
 * and text back for the next keyboard. A click enters through OnGridEvent or OnEvent, changes
 * InputText together with Segments and SegmentLengths, and is then repeated in the search library
 * by segment index. These three members and the library's keyword have to stay in step, because
 * deleting and replacing work on whole segments.
 */
#include "Cell/Base/Cell_Keyboard.h"

#include "Cell/UICheck.h"
#include "Form/Components/Button.h"
#include "Form/Components/EditBox.h"
#include "Form/Components/Form.h"
#include "Form/Components/Label.h"
#include "Lib/UILib_Common.h"
#include "Lib/UILib_KeyBoard.h"
#include "Lib/UILib_SearchBase.h"
#include "Lib/UILib_SearchMgr.h"
#include "Lib/UILib_Status.h"
#include "Lib/UILib_View.h"
#include "Lib/UIText.h"

namespace {

const char kSource[] = "..\\Cell\\Base\\Cell_Keyboard.cpp";
constexpr uint32_t kPenDown = 0x42801;
constexpr uint32_t kClick = 0x4a801;
constexpr uint32_t kSearchDone = 0x3016D;
constexpr uint32_t kPopupFirst = 0x4B000000, kPopupClose = 0x4B00000B;
constexpr uint32_t kModeFirst = 0x4C000000, kModeClose = 0x4C000009;
constexpr int32_t kMoreText = 232;

// States 0 and 1 mean that the nearby search still waits for its keyword. OnDestroy ends the wait
// by setting NearbyMode to 2.
bool IsNearbyKeywordPending() {
    const int32_t state = UILib_Common::Instance().NearbyMode;
    return state == 0 || state == 1;
}

}  // namespace

// The flag starts from what the previous keyboard left in KeyboardFlag, so a caret placed inside
// the text can survive a change of input mode.
Cell_Keyboard::Cell_Keyboard() : CaretKept(UILib_Common::Instance().KeyboardFlag) {}

Cell_Keyboard::~Cell_Keyboard() {}

// ---- Controls -------------------------------------------------------------------------------

int32_t Cell_Keyboard::InputBarForm() const {
    if (InputMode == UILib_KeyBoard::MODE_HANDWRITING) return EditMode ? FORM_HAND_EDIT_BAR : FORM_HAND_SEARCH_BAR;
    // Initials use the search bar even in edit mode, which has no initials bar of its own;
    // FillModeMenu switches that mode's button off while editing.
    if (InputMode == UILib_KeyBoard::MODE_INITIALS) return FORM_SEARCH_BAR;
    return EditMode ? FORM_EDIT_BAR : FORM_SEARCH_BAR;
}

// The top byte of a control id is its form: 0x4B000004 is looked up on form 0x4B. The result is
// null for id 0, a form that is not there, an unknown control or one of another kind, so callers
// test it.
EditBox* Cell_Keyboard::EditBoxOf(uint32_t controlId) {
    if (!controlId) return nullptr;
    Form* form = GetForm(static_cast<int32_t>(controlId >> 24));
    UIComponent* c = form ? form->FindChild(controlId) : nullptr;
    return c ? c->AsEditBox() : nullptr;
}

Button* Cell_Keyboard::ButtonOf(uint32_t controlId) {
    Form* form = GetForm(static_cast<int32_t>(controlId >> 24));
    UIComponent* c = form ? form->FindChild(controlId) : nullptr;
    return c ? c->AsButton() : nullptr;
}

void Cell_Keyboard::SetButtonText(uint32_t controlId, int32_t textId) {
    UIString text;
    if (Button* b = ButtonOf(controlId)) b->SetText(UIText::GetText(text, textId), 1);
}

void Cell_Keyboard::EnableButton(uint32_t controlId, bool on) {
    if (Button* b = ButtonOf(controlId)) b->SetPressable(on ? 1 : 0, 1);
}

// The caret lives in the edit box, while the text lives in InputText. The position is cut to the
// text length because the box may still show an older, longer text; without a box the caret counts
// as being at the end.
uint32_t Cell_Keyboard::GetCaret() {
    EditBox* box = CurrentEditBox();
    if (!box) return static_cast<uint32_t>(InputText.length());
    const uint32_t caret = box->GetCaretPos();
    return caret > InputText.length() ? static_cast<uint32_t>(InputText.length()) : caret;
}

void Cell_Keyboard::SetCaret(uint32_t position) {
    if (EditBox* box = CurrentEditBox()) box->SetCaretPos(position, box->IsVisible() && Visible ? 1 : 0);
}

// Key i takes character i of KeyCaps. With 30 keys and 26 characters the last four get an empty
// caption and cannot be pressed. Unless allEnabled is set, a key also needs its letter in
// LetterFilter. Without captions the button texts stay as they are and only pressability changes.
void Cell_Keyboard::ShowKeys(uint32_t firstKey, int32_t keys, bool captions, bool allEnabled) {
    for (int32_t i = 0; i < keys; ++i) {
        Button* b = ButtonOf(firstKey + static_cast<uint32_t>(i));
        if (!b) continue;
        UIString caption;
        if (static_cast<size_t>(i) < KeyCaps.length()) caption.assign(KeyCaps.c_str() + i, 1);
        if (captions) b->SetText(caption, 1);
        b->SetPressable(!caption.empty() && (allEnabled || IsLetterAllowed(caption)) ? 1 : 0, 1);
    }
}

// The text goes in before the caret, since the caret position refers to the new text.
void Cell_Keyboard::CopyEditBox(uint32_t from, uint32_t to) {
    EditBox* source = EditBoxOf(from);
    EditBox* target = EditBoxOf(to);
    if (!source || !target) return;
    target->SetText(source->GetText(), 0);
    target->SetCaretPos(source->GetCaretPos(), target->IsVisible() ? 1 : 0);
}

bool Cell_Keyboard::DefaultDeleteEnabled() { return !InputText.empty() && GetCaret() != 0; }

// Brings the bar in use in line with InputText and the three button states. The edit bar is
// finished after OK and delete; the rest concerns the search bars.
void Cell_Keyboard::RefreshInputBar(bool searchEnabled, bool deleteEnabled, bool okEnabled) {
    const int32_t bar = InputBarForm();
    const bool edit = bar == FORM_EDIT_BAR || bar == FORM_HAND_EDIT_BAR;
    const uint32_t base = static_cast<uint32_t>(bar) << 24;
    if (EditBox* box = EditBoxOf(base | (edit ? EDIT_BOX : BAR_EDIT))) {
        box->SetText(InputText, 1);
        // A kept caret stays where the driver put it; otherwise it follows the end of the text.
        if (!CaretKept) box->SetCaretPos(static_cast<uint32_t>(InputText.length()), box->IsVisible() ? 1 : 0);
    }
    if (edit) {
        EnableButton(base | EDIT_OK, okEnabled);
        EnableButton(base | EDIT_DELETE, deleteEnabled);
        return;
    }
    EnableButton(base | BAR_SEARCH, searchEnabled);
    EnableButton(base | BAR_DELETE, deleteEnabled);
    // Initials and names have separate lists of recent words, so the button depends on the list of
    // the current mode.
    const int32_t recent = InputMode == UILib_KeyBoard::MODE_INITIALS ? UILib_SearchBase::GetStateText2Count()
                                                                        : UILib_SearchBase::GetStateKeywordCount();
    EnableButton(base | BAR_RECENT_WORDS, recent > 0);
    // In search mode 20 the area button carries the fixed text 200 from ShowBarAreaControls, so
    // the current area's name must not overwrite it.
    if (SearchMode != 20) {
        UILib_Common& common = UILib_Common::Instance();
        UIString name;
        common.GetAreaNameOf(name, static_cast<uint32_t>(common.GetCurrentAreaCode()));
        if (Button* b = ButtonOf(base | BAR_AREA)) b->SetText(name, 1);
        EnableButton(base | BAR_RECENT_AREAS, UILib_SearchBase::GetStateCodeCount() > 0);
    }
}

// Sets what depends on the search mode alone. Mode 20 searches for the area itself, so picking an
// area is locked there, and the buttons for other searches and history are hidden in modes 18, 20
// and 25.
void Cell_Keyboard::ShowBarAreaControls(int32_t barForm) {
    if (EditMode && barForm != FORM_SEARCH_BAR) return;
    const uint32_t base = static_cast<uint32_t>(barForm) << 24;
    const bool area = SearchMode == 20;
    if (Button* b = ButtonOf(base | BAR_AREA)) {
        b->SetPressable(area ? 0 : 1, 1);
        const int32_t icon = area ? 20 : 188;
        // The icon is set and the button redrawn only on a real change, which spares a redraw each
        // time the grid is shown.
        if (b->GetIcon() != icon) {
            b->SetIcon(icon, 0);
            b->Invalidate(1);
        }
    }
    EnableButton(base | BAR_RECENT_AREAS, !area);
    const bool others = SearchMode != 18 && SearchMode != 20 && SearchMode != 25;
    if (Button* b = ButtonOf(base | BAR_OTHER)) b->SetVisible(others ? 1 : 0, 2);
    if (Button* b = ButtonOf(base | BAR_HISTORY)) b->SetVisible(others ? 1 : 0, 2);
    if (area) SetButtonText(base | BAR_AREA, 200);
}

// ---- Text model -----------------------------------------------------------------------------

int32_t Cell_Keyboard::InsertAtCaret(const UIString& text) {
    const uint32_t c = GetCaret();
    // Counts the segments that end at or before the caret; the new one goes in behind them. With
    // lengths 2, 1, 3 and the caret at 3, k becomes 2. The index is returned so that the caller
    // can insert at the same place in the library.
    size_t k = 0, end = 0;
    while (k < SegmentLengths.size() && end + SegmentLengths[k] <= c) end += SegmentLengths[k++];
    InputText.insert(c, text.c_str());
    SetCaret(c + static_cast<uint32_t>(text.length()));
    Segments.insert(Segments.begin() + static_cast<ptrdiff_t>(k), text);
    SegmentLengths.insert(SegmentLengths.begin() + static_cast<ptrdiff_t>(k), static_cast<uint32_t>(text.length()));
    return static_cast<int32_t>(k);
}

// The segment that ends at the caret, or -1 at the start of the text (or between boundaries).
static int32_t SegmentEndingAt(const std::vector<uint32_t, UIAllocator<uint32_t>>& lengths, uint32_t caret,
                               uint32_t* start) {
    uint32_t end = 0;
    for (size_t k = 0; k < lengths.size(); ++k) {
        const uint32_t begin = end;
        end += lengths[k];
        if (end == caret) {
            *start = begin;
            return static_cast<int32_t>(k);
        }
        // The ends grow from segment to segment, so once one lies past the caret no later one can
        // match. With lengths 2 and 1, caret 3 gives segment 1 starting at 2, while caret 1 gives
        // -1 and leaves start unset.
        if (end > caret) break;
    }
    return -1;
}

// Swaps the whole segment that ends at the caret for the new text and returns its index, or -1
// with nothing changed.
int32_t Cell_Keyboard::ReplaceSegmentBeforeCaret(const UIString& text) {
    uint32_t start = 0;
    const uint32_t caret = GetCaret();
    const int32_t k = SegmentEndingAt(SegmentLengths, caret, &start);
    if (k < 0) return -1;
    const uint32_t old = SegmentLengths[static_cast<size_t>(k)];
    InputText.erase(start, old);
    InputText.insert(start, text.c_str());
    // The caret moves by the difference in length: with lengths 1 and 3, caret 4 and a new text of
    // 2, it goes to 4 - 3 + 2 = 3, the end of the new segment.
    SetCaret(caret - old + static_cast<uint32_t>(text.length()));
    Segments[static_cast<size_t>(k)] = text;
    SegmentLengths[static_cast<size_t>(k)] = static_cast<uint32_t>(text.length());
    return k;
}

// One press removes a whole segment, so a candidate of three characters goes at once. With lengths
// 1 and 3 and the caret at 4, three characters from position 1 are erased, the caret goes to 1 and
// the result is 1.
int32_t Cell_Keyboard::DeleteSegmentBeforeCaret() {
    uint32_t start = 0;
    const uint32_t caret = GetCaret();
    const int32_t k = SegmentEndingAt(SegmentLengths, caret, &start);
    if (k < 0) return -1;
    InputText.erase(start, SegmentLengths[static_cast<size_t>(k)]);
    SetCaret(start);
    Segments.erase(Segments.begin() + k);
    SegmentLengths.erase(SegmentLengths.begin() + k);
    return k;
}

void Cell_Keyboard::SetInputText(const UIString& text) {
    // The same text keeps its segments. Splitting it again would break a candidate of several
    // characters into single ones, and the indexes would no longer match the library's.
    if (text == InputText) return;
    InputText = text;
    // A new text is split into one segment per character. Edit box and library are not touched
    // here; the caller brings them up to date.
    Segments.clear();
    SegmentLengths.clear();
    size_t at = 0;
    while (at < InputText.length()) {
        UIString one = UILib_KeyBoard::NextChar(InputText.c_str(), &at);
        // An empty character ends the loop, which would otherwise go on without advancing.
        if (one.empty()) break;
        SegmentLengths.push_back(static_cast<uint32_t>(one.length()));
        Segments.push_back(one);
    }
}

void Cell_Keyboard::UpdateLetterFilterFromLibrary() {
    if (Library) Library->GetNextLetters(LetterFilter);
}

// Types the character behind a key. A full segment list or a key beyond KeyCaps is ignored. Edit
// mode stops after the text, since it has no library; initials renew the letter filter, and a live
// search renews the candidates.
void Cell_Keyboard::InsertKeyChar(int32_t key) {
    if (Segments.size() >= MAX_SEGMENTS || key < 0 || static_cast<size_t>(key) >= KeyCaps.length()) return;
    UIString ch;
    ch.assign(KeyCaps.c_str() + key, 1);
    const int32_t k = InsertAtCaret(ch);
    if (EditMode) return;
    if (InputMode == UILib_KeyBoard::MODE_INITIALS) {
        if (Library) Library->InsertTextEach(ch, k);
        UpdateLetterFilterFromLibrary();
    } else if (IsLiveSearch() && Library) {
        Library->InsertTextEach(ch, k);
        RefreshCandidatesFromLibrary();
    }
}

// Inserts a candidate as one segment and tells the library, but leaves the candidate list as it
// is. TakeCandidate does the same and then loads the next candidates.
void Cell_Keyboard::PutCandidate(int32_t i) {
    if (Segments.size() >= MAX_SEGMENTS) return;
    const UIString s = GetCandidate(i);
    if (s.empty()) return;
    const int32_t k = InsertAtCaret(s);
    if (IsLiveSearch() && Library) Library->InsertTextEach(s, k);
}

void Cell_Keyboard::TakeCandidate(int32_t i) {
    // PutCandidate reports no result, so its conditions are tested here first; otherwise the list
    // would be refreshed although nothing was inserted.
    if (Segments.size() >= MAX_SEGMENTS || GetCandidate(i).empty()) return;
    PutCandidate(i);
    if (IsLiveSearch()) RefreshCandidatesFromLibrary();
}

void Cell_Keyboard::ReplaceWithCandidate(int32_t i) {
    if (Segments.size() >= MAX_SEGMENTS) return;
    const UIString s = GetCandidate(i);
    if (s.empty()) return;
    const int32_t k = ReplaceSegmentBeforeCaret(s);
    if (k < 0) return;
    if (IsLiveSearch() && Library) {
        // The library has its old segment removed and the new one put in at the same index, which
        // keeps its count equal to that of Segments.
        Library->DeleteChar(k);
        Library->InsertTextEach(s, k);
        RefreshCandidatesFromLibrary();
    }
}

void Cell_Keyboard::DeleteBeforeCaret() {
    const int32_t k = DeleteSegmentBeforeCaret();
    if (k < 0) return;
    // The box gets its text here, so a deletion shows at once in edit mode too, where the method
    // ends right after.
    if (EditBox* box = CurrentEditBox()) box->SetText(InputText, 1);
    if (EditMode) return;
    if (InputMode == UILib_KeyBoard::MODE_INITIALS) {
        if (Library) Library->DeleteChar(k);
        UpdateLetterFilterFromLibrary();
    } else if (IsLiveSearch() && Library) {
        Library->DeleteChar(k);
        RefreshCandidatesFromLibrary();
    }
}

// ---- Candidates -----------------------------------------------------------------------------

void Cell_Keyboard::ResetCandidates(int32_t pageSize, int32_t pagerKind) {
    Candidates.SetPager(pagerKind);
    Candidates.SetPageSize(pageSize);
    UIString next;
    // The library is asked even when there is no keyword yet, so the list can start with first
    // letters. RefreshCandidatesFromLibrary, in contrast, empties the list when the keyword is
    // empty.
    if (!EditMode && Library) Library->GetNextLetters(next);
    SetCandidatesFromChars(next);
}

void Cell_Keyboard::RefreshCandidatesFromLibrary() {
    UIString keyword, next;
    if (Library) Library->GetKeyword(keyword);
    if (Library && !keyword.empty()) Library->GetNextLetters(next);
    SetCandidatesFromChars(next);
}

void Cell_Keyboard::SetCandidates(const CandidateList::Items& items) { Candidates.SetItems(items); }

void Cell_Keyboard::SetCandidatesFromChars(const UIString& text) {
    CandidateList::Items items;
    size_t at = 0;
    while (at < text.length()) {
        UIString one = UILib_KeyBoard::NextChar(text.c_str(), &at);
        if (one.empty()) break;
        items.push_back(one);
    }
    Candidates.SetItems(items);
}

UIString Cell_Keyboard::GetCandidate(int32_t i) const {
    // The index i counts from the first item of the current page. With 10 items in all and a page
    // starting at 7, only 0 to 2 are valid; anything else gives an empty string, which callers
    // take as no candidate.
    if (i < 0 || i >= Candidates.GetTotal() - Candidates.GetFirstIndex()) return UIString();
    return Candidates.GetPageItem(i);
}

void Cell_Keyboard::CandidatePrevPage() { Candidates.PrevPage(); }
void Cell_Keyboard::CandidateNextPage() {
    if (Candidates.CanPageForward()) Candidates.NextPage();
}
bool Cell_Keyboard::CanCandidatePageBack() { return Candidates.CanPageBack() != 0; }
bool Cell_Keyboard::CanCandidatePageForward() { return Candidates.CanPageForward() != 0; }

bool Cell_Keyboard::IsLetterAllowed(const UIString& caption) const {
    // The test for an empty caption is needed because searching for an empty string would succeed
    // in any filter.
    return !caption.empty() && LetterFilter.find(caption.c_str()) != UIString::npos;
}

bool Cell_Keyboard::IsLiveSearch() const {
    // These are the search modes for which SelectLibrary has a library. OnCreate has already
    // mapped their variants, such as 1 to 4 or 19, onto them.
    return !EditMode && (SearchMode == 0 || SearchMode == 18 || SearchMode == 20 || SearchMode == 25);
}

void Cell_Keyboard::CandidatesAsInOnShow() {
    // While PinyinLetters holds letters, the candidates continue those letters and come from
    // UILib_KeyBoard; otherwise they follow the keyword in the search library.
    if (PinyinLetters.empty()) {
        RefreshCandidatesFromLibrary();
        return;
    }
    UIStringList syllables;
    UILib_KeyBoard::Instance().GetNextLetters(PinyinLetters.c_str(), &syllables);
    CandidateList::Items items(syllables.begin(), syllables.end());
    SetCandidates(items);
}

void Cell_Keyboard::LibraryKeyword(const UIString& text, int32_t areaCode) {
    if (!Library) return;
    // The old keyword goes first, since the text given is the whole new one and not an addition.
    Library->ClearKeyword();
    Library->SetCandidateArea(static_cast<uint32_t>(areaCode));
    Library->InsertText(text, 0);
}

// ---- Headings, bars ------------------------------------------------------------------------

int32_t Cell_Keyboard::GetHeadingTextId() const {
    // Kinds 1 to 4 give texts 213 to 216, for example kind 2 gives 214. The result 0 means no
    // heading text.
    if (EditMode) return EditKind >= 1 && EditKind <= 4 ? 212 + static_cast<int32_t>(EditKind) : 0;
    switch (SearchMode) {
    case 0: return 209;
    case 17: return 211;
    case 18: return 210;
    case 20: return 212;
    case 25: return 189;
    default: return 0;
    }
}

void Cell_Keyboard::SetHintText() {
    EditBox* box = CurrentEditBox();
    if (!box) return;
    int32_t id = 0;
    if (EditMode) id = EditKind >= 1 && EditKind <= 4 ? 219 + static_cast<int32_t>(EditKind) : 0;
    else if (SearchMode <= 3) id = 217;
    else if (SearchMode == 18 || SearchMode == 19) id = 218;
    else if (SearchMode == 20 || SearchMode == 21) id = 219;
    // The hint is set even when no text applies, as in mode 25, so that one left in the box by an
    // earlier use disappears.
    UIString hint;
    if (id) UIText::GetText(hint, id);
    box->SetHintText(hint);
}

void Cell_Keyboard::ShowInputBar() {
    // The bar goes on layer 303, above the key grid on 301 and below the popups on 304.
    ShowForm(InputBarForm(), 303, 1);
    if (EditMode || SearchMode == 20) return;
    const UIString a("ID_Form_SearchName1_Btn_Area"), b("ID_Form_SearchName2_Btn_Area");
    // Both bars share one help bubble in effect: once it was done on either, it is not requested
    // again on the other.
    if (IsPromptDone(a) || IsPromptDone(b)) return;
    RequestPrompt(InputMode != UILib_KeyBoard::MODE_HANDWRITING ? a : b);
}

// The form is worked out again from InputMode and EditMode, so neither may change while the bar is
// up, or a different form would be hidden.
void Cell_Keyboard::HideInputBar() { HideForm(InputBarForm(), 0); }

// ---- Popups ---------------------------------------------------------------------------------

void Cell_Keyboard::ShowListPopup() {
    if (ListPopupShown) return;
    ShowForm(FORM_LIST_POPUP, 304, 1);
    ListPopupShown = 1;
}

void Cell_Keyboard::FillAreaPopup() {
    UILib_Common& common = UILib_Common::Instance();
    int32_t n = UILib_SearchBase::GetStateCodeCount();
    // Four rows are for areas and the fifth is the button for more. With two recent areas, rows 0
    // and 1 get names while 2 and 3 are blank and cannot be pressed.
    if (n > 4) n = 4;
    for (int32_t i = 0; i < 4; ++i) {
        Button* b = ButtonOf(kPopupFirst + static_cast<uint32_t>(i));
        if (!b) continue;
        UIString name;
        if (i < n) common.GetAreaNameOf(name, static_cast<uint32_t>(UILib_SearchBase::GetStateCode(i)));
        b->SetText(name, 1);
        b->SetPressable(name.empty() ? 0 : 1, 1);
        b->SetSelected(0, 1);
    }
    if (Button* b = ButtonOf(kPopupFirst + 4)) {
        UIString more;
        b->SetText(UIText::GetText(more, kMoreText), 1);
        b->SetPressable(1, 1);
        b->SetSelected(0, 1);
    }
}

void Cell_Keyboard::OpenAreaPopup() {
    PopupHasMore = 1;
    PopupShowsAreas = 1;
    FillAreaPopup();
    ShowListPopup();
}

void Cell_Keyboard::OpenRecentPopup() {
    // PopupHasMore stays off here, so the fifth row is an ordinary word and not the way to the
    // area screen.
    PopupShowsRecents = 1;
    const bool initials = InputMode == UILib_KeyBoard::MODE_INITIALS;
    int32_t n = initials ? UILib_SearchBase::GetStateText2Count() : UILib_SearchBase::GetStateKeywordCount();
    if (n > 5) n = 5;
    for (int32_t i = 0; i < 5; ++i) {
        Button* b = ButtonOf(kPopupFirst + static_cast<uint32_t>(i));
        if (!b) continue;
        UIString text;
        if (i < n) text = initials ? UILib_SearchBase::GetStateText2(i) : UILib_SearchBase::GetStateKeyword(i);
        b->SetText(text, 1);
        b->SetPressable(text.empty() ? 0 : 1, 1);
        b->SetSelected(0, 1);
    }
    ShowListPopup();
}

void Cell_Keyboard::CloseListPopup() {
    PopupShowsAreas = PopupShowsRecents = PopupHasMore = 0;
    if (ListPopupShown) HideForm(FORM_LIST_POPUP, 1);
    ListPopupShown = 0;
}

void Cell_Keyboard::CloseModeMenu() {
    if (ModeMenuShown) HideForm(FORM_MODE_MENU, 1);
    ModeMenuShown = 0;
}

int Cell_Keyboard::OnPopupItem(uint32_t id, uint32_t controlId, uint32_t param2) {
    const int32_t j = static_cast<int32_t>(controlId - kPopupFirst);
    OnPopupItemSelected(id, controlId, param2);
    // The more row leads to the same screen as OpenAreaSelection. ListPopupShown is left set, so
    // OnHide still takes the popup down.
    if (PopupHasMore && j == 4) {
        PopupShowsAreas = PopupShowsRecents = PopupHasMore = 0;
        UILib_Common::Instance().SetReturnCell(GetID());
        PushCell(8);
        return 0;
    }
    if (ListPopupShown) HideForm(FORM_LIST_POPUP, 1);
    ListPopupShown = 0;
    UILib_Common& common = UILib_Common::Instance();
    if (PopupShowsRecents && !PopupShowsAreas) {
        Button* b = ButtonOf(controlId);
        const UIString t = b ? b->GetText() : UIString();
        // An empty row or the word already entered changes nothing. For a new word the kept caret
        // is dropped first, then text, box and library are set, and only then are the keys or
        // candidates derived from the library.
        if (!t.empty() && t != InputText) {
            CaretKept = 0;
            SetInputText(t);
            if (EditBox* box = CurrentEditBox()) {
                box->SetText(InputText, 1);
                box->SetCaretPos(static_cast<uint32_t>(InputText.length()), box->IsVisible() ? 1 : 0);
            }
            LibraryKeyword(t, common.GetCurrentAreaCode());
            if (InputMode == UILib_KeyBoard::MODE_INITIALS) {
                UpdateLetterFilterFromLibrary();
                OnLetterFilterUpdated();
            } else {
                CandidatesAsInOnShow();
                OnCandidatesUpdated();
            }
            OnInputChanged();
        }
    } else if (PopupShowsAreas && j >= 0 && j < 4) {
        const int32_t code = UILib_SearchBase::GetStateCode(j);
        if (code != -1 && code != AreaCode) {
            // AreaCode and the shared area code are set together, so the next OnShow sees no
            // difference and does not rebuild the keyword again.
            AreaCode = code;
            common.SetCurrentAreaCode(code);
            LibraryKeyword(InputText, code);
            if (InputMode == UILib_KeyBoard::MODE_INITIALS) {
                UpdateLetterFilterFromLibrary();
                OnLetterFilterUpdated();
            } else {
                CandidatesAsInOnShow();
                if (!CaretKept) OnCandidatesUpdated();
            }
            OnInputChanged();
        }
    }
    PopupShowsAreas = PopupShowsRecents = PopupHasMore = 0;
    return 0;
}

void Cell_Keyboard::FillModeMenu() {
    for (uint32_t i = 0; i < 4; ++i) {
        Button* b = ButtonOf(kModeFirst + i);
        if (!b) continue;
        UIString text;
        // Button i stands for input mode i and has text 54 + i, so mode 2 shows text 56.
        b->SetText(UIText::GetText(text, 54 + static_cast<int32_t>(i)), 1);
        b->SetPressable(1, 1);
        b->SetSelected(i == InputMode ? 1 : 0, 1);
    }
    // This has to follow the loop, which makes all four buttons pressable.
    EnableButton(kModeFirst + 3, !EditMode);
}

void Cell_Keyboard::OpenModeMenu() {
    FillModeMenu();
    if (ModeMenuShown) return;
    ShowForm(FORM_MODE_MENU, 304, 1);
    ModeMenuShown = 1;
}

// Replaces this screen by the keyboard of the chosen mode. Choosing the mode already in use just
// closes the menu.
void Cell_Keyboard::OnModeButton(uint32_t controlId) {
    const uint32_t m = controlId - kModeFirst;
    CloseModeMenu();
    // Initials and names are kept as two separate texts, so a caret position in one means nothing
    // in the other.
    if (m == UILib_KeyBoard::MODE_INITIALS || InputMode == UILib_KeyBoard::MODE_INITIALS) CaretKept = 0;
    if (m == InputMode) return;
    // Both flags must be set before the screen is replaced: Switching makes OnHide keep the caret
    // and OnDestroy keep the library's keyword, and the carry flag makes OnDestroy store the text
    // for the next OnCreate.
    Switching = 1;
    UILib_KeyBoard& kb = UILib_KeyBoard::Instance();
    kb.SetInputMode(static_cast<int32_t>(m));
    kb.SetCarryText(1);
    const bool area = SearchMode == 20 || SearchMode == 21;
    // The cell follows from the mode: mode 3 opens cell 15, or cell 20 in an area search.
    ReplaceCell(static_cast<int32_t>(m) + (area ? 17 : 12));
}

// ---- Leaving --------------------------------------------------------------------------------

void Cell_Keyboard::OpenHistory() { PushCell(32); }

void Cell_Keyboard::OpenAreaSelection() {
    UILib_Common::Instance().SetReturnCell(GetID());
    PushCell(8);
}

void Cell_Keyboard::OpenSearchWays() {
    UILib_Status::Instance().AreaPickMode = 0;
    PushCell(7);
}

// Picks the result list by search mode and by names or initials, for example mode 18 gives 33 or
// 34. A mode without a list returns -1 and the screen stays.
int Cell_Keyboard::OpenResultList() {
    const bool initials = InputMode == UILib_KeyBoard::MODE_INITIALS;
    int32_t cell = -1;
    switch (SearchMode) {
    case 0: cell = initials ? 27 : 26; break;
    case 18: cell = initials ? 34 : 33; break;
    case 20: cell = initials ? 36 : 35; break;
    case 25: cell = initials ? 87 : 86; break;
    default: return -1;
    }
    return PushCell(cell);
}

void Cell_Keyboard::OnSearchButton() {
    if (!Visible || InputText.empty()) return;
    if (UILib_Status::Instance().EditMode) {
        ConfirmEdit();
        return;
    }
    CaretKept = 0;
    // No result list is opened while the library still has a deferred search pending.
    if (Library && Library->IsDeferredPending()) {
        UICheckFailed(kSource, 340);
        return;
    }
    UILib_KeyBoard& kb = UILib_KeyBoard::Instance();
    if (InputMode == UILib_KeyBoard::MODE_INITIALS) kb.InitialsText = InputText;
    else kb.NameText = InputText;
    OpenResultList();
}

void Cell_Keyboard::ConfirmEdit() {
    CaretKept = 0;
    // The text is handed over before the jump, because this screen's InputText goes with it.
    UILib_KeyBoard::Instance().SetInputText(InputText.c_str());
    // The first matching case wins, so a pending nearby keyword comes before a saved route being
    // edited. With neither, control goes back to the screen that opened the keyboard.
    UILib_Common& common = UILib_Common::Instance();
    if (common.TrafficSuccor && IsNearbyKeywordPending()) JumpCell(29, 83);
    else if (common.KeyboardReturn != 92 && IsNearbyKeywordPending()) JumpCell(29, 23);
    else if (UILib_Status::Instance().SavedRouteEdit) JumpCell(47, -1);
    else BackCell();
}

// ---- Life cycle -----------------------------------------------------------------------------

UILib_SearchBase* Cell_Keyboard::SelectLibrary() const {
    int32_t index = -1;
    switch (SearchMode) {
    case 0: index = 0; break;
    case 18: index = 1; break;
    case 20: index = 2; break;
    case 25: index = 3; break;
    default: return nullptr;
    }
    // Each search mode has one library for names and one for initials: mode 18 has index 1 and so
    // gets library 18 or 19.
    static const int32_t kNames[4] = {8, 18, 20, 26}, kInitials[4] = {9, 19, 21, 27};
    if (InputMode <= 2) return UILib_SearchMgr::Instance().GetLibrary(kNames[index]);
    if (InputMode == 3) return UILib_SearchMgr::Instance().GetLibrary(kInitials[index]);
    return nullptr;
}

int Cell_Keyboard::OnCreate(int32_t) {
    UILib_Status& status = UILib_Status::Instance();
    UILib_KeyBoard& kb = UILib_KeyBoard::Instance();
    UILib_Common& common = UILib_Common::Instance();
    EditMode = status.EditMode;
    SearchMode = static_cast<uint32_t>(status.SearchMode);
    EditKind = static_cast<uint32_t>(status.DetailMode);
    InputMode = static_cast<uint32_t>(kb.CurrentInputMode);
    uint32_t normal = SearchMode;
    // Variants are reduced to their basic mode and written back to the status, because the later
    // switches, SelectLibrary among them, know only the basic ones. Mode 3 becomes 0 and mode 26
    // becomes 25.
    switch (SearchMode) {
    case 1: case 2: case 3: case 4: normal = 0; break;
    case 19: normal = 18; break;
    case 21: normal = 20; break;
    case 26: normal = 25; break;
    default: break;
    }
    if (normal != SearchMode) {
        SearchMode = normal;
        status.SearchMode = static_cast<int32_t>(normal);
    }
    if (EditMode) {
        // Text carried over from another input mode takes precedence over the text to be edited.
        // The carry flag is cleared at once, or OnDestroy would take any later leaving for a mode
        // change.
        if (kb.IsCarryText()) {
            SetInputText(kb.NameText);
            kb.SetCarryText(0);
        } else {
            SetInputText(kb.GetInputText());
            if (status.RoutePlanState || status.SavedRouteEdit) kb.ClearInputText();
        }
    } else {
        Library = SelectLibrary();
        // Without a library no search can run, so creation fails with -1. Edit mode does not come
        // here and leaves Library unused.
        if (!Library) {
            UICheckFailed(kSource, 128);
            return -1;
        }
        if (InputMode == UILib_KeyBoard::MODE_INITIALS) {
            if (kb.IsCarryText()) {
                SetInputText(kb.InitialsText);
                kb.SetCarryText(0);
            }
            Library->SetCandidateArea(static_cast<uint32_t>(common.GetCurrentAreaCode()));
            UpdateLetterFilterFromLibrary();
        } else {
            if (kb.IsCarryText()) {
                SetInputText(kb.NameText);
                kb.SetCarryText(0);
            }
            Library->SetCandidateArea(static_cast<uint32_t>(common.GetCurrentAreaCode()));
        }
        Library->SetPager(0);
        Library->SetPageSize(7);
    }
    status.DirectSearch = 0;
    return 0;
}

int Cell_Keyboard::OnShow(int32_t) {
    UILib_Common& common = UILib_Common::Instance();
    const int32_t a = common.GetCurrentAreaCode();
    // If the area changed while the screen was away, the whole text is entered again for the new
    // area, and the allowed letters or candidates are renewed from that.
    if (!EditMode && a != AreaCode) {
        AreaCode = a;
        LibraryKeyword(InputText, a);
        if (InputMode == UILib_KeyBoard::MODE_INITIALS) UpdateLetterFilterFromLibrary();
        else CandidatesAsInOnShow();
    }
    const int32_t status = UILib_Status::Instance().SearchMode;
    // An area search leaves the return cell alone, so the screen set there before remains the one
    // to return to.
    if (status != 20 && status != 21) common.SetReturnCell(GetID());
    SetHintText();
    return 0;
}

int Cell_Keyboard::OnHide(int32_t) {
    // The caret is kept only across a change of input mode. The flag has to be settled before it
    // is stored for the next keyboard's constructor.
    if (!Switching) CaretKept = 0;
    UILib_Common::Instance().KeyboardFlag = CaretKept;
    if (ListPopupShown) HideForm(FORM_LIST_POPUP, 0);
    if (ModeMenuShown) HideForm(FORM_MODE_MENU, 0);
    ListPopupShown = ModeMenuShown = 0;
    return 0;
}

int Cell_Keyboard::OnDestroy(int32_t) {
    UILib_KeyBoard& kb = UILib_KeyBoard::Instance();
    UILib_Common& common = UILib_Common::Instance();
    if (!EditMode) {
        // Without a mode change both stored texts are emptied, so the next search starts blank.
        // With one, just the text of this kind is stored and the other keeps its value.
        if (!kb.IsCarryText()) {
            kb.NameText = "";
            kb.InitialsText = "";
        } else if (InputMode == UILib_KeyBoard::MODE_INITIALS) {
            kb.InitialsText = InputText;
        } else {
            kb.NameText = InputText;
        }
        if (Library && Library->IsDeferredPending()) Library->CancelSearch();
        // On a mode change the keyword stays in the library, since the next keyboard goes on with
        // the same search.
        if (!Switching && Library) Library->ClearKeyword();
    } else if (kb.IsCarryText()) {
        kb.NameText = InputText;
    }
    if (EditBox* box = CurrentEditBox()) box->SetHintText(UIString());
    // Leaving forwards ends the wait for a nearby keyword. Going back or changing the input mode
    // leaves it open.
    if (!BackPressed && !kb.IsCarryText() && IsNearbyKeywordPending()) {
        common.KeyboardReturn = 92;
        common.NearbyMode = 2;
    }
    UILib_Status& status = UILib_Status::Instance();
    status.SearchPromptA = 0;
    status.SearchPromptB = 0;
    return 0;
}

int Cell_Keyboard::OnBack(uint32_t, uint32_t, uint32_t) {
    // Set before leaving, because OnDestroy reads it.
    BackPressed = 1;
    BackCell();
    return 0;
}

int Cell_Keyboard::OnEvent(uint32_t id, uint32_t param1, uint32_t param2) {
    if (id == kPenDown) {
        // Touching the screen stops the help bubble timer, and the event still goes on to the
        // base.
        PromptTimer(0);
        return CellNavi::OnEvent(id, param1, param2);
    }
    if (id == kClick) {
        if (param1 >= kPopupFirst && param1 <= kPopupFirst + 4) return OnPopupItem(id, param1, param2);
        if (param1 >= kModeFirst && param1 <= kModeFirst + 3) return OnModeButton(param1), 0;
        if (param1 == kPopupClose) return CloseListPopup(), 0;
        if (param1 == kModeClose) return CloseModeMenu(), 0;
    }
    // The end of a search is taken here without effect, so the base does not see it. A result of 0
    // means the event was handled.
    if (id == kSearchDone) return 0;
    return CellNavi::OnEvent(id, param1, param2) ? 1 : 0;
}

// ---- The key grids' shared table ------------------------------------------------------------

void Cell_Keyboard::PlaceCaret(uint32_t param2) {
    EditBox* box = CurrentEditBox();
    if (!box) return;
    // The low 16 bits of the parameter are the horizontal position: 0x01200040 gives 64.
    box->SetCaretFromPoint(static_cast<int32_t>(param2 & 0xFFFF));
    // A caret at the very end needs no keeping, as it follows the text anyway. In a text of five
    // characters position 3 sets the flag and position 5 clears it.
    CaretKept = GetCaret() < InputText.length() ? 1 : 0;
    UILib_Common::Instance().KeyboardFlag = CaretKept;
    Refresh();
}

// Shared click table of the key grids. It returns 0 for an event it handled and 1 for one the
// caller should pass on. A grid without a mode button or candidates has 0 in that id, and the part
// is skipped.
int Cell_Keyboard::OnGridEvent(uint32_t id, uint32_t p1, uint32_t p2, const GridIds& ids) {
    if (ids.hardwareKeys) {
        if (id == KEY_DELETE) return PressDelete(), 0;
        if (id == KEY_OK) return OnSearchButton(), 0;
    }
    if (id != kClick) return 1;
    if (p1 >= ids.firstKey && p1 < ids.firstKey + static_cast<uint32_t>(ids.keys))
        return PressKey(static_cast<int32_t>(p1 - ids.firstKey)), 0;
    if (p1 == ids.map) return ReturnToMap(), 0;
    if (p1 == ids.back) return OnBack(id, p1, p2);
    if (ids.mode && p1 == ids.mode) return OpenModeMenu(), 0;
    if (ids.candidateFirst) {
        if (p1 == ids.candidateBack || p1 == ids.candidateForward) {
            if (p1 == ids.candidateBack) CandidatePrevPage();
            else CandidateNextPage();
            OnCandidatesUpdated();
            return 0;
        }
        if (p1 >= ids.candidateFirst && p1 < ids.candidateFirst + static_cast<uint32_t>(ids.candidates))
            return PressCandidate(static_cast<int32_t>(p1 - ids.candidateFirst)), 0;
    }
    // Only the ids of the ordinary search and edit bars are matched here, not those of the
    // handwriting bars.
    const uint32_t bar = static_cast<uint32_t>(FORM_SEARCH_BAR) << 24, edit = static_cast<uint32_t>(FORM_EDIT_BAR) << 24;
    switch (p1) {
    case bar | BAR_HISTORY: return OpenHistory(), 0;
    case bar | BAR_AREA: return OpenAreaSelection(), 0;
    case bar | BAR_RECENT_AREAS: return OpenAreaPopup(), 0;
    case bar | BAR_RECENT_WORDS: return OpenRecentPopup(), 0;
    case bar | BAR_DELETE: return PressDelete(), 0;
    case bar | BAR_SEARCH: return OnSearchButton(), 0;
    case bar | BAR_OTHER: return OpenSearchWays(), 0;
    case bar | BAR_EDIT: return PlaceCaret(p2), 0;
    default: break;
    }
    if (ids.editBar) {
        if (p1 == (edit | EDIT_DELETE)) return PressDelete(), 0;
        if (p1 == (edit | EDIT_OK)) return ConfirmEdit(), 0;
        if (p1 == (edit | EDIT_BOX)) return PlaceCaret(p2), 0;
    }
    return 1;
}

void Cell_Keyboard::SetGridTexts(const GridIds& ids, uint32_t heading, int32_t modeTextId, bool otherSearches) {
    UIString text;
    Form* form = GetForm(ids.form);
    UIComponent* label = form ? form->FindChild(heading) : nullptr;
    // The heading control may be missing or may not be a label, so both are tested before the text
    // is set.
    if (label && label->AsLabel()) label->AsLabel()->SetText(UIText::GetText(text, GetHeadingTextId()), 1);
    SetButtonText(ids.map, 48);
    SetButtonText(ids.back, 47);
    if (ids.mode) SetButtonText(ids.mode, modeTextId);
    // The texts of both bars are set whichever one is in use, so ShowInputBar can show either
    // without further work.
    const uint32_t bar = static_cast<uint32_t>(FORM_SEARCH_BAR) << 24, edit = static_cast<uint32_t>(FORM_EDIT_BAR) << 24;
    SetButtonText(bar | BAR_SEARCH, 230);
    SetButtonText(bar | BAR_DELETE, 228);
    if (otherSearches) {
        SetButtonText(bar | BAR_OTHER, 231);
        SetButtonText(bar | BAR_HISTORY, 233);
    }
    SetButtonText(edit | EDIT_OK, 229);
    SetButtonText(edit | EDIT_DELETE, 228);
}

int Cell_Keyboard::ShowGrid(int32_t form, int32_t inputMode, bool takeFromHandwriting) {
    if (!Visible) return 0;
    UILib_View::Instance().ChangeViewMode(0);
    if (inputMode >= 0) UILib_KeyBoard::Instance().CurrentInputMode = inputMode;
    // The call names the class so that it runs the shared part. A virtual call from a screen whose
    // own OnShow uses ShowGrid would end up here again.
    Cell_Keyboard::OnShow(1);
    ShowBarAreaControls(FORM_SEARCH_BAR);
    // After handwriting the latest text and caret are in that mode's boxes. GetCaret reads the
    // position from the box of the current bar, so they are copied before Refresh; otherwise a
    // kept caret would be lost.
    if (takeFromHandwriting && PreviousKeyboardMode == UILib_KeyBoard::MODE_HANDWRITING) {
        CopyEditBox(static_cast<uint32_t>(FORM_HAND_SEARCH_BAR) << 24 | BAR_EDIT, static_cast<uint32_t>(FORM_SEARCH_BAR) << 24 | BAR_EDIT);
        CopyEditBox(static_cast<uint32_t>(FORM_HAND_EDIT_BAR) << 24 | EDIT_BOX, static_cast<uint32_t>(FORM_EDIT_BAR) << 24 | EDIT_BOX);
    }
    Refresh();
    SetTexts();
    ShowForm(form, 301, 0);
    ShowInputBar();
    return 0;
}

int Cell_Keyboard::HideKeyboard(int32_t form, int32_t mode) {
    // The forms are hidden only if the screen is visible, but the shared OnHide runs in either
    // case, so the caret flag is stored and the popup flags are cleared.
    if (Visible) {
        HideInputBar();
        HideForm(form, 0);
    }
    return Cell_Keyboard::OnHide(mode);
}

uint32_t Cell_Keyboard::GridEditBoxId() const {
    return EditMode ? (static_cast<uint32_t>(FORM_EDIT_BAR) << 24 | EDIT_BOX)
                    : (static_cast<uint32_t>(FORM_SEARCH_BAR) << 24 | BAR_EDIT);
}
