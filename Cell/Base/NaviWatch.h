// What the navigation base keeps for the whole run, shared by every screen: when
// the GPS signal was last announced, lost and regained, the vehicle's last state,
// the long-driving count and the screenshot number; with the rules that decide on
// them. Tick counts in ms, all differences unsigned. UI thread only.
#pragma once

#include <cstdint>

class NaviWatch {
public:
    enum GpsNotice { NOTICE_NONE, NOTICE_SPEAK_REGAINED, NOTICE_SPEAK_LOST, NOTICE_SOUND };
    enum { GPS_NO_FIX = 49 };

    static NaviWatch& Shared();

    // A new GPS state (49 no fix, 50 and 51 fix) at `now`; `spoken` is the setting
    // of spoken notices (else a sound). Says which notice is due, and remembers it.
    GpsNotice OnGpsState(int32_t state, uint32_t now, bool spoken);
    // The long-driving check: true when the warning is due now.
    bool OnFatigueCheck(uint32_t counter, int32_t vehicleState, uint32_t now);
    // The vehicle's new state: +1 it started moving, -1 it stopped, 0 neither.
    int OnVehicleState(int32_t state);
    bool Moving() const { return previousVehicle_ > 3; }   // as the last state said
    // Day or night of the clock: mode 1 day, other nonzero night, 0 by the times
    // (hour, minute) of day start and night start, both ends day.
    static bool IsDay(int32_t mode, int32_t minuteOfDay, const uint8_t* dayStart, const uint8_t* nightStart);
    uint32_t NextScreenshot() { return screenshot_++; }

private:
    uint32_t lastNotice_ = 0;
    uint32_t lastNoFix_ = 0;
    uint32_t lastFix_ = 0;
    int32_t previousGps_ = GPS_NO_FIX;
    int32_t previousVehicle_ = 0;
    uint32_t fatigueReference_ = 0;
    uint32_t lastMoving_ = 0;
    uint32_t screenshot_ = 0;
};
