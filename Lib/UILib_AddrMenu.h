// The administrative-area menu (library 1): the areas that the search service lists for a
// condition of three words (provinces, the cities of a province, the districts of a city),
// read whole into one table.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Lib/MenuTable.h"
#include "Lib/UILib_SearchBase.h"

struct AddrMenuEntry {
    uint32_t reserved0;
    uint32_t areaCode;     // 4
    char name[408];        // 8: GBK, NUL-terminated
    uint32_t hasSubAreas;  // 416
};
static_assert(sizeof(AddrMenuEntry) == 420, "area menu entry is 420 bytes");
static_assert(offsetof(AddrMenuEntry, areaCode) == 4 && offsetof(AddrMenuEntry, name) == 8 &&
                  offsetof(AddrMenuEntry, hasSubAreas) == 416,
              "area menu entry layout");

class UILib_AddrMenu : public UILib_SearchBase {
public:
    UILib_AddrMenu();
    ~UILib_AddrMenu() override {}

    int GetTotalCount(uint32_t* count) override;
    int IsDeferred() override { return 0; }
    int Prepare() override;
    int FillPage() override;

    // The three words go to the search service unchanged.
    using UILib_SearchBase::SetCondition;
    void SetCondition(uint32_t a, uint32_t b, uint32_t c);

    using UILib_SearchBase::GetItem;
    using UILib_SearchBase::GetPageItems;
    void GetPageItems(AddrMenuEntry* out, int32_t n, int32_t* count);
    void GetItem(AddrMenuEntry* out, int32_t row);
    // The area code of the vehicle position (it also becomes the search's current area).
    int GetCarArea(uint32_t* area);

private:
    int32_t user_;
    uint32_t condition_[3];
    MenuTable<AddrMenuEntry> table_;
};
