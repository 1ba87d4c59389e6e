/*
 * Shows where the vehicle is, as text and as a QR code, beside the emergency numbers, and starts
 * searches for help nearby. OnCreate fetches the category library and builds the place text and
 * the code; OnShow fills the library, and SetTexts puts everything on the form. A click then reads
 * a category from that filled list, stores it with a search centre in the shared state and pushes
 * the list cell. The QR pixels belong to this screen until FreeQr returns them to the encoder.
 */
#include "Cell/Tools/Cell_SuccorTraffic.h"

#include <cstring>

#include "Cell/Base/SharingCode.h"
#include "Cell/Tools/ToolControls.h"
#include "Cell/UICheck.h"
#include "Form/Components/BirdViewPanel.h"
#include "Lib/QrEncoder.h"
#include "Lib/UILib_CateMenu.h"
#include "Lib/UILib_Common.h"
#include "Lib/UILib_Route.h"
#include "Lib/UILib_SearchMgr.h"
#include "Lib/UILib_Status.h"
#include "Lib/UILib_View.h"
#include "Lib/UIText.h"
#include "Source/TGProxy/MMProxy/RMProxy.h"

namespace {
constexpr uint32_t kClick = 0x4a801;
constexpr uint32_t kQr = 0x6e000000, kMapCode = 0x6e000001, kPlace = 0x6e000002, kLocationHead = 0x6e000003,
                   kSpeedway = 0x6e000008, kFire = 0x6e000009, kFirstAid = 0x6e00000a, kAlarm = 0x6e00000b,
                   kLocatedAt = 0x6e00000c, kGoToMap = 0x6e00000d, kReturn = 0x6e00000e, kPolice = 0x6e00000f,
                   kHospital = 0x6e000010, kDealers = 0x6e000011, kRepair = 0x6e000012, kHeading = 0x6e000013;

// The record is zeroed first, so the position is (0, 0) if the route library fills in nothing. Its
// x is the longitude and its y the latitude.
VKL_MapPos VehiclePosition() {
    CurrentRoadInfo road;
    std::memset(&road, 0, sizeof road);
    UILib_Route::Instance().GetCurrentRoadInfo(&road);
    return VKL_MapPos{road.x, road.y};
}

UIString MapCodeOf(const VKL_MapPos& at) {
    UIString code;
    UILib_Common::Instance().EncodeLocationCode(code, &at);
    return code;
}

UIString TextWith(int32_t textId, const char* tail) {
    UIString text;
    UIText::GetText(text, textId);
    text.append(tail);
    return text;
}
}  // namespace

Cell_SuccorTraffic::~Cell_SuccorTraffic() { FreeQr(); }

// Clearing the pointer lets this run repeatedly: after OnDestroy has freed the pixels, the
// destructor finds nothing left to free.
void Cell_SuccorTraffic::FreeQr() {
    if (qrPixels) QrEncoder::Instance().FreePixels(qrPixels);
    qrPixels = nullptr;
    qrWidth = qrHeight = 0;
}

int Cell_SuccorTraffic::OnCreate(int32_t) {
    library = static_cast<UILib_CateMenu*>(UILib_SearchMgr::Instance().GetLibrary(5));
    // Failing here returns before the form is attached. The library pointer stays null, which
    // OnShow and SearchNearby check for.
    if (!library) {
        UICheckFailed("..\\Cell\\Cell_SuccorTraffic", 55);
        return -1;
    }
    library->SetPager(0);
    library->SetPageSize(PAGE_SIZE);
    BuildPlace();
    AttachForm(FORM);
    return 0;
}

void Cell_SuccorTraffic::BuildPlace() {
    // The place text and the map code in the QR code come from this one reading, so they describe
    // the same point even if the vehicle is moving.
    const VKL_MapPos at = VehiclePosition();
    UIString road, place1, place2;
    UILib_Common::Instance().GetGuidanceTexts(&at, road, place1, place2);
    placeText = road;
    placeText.append(place1.c_str());
    placeText.append(UILib_View::Instance().GetCurrentRoadName().c_str());
    placeText.append(UILib_Route::Instance().GetGuidanceName17().c_str());
    UIString near;
    placeText.append(UIText::GetText(near, 729).c_str());
    qrText = SharingCode::LocationText(placeText, MapCodeOf(at));
    // The old pixels must go back before the pointer is overwritten, or they would be lost.
    FreeQr();
    qrPixels = SharingCode::Picture(qrText, SharingCode::PLACE_VERSION, &qrWidth, &qrHeight);
}

