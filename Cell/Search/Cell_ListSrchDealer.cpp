#include "Cell/Search/Cell_ListSrchDealer.h"

#include "Cell/Navi/RouteRoads.h"
#include "Cell/Search/ListPages.h"
#include "Cell/UICheck.h"
#include "Form/Components/Form.h"
#include "Form/Components/MultiTextButton.h"
#include "Lib/PlaceRecord.h"
#include "Lib/UILib_Common.h"
#include "Lib/UILib_DealerMenu.h"
#include "Lib/UILib_SearchDealer.h"
#include "Lib/UILib_SearchMgr.h"
#include "Lib/UILib_Status.h"
#include "Lib/UILib_View.h"
#include "Lib/UIText.h"

namespace {

constexpr const char* kSource = "..\\Cell\\Cell_ListSrchDealer";
constexpr uint32_t kClick = 0x4a801;
constexpr int32_t kDealerLibrary = 15, kMenuLibrary = 16, kSearchModeDealer = 16;
constexpr int32_t kRowImage = 388, kPointDetail = 75, kBrandPicker = 10;
constexpr uint32_t kTextSearching = 17;

UIString TextOf(int32_t id) {
    UIString t;
    return UIText::GetText(t, id);
}

}  // namespace

UIComponent* Cell_ListSrchDealer::Control(uint32_t id) {
    Form* f = GetForm(FORM);
    return f ? f->FindChild(id) : nullptr;
}

void Cell_ListSrchDealer::SetText(uint32_t id, const UIString& text) { RouteRoads_SetText(GetForm(FORM), id, text); }

int Cell_ListSrchDealer::OnCreate(int32_t) {
    UILib_SearchMgr& mgr = UILib_SearchMgr::Instance();
    UILib_Common& common = UILib_Common::Instance();
    MenuLibrary = static_cast<UILib_DealerMenu*>(mgr.GetLibrary(kMenuLibrary));
    DealerLibrary = static_cast<UILib_SearchDealer*>(mgr.GetLibrary(kDealerLibrary));
    if (!MenuLibrary || !DealerLibrary) {
        UICheckFailed(kSource, 60);
        return -1;
    }
    MenuLibrary->SetPager(0);
    MenuLibrary->SetPageSize(MENU_ROWS);
    const int32_t id = GetID();
    if (id == 37 || id == 40) {
        const bool hotels = id == 40;
        MenuLibrary->SetLevel(hotels ? UILib_DealerMenu::LEVEL_SECOND : UILib_DealerMenu::LEVEL_FIRST);
        ConditionKind = hotels ? 2 : 0;
        MenuLibrary->ResetAndFill();
        MenuCount = MenuLibrary->GetTotal();
        const uint16_t kept = hotels ? common.GetHotelBrandCode() : common.GetDealerCode();
        UIString name;
        uint16_t code = kept;
        if (kept == 0xFFFF) {
            // Nothing chosen yet: the menu's first brand, remembered for the next screens.
            DealerMenuEntry first = {};
            if (MenuCount > 0) {
                if (hotels) {
                    MenuLibrary->GetSubItem(&first, 0);
                } else {
                    MenuLibrary->GetItem(&first, 0);
                }
                code = first.code;
                name = first.name;
            }
            if (hotels) {
                common.SetHotelBrandCode(code);
                common.SetHotelBrandName(name);
            } else {
                common.SetDealerCode(code);
                common.SetDealerName(name);
            }
        } else {
            name = hotels ? common.GetHotelBrandName() : common.GetDealerName();
        }
        if (hotels) {
            HotelBrandCode = code;
            HotelBrandName = name;
        } else {
            BrandCode = code;
            BrandName = name;
        }
    } else if (id == 38) {
        ConditionKind = 1;
        BrandCode = MenuLibrary->GetLevel0Code();
    } else if (id == 39) {
        BrandCode = MenuLibrary->GetLevel1Code();
    }
    DealerLibrary->SetPageSize(ROWS);
    DealerLibrary->SetPager(0);
    Library = DealerLibrary;
    LibraryId = kDealerLibrary;
    AttachForm(FORM);
    if (UIComponent* b = Control(BRAND)) b->SetVisible((id == 37 || id == 40) && MenuCount > 1 ? 1 : 0, 2);
    return 0;
}

void Cell_ListSrchDealer::ShowAreaButtons() {
    UIString name;
    UILib_Common::Instance().GetAreaNameOf(name, static_cast<uint32_t>(UILib_Common::Instance().GetCurrentAreaCode()));
    SetText(AREA, name);
    if (UIComponent* c = Control(RECENT_AREAS)) c->SetPressable(UILib_SearchBase::GetStateCodeCount() > 0 ? 1 : 0, 1);
}

