// What the category menu and both category selections share: a screen over the tabbed
// category picker, whose tab choice redraws the tabs and the list, and whose row choice
// becomes the search category.
#pragma once

#include <cstdint>

#include "Cell/Base/CellNavi.h"
#include "Cell/Search/CatePicker.h"

class CateScreen : public CellNavi {
public:
    void LoadTabs() { Picker.LoadTabs(); }
    // A tab control: selects it and redraws the tabs and the list; another id does nothing.
    virtual void SelectTab(uint32_t control);
    void UpdateTabs() { Picker.UpdateTabs(this); }
    virtual void UpdateList() { Picker.UpdateList(this); }

    const CatePicker& GetPicker() const { return Picker; }

protected:
    explicit CateScreen(const CatePickerIds& ids) : Picker(ids) {}

    // Row `index` of the list page becomes the search category and the nearby category
    // name; false for an empty row.
    bool TakeCategory(int32_t index);

    CatePicker Picker;
};
