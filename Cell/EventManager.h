// The interface's event pump on the UI thread: one event at a time, a flush
// after each, then whatever the screens queued meanwhile; and the 100 ms tick.
#pragma once

#include <deque>

#include "Cell/UIAllocator.h"
#include "Cell/UIEvent.h"
#include "Cell/UIObject.h"
#include "platform/vkl/VKL.h"

class EventManager : public UIObject {
public:
    static EventManager& GetInstance();

    void Init();   // registers the interface with the module registry, once
    int DispatchEvent(const UIEvent& event);
    int PushEvent(const UIEvent& event);   // 0, or -1 when it cannot be queued
    void Process();

private:
    EventManager();
    ~EventManager() override {}

    void DispatchOne(UIEvent& event);

    VKL_Fenrik_ModuleRecord registration_;
    VKL_FenrikModule module_ = nullptr;
    bool registered_ = false;
    bool dispatching_ = false;
    std::deque<UIEvent, UIAllocator<UIEvent>> pending_;
    VKL_Thread_Mutex mutex_;
};
