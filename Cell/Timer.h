// One screen timer, counted in ticks of the 100 ms window timer.
#pragma once

#include <cstdint>

#include "Cell/UIObject.h"

class Timer : public UIObject {
public:
    Timer(int32_t owner, uint32_t eventId, uint32_t intervalMs, int32_t repeatCount, int32_t mode);

    void Restart(uint32_t intervalMs, int32_t repeatCount);
    // Counts one tick; posts the event when the timer expires.
    void Tick();

    int32_t GetOwner() const { return owner_; }
    int32_t GetRepeatCount() const { return repeatCount_; }
    uint32_t GetRemainingTicks() const { return remainingTicks_; }
    uint32_t GetPeriodTicks() const { return periodTicks_; }
    uint32_t GetEventId() const { return eventId_; }
    int32_t GetMode() const { return mode_; }

private:
    int32_t owner_;
    int32_t repeatCount_;      // expiries still to come; -1 endless, 0 finished
    uint32_t remainingTicks_;
    uint32_t periodTicks_;
    uint32_t eventId_;         // also the handle
    int32_t mode_;             // 1: to the owner alone; else to the whole stack
};
