// The trip statistics of a guided drive: counting from the guidance start, the panel
// after the arrival at the final destination, and its rating stars.
#include "Cell/Navi/Cell_FU.h"
#include "Lib/UILib_Common.h"
#include "Lib/UILib_Status.h"
#include "Lib/UIText.h"
#include "platform/vkl/VKL.h"

namespace {

// Measures a guided drive and sums it up in a panel with up to five stars. StartTripStats notes
// the tick and travel counter at the start; FillTripStats reads both again and shows the
// differences as duration and distance, so the start must have run before the panel's figures mean
// anything. ShowTripStats fills and opens the panel, and a click or the timer ends it through
// CloseTripStats.
constexpr int32_t kStatsForm = 123;
// From kField on, even offsets 0 to 0xA are captions with their value at the next odd one; 0xC and
// 0xD both take captions, and 0xE the number of turns.
constexpr uint32_t kHeading = 0x7B000006, kDisclaimer = 0x7B000005, kStar = 0x7B000000, kNotAgain = 0x7B000008,
                   kClose = 0x7B000007, kDone = 0x7B00000A, kField = 0x7B660000;
constexpr uint32_t kStatsTimer = 0x10029, kArrivalStatsTimer = 0x10020;
const char kTimes[] = "\xB4\xCE";   // 次

UILib_Status& Status() { return UILib_Status::Instance(); }

UIString Count(uint32_t n) {
    UIString t;
    return UILib_Common::FormatInt(t, static_cast<int32_t>(n)) + kTimes;
}

}  // namespace

// Both the feature and the display setting have to be on.
bool Cell_FU::TripStatsAllowed() {
    const UILib_Status& status = Status();
    return status.SteerStatsFeature && status.Block.SteerStatsDisplay;
}

void Cell_FU::StartTripStats() {
    StatsRunning = 1;
    Status().SetMatchSetting3037(1);
    StatsStartTick = VKL_Fenrik_GetTickCount();
    // Set to 0 first, so the start is defined even if the counter call writes nothing.
    StatsStartCounter = 0;
    UILib_Common::Instance().GetTravelCounter(&StatsStartCounter);
}

// The lines run from best to worst and the first match wins, so one good figure can decide. With o
// = 1 and h = 15 the second line already gives 4, though h alone would fit the line for 2. With o
// = 12 and h = 2 the first two lines fail, as the first also asks for o = 0.
int32_t Cell_FU::TripRating(uint32_t o, uint32_t h, uint32_t p) {
    if (o == 0 && h < 5) return 5;
    if (o == 1 || o == 2 || (h >= 5 && h <= 8)) return 4;
    if (o == 3 || o == 4 || (h >= 9 && h <= 12) || (p >= 120 && p <= 139)) return 3;
    if ((o >= 5 && o <= 9) || (h >= 13 && h <= 20) || (p >= 140 && p <= 180)) return 2;
    return 1;
}

void Cell_FU::FillTripStats() {
    static const struct {
        uint32_t control;
        int32_t text;
    } kCaptions[] = {{kHeading, 780},      {kField + 0, 781},   {kField + 2, 782},   {kField + 4, 783},
                     {kField + 6, 784},    {kField + 8, 785},   {kField + 0xA, 786}, {kField + 0xC, 787},
                     {kField + 0xD, 790},  {kNotAgain, 788},    {kDisclaimer, 789}};
    UIString text;
    for (const auto& c : kCaptions) SetTextOn(kStatsForm, c.control, UIText::GetText(text, c.text));
    int32_t match[4] = {0, 0, 0, 0};   // sharp turns, peak speed, hard accelerations, hard brakings
    Status().SetMatchSetting3038(match);
    uint32_t overA = 0, overB = 0;
    Status().SetUGDValue(&overA, &overB);
    // Preset to the start value, so a counter call that writes nothing yields distance 0.
    StatsEndCounter = StatsStartCounter;
    UILib_Common::Instance().GetTravelCounter(&StatsEndCounter);
    StatsEndTick = VKL_Fenrik_GetTickCount();
    const uint32_t turns = static_cast<uint32_t>(match[0]), peak = static_cast<uint32_t>(match[1]),
                   accelerations = static_cast<uint32_t>(match[2]), brakings = static_cast<uint32_t>(match[3]);
    const uint32_t overSpeed = overA + overB;
    SetTextOn(kStatsForm, kField + 1, UILib_Common::FormatDistance(text, 0, StatsEndCounter - StatsStartCounter));
    SetTextOn(kStatsForm, kField + 3, UILib_Common::FormatInt(text, static_cast<int32_t>(peak / 10)) + "KM/H");
    // The tick difference is cut to whole thousands: 90500 ticks pass on 90.
    SetTextOn(kStatsForm, kField + 5, UILib_Common::FormatDuration(text, (StatsEndTick - StatsStartTick) / 1000));
    SetTextOn(kStatsForm, kField + 7, Count(overSpeed));
    SetTextOn(kStatsForm, kField + 9, Count(brakings));
    SetTextOn(kStatsForm, kField + 0xB, Count(accelerations));
    SetTextOn(kStatsForm, kField + 0xE, Count(turns));
    const int32_t stars = TripRating(overSpeed, brakings + accelerations + turns, peak);
    // Each star is set either way, which clears those of an earlier rating: 3 shows stars 0 to 2
    // and hides 3 and 4.
    for (int32_t i = 0; i < 5; ++i) SetVisibleOn(kStatsForm, kStar + static_cast<uint32_t>(i), i < stars);
}

void Cell_FU::ShowTripStats() {
    // Filled before the test, so a call while the panel is open renews its figures but leaves its
    // timer running on.
    FillTripStats();
    if (StatsPanelShown) return;
    ShowForm(kStatsForm, 305, 1);
    StatsPanelShown = 1;
    if (StatsTimer) KillTimer(StatsTimer);
    StatsTimer = SetTimer(kStatsTimer, 30000, 1, 2);
}

void Cell_FU::CloseTripStats() {
    // The timer is stopped even when the panel is no longer shown; StatsRunning is cleared only
    // along with an open panel.
    if (StatsTimer) KillTimer(StatsTimer);
    StatsTimer = 0;
    if (!StatsPanelShown) return;
    StatsRunning = 0;
    HideForm(kStatsForm, 1);
    StatsPanelShown = 0;
}

int Cell_FU::OnTripStatsClick(uint32_t control) {
    switch (control) {
    case kClose:
    case kDone: return CloseTripStats(), 0;
    case kNotAgain:
        if (StatsPanelShown) {
            HideForm(kStatsForm, 1);
            StatsPanelShown = 0;
        }
        Status().SetSteerStatsDisplay(0);
        return 0;
    default: return 1;
    }
}

int Cell_FU::OnTripStatsEvent(uint32_t id, uint32_t) {
    switch (id) {
    case kStatsTimer:
        // The timer has fired, so its handle is cleared first and CloseTripStats does not try to
        // kill it.
        StatsTimer = 0;
        return CloseTripStats(), 0;
    case kArrivalStatsTimer:
        ArrivalStatsTimer = 0;
        // The notice is closed before the statistics panel comes up in its turn.
        CloseMessage(MSG_CHANNEL_NOTICE, 0);
        ShowTripStats();
        return 0;
    default: return 1;
    }
}
