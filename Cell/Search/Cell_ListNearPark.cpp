/*
 * Shows one page of car parks from search library 7 as rows beside the map, and routes to the one
 * picked. OnCreate fixes the centre and takes the library, OnShow switches the map view, and
 * FillPage reads the page once to write the rows and rebuild Marks for the view. A row click goes
 * through OnEvent to OnRow, which refills the page so that Selected holds the new record.
 * SetAsDestination works from that copy and does not read the library again.
 */
#include "Cell/Search/Cell_ListNearPark.h"

#include <cstring>
#include <utility>

#include "Cell/Navi/RouteRoads.h"
#include "Cell/Navi/RouteCalc_Keep.h"
#include "Cell/UICheck.h"
#include "Form/Components/Form.h"
#include "Form/Components/ImageBox.h"
#include "Form/Components/MultiTextButton.h"
#include "Lib/UILib_Common.h"
#include "Lib/UILib_Route.h"
#include "Lib/UILib_SearchMgr.h"
#include "Lib/UILib_View.h"
#include "Lib/UIText.h"
#include "platform/vkl/VKL.h"

namespace {

constexpr const char* kSource = "..\\Cell\\Cell_ListNearPark";
constexpr uint32_t kClick = 0x4a801;
constexpr int32_t kParkLibrary = 7, kDestinationSlot = 5, kRowImage = 388, kParkView = 10, kParkViewMode = 8;
constexpr int32_t kSelectedMark = 17, kParkFlags = 6;

UIString TextOf(int32_t id) {
    UIString t;
    return UIText::GetText(t, id);
}

}  // namespace

UIComponent* Cell_ListNearPark::Control(uint32_t id) {
    Form* f = GetForm(FORM);
    return f ? f->FindChild(id) : nullptr;
}

void Cell_ListNearPark::SetText(uint32_t id, const UIString& text) { RouteRoads_SetText(GetForm(FORM), id, text); }

int Cell_ListNearPark::OnCreate(int32_t) {
    UILib_Route& route = UILib_Route::Instance();
    if (route.IsRoutePointSet(kDestinationSlot)) {
        DEPointRec point;
        // Zeroed first, so x and y have defined values whatever GetRoutePoint fills in.
        std::memset(&point, 0, sizeof point);
        route.GetRoutePoint(kDestinationSlot, &point);
        Centre[0] = point.x;
        Centre[1] = point.y;
    } else {
        // No destination: around where the main map started the search.
        Centre[0] = UILib_Common::Instance().ParkingPoint[0];
        Centre[1] = UILib_Common::Instance().ParkingPoint[1];
    }
    ParkLibrary = UILib_SearchMgr::Instance().GetLibrary(kParkLibrary);
    // The library must exist and have no deferred request outstanding. The return comes before
    // Library is set and the form attached, and OnShow tests Library for that reason.
    if (!ParkLibrary || ParkLibrary->IsDeferredPending()) {
        UICheckFailed(kSource, 68);
        return -1;
    }
    Library = ParkLibrary;
    LibraryId = kParkLibrary;
    AttachForm(FORM);
    return 0;
}

int Cell_ListNearPark::OnShow(int32_t) {
    // A screen whose creation failed shows nothing.
    if (!Visible || !Library) return 0;
    UILib_View& view = UILib_View::Instance();
    view.SetCurrentView(kParkView);
    view.ChangeViewMode(kParkViewMode);
    SetTexts();
    FillPage();
    SetText(ROAD, view.GetCurrentRoadName());
    RefreshClock();
    ShowForm(FORM, 301, 1);
    return 0;
}

int Cell_ListNearPark::OnHide(int32_t) {
    if (!Visible) return 0;
    // FillPage hands the view a pointer to Marks, a member of this screen, so null replaces it
    // when the screen hides.
    UILib_View::Instance().SetMarkItem20000(nullptr);
    HideForm(FORM, 0);
    return 0;
}

int Cell_ListNearPark::OnDestroy(int32_t) {
    DetachForm(FORM);
    return 0;
}

void Cell_ListNearPark::SetTexts() {
    SetText(HEADING, TextOf(88));
    SetText(RETURN, TextOf(89));
    SetText(DESTINATION, TextOf(513));
}

