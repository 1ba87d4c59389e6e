/*
 * Shows the record at the search library's current index, with a description and picture that are
 * read separately. OnCreate copies the record into Item, reads both extras into zeroed transient
 * buffers and decodes the picture into Pixels; SetTexts then fills the form from these members.
 * OnEvent sends the buttons to RouteTo, StartFrom, KeepInAddressBook and OpenMap, which work on
 * Item and are reached only after HasPosition has accepted its coordinates. FreeExtras releases
 * the buffers, after a failed read as well as in OnDestroy.
 */
#include "Cell/Tools/Cell_DetailUpgrade.h"

#include <cstring>

#include "Cell/Navi/RouteCalc_Keep.h"
#include "Cell/Tools/ToolControls.h"
#include "Cell/UICheck.h"
#include "Cell/UIFW.h"
#include "Form/Components/BirdViewPanel.h"
#include "Form/Components/UIComponent.h"
#include "Lib/UILib_AddrBook.h"
#include "Lib/UILib_Common.h"
#include "Lib/UILib_Route.h"
#include "Lib/UILib_SearchDealer.h"
#include "Lib/UILib_SearchMgr.h"
#include "Lib/UILib_Status.h"
#include "Lib/UILib_View.h"
#include "platform/vkl/VKL.h"
#include "platform/vkl/VKL_Picture.h"

namespace {

constexpr const char* kSource = "..\\Cell\\Cell_DetailUpgrade";
constexpr uint32_t kClick = 0x4a801;
constexpr int32_t kDealerLibrary = 15, kAddrBookLibrary = 4, kMapBrowseCell = 3;
constexpr int32_t kMaxEntries = 200;
constexpr uint32_t kTextFull = 315, kTextExists = 314, kTextKept = 313;
const char kUnnamed[] = "\xce\xb4\xc3\xfc\xc3\xfb";   // "未命名"

// Gives null when the allocation fails, so each caller tests the result before using it.
void* Zeroed(size_t size) {
    void* p = VKL_Trans_Malloc(UIFW_GetTransientAllocator(), size);
    if (p) std::memset(p, 0, size);
    return p;
}

}  // namespace

int Cell_DetailUpgrade::OnCreate(int32_t) {
    UILib_SearchMgr& libraries = UILib_SearchMgr::Instance();
    Library = libraries.GetLibrary(kDealerLibrary);
    if (!Library) {
        UICheckFailed(kSource, __LINE__);
        return -1;
    }
    ListLibrary = Library;
    const int32_t index = Library->GetCurrentIndex();
    Library->GetItem(index, &Item);
    // The second and fourth words are the lengths that decide what gets allocated; the first and
    // third are handed on unchanged to ForwardSearchCall.
    uint32_t words[4] = {};
    static_cast<UILib_SearchDealer*>(Library)->GetRecordTail(index, words);
    const uint32_t descriptionLength = words[1], pictureLength = words[3];
    // The read is told only descriptionLength, so the extra zeroed byte ends the string: a length
    // of 20 allocates 21 bytes. A length of 0 leaves the pointer null, which SetTexts shows as
    // empty text.
    if (descriptionLength && !(Description = static_cast<char*>(Zeroed(static_cast<size_t>(descriptionLength) + 1)))) {
        UICheckFailed(kSource, __LINE__);
        return -1;
    }
    if (pictureLength && !(PictureData = static_cast<uint8_t*>(Zeroed(pictureLength)))) {
        UICheckFailed(kSource, __LINE__);
        return -1;
    }
    if (descriptionLength || pictureLength) {
        // Both extras come from this one call, so a failure drops both; a part with length 0 is
        // passed as a null address.
        if (Library->ForwardSearchCall(words[0], descriptionLength, words[2], pictureLength,
                                       reinterpret_cast<uintptr_t>(Description),
                                       reinterpret_cast<uintptr_t>(PictureData)) != 0) {
            // Nothing read: the page shows the record without them.
            FreeExtras();
        } else if (PictureData) {
            // The buffer has a fixed size because the dimensions are known only after decoding. At
            // four bytes a pixel, 300 by 300 takes 360000 bytes and fits, while 310 by 310 would
            // need 384400.
            if (!(Pixels = static_cast<uint8_t*>(Zeroed(PIXEL_BUFFER)))) {
                UICheckFailed(kSource, __LINE__);
                return -1;
            }
            // A picture the buffer cannot hold, or a damaged one, is not shown.
            if (VKL_Fenrik_DecodePicture(PictureData, pictureLength, Pixels, PIXEL_BUFFER, &PictureFormat,
                                         &PictureWidth, &PictureHeight) != 0) {
                // HasPicture looks only at the width, so clearing the size is what hides the
                // picture. Pixels itself stays allocated until FreeExtras.
                PictureFormat = 0;
                PictureWidth = PictureHeight = 0;
            }
        }
    }
    AddressBook = libraries.GetLibrary(kAddrBookLibrary);
    if (!AddressBook) {
        UICheckFailed(kSource, __LINE__);
        return -1;
    }
    AttachForm(FORM);
    return 0;
}

