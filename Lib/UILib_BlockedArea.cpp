/*
 * Lists the stored blocked areas through the shared list base and keeps a separate record, edit_,
 * for the area being placed or resized. Resizing changes the half side, and ShowArea derives the
 * corners from it and sends the square to the map. BeginEdit loads edit_ together with an undo
 * copy, saved_. AddArea stores edit_ as a new entry, while SaveEdit writes it over the currently
 * selected one, so the selection must not move during an edit.
 */
#include "Lib/UILib_BlockedArea.h"

#include <cstring>

#include "Source/Proxy/UserData.h"
#include "Source/Proxy/View.h"
#include "platform/vkl/VKL.h"

namespace {

// The store keeps the area's bytes unchanged.
BlockedAreaEntry* Entry(BlockedAreaRecord* r) { return reinterpret_cast<BlockedAreaEntry*>(r); }
const BlockedAreaEntry* Entry(const BlockedAreaRecord* r) { return reinterpret_cast<const BlockedAreaEntry*>(r); }

// The row size is that of BlockedAreaRecord while the calls take BlockedAreaEntry, so the two
// types must keep the same size and layout. The last two slots, import and export, are null: this
// list offers no backup files.
const UserListOps kOps = {
    "UILib_BlockedArea",
    sizeof(BlockedAreaRecord),
    PIF_BlockedArea_GetCount,
    UILIB_PAGE_READ(PIF_BlockedArea_GetPage, BlockedAreaEntry),
    UILIB_GET(PIF_BlockedArea_Get, BlockedAreaEntry),
    UILIB_UPDATE(PIF_BlockedArea_Update, BlockedAreaEntry),
    PIF_BlockedArea_Delete,
    PIF_BlockedArea_DeleteAll,
    nullptr,
    nullptr,
};

}  // namespace

UILib_BlockedArea::UILib_BlockedArea() : UILib_UserDataList(kOps, page_, DELETE_CURRENT_STOP) {}

void UILib_BlockedArea::RecordToItem(const void* record, bool, UIListItem* item) {
    const BlockedAreaRecord& r = *static_cast<const BlockedAreaRecord*>(record);
    item->name = r.name;
    item->address = "";
    item->telephone = "";
    item->kindCode = 0;
    item->extraWord = 0;
    // An area has a single centre, which fills both positions of the item.
    item->x = item->x2 = r.centreX;
    item->y = item->y2 = r.centreY;
    // The half side travels in the item's second code and is cast back in ItemToRecord.
    item->secondCode = static_cast<uint32_t>(r.halfSide);
    item->secondByte = r.byte172;
    memcpy(item->tail, r.tail, sizeof item->tail);
    item->itemKind = UIListItem::KIND_BLOCKED_AREA;
}

// The centre is not taken from the item, so a list update can rename an area but not move it.
void UILib_BlockedArea::ItemToRecord(const UIListItem& item, void* record) {
    BlockedAreaRecord& r = *static_cast<BlockedAreaRecord*>(record);
    VKL_Fenrik_StrCopy(r.name, item.name.c_str(), sizeof r.name);
    r.halfSide = static_cast<int32_t>(item.secondCode);
    r.byte172 = item.secondByte;
}

bool UILib_BlockedArea::PlaceOf(const void* record, PlaceRecord* place) {
    const BlockedAreaRecord& r = *static_cast<const BlockedAreaRecord*>(record);
    VKL_Fenrik_StrCopy(place->name, r.name, sizeof place->name);
    place->x = r.centreX;
    place->y = r.centreY;
    memcpy(place->tail, r.tail, sizeof place->tail);
    place->secondCode = static_cast<uint32_t>(r.halfSide);
    place->secondByte = r.byte172;
    return true;
}

int UILib_BlockedArea::GetItem(int32_t index, UIListItem* item) { return ItemAt(index, item); }

int UILib_BlockedArea::UpdateItem(int32_t index, const UIListItem* item) { return RewriteRecord(index, item, true); }

