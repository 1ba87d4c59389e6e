/*
 * Manages five slots, home and four quick points, that live in the address book library. The
 * screen keeps only Present, a record of which slots are filled, and Slot, the one being edited or
 * deleted. Editing and deleting finish later: EditSlot and AskDelete note the slot and hand over
 * to another screen or a message, and OnShow, ApplyEditedName or OnMessageConfirm completes the
 * work. SetTexts rereads all slots, so it has to run after each change.
 */
#include "Cell/Tools/Cell_QuickPoint.h"

#include "Cell/Navi/RouteCalc_Keep.h"
#include "Cell/Tools/ToolControls.h"
#include "Cell/UICheck.h"
#include "Form/Components/UIComponent.h"
#include "Lib/UILib_AddrBook.h"
#include "Lib/UILib_Common.h"
#include "Lib/UILib_KeyBoard.h"
#include "Lib/UILib_SearchMgr.h"
#include "Lib/UILib_Status.h"
#include "Lib/UILib_View.h"
#include "Lib/UIText.h"
#include "platform/vkl/VKL.h"

namespace {

constexpr const char* kSource = "..\\Cell\\Cell_QuickPoint";
constexpr uint32_t kClick = 0x4a801;
constexpr uint32_t kGoToMap = 0x55000001, kReturn = 0x55000002, kHeading = 0x55000021;
// Each value is the first of five consecutive ids, one for each slot: the route buttons, for
// example, are 0x55000003 to 0x55000007.
constexpr uint32_t kRoute = 0x55000003, kDelete = 0x55000009, kEdit = 0x5500000f, kRow = 0x5500001b;
constexpr int32_t kAddrBookLibrary = 4, kNameLibrary = 8, kMapBrowseCell = 3;
constexpr int32_t kQuickBrowseMode = 11;

// An unchecked downcast, right only because AddressBook is fetched with kAddrBookLibrary.
UILib_AddrBook* Book(UILib_SearchBase* library) { return static_cast<UILib_AddrBook*>(library); }

bool InRange(uint32_t id, uint32_t first) { return id >= first && id < first + Cell_QuickPoint::SLOTS; }

}  // namespace

int Cell_QuickPoint::OnCreate(int32_t) {
    AddressBook = UILib_SearchMgr::Instance().GetLibrary(kAddrBookLibrary);
    if (!AddressBook) {
        UICheckFailed(kSource, 49);
        // Fails before the form is attached, since the slot methods use AddressBook without
        // testing it.
        return -1;
    }
    UILib_Status::Instance().QuickPointState = 0;
    AttachForm(FORM);
    return 0;
}

int Cell_QuickPoint::OnShow(int32_t) {
    if (!IsVisible()) return 0;
    UILib_Status& status = UILib_Status::Instance();
    // EditSlot raises this flag when it sends the user off to choose a place. It is lowered on the
    // first visible return, so one choice is not stored twice.
    if (status.PickForQuickPoint) {
        status.PickForQuickPoint = 0;
        // This class only ever clears QuickPointState, so a nonzero value was set elsewhere in the
        // meantime. With 0 the slot keeps its content.
        if (status.QuickPointState) {
            status.QuickPointState = 0;
            // Happens before SetTexts so that the new place already appears in the rows.
            StoreSlot(Slot, UILib_View::Instance().GetBrowseItem());
        }
    }
    SetTexts();
    RefreshClock();
    ShowForm(FORM, 301, 1);
    return 0;
}

int Cell_QuickPoint::OnHide(int32_t) {
    if (IsVisible()) HideForm(FORM, 0);
    return 0;
}

int Cell_QuickPoint::OnDestroy(int32_t) {
    UILib_Status& status = UILib_Status::Instance();
    // Ends a pick or a rename still pending, so that neither flag outlives the screen.
    status.PickForQuickPoint = 0;
    status.EditMode = 0;
    DetachForm(FORM);
    return 0;
}

int Cell_QuickPoint::ReadSlot(int32_t slot, UIListItem* item) {
    UILib_AddrBook* book = Book(AddressBook);
    // An absent home gives -1, which callers treat like any other failed read. For the rest the
    // book counts from 0, so slot 1 is quick point 0.
    if (slot == 0) return book->HasHome() ? book->GetHome(item) : -1;
    return book->GetQuickPoint(slot - 1, item);
}

int Cell_QuickPoint::StoreSlot(int32_t slot, const UIListItem& item) {
    UILib_AddrBook* book = Book(AddressBook);
    return slot == 0 ? book->AddHome(item) : book->SetQuickPoint(slot - 1, item);
}

void Cell_QuickPoint::SetTexts() {
    ToolControls::SetTextId(this, kHeading, 144);
    ToolControls::SetTextId(this, kReturn, 47);
    ToolControls::SetTextId(this, kGoToMap, 48);
    // Must come before the loop, which would otherwise read and show the old name.
    ApplyEditedName();
    UIString label, edit;
    for (int32_t s = 0; s < SLOTS; ++s) {
        const uint32_t i = static_cast<uint32_t>(s);
        UIListItem item;
        // Present is renewed here for EnableRows below and for EditSlot later.
        Present[s] = ReadSlot(s, &item) == 0 ? 1 : 0;
        UIText::GetText(label, 175 + s);
        // A filled slot shows its name behind the fixed caption: slot 2 gives text 177 followed by
        // the name in brackets.
        if (Present[s]) {
            label.append("(");
            label.append(item.name.c_str());
            label.append(")");
        }
        ToolControls::SetText(this, kRow + i, label);
        ToolControls::SetText(this, kEdit + i, UIText::GetText(edit, Present[s] ? 278 : 279));
        ToolControls::SetTextId(this, kRoute + i, 280);
    }
    EnableRows();
}

