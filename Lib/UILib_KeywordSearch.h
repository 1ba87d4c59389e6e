// The keyword searches' shared half: the keyword as a list of characters edited at a cursor,
// and after every change a candidate search that tells the keyboard which characters can
// follow. Each library object answers for one library id, and so does its candidate cache:
// two variants of one search never answer with each other's candidates.
#pragma once

#include <cstdint>
#include <vector>

#include "Cell/UIAllocator.h"
#include "Lib/UILib_ResultSearch.h"

class UILib_KeywordSearch : public UILib_ResultSearch {
public:
    // How a request lays out its condition (what the search service reads).
    enum Layout {
        LAYOUT_NAME,      // keyword (100), area
        LAYOUT_AREA_KW,   // area, keyword (100)
        LAYOUT_REFINE,    // two values, area, keyword (100)
        LAYOUT_KW,        // keyword (100)
    };
    enum { CONDITION_SIZE = 136, KEYWORD_SIZE = 100, RECORD_SIZE = 52, CACHE_ENTRIES = 32 };
    enum CacheKind { CACHE_NONE, CACHE_BY_CHARACTERS, CACHE_BY_BYTES };

    typedef int (*TableSearchOp)(int32_t user, uint32_t uiValue, const void* condition);
    typedef int (*TableListOp)(int32_t user, void* buffer, uint32_t maxCount, uint32_t* count);
    typedef int (*RecordSearchOp)(int32_t user, uint32_t uiValue, const void* condition, void* out52);
    typedef int (*SearchOp)(int32_t user, uint32_t uiValue, const void* condition, uint32_t option);

    // What one library id asks of the search service.
    struct Ops {
        Layout layout;
        bool doubleByte;
        CacheKind cache;
        TableSearchOp tableSearch;   // table style: all three
        CountOp tableCount;
        TableListOp tableList;
        RecordSearchOp recordSearch;   // record style
        SearchOp search;
        CountOp count;
        PageOp page;
    };

    ~UILib_KeywordSearch() override;

    int SetCandidateArea(uint32_t area) override;
    int InsertTextEach(const UIString& text, int32_t position) override;
    int DeleteChar(int32_t position) override;
    int GetKeyword(UIString& out) override;
    int GetNextLetters(UIString& out) override;
    int ClearKeyword() override;
    int InsertText(const UIString& text, int32_t position) override;
    int Prepare() override;

    // The 136-byte condition record: area code in the first word, keyword at byte 36.
    void SetCondition(const void* record) override;
    void GetCondition(void* out) override;
    void SetCondition(const void* record, int32_t extra);
    void GetCondition(void* out, int32_t* extra);

    uint16_t GetFirstCandidateCode() const { return firstCode_; }
    uint32_t GetCandidateArea() const { return candidateArea_; }
    bool IsKeywordEmpty() const { return chars_.empty(); }

protected:
    explicit UILib_KeywordSearch(const Ops& ops, int32_t extra);
    void SetOps(const Ops& ops);
    bool IsRecordStyle() const { return ops_->recordSearch != nullptr; }
    // The keyword the search sends: the typed one, else the condition's.
    UIString SearchKeyword();
    // The condition of a request for the area and keyword, in the layout of the library id.
    void BuildCondition(uint32_t area, const UIString& keyword, uint8_t* out);
    int CandidateSearch();
    // What the library sends for a search and remembers after it; a failure is -1.
    virtual int SendSearch(const uint8_t* condition);
    virtual int RememberThis();

    const Ops* ops_;
    uint8_t condition_[CONDITION_SIZE];
    int32_t extra_;

private:
    typedef std::vector<UIString, UIAllocator<UIString>> CharList;
    struct Cache {
        uint16_t code[CACHE_ENTRIES];
        UIString keyword[CACHE_ENTRIES];
        UIString letters[CACHE_ENTRIES];
        uint32_t area;
        uint8_t hit;
        UIString hitKeyword;
    };

    int InsertChars(const UIString& text, int32_t position, bool each);
    int TableCandidates(const UIString& keyword);
    int RecordCandidates(const UIString& keyword);
    int CacheEntry(const UIString& keyword) const;   // -1: not cached
    bool LookUpCache(const UIString& keyword);
    void StoreCache(const UIString& keyword, const UIString& letters);
    void ClearCache();
    void FreeTable();

    uint32_t candidateArea_;
    CharList chars_;
    std::vector<uint8_t, UIAllocator<uint8_t>> table_;   // 4-byte entries
    uint8_t record_[RECORD_SIZE];
    uint16_t firstCode_;
    UIString nextLetters_;
    Cache cache_;
};
