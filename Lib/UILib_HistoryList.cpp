/*
 * Converts history entries to list rows and place records, and writes edited names and addresses
 * back. The start and destination histories share this code; kindInExtraWord_ decides which row
 * field carries the entry's kind.
 */
#include "Lib/UILib_HistoryList.h"

#include <cstring>

#include "platform/vkl/VKL.h"

namespace {

// The entry's 8-byte tail at byte 24.
const uint8_t* Tail(const HistoryEntry& e) { return e.opaque22 + 2; }

}  // namespace

// The base class receives page_ before it is constructed, so its constructor must not rely on the
// contents.
UILib_HistoryList::UILib_HistoryList(const UserListOps& ops, DeleteRule rule, bool kindInExtraWord)
    : UILib_UserDataList(ops, page_, rule), kindInExtraWord_(kindInExtraWord) {}

void UILib_HistoryList::RecordToItem(const void* record, bool fromPage, UIListItem* item) {
    const HistoryEntry& e = *static_cast<const HistoryEntry*>(record);
    item->name = e.name;
    item->address = e.text2;
    item->telephone = "";
    item->x = e.values[0];
    item->y = e.values[1];
    // A page row shows the first position twice; a row read on its own keeps both.
    item->x2 = fromPage ? e.values[0] : e.values[2];
    item->y2 = fromPage ? e.values[1] : e.values[3];
    memcpy(item->tail, Tail(e), sizeof item->tail);
    item->itemKind = UIListItem::KIND_HISTORY;
    // value20 goes to exactly one of these two fields, and only for page rows; a row read on its
    // own gets 0 in both.
    item->kindCode = fromPage && !kindInExtraWord_ ? e.value20 : 0;
    item->extraWord = fromPage && kindInExtraWord_ ? e.value20 : 0;
}

// Only the two texts are written, so record must already hold the stored entry for its position
// and tail to survive an edit.
void UILib_HistoryList::ItemToRecord(const UIListItem& item, void* record) {
    HistoryEntry& e = *static_cast<HistoryEntry*>(record);
    VKL_Fenrik_StrCopy(e.name, item.name.c_str(), sizeof e.name);
    VKL_Fenrik_StrCopy(e.text2, item.address.c_str(), sizeof e.text2);
}

int UILib_HistoryList::GetItem(int32_t index, UIListItem* item) { return ItemAt(index, item); }

int UILib_HistoryList::UpdateItem(int32_t index, const UIListItem* item) { return RewriteRecord(index, item, true); }

bool UILib_HistoryList::PlaceOf(const void* record, PlaceRecord* place) {
    const HistoryEntry& e = *static_cast<const HistoryEntry*>(record);
    VKL_Fenrik_StrCopy(place->name, e.name, sizeof place->name);
    VKL_Fenrik_StrCopy(place->address, e.text2, sizeof place->address);
    place->x = e.values[0];
    place->y = e.values[1];
    // Lists that keep the kind in the extra word hand over 0 here.
    place->kindCode = kindInExtraWord_ ? 0 : e.value20;
    memcpy(place->tail, Tail(e), sizeof place->tail);
    return true;
}
