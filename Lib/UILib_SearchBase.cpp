/*
 * Drives a paged search list and keeps the remembered search inputs. A reset clears the paging
 * words and prepares a request; a deferred list then stays empty until RecalcPages or RecalcPagesB
 * counts and fills it, while any other list does so at once. The pager moves first_, and a move is
 * followed by Refill, which derived lists supply along with the other operations that do nothing
 * here. The remembered inputs live in one block shared by all list objects; InitSearchState must
 * load it before use, and changes are stored at once.
 */
#include "Lib/UILib_SearchBase.h"

#include <cstring>

#include "Cell/UICheck.h"
#include "Lib/LibraryPager.h"
#include "Lib/UILib_Common.h"
#include "Lib/UILib_SearchMgr.h"
#include "Source/ISProxy/SearchProxy/UserManager.h"
#include "Source/Proxy/Search.h"
#include "Source/Proxy/UserData.h"
#include "platform/vkl/VKL.h"

UILib_SearchBase::UILib_SearchBase() : deferred_(0), pageSize_(PAGE_ROWS), libraryId_(0) {}

UILib_SearchBase::~UILib_SearchBase() {}

// ---- Virtual operations: the base behaviour -------------------------------------------------

int32_t UILib_SearchBase::GetPageSize() { return pageSize_; }

void UILib_SearchBase::SetPageSize(int32_t rows) {
    // The page size divides in RecalcPagesWith and PageSpan, so a value below 1 is refused and the
    // former size stays.
    if (rows < 1) return UI_CHECK_FAILED();
    pageSize_ = rows;
}

int UILib_SearchBase::CanPageBack() { return pager_ ? pager_->CanBack() : 0; }
int UILib_SearchBase::CanPageForward() { return pager_ ? pager_->CanForward() : 0; }
int UILib_SearchBase::HasItems() { return 0; }
void UILib_SearchBase::Refill() {}
void UILib_SearchBase::DeleteItem(int32_t) {}
void UILib_SearchBase::DeleteCurrent() {}
void UILib_SearchBase::SetCondition(const void*) {}
void UILib_SearchBase::GetCondition(void*) {}
int UILib_SearchBase::GetItem(int32_t, UIListItem*) { return 0; }
int UILib_SearchBase::UpdateItem(int32_t, const UIListItem*) { return 0; }
void UILib_SearchBase::SetCodeCondition(uint32_t, uint32_t, uint32_t) {}
// Each output may be null; those given are set to zero, so a caller never reads stale values from
// a list without a code condition.
void UILib_SearchBase::GetCodeCondition(uint32_t* code, uint32_t* value, uint32_t* kind, uint8_t* level) {
    if (code) *code = 0;
    if (value) *value = 0;
    if (kind) *kind = 0;
    if (level) *level = 0;
}

int UILib_SearchBase::SetCandidateArea(uint32_t) { return 0; }
int UILib_SearchBase::InsertTextEach(const UIString&, int32_t) { return 0; }
int UILib_SearchBase::DeleteChar(int32_t) { return 0; }
int UILib_SearchBase::GetKeyword(UIString& out) {
    out = "";
    return 0;
}
int UILib_SearchBase::GetNextLetters(UIString& out) {
    out = "";
    return 0;
}
int UILib_SearchBase::ClearKeyword() { return 0; }
int UILib_SearchBase::InsertText(const UIString&, int32_t) { return 0; }

int UILib_SearchBase::GetTotalCount(uint32_t* count) {
    if (PIF_SRH_GetResultCount(UILib_SearchMgr::Instance().GetSearchUser(), count) != 0) {
        UI_CHECK_FAILED();
        return -1;
    }
    return 0;
}

void UILib_SearchBase::GetPageItem(PlaceRecord*, int32_t) {}
void UILib_SearchBase::GetPageItems(PlaceRecord*, int32_t, int32_t*) {}
void UILib_SearchBase::DeleteAll() {}

int UILib_SearchBase::GetFilteredCount(uint32_t* count) {
    if (PIF_SRH_GetClassListCount(UILib_SearchMgr::Instance().GetSearchUser(), count) != 0) {
        UI_CHECK_FAILED();
        return -1;
    }
    return 0;
}

