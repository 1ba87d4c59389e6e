/*
 * Fits the shared edit list to the address book. A load is due when ReloadFlag is set or the
 * library reports a modification, and the modified mark is cleared once the load is done. Named
 * rows get their own picture.
 */
#include "Cell/Tools/Cell_ListEditAddrBook.h"

#include "Form/Components/Form.h"
#include "Form/Components/MultiTextButton.h"
#include "Lib/UILib_AddrBook.h"

namespace {

constexpr ListEditControls kControls = {
    55, 0x3700001B, 0x37000009, 0x3700000F, 0x37000000, 0x37000021, 259,
    0x37000022, 0x37000023, 0x37020000, 0x37020001, 0x37000024, 0x37000007, 0x37000008,
};
constexpr int32_t kRowPicture = 388;

}  // namespace

Cell_ListEditAddrBook::Cell_ListEditAddrBook() : Cell_ListEdit(kControls, 4, 9, true) {}

bool Cell_ListEditAddrBook::LoadDue() {
    auto* book = static_cast<UILib_AddrBook*>(Own());
    return ReloadFlag != 0 || (book && book->IsModified());
}

void Cell_ListEditAddrBook::AfterLoad() {
    if (auto* book = static_cast<UILib_AddrBook*>(Own())) book->SetModified(false);
}

void Cell_ListEditAddrBook::FillOwn(int32_t row, bool named) {
    if (!named) return;
    UIComponent* c = Control(kControls.row + static_cast<uint32_t>(row));
    MultiTextButton* m = c ? c->AsMultiTextButton() : nullptr;
    // Pictures follow the row number, so row 2 takes 388 + 2 = 390. An unchanged picture causes no
    // redraw.
    if (m && m->GetPicture() != kRowPicture + row) {
        m->SetPicture(kRowPicture + row);
        m->Invalidate(1);
    }
}
