// The tabbed category picker that the category menu and both category selections share:
// a row of first-level category tabs after an often-used tab, and under the chosen tab a
// paged list of its categories, all from the category menu (library 5).
#pragma once

#include <cstdint>
#include <vector>

#include "Cell/UIAllocator.h"
#include "Cell/UIString.h"
#include "Lib/UILib_CateMenu.h"

class Cell;

struct CatePickerIds {
    int32_t form;
    int32_t tabsPerPage;
    int32_t rows;          // categories a list page
    uint32_t oftenTab;     // the often-used tab
    uint32_t firstTab;     // then the tabs of the page
    uint32_t tabBack, tabForward;
    uint32_t tabPageLabel, tabPagesLabel;
    uint32_t firstRow;
    uint32_t listBack, listForward;
    uint32_t listPageLabel, listPagesLabel;
};

class CatePicker {
public:
    struct Tab {
        UIString name;
        uint16_t code;
    };
    enum { MAX_TABS = 20 };

    explicit CatePicker(const CatePickerIds& ids) : ids_(ids) {}

    // Binds library 5; false without it.
    bool Attach();
    // A screen's creation: library 5 (without it the failed-check line of `source` and
    // `line`, and -1), its pager and page size, the screen's form, the tabs.
    int Create(Cell* screen, const char* source, int line);
    UILib_CateMenu* Library() const { return library_; }
    // The first-level categories as tabs (page size = the list's rows).
    void LoadTabs();
    void ClearTabs() { tabs_.clear(), tabCount_ = 0, tabPages_ = 0; }
    // A tab control: the often-used tab or one of the page's; false for another id.
    bool SelectTab(uint32_t control);
    void UpdateTabs(Cell* screen);
    void UpdateList(Cell* screen);
    // Tab and list paging by control id; false for another id.
    bool OnPaging(Cell* screen, uint32_t control);
    bool IsTab(uint32_t control) const;
    bool IsRow(uint32_t control) const { return control >= ids_.firstRow && control < ids_.firstRow + ids_.rows; }
    // Row i of the list page; false for an empty row.
    bool Item(int32_t row, CateMenuEntry* out);

    int32_t TabCount() const { return tabCount_; }
    int32_t TabPages() const { return tabPages_; }
    int32_t TabPage() const { return tabPage_; }
    void SetTabPage(int32_t page) { tabPage_ = page; }
    uint32_t SelectedCode() const { return selectedCode_; }
    uint32_t SelectedTab() const { return selectedTab_; }
    int32_t SelectionPage() const { return selectionPage_; }
    const CatePickerIds& Ids() const { return ids_; }

private:
    CatePickerIds ids_;
    UILib_CateMenu* library_ = nullptr;
    std::vector<Tab, UIAllocator<Tab>> tabs_;
    int32_t tabPages_ = 0;
    int32_t tabPage_ = 0;
    int32_t tabCount_ = 0;
    uint32_t selectedCode_ = 0;
    uint32_t selectedTab_ = 0;
    int32_t selectionPage_ = 0;
};
