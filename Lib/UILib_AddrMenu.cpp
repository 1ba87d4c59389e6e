/*
 * Loads the area list for one condition from the search service and serves pages from memory.
 * SetCondition comes before Prepare, which runs the search; FillPage then reads all total_ rows at
 * once, so the total must be known by then. The item getters only copy rows from that table.
 */
#include "Lib/UILib_AddrMenu.h"

#include "Cell/UICheck.h"
#include "Lib/UILib_SearchMgr.h"
#include "Source/Proxy/Search.h"

UILib_AddrMenu::UILib_AddrMenu() : user_(UILib_SearchMgr::Instance().GetSearchUser()), condition_{0, 0, 0} {}

void UILib_AddrMenu::SetCondition(uint32_t a, uint32_t b, uint32_t c) {
    condition_[0] = a;
    condition_[1] = b;
    condition_[2] = c;
}

int UILib_AddrMenu::Prepare() {
    if (PIF_SRH_AddrMenuSearch(user_, 4, condition_) != 0) {
        UI_CHECK_FAILED();
        return -1;
    }
    return 0;
}

int UILib_AddrMenu::GetTotalCount(uint32_t* count) {
    if (PIF_SRH_GetMenuCount(user_, count) != 0) {
        UI_CHECK_FAILED();
        return -1;
    }
    return 0;
}

int UILib_AddrMenu::FillPage() {
    const uint32_t total = static_cast<uint32_t>(total_);
    uint32_t got = 0;
    // The order matters: a failed allocation skips the read, so the service is never given a table
    // without room for the rows.
    if (!table_.Allocate(total) || PIF_SRH_AddrMenuGetList(user_, total, &got, table_.Data()) != 0) {
        // Drops a partly filled table, so a failed read leaves no rows behind.
        table_.Free();
        UI_CHECK_FAILED();
        return -1;
    }
    return 0;
}

void UILib_AddrMenu::GetPageItems(AddrMenuEntry* out, int32_t n, int32_t* count) {
    if (!table_.CopyRows(first_, total_, out, n, count)) UI_CHECK_FAILED();
}

void UILib_AddrMenu::GetItem(AddrMenuEntry* out, int32_t row) {
    if (!table_.CopyRow(first_, row, GetPageSize(), total_, out)) UI_CHECK_FAILED();
}

int UILib_AddrMenu::GetCarArea(uint32_t* area) {
    if (PIF_SRH_SetAreaFromCarPosition(area) != 0) {
        UI_CHECK_FAILED();
        return -1;
    }
    return 0;
}
