// The library base: the paged list interface that every list, menu and search library
// offers the screens, the shared algorithms of starting, filling, paging and deleting,
// and the remembered search inputs (one block for the whole interface).
//
// A screen obtains its library from UILib_SearchMgr, sets its condition, SetPager(0)
// and SetPageSize, then ResetAndFill; it pages with PrevPage/NextPage after asking
// CanPageBack/CanPageForward, selects by SetCurrentIndex(first + row), and reads rows
// with GetItem or GetPageItems. A deferred library (IsDeferred 1) has only sent its
// request: the list screen runs RecalcPages when the search-done event arrives.
#pragma once

#include <cstdint>

#include "Cell/UIString.h"
#include "Lib/PagedList.h"
#include "Lib/PlaceRecord.h"
#include "Lib/SearchStateBlock.h"
#include "Lib/UIListItem.h"

// What a screen that hands a place to a library leaves in the library's condition: a code with
// its name and one more word, or three words with a text after them. Texts are NUL-terminated
// within their 100 bytes.
struct NamedCodeCondition {
    uint32_t code;
    char name[100];
    uint32_t extra;
};
static_assert(sizeof(NamedCodeCondition) == 108, "code, name and extra word");
struct WordsTextCondition {
    uint32_t words[3];
    char text[100];
};
static_assert(sizeof(WordsTextCondition) == 112, "three words and a text");

class UILib_SearchBase : public PagedList {
public:
    // Records that a page buffer holds; no page read asks the service for more.
    enum { PAGE_ROWS = 7 };

    UILib_SearchBase();
    ~UILib_SearchBase() override;

    int32_t GetPageSize() override;
    // Rows per page; below 1 is refused (every paging step divides by it).
    void SetPageSize(int32_t rows) override;
    int CanPageBack() override;
    int CanPageForward() override;
    int HasItems() override;

    virtual void Refill();
    virtual void DeleteItem(int32_t index);
    virtual void DeleteCurrent();
    virtual void SetCondition(const void* record);
    virtual void GetCondition(void* out);
    // item: the row of absolute index `index`.
    virtual int GetItem(int32_t index, UIListItem* item);
    virtual int UpdateItem(int32_t index, const UIListItem* item);
    // A menu condition: code, value and kind word, whose bits 16 to 23 are the menu level.
    // Only the category menu keeps one; the read-back of the others is all zero.
    virtual void SetCodeCondition(uint32_t code, uint32_t value, uint32_t kind);
    virtual void GetCodeCondition(uint32_t* code, uint32_t* value, uint32_t* kind, uint8_t* level);

    // The keyword operations of the name, place, road and quick-crossroad searches.
    virtual int SetCandidateArea(uint32_t area);
    virtual int InsertTextEach(const UIString& text, int32_t position);
    virtual int DeleteChar(int32_t position);
    virtual int GetKeyword(UIString& out);
    virtual int GetNextLetters(UIString& out);
    virtual int ClearKeyword();
    virtual int InsertText(const UIString& text, int32_t position);

    virtual int GetTotalCount(uint32_t* count);
    virtual void GetPageItem(PlaceRecord* out, int32_t position);
    virtual void GetPageItems(PlaceRecord* out, int32_t n, int32_t* count);
    virtual void DeleteAll();
    virtual int GetFilteredCount(uint32_t* count);
    virtual int IsDeferred();
    virtual int Prepare();
    virtual int FillPage();
    virtual int PrepareFiltered();
    virtual int FillFilteredPage();

    // Start the request and fill the first page; 0 or -1.
    int ResetAndFill();
    int ResetAndFillB();
    // Count again, recompute the paging words, fill the page; 0 or -1.
    int RecalcPages();
    int RecalcPagesB();
    void PrevPage();
    void NextPage();
    void Advance(int32_t n);
    bool HasMore();
    int32_t GetCurrentIndex();   // -1 when the list is empty
    void ScrollTo(int32_t index);
    void SetPager(int32_t kind);
    void DeleteCurrentAndRefresh();
    void DeleteItemAndRefresh(int32_t index, int32_t value);
    // Cancels this library's own outstanding request; another library's is left to run.
    int CancelSearch();
    int ForwardSearchCall(uintptr_t a, uintptr_t b, uintptr_t c, uintptr_t d, uintptr_t e, uintptr_t f);

    // The place a screen hands over, kept until the next one replaces it (zero at first).
    void SetNamedCodeCondition(const NamedCodeCondition& condition);
    void GetNamedCodeCondition(NamedCodeCondition* out) const;
    void SetWordsTextCondition(const WordsTextCondition& condition);
    void GetWordsTextCondition(WordsTextCondition* out) const;

    bool IsDeferredPending() const { return deferred_ != 0; }
    // The search service's serial of the library's latest request (0: none). The search-done
    // events say nothing of the request they answer: a screen that has started a request takes
    // an event for it only while IsAnswer(its serial) holds, the results in the service then
    // being that request's.
    uint32_t GetRequestSerial() const { return serial_; }
    static bool IsAnswer(uint32_t serial);
    // A request of this library is outstanding and the done event being handled answers it.
    bool AnswersOwnRequest() const { return deferred_ != 0 && IsAnswer(serial_); }
    void SetDeferredPending(bool pending) { deferred_ = pending ? 1 : 0; }
    int32_t GetLibraryId() const { return libraryId_; }
    void SetLibraryId(int32_t id) { libraryId_ = id; }
    const UIString& GetText() const { return text_; }

    // The remembered search inputs.
    static int InitSearchState();
    static int ClearSearchHistory();
    static int RememberSearch(const uint32_t* areaCode, const uint16_t* categoryCode, const uint16_t* dealerCode,
                              UIString keyword, UIString text2, UIString locationCode);
    static uint32_t GetStateAreaCode();
    static uint16_t GetStateCategory();
    static uint16_t GetStateDealerCode();
    static int32_t GetStateCodeCount();
    static int32_t GetStateCategoryCount();
    static int32_t GetStateKeywordCount();
    static int32_t GetStateText2Count();
    static int32_t GetStateNameCount();
    static int32_t GetStateCode(int32_t i);
    static uint16_t GetStateCategoryAt(int32_t i);
    static UIString GetStateKeyword(int32_t i);
    static UIString GetStateText2(int32_t i);
    static UIString GetStateName(int32_t i);
    static const SearchStateBlock& GetSearchState();

protected:
    // Cancels the library's own request if it is still outstanding (a new one replaces it).
    void CancelOwnRequest();

    // Where the current page starts and how many records to read into a page buffer;
    // false when the list is empty. A first index at or past the end is brought back to
    // the last page first, so that the buffer and the paging words agree.
    bool PageSpan(uint32_t* start, uint32_t* count);

private:
    static SearchStateBlock& State();
    static int StoreSearchState();
    int ResetAndFillWith(int (UILib_SearchBase::*prepare)(), int (UILib_SearchBase::*recalc)());
    int RecalcPagesWith(int (UILib_SearchBase::*count)(uint32_t*), int (UILib_SearchBase::*fill)());

    uint8_t deferred_;
    uint32_t serial_ = 0;
    NamedCodeCondition namedCondition_ = {};
    WordsTextCondition wordsCondition_ = {};
    int32_t pageSize_;
    UIString text_;
    int32_t libraryId_;
};