int Cell_ListSrchDealer::OnShow(int32_t) {
    if (!Visible) return 0;
    UILib_View::Instance().ChangeViewMode(0);
    UILib_Common& common = UILib_Common::Instance();
    const int32_t area = common.GetCurrentAreaCode();
    if (GetID() == 37) {
        BrandCode = common.GetDealerCode();
        BrandName = common.GetDealerName();
        SetText(BRAND, BrandName);
    } else if (GetID() == 40) {
        HotelBrandCode = common.GetHotelBrandCode();
        HotelBrandName = common.GetHotelBrandName();
        SetText(BRAND, HotelBrandName);
    }
    ShowAreaButtons();
    SetTexts();
    const bool stale = (ReloadFlag && (CellBrand() != ConditionCode || area != ConditionArea)) ||
                       UILib_SearchMgr::Instance().GetCurrentLibraryId() != kDealerLibrary;
    if (stale) ShowEmpty();
    RefreshClock();
    ShowForm(FORM, 301, 1);
    if (stale) {
        ConditionArea = area;
        ConditionCode = CellBrand();
        Reload();
    }
    return 0;
}

int Cell_ListSrchDealer::OnHide(int32_t) {
    if (!Visible) return 0;
    HidePopup(0);
    HideForm(FORM, 0);
    return 0;
}

int Cell_ListSrchDealer::OnDestroy(int32_t) {
    DetachForm(FORM);
    return 0;
}

void Cell_ListSrchDealer::SetTexts() {
    SetText(GO_TO_MAP, TextOf(48));
    SetText(RETURN, TextOf(47));
    UIString heading, line;
    switch (GetID()) {
    case 37:
        heading = BrandName;
        heading.append(TextOf(262).c_str());
        if (MenuCount == 1) {
            line = TextOf(203);
            line.append(BrandName.c_str());
            line.append(TextOf(204).c_str());
        }
        break;
    case 38:
        heading = TextOf(263);
        line = TextOf(206);
        break;
    case 39:
        heading = TextOf(264);
        line = TextOf(207);
        break;
    case 40:
        heading = TextOf(742);
        break;
    default:
        break;
    }
    SetText(HEADING, heading);
    SetText(LINE, line);
}

void Cell_ListSrchDealer::Reload() {
    UILib_Status::Instance().SearchMode = kSearchModeDealer;
    UILib_SearchMgr::Instance().SetCurrentLibraryId(kDealerLibrary);
    DealerLibrary->SetCondition(ConditionKind, ConditionCode, static_cast<uint32_t>(ConditionArea), 0);
    if (DealerLibrary->ResetAndFill() != 0) {
        UICheckFailed(kSource, 214);
        return;
    }
    ShowMessage(MSG_CHANNEL_LASTING, kTextSearching, MSG_NO_TAG);
}

void Cell_ListSrchDealer::OnAreaSelected() {
    ConditionArea = UILib_Common::Instance().GetCurrentAreaCode();
    ShowAreaButtons();
}

void Cell_ListSrchDealer::FillPage() {
    PlaceRecord records[ROWS] = {};
    int32_t count = 0;
    DealerLibrary->GetPageItems(records, ROWS, &count);
    UILib_Common& common = UILib_Common::Instance();
    for (int32_t i = 0; i < ROWS; ++i) {
        UIComponent* c = Control(ROW_0 + static_cast<uint32_t>(i));
        MultiTextButton* row = c ? c->AsMultiTextButton() : nullptr;
        if (!row) {
            UICheckFailed(kSource, 245);
            continue;
        }
        const PlaceRecord& r = records[i];
        if (!r.name[0]) {
            ClearRow(row);
            continue;
        }
        row->SetText1(UIString(r.name), 1);
        row->SetPressable(1, 1);
        row->SetText5(UIString());
        UIString second;
        if (r.address[0]) {
            second = r.address;
        } else {
            common.GetAreaName(second, r.areaCode);
        }
        row->SetText2(second, 1);
        UIString phone;
        row->SetText3(FirstPhone(phone, r.telephone), 1);
        if (row->GetPicture() != kRowImage + i) {
            row->SetPicture(kRowImage + i);
            row->Invalidate(1);
        }
    }
    ListPages_Show(GetForm(FORM), DealerLibrary, {PAGE_UP, PAGE_DOWN, PAGE, PAGES});
}

void Cell_ListSrchDealer::ShowEmpty() { ListPages_Empty(this, GetForm(FORM), ROW_0, ROWS, {PAGE_UP, PAGE_DOWN, PAGE, PAGES}); }

int Cell_ListSrchDealer::OnEvent(uint32_t id, uint32_t p1, uint32_t p2) {
    if (id == kClick) {
        if (p1 >= ROW_0 && p1 < ROW_0 + ROWS) {
            const int32_t row = static_cast<int32_t>(p1 - ROW_0);
            if (UILib_Status::Instance().DataUpdateState) {   // rows open the point detail
                DealerLibrary->SetCurrentIndex(DealerLibrary->GetFirstIndex() + row);
                PushCell(kPointDetail);
                return 0;
            }
            return ShowItemOnMap(row);
        }
        switch (p1) {
        case PAGE_UP: return OnPageUpKey();
        case PAGE_DOWN: return OnPageDownKey();
        case AREA: return OpenSelectArea();
        case RECENT_AREAS: return ShowAreaPopup();
        case BRAND:
            ReloadFlag = 1;
            PushCell(kBrandPicker);
            return 0;
        case RETURN: return OnBack(id, p1, p2);
        case GO_TO_MAP: return ReturnToMap();
        default: break;
        }
    }
    return Cell_List::OnEvent(id, p1, p2) == 0 ? 0 : 1;
}
