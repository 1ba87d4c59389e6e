/*
 * Keeps the typed keyword as a list of characters and asks the search service after edits what may
 * come next. Characters are joined into a keyword, laid out as a condition by ops_, and sent
 * either table style (search, count, list) or record style (one call). The answer sits in table_
 * or record_, and the cache keeps it by keyword length. GetNextLetters reads whichever of the
 * three is current, so cache_.hit must match the last lookup. Prepare sends the real search with
 * the stored condition.
 */
#include "Lib/UILib_KeywordSearch.h"

#include <cstring>

#include "Cell/UICheck.h"
#include "Lib/UILib_Common.h"

namespace {

// memcpy because words may sit at byte offsets without alignment; they are stored in the machine's
// own byte order.
void PutWord(uint8_t* at, uint32_t value) { memcpy(at, &value, 4); }
uint32_t Word(const uint8_t* at) {
    uint32_t v;
    memcpy(&v, at, 4);
    return v;
}
// Copies at most 99 bytes and writes no terminator. The target must already be zeroed, so that
// byte 99 of the field ends the text.
void PutKeyword(uint8_t* at, const UIString& keyword) {
    size_t n = keyword.length() < 99 ? keyword.length() : 99;
    memcpy(at, keyword.c_str(), n);
}

}  // namespace

// Only the address of ops is kept, here and in SetOps, so the table must outlive the object.
UILib_KeywordSearch::UILib_KeywordSearch(const Ops& ops, int32_t extra)
    : UILib_ResultSearch(ops.count, ops.page), ops_(&ops), extra_(extra), candidateArea_(0), firstCode_(0) {
    memset(condition_, 0, sizeof condition_);
    memset(record_, 0, sizeof record_);
    ClearCache();
}

UILib_KeywordSearch::~UILib_KeywordSearch() {}

// The base class holds its own copies of the count and page functions, so both have to change
// together.
void UILib_KeywordSearch::SetOps(const Ops& ops) {
    ops_ = &ops;
    UILib_ResultSearch::SetOps(ops.count, ops.page);
}

// ---- Condition -----------------------------------------------------------------------------

void UILib_KeywordSearch::SetCondition(const void* record) {
    if (!record) return UI_CHECK_FAILED();
    memcpy(condition_, record, CONDITION_SIZE);
    // Byte 135, the last of the keyword field, is forced to zero because SearchKeyword reads the
    // field as a terminated string.
    condition_[36 + KEYWORD_SIZE - 1] = 0;
}

void UILib_KeywordSearch::GetCondition(void* out) {
    if (!out) return UI_CHECK_FAILED();
    memcpy(out, condition_, CONDITION_SIZE);
}

// A null record leaves the condition as it was, but extra is still taken over.
void UILib_KeywordSearch::SetCondition(const void* record, int32_t extra) {
    SetCondition(record);
    extra_ = extra;
}

void UILib_KeywordSearch::GetCondition(void* out, int32_t* extra) {
    GetCondition(out);
    if (extra) *extra = extra_;
}

// The typed keyword wins. The condition's own keyword is used as stored, without the full-width
// conversion typed characters may get.
UIString UILib_KeywordSearch::SearchKeyword() {
    UIString keyword;
    GetKeyword(keyword);
    if (keyword.empty()) keyword = reinterpret_cast<const char*>(condition_ + 36);
    return keyword;
}

// The buffer must hold CONDITION_SIZE bytes. It is cleared first, which ends the keyword and
// zeroes what the layout leaves unused.
void UILib_KeywordSearch::BuildCondition(uint32_t area, const UIString& keyword, uint8_t* out) {
    memset(out, 0, CONDITION_SIZE);
    switch (ops_->layout) {
    case LAYOUT_NAME:
        PutKeyword(out, keyword);
        PutWord(out + 100, area);
        break;
    case LAYOUT_AREA_KW:
        PutWord(out, area);
        PutKeyword(out + 4, keyword);
        break;
    // The two refining values come from bytes 28 and 32 of the stored condition, just before its
    // keyword at 36.
    case LAYOUT_REFINE:
        PutWord(out, Word(condition_ + 28));
        PutWord(out + 4, Word(condition_ + 32));
        PutWord(out + 8, area);
        PutKeyword(out + 12, keyword);
        break;
    case LAYOUT_KW: PutKeyword(out, keyword); break;
    }
}

// ---- Keyword -------------------------------------------------------------------------------

