/*
 * Walks a tree of areas through a paged library list and makes the chosen area the current one in
 * UILib_Common. OnCreate fetches the library, picks the starting level and reads the recent areas
 * and the vehicle's area, so it has to succeed before the other methods use them. A click changes
 * the level, the tab or the page, and Refresh then redraws the form from Level, LevelName,
 * RecentTab and the library's page. Picks from the lists and the vehicle buttons end in Choose,
 * which stores the code and leaves the screen.
 */
#include "Cell/Search/Cell_SelectArea.h"

#include <cstring>

#include "Cell/UICheck.h"
#include "Form/Components/Button.h"
#include "Form/Components/Form.h"
#include "Form/Components/Label.h"
#include "Lib/UILib_AddrMenu.h"
#include "Lib/UILib_Common.h"
#include "Lib/UILib_KeyBoard.h"
#include "Lib/UILib_SearchMgr.h"
#include "Lib/UILib_Status.h"
#include "Lib/UIText.h"

namespace {

constexpr uint32_t kClick = 0x4a801;
constexpr int32_t kAreaMenuLibrary = 1;
constexpr int32_t kTextCountry = 200, kTextPrevLevel = 196, kTextWholeProvince = 201, kTextWholeCity = 197;
constexpr int32_t kStyleEntry = 32, kStyleNavigation = 35;
constexpr int32_t kAreaSearchMode = 20;
// An area code holds the province in its top byte, the city in the next one and the district in
// the low 16 bits. 0x12345678 splits into 0x12000000, 0x00340000 and 0x5678.
constexpr uint32_t kProvinceMask = 0xFF000000u, kCityMask = 0x00FF0000u;

UIString TextOf(int32_t id) {
    UIString t;
    return UIText::GetText(t, id);
}

UILib_Common& Common() { return UILib_Common::Instance(); }

}  // namespace

// ---- Life cycle -----------------------------------------------------------------------------

int Cell_SelectArea::OnCreate(int32_t) {
    Library = static_cast<UILib_AddrMenu*>(UILib_SearchMgr::Instance().GetLibrary(kAreaMenuLibrary));
    if (!Library) {
        UI_CHECK_FAILED();
        return -1;
    }
    Library->SetPager(0);
    Library->SetPageSize(SA_ITEMS);
    LevelAreaCode = Common().GetCurrentAreaCode();
    // A municipality has no city level of its own here, so the screen opens on the provinces.
    // Otherwise it opens on the cities of the current area's province, with that province's name
    // on the level tab.
    if (UILib_Common::IsMunicipalityCode(LevelAreaCode)) {
        LevelName = TextOf(kTextCountry);
        LoadProvinces();
    } else {
        Common().GetAreaName(LevelName, static_cast<uint32_t>(LevelAreaCode) & kProvinceMask);
        LoadCities(LevelAreaCode);
    }
    LoadRecentAreas();
    RecentTab = 0;
    // The search service answers one word for the vehicle's area; the screen keeps it as
    // its province code, city part and district part.
    uint32_t car = 0;
    // An answer of 0 means success. On failure CarArea keeps its zeros, which the vehicle buttons
    // take as no area.
    if (Library->GetCarArea(&car) == 0) {
        CarArea[0] = car & kProvinceMask;
        CarArea[1] = car & kCityMask;
        CarArea[2] = car & 0x0000FFFFu;
    }
    AttachForm(SA_FORM);
    return 0;
}

int Cell_SelectArea::OnShow(int32_t) {
    if (!Visible) return 0;
    // The list and texts are filled before ShowForm, so the form does not come up with old
    // contents.
    Refresh();
    SetTexts();
    RefreshClock();
    ShowForm(SA_FORM, 301, 1);
    return 0;
}

int Cell_SelectArea::OnHide(int32_t) {
    if (!Visible) return 0;
    HideForm(SA_FORM, 0);
    return 0;
}

