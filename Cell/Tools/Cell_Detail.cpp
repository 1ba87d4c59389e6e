/*
 * Presents one place and passes it on to the screens that keep or use it. OnCreate fills Item from
 * the map's browse item or from the current library entry, draws the QR picture from it and
 * fetches the two libraries the buttons need, so later methods use those pointers unchecked.
 * SetTexts writes the fixed captions and ends in ShowPlace, which writes the place's own values.
 * Save buttons run through Save to OpenEditor, which leaves the place and the kind of save in
 * shared state and pushes the editor; the new entry is not written here.
 */
#include "Cell/Tools/Cell_Detail.h"

#include <cstring>
#include <string>

#include "Cell/Base/SharingCode.h"
#include "Cell/Tools/ToolControls.h"
#include "Cell/UICheck.h"
#include "Form/Components/UIComponent.h"
#include "Form/Components/BirdViewPanel.h"
#include "Lib/QrEncoder.h"
#include "Lib/UILib_AddrBook.h"
#include "Lib/UILib_BlockedArea.h"
#include "Lib/UILib_Common.h"
#include "Lib/UILib_Route.h"
#include "Lib/UILib_SearchMgr.h"
#include "Lib/UILib_Status.h"
#include "Lib/UILib_View.h"
#include "platform/vkl/VKL.h"

namespace {

constexpr const char* kSource = "..\\Cell\\Cell_Detail";
constexpr uint32_t kClick = 0x4a801;
constexpr uint32_t kQr = 0x47000000, kGoToMap = 0x47000005, kReturn = 0x47000006;
constexpr uint32_t kSaveEntry = 0x47000007, kSaveHome = 0x47000008, kSaveQuick3 = 0x4700000C;
constexpr uint32_t kBlockArea = 0x4700000D, kStartPosition = 0x4700000E;
constexpr uint32_t kName = 0x47000010, kAddress = 0x47000011, kTelephone = 0x47000012, kMapCode = 0x47000013;
constexpr int32_t kAddrBookLibrary = 4, kBlockedLibrary = 14, kMaxBlockedAreas = 10;
constexpr int32_t kEditorCell = 50, kMapBrowseCell = 3, kBlockBrowseMode = 8;

const char kUnnamed[] = "\xce\xb4\xc3\xfc\xc3\xfb";                                      // "未命名"

// Encodes the position anew on each call, so the code on the page and the one in the QR text agree
// as long as Item's position is unchanged.
UIString MapCodeOf(const UIListItem& item) {
    UIString code;
    const VKL_MapPos position = {item.x, item.y};
    UILib_Common::Instance().EncodeLocationCode(code, &position);
    return code;
}

}  // namespace

int Cell_Detail::OnCreate(int32_t) {
    UILib_Status& status = UILib_Status::Instance();
    UILib_SearchMgr& libraries = UILib_SearchMgr::Instance();
    if (!status.ShowOnMap) {
        Item = UILib_View::Instance().GetBrowseItem();
        // Only a place from the map gets its address as a name. A library entry with an empty name
        // keeps it until Save fills in kUnnamed.
        if (Item.name.empty()) Item.name = Item.address;
    } else {
        SourceLibrary = libraries.GetLibrary(libraries.GetCurrentLibraryId());
        if (!SourceLibrary) {
            UICheckFailed(kSource, __LINE__);
            return -1;
        }
        SourceLibrary->GetItem(SourceLibrary->GetCurrentIndex(), &Item);
    }
    // Drawn once from the place as loaded; a name filled in later by Save does not reach the
    // picture. The pixels stay with this object until OnDestroy frees them.
    QrPixels = SharingCode::Picture(SharingCode::PlaceText(Item.name, MapCodeOf(Item), Item.address, Item.telephone),
                                    SharingCode::PLACE_VERSION, &QrWidth, &QrHeight);
    AddressBook = libraries.GetLibrary(kAddrBookLibrary);
    BlockedAreas = libraries.GetLibrary(kBlockedLibrary);
    if (!AddressBook || !BlockedAreas) {
        UICheckFailed(kSource, __LINE__);
        return -1;
    }
    status.DetailMode = 8;
    AttachForm(FORM);
    return 0;
}

int Cell_Detail::OnShow(int32_t) { return ShowPage(FORM); }

int Cell_Detail::OnHide(int32_t) { return HidePage(FORM); }

int Cell_Detail::OnDestroy(int32_t) {
    // Null means there is no picture. Clearing the pointer afterwards keeps a second call from
    // freeing the pixels twice.
    if (QrPixels) QrEncoder::Instance().FreePixels(QrPixels);
    QrPixels = nullptr;
    DetachForm(FORM);
    return 0;
}

