/*
 * Converts address book records to screen items and back, and sends the list operations to one of
 * three stores according to the list mode at the moment of the call. List mode works through the
 * shared list base and the function table below, while the home entry and the quick points call
 * the proxy directly. Most proxy results pass through Stored, which reports a failure and turns
 * any error code into -1. Rewriting the home entry or a quick point reads the stored record,
 * overlays the item's fields and writes it back, so what the item does not carry survives.
 */
#include "Lib/UILib_AddrBook.h"

#include <cstring>

#include "Lib/UILib_Status.h"
#include "Source/Proxy/UserData.h"
#include "platform/vkl/VKL.h"

namespace {

// The initialisers are matched to the fields of UserListOps by position, so their order must
// follow that type.
const UserListOps kOps = {
    "UILib_AddrBook",
    sizeof(AddrBookEntry),
    PIF_AddrBook_GetCount,
    UILIB_PAGE_READ_BOUNDED(PIF_AddrBook_GetPage, AddrBookEntry),
    UILIB_GET(PIF_AddrBook_GetEntry, AddrBookEntry),
    UILIB_UPDATE(PIF_AddrBook_UpdateEntry, AddrBookEntry),
    PIF_AddrBook_DeleteEntry,
    PIF_AddrBook_DeleteAll,
    PIF_AddrBook_Import,
    PIF_AddrBook_Export,
};

// Written into the kind field when a new record is built; updates keep the kind already stored.
enum { KIND_HOME = 0, KIND_ENTRY = 1, KIND_QUICK_POINT = 2 };

// Fields of the entry that only the engine database gives a meaning (bytes 36 to 67).
const uint8_t* Tail(const AddrBookEntry& e) { return e.opaque36; }

// The offset counts bytes from the start of the entry. Copying with memcpy puts no alignment
// demand on the target.
void SetU16(AddrBookEntry& e, size_t offset, uint16_t value) { memcpy(reinterpret_cast<uint8_t*>(&e) + offset, &value, 2); }
void SetU32(AddrBookEntry& e, size_t offset, uint32_t value) { memcpy(reinterpret_cast<uint8_t*>(&e) + offset, &value, 4); }

}  // namespace

// page_ is initialised after the base class, so the base constructor may take its address but must
// not rely on its contents.
UILib_AddrBook::UILib_AddrBook() : UILib_UserDataList(kOps, page_, DELETE_CURRENT_STOP), modified_(0) {}

// Read afresh at each call, so a screen has to set the mode before it uses a list operation; a
// change between two calls switches the store.
int32_t UILib_AddrBook::ListMode() { return UILib_Status::Instance().SearchMode; }

// The line is the caller's __LINE__, so the report points at the failed operation and not at this
// helper.
int UILib_AddrBook::Stored(int result, int line) {
    if (result == 0) return 0;
    CheckFailed(line);
    return -1;
}

// ---- Conversions -------------------------------------------------------------------------------

void UILib_AddrBook::RecordToItem(const void* record, bool, UIListItem* item) {
    const AddrBookEntry& e = *static_cast<const AddrBookEntry*>(record);
    item->name = e.name;
    item->address = e.text2;
    item->telephone = e.phone;
    item->kindCode = e.value14;
    item->extraWord = e.value16;
    item->x = item->x2 = e.x;
    item->y = item->y2 = e.y;
    item->secondCode = e.value12;
    memcpy(item->tail, Tail(e), sizeof item->tail);
    // The item's kind comes from the list mode, not from the record. In any other mode itemKind
    // keeps the value the caller left in it.
    switch (ListMode()) {
    case MODE_LIST: item->itemKind = UIListItem::KIND_ADDRBOOK; break;
    case MODE_HOME: item->itemKind = UIListItem::KIND_HOME; break;
    case MODE_QUICK_POINT: item->itemKind = UIListItem::KIND_QUICK_POINT; break;
    default: break;
    }
}