void UILib_BlockedArea::SetNewArea(const UIString& name, int32_t centreX, int32_t centreY, int32_t halfSide) {
    // Clears the whole record, so that nothing of an earlier edit, such as its tail, ends up in
    // the new area.
    memset(&edit_, 0, sizeof edit_);
    VKL_Fenrik_StrCopy(edit_.name, name.c_str(), sizeof edit_.name);
    edit_.centreX = centreX;
    edit_.centreY = centreY;
    edit_.halfSide = halfSide < 0 ? 0 : halfSide;
    ShowArea();
}

void UILib_BlockedArea::SetNameAndCentre(const UIString& name, int32_t centreX, int32_t centreY) {
    // Clearing first leaves no remains of a longer name behind the terminator. The corners still
    // belong to the old centre until ShowArea runs.
    memset(edit_.name, 0, sizeof edit_.name);
    VKL_Fenrik_StrCopy(edit_.name, name.c_str(), sizeof edit_.name);
    edit_.centreX = centreX;
    edit_.centreY = centreY;
}

int UILib_BlockedArea::BeginEdit() {
    // A negative selection is refused before the cast makes it a huge index. The entry is read
    // twice, so that the working record and the undo copy start out alike.
    if (current_ < 0 || PIF_BlockedArea_Get(static_cast<uint32_t>(current_), Entry(&edit_)) != 0 ||
        PIF_BlockedArea_Get(static_cast<uint32_t>(current_), Entry(&saved_)) != 0) {
        CheckFailed(__LINE__);
        return -1;
    }
    return ShowArea();
}

// Restores the square only; the name keeps its edited value, and the map shows the last square
// until ShowArea is called.
void UILib_BlockedArea::RestoreEdit() {
    edit_.left = saved_.left;
    edit_.bottom = saved_.bottom;
    edit_.right = saved_.right;
    edit_.top = saved_.top;
    edit_.centreX = saved_.centreX;
    edit_.centreY = saved_.centreY;
    edit_.halfSide = saved_.halfSide;
}

void UILib_BlockedArea::Shrink(int32_t metres) {
    // Compares before subtracting: 300 less 500 gives 0, not -200.
    edit_.halfSide = edit_.halfSide > metres ? edit_.halfSide - metres : 0;
    ShowArea();
}

void UILib_BlockedArea::Grow(int32_t metres) {
    edit_.halfSide += metres;
    ShowArea();
}

int UILib_BlockedArea::ShowArea() {
    int32_t dx = 0, dy = 0;
    // Both conversions take the centre's latitude, because a degree of longitude covers fewer
    // metres away from the equator. dx and dy can thus differ although both stand for the same
    // distance.
    VKL_Fenrik_MetersToLatitude(&dy, edit_.halfSide, edit_.centreY);
    VKL_Fenrik_MetersToLongitude(&dx, edit_.halfSide, edit_.centreY);
    edit_.left = edit_.centreX - dx;
    edit_.bottom = edit_.centreY - dy;
    edit_.right = edit_.centreX + dx;
    edit_.top = edit_.centreY + dy;
    const int32_t rect[4] = {edit_.left, edit_.bottom, edit_.right, edit_.top};
    if (PIF_VIEW_ShowAreaRect(rect) != 0) {
        CheckFailed(__LINE__);
        return -1;
    }
    return 0;
}

int UILib_BlockedArea::HideArea() {
    if (PIF_VIEW_HideAreaRect() != 0) {
        CheckFailed(__LINE__);
        return -1;
    }
    return 0;
}

int UILib_BlockedArea::AddArea() {
    // These values replace whatever the edit record held. The corners are stored as the last
    // ShowArea left them, so it must have run since the centre or half side last changed.
    edit_.marker0 = 1;
    edit_.marker4 = 0;
    edit_.byte172 = 127;
    uint32_t value = 0;
    if (PIF_BlockedArea_Add(Entry(&edit_), &value) != 0) {
        CheckFailed(__LINE__);
        return -1;
    }
    return 0;
}

int UILib_BlockedArea::SaveEdit() { return UpdateArea(current_, edit_); }

int UILib_BlockedArea::UpdateArea(int32_t index, const BlockedAreaRecord& record) {
    // A negative index, as SaveEdit passes on when nothing is selected, is refused before the
    // cast.
    if (index < 0 || PIF_BlockedArea_Update(static_cast<uint32_t>(index), Entry(&record)) != 0) {
        CheckFailed(__LINE__);
        return -1;
    }
    return 0;
}
