/*
 * Drives one category library for two purposes: LoadTabs queries it for the first-level categories
 * and copies them into tabs, and SelectTab then points the same library at the categories under
 * one tab. The list is not copied; UpdateList and Item read the library's current page each time.
 * Since LoadTabs leaves the library on the first level, SelectTab has to follow it before the list
 * is shown. The Update methods only draw, so a caller runs them after changing the selection.
 */
#include "Cell/Search/CatePicker.h"

#include <algorithm>
#include <cstring>

#include "Cell/Cell.h"
#include "Cell/Search/CateControls.h"
#include "Cell/UICheck.h"
#include "Lib/UILib_SearchMgr.h"

namespace {
// Lies above the 16-bit range of tab codes, so it cannot equal the code of a tab.
constexpr uint32_t kBuiltInLevel = 1u << 16;
}

bool CatePicker::Attach() {
    library_ = static_cast<UILib_CateMenu*>(UILib_SearchMgr::Instance().GetLibrary(5));
    selectedTab_ = ids_.oftenTab;
    return library_ != nullptr;
}

// Without the library the form is not attached and no tabs are loaded.
int CatePicker::Create(Cell* screen, const char* source, int line) {
    if (!Attach()) {
        UICheckFailed(source, line);
        return -1;
    }
    library_->SetPager(0);
    library_->SetPageSize(ids_.rows);
    screen->AttachForm(ids_.form);
    LoadTabs();
    return 0;
}

void CatePicker::LoadTabs() {
    // Cleared before the library test, so a missing library leaves no stale tabs.
    ClearTabs();
    if (!library_) return;
    library_->SetPageSize(ids_.rows);
    library_->SetCodeCondition(4, 0, 0);
    library_->ResetAndFill();
    CateMenuEntry entries[MAX_TABS];
    std::memset(entries, 0, sizeof entries);
    int32_t n = 0;
    library_->GetPageItems(entries, MAX_TABS, &n);
    for (int32_t k = 0; k < n && k < MAX_TABS; ++k) {
        // Ends the name within its array, even if it fills the whole field.
        entries[k].name[sizeof entries[k].name - 1] = 0;
        tabs_.push_back(Tab{UIString(entries[k].name), entries[k].code});
    }
    tabCount_ = static_cast<int32_t>(tabs_.size());
    // Rounded up: 7 tabs at 5 a page give 2 pages.
    tabPages_ = (tabCount_ + ids_.tabsPerPage - 1) / ids_.tabsPerPage;
    // A reload keeps the page the user was on if it still exists, else starts at the first; with
    // no tabs the limit is 0.
    if (tabPage_ > std::max(0, tabPages_ - 1)) tabPage_ = 0;
}

bool CatePicker::IsTab(uint32_t control) const {
    return control == ids_.oftenTab ||
           (control >= ids_.firstTab && control < ids_.firstTab + static_cast<uint32_t>(ids_.tabsPerPage));
}

bool CatePicker::SelectTab(uint32_t control) {
    if (!IsTab(control) || !library_) return false;
    if (control == ids_.oftenTab) {
        selectedCode_ = 0;
        library_->SetCodeCondition(0, 0, kBuiltInLevel);
    } else {
        // The button's place on the page becomes an index over all tabs: the third button of page
        // 1, at 5 a page, is tab 7. An index past the end returns before the library or the
        // selection is touched.
        const int32_t k = static_cast<int32_t>(control - ids_.firstTab) + tabPage_ * ids_.tabsPerPage;
        if (k >= tabCount_) return false;   // an emptied tab button
        selectedCode_ = tabs_[static_cast<size_t>(k)].code;
        library_->SetCodeCondition(0, 0, selectedCode_);
    }
    library_->SetPageSize(ids_.rows);
    library_->ResetAndFill();
    selectedTab_ = control;
    // Button ids repeat on every tab page, so the page is noted along with the control to tell
    // which tab was chosen.
    selectionPage_ = tabPage_;
    return true;
}