// Overlays only what an item carries: the entry's kind and tail stay as they were. The record must
// therefore be either freshly read or zeroed before the call.
void UILib_AddrBook::ItemToRecord(const UIListItem& item, void* record) {
    AddrBookEntry& e = *static_cast<AddrBookEntry*>(record);
    VKL_Fenrik_StrCopy(e.name, item.name.c_str(), sizeof e.name);
    VKL_Fenrik_StrCopy(e.text2, item.address.c_str(), sizeof e.text2);
    VKL_Fenrik_StrCopy(e.phone, item.telephone.c_str(), sizeof e.phone);
    e.value14 = item.kindCode;
    e.value16 = item.extraWord;
    e.x = e.x2 = item.x;
    e.y = e.y2 = item.y;
    // Only the low 16 bits fit the field: 65541 would be stored as 5.
    e.value12 = static_cast<uint16_t>(item.secondCode);
}

bool UILib_AddrBook::PlaceOf(const void* record, PlaceRecord* place) {
    const AddrBookEntry& e = *static_cast<const AddrBookEntry*>(record);
    VKL_Fenrik_StrCopy(place->name, e.name, sizeof place->name);
    place->x = e.x;
    place->y = e.y;
    memcpy(place->tail, Tail(e), sizeof place->tail);
    place->kindCode = e.value14;
    return true;
}

// ---- List operations by list mode ------------------------------------------------------------------

int UILib_AddrBook::HasItems() {
    switch (ListMode()) {
    // List mode answers from the count held by the base class; the other two modes ask the proxy
    // each time.
    case MODE_LIST: return total_ >= 1;
    case MODE_HOME: return HasHome() != 0;
    case MODE_QUICK_POINT: return GetQuickPointCount() != 0;
    default: return 0;
    }
}

void UILib_AddrBook::DeleteCurrent() {
    switch (ListMode()) {
    // The qualified name is required: a plain call would dispatch back to this override and
    // recurse without end.
    case MODE_LIST: UILib_UserDataList::DeleteCurrent(); break;
    case MODE_HOME: DeleteHome(); break;
    case MODE_QUICK_POINT: DeleteQuickPoint0(); break;
    default: break;
    }
}

// The index counts only in list mode; the home entry and quick point 0 are single items, and it is
// ignored for them.
int UILib_AddrBook::GetItem(int32_t index, UIListItem* item) {
    int32_t mode = ListMode();
    if (mode == MODE_LIST) return ItemAt(index, item);
    if (!item) return Stored(-1, __LINE__);
    AddrBookEntry e;
    // In a mode that matches none of the reads below, these zeros are what gets converted.
    memset(&e, 0, sizeof e);
    if (mode == MODE_HOME && Stored(PIF_AddrBook_GetHome(&e), __LINE__) != 0) return -1;
    if (mode == MODE_QUICK_POINT && Stored(PIF_AddrBook_GetQuickPoint(0, &e), __LINE__) != 0) return -1;
    RecordToItem(&e, false, item);   // any other mode gives an empty entry
    return 0;
}

int UILib_AddrBook::UpdateItem(int32_t index, const UIListItem* item) {
    int32_t mode = ListMode();
    if (mode == MODE_LIST) return RewriteRecord(index, item, true);
    // This test precedes the null check, so in an unknown mode even a null item returns 0 and
    // nothing is written.
    if (mode != MODE_HOME && mode != MODE_QUICK_POINT) return 0;
    AddrBookEntry e;
    memset(&e, 0, sizeof e);
    if (!item) return Stored(-1, __LINE__);
    if (mode == MODE_HOME) return UpdateHome(*item);
    // Reads the stored quick point first, so that its kind and tail stay in the rewritten record.
    if (Stored(PIF_AddrBook_GetQuickPoint(0, &e), __LINE__) != 0) return -1;
    ItemToRecord(*item, &e);
    return Stored(PIF_AddrBook_UpdateQuickPoint(0, &e), __LINE__);
}

// ---- Backup files -----------------------------------------------------------------------------------

int UILib_AddrBook::ImportQuickPoints(const char* path) {
    return Stored(PIF_AddrBook_ImportQuickPoints(path), __LINE__);
}

int UILib_AddrBook::ExportQuickPoints(const char* path) {
    return Stored(PIF_AddrBook_ExportQuickPoints(path), __LINE__);
}

