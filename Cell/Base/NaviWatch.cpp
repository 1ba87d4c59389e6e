/*
 * Decides when GPS, long-driving and vehicle events are worth announcing. Callers report each
 * state with the current tick; the methods compare it with what earlier calls stored, then store
 * it in turn. They only return a verdict, so speaking or sounding it is the caller's part.
 */
#include "Cell/Base/NaviWatch.h"

namespace {
constexpr uint32_t kSpokenGap = 120000, kSoundGap = 20000, kSteadyFor = 3000;
constexpr uint32_t kFatigueStep = 100000, kStandingReset = 180000;
}  // namespace

NaviWatch& NaviWatch::Shared() {
    static NaviWatch watch;
    return watch;
}

NaviWatch::GpsNotice NaviWatch::OnGpsState(int32_t state, uint32_t now, bool spoken) {
    // The report times before this one decide whether the change has lasted.
    const uint32_t sinceNoFix = now - lastNoFix_, sinceFix = now - lastFix_;
    if (state == GPS_NO_FIX) {
        lastNoFix_ = now;
    } else {
        lastFix_ = now;
    }
    // With speech off only this change can give a notice; a loss stays silent.
    const bool regained = previousGps_ == GPS_NO_FIX && state != GPS_NO_FIX;
    const bool lost = previousGps_ != GPS_NO_FIX && state == GPS_NO_FIX;
    GpsNotice notice = NOTICE_NONE;
    if (spoken) {
        if (now - lastNotice_ > kSpokenGap) {
            if (regained && sinceNoFix > kSteadyFor) {
                notice = NOTICE_SPEAK_REGAINED;
            } else if (lost && sinceFix > kSteadyFor) {
                notice = NOTICE_SPEAK_LOST;
            }
        }
    } else if (now - lastNotice_ > kSoundGap && sinceNoFix > kSteadyFor && regained) {
        notice = NOTICE_SOUND;
    }
    if (notice != NOTICE_NONE) lastNotice_ = now;
    // Stored even when no notice was due, so a change that falls inside the gap is not announced
    // later.
    previousGps_ = state;
    return notice;
}

bool NaviWatch::OnFatigueCheck(uint32_t counter, int32_t vehicleState, uint32_t now) {
    if (vehicleState == 0 || vehicleState == 2) {
        // A shorter stop keeps the distance from the reference; after 180000 ms the count starts
        // afresh.
        if (now - lastMoving_ >= kStandingReset) {
            lastMoving_ = now;
            fatigueReference_ = counter;
        }
        return false;
    }
    lastMoving_ = now;
    // Every step driven warns once, also when the counter jumped past more than one
    // (a replayed log, the simulator): else the warning stayed silent until a stop.
    if ((counter - fatigueReference_) / kFatigueStep < 1) return false;
    // From reference 0, a counter of 250000 warns once and the next warning comes at 350000.
    fatigueReference_ = counter;
    return true;
}

int NaviWatch::OnVehicleState(int32_t state) {
    const int32_t previous = previousVehicle_;
    previousVehicle_ = state;
    // Only crossing between 3 and 4 counts: 2 to 3 gives 0.
    if (previous > 3 && state <= 3) return -1;
    if (previous <= 3 && state > 3) return 1;
    return 0;
}

bool NaviWatch::IsDay(int32_t mode, int32_t minuteOfDay, const uint8_t* dayStart, const uint8_t* nightStart) {
    if (mode == 1) return true;
    if (mode != 0) return false;
    const int32_t from = dayStart[0] * 60 + dayStart[1], to = nightStart[0] * 60 + nightStart[1];
    return minuteOfDay >= from && minuteOfDay <= to;
}