// Deferred is the default: a list whose results are ready as soon as Prepare returns must override
// this with 0 to be counted and filled within the reset.
int UILib_SearchBase::IsDeferred() { return 1; }
int UILib_SearchBase::Prepare() { return 0; }
int UILib_SearchBase::FillPage() { return 0; }
int UILib_SearchBase::PrepareFiltered() { return 0; }
int UILib_SearchBase::FillFilteredPage() { return 0; }

// ---- Start, count and fill ---------------------------------------------------------------------

int UILib_SearchBase::ResetAndFillWith(int (UILib_SearchBase::*prepare)(), int (UILib_SearchBase::*recalc)()) {
    // The paging words are cleared before the request is prepared, so a failed prepare leaves an
    // empty list rather than the old one.
    first_ = current_ = total_ = page_ = pages_ = 0;
    // A call through a pointer to a virtual member still reaches the derived class's override, so
    // one routine serves both the plain and the filtered list.
    if ((this->*prepare)() != 0) {
        UI_CHECK_FAILED();
        return -1;
    }
    deferred_ = 1;
    if (IsDeferred()) {
        // The page stays empty until the results of this very request arrive.
        SP_GetRequestSerials(UILib_SearchMgr::Instance().GetSearchUser(), &serial_, nullptr);
        return 0;
    }
    deferred_ = 0;
    if ((this->*recalc)() != 0) {
        UI_CHECK_FAILED();
        return -1;
    }
    return 0;
}

int UILib_SearchBase::ResetAndFill() {
    return ResetAndFillWith(&UILib_SearchBase::Prepare, &UILib_SearchBase::RecalcPages);
}

int UILib_SearchBase::ResetAndFillB() {
    return ResetAndFillWith(&UILib_SearchBase::PrepareFiltered, &UILib_SearchBase::RecalcPagesB);
}

int UILib_SearchBase::RecalcPagesWith(int (UILib_SearchBase::*count)(uint32_t*), int (UILib_SearchBase::*fill)()) {
    // Counting ends the wait for results, so a later CancelSearch finds nothing to cancel.
    deferred_ = 0;
    uint32_t n = 0;
    if ((this->*count)(&n) != 0) {
        UI_CHECK_FAILED();
        return -1;
    }
    const int32_t ps = pageSize_;
    total_ = static_cast<int32_t>(n);
    // A partly filled last page counts as a page: 15 items at 7 a page give 15 / 7 = 2 and a
    // remainder of 1, so 3 pages. With first_ at 7, page_ becomes 7 / 7 + 1 = 2. An empty list has
    // 0 pages but page_ 1, and is not filled.
    pages_ = total_ / ps + (total_ % ps ? 1 : 0);
    page_ = first_ / ps + 1;
    if (total_ >= 1 && (this->*fill)() != 0) {
        UI_CHECK_FAILED();
        return -1;
    }
    return 0;
}

int UILib_SearchBase::RecalcPages() {
    return RecalcPagesWith(&UILib_SearchBase::GetTotalCount, &UILib_SearchBase::FillPage);
}

int UILib_SearchBase::RecalcPagesB() {
    return RecalcPagesWith(&UILib_SearchBase::GetFilteredCount, &UILib_SearchBase::FillFilteredPage);
}

// Gives the range a fill has to read. It returns false and leaves both outputs untouched for an
// empty list, and it may first correct the paging words.
bool UILib_SearchBase::PageSpan(uint32_t* start, uint32_t* count) {
    if (total_ <= 0) return false;
    // The list can shrink until first_ lies past its end. With 14 items left, 7 a page and first_
    // at 14, first_ becomes 13 / 7 * 7 = 7 and page_ becomes 2; current_ is drawn back to the last
    // item if it also fell off.
    if (first_ >= total_) {
        first_ = (total_ - 1) / pageSize_ * pageSize_;
        page_ = first_ / pageSize_ + 1;
        if (current_ >= total_) current_ = total_ - 1;
    }
    if (first_ < 0) first_ = 0;
    *start = static_cast<uint32_t>(first_);
    // The count is limited by PAGE_ROWS, not by pageSize_. With HasMore true a whole page is asked
    // for even when fewer items are left, so the fill must cope with a short answer.
    uint32_t left = static_cast<uint32_t>(total_ - first_);
    *count = HasMore() || left > PAGE_ROWS ? static_cast<uint32_t>(PAGE_ROWS) : left;
    return true;
}

// ---- Paging ------------------------------------------------------------------------------------------

