// The place-category menu (library 5): the built-in top level, or the sub-categories that
// the search service lists for a condition. The menu is read whole into one table.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Lib/MenuTable.h"
#include "Lib/UILib_SearchBase.h"

struct CateMenuEntry {
    uint8_t reserved0[20];
    uint16_t code;     // 20: category code; top four bits set for a group of categories
    char name[129];    // 22: GBK, NUL-terminated
    uint8_t reserved151[17];
};
static_assert(sizeof(CateMenuEntry) == 168, "category menu entry is 168 bytes");
static_assert(offsetof(CateMenuEntry, code) == 20 && offsetof(CateMenuEntry, name) == 22, "category menu entry layout");

class UILib_CateMenu : public UILib_SearchBase {
public:
    enum { BUILT_IN_COUNT = 12 };

    UILib_CateMenu();
    ~UILib_CateMenu() override {}

    int GetTotalCount(uint32_t* count) override;
    int IsDeferred() override { return 0; }
    int Prepare() override;
    int FillPage() override;

    // The built-in flag is the kind word's bits 16 to 23: non-zero shows the built-in level.
    void SetCodeCondition(uint32_t code, uint32_t value, uint32_t kind) override;
    void GetCodeCondition(uint32_t* code, uint32_t* value, uint32_t* kind, uint8_t* level) override;

    using UILib_SearchBase::GetItem;
    using UILib_SearchBase::GetPageItems;
    // Entries first .. first + n - 1 of the menu; count gets how many were copied.
    void GetPageItems(CateMenuEntry* out, int32_t n, int32_t* count);
    // Entry first + row of the page; nothing copied for a row off the page or the menu.
    void GetItem(CateMenuEntry* out, int32_t row);
    int InitCateMenu();
    int Reset() { return InitCateMenu(); }   // the name the screens also use

    bool IsBuiltIn() const { return builtIn_ != 0; }

private:
    int32_t user_;
    uint8_t builtIn_;
    uint32_t condition_[3];   // code, value, kind word
    MenuTable<CateMenuEntry> table_;
};