int Cell_DetailUpgrade::OnShow(int32_t) { return ShowPage(FORM); }

int Cell_DetailUpgrade::OnHide(int32_t) { return HidePage(FORM); }

// Can be called repeatedly, since the pointers are cleared after the release. The size is cleared
// with them, so HasPicture cannot report a picture whose pixels are gone.
void Cell_DetailUpgrade::FreeExtras() {
    VKL_Allocator allocator = UIFW_GetTransientAllocator();
    if (Description) VKL_Trans_Free(allocator, Description);
    if (PictureData) VKL_Trans_Free(allocator, PictureData);
    if (Pixels) VKL_Trans_Free(allocator, Pixels);
    Description = nullptr;
    PictureData = nullptr;
    Pixels = nullptr;
    PictureFormat = 0;
    PictureWidth = PictureHeight = 0;
}

int Cell_DetailUpgrade::OnDestroy(int32_t) {
    FreeExtras();
    DetachForm(FORM);
    return 0;
}

void Cell_DetailUpgrade::SetTexts() {
    ToolControls::SetTextId(this, 0x68000009, 434);
    ToolControls::SetTextId(this, 0x6800000C, 435);
    ToolControls::SetTextId(this, 0x6800000D, 436);
    ToolControls::SetTextId(this, 0x6800000E, 470);
    ToolControls::SetTextId(this, DESTINATION, 513);
    ToolControls::SetTextId(this, START, 515);
    ToolControls::SetTextId(this, ADDRESS_BOOK, 441);
    ToolControls::SetTextId(this, OPEN_MAP, 471);
    ToolControls::SetTextId(this, RETURN, 47);
    ToolControls::SetTextId(this, GO_TO_MAP, 48);
    ToolControls::SetText(this, NAME, Item.name);
    ToolControls::SetText(this, ADDRESS, Item.address);
    ToolControls::SetText(this, TELEPHONE, Item.telephone);
    UIString code;
    const VKL_MapPos position = {Item.x, Item.y};
    UILib_Common::Instance().EncodeLocationCode(code, &position);
    ToolControls::SetText(this, MAP_CODE, code);
    ToolControls::SetText(this, DESCRIPTION, UIString(Description ? Description : ""));
    ToolControls::SetVisible(this, PICTURE, HasPicture());
    UIComponent* c = ToolControls::Find(this, PICTURE);
    // The image is set only when the control exists, is a bird-view panel and a picture was
    // decoded. The format is multiplied by 8 for the panel, so a format of 3 is passed as 24.
    if (BirdViewPanel* panel = c ? c->AsBirdViewPanel() : nullptr) {
        if (HasPicture()) panel->SetImage(PictureWidth, PictureHeight, 8 * PictureFormat, Pixels, 1);
    }
    // Evaluated only when the texts are set; a change in guidance shows on the button at the next
    // SetTexts.
    ToolControls::SetPressable(this, START, !UILib_Route::Instance().IsGuiding());
}

