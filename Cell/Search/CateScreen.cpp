/*
 * Turns a tab choice into a redraw and a row choice into the shared search category, changing
 * nothing when the picker refuses the choice.
 */
#include "Cell/Search/CateScreen.h"

#include "Cell/UIString.h"
#include "Lib/UILib_Common.h"

void CateScreen::SelectTab(uint32_t control) {
    if (!Picker.SelectTab(control)) return;
    UpdateTabs();
    UpdateList();
}

bool CateScreen::TakeCategory(int32_t index) {
    CateMenuEntry entry;
    if (!Picker.Item(index, &entry)) return false;
    UILib_Common& common = UILib_Common::Instance();
    common.SearchCategory = entry.code;
    common.SetNearbyCategoryName(UIString(entry.name));
    return true;
}