int UILib_KeywordSearch::InsertChars(const UIString& text, int32_t position, bool each) {
    const char* s = text.c_str();
    const size_t n = text.length();
    size_t at = position < 0 ? 0 : static_cast<size_t>(position);
    if (at > chars_.size()) at = chars_.size();
    for (size_t k = 0; k < n;) {
        int8_t b = static_cast<int8_t>(s[k]);
        // The byte is signed, so lead bytes from 0x80 up are negative and take two bytes: 0xB0 is
        // -80. Control codes and 127 also count as two.
        size_t width = b > 31 && b != 127 ? 1 : 2;
        if (k + width > n) {
            UI_CHECK_FAILED();   // a two-byte character cut at the end
            return -1;
        }
        UIString c;
        c.assign(s + k, width);
        chars_.insert(chars_.begin() + static_cast<ptrdiff_t>(at++), c);
        k += width;
        if (each) CandidateSearch();   // a failure does not stop the typing
    }
    return 0;
}

// Searches once per character, so three characters make three lookups and fill a cache slot for
// each length. Deleting from the end can then be answered without a request.
int UILib_KeywordSearch::InsertTextEach(const UIString& text, int32_t position) {
    return InsertChars(text, position, true);
}

int UILib_KeywordSearch::InsertText(const UIString& text, int32_t position) {
    if (InsertChars(text, position, false) != 0) return -1;
    // Only an empty text added to an empty keyword gets here, and there is nothing to search for.
    if (chars_.empty()) {
        FreeTable();
        return 0;
    }
    return CandidateSearch();
}

int UILib_KeywordSearch::DeleteChar(int32_t position) {
    if (position < 0 || static_cast<size_t>(position) >= chars_.size()) {
        UI_CHECK_FAILED();
        return -1;
    }
    chars_.erase(chars_.begin() + position);
    if (!chars_.empty()) return CandidateSearch();
    // No candidates of the deleted keyword stay offered.
    FreeTable();
    firstCode_ = 0;
    // With the hit left set, GetNextLetters would go on answering with the deleted keyword's
    // letters.
    cache_.hit = 0;
    // For the record style this fetches the first letters of the area again; for the table style
    // it changes nothing.
    SetCandidateArea(candidateArea_);
    return 0;
}

// Rebuilds the keyword from the list on each call, so no joined copy has to follow the edits.
int UILib_KeywordSearch::GetKeyword(UIString& out) {
    out = "";
    for (const UIString& c : chars_) {
        if (ops_->doubleByte) UILib_Common::ToFullWidth(c.c_str(), out);
        else out.append(c.c_str());
    }
    return 0;
}

int UILib_KeywordSearch::ClearKeyword() {
    chars_.clear();
    firstCode_ = 0;
    nextLetters_ = "";
    FreeTable();
    memset(record_, 0, sizeof record_);
    if (ops_->cache == CACHE_BY_CHARACTERS) {
        // Area 0 makes the next lookup for a real area find a difference and empty the slots.
        cache_.area = 0;
        cache_.hit = 0;
        cache_.hitKeyword = "";
    }
    return 0;
}

// The record style asks at once, with an empty keyword, for the area's first letters. The table
// style only notes the area, and the next lookup drops entries of the old one.
int UILib_KeywordSearch::SetCandidateArea(uint32_t area) {
    candidateArea_ = area;
    if (!IsRecordStyle()) return 0;
    return RecordCandidates(UIString());
}

// ---- Candidates ----------------------------------------------------------------------------

int UILib_KeywordSearch::CandidateSearch() {
    UIString keyword;
    GetKeyword(keyword);
    return IsRecordStyle() ? RecordCandidates(keyword) : TableCandidates(keyword);
}

void UILib_KeywordSearch::FreeTable() {
    // clear alone keeps the capacity; the second call asks for the memory back.
    table_.clear();
    table_.shrink_to_fit();
}

// The slot is the keyword's length less one. Six bytes give slot 2 when counted by two-byte
// characters and slot 5 when counted by bytes. Empty keywords and lengths over 32 are not cached.
int UILib_KeywordSearch::CacheEntry(const UIString& keyword) const {
    if (ops_->cache == CACHE_NONE || keyword.empty()) return -1;
    size_t n = ops_->cache == CACHE_BY_CHARACTERS ? keyword.length() / 2 : keyword.length();
    if (n < 1 || n > CACHE_ENTRIES) return -1;
    return static_cast<int>(n - 1);
}

void UILib_KeywordSearch::ClearCache() {
    for (int k = 0; k < CACHE_ENTRIES; ++k) {
        cache_.code[k] = 0;
        cache_.keyword[k] = "";
        cache_.letters[k] = "";
    }
    cache_.area = 0;
    cache_.hit = 0;
    cache_.hitKeyword = "";
}

bool UILib_KeywordSearch::LookUpCache(const UIString& keyword) {
    int e = CacheEntry(keyword);
    if (e < 0) return false;
    if (cache_.area != candidateArea_) {
        // ClearCache resets cache_.area, so the new area is written after it.
        uint32_t area = candidateArea_;
        ClearCache();
        cache_.area = area;
    } else if (cache_.keyword[e] == keyword) {
        firstCode_ = cache_.code[e];
        cache_.hit = 1;
        cache_.hitKeyword = keyword;
        return true;
    }
    cache_.hit = 0;
    return false;
}

