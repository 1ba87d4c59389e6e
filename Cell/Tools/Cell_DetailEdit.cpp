/*
 * Edits one entry field by field and stores it, either into the list it came from or as an
 * address-book entry, home, office or quick point. DetailEditState, read once in OnCreate, decides
 * between the two and so which library pointer is set. A click on a field notes it in DetailMode,
 * hands the current value to an input screen and pushes that; OnShow then lets TakeOverInput fetch
 * the result by the same DetailMode. Stores report through a notice, and OnNoticeTimer leaves the
 * screen when it ends, unless its tag is STAY_TAG. An occupied home, office or quick point is
 * asked about first and replaced in OnMessageConfirm.
 */
#include "Cell/Tools/Cell_DetailEdit.h"

#include "Cell/Tools/ToolControls.h"
#include "Cell/UICheck.h"
#include "Form/Components/UIComponent.h"
#include "Lib/UILib_AddrBook.h"
#include "Lib/UILib_BlockedArea.h"
#include "Lib/UILib_Common.h"
#include "Lib/UILib_KeyBoard.h"
#include "Lib/UILib_SearchMgr.h"
#include "Lib/UILib_Status.h"
#include "Lib/UILib_View.h"
#include "Lib/UIText.h"

namespace {

constexpr const char* kSource = "..\\Cell\\Cell_DetailEdit";
constexpr uint32_t kClick = 0x4a801;
constexpr uint32_t kDays = 0x49000000, kDaysLabel = 0x49000001, kGoToMap = 0x49000002, kReturn = 0x49000003;
constexpr uint32_t kName = 0x49000004, kAddress = 0x49000005, kTelephone = 0x49000006, kIcon = 0x49000007;
constexpr uint32_t kSave = 0x49000008, kNameLabel = 0x49000009, kAddressLabel = 0x4900000A;
constexpr uint32_t kTelephoneLabel = 0x4900000B, kIconLabel = 0x4900000C, kHeading = 0x4900000D;
constexpr int32_t kDestHistory = 2, kStartHistory = 3, kAddrBookLibrary = 4, kBlockedLibrary = 14;
constexpr int32_t kAddrBookMode = 9, kBlockedMode = 12;
constexpr uint8_t kReplaceHome = 7, kReplaceOffice = 8, kReplaceQuick = 9;
constexpr int32_t kIconCell = 11, kKeyboardCell = 12, kDigitCell = 16, kDayCell = 77, kMapBrowseCell = 3;
constexpr int32_t kRangeBrowseMode = 4;

// Input screens hand their result back by the field they were opened for.
enum { FIELD_ICON = 0, FIELD_NAME = 1, FIELD_ADDRESS = 2, FIELD_TELEPHONE = 3, FIELD_RANGE = 5, FIELD_DAYS = 6, FIELD_NONE = 8 };

const char kUnnamed[] = "\xce\xb4\xc3\xfc\xc3\xfb";   // "未命名"

// Valid only for a pointer fetched with kAddrBookLibrary; the cast itself checks nothing.
UILib_AddrBook* Book(UILib_SearchBase* library) { return static_cast<UILib_AddrBook*>(library); }

}  // namespace

// IconId is shared and the icon field overwrites it, so its value is kept here for OnDestroy to
// put back.
Cell_DetailEdit::Cell_DetailEdit() : IconBefore(UILib_Common::Instance().IconId) {}

// Lists the set days separated by commas. Mask 0x43 has bits 0, 1 and 6 and gives texts 463, 468
// and 469, with Sunday last. An empty mask gives an empty text, and bit 7 is ignored.
UIString Cell_DetailEdit::DaysText(uint8_t mask) {
    UIString text, day;
    for (int32_t i = 1; i <= 7; ++i) {
        const int32_t bit = i % 7;   // Monday (bit 1) first, Sunday (bit 0) last
        if (!(mask & (1u << bit))) continue;
        if (!text.empty()) text.append(",");
        text.append(UIText::GetText(day, bit == 0 ? 469 : 462 + bit).c_str());
    }
    return text;
}

bool Cell_DetailEdit::EditingBlockedArea() const {
    // SearchMode describes the list, so it does not count for a place handed over by a detail
    // page.
    return !FromDetail && UILib_Status::Instance().SearchMode == kBlockedMode;
}

