/*
 * Sets a result list's page buttons and page labels, either from the search library's paging state
 * or to the look of an empty list, whose rows are cleared as well.
 */
#include "Cell/Search/ListPages.h"

#include "Cell/Base/Cell_List.h"
#include "Cell/Navi/RouteRoads.h"
#include "Form/Components/Form.h"
#include "Form/Components/MultiTextButton.h"
#include "Lib/UILib_Common.h"
#include "Lib/UILib_SearchBase.h"

namespace {

void Pressable(Form* form, uint32_t id, bool on) {
    // A null form gives a null control, so a missing form and a missing button are both passed
    // over.
    if (UIComponent* c = form ? form->FindChild(id) : nullptr) c->SetPressable(on ? 1 : 0, 1);
}

}  // namespace

void ListPages_Show(Form* form, UILib_SearchBase* library, const ListPagesIds& ids) {
    Pressable(form, ids.pageUp, library->CanPageBack() != 0);
    Pressable(form, ids.pageDown, library->CanPageForward() != 0);
    UIString t;
    RouteRoads_SetText(form, ids.page, UILib_Common::FormatInt(t, library->GetPage()));
    RouteRoads_SetText(form, ids.pages, UILib_Common::FormatInt(t, library->GetPageCount()));
}

void ListPages_Empty(Cell_List* list, Form* form, uint32_t firstRow, int32_t rows, const ListPagesIds& ids) {
    for (int32_t i = 0; i < rows; ++i) {
        // Row ids run on from firstRow: with firstRow 0x10000006 and i = 2 the control is
        // 0x10000008.
        UIComponent* c = form ? form->FindChild(firstRow + static_cast<uint32_t>(i)) : nullptr;
        if (MultiTextButton* row = c ? c->AsMultiTextButton() : nullptr) list->ClearRow(row);
    }
    Pressable(form, ids.pageUp, false);
    Pressable(form, ids.pageDown, false);
    RouteRoads_SetText(form, ids.page, UIString("0"));
    RouteRoads_SetText(form, ids.pages, UIString("0"));
}
