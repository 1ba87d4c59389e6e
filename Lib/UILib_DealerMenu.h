// The dealer menu (library 16): its first level (car brands) and its second level (brands of
// another kind of place), each read whole from the search service into a table of its own.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Lib/MenuTable.h"
#include "Lib/UILib_SearchBase.h"

struct DealerMenuEntry {
    uint16_t code;     // the brand's code
    char name[130];    // GBK, NUL-terminated
};
static_assert(sizeof(DealerMenuEntry) == 132, "dealer menu entry is 132 bytes");
static_assert(offsetof(DealerMenuEntry, name) == 2, "dealer menu entry layout");

class UILib_DealerMenu : public UILib_SearchBase {
public:
    enum { LEVEL_FIRST = 0, LEVEL_SECOND = 2 };

    UILib_DealerMenu();
    ~UILib_DealerMenu() override {}

    int GetTotalCount(uint32_t* count) override;
    int IsDeferred() override { return 0; }
    // Both read nothing at a level other than 0 and 2.
    int Prepare() override;
    int FillPage() override;

    void SetLevel(int32_t level) { level_ = level; }
    void GetLevel(int32_t* level) const { *level = level_; }

    using UILib_SearchBase::GetItem;
    using UILib_SearchBase::GetPageItems;
    // Rows of the first-level table, and of the second-level table.
    void GetPageItems(DealerMenuEntry* out, int32_t n, int32_t* count);
    void GetSubPageItems(DealerMenuEntry* out, int32_t n, int32_t* count);
    void GetItem(DealerMenuEntry* out, int32_t row);
    void GetSubItem(DealerMenuEntry* out, int32_t row);
    // The code that the search service reports for level 0 or 1; 65535 when it refuses.
    uint16_t GetLevelCode0();
    uint16_t GetLevelCode1();
    uint16_t GetLevel0Code() { return GetLevelCode0(); }   // the names the screens also use
    uint16_t GetLevel1Code() { return GetLevelCode1(); }

private:
    uint16_t LevelCode(int32_t level);

    int32_t user_;
    MenuTable<DealerMenuEntry> levelTable_;
    MenuTable<DealerMenuEntry> subTable_;
    int32_t level_;
};