// ---- Home entry and quick points ---------------------------------------------------------------------

int UILib_AddrBook::HasHome() {
    uint32_t flag = 0;
    // A failed query is not reported; it reads as no home.
    return PIF_AddrBook_HasHome(&flag) == 0 && flag != 0;
}

int UILib_AddrBook::GetHome(UIListItem* item) {
    AddrBookEntry e;
    // A null item returns -1 before the store is read and without a report. The entry needs no
    // clearing, as it is used only after a successful read.
    if (!item || Stored(PIF_AddrBook_GetHome(&e), __LINE__) != 0) return -1;
    RecordToItem(&e, false, item);
    return 0;
}

int UILib_AddrBook::AddHome(const UIListItem& item) {
    AddrBookEntry e;
    // Fields that the item does not supply, the tail among them, are stored as 0 instead of
    // leftover stack bytes.
    memset(&e, 0, sizeof e);
    ItemToRecord(item, &e);
    e.kind = KIND_HOME;
    return Stored(PIF_AddrBook_AddHome(&e), __LINE__);
}

int UILib_AddrBook::UpdateHome(const UIListItem& item) {
    AddrBookEntry e;
    if (Stored(PIF_AddrBook_GetHome(&e), __LINE__) != 0) return -1;
    ItemToRecord(item, &e);
    return Stored(PIF_AddrBook_UpdateHome(&e), __LINE__);
}

int UILib_AddrBook::DeleteHome() { return Stored(PIF_AddrBook_DeleteHome(), __LINE__); }

int UILib_AddrBook::HasQuickPoint0() {
    AddrBookEntry e;
    // The entry itself is discarded; only the result matters, and a failure is an ordinary "no"
    // without a report.
    return PIF_AddrBook_GetQuickPoint(0, &e) == 0;
}

int UILib_AddrBook::GetQuickPoint0(UIListItem* item) { return GetQuickPoint(0, item); }
int UILib_AddrBook::SetQuickPoint0(const UIListItem& item) { return SetQuickPoint(0, item); }
int UILib_AddrBook::DeleteQuickPoint0() { return DeleteQuickPoint(0); }

int UILib_AddrBook::GetQuickPoint(int32_t index, UIListItem* item) {
    AddrBookEntry e;
    // Checked before the cast, which would turn -1 into 4294967295.
    if (index < 0 || index >= QUICK_POINTS || !item) return Stored(-1, __LINE__);
    if (Stored(PIF_AddrBook_GetQuickPoint(static_cast<uint32_t>(index), &e), __LINE__) != 0) return -1;
    RecordToItem(&e, false, item);
    return 0;
}

// The slot index goes into the entry's 16-bit second code, so that the kind code beside
// it (byte 14) is kept.
int UILib_AddrBook::SetQuickPoint(int32_t index, const UIListItem& item) {
    if (index < 0 || index >= QUICK_POINTS) return Stored(-1, __LINE__);
    AddrBookEntry e;
    memset(&e, 0, sizeof e);
    ItemToRecord(item, &e);
    e.kind = KIND_QUICK_POINT;
    // Has to follow ItemToRecord, which has just put the item's own second code here. For slot 2
    // the field ends as 2 whatever the item carried.
    e.value12 = static_cast<uint16_t>(index);
    return Stored(PIF_AddrBook_SetQuickPoint(static_cast<uint32_t>(index), &e), __LINE__);
}

int UILib_AddrBook::DeleteQuickPoint(int32_t index) {
    if (index < 0 || index >= QUICK_POINTS) return Stored(-1, __LINE__);
    return Stored(PIF_AddrBook_DeleteQuickPoint(static_cast<uint32_t>(index)), __LINE__);
}

int UILib_AddrBook::DeleteAllQuickPoints() { return Stored(PIF_AddrBook_DeleteAllQuickPoints(), __LINE__); }

int32_t UILib_AddrBook::GetQuickPointCount() {
    uint32_t count = 0;
    // A failed query counts as no quick points and is not reported.
    return PIF_AddrBook_GetQuickPointCount(&count) == 0 ? static_cast<int32_t>(count) : 0;
}

