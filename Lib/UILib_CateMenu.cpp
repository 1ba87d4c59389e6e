/*
 * Serves the category menu from one of two sources: the fixed table below, or a list that the
 * search service builds for a condition. SetCodeCondition stores the condition and, through its
 * kind word, picks the source; builtIn_ then steers Prepare, GetTotalCount and FillPage. In search
 * mode Prepare has to run the search before the count and the entries are fetched. FillPage loads
 * the whole menu into table_, and the item getters copy out of it, offset by first_ and bounded by
 * total_.
 */
#include "Lib/UILib_CateMenu.h"

#include "Cell/UICheck.h"
#include "Lib/UILib_SearchMgr.h"
#include "Source/Proxy/Search.h"
#include "platform/vkl/VKL.h"

namespace {

// The top level shown before any category is chosen; codes with the top four bits set
// name groups that the category search expands.
const struct {
    // Row k becomes menu entry k, so the order here is the menu's order. BUILT_IN_COUNT must match
    // the number of rows: with fewer rows the rest would have code 0 and a null name, which
    // FillPage would then copy from.
    uint16_t code;
    const char* name;
} kBuiltIn[UILib_CateMenu::BUILT_IN_COUNT] = {
    {0x2180, "\xcd\xa3\xb3\xb5\xb3\xa1"},                           // parking
    {0xF001, "\xd2\xf8\xd0\xd0\xba\xcd\x41\x54\x4d"},               // banks and cash machines
    {0x2080, "\xbc\xd3\xd3\xcd\xd5\xbe"},                           // filling stations
    {0xF002, "\xc6\xfb\xb3\xb5\xd7\xdb\xba\xcf\xb7\xfe\xce\xf1"},   // car services
    {0xF003, "\xbd\xbb\xcd\xa8\xca\xe0\xc5\xa6"},                   // transport hubs
    {0xF004, "\xb2\xcd\xd2\xfb"},                                   // food and drink
    {0x7080, "\xd0\xc7\xbc\xb6\xb1\xf6\xb9\xdd"},                   // rated hotels
    {0xF005, "\xd2\xbd\xd4\xba\xd2\xa9\xb7\xbf"},                   // hospitals and pharmacies
    {0x1201, "\xb9\xab\xb0\xb2\xbb\xfa\xb9\xd8"},                   // police
    {0x1080, "\xd5\xfe\xb8\xae\xbb\xfa\xb9\xd8"},                   // government offices
    {0x6580, "\xd3\xe9\xc0\xd6"},                                   // entertainment
    {0xB100, "\xd4\xb0\xc7\xf8\xc9\xcc\xce\xf1\xc2\xa5\xd3\xee"},   // business parks and office towers
};

}  // namespace

UILib_CateMenu::UILib_CateMenu()
    : user_(UILib_SearchMgr::Instance().GetSearchUser()), builtIn_(1), condition_{0, 0, 0} {}

void UILib_CateMenu::SetCodeCondition(uint32_t code, uint32_t value, uint32_t kind) {
    condition_[0] = code;
    condition_[1] = value;
    condition_[2] = kind;
    // The cast keeps the low byte of the shifted word: kind 0x00010002 gives 1 and selects the
    // built-in table, 0x00000002 gives 0 and selects the search.
    builtIn_ = static_cast<uint8_t>(kind >> 16);
}

void UILib_CateMenu::GetCodeCondition(uint32_t* code, uint32_t* value, uint32_t* kind, uint8_t* level) {
    if (code) *code = condition_[0];
    if (value) *value = condition_[1];
    if (kind) *kind = condition_[2];
    if (level) *level = builtIn_;
}

int UILib_CateMenu::Prepare() {
    if (builtIn_) return 0;
    if (PIF_SRH_CateMenuSearch(user_, 4, condition_) != 0) {
        UI_CHECK_FAILED();
        return -1;
    }
    return 0;
}

int UILib_CateMenu::GetTotalCount(uint32_t* count) {
    if (builtIn_) {
        *count = BUILT_IN_COUNT;
        return 0;
    }
    if (PIF_SRH_GetMenuCount(user_, count) != 0) {
        UI_CHECK_FAILED();
        return -1;
    }
    return 0;
}

int UILib_CateMenu::FillPage() {
    // The old rows go first, so a failed fill does not leave the previous menu in place.
    table_.Free();
    // A searched menu is sized by total_, which must already hold the count for the current
    // condition.
    const uint32_t total = builtIn_ ? static_cast<uint32_t>(BUILT_IN_COUNT) : static_cast<uint32_t>(total_);
    if (!table_.Allocate(total)) {
        UI_CHECK_FAILED();
        return -1;
    }
    if (builtIn_) {
        for (uint32_t k = 0; k < total; ++k) {
            table_.Data()[k].code = kBuiltIn[k].code;
            VKL_Fenrik_StrCopy(table_.Data()[k].name, kBuiltIn[k].name, sizeof table_.Data()[k].name);
        }
        return 0;
    }
    uint32_t got = 0;
    if (PIF_SRH_CateMenuGetList(user_, total, &got, table_.Data()) != 0) {
        // A failed read may have written some of the rows, so none are kept.
        table_.Free();
        UI_CHECK_FAILED();
        return -1;
    }
    return 0;
}

void UILib_CateMenu::GetPageItems(CateMenuEntry* out, int32_t n, int32_t* count) {
    if (!table_.CopyRows(first_, total_, out, n, count)) UI_CHECK_FAILED();
}

void UILib_CateMenu::GetItem(CateMenuEntry* out, int32_t row) {
    if (!table_.CopyRow(first_, row, GetPageSize(), total_, out)) UI_CHECK_FAILED();
}

int UILib_CateMenu::InitCateMenu() {
    if (PIF_SRH_InitCateMenu() != 0) {
        UI_CHECK_FAILED();
        return -1;
    }
    return 0;
}
