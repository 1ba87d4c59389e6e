/*
 * Keeps a copy of the candidate texts and sets the search base's paging numbers from it, so that a
 * page is read by offset from the first index.
 */
#include "Cell/Base/CandidateList.h"

void CandidateList::DeleteItem(int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= items_.size()) return;
    items_.erase(items_.begin() + index);
    total_ = static_cast<int32_t>(items_.size());
}

void CandidateList::DeleteCurrent() {
    if (items_.empty()) return;
    DeleteItem(current_);
}

void CandidateList::SetItems(const Items& items) {
    items_ = items;
    first_ = 0;
    current_ = 0;
    total_ = static_cast<int32_t>(items_.size());
    page_ = 1;
    const int32_t size = GetPageSize();
    // Rounds up: 15 items at 7 a page give 21 / 7 = 3 pages.
    pages_ = size > 0 ? (total_ + size - 1) / size : 0;
}

UIString CandidateList::GetPageItem(int32_t i) const {
    const int64_t at = static_cast<int64_t>(first_) + i;
    if (i < 0 || at < 0 || static_cast<size_t>(at) >= items_.size()) return UIString();
    return items_[static_cast<size_t>(at)];
}
