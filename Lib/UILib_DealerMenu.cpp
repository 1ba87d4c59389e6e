/*
 * Runs a two-level brand menu on the search service. Prepare starts the search for the current
 * level, and FillPage then reads its result into that level's table. The row getters only copy
 * from the tables, so they depend on an earlier successful FillPage. Both tables are addressed
 * with the same first_ and total_.
 */
#include "Lib/UILib_DealerMenu.h"

#include "Cell/UICheck.h"
#include "Lib/UILib_SearchMgr.h"
#include "Source/Proxy/Search.h"

UILib_DealerMenu::UILib_DealerMenu() : user_(UILib_SearchMgr::Instance().GetSearchUser()), level_(LEVEL_FIRST) {}

int UILib_DealerMenu::Prepare() {
    const uint32_t condition = 0;
    int result = 0;
    if (level_ == LEVEL_FIRST)
        result = PIF_SRH_DealerMenuSearch(user_, 4, &condition);
    else if (level_ == LEVEL_SECOND)
        result = PIF_SRH_DealerMenuSearch2(user_, 4, &condition);
    if (result != 0) {
        UI_CHECK_FAILED();
        return -1;
    }
    return 0;
}

int UILib_DealerMenu::GetTotalCount(uint32_t* count) {
    if (PIF_SRH_GetMenuCount(user_, count) != 0) {
        UI_CHECK_FAILED();
        return -1;
    }
    return 0;
}

// total_ must be set beforehand, since it sizes both the table and the read.
int UILib_DealerMenu::FillPage() {
    if (level_ != LEVEL_FIRST && level_ != LEVEL_SECOND) return 0;
    MenuTable<DealerMenuEntry>& table = level_ == LEVEL_FIRST ? levelTable_ : subTable_;
    const uint32_t total = static_cast<uint32_t>(total_);
    uint32_t got = 0;
    // The table is allocated first, and a failed allocation skips the service call.
    if (!table.Allocate(total) ||
        (level_ == LEVEL_FIRST ? PIF_SRH_DealerMenuGetList(user_, total, &got, table.Data())
                               : PIF_SRH_DealerMenuGetList2(user_, total, &got, table.Data())) != 0) {
        // Freed so that a failed read leaves no partly filled table behind.
        table.Free();
        UI_CHECK_FAILED();
        return -1;
    }
    return 0;
}

void UILib_DealerMenu::GetPageItems(DealerMenuEntry* out, int32_t n, int32_t* count) {
    if (!levelTable_.CopyRows(first_, total_, out, n, count)) UI_CHECK_FAILED();
}

// level_ is not consulted by the row getters: the caller picks the table by picking the method.
void UILib_DealerMenu::GetSubPageItems(DealerMenuEntry* out, int32_t n, int32_t* count) {
    if (!subTable_.CopyRows(first_, total_, out, n, count)) UI_CHECK_FAILED();
}

void UILib_DealerMenu::GetItem(DealerMenuEntry* out, int32_t row) {
    if (!levelTable_.CopyRow(first_, row, GetPageSize(), total_, out)) UI_CHECK_FAILED();
}

void UILib_DealerMenu::GetSubItem(DealerMenuEntry* out, int32_t row) {
    if (!subTable_.CopyRow(first_, row, GetPageSize(), total_, out)) UI_CHECK_FAILED();
}

// level is the service's own number, not one of the LEVEL_ values, and level_ is neither read nor
// changed.
uint16_t UILib_DealerMenu::LevelCode(int32_t level) {
    uint16_t code = 0;
    if (PIF_SRH_SetDealerMenuLevel(level, &code) != 0) {
        UI_CHECK_FAILED();
        return 65535;
    }
    return code;
}

uint16_t UILib_DealerMenu::GetLevelCode0() { return LevelCode(0); }
uint16_t UILib_DealerMenu::GetLevelCode1() { return LevelCode(1); }
