// The common part of the libraries over one user-data list of the engine database
// (histories, address book, saved routes, own cameras, blocked areas): the list's
// service operations, its page buffer of 7 records, the three condition words, and the
// page read, count, delete and backup steps that all of them share.
#pragma once

#include <cstdint>

#include "Lib/UILib_SearchBase.h"

// One list's operations of the service layer, adapted to untyped records.
struct UserListOps {
    const char* source;   // the library's file, named in the check line
    uint32_t recordSize;
    int (*getCount)(uint32_t* count);
    int (*getPage)(uint32_t first, uint32_t count, void* buffer);
    int (*get)(uint32_t i, void* record);
    int (*update)(uint32_t i, const void* record);
    int (*remove)(uint32_t i);
    int (*removeAll)();
    int (*importFile)(const char* path);   // null: the list has no backup file
    int (*exportFile)(const char* path);
};

// Adapters of the typed list operations for a UserListOps table.
#define UILIB_PAGE_READ(fn, T)                                            \
    [](uint32_t first, uint32_t count, void* buffer) {                    \
        uint32_t filled = 0;                                              \
        return fn(first, count, &filled, static_cast<T*>(buffer));        \
    }
// A page read with an upper bound: the page buffer's 7.
#define UILIB_PAGE_READ_BOUNDED(fn, T)                                                            \
    [](uint32_t first, uint32_t count, void* buffer) {                                            \
        uint32_t filled = 0;                                                                      \
        return fn(first, count, UILib_SearchBase::PAGE_ROWS, &filled, static_cast<T*>(buffer));   \
    }
#define UILIB_GET(fn, T) [](uint32_t i, void* record) { return fn(i, static_cast<T*>(record)); }
#define UILIB_UPDATE(fn, T) [](uint32_t i, const void* record) { return fn(i, static_cast<const T*>(record)); }

class UILib_UserDataList : public UILib_SearchBase {
public:
    // Which item DeleteCurrent deletes, and what a failed delete does: the current index,
    // stopping on failure; or GetCurrentIndex, correcting the paging words all the same.
    enum DeleteRule { DELETE_CURRENT_STOP, DELETE_GETCURRENT_GO_ON };

    UILib_UserDataList(const UserListOps& ops, void* pageBuffer, DeleteRule rule);
    ~UILib_UserDataList() override {}

    int HasItems() override;
    void Refill() override;
    void DeleteCurrent() override;
    int GetTotalCount(uint32_t* count) override;
    // On success the first, current and total words become 0.
    void DeleteAll() override;
    int IsDeferred() override;
    int Prepare() override;
    int FillPage() override;
    // Page records as place records, for the lists that have a place form (PlaceOf).
    void GetPageItem(PlaceRecord* out, int32_t position) override;
    void GetPageItems(PlaceRecord* out, int32_t n, int32_t* count) override;

    using UILib_SearchBase::SetCondition;
    void SetCondition(uint32_t a, uint32_t b, uint32_t c);
    // The number of entries; 0 when it cannot be read.
    int32_t GetCount();

protected:
    void CheckFailed(int line) const;
    // The list's backup file; 0 or -1.
    int Import(const char* path);
    int Export(const char* path);
    // The record at page position `position` (0..6), or null past the buffer.
    const void* PageRecord(int32_t position) const;
    void* PageRecord(int32_t position);
    // The page position of an absolute index, or -1 when the buffer does not hold it.
    int32_t PagePosition(int32_t index);
    // The row of `index`, from the page buffer or read from the store; 0 or -1.
    int ItemAt(int32_t index, UIListItem* item);
    // Reads the record, overwrites it from the item (ItemToRecord), writes it back, and
    // refills the page when asked; 0 or -1.
    int RewriteRecord(int32_t index, const UIListItem* item, bool refill);
    // Copies min(n, 7) page records out through `convert`; count = n when n < 8, else 7.
    template <class Out, class Convert>
    void CopyPage(Out* out, int32_t n, int32_t* count, Convert convert) {
        if (!out) return CheckFailed(__LINE__);
        int32_t rows = n < PAGE_ROWS ? n : PAGE_ROWS;
        for (int32_t k = 0; k < rows; ++k) convert(PageRecord(k), &out[k]);
        if (count) *count = n < PAGE_ROWS + 1 ? n : PAGE_ROWS;
    }

    // Conversions of the library's record: into a row (fromPage: the record comes from
    // the page buffer, else from a read of that one record) and back.
    virtual void RecordToItem(const void* record, bool fromPage, UIListItem* item);
    virtual void ItemToRecord(const UIListItem& item, void* record);
    // The record's place form; false for a list that has none (then pages copy nothing).
    virtual bool PlaceOf(const void* record, PlaceRecord* place);

private:
    // The delete of the user-data lists: delete `index` in the store, then correct the
    // paging words and refill. With goOn a failed delete corrects them all the same.
    void DeleteAndCorrect(int32_t index, bool goOn);

    const UserListOps& ops_;
    uint8_t* buffer_;
    DeleteRule rule_;
    uint32_t condition_[3];
};