// ---- Entries -------------------------------------------------------------------------------------------

bool UILib_AddrBook::FindEntry(const UIListItem& item) {
    AddrBookEntry e;
    // The search key holds position and name; the rest of the entry stays 0.
    memset(&e, 0, sizeof e);
    e.x = item.x;
    e.y = item.y;
    VKL_Fenrik_StrCopy(e.name, item.name.c_str(), sizeof e.name);
    uint32_t found = 0;
    // The result is ignored: found starts at 0, so a query that fails without setting it reads as
    // not found.
    PIF_AddrBook_FindEntry(&e, &found);
    return found == 1;
}

// Fills the record by hand because ItemToRecord would write the first position into both pairs,
// while a new entry keeps the item's second position.
int UILib_AddrBook::AddEntry(const UIListItem& item, EDBS_EntryId* id) {
    AddrBookEntry e;
    memset(&e, 0, sizeof e);
    e.kind = KIND_ENTRY;
    e.value12 = static_cast<uint16_t>(item.secondCode);
    e.value14 = item.kindCode;
    e.x = item.x;
    e.y = item.y;
    e.x2 = item.x2;
    e.y2 = item.y2;
    // The engine database's fixed values of a new entry.
    SetU16(e, 52, 0);
    SetU16(e, 54, 0);
    SetU16(e, 56, 60);
    SetU16(e, 58, 100);
    SetU16(e, 60, 1000);
    // Four bytes from offset 64 end at byte 67, the last one of the entry's tail.
    SetU32(e, 64, 0x7);
    VKL_Fenrik_StrCopy(e.name, item.name.c_str(), sizeof e.name);
    VKL_Fenrik_StrCopy(e.text2, item.address.c_str(), sizeof e.text2);
    VKL_Fenrik_StrCopy(e.phone, item.telephone.c_str(), sizeof e.phone);
    // Received in a local first, so a failed add leaves the caller's id unchanged.
    EDBS_EntryId newId = {{0, 0}};
    if (Stored(PIF_AddrBook_AddEntry(&e, &newId), __LINE__) != 0) return -1;
    if (id) *id = newId;
    return 0;
}

int UILib_AddrBook::AddEntryFromPlace(const UIListItem& place) {
    // Only the texts and positions are taken over; the place's kind code and second code do not
    // reach the new entry.
    UIListItem item;
    item.name = place.name;
    item.address = place.address;
    item.telephone = place.telephone;
    item.x = place.x;
    item.y = place.y;
    // The pair is used or dropped as a whole: with x2 = 0 and y2 = 500 both values come from the
    // first position, so coordinates of two points never mix.
    bool second = place.x2 != 0 && place.y2 != 0;
    item.x2 = second ? place.x2 : place.x;
    item.y2 = second ? place.y2 : place.y;
    return AddEntry(item, nullptr);
}

namespace {

// Tail, itemKind and secondByte are not copied, so the receiving item keeps its own values for
// them, both when parking an item and when fetching it.
void CopyEditFields(const UIListItem& from, UIListItem* to) {
    to->name = from.name;
    to->address = from.address;
    to->telephone = from.telephone;
    to->kindCode = from.kindCode;
    to->extraWord = from.extraWord;
    to->x = from.x;
    to->y = from.y;
    to->x2 = from.x2;
    to->y2 = from.y2;
    to->secondCode = from.secondCode;
}

}  // namespace

int UILib_AddrBook::SetEditItem(const UIListItem& item) {
    CopyEditFields(item, &editItem_);
    return 0;
}

int UILib_AddrBook::GetEditItem(UIListItem* item) {
    if (item) CopyEditFields(editItem_, item);
    return 0;
}

void UILib_AddrBook::FirstPart(const UIString& text, UIString& out) {
    // The caller must preset out if the text can be empty, because it is not cleared here.
    if (text.empty()) return;
    size_t comma = text.find(",");
    // "A,B,C" gives "A". A text that begins with a comma gives an empty result, unlike an empty
    // text, which changes nothing.
    out = comma == UIString::npos ? text : text.substr(0, comma);
}