void Cell_Detail::SetTexts() {
    ToolControls::SetTextId(this, kGoToMap, 48);
    ToolControls::SetTextId(this, kReturn, 47);
    // Six save buttons with consecutive ids and captions: i = 5 gives 0x4700000C, quick point 3,
    // with text 446.
    for (uint32_t i = 0; i < 6; ++i) ToolControls::SetTextId(this, kSaveEntry + i, 441 + static_cast<int32_t>(i));
    ToolControls::SetTextId(this, kBlockArea, 447);
    ToolControls::SetTextId(this, kStartPosition, 448);
    ToolControls::SetTextId(this, 0x47000014, 434);
    ToolControls::SetTextId(this, 0x47000015, 435);
    ToolControls::SetTextId(this, 0x47000016, 436);
    ToolControls::SetTextId(this, 0x47000017, 440);
    ToolControls::SetTextId(this, 0x47000018, 431);
    ShowPlace();
}

void Cell_Detail::ShowPlace() {
    ToolControls::SetText(this, kName, Item.name);
    ToolControls::SetText(this, kAddress, Item.address);
    ToolControls::SetText(this, kTelephone, Item.telephone);
    ToolControls::SetText(this, kMapCode, MapCodeOf(Item));
    ToolControls::SetPressable(this, kStartPosition, !UILib_Route::Instance().IsSimulatorLoop());
    UILib_BlockedArea* areas = static_cast<UILib_BlockedArea*>(BlockedAreas);
    // With 9 areas stored the button still works, with 10 it does not. It is also off while the
    // pick that BlockArea starts is pending.
    ToolControls::SetPressable(this, kBlockArea,
                               UILib_Status::Instance().PickForBlockedArea == 0 && areas->GetCount() < kMaxBlockedAreas);
    UIComponent* c = ToolControls::Find(this, kQr);
    if (BirdViewPanel* panel = c ? c->AsBirdViewPanel() : nullptr) {
        if (QrPixels) panel->SetImage(QrWidth, QrHeight, 32, QrPixels, 1);
    }
}

int Cell_Detail::OnEvent(uint32_t id, uint32_t param1, uint32_t param2) {
    if (id == kClick) {
        if (param1 == kGoToMap) return ReturnToMap(), 0;
        if (param1 == kReturn) return OnBack(id, param1, param2), 0;
        if (param1 == kSaveEntry) return Save(1);
        if (param1 >= kSaveHome && param1 <= kSaveQuick3) {
            // Slots count from the home button, kinds from the address-book entry, which is kind
            // 1. Quick point 3 gives 0x4700000C - 0x47000008 = slot 4 and kind 6. The slot is kept
            // for OnMessageConfirm.
            SaveSlot = param1 - kSaveHome;
            return Save(SaveSlot + 2);
        }
        if (param1 == kBlockArea) return BlockArea();
        if (param1 == kStartPosition) return MakeStartPosition();
    }
    return CellNavi::OnEvent(id, param1, param2) == 0 ? 0 : 1;
}

int Cell_Detail::Save(uint32_t kind) {
    if (Item.name.empty()) Item.name = kUnnamed;
    return OpenEditor(kind);
}

int Cell_Detail::OpenEditor(uint32_t kind) {
    UILib_Status& status = UILib_Status::Instance();
    // Set before the push so that they are ready when Cell_DetailEdit is created: it reads
    // DetailEditState to tell this path from a list, DetailAction as its save kind, and the
    // address book's edit item as its place.
    status.EditMode = 1;
    status.DetailAction = static_cast<int32_t>(kind);
    status.DetailEditState = 1;
    static_cast<UILib_AddrBook*>(AddressBook)->SetEditItem(Item);
    PushCell(kEditorCell);
    return 0;
}

int Cell_Detail::OnMessageConfirm(uint32_t id, uint32_t param1, uint32_t param2) {
    const uint8_t tag = GetMessageTag(MSG_CHANNEL_QUESTION);
    if (tag != REPLACE_HOME_TAG && tag != REPLACE_OFFICE_TAG && tag != REPLACE_QUICK_TAG)
        return CellNavi::OnMessageConfirm(id, param1, param2);
    CloseMessage(MSG_CHANNEL_QUESTION, 0);
    if (Item.name.empty()) Item.name = kUnnamed;
    UILib_AddrBook* book = static_cast<UILib_AddrBook*>(AddressBook);
    // Frees the chosen slot, then opens the editor for the same kind. Quick point 0 is the office,
    // so slot 3 deletes quick point 2 and opens kind 5, which the editor maps back to quick point
    // 5 - 3 = 2.
    if (SaveSlot == 0) {
        book->DeleteHome();
    } else if (SaveSlot == 1) {
        book->DeleteQuickPoint0();
    } else {
        book->DeleteQuickPoint(static_cast<int32_t>(SaveSlot) - 1);
    }
    return OpenEditor(SaveSlot + 2);
}

int Cell_Detail::BlockArea() {
    UILib_Status& status = UILib_Status::Instance();
    status.MapBrowseReturn = 1;
    status.PickForBlockedArea = 1;
    UILib_View::Instance().SetBrowseMode(kBlockBrowseMode);
    PushCell(kMapBrowseCell);
    return 0;
}

int Cell_Detail::MakeStartPosition() {
    // Only the position comes from the place; the direction is the one the map view has now.
    const int16_t direction = UILib_View::Instance().GetDirection();
    const VKL_MapPos position = {Item.x, Item.y};
    UILib_Route::Instance().SetCarPosition(&position, direction);
    return 0;
}
