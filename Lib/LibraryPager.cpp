/*
 * Pages through a list by rewriting its owner's first index, current index and 1-based page
 * number; the pager keeps no position of its own. A move makes the first row of the new page
 * current, while a deletion lowers the total and then fits the other words to it.
 */
#include "Lib/LibraryPager.h"

#include "Cell/UICheck.h"
#include "Lib/PagedList.h"

void LibraryPager::MoveTo(int32_t first) {
    int32_t ps = owner_->GetPageSize();
    owner_->SetFirstIndex(first);
    owner_->SetCurrentIndex(first);
    owner_->SetPage(first / ps + 1);
}

void LibraryPager::PageBack() {
    if (!owner_) return UI_CHECK_FAILED();
    int32_t ps = owner_->GetPageSize();
    int32_t first = owner_->GetFirstIndex();
    // From first index 3 with 5 rows a page this stops at 0.
    MoveTo(first < ps ? 0 : first - ps);
}

void LibraryPager::PageForward() {
    if (!owner_) return UI_CHECK_FAILED();
    MoveTo(owner_->GetFirstIndex() + owner_->GetPageSize());
}

void LibraryPager::Advance(int32_t n) {
    if (!owner_) return UI_CHECK_FAILED();
    MoveTo(owner_->GetFirstIndex() + n);
}

// The deleted index is compared with the old first index. With 5 rows a page, deleting index 5 of
// 6 items leaves a total of 5, so first and current become 0 and the page 1.
void LibraryPager::AfterDelete(int32_t deleted) {
    int32_t ps = owner_->GetPageSize();
    int32_t total = owner_->GetTotal() - 1;
    owner_->SetTotal(total);
    if (owner_->GetFirstIndex() > deleted) owner_->SetFirstIndex(owner_->GetFirstIndex() - 1);
    if (total <= ps) owner_->SetFirstIndex(0);
    if (total > 0 && owner_->GetCurrent() >= total) owner_->SetCurrentIndex(owner_->GetCurrent() - 1);
    if (total == ps) owner_->SetCurrentIndex(0);
    owner_->SetPage(owner_->GetFirstIndex() / ps + 1);
}

void LibraryPager::OnItemDeleted(int32_t index) {
    if (!owner_ || index < 0 || index >= owner_->GetTotal()) return;
    AfterDelete(index);
}

void LibraryPager::OnCurrentItemDeleted() {
    if (!owner_ || owner_->GetTotal() <= 0) return;
    AfterDelete(owner_->GetCurrent());
}

int LibraryPager::CanBack() {
    if (!owner_) return 0;
    return owner_->GetFirstIndex() >= 1;
}

int LibraryPager::CanForward() {
    if (!owner_) return 0;
    return owner_->GetFirstIndex() < owner_->GetTotal() - owner_->GetPageSize();
}

int LibraryPager::HasItems() { return owner_ && owner_->GetTotal() > 0; }
