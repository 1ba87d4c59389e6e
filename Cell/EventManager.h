// The interface's event pump on the UI thread: one event at a time, a flush
// after each, then whatever the screens queued meanwhile; and the 100 ms tick.
#pragma once

#include <cstddef>
#include <vector>

#include "Cell/UIAllocator.h"
#include "Cell/UIEvent.h"
#include "Cell/UIEventRecord.h"
#include "Cell/UIObject.h"
#include "platform/vkl/VKL.h"

class EventManager : public UIObject {
public:
    static EventManager& GetInstance();

    void Init();   // registers the interface with the module registry, once
    int DispatchEvent(const UIEvent& event);
    int PushEvent(const UIEvent& event);   // 0, or -1 when it cannot be queued
    // Diagnostic entries, for a tool that drives the screens itself: the event goes straight
    // to the screen stack, with no hit test, no flush and no queue. From inside a dispatch
    // they are refused (-1): the stack must not be walked twice at once.
    int DispatchDirect(const UIEvent& event);
    // The record as an input event offered from the top down; a record of class 6 (bits 16
    // to 23 of its id) is written to the debug output first.
    int DispatchRecord(const UIEventRecord& record);
    // True on the UI thread while an event is being handled: the screen is flushed at
    // the event's end.
    bool IsDispatching() const { return dispatching_; }
    // A screen that comes by itself (a countdown, a timer, a result) takes no pen aimed at the
    // one it replaced: no pen down in its first moments on the screen, nothing of a press begun
    // before it came. The tick count from which pen downs are taken again (0: no such wait).
    uint32_t PenDownsTakenFrom() const { return settling_ ? cameAt_ + kSettleMs : 0; }
    static constexpr uint32_t kSettleMs = 300;
    // The screen now up counts as one the driver opened (a test's own opening of a screen).
    void ForgetScreenChange() { settling_ = false; }
    void Process();
    // Gives back the queue's memory before the UI allocator goes.
    void Final();

private:
    EventManager();
    ~EventManager() override {}

    void DispatchOne(UIEvent& event);

    VKL_Fenrik_ModuleRecord registration_;
    VKL_FenrikModule module_ = nullptr;
    bool registered_ = false;
    bool dispatching_ = false;
    bool settling_ = false;     // a screen came by itself at cameAt_
    uint32_t cameAt_ = 0;
    bool penDown_ = false;      // a press is under way
    bool dropPress_ = false;    // and it goes to no screen
    // Events raised during a dispatch, taken from pendingHead_ on. A vector holds no
    // memory while empty, so nothing is left on the allocator at the end.
    std::vector<UIEvent, UIAllocator<UIEvent>> pending_;
    size_t pendingHead_ = 0;
    VKL_Thread_Mutex mutex_;
};
