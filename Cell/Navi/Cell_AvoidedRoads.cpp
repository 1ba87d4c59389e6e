/*
 * Lets single avoided roads be given up and the route be calculated again without them. OnCreate
 * copies the roads into Entries and puts their numbers into Retained; clicks change Retained
 * alone, and ShowRows redraws from it. Nothing reaches the route until Confirm pushes the retained
 * entries and starts a calculation, so leaving the screen drops the choices.
 */
#include "Cell/Navi/Cell_AvoidedRoads.h"

#include <cstring>
#include <utility>

#include "Form/Components/Button.h"
#include "Form/Components/Form.h"
#include "Form/Components/MultiTextButton.h"
#include "Cell/Navi/RouteRoads.h"
#include "Lib/UILib_Common.h"
#include "Lib/UILib_Status.h"
#include "Lib/UIText.h"

namespace {

constexpr uint32_t kClick = 0x4a801;
constexpr int32_t kCancelled = 128, kKept = 129, kBrowseMode = 13, kTooShort = 28;

UILib_Route& Route() { return UILib_Route::Instance(); }
UILib_Status& Status() { return UILib_Status::Instance(); }

UIString TextOf(int32_t id) {
    UIString t;
    return UIText::GetText(t, id);
}

// Entries left zeroed fail this test, so rows without a road cannot be pressed.
bool Valid(const DEDestInfoRec& e) { return e.kind != 0 && e.valueA != 0 && e.name[0] != 0; }

}  // namespace

// Unused slots hold 0, so a search for 0 would match one of them; the test on k makes that answer
// false.
bool Cell_AvoidedRoads::IsRetained(int32_t k) const {
    for (int32_t r : Retained)
        if (r == k) return k != 0;
    return false;
}

// ---- Life cycle -----------------------------------------------------------------------------

int Cell_AvoidedRoads::OnCreate(int32_t) {
    AttachForm(AR_FORM);
    Route().ClearDestInfo();
    Route().LoadRoutePoints(1, nullptr);
    Route().GetDestInfoList(&ReadCount, Entries, AR_ROWS);
    // This count may exceed the number of entries read, which is limited to AR_ROWS.
    EntryCount = static_cast<int32_t>(Route().GetDestInfoCount());
    Route().CancelEdit();
    // Every road stays avoided until the driver cancels it.
    RetainedCount = EntryCount < ROUTE_DEST_INFO_COUNT ? EntryCount : ROUTE_DEST_INFO_COUNT;
    // Numbers start at 1 because 0 marks a free slot: three roads give 1, 2, 3, then zeros.
    for (int32_t k = 0; k < RetainedCount; ++k) Retained[k] = k + 1;
    return 0;
}

int Cell_AvoidedRoads::OnShow(int32_t) {
    if (!Visible) return 0;
    ShowRows();
    SetTexts();
    RefreshClock();
    ShowForm(AR_FORM, 301, 1);
    return 0;
}

int Cell_AvoidedRoads::OnHide(int32_t) {
    if (!Visible) return 0;
    HideForm(AR_FORM, 0);
    return 0;
}

int Cell_AvoidedRoads::OnDestroy(int32_t) {
    DetachForm(AR_FORM);
    return 0;
}

void Cell_AvoidedRoads::SetTexts() {
    SetLabel(AR_HEADING, TextOf(391));
    for (auto [id, text] : {std::pair<uint32_t, int32_t>{AR_CONFIRM, 390}, {AR_CLEAR_ALL, 393}, {AR_GO_TO_MAP, 48},
                            {AR_RETURN, 47}})
        SetLabel(id, TextOf(text));
    for (int32_t i = 0; i < AR_ROWS; ++i) SetLabel(AR_TOGGLE_0 + i, TextOf(392));
}

UIComponent* Cell_AvoidedRoads::Control(uint32_t id) {
    Form* f = GetForm(AR_FORM);
    return f ? f->FindChild(id) : nullptr;
}

void Cell_AvoidedRoads::SetLabel(uint32_t id, const UIString& text) { RouteRoads_SetText(GetForm(AR_FORM), id, text); }

// ---- Events -------------------------------------------------------------------------------

int Cell_AvoidedRoads::OnEvent(uint32_t id, uint32_t p1, uint32_t p2) {
    if (id == kClick) {
        if (p1 >= AR_ROW_0 && p1 < AR_ROW_0 + AR_ROWS) return ShowRoadOnMap(static_cast<int32_t>(p1 - AR_ROW_0));
        if (p1 == AR_PREV_PAGE || p1 == AR_NEXT_PAGE) return 0;
        // With FirstRow 0, the third toggle button gives road number 3.
        if (p1 >= AR_TOGGLE_0 && p1 < AR_TOGGLE_0 + AR_ROWS)
            return Toggle(FirstRow + static_cast<int32_t>(p1 - AR_TOGGLE_0) + 1), 0;
        switch (p1) {
        case AR_CLEAR_ALL:
            std::memset(Retained, 0, sizeof Retained);
            RetainedCount = 0;
            ShowRows();
            return 0;
        case AR_CONFIRM: return Confirm();
        case AR_RETURN: return OnBack(id, p1, p2);
        case AR_GO_TO_MAP: return ReturnToMap();
        default: break;
        }
    }
    return CellNavi::OnEvent(id, p1, p2) == 0 ? 0 : 1;
}