void UILib_SearchBase::PrevPage() {
    if (!pager_) return;
    int32_t before = first_;
    pager_->PageBack();
    // The pager changes first_ in this object; when it is already at an end nothing moves and the
    // page is not read again.
    if (first_ != before) Refill();
}

void UILib_SearchBase::NextPage() {
    if (!pager_) return;
    int32_t before = first_;
    pager_->PageForward();
    if (first_ != before) Refill();
}

void UILib_SearchBase::Advance(int32_t n) {
    if (!pager_) return;
    int32_t before = first_;
    pager_->Advance(n);
    if (first_ != before) Refill();
}

bool UILib_SearchBase::HasMore() { return pager_ && pager_->ReadsFullPages() && total_ > pageSize_; }

// An empty list has no current item, so -1 is returned although current_ holds a number.
int32_t UILib_SearchBase::GetCurrentIndex() { return total_ == 0 ? -1 : current_; }

void UILib_SearchBase::ScrollTo(int32_t index) {
    // The first index names an item of the list: the end itself is no page start.
    if (index < 0 || index >= total_ || index == first_) return;
    // The index is taken as it is, not rounded down to a multiple of the page size, so a page may
    // start at any item.
    first_ = index;
    if (GetCurrentIndex() >= total_) --current_;
    Refill();
}

void UILib_SearchBase::SetPager(int32_t kind) {
    // Asking for the kind already in use keeps the present pager. A kind other than 0 leaves no
    // pager, and then paging and both delete-and-refresh calls do nothing.
    if (pager_ && pager_->GetKind() == kind) return;
    delete pager_;
    pager_ = kind == 0 ? new LibraryPager(this) : nullptr;
}

// The user-data lists correct the paging words in their DeleteCurrent, with the outcome
// of the delete in hand; the pager does not correct them a second time.
void UILib_SearchBase::DeleteCurrentAndRefresh() {
    if (!HasItems() || !pager_) return;
    DeleteCurrent();
    Refill();
}

void UILib_SearchBase::DeleteItemAndRefresh(int32_t index, int32_t) {
    if (index < 0 || index >= total_) return UI_CHECK_FAILED();
    if (!HasItems() || !pager_) return;
    // The order matters: the item goes first, then the pager corrects the paging words, and Refill
    // reads the page with the corrected values.
    DeleteItem(index);
    pager_->OnItemDeleted(index);
    Refill();
}

int UILib_SearchBase::CancelSearch() {
    if (!deferred_) return 0;
    // The flag is cleared before the request is cancelled, so a failed cancel is reported once and
    // not tried again by the next call.
    deferred_ = 0;
    return SP_CancelRequest(UILib_SearchMgr::Instance().GetSearchUser(), serial_) != 0 ? -1 : 0;
}

// Unlike CancelSearch, this does not look at deferred_ and drops the result.
void UILib_SearchBase::CancelOwnRequest() { SP_CancelRequest(UILib_SearchMgr::Instance().GetSearchUser(), serial_); }

bool UILib_SearchBase::IsAnswer(uint32_t serial) {
    uint32_t answered = 0;
    // Serial 0 never matches, so a list that has made no request does not take another's results
    // for its own.
    return serial != 0 && SP_GetRequestSerials(UILib_SearchMgr::Instance().GetSearchUser(), nullptr, &answered) == 0 &&
           answered == serial;
}

int UILib_SearchBase::ForwardSearchCall(uintptr_t a, uintptr_t b, uintptr_t c, uintptr_t d, uintptr_t e,
                                        uintptr_t f) {
    if (PIF_SRH_PassThrough(a, b, c, d, e, f) != 0) {
        UI_CHECK_FAILED();
        return -1;
    }
    return 0;
}

namespace {
// A text field of `size` bytes that need not be terminated, kept terminated within it and
// ending on a whole character.
void KeepText(char* kept, const char* given, size_t size) {
    // The zeroed buffer is as long as both text fields together, so either one fits with zeros
    // after it, and a field filled to its last byte still ends in a terminator.
    char text[sizeof NamedCodeCondition::name + sizeof WordsTextCondition::text] = {};
    std::memcpy(text, given, size);
    UILib_Common::CopyWholeChars(kept, text, size);
}
}  // namespace

void UILib_SearchBase::SetNamedCodeCondition(const NamedCodeCondition& condition) {
    // The whole condition is copied first; KeepText then replaces the name with its terminated
    // form.
    namedCondition_ = condition;
    KeepText(namedCondition_.name, condition.name, sizeof condition.name);
}

