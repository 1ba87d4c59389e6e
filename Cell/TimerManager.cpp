/*
 * Owns the timers through raw pointers in a map keyed by event id, so whatever drops an entry must
 * also delete its timer. Process gives them one tick and removes those whose count has run out.
 */
#include "Cell/TimerManager.h"

#include <new>

#include "Cell/Timer.h"
#include "Cell/UICheck.h"
#include "platform/vkl/VKL.h"

TimerManager& TimerManager::GetInstance() {
    static TimerManager instance;
    return instance;
}

TimerManager::~TimerManager() { Final(); }

void TimerManager::Final() {
    for (auto& entry : timers_) delete entry.second;
    // The emptied map lets the destructor call Final again after an explicit call without deleting
    // a timer twice.
    timers_.clear();
}

uint32_t TimerManager::SetTimer(int32_t owner, uint32_t eventId, uint32_t intervalMs,
                                int32_t repeatCount, int32_t mode) {
    TimerMap::iterator found = timers_.find(eventId);
    if (found != timers_.end()) {
        found->second->Restart(intervalMs, repeatCount);   // owner and mode stay
        return eventId;
    }
    Timer* timer = new Timer(owner, eventId, intervalMs, repeatCount, mode);
    if (!timer) {
        VKL_Fenrik_AssertHook(0);
        return eventId;
    }
    try {
        timers_.emplace(eventId, timer);
    } catch (const std::bad_alloc&) {
        // The map could not allocate its entry, so nothing else owns the timer yet; the id is
        // still returned, and Find gives null for it.
        delete timer;
        VKL_Fenrik_AssertHook(0);
    }
    return eventId;
}

int TimerManager::KillTimer(uint32_t handle) {
    if (handle == 0) return 0;
    TimerMap::iterator found = timers_.find(handle);
    if (found == timers_.end()) return 0;
    delete found->second;
    timers_.erase(found);
    VKL_Fenrik_DebugPrintf("[UIFW] delete timer[hTimer=0x%08X]\n", handle);
    return 0;
}

void TimerManager::Process() {
    for (TimerMap::iterator it = timers_.begin(); it != timers_.end();) {
        Timer* timer = it->second;
        timer->Tick();
        if (timer->GetRepeatCount() == 0) {
            delete timer;
            // erase returns the next entry; the erased iterator itself must not be stepped.
            it = timers_.erase(it);
        } else {
            ++it;
        }
    }
}

const Timer* TimerManager::Find(uint32_t handle) const {
    TimerMap::const_iterator found = timers_.find(handle);
    return found == timers_.end() ? nullptr : found->second;
}