int Cell_DetailEdit::OnCreate(int32_t) {
    UILib_Status& status = UILib_Status::Instance();
    UILib_SearchMgr& libraries = UILib_SearchMgr::Instance();
    // Decides which pointer is valid from here on: Library for an entry from a list, AddressBook
    // for a place from a detail page. The other one is not set here.
    FromDetail = status.DetailEditState ? 1 : 0;
    if (!FromDetail) {
        Library = libraries.GetLibrary(libraries.GetCurrentLibraryId());
        if (!Library) {
            UICheckFailed(kSource, __LINE__);
            return -1;
        }
        Library->GetItem(Library->GetCurrentIndex(), &Item);
    } else {
        AddressBook = libraries.GetLibrary(kAddrBookLibrary);
        if (!AddressBook) {
            UICheckFailed(kSource, __LINE__);
            return -1;
        }
        SaveKind = status.DetailAction;
        // Takes the copy that Cell_Detail::OpenEditor left with SetEditItem.
        Book(AddressBook)->GetEditItem(&Item);
    }
    // Makes the first OnShow take over nothing. A leftover FIELD_NAME, for instance, would replace
    // the name with whatever text the keyboard holds.
    status.DetailMode = FIELD_NONE;
    AttachForm(FORM);
    bool icon = false, days = false;
    if (!FromDetail) {
        icon = status.SearchMode == kAddrBookMode;
        days = status.SearchMode == kBlockedMode;
    } else if (SaveKind == 1) {
        icon = true;
        // A new address-book entry starts with the icon that IconId held when this screen was
        // made.
        Item.secondCode = IconBefore;
    }
    ToolControls::SetVisible(this, kIconLabel, icon);
    ToolControls::SetVisible(this, kIcon, icon);
    ToolControls::SetVisible(this, kDaysLabel, days);
    ToolControls::SetVisible(this, kDays, days);
    return 0;
}

int Cell_DetailEdit::OnShow(int32_t) {
    if (!IsVisible()) return 0;
    UILib_View::Instance().ChangeViewMode(0);
    // Has to come before SetTexts, which paints the fields from Item and enables the save button
    // by its name.
    TakeOverInput();
    SetTexts();
    RefreshClock();
    ShowForm(FORM, 301, 1);
    return 0;
}

void Cell_DetailEdit::TakeOverInput() {
    UILib_KeyBoard& keyboard = UILib_KeyBoard::Instance();
    UILib_Common& common = UILib_Common::Instance();
    UIString* field = nullptr;
    switch (UILib_Status::Instance().DetailMode) {
    // What secondCode holds depends on the entry: an icon id here, the half side of the area for a
    // blocked area. The three cases that return directly do not use the keyboard's text.
    case FIELD_ICON: Item.secondCode = common.IconId; return;
    case FIELD_NAME: field = &Item.name; break;
    case FIELD_ADDRESS: field = &Item.address; break;
    case FIELD_TELEPHONE: field = &Item.telephone; break;
    case FIELD_RANGE:
        if (UILib_BlockedArea* areas = static_cast<UILib_BlockedArea*>(UILib_SearchMgr::Instance().GetLibrary(kBlockedLibrary)))
            Item.secondCode = static_cast<uint32_t>(areas->GetHalfSide());
        return;
    case FIELD_DAYS: Item.secondByte = common.GetBlockedDays(); return;
    default: return;
    }
    const UIString text = keyboard.GetInputText();
    if (text != *field) *field = text;
    // Cleared once taken, so the text is not left over for another field.
    keyboard.ClearInputText();
}

int Cell_DetailEdit::OnHide(int32_t) {
    if (IsVisible()) HideForm(FORM, 0);
    return 0;
}

int Cell_DetailEdit::OnDestroy(int32_t) {
    UILib_Common& common = UILib_Common::Instance();
    // The icon tried out is undone unless something was stored. StoredFlag is set only by stores
    // for a detail page, so after editing a list entry the earlier icon always comes back.
    if (common.IconId != IconBefore && !StoredFlag) common.IconId = IconBefore;
    if (FromDetail) {
        UILib_Status& status = UILib_Status::Instance();
        status.EditMode = 0;
        // Left set, it would make the next editor opened from a list look for a place from a
        // detail page.
        status.DetailEditState = 0;
        status.DetailAction = 0;
    }
    DetachForm(FORM);
    return 0;
}

void Cell_DetailEdit::SetTexts() {
    const bool blocked = EditingBlockedArea();
    ToolControls::SetTextId(this, kHeading, 431);
    ToolControls::SetTextId(this, kIconLabel, 432);
    ToolControls::SetTextId(this, kNameLabel, 433);
    ToolControls::SetTextId(this, kAddressLabel, 434);
    // A blocked area has no telephone, so this row shows its range instead, and a click on it
    // leads to OpenRange.
    ToolControls::SetTextId(this, kTelephoneLabel, blocked ? 437 : 435);
    ToolControls::SetTextId(this, kDaysLabel, 452);
    ToolControls::SetTextId(this, kSave, 439);
    ToolControls::SetTextId(this, kReturn, 47);
    ToolControls::SetTextId(this, kGoToMap, 48);
    ToolControls::SetText(this, kName, Item.name);
    ToolControls::SetText(this, kAddress, Item.address);
    ToolControls::SetPressable(this, kAddress, !blocked);
    UIComponent* icon = ToolControls::Find(this, kIcon);
    // Skipped when the icon is hidden, since secondCode may then be something else, such as a
    // distance.
    if (icon && icon->IsVisible()) {
        ToolControls::SetIcon(this, kIcon,
                              UILib_Common::Instance().QueryClassCode(608, static_cast<uint16_t>(Item.secondCode)));
    }
    if (blocked) {
        ToolControls::SetText(this, kDays, DaysText(Item.secondByte));
        UIString range;
        ToolControls::SetText(this, kTelephone, UILib_Common::FormatDistance(range, 1, Item.secondCode));
    } else {
        ToolControls::SetText(this, kTelephone, Item.telephone);
    }
    // Store refuses an empty name as well, so the button matches what it would do.
    ToolControls::SetPressable(this, kSave, !Item.name.empty());
}