void UILib_SearchBase::GetNamedCodeCondition(NamedCodeCondition* out) const {
    if (out) *out = namedCondition_;
}

void UILib_SearchBase::SetWordsTextCondition(const WordsTextCondition& condition) {
    wordsCondition_ = condition;
    KeepText(wordsCondition_.text, condition.text, sizeof condition.text);
}

void UILib_SearchBase::GetWordsTextCondition(WordsTextCondition* out) const {
    if (out) *out = wordsCondition_;
}

// ---- Remembered search inputs ------------------------------------------------------------------------

namespace {

const uint32_t kDefaultAreas[SearchStateBlock::AREA_CAPACITY] = {
    0x11000000, 0x31000000, 0x44010000, 0x44030000, 0x50000000, 0x12000000, 0x33010000, 0x42010000,
    0x51010000, 0x41010000, 0x44060000, 0x44130000, 0x35020000, 0x21020000, 0x21010000, 0x22010000};
const uint16_t kDefaultCategory = 0x2180;
const uint16_t kDefaultDealer = 1;

// Where `value` goes into a recent list of `count` entries and `capacity` places: the
// index of an equal entry, or of the slot past the last one (at most capacity - 1).
template <class Equal>
uint32_t InsertSlot(uint32_t count, uint32_t capacity, Equal equal, bool* found) {
    // With 3 entries in 5 places and no match, j ends at 3, the first free slot. With 5 in 5 and
    // no match it would be 5, so 4 is returned and the oldest entry is overwritten.
    uint32_t j = 0;
    while (j < count && !equal(j)) ++j;
    *found = j < count;
    return j < capacity ? j : capacity - 1;
}

template <class T>
void InsertValue(T* list, uint8_t* count, uint32_t capacity, T value) {
    bool found = false;
    uint32_t j = InsertSlot(*count, capacity, [&](uint32_t k) { return list[k] == value; }, &found);
    // Shifting runs from the back so that no entry is overwritten before it has moved. Inserting C
    // into A, B, C gives C, A, B with the count still 3; inserting D gives D, A, B, C and a count
    // of 4.
    for (uint32_t k = j; k >= 1; --k) list[k] = list[k - 1];
    list[0] = value;
    if (!found && *count < capacity) ++*count;
}

template <size_t N>
void InsertRecentText(char (*list)[N], uint8_t* count, uint32_t capacity, const UIString& text) {
    // An empty text is not remembered, so a search without this input leaves its list as it was.
    if (text.empty()) return;
    bool found = false;
    uint32_t j = InsertSlot(
        *count, capacity, [&](uint32_t k) { return VKL_Fenrik_StrCompare(list[k], text.c_str(), N) == 0; }, &found);
    for (uint32_t k = j; k >= 1; --k) memcpy(list[k], list[k - 1], N);
    VKL_Fenrik_StrCopy(list[0], text.c_str(), N);
    if (!found && *count < capacity) ++*count;
}

template <size_t N>
UIString TextAt(const char (*list)[N], uint8_t count, int32_t i) {
    if (i < 0 || i >= count) {
        UI_CHECK_FAILED();
        return UIString();
    }
    // A stored text may fill all N bytes without a terminator, so the copy has one byte more for
    // it.
    char text[N + 1];
    memcpy(text, list[i], N);
    text[N] = '\0';
    return UIString(text);
}

}  // namespace

SearchStateBlock& UILib_SearchBase::State() {
    static SearchStateBlock block;   // zero until InitSearchState
    return block;
}

const SearchStateBlock& UILib_SearchBase::GetSearchState() { return State(); }

int UILib_SearchBase::StoreSearchState() { return PIF_SaveSearchState(&State(), sizeof(SearchStateBlock)); }

