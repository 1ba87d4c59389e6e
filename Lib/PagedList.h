// A paged view over a list of items: the paging words and the pager that moves them.
// Indexes are absolute positions in the list; page is 1-based.
#pragma once

#include <cstdint>

#include "Cell/UIObject.h"

class LibraryPager;

class PagedList : public UIObject {
public:
    PagedList();
    ~PagedList() override;   // deletes the pager

    virtual int32_t GetPageSize() = 0;
    virtual void SetPageSize(int32_t rows) = 0;
    virtual int CanPageBack();
    virtual int CanPageForward();
    virtual int HasItems();

    int32_t GetFirstIndex() const { return first_; }
    void SetFirstIndex(int32_t index) { first_ = index; }
    int32_t GetCurrent() const { return current_; }   // as stored, also when the list is empty
    void SetCurrentIndex(int32_t index) { current_ = index; }
    int32_t GetTotal() const { return total_; }
    void SetTotal(int32_t total) { total_ = total; }
    int32_t GetPage() const { return page_; }
    void SetPage(int32_t page) { page_ = page; }
    int32_t GetPageCount() const { return pages_; }
    void SetPageCount(int32_t pages) { pages_ = pages; }
    LibraryPager* GetPager() const { return pager_; }

protected:
    int32_t first_;
    int32_t current_;
    int32_t total_;
    int32_t page_;
    int32_t pages_;
    LibraryPager* pager_;
};