int Cell_SelectArea::OnDestroy(int32_t) {
    DetachForm(SA_FORM);
    // The value 29 means that no mode is saved. OnSearchByName saves the mode it replaces, and it
    // is put back here; resetting to 29 keeps a second call from restoring it again.
    if (SavedSearchMode != 29) {
        UILib_Status::Instance().SearchMode = SavedSearchMode;
        SavedSearchMode = 29;
    }
    return 0;
}

// The id may belong to a label or a button, and the text goes to whichever it is. A missing form
// or control is passed over.
void Cell_SelectArea::SetText(uint32_t id, const UIString& text) {
    Form* form = GetForm(SA_FORM);
    UIComponent* c = form ? form->FindChild(id) : nullptr;
    if (!c) return;
    if (Label* l = c->AsLabel()) l->SetText(text, 2);
    if (Button* b = c->AsButton()) b->SetText(text, 1);
}

void Cell_SelectArea::SetTexts() {
    SetText(SA_HEADING, TextOf(194));
    SetText(SA_CAR_LABEL, TextOf(198));
    SetText(SA_RECENT_TAB, TextOf(195));
    SetText(SA_BY_NAME, TextOf(199));
    SetText(SA_RETURN, TextOf(47));
    SetText(SA_GO_TO_MAP, TextOf(48));
}

// ---- Loading ------------------------------------------------------------------------------------

void Cell_SelectArea::Load(uint8_t level, int32_t pageSize, uint32_t a, uint32_t c) {
    // Level is set here alone, so it matches the list being loaded. Page size and condition must
    // be in place before ResetAndFill, which fills the list with them.
    Level = level;
    Library->SetPageSize(pageSize);
    Library->SetCondition(a, 0, c);
    Library->ResetAndFill();
}

// Provinces need no navigation entries, so all 16 buttons hold areas.
void Cell_SelectArea::LoadProvinces() { Load(0, SA_ITEMS, 4, 0); }

// Two of the 16 buttons are kept for navigation, which leaves 14 areas a page. A city or district
// code may be passed, because only its province byte is used: 0x12340000 loads the cities of
// 0x12000000.
void Cell_SelectArea::LoadCities(int32_t code) {
    Load(1, SA_ITEMS - 2, 0, static_cast<uint32_t>(code) & kProvinceMask);
    if (Library->GetTotal() > 0)
        Library->SetCurrentIndex(0);
    else
        UI_CHECK_FAILED();
}

// Here k counts from the start of the current page. With first index 14 and total 20, k = 5 is the
// last entry and k = 6 is refused. A refused index leaves the outputs untouched, so callers must
// initialise them; an entry with an empty name also returns false, but after the outputs are
// written.
bool Cell_SelectArea::PageItem(int32_t k, uint32_t* code, UIString* name, uint32_t* hasSubAreas) {
    AddrMenuEntry e;
    std::memset(&e, 0, sizeof e);
    if (k < 0 || Library->GetFirstIndex() + k >= Library->GetTotal()) return false;
    Library->GetItem(&e, k);
    e.name[sizeof e.name - 1] = 0;
    if (code) *code = e.areaCode;
    if (name) *name = e.name;
    if (hasSubAreas) *hasSubAreas = e.hasSubAreas;
    return e.name[0] != 0;
}

void Cell_SelectArea::LoadCitiesOfItem(int32_t k) {
    uint32_t code = 0;
    // The code has to be read before Load, which replaces the list that k points into.
    const bool found = PageItem(k, &code, nullptr, nullptr);
    Load(1, SA_ITEMS - 2, 0, code);
    if (!found || Library->GetTotal() <= 0)
        UI_CHECK_FAILED();
    else
        Library->SetCurrentIndex(0);
}