void Cell_QuickPoint::ApplyEditedName() {
    UILib_KeyBoard& keyboard = UILib_KeyBoard::Instance();
    const UIString text = keyboard.GetInputText();
    UIListItem item;
    // EditSlot preloads the keyboard with the current name, so an unchanged text causes no write.
    // An empty text or a slot that can no longer be read is ignored too.
    if (!text.empty() && ReadSlot(Slot, &item) == 0 && item.name != text) {
        item.name = text;
        // The home is rewritten in place: a second home would be refused.
        if (Slot == 0) {
            Book(AddressBook)->UpdateHome(item);
        } else {
            StoreSlot(Slot, item);
        }
    }
    // Cleared whether or not it was used; otherwise a later SetTexts could give this name to
    // another slot.
    keyboard.ClearInputText();
}

// The edit buttons are left out on purpose of use: on an empty slot they are the way to fill it.
void Cell_QuickPoint::EnableRows() {
    for (uint32_t i = 0; i < SLOTS; ++i) {
        ToolControls::SetPressable(this, kRow + i, Present[i] != 0);
        ToolControls::SetPressable(this, kDelete + i, Present[i] != 0);
        ToolControls::SetPressable(this, kRoute + i, Present[i] != 0);
    }
}

int Cell_QuickPoint::OnEvent(uint32_t id, uint32_t param1, uint32_t param2) {
    if (id == kClick) {
        if (InRange(param1, kRow)) return ShowOnMap(static_cast<int32_t>(param1 - kRow));
        if (InRange(param1, kEdit)) return EditSlot(static_cast<int32_t>(param1 - kEdit));
        if (InRange(param1, kDelete)) return AskDelete(static_cast<int32_t>(param1 - kDelete));
        if (InRange(param1, kRoute)) return RouteTo(static_cast<int32_t>(param1 - kRoute));
        if (param1 == kReturn) return OnBack(id, param1, param2), 0;
        if (param1 == kGoToMap) return ReturnToMap(), 0;
    }
    return CellNavi::OnEvent(id, param1, param2) == 0 ? 0 : 1;
}

int Cell_QuickPoint::ShowOnMap(int32_t slot) {
    UILib_Status& status = UILib_Status::Instance();
    // The flag is up only while the browse point is being set and is lowered before the browse
    // mode changes.
    status.ShowOnMap = 1;
    UILib_Common::Instance().BrowseValue = slot;
    UIListItem item;
    ReadSlot(slot, &item);
    UILib_View& view = UILib_View::Instance();
    view.SetBrowsePoint(item);
    status.ShowOnMap = 0;
    view.SetBrowseMode(kQuickBrowseMode);
    view.SetAuxViewState(1, 8);
    PushCell(kMapBrowseCell);
    return 0;
}

int Cell_QuickPoint::RouteTo(int32_t slot) {
    UIListItem item;
    ReadSlot(slot, &item);
    // A place needs both coordinates to be at least 1; an x of 0, for example, is reported and no
    // route is requested.
    if (item.x < 1 || item.y < 1) {
        UICheckFailed(kSource, 290);
        return 0;
    }
    RouteCalc_RouteToPlace(this, item.name.c_str(), item.address.c_str(), item.kindCode, item.x, item.y, item.x2,
                           item.y2, 2);
    return 0;
}

int Cell_QuickPoint::EditSlot(int32_t slot) {
    // Kept for the return to this screen, when OnShow or ApplyEditedName needs to know which slot
    // was meant.
    Slot = slot;
    UILib_Status& status = UILib_Status::Instance();
    UILib_KeyBoard& keyboard = UILib_KeyBoard::Instance();
    UIComponent* row = ToolControls::Find(this, kRow + static_cast<uint32_t>(slot));
    UIListItem item;
    // A filled slot is renamed, with its name preloaded in the keyboard. In any other case the
    // user is sent to search for a place by name, and PickForQuickPoint tells OnShow to expect
    // one.
    if (row && Present[slot] && ReadSlot(slot, &item) == 0) {
        status.EditMode = 1;
        status.DetailMode = 1;
        keyboard.SetInputText(item.name.c_str());
    } else {
        status.EditMode = 0;
        status.PickForQuickPoint = 1;
        status.SearchMode = 0;
        UILib_SearchMgr::Instance().SetCurrentLibraryId(kNameLibrary);
    }
    // The next screen depends on the keyboard's input mode: mode 1, for example, opens cell 13.
    PushCell(12 + keyboard.GetInputMode());
    return 0;
}

int Cell_QuickPoint::AskDelete(int32_t slot) {
    ShowMessage(MSG_CHANNEL_QUESTION, 449, DELETE_TAG);
    // Nothing is deleted yet; OnMessageConfirm reads the slot once the user agrees.
    Slot = slot;
    return 0;
}

int Cell_QuickPoint::OnMessageConfirm(uint32_t id, uint32_t param1, uint32_t param2) {
    // Confirmations of other messages belong to the base class, so the tag is checked before
    // anything is deleted.
    if (GetMessageTag(MSG_CHANNEL_QUESTION) != DELETE_TAG) return CellNavi::OnMessageConfirm(id, param1, param2);
    UILib_AddrBook* book = Book(AddressBook);
    if (Slot == 0) {
        book->DeleteHome();
    } else {
        book->DeleteQuickPoint(Slot - 1);
    }
    CloseMessage(MSG_CHANNEL_QUESTION, 0);
    // Rereads the slots, so the deleted one loses its name and its row, route and delete buttons
    // are disabled.
    SetTexts();
    return 0;
}
