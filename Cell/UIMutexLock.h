// Scoped holder of a framework mutex; Unlock releases early, once.
#pragma once

#include "platform/vkl/VKL.h"

class UIMutexLock {
public:
    explicit UIMutexLock(VKL_Thread_Mutex& mutex);
    ~UIMutexLock();
    UIMutexLock(const UIMutexLock&) = delete;
    UIMutexLock& operator=(const UIMutexLock&) = delete;

    int Unlock();   // 0, or -1 when already released

private:
    VKL_Thread_Mutex* mutex_;
    int result_;    // 0 while held, -1 once released
};
