/*
 * Runs every list through its operations table: FillPage loads the page buffer, ItemAt serves rows
 * from it or from the store, and deletes correct the paging words before loading it again. Derived
 * classes supply the record conversions, whose defaults here do nothing. Store indexes are
 * absolute, while buffer positions count from first_.
 */
#include "Lib/UILib_UserDataList.h"

#include <cstring>

#include "Cell/UICheck.h"

// Both ops and pageBuffer are kept, not copied, and must outlive the library. The buffer must hold
// PAGE_ROWS records of recordSize bytes.
UILib_UserDataList::UILib_UserDataList(const UserListOps& ops, void* pageBuffer, DeleteRule rule)
    : ops_(ops), buffer_(static_cast<uint8_t*>(pageBuffer)), rule_(rule), condition_{0, 0, 0} {}

// Reports the source name from the table, so that a failure in this shared code shows which list
// it came from.
void UILib_UserDataList::CheckFailed(int line) const { UICheckFailed(ops_.source, line); }

int UILib_UserDataList::HasItems() { return total_ > 0; }
void UILib_UserDataList::Refill() { FillPage(); }
int UILib_UserDataList::IsDeferred() { return 0; }
int UILib_UserDataList::Prepare() { return 0; }

int UILib_UserDataList::GetTotalCount(uint32_t* count) {
    if (ops_.getCount(count) != 0) {
        CheckFailed(__LINE__);
        return -1;
    }
    return 0;
}

int UILib_UserDataList::FillPage() {
    // Cleared first, so that a short, empty or failed read leaves zero records instead of the
    // previous page's.
    memset(buffer_, 0, ops_.recordSize * PAGE_ROWS);
    uint32_t start = 0, n = 0;
    if (!PageSpan(&start, &n)) return 0;
    if (ops_.getPage(start, n, buffer_) != 0) {
        CheckFailed(__LINE__);
        return -1;
    }
    return 0;
}

void UILib_UserDataList::DeleteCurrent() {
    if (rule_ == DELETE_CURRENT_STOP)
        DeleteAndCorrect(current_, false);
    else
        DeleteAndCorrect(GetCurrentIndex(), true);
}

void UILib_UserDataList::DeleteAndCorrect(int32_t index, bool goOn) {
    if (total_ <= 0) return;   // nothing to delete: the words must not go negative
    if (ops_.remove(static_cast<uint32_t>(index)) != 0) {
        CheckFailed(__LINE__);
        if (!goOn) return;
    }
    const int32_t ps = GetPageSize();
    total_ = total_ - 1;
    // Rounds up: with 7 rows a page, 15 items make 3 pages. Deleting the last of them leaves 14
    // items and 2 pages; if first_ was 14 it drops to 7, and page_ becomes 2.
    pages_ = total_ / ps + (total_ % ps ? 1 : 0);
    // The page became empty (its only item is gone): back one page. A delete on an
    // earlier page keeps the page, whatever multiple of the page size the total hits.
    if (first_ >= total_ && first_ > 0) first_ = first_ - ps < 0 ? 0 : first_ - ps;
    page_ = first_ / ps + 1;
    // Deleting the last item moves the current index to the new last one, or to -1 when the list
    // is empty.
    if (current_ >= total_) current_ = total_ - 1;
    FillPage();
}

void UILib_UserDataList::DeleteAll() {
    if (ops_.removeAll() != 0) return CheckFailed(__LINE__);
    first_ = current_ = total_ = 0;
}

void UILib_UserDataList::SetCondition(uint32_t a, uint32_t b, uint32_t c) {
    condition_[0] = a;
    condition_[1] = b;
    condition_[2] = c;
}

int32_t UILib_UserDataList::GetCount() {
    uint32_t count = 0;
    GetTotalCount(&count);
    return static_cast<int32_t>(count);
}

int UILib_UserDataList::Import(const char* path) {
    // A list without an import operation fails here like a failed import, before the null pointer
    // could be called.
    if (!ops_.importFile || ops_.importFile(path) != 0) {
        CheckFailed(__LINE__);
        return -1;
    }
    return 0;
}

int UILib_UserDataList::Export(const char* path) {
    if (!ops_.exportFile || ops_.exportFile(path) != 0) {
        CheckFailed(__LINE__);
        return -1;
    }
    return 0;
}

const void* UILib_UserDataList::PageRecord(int32_t position) const {
    if (position < 0 || position >= PAGE_ROWS) return nullptr;
    return buffer_ + static_cast<size_t>(position) * ops_.recordSize;
}

void* UILib_UserDataList::PageRecord(int32_t position) {
    // Casting const away is sound because buffer_ itself points to writable memory.
    return const_cast<void*>(static_cast<const UILib_UserDataList*>(this)->PageRecord(position));
}

// Rows past the buffer (a page size above 7) are read from the store one by one.
int32_t UILib_UserDataList::PagePosition(int32_t index) {
    // With first_ 10 and a page size of 10, index 16 gives position 6, while 17 is on the page but
    // past the buffer and gives -1.
    if (index < first_ || index >= first_ + GetPageSize()) return -1;
    int32_t position = index - first_;
    return position < PAGE_ROWS ? position : -1;
}

int UILib_UserDataList::ItemAt(int32_t index, UIListItem* item) {
    if (!item) {
        CheckFailed(__LINE__);
        return -1;
    }
    int32_t position = PagePosition(index);
    if (position >= 0) {
        RecordToItem(PageRecord(position), true, item);
        return 0;
    }
    uint8_t record[2048];   // the largest list record is 1,868 bytes
    memset(record, 0, sizeof record);
    // The size test must come before the read, which writes a whole record into the stack buffer.
    if (index < 0 || ops_.recordSize > sizeof record || ops_.get(static_cast<uint32_t>(index), record) != 0) {
        CheckFailed(__LINE__);
        return -1;
    }
    RecordToItem(record, false, item);
    return 0;
}

int UILib_UserDataList::RewriteRecord(int32_t index, const UIListItem* item, bool refill) {
    uint8_t record[2048];
    memset(record, 0, sizeof record);
    // The stored record is read first, so that fields ItemToRecord does not set keep their values
    // when it is written back.
    if (!item || index < 0 || ops_.recordSize > sizeof record || ops_.get(static_cast<uint32_t>(index), record) != 0) {
        CheckFailed(__LINE__);
        return -1;
    }
    ItemToRecord(*item, record);
    if (ops_.update(static_cast<uint32_t>(index), record) != 0) {
        CheckFailed(__LINE__);
        return -1;
    }
    // Without the refill the page buffer keeps the record as it was before the update.
    if (refill) FillPage();
    return 0;
}

void UILib_UserDataList::RecordToItem(const void*, bool, UIListItem*) {}
void UILib_UserDataList::ItemToRecord(const UIListItem&, void*) {}

bool UILib_UserDataList::PlaceOf(const void*, PlaceRecord*) { return false; }

void UILib_UserDataList::GetPageItem(PlaceRecord* out, int32_t position) {
    if (out && position >= 0 && position < PAGE_ROWS) PlaceOf(PageRecord(position), out);
}

void UILib_UserDataList::GetPageItems(PlaceRecord* out, int32_t n, int32_t* count) {
    PlaceRecord probe;
    // Tries the first record to learn whether the list has a place form; if not, out and count
    // stay untouched.
    if (!PlaceOf(PageRecord(0), &probe)) return;
    CopyPage(out, n, count, [this](const void* record, PlaceRecord* place) { PlaceOf(record, place); });
}