int Cell_DetailUpgrade::OnEvent(uint32_t id, uint32_t param1, uint32_t param2) {
    if (id == kClick) {
        switch (param1) {
        // Without a position the click is still consumed with 0 and does not reach the base class.
        case DESTINATION: return HasPosition() ? RouteTo() : 0;
        case START: return HasPosition() ? StartFrom() : 0;
        case ADDRESS_BOOK: return HasPosition() ? KeepInAddressBook() : 0;
        case OPEN_MAP: return HasPosition() ? OpenMap() : 0;
        case RETURN: return OnBack(id, param1, param2), 0;
        case GO_TO_MAP: return ReturnToMap(), 0;
        default: break;
        }
    }
    return CellNavi::OnEvent(id, param1, param2) == 0 ? 0 : 1;
}

bool Cell_DetailUpgrade::HasPosition() {
    // Both coordinates must be at least 1, so a zero or negative value on either axis blocks the
    // action and is reported.
    if (Item.x >= 1 && Item.y >= 1) return true;
    UICheckFailed(kSource, __LINE__);
    return false;
}

int Cell_DetailUpgrade::RouteTo() {
    // A zero x2 or y2 counts as not set and is replaced by x or y, so the route call gets a usable
    // second point.
    RouteCalc_RouteToPlace(this, Item.name.c_str(), Item.address.c_str(), Item.kindCode, Item.x, Item.y,
                           Item.x2 ? Item.x2 : Item.x, Item.y2 ? Item.y2 : Item.y, 2);
    return 0;
}

int Cell_DetailUpgrade::StartFrom() {
    UIPointRec point;
    // Clears the fields that are not filled below, so they reach the route as zero.
    std::memset(&point, 0, sizeof point);
    UILib_Common::StrCopy(point.name, Item.name.c_str(), sizeof point.name);
    UILib_Common::StrCopy(point.name2, Item.address.c_str(), sizeof point.name2);
    point.kind = Item.kindCode;
    point.x = Item.x;
    point.y = Item.y;
    point.roadX = Item.x2 ? Item.x2 : Item.x;
    point.roadY = Item.y2 ? Item.y2 : Item.y;
    UILib_Route& route = UILib_Route::Instance();
    // Guidance is stopped before the start point is replaced.
    route.StopGuide();
    route.SetStartPoint(&point);
    return 0;
}

int Cell_DetailUpgrade::KeepInAddressBook() {
    UILib_AddrBook* book = static_cast<UILib_AddrBook*>(AddressBook);
    // The limit is tested before the duplicate search, so at 200 entries even a place already in
    // the book gets the full notice. At 199 a new place can still be added.
    if (book->GetCount() >= kMaxEntries) return ShowMessage(MSG_CHANNEL_NOTICE, kTextFull, MSG_NO_TAG), 0;
    // The substitute is written into Item itself, so the search, the stored entry and the notice
    // all use the same name.
    if (Item.name.empty()) Item.name = kUnnamed;
    MessageParts parts(2);
    parts[0].text = Item.name;
    if (book->FindEntry(Item)) {
        parts[1].textId = kTextExists;
    } else {
        book->AddEntry(Item, nullptr);
        parts[1].textId = kTextKept;
    }
    ShowMessageParts(MSG_CHANNEL_NOTICE, parts, MSG_NO_TAG);
    return 0;
}

int Cell_DetailUpgrade::OpenMap() {
    UILib_Status& status = UILib_Status::Instance();
    // The flags and the browse point are set before PushCell, so they are in place when the map
    // cell opens. Cell_Detail_Power reads ShowOnMap too: when it is set, that page takes its
    // station from the current search library instead of the browse item.
    status.ShowOnMap = 1;   // the detail came from a list
    UILib_View& view = UILib_View::Instance();
    view.SetBrowsePoint(Item);
    status.BrowseFromList = 1;   // a point handed to map browsing
    view.SetBrowseMode(1);
    PushCell(kMapBrowseCell);
    return 0;
}
