// The pager of a library: moves its owner's page by whole pages or by n items and keeps
// the owner's paging words valid after an item was deleted. The page size is the owner's.
#pragma once

#include <cstdint>

#include "Lib/PagerBase.h"

class PagedList;

class LibraryPager : public PagerBase {
public:
    explicit LibraryPager(PagedList* owner) : owner_(owner) {}
    ~LibraryPager() override {}

    int32_t GetKind() override { return 0; }
    int32_t ReadsFullPages() override { return 0; }
    virtual void PageBack();
    // Does not check the end: callers ask CanForward first.
    virtual void PageForward();
    virtual void Advance(int32_t n);
    virtual void OnItemDeleted(int32_t index);
    virtual void OnCurrentItemDeleted();
    virtual int CanBack();
    virtual int CanForward();
    virtual int HasItems();

private:
    void MoveTo(int32_t first);
    void AfterDelete(int32_t deleted);

    PagedList* owner_;
};