void Cell_ListNearPark::FillPage() {
    // Zeroed records have empty names, so a row the library does not fill is treated as empty
    // below.
    PlaceRecord records[ROWS] = {};
    int32_t count = 0;
    ParkLibrary->GetPageItems(records, ROWS, &count);
    std::memset(&Marks, 0, sizeof Marks);
    int32_t selectedMark = -1;
    UILib_Common& common = UILib_Common::Instance();
    for (int32_t i = 0; i < ROWS; ++i) {
        UIComponent* c = Control(ROW_0 + static_cast<uint32_t>(i));
        MultiTextButton* row = c ? c->AsMultiTextButton() : nullptr;
        UIComponent* d = Control(DIRECTION_0 + static_cast<uint32_t>(i));
        if (!row) {
            UICheckFailed(kSource, 118);
            continue;
        }
        const PlaceRecord& r = records[i];
        if (!r.name[0]) {
            ClearRow(row);
            row->SetSelected(0, 1);
            if (d) d->SetVisible(0, 2);
            continue;
        }
        // Marks are packed while rows are not: with names only in rows 0 and 2, row 2 uses entry 1
        // but still carries number 3.
        int32_t* mark = Marks.entries[Marks.count];
        mark[0] = r.x;
        mark[1] = r.y;
        mark[2] = i + 1;
        mark[3] = 0;
        if (i == SelectedRow) {
            // Copied because records ends with this call, while OnRow and SetAsDestination need
            // the place later.
            Selected = r;
            // The chosen row takes its picture from a second run of numbers: row 2 gets 19 instead
            // of 3.
            mark[2] = i + kSelectedMark;
            // This is the entry's index, not the row's, taken before the count goes up. With three
            // marks and row 0 chosen, the pictures are 17, 2, 3, and the swap after the loop makes
            // them 3, 2, 17.
            selectedMark = static_cast<int32_t>(Marks.count);
        }
        ++Marks.count;
        row->SetSelected(i == SelectedRow ? 1 : 0, 1);
        row->SetText1(UIString(r.name), 1);
        row->SetPressable(1, 1);
        // Rows 0 to 5 use pictures 388 to 393; one that is already right is neither set nor
        // redrawn.
        if (row->GetPicture() != kRowImage + i) {
            row->SetPicture(kRowImage + i);
            row->Invalidate(1);
        }
        const int32_t place[2] = {r.x, r.y};
        if (ImageBox* image = d ? d->AsImageBox() : nullptr) {
            // Direction and distance are both measured against Centre, which stays as OnCreate set
            // it, so they do not change when OnRow moves the map.
            image->SetImage(DirectionImage(place, Centre, 0), 2);
            image->SetVisible(1, 2);
        }
        UIString second;
        common.GetAreaName(second, r.areaCode);
        second.append(r.address);
        row->SetText2(second, 1);
        uint32_t metres = 0;
        const VKL_MapPos from = {Centre[0], Centre[1]}, to = {r.x, r.y};
        VKL_Fenrik_Distance(&metres, &from, &to);
        UIString distance;
        row->SetText4(UILib_Common::FormatDistance(distance, 1, metres), 1);
    }
    // The chosen car park is drawn last, over the others.
    if (selectedMark >= 0 && selectedMark != static_cast<int32_t>(Marks.count) - 1)
        for (int k = 0; k < 4; ++k) std::swap(Marks.entries[selectedMark][k], Marks.entries[Marks.count - 1][k]);
    // With no named record the view gets null instead of an empty set of marks.
    UILib_View::Instance().SetMarkItem20000(Marks.count ? &Marks : nullptr);
}

int Cell_ListNearPark::OnRow(int32_t row) {
    // A click on the row already chosen does nothing, so it does not centre the map again either.
    if (row == SelectedRow) return 0;
    SelectedRow = row;
    // Has to run before SetCenter, because it is FillPage that loads Selected from the new row.
    FillPage();
    UILib_View& view = UILib_View::Instance();
    SetText(ROAD, view.GetCurrentRoadName());
    const VKL_MapPos centre = {Selected.x, Selected.y};
    view.SetCenter(&centre);
    return 0;
}

int Cell_ListNearPark::SetAsDestination() {
    // Selected stays empty until FillPage has met a named record at SelectedRow.
    if (!Selected.name[0]) {
        UICheckFailed(kSource, 178);
        return 0;
    }
    RouteCalc_RouteToPlace(this, Selected.name, Selected.address, Selected.kindCode, Selected.x, Selected.y, Selected.x,
                           Selected.y, kParkFlags);
    return 0;
}

int Cell_ListNearPark::OnEvent(uint32_t id, uint32_t p1, uint32_t p2) {
    if (id == kClick) {
        if (p1 >= ROW_0 && p1 < ROW_0 + ROWS) return OnRow(static_cast<int32_t>(p1 - ROW_0));
        if (p1 == DESTINATION) return SetAsDestination();
        if (p1 == RETURN) return OnBack(id, p1, p2);
    }
    // The base's result is reduced to 0 or 1.
    return Cell_List::OnEvent(id, p1, p2) == 0 ? 0 : 1;
}