void Cell_SelectArea::LoadDistricts(int32_t k, bool municipality) {
    uint32_t code = 0;
    const bool found = PageItem(k, &code, nullptr, nullptr);
    // The first condition value is 0 for the districts of a municipality and 1 for those of a
    // city. The code was again taken from the old list before it is replaced.
    Load(2, SA_ITEMS - 2, municipality ? 0 : 1, code);
    if (!found || Library->GetTotal() <= 0)
        UI_CHECK_FAILED();
    else
        Library->SetCurrentIndex(0);
}

void Cell_SelectArea::LoadRecentAreas() {
    // The count is held within 0 to 16, the size of Recent.
    int32_t n = UILib_SearchBase::GetStateCodeCount();
    if (n > SA_RECENT_MAX) n = SA_RECENT_MAX;
    if (n < 0) n = 0;
    // An area the map has no name for (not on this map) would leave a hole: it is left out.
    RecentCount = 0;
    for (int32_t k = 0; k < n; ++k) {
        // The entry is written into the next free slot and counted only if it got a name, so a
        // nameless one is overwritten by the next. With three codes of which the second has no
        // name, the third lands in slot 1 and RecentCount is 2.
        RecentArea& entry = Recent[RecentCount];
        entry.code = static_cast<uint32_t>(UILib_SearchBase::GetStateCode(k));
        Common().GetAreaName(entry.name, entry.code);
        if (!entry.name.empty()) ++RecentCount;
    }
}

// ---- Display ------------------------------------------------------------------------------------

void Cell_SelectArea::Refresh() {
    if (RecentTab)
        UpdateRecentList();
    else
        UpdateLevelList();
    // Without a vehicle area (no position yet) the two buttons stay empty, and cannot be
    // pressed: an area code 0 would find nothing.
    UIString name;
    if (CarArea[0] != 0) Common().GetAreaNameOf(name, CarArea[0] | CarArea[1]);
    SetText(SA_CAR_CITY, name);
    // Emptied so that the city's name cannot end up on the district button.
    name = UIString();
    if (CarArea[0] != 0) Common().GetAreaNameOf(name, CarArea[0] | CarArea[1] | CarArea[2]);
    SetText(SA_CAR_DISTRICT, name);
    Form* form = GetForm(SA_FORM);
    if (!form) return;
    if (UIComponent* c = form->FindChild(SA_CAR_CITY)) c->SetPressable(HasCarCity() ? 1 : 0, 1);
    if (UIComponent* c = form->FindChild(SA_CAR_DISTRICT)) c->SetPressable(HasCarDistrict() ? 1 : 0, 1);
    if (UIComponent* c = form->FindChild(SA_RECENT_TAB)) c->SetSelected(RecentTab ? 1 : 0, 1);
    if (UIComponent* c = form->FindChild(SA_LEVEL_TAB)) c->SetSelected(RecentTab ? 0 : 1, 1);
    // The level tab shows its name on both tabs, so the user sees where a switch back leads.
    SetText(SA_LEVEL_TAB, LevelName);
}