int Cell_DetailEdit::OnEvent(uint32_t id, uint32_t param1, uint32_t param2) {
    if (id == kClick) {
        UILib_Status& status = UILib_Status::Instance();
        switch (param1) {
        case kIcon:
            status.DetailMode = FIELD_ICON;
            // The icon screen exchanges its value through IconId, which TakeOverInput reads back.
            UILib_Common::Instance().IconId = static_cast<uint16_t>(Item.secondCode);
            return PushCell(kIconCell), 0;
        case kName:
            // The input mode is added to the first keyboard's cell number, so mode 0 opens cell
            // 12. The telephone uses the fixed digit cell.
            return OpenKeyboard(FIELD_NAME, Item.name, kKeyboardCell + UILib_KeyBoard::Instance().GetInputMode());
        case kAddress:
            return OpenKeyboard(FIELD_ADDRESS, Item.address, kKeyboardCell + UILib_KeyBoard::Instance().GetInputMode());
        case kTelephone:
            if (EditingBlockedArea()) return OpenRange();
            return OpenKeyboard(FIELD_TELEPHONE, Item.telephone, kDigitCell);
        case kDays:
            status.DetailMode = FIELD_DAYS;
            UILib_Common::Instance().SetBlockedDays(Item.secondByte);
            return PushCell(kDayCell), 0;
        case kSave: return Store();
        case kReturn: return OnBack(id, param1, param2), 0;
        case kGoToMap: return ReturnToMap(), 0;
        default: break;
        }
    }
    // Caught before the base class sees it, because here the end of a notice can also end the
    // screen.
    if (id == MSG_TIMER_EVENT) return OnNoticeTimer();
    return CellNavi::OnEvent(id, param1, param2) == 0 ? 0 : 1;
}

int Cell_DetailEdit::OpenKeyboard(int32_t field, const UIString& text, int32_t cell) {
    // The field is noted before the push; without it TakeOverInput would not know where the text
    // belongs.
    UILib_Status::Instance().DetailMode = field;
    UILib_KeyBoard::Instance().SetInputText(text.c_str());
    PushCell(cell);
    return 0;
}

int Cell_DetailEdit::OpenRange() {
    UILib_Status& status = UILib_Status::Instance();
    status.DetailMode = FIELD_RANGE;
    status.EditMode = 1;   // the map-browse screen resizes the stored area, not a new one
    UILib_View& view = UILib_View::Instance();
    view.SetAuxViewState(1, 8);
    view.SetBrowseMode(kRangeBrowseMode);
    // Library is set here because OpenRange is reached only for a blocked area, which implies the
    // list path.
    static_cast<UILib_BlockedArea*>(Library)->ShowAreaOnMap();
    UIListItem area;
    // The map gets the area as stored, read afresh, not Item with its unstored edits.
    Library->GetItem(Library->GetCurrentIndex(), &area);
    view.SetBrowsePoint(area);
    PushCell(kMapBrowseCell);
    return 0;
}

void Cell_DetailEdit::Report(uint32_t textId, uint8_t tag) {
    MessageParts parts(2);
    parts[0].text = Item.name;
    parts[1].textId = textId;
    // Tells OnNoticeTimer that the running notice belongs to a store attempt.
    Reported = 1;
    ShowMessageParts(MSG_CHANNEL_NOTICE, parts, tag);
}

