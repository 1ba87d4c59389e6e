/*
 * Locks on construction; result_ makes the destructor's Unlock harmless after an early one.
 */
#include "Cell/UIMutexLock.h"

UIMutexLock::UIMutexLock(VKL_Thread_Mutex& mutex) : mutex_(&mutex), result_(0) { mutex_->Lock(); }

UIMutexLock::~UIMutexLock() { Unlock(); }

int UIMutexLock::Unlock() {
    if (result_ != 0) return -1;
    mutex_->Unlock();
    result_ = -1;
    return 0;
}