// At level 0 the areas start at button 0. At the deeper levels buttons 0 and 1 go back and choose
// the whole area, and entry k of the page sits on button k + 2.
void Cell_SelectArea::UpdateLevelList() {
    Form* form = GetForm(SA_FORM);
    if (!form) return;
    auto button = [form](int32_t k) -> Button* {
        UIComponent* c = form->FindChild(SA_ITEM_0 + static_cast<uint32_t>(k));
        return c ? c->AsButton() : nullptr;
    };
    const int32_t lead = Level == 0 ? 0 : 2;
    // The first two buttons may still have the navigation style from a deeper level, so it is
    // taken off here.
    if (lead == 0) {
        for (int32_t k = 0; k < 2; ++k)
            if (Button* b = button(k)) b->SetTextStyles(kStyleEntry);
    } else {
        const int32_t texts[2] = {kTextPrevLevel, Level == 1 ? kTextWholeProvince : kTextWholeCity};
        for (int32_t k = 0; k < 2; ++k) {
            Button* b = button(k);
            if (!b) continue;
            b->SetTextStyles(kStyleNavigation);
            b->SetText(TextOf(texts[k]), 1);
            b->SetPressable(1, 1);
        }
    }
    // PageItem's result is not needed: past the end the name stays empty, and the button is then
    // blank and cannot be pressed. With lead 2 the last entry, k = 13, goes to button 15.
    for (int32_t k = 0; k < SA_ITEMS - lead; ++k) {
        Button* b = button(k + lead);
        if (!b) continue;
        UIString name;
        PageItem(k, nullptr, &name, nullptr);
        if (lead) b->SetTextStyles(kStyleEntry);
        b->SetText(name, 1);
        b->SetPressable(name.empty() ? 0 : 1, 1);
    }
    if (UIComponent* c = form->FindChild(SA_PREV_PAGE)) c->SetPressable(Library->CanPageBack() ? 1 : 0, 1);
    if (UIComponent* c = form->FindChild(SA_NEXT_PAGE)) c->SetPressable(Library->CanPageForward() ? 1 : 0, 1);
    UIString t;
    SetText(SA_PAGE, UILib_Common::FormatInt(t, Library->GetPage()));
    SetText(SA_PAGES, UILib_Common::FormatInt(t, Library->GetPageCount()));
}

// At most 16 recent areas fit on the 16 buttons, so there is one page and both page buttons are
// off.
void Cell_SelectArea::UpdateRecentList() {
    Form* form = GetForm(SA_FORM);
    if (!form) return;
    for (int32_t k = 0; k < SA_ITEMS; ++k) {
        UIComponent* c = form->FindChild(SA_ITEM_0 + static_cast<uint32_t>(k));
        Button* b = c ? c->AsButton() : nullptr;
        if (!b) continue;
        const UIString name = k < RecentCount ? Recent[k].name : UIString();
        // Only the first two buttons can carry the navigation style.
        if (k < 2) b->SetTextStyles(kStyleEntry);
        b->SetText(name, 1);
        b->SetPressable(name.empty() ? 0 : 1, 1);
    }
    if (UIComponent* c = form->FindChild(SA_PREV_PAGE)) c->SetPressable(0, 1);
    if (UIComponent* c = form->FindChild(SA_NEXT_PAGE)) c->SetPressable(0, 1);
    SetText(SA_PAGE, UIString("1"));
    SetText(SA_PAGES, UIString("1"));
}

// ---- Choices ------------------------------------------------------------------------------------

int Cell_SelectArea::Choose(int32_t code) {
    // The code is stored before the screen is left, so the screen underneath finds the new area
    // when it shows.
    Common().SetCurrentAreaCode(code);
    BackCell();
    return 0;
}

// The index is that of the button. What it means depends on the tab and the level, so the branches
// must match the layout drawn by UpdateLevelList and UpdateRecentList.
int Cell_SelectArea::OnListItem(int32_t k) {
    if (RecentTab) {
        if (k < 0 || k >= RecentCount) return 0;
        return Choose(static_cast<int32_t>(Recent[k].code));
    }
    uint32_t code = 0, sub = 0;
    UIString name;
    if (Level == 0) {
        if (!PageItem(k, &code, &name, nullptr)) return 0;
        LevelName = name;
        LevelAreaCode = static_cast<int32_t>(code);
        // A municipality goes from level 0 straight to level 2, other provinces go to their
        // cities. Both loaders read item k from the province list, which is therefore still loaded
        // at this point.
        if (UILib_Common::IsMunicipalityCode(LevelAreaCode))
            LoadDistricts(k, true);
        else
            LoadCitiesOfItem(k);
        Refresh();
        return 0;
    }
    if (k == 0) {
        // Back from a city's districts leads to the cities of its province. From a city list or a
        // municipality's districts it leads to the provinces.
        if (Level == 2 && !UILib_Common::IsMunicipalityCode(LevelAreaCode)) {
            Common().GetAreaName(LevelName, static_cast<uint32_t>(LevelAreaCode) & kProvinceMask);
            LoadCities(LevelAreaCode);
        } else {
            LevelName = TextOf(kTextCountry);
            LevelAreaCode = -1;
            LoadProvinces();
        }
        Refresh();
        return 0;
    }
    if (k == 1) {
        // The mask is needed because LevelAreaCode can still hold a city code after a step back
        // from level 2. With 0x12340000 the whole province is 0x12000000.
        if (Level == 1) return Choose(static_cast<int32_t>(static_cast<uint32_t>(LevelAreaCode) & kProvinceMask));
        return Choose(LevelAreaCode);
    }
    // Taking off 2 turns the button index into the entry index, since two navigation buttons come
    // first.
    if (!PageItem(k - 2, &code, &name, &sub)) return 0;
    // Only a city with areas below it opens another level; an entry without them, or one from the
    // district list, is chosen at once.
    if (Level == 1 && (code & kCityMask) != 0 && sub != 0) {
        LevelName = name;
        LevelAreaCode = static_cast<int32_t>(code);
        LoadDistricts(k - 2, false);
        Refresh();
        return 0;
    }
    return Choose(static_cast<int32_t>(code));
}