int Cell_DetailEdit::Store() {
    if (Item.name.empty()) return 0;
    if (FromDetail) return StoreForDetail();
    const int32_t id = Library->GetLibraryId();
    // Entries of the two history lists are not changed in place; storing one adds it to the
    // address book. That book is fetched here because the AddressBook member is set only for
    // detail pages.
    if (id == kDestHistory || id == kStartHistory) {
        UILib_SearchBase* library = UILib_SearchMgr::Instance().GetLibrary(kAddrBookLibrary);
        if (!library) {
            UICheckFailed(kSource, __LINE__);
            return 0;
        }
        UILib_AddrBook* book = Book(library);
        // The limit holds on this path too, not only for places from a detail page.
        if (book->GetCount() >= MAX_ENTRIES) return Reported = 1, ShowMessage(MSG_CHANNEL_NOTICE, 315, STAY_TAG), 0;
        // A duplicate adds nothing and keeps the screen open, so the entry can be changed and
        // stored again.
        if (book->FindEntry(Item)) return Report(314, STAY_TAG), 0;
        book->AddEntry(Item, nullptr);
        book->SetModified(true);
        return Report(313, MSG_NO_TAG), 0;
    }
    // Other lists are overwritten at their current index, which must still be the entry loaded in
    // OnCreate.
    Library->UpdateItem(Library->GetCurrentIndex(), &Item);
    Report(id == kBlockedLibrary ? 331 : 313, MSG_NO_TAG);
    return 0;
}

void Cell_DetailEdit::Stored(uint32_t textId) {
    // Makes OnDestroy leave the chosen icon in IconId.
    StoredFlag = 1;
    Report(textId, MSG_NO_TAG);
}

int Cell_DetailEdit::StoreForDetail() {
    UILib_AddrBook* book = Book(AddressBook);
    UIListItem found;
    // Kind 1 adds a plain entry, 2 is home, 3 the office and 4 to 6 quick points 1 to 3. Only kind
    // 1 is held to MAX_ENTRIES and checked for duplicates here.
    switch (SaveKind) {
    case 1:
        if (book->GetCount() >= MAX_ENTRIES) return Reported = 1, ShowMessage(MSG_CHANNEL_NOTICE, 315, STAY_TAG), 0;
        if (book->FindEntry(Item)) return Report(314, STAY_TAG), 0;
        book->AddEntry(Item, nullptr);
        book->SetModified(true);
        Stored(313);
        return 0;
    case 2:
        // Nothing is stored while the question is open; a confirmation finishes the job in
        // OnMessageConfirm.
        if (book->HasHome()) return ShowMessage(MSG_CHANNEL_QUESTION, 318, kReplaceHome), 0;
        book->AddHome(Item);
        Stored(316);
        return 0;
    case 3:
        if (book->HasQuickPoint0()) return ShowMessage(MSG_CHANNEL_QUESTION, 321, kReplaceOffice), 0;
        book->SetQuickPoint0(Item);
        Stored(319);
        return 0;
    case 4: case 5: case 6:
        // A result of 0 means the slot is taken; what lands in found is not used. Kind 5 looks at
        // quick point 2, asks with text 329 if it is taken and otherwise reports with text 323.
        if (book->GetQuickPoint(SaveKind - 3, &found) == 0)
            return ShowMessage(MSG_CHANNEL_QUESTION, static_cast<uint32_t>(SaveKind) + 324, kReplaceQuick), 0;
        book->SetQuickPoint(SaveKind - 3, Item);
        Stored(static_cast<uint32_t>(SaveKind) + 318);
        return 0;
    default:
        return 0;
    }
}

int Cell_DetailEdit::OnMessageConfirm(uint32_t id, uint32_t param1, uint32_t param2) {
    const uint8_t tag = GetMessageTag(MSG_CHANNEL_QUESTION);
    if (tag != kReplaceHome && tag != kReplaceOffice && tag != kReplaceQuick)
        return CellNavi::OnMessageConfirm(id, param1, param2);
    CloseMessage(MSG_CHANNEL_QUESTION, 0);
    if (Item.name.empty()) Item.name = kUnnamed;
    UILib_AddrBook* book = Book(AddressBook);
    // Deletes the old place before writing the new one, choosing by SaveKind and not by the
    // message tag. Kind 6 replaces quick point 3 and reports text 324.
    if (SaveKind == 2) {
        book->DeleteHome();
        book->AddHome(Item);
        Stored(316);
    } else if (SaveKind == 3) {
        book->DeleteQuickPoint0();
        book->SetQuickPoint0(Item);
        Stored(319);
    } else if (SaveKind >= 4 && SaveKind <= 6) {
        book->DeleteQuickPoint(SaveKind - 3);
        book->SetQuickPoint(SaveKind - 3, Item);
        Stored(static_cast<uint32_t>(SaveKind) + 318);
    }
    return 0;
}

// The notice closes one period after a store; the screen goes with it unless the driver
// still has to change the entry.
int Cell_DetailEdit::OnNoticeTimer() {
    // Read before OnMessageTimer runs, since closing the notice may take its tag along.
    const uint8_t tag = GetMessageTag(MSG_CHANNEL_NOTICE);
    OnMessageTimer();
    if (Reported && tag != STAY_TAG) BackCell();
    // Reset after each notice, so a later one that no store raised does not close the screen.
    Reported = 0;
    return 0;
}
