// The keyboards' candidate list: all candidate texts of the last change, shown one page at a
// time. It pages like a library (first index moved by the pager) but never asks a service:
// a page change only moves the first index.
#pragma once

#include <cstdint>
#include <vector>

#include "Cell/UIAllocator.h"
#include "Cell/UIString.h"
#include "Lib/UILib_SearchBase.h"

class CandidateList : public UILib_SearchBase {
public:
    typedef std::vector<UIString, UIAllocator<UIString>> Items;

    CandidateList() { SetPageSize(7); }
    ~CandidateList() override {}

    int HasItems() override { return 0; }
    void Refill() override {}
    void DeleteItem(int32_t index) override;
    void DeleteCurrent() override;

    void SetItems(const Items& items);
    // Item first index + i; an empty text outside the list.
    UIString GetPageItem(int32_t i) const;
    size_t Count() const { return items_.size(); }

private:
    Items items_;
};