void CatePicker::UpdateTabs(Cell* screen) {
    const int32_t form = ids_.form;
    cate::SetSelected(screen, form, ids_.oftenTab, selectedCode_ == 0);
    // On page 1 of 7 tabs at 5 a page, min(5, 2) leaves 2 buttons filled and 3 emptied.
    const int32_t shown = std::min(ids_.tabsPerPage, tabCount_ - tabPage_ * ids_.tabsPerPage);
    for (int32_t k = 0; k < ids_.tabsPerPage; ++k) {
        const uint32_t id = ids_.firstTab + static_cast<uint32_t>(k);
        if (k < shown) {
            const Tab& tab = tabs_[static_cast<size_t>(tabPage_ * ids_.tabsPerPage + k)];
            cate::SetText(screen, form, id, tab.name);
            cate::SetEnabled(screen, form, id, true);
            // Compared by code and not by button, so the highlight goes when the user pages away
            // from the chosen tab and returns with it.
            cate::SetSelected(screen, form, id, selectedCode_ != 0 && tab.code == selectedCode_);
        } else {
            cate::SetText(screen, form, id, UIString());
            cate::SetEnabled(screen, form, id, false);
            cate::SetSelected(screen, form, id, false);
        }
    }
    cate::SetEnabled(screen, form, ids_.tabBack, tabPage_ > 0);
    cate::SetEnabled(screen, form, ids_.tabForward, tabPage_ < tabPages_ - 1);
    cate::SetText(screen, form, ids_.tabPageLabel, cate::Number(tabPage_ + 1));
    cate::SetText(screen, form, ids_.tabPagesLabel, cate::Number(tabPages_));
}

void CatePicker::UpdateList(Cell* screen) {
    const int32_t form = ids_.form;
    // The page is read into eight entries, so ids_.rows must not exceed 8; Item has the same
    // limit.
    CateMenuEntry entries[8];
    std::memset(entries, 0, sizeof entries);
    int32_t n = 0;
    if (library_) library_->GetPageItems(entries, ids_.rows, &n);
    for (int32_t i = 0; i < ids_.rows; ++i) {
        entries[i].name[sizeof entries[i].name - 1] = 0;
        const UIString name = i < n ? UIString(entries[i].name) : UIString();
        const uint32_t id = ids_.firstRow + static_cast<uint32_t>(i);
        cate::SetText(screen, form, id, name);
        // Rows past the end of the page and entries without a name are both disabled.
        cate::SetEnabled(screen, form, id, !name.empty());
    }
    cate::SetEnabled(screen, form, ids_.listBack, library_ && library_->CanPageBack());
    cate::SetEnabled(screen, form, ids_.listForward, library_ && library_->CanPageForward());
    cate::SetText(screen, form, ids_.listPageLabel, cate::Number(library_ ? library_->GetPage() : 0));
    cate::SetText(screen, form, ids_.listPagesLabel, cate::Number(library_ ? library_->GetPageCount() : 0));
}

bool CatePicker::OnPaging(Cell* screen, uint32_t control) {
    if (control == ids_.tabBack || control == ids_.tabForward) {
        // Clamped to the existing pages: forward on page 1 of 2 stays on 1. Only the tabs are
        // redrawn, as the list still belongs to the selected tab.
        tabPage_ = control == ids_.tabBack ? std::max(0, tabPage_ - 1) : std::min(std::max(0, tabPages_ - 1), tabPage_ + 1);
        UpdateTabs(screen);
        return true;
    }
    if (control == ids_.listBack || control == ids_.listForward) {
        if (library_) {
            if (control == ids_.listBack) {
                library_->PrevPage();
            } else {
                library_->NextPage();
            }
        }
        UpdateList(screen);
        return true;
    }
    return false;
}

bool CatePicker::Item(int32_t row, CateMenuEntry* out) {
    // Cleared first, so a false return for a bad row or a missing library leaves an empty entry.
    std::memset(out, 0, sizeof *out);
    if (!library_ || row < 0 || row >= ids_.rows) return false;
    CateMenuEntry entries[8];
    std::memset(entries, 0, sizeof entries);
    int32_t n = 0;
    // Read anew from the library, so `row` counts within its current page, from 0.
    library_->GetPageItems(entries, ids_.rows, &n);
    if (row >= n) return false;
    *out = entries[row];
    out->name[sizeof out->name - 1] = 0;
    return out->name[0] != 0;
}
