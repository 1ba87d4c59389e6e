// The screens' timers, one per event id for the whole program (the id is the
// handle). They are not tied to their owner's life.
#pragma once

#include <cstdint>
#include <functional>
#include <map>

#include "Cell/UIAllocator.h"
#include "Cell/UIObject.h"

class Timer;

class TimerManager : public UIObject {
public:
    static TimerManager& GetInstance();

    // Starts, or restarts, the timer of this event id; the handle is the id.
    uint32_t SetTimer(int32_t owner, uint32_t eventId, uint32_t intervalMs, int32_t repeatCount,
                      int32_t mode);
    int KillTimer(uint32_t handle);   // 0; unknown handles change nothing
    void Process();                   // one tick
    const Timer* Find(uint32_t handle) const;
    // Deletes every timer before the UI allocator goes.
    void Final();

private:
    TimerManager() {}
    ~TimerManager() override;

    typedef std::map<uint32_t, Timer*, std::less<uint32_t>,
                     UIAllocator<std::pair<const uint32_t, Timer*>>>
        TimerMap;
    TimerMap timers_;
};