// A municipality's code is complete without a city part; elsewhere the city part must be present,
// or the button would stand for the whole province.
bool Cell_SelectArea::HasCarCity() const {
    return CarArea[0] != 0 && (UILib_Common::IsMunicipalityCode(static_cast<int32_t>(CarArea[0])) || CarArea[1] != 0);
}

bool Cell_SelectArea::HasCarDistrict() const { return CarArea[0] != 0; }

// The parts share no bits, so OR joins them again: 0x12000000, 0x00340000 and 0x5678 give
// 0x12345678, and without the last part the city code 0x12340000.
int Cell_SelectArea::OnVehicleArea(uint32_t controlId) {
    if (controlId == SA_CAR_CITY) {
        if (!HasCarCity()) return 0;
        return Choose(static_cast<int32_t>(CarArea[0] | CarArea[1]));
    }
    if (!HasCarDistrict()) return 0;
    return Choose(static_cast<int32_t>(CarArea[0] | CarArea[1] | CarArea[2]));
}

int Cell_SelectArea::OnSearchByName() {
    UILib_Status& status = UILib_Status::Instance();
    status.AreaPickMode = 1;
    // The mode must be saved before it is overwritten; OnDestroy restores it.
    SavedSearchMode = status.SearchMode;
    status.SearchMode = kAreaSearchMode;
    // The cell to open depends on the keyboard's input mode: mode 0 opens cell 17, mode 1 cell 18.
    PushCell(17 + UILib_KeyBoard::Instance().GetInputMode());
    return 0;
}

// ---- Events -------------------------------------------------------------------------------------

int Cell_SelectArea::OnEvent(uint32_t id, uint32_t p1, uint32_t p2) {
    if (id == kClick) {
        if (p1 >= SA_ITEM_0 && p1 < SA_ITEM_0 + SA_ITEMS) return OnListItem(static_cast<int32_t>(p1 - SA_ITEM_0));
        switch (p1) {
        // Switching tabs leaves Level and the library's page alone, so the level tab comes back on
        // the page where it was left.
        case SA_RECENT_TAB: RecentTab = 1; Refresh(); return 0;
        case SA_LEVEL_TAB: RecentTab = 0; Refresh(); return 0;
        case SA_PREV_PAGE: Library->PrevPage(); Refresh(); return 0;
        case SA_NEXT_PAGE: Library->NextPage(); Refresh(); return 0;
        case SA_CAR_CITY:
        case SA_CAR_DISTRICT: return OnVehicleArea(p1);
        case SA_BY_NAME: return OnSearchByName();
        case SA_RETURN: return OnBack(id, p1, p2);
        case SA_GO_TO_MAP: return ReturnToMap();
        default: break;
        }
    }
    return CellNavi::OnEvent(id, p1, p2) == 0 ? 0 : 1;
}
