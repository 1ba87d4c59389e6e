/*
 * Starts a paged view at zero without a pager, and deletes the pager set later.
 */
#include "Lib/PagedList.h"

#include "Lib/LibraryPager.h"

PagedList::PagedList() : first_(0), current_(0), total_(0), page_(0), pages_(0), pager_(nullptr) {}

PagedList::~PagedList() { delete pager_; }

int PagedList::CanPageBack() { return 0; }
int PagedList::CanPageForward() { return 0; }
int PagedList::HasItems() { return 0; }