int Cell_SuccorTraffic::OnShow(int32_t) {
    if (!IsVisible()) return 0;
    UILib_View::Instance().ChangeViewMode(0);
    UILib_Common& common = UILib_Common::Instance();
    common.NearbySource = 1;
    if (library) {
        library->SetPageSize(PAGE_SIZE);
        // The condition is set before ResetAndFill, so that the list is filled under it.
        // SearchNearby depends on this fill for its indices.
        library->SetCodeCondition(0, 0, 1u << 16);
        library->ResetAndFill();
    }
    // The flag outlives OnHide, so it is still 1 when SearchNearby pushes its list. OnDestroy and
    // OpenDealers clear it, and showing the screen again sets it again.
    common.TrafficSuccor = 1;
    SetTexts();
    RefreshClock();
    ShowForm(FORM, 301, 1);
    return 0;
}

int Cell_SuccorTraffic::OnHide(int32_t) {
    if (IsVisible()) HideForm(FORM, 0);
    return 0;
}

int Cell_SuccorTraffic::OnDestroy(int32_t) {
    FreeQr();
    UILib_Common::Instance().TrafficSuccor = 0;
    DetachForm();
    return 0;
}

void Cell_SuccorTraffic::SetTexts() {
    const struct {
        uint32_t id;
        int32_t text;
    } texts[] = {{kHeading, 718}, {kLocationHead, 731}, {kPolice, 719}, {kHospital, 720}, {kDealers, 721},
                 {kRepair, 722},  {kReturn, 47},        {kGoToMap, 48}};
    for (const auto& t : texts) ToolControls::SetTextId(this, t.id, t.text);
    ToolControls::SetText(this, kAlarm, TextWith(723, "122"));
    ToolControls::SetText(this, kFirstAid, TextWith(724, "120"));
    ToolControls::SetText(this, kFire, TextWith(725, "119"));
    ToolControls::SetText(this, kSpeedway, TextWith(727, "96969"));
    RefreshPlace();
}

void Cell_SuccorTraffic::RefreshPlace() {
    const VKL_MapPos at = VehiclePosition();
    ToolControls::SetTextId(this, kLocatedAt, 728);
    ToolControls::SetText(this, kPlace, placeText);
    // The map code is encoded from the position read just now, while placeText is what BuildPlace
    // composed.
    ToolControls::SetText(this, kMapCode, TextWith(730, MapCodeOf(at).c_str()));
    ToolControls::SetPressable(this, kDealers, UILib_Common::Instance().DealerMenuCount > 0);
    UIComponent* c = ToolControls::Find(this, kQr);
    if (BirdViewPanel* panel = c ? c->AsBirdViewPanel() : nullptr) {
        // Without pixels the panel is left as it is.
        if (qrPixels) panel->SetImage(qrWidth, qrHeight, 32, qrPixels, 1);
    }
}

// The index is a position in the filled category list, not a category code; the code is read from
// the entry. The indices used here, 8, 7 and 3, all lie within the page of 11.
int Cell_SuccorTraffic::SearchNearby(int32_t index) {
    if (!library) return 0;
    CateMenuEntry entry;
    // Zeroing gives an entry that is not filled in the code 0 and an empty name. The last byte of
    // the name is set to 0 below, so that building the string stops inside the field.
    std::memset(&entry, 0, sizeof entry);
    library->GetItem(&entry, index);
    entry.name[sizeof entry.name - 1] = 0;
    UILib_Common& common = UILib_Common::Instance();
    common.SearchCategory = entry.code;
    common.SetNearbyCategoryName(UIString(entry.name));
    UILib_View& view = UILib_View::Instance();
    const UIListItem& browse = view.GetBrowseItem();
    int32_t x = browse.x, y = browse.y;
    // Without a remembered point with both coordinates, the search is around the vehicle.
    if (x == 0 || y == 0) {
        const VKL_MapPos at = VehiclePosition();
        x = at.longitude, y = at.latitude;
    }
    view.SetNearbyCentre(x, y);
    return PushCell(NEARBY_LIST), 0;
}

int Cell_SuccorTraffic::OpenDealers() {
    UILib_Status::Instance().SearchMode = 16;
    // The dealer list is opened with the succor flag off, unlike the nearby list.
    UILib_Common::Instance().TrafficSuccor = 0;
    return PushCell(DEALER_LIST), 0;
}

int Cell_SuccorTraffic::OnEvent(uint32_t id, uint32_t param1, uint32_t param2) {
    if (id == kClick) {
        switch (param1) {
        case kPolice: return SearchNearby(POLICE);
        case kHospital: return SearchNearby(HOSPITAL);
        case kRepair: return SearchNearby(CAR_REPAIR);
        case kDealers: return OpenDealers();
        case kReturn: return OnBack(id, param1, param2);
        case kGoToMap: return ReturnToMap();
        default: break;
        }
    }
    // Clicks on other controls and all other events go to the base class, whose result is reduced
    // to 0 or 1.
    return CellNavi::OnEvent(id, param1, param2) != 0 ? 1 : 0;
}
