/*
 * Converts between stored camera entries, list rows and place records for the shared user data
 * list, which reaches storage through kOps. UpdateItem goes through the base class's
 * RewriteRecord, while AddCamera and UpdateCamera build an entry from the item alone. The two tail
 * helpers must stay mirror images, or an edited camera would come back with different values.
 */
#include "Lib/UILib_EEye.h"

#include <cstring>

#include "Source/Proxy/UserData.h"
#include "platform/vkl/VKL.h"

namespace {

const UserListOps kOps = {
    "UILib_EEye",
    sizeof(EEyeEntry),
    PIF_EEye_GetCount,
    UILIB_PAGE_READ_BOUNDED(PIF_EEye_GetPage, EEyeEntry),
    UILIB_GET(PIF_EEye_Get, EEyeEntry),
    UILIB_UPDATE(PIF_EEye_Update, EEyeEntry),
    PIF_EEye_Delete,
    PIF_EEye_DeleteAll,
    PIF_EEye_Import,
    PIF_EEye_Export,
};

// The camera's 16-bit value (bytes 8 and 9) and its two bytes (10, 11), as the first
// four bytes of a row's tail.
void CameraToTail(const EEyeEntry& e, uint8_t* tail) {
    // Copied as bytes because the tail promises no alignment for a 16-bit value.
    memcpy(tail, &e.value8, 2);
    tail[2] = e.value10;
    tail[3] = e.value11;
}

void TailToCamera(const uint8_t* tail, EEyeEntry* e) {
    memcpy(&e->value8, tail, 2);
    e->value10 = tail[2];
    e->value11 = tail[3];
}

}  // namespace

// page_ is constructed only after the base class, so the base constructor may keep its address but
// not use its contents.
UILib_EEye::UILib_EEye() : UILib_UserDataList(kOps, page_, DELETE_CURRENT_STOP) {}

void UILib_EEye::RecordToItem(const void* record, bool fromPage, UIListItem* item) {
    const EEyeEntry& e = *static_cast<const EEyeEntry*>(record);
    item->name = e.name;
    item->address = e.text2;
    if (fromPage) {   // a camera read on its own leaves these as they were
        item->telephone = "";
        item->kindCode = 0;
        item->extraWord = 0;
    }
    item->x = item->x2 = e.x;
    item->y = item->y2 = e.y;
    CameraToTail(e, item->tail);
    item->itemKind = UIListItem::KIND_CAMERA;
}

void UILib_EEye::ItemToRecord(const UIListItem& item, void* record) {
    EEyeEntry& e = *static_cast<EEyeEntry*>(record);
    VKL_Fenrik_StrCopy(e.name, item.name.c_str(), sizeof e.name);
    VKL_Fenrik_StrCopy(e.text2, item.address.c_str(), sizeof e.text2);
    e.x = item.x;
    e.y = item.y;
    TailToCamera(item.tail, &e);
}

int UILib_EEye::GetItem(int32_t index, UIListItem* item) { return ItemAt(index, item); }

int UILib_EEye::UpdateItem(int32_t index, const UIListItem* item) { return RewriteRecord(index, item, false); }

void UILib_EEye::AddCamera(const UIListItem& item) {
    EEyeEntry e;
    // Clears the fields that ItemToRecord does not set, so no stack contents reach storage.
    memset(&e, 0, sizeof e);
    ItemToRecord(item, &e);
    if (PIF_EEye_Add(&e) != 0) CheckFailed(__LINE__);
}

void UILib_EEye::UpdateCamera(int32_t index, const UIListItem& item) {
    EEyeEntry e;
    memset(&e, 0, sizeof e);
    ItemToRecord(item, &e);
    // The sign is tested before the cast, which would turn -1 into 4294967295.
    if (index < 0 || PIF_EEye_Update(static_cast<uint32_t>(index), &e) != 0) CheckFailed(__LINE__);
}

bool UILib_EEye::PlaceOf(const void* record, PlaceRecord* place) {
    const EEyeEntry& e = *static_cast<const EEyeEntry*>(record);
    VKL_Fenrik_StrCopy(place->name, e.name, sizeof place->name);
    place->x = e.x;
    place->y = e.y;
    CameraToTail(e, place->tail);
    return true;
}
