// The base of the result lists of a keyword search over a pair of libraries, one searching
// names and one initials (the area and the view-point lists): the pair and the keyword are
// taken when the screen is made, the library of the screen's kind when its list loads, and
// a load starts the search in the current area.
#pragma once

#include <cstdint>

#include "Cell/Base/Cell_List.h"
#include "Cell/UIString.h"

class Cell_ListSrchKeyword : public Cell_List {
public:
    // form: the screen's form; initialsCell: the cell id of the screen that searches the
    // initials; names, initials: the library ids of the pair; rows: the rows of a page.
    Cell_ListSrchKeyword(int32_t form, int32_t initialsCell, int32_t names, int32_t initials, int32_t rows)
        : FormId(form), InitialsCell(initialsCell), NamesLibrary(names), InitialsLibrary(initials), Rows(rows) {}
    ~Cell_ListSrchKeyword() override {}

    int OnCreate(int32_t mode) override;
    int OnShow(int32_t mode) override;
    int OnHide(int32_t mode) override;
    int OnDestroy(int32_t mode) override;

protected:
    // The search condition of the current area into `condition` (the keyword condition's
    // size); false, with the check trace, when the screen has no library.
    bool StartCondition(uint8_t* condition);
    // Hands the condition to the library and starts the search, with the searching notice
    // while a deferred search runs.
    void Search(const uint8_t* condition);

    const int32_t FormId;
    UIString Keyword;

private:
    const int32_t InitialsCell;
    const int32_t NamesLibrary, InitialsLibrary;
    const int32_t Rows;
    UILib_SearchBase* Names = nullptr;
    UILib_SearchBase* Initials = nullptr;
};
