// The address book's edit list (cell 43): besides editing and deleting, a row's Guide
// routes to the entry at once.
#pragma once

#include "Cell/Tools/Cell_ListEdit.h"

class Cell_ListEditAddrBook : public Cell_ListEdit {
public:
    Cell_ListEditAddrBook();
    ~Cell_ListEditAddrBook() override {}

protected:
    // Also when the entry editor added an entry for a detail page.
    bool LoadDue() override;
    void AfterLoad() override;
    void FillOwn(int32_t row, bool named) override;
};