// Removes the number if it is present, otherwise adds it. Removal closes the gap, because Confirm
// reads just the first RetainedCount slots: 1, 2, 3 without 2 becomes 1, 3, and toggling 2 again
// gives 1, 3, 2.
void Cell_AvoidedRoads::Toggle(int32_t k) {
    int32_t at = -1;
    for (int32_t s = 0; s < ROUTE_DEST_INFO_COUNT; ++s)
        if (Retained[s] == k) at = s;
    if (at >= 0) {
        for (int32_t s = at; s + 1 < ROUTE_DEST_INFO_COUNT; ++s) Retained[s] = Retained[s + 1];
        Retained[ROUTE_DEST_INFO_COUNT - 1] = 0;
        --RetainedCount;
    } else {
        // The number goes into the first free slot; if there is none, the list and its count stay
        // as they are.
        for (int32_t s = 0; s < ROUTE_DEST_INFO_COUNT; ++s)
            if (Retained[s] == 0) {
                Retained[s] = k;
                ++RetainedCount;
                break;
            }
    }
    ShowRows();
}

void Cell_AvoidedRoads::ShowRows() {
    const bool looping = Route().IsSimulatorLoop();
    for (int32_t i = 0; i < AR_ROWS; ++i) {
        const DEDestInfoRec& e = Entries[i];
        const bool valid = Valid(e);
        if (UIComponent* c = Control(AR_ROW_0 + i)) {
            if (MultiTextButton* m = c->AsMultiTextButton()) m->SetText1(e.name, 1);
            c->SetPressable(valid ? 1 : 0, 1);
        }
        if (UIComponent* c = Control(AR_TOGGLE_0 + i)) {
            // While the simulator loops, the toggles are locked and show the kept icon whatever
            // Retained holds.
            const bool on = valid && !looping;
            c->SetPressable(on ? 1 : 0, 1);
            if (Button* b = c->AsButton()) b->SetIcon(on && !IsRetained(FirstRow + i + 1) ? kCancelled : kKept, 1);
        }
    }
    // Rounds up: 13 roads at 6 a page make 3 pages. An empty list shows page 0 of 0.
    const int32_t pages = EntryCount / AR_ROWS + (EntryCount % AR_ROWS ? 1 : 0);
    const int32_t page = EntryCount == 0 ? 0 : FirstRow / AR_ROWS + 1;
    UIString t;
    SetLabel(AR_PAGE, UILib_Common::FormatInt(t, page));
    SetLabel(AR_PAGES, UILib_Common::FormatInt(t, pages));
    if (UIComponent* c = Control(AR_PREV_PAGE)) c->SetPressable(FirstRow != 0 ? 1 : 0, 1);
    if (UIComponent* c = Control(AR_NEXT_PAGE))
        c->SetPressable(static_cast<int32_t>(FirstRow) < EntryCount - AR_ROWS ? 1 : 0, 1);
    // Pressable once at least one road has been given up; with an empty list both counts are 0 and
    // it stays locked.
    if (UIComponent* c = Control(AR_CONFIRM)) c->SetPressable(RetainedCount != EntryCount ? 1 : 0, 1);
    if (UIComponent* c = Control(AR_CLEAR_ALL)) c->SetPressable(RetainedCount != 0 ? 1 : 0, 1);
}

// The route edit now avoids only the roads kept.
int Cell_AvoidedRoads::Confirm() {
    for (int32_t s = 0; s < RetainedCount; ++s) {
        const int32_t k = Retained[s];
        // The bounds keep k - 1 inside Entries.
        if (k >= 1 && k <= AR_ROWS) Route().PushDestInfo(&Entries[k - 1]);
    }
    Status().RouteCalcState = 1;
    Route().LoadRoutePoints(1, nullptr);
    if (Status().RouteCalcEntry)
        Route().SelectCourseID(UILib_Common::MapCalcCondition(RouteRoads_CalcCondition()), 1);
    Route().CommitRoutePoints(0, 0, 1);
    // A course that is too short gets a notice and the screen stays, with no calculation started.
    if (Route().CheckCourseTooShort()) {
        ShowMessage(MSG_CHANNEL_NOTICE, kTooShort, MSG_NO_TAG);
        return 0;
    }
    // Zero means the calculation is under way, and the next screen takes over from here.
    if (Route().MultiRouteCalculate() != 0) return OnRouteCalcNotStarted();
    JumpCell(53, 2);
    return 0;
}

int Cell_AvoidedRoads::ShowRoadOnMap(int32_t i) {
    const DEDestInfoRec& e = Entries[i];
    // The row's entry supplies the name and position, while the index passed on counts from the
    // start of the list.
    RouteRoads_HandToBrowse(e.name, static_cast<int32_t>(e.valueB), static_cast<int32_t>(e.valueC),
                            static_cast<uint16_t>(FirstRow + i), kBrowseMode);
    return PushCell(3), 0;
}