int UILib_SearchBase::InitSearchState() {
    SearchStateBlock& s = State();
    if (PIF_LoadSearchState(&s, sizeof s) == 0) {
        // A block written by another build must not make the lists run past their places.
        auto cap = [](uint8_t* count, uint8_t capacity) {
            if (*count > capacity) *count = capacity;
        };
        cap(&s.areaCount, SearchStateBlock::AREA_CAPACITY);
        cap(&s.categoryCount, SearchStateBlock::CATEGORY_CAPACITY);
        cap(&s.keywordCount, SearchStateBlock::KEYWORD_CAPACITY);
        cap(&s.text2Count, SearchStateBlock::TEXT2_CAPACITY);
        cap(&s.codeCount, SearchStateBlock::CODE_CAPACITY);
        return 0;
    }
    // A failed load may have left bytes behind, so the block is cleared before the defaults go in;
    // the lists without defaults then start with a count of 0.
    memset(&s, 0, sizeof s);
    uint32_t area = 0;
    VKL_Get_Default_Area_Code(&area);
    s.areaCode = area;
    s.categoryCode = kDefaultCategory;
    s.dealerCode = kDefaultDealer;
    // The area list starts full, so the first remembered area that is not in it pushes out the
    // last entry.
    memcpy(s.areas, kDefaultAreas, sizeof s.areas);
    s.areaCount = SearchStateBlock::AREA_CAPACITY;
    return StoreSearchState();
}

int UILib_SearchBase::ClearSearchHistory() {
    SearchStateBlock& s = State();
    // Only the three text lists are emptied; the current area, category and dealer codes and the
    // recent areas and categories stay.
    s.keywordCount = s.text2Count = s.codeCount = 0;
    memset(s.keywords, 0, sizeof s.keywords);
    memset(s.texts2, 0, sizeof s.texts2);
    memset(s.codes, 0, sizeof s.codes);
    return StoreSearchState();
}

int UILib_SearchBase::RememberSearch(const uint32_t* areaCode, const uint16_t* categoryCode,
                                     const uint16_t* dealerCode, UIString keyword, UIString text2,
                                     UIString locationCode) {
    SearchStateBlock& s = State();
    // A null pointer means the search did not use that input, and its remembered value stays. A
    // given area becomes the current one and also moves to the front of the recent list.
    if (areaCode) {
        s.areaCode = *areaCode;
        InsertValue(s.areas, &s.areaCount, SearchStateBlock::AREA_CAPACITY, *areaCode);
    }
    if (categoryCode) {
        s.categoryCode = *categoryCode;
        InsertValue(s.categories, &s.categoryCount, SearchStateBlock::CATEGORY_CAPACITY, *categoryCode);
    }
    // The dealer code has no recent list; only the last one is kept.
    if (dealerCode) s.dealerCode = *dealerCode;
    InsertRecentText(s.keywords, &s.keywordCount, SearchStateBlock::KEYWORD_CAPACITY, keyword);
    InsertRecentText(s.texts2, &s.text2Count, SearchStateBlock::TEXT2_CAPACITY, text2);
    InsertRecentText(s.codes, &s.codeCount, SearchStateBlock::CODE_CAPACITY, locationCode);
    return StoreSearchState();
}

uint32_t UILib_SearchBase::GetStateAreaCode() { return State().areaCode; }
uint16_t UILib_SearchBase::GetStateCategory() { return State().categoryCode; }
uint16_t UILib_SearchBase::GetStateDealerCode() { return State().dealerCode; }
// This counts the recent areas and goes with GetStateCode, not with the block's codes list.
int32_t UILib_SearchBase::GetStateCodeCount() { return State().areaCount; }
int32_t UILib_SearchBase::GetStateCategoryCount() { return State().categoryCount; }
int32_t UILib_SearchBase::GetStateKeywordCount() { return State().keywordCount; }
int32_t UILib_SearchBase::GetStateText2Count() { return State().text2Count; }
// The count of the codes list, which RememberSearch fills from its location code; GetStateName
// reads the entries.
int32_t UILib_SearchBase::GetStateNameCount() { return State().codeCount; }

int32_t UILib_SearchBase::GetStateCode(int32_t i) {
    if (i < 0 || i >= State().areaCount) {
        UI_CHECK_FAILED();
        return -1;
    }
    return static_cast<int32_t>(State().areas[i]);
}

uint16_t UILib_SearchBase::GetStateCategoryAt(int32_t i) {
    if (i < 0 || i >= State().categoryCount) {
        UI_CHECK_FAILED();
        // 0xFFFF stands for a bad index here, since the return type cannot hold the -1 that
        // GetStateCode uses.
        return 0xFFFF;
    }
    return State().categories[i];
}

UIString UILib_SearchBase::GetStateKeyword(int32_t i) { return TextAt(State().keywords, State().keywordCount, i); }
UIString UILib_SearchBase::GetStateText2(int32_t i) { return TextAt(State().texts2, State().text2Count, i); }
UIString UILib_SearchBase::GetStateName(int32_t i) { return TextAt(State().codes, State().codeCount, i); }
