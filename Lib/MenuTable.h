// A menu read whole: one zeroed table of fixed-size entries on the interface's allocator,
// which the screens copy rows out of. The row copies check the paging words of the
// library that owns the table; the library traces a refused copy in its own name.
#pragma once

#include <cstdint>
#include <cstring>

#include "Cell/UIFW.h"

template <class Entry>
class MenuTable {
public:
    MenuTable() : entries_(nullptr), size_(0) {}
    ~MenuTable() { Free(); }
    MenuTable(const MenuTable&) = delete;
    MenuTable& operator=(const MenuTable&) = delete;

    void Free() {
        if (entries_) VKL_Free(UIFW_GetAllocator(), entries_);
        entries_ = nullptr;
        size_ = 0;
    }
    // A fresh zeroed table of n entries (the old one is freed); false when it cannot be had.
    bool Allocate(uint32_t n) {
        Free();
        if (n == 0 || n > UINT32_MAX / sizeof(Entry)) return false;
        entries_ = static_cast<Entry*>(VKL_Malloc(UIFW_GetAllocator(), n * sizeof(Entry)));
        if (!entries_) return false;
        memset(entries_, 0, n * sizeof(Entry));
        size_ = n;
        return true;
    }
    Entry* Data() { return entries_; }
    uint32_t Size() const { return size_; }

    // min(n, total - first) entries from `first`; false (count 0) without a table or a
    // buffer, or when first is not below total.
    bool CopyRows(int32_t first, int32_t total, Entry* out, int32_t n, int32_t* count) const {
        if (count) *count = 0;
        const int32_t end = Limit(total);
        if (!entries_ || !out || !count || first < 0 || first >= end || n < 0) return false;
        const int32_t rows = n < end - first ? n : end - first;
        memcpy(out, entries_ + first, static_cast<size_t>(rows) * sizeof(Entry));
        *count = rows;
        return true;
    }
    // Entry first + row, for a row of the page; false (nothing copied) otherwise.
    bool CopyRow(int32_t first, int32_t row, int32_t pageSize, int32_t total, Entry* out) const {
        if (!entries_ || !out || row < 0 || row >= pageSize || first < 0 || first + row >= Limit(total)) return false;
        memcpy(out, entries_ + first + row, sizeof(Entry));
        return true;
    }

private:
    // The total as the paging words have it, never past the table itself.
    int32_t Limit(int32_t total) const {
        return total < static_cast<int32_t>(size_) ? total : static_cast<int32_t>(size_);
    }

    Entry* entries_;
    uint32_t size_;
};