// Each length has one slot, so a new keyword replaces the last one of the same length. firstCode_
// must already belong to this keyword.
void UILib_KeywordSearch::StoreCache(const UIString& keyword, const UIString& letters) {
    int e = CacheEntry(keyword);
    if (e < 0) return;
    cache_.code[e] = firstCode_;
    cache_.keyword[e] = keyword;
    cache_.letters[e] = letters;
    cache_.area = candidateArea_;
}

int UILib_KeywordSearch::TableCandidates(const UIString& keyword) {
    // On a hit table_ keeps older entries; the letters and first code come from the cache instead.
    if (LookUpCache(keyword)) return 0;
    // Typing again gives up a search still running: the candidates need the search user.
    CancelUnfinished();
    uint8_t condition[CONDITION_SIZE];
    BuildCondition(candidateArea_, keyword, condition);
    uint32_t count = 0;
    if (ops_->tableSearch(User(), 4, condition) != 0 || ops_->tableCount(User(), &count) != 0) {
        UI_CHECK_FAILED();
        return -1;
    }
    FreeTable();
    firstCode_ = 0;
    if (count == 0) return 0;
    // Each entry takes four bytes: one or two of character, then a 16-bit code from byte 2.
    table_.assign(static_cast<size_t>(count) * 4, 0);
    uint32_t got = 0;
    if (ops_->tableList(User(), table_.data(), count, &got) != 0) {
        UI_CHECK_FAILED();
        FreeTable();
        return -1;
    }
    // When fewer entries arrive than were counted, the zeroed rest is cut off so it does not turn
    // into letters.
    if (got < count) table_.resize(static_cast<size_t>(got) * 4);
    if (!table_.empty()) memcpy(&firstCode_, &table_[2], 2);
    UIString letters;
    // The hit is cleared first so that the letters are read from the new table and not from a
    // cache slot; only then are they stored.
    cache_.hit = 0;
    GetNextLetters(letters);
    StoreCache(keyword, letters);
    return 0;
}

int UILib_KeywordSearch::RecordCandidates(const UIString& keyword) {
    // An empty keyword is never answered from the cache; it also clears the slots, so the next
    // keyword starts with none.
    if (keyword.empty() && ops_->cache != CACHE_NONE) ClearCache();
    else if (LookUpCache(keyword)) return 0;
    CancelUnfinished();
    uint8_t condition[CONDITION_SIZE];
    BuildCondition(candidateArea_, keyword, condition);
    // The first letters of an area: a condition of the area alone, without the refinement.
    if (keyword.empty() && ops_->layout == LAYOUT_REFINE) memset(condition, 0, 8);
    memset(record_, 0, sizeof record_);
    if (ops_->recordSearch(User(), 4, condition, record_) != 0) {
        UI_CHECK_FAILED();
        memset(record_, 0, sizeof record_);
        return -1;
    }
    // The record is read as a string, so its last byte is forced to zero.
    record_[RECORD_SIZE - 1] = 0;
    if (!keyword.empty()) StoreCache(keyword, UIString(reinterpret_cast<const char*>(record_)));
    return 0;
}

int UILib_KeywordSearch::GetNextLetters(UIString& out) {
    out = "";
    // Order matters: after a hit, table_ and record_ may still hold another keyword's answer.
    if (cache_.hit) {
        int e = CacheEntry(cache_.hitKeyword);
        if (e < 0) UI_CHECK_FAILED();
        else out = cache_.letters[e];
    } else if (IsRecordStyle()) {
        out = reinterpret_cast<const char*>(record_);
    } else {
        for (size_t k = 0; k + 4 <= table_.size(); k += 4) {
            UIString c;
            // A zero second byte marks a one-byte character, so 'A', 0 adds one byte and not a
            // stray terminator.
            c.assign(reinterpret_cast<const char*>(&table_[k]), table_[k + 1] ? 2 : 1);
            out.append(c.c_str());
        }
    }
    nextLetters_ = out;
    return 0;
}

// ---- Search --------------------------------------------------------------------------------

int UILib_KeywordSearch::SendSearch(const uint8_t* condition) {
    return ops_->search(User(), 4, condition, static_cast<uint32_t>(extra_));
}

int UILib_KeywordSearch::RememberThis() {
    uint32_t area = Word(condition_);
    return RememberSearch(&area, nullptr, nullptr, UIString(), UIString(), UIString());
}

// Sends the search for the condition's area, not the candidate area. It is remembered only after
// it was accepted, and the result of remembering it does not change the return value.
int UILib_KeywordSearch::Prepare() {
    CancelUnfinished();
    uint8_t condition[CONDITION_SIZE];
    BuildCondition(Word(condition_), SearchKeyword(), condition);
    if (SendSearch(condition) != 0) {
        UI_CHECK_FAILED();
        return -1;
    }
    RememberThis();
    return 0;
}
