// The saved routes ("My Plans", cell 47): a row opens the route in the route plan, Edit
// gives it a new name on the keyboard.
#pragma once

#include "Cell/Tools/Cell_ListEdit.h"

class Cell_ListEditSavedRoute : public Cell_ListEdit {
public:
    Cell_ListEditSavedRoute();
    ~Cell_ListEditSavedRoute() override {}

    int OnDestroy(int32_t mode) override;

protected:
    // Takes the new name the keyboard left, if any.
    void BeforeShow() override;
    int OnRow(int32_t row) override;
    int OnEdit(int32_t row) override;
    void ReadNames(UIString names[ROWS]) override;

private:
    // Selects the route of the row and loads its points into the route library.
    int LoadRoute(int32_t row);
};
