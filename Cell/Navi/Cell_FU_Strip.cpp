// The route strip of the main map: a small overview of the guided route with the
// vehicle on it, drawn from points the guidance service fits into the strip.
#include <cstring>

#include "Cell/Navi/Cell_FU.h"
#include "Cell/UICheck.h"
#include "Cell/UIFW.h"
#include "Form/Components/BirdViewPanel.h"
#include "Form/Components/Form.h"
#include "Form/Components/ImageBox.h"
#include "Lib/UILib_Common.h"
#include "Lib/UILib_Route.h"
#include "Lib/UILib_Status.h"
#include "Lib/UILib_View.h"
#include "platform/vkl/VKL.h"

namespace {

// Shows the guided route in small, with the vehicle's place and the share driven.
// ShowProgressStrip decides whether the strip may appear, makes its two controls visible and calls
// RefreshProgressStrip, which loads the route points and the day or night look.
// UpdateProgressStripPosition is the lighter step that moves the vehicle and renews the caption
// without reloading points. Both do nothing while ProgressStripShown is 0, so the flag has to be
// set before a refresh.
const char kSource[] = "..\\Cell\\Cell_FU.cpp";
constexpr uint32_t kStripPanel = 0x6000026, kStripBack = 0x6000025;

UILib_Route& Route() { return UILib_Route::Instance(); }
UILib_Status& Status() { return UILib_Status::Instance(); }

}  // namespace

void Cell_FU::ShowProgressStrip() {
    // Needs the setting, layout 0 or 1 and a running guidance. Where guidance is stopped the
    // caller hides the strip itself, as OnSimulationEnded does.
    if (!Status().Block.SettingByte46 || (LayoutMode != 0 && LayoutMode != 1) || !Guiding()) {
        if (LayoutMode != 0 && LayoutMode != 1) HideProgressStrip();   // the strip belongs to the first two
        return;
    }
    if (!ProgressStripShown) {
        SetVisibleOn(FU_FORM, kStripPanel, true);
        SetVisibleOn(FU_FORM, kStripBack, true);
        ProgressStripShown = 1;
    }
    RefreshProgressStrip();
}

void Cell_FU::HideProgressStrip() {
    if (ProgressStripShown) {
        SetVisibleOn(FU_FORM, kStripPanel, false);
        SetVisibleOn(FU_FORM, kStripBack, false);
    }
    ProgressStripShown = 0;
}

void Cell_FU::RefreshProgressStrip() {
    if (!ProgressStripShown) return;
    Form* form = GetForm(FU_FORM);
    UIComponent* c = form ? form->FindChild(kStripPanel) : nullptr;
    BirdViewPanel* strip = c ? c->AsBirdViewPanel() : nullptr;
    if (!strip) return;
    const int32_t n = Route().GetGuidanceData240();
    // Without points there is nothing to draw. The test also keeps a negative count from turning
    // into a huge size in the cast below.
    if (n <= 0) {
        HideProgressStrip();
        return;
    }
    // A point is two 32-bit values, so 50 points take 400 bytes.
    const size_t bytes = sizeof(BirdViewPoint) * static_cast<size_t>(n);
    auto* points = static_cast<BirdViewPoint*>(VKL_Malloc(UIFW_GetAllocator(), bytes));
    if (!points) {
        UICheckFailed(kSource, 1770);
        return;
    }
    // Zeroed so that a first point the service did not fill stays at 0, 0, which the test below
    // takes as no route.
    std::memset(points, 0, bytes);
    static_assert(sizeof(BirdViewPoint) == sizeof(uint32_t[2]), "a strip point is a pair");
    Route().GetGuidanceData241(n, reinterpret_cast<uint32_t(*)[2]>(points));
    if (points[0].x == 0 && points[0].y == 0) {
        // Past the allocation both ways out return the buffer to the allocator it came from.
        VKL_Free(UIFW_GetAllocator(), points);
        HideProgressStrip();
        return;
    }
    CurrentRoadInfo road = {};
    Route().GetCurrentRoadInfo(&road);
    uint32_t at[2] = {0, 0};
    Route().GetGuidanceData242(road.x, road.y, at);
    strip->SetEntries(n, points);
    strip->SetPair(BirdViewPoint{at[0], at[1]});
    const bool day = IsDayNow();
    strip->SetTextStyles(day ? 262 : 275);
    if (UIComponent* back = form->FindChild(kStripBack))
        if (ImageBox* i = back->AsImageBox()) i->SetImage(day ? 157 : 158, 1);
    strip->Invalidate(1);
    VKL_Free(UIFW_GetAllocator(), points);
}

// After a new manoeuvre list: the vehicle's place and the share driven.
void Cell_FU::UpdateProgressStripPosition() {
    if (!ProgressStripShown || AutoRerouted) return;
    Form* form = GetForm(FU_FORM);
    UIComponent* c = form ? form->FindChild(kStripPanel) : nullptr;
    BirdViewPanel* strip = c ? c->AsBirdViewPanel() : nullptr;
    if (!strip) return;
    CurrentRoadInfo road = {};
    Route().GetCurrentRoadInfo(&road);
    uint32_t at[2] = {0, 0};
    // The vehicle moves only when the call returns 0; otherwise the strip keeps the last place.
    if (Route().GetGuidanceData242(road.x, road.y, at) == 0) strip->SetPair(BirdViewPoint{at[0], at[1]});
    strip->SetPositionMarker(154);
    const int32_t total = Status().RouteTotal;
    if (total > 0) {
        UIString share;
        // Worked out in float, since an integer division would give 0 for most of the drive. 2500
        // of 10000 gives 25, and the later cast cuts off fractions, so 99.9 reads 99. The test on
        // total rules out a division by zero.
        const float part = static_cast<float>(TravelledDistance) / static_cast<float>(total) * 100.0f;
        UILib_Common::FormatInt(share, static_cast<int32_t>(part));
        strip->SetCaption(share, 1);   // redraws only when the caption changed
    }
    strip->Invalidate(1);
}
