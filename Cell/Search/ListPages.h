// The paging row of the result lists: page buttons by the library's paging state and the
// two page labels; and the empty page.
#pragma once

#include <cstdint>

class Cell_List;
class Form;
class UILib_SearchBase;

struct ListPagesIds {
    uint32_t pageUp, pageDown, page, pages;
};

void ListPages_Show(Form* form, UILib_SearchBase* library, const ListPagesIds& ids);
// Rows firstRow .. firstRow + rows - 1 cleared, both page buttons off, "0" in both labels.
void ListPages_Empty(Cell_List* list, Form* form, uint32_t firstRow, int32_t rows, const ListPagesIds& ids);
