// A short busy wait before a thread blocks. Hand-offs between the service's threads come
// in quick chains (a request, its answer, the next request): a waiter that is set within
// a few tens of microseconds picks the work up without a sleep and a wake-up, which on
// this machine cost more than the work itself. Not part of the device's interface.
#pragma once

#include <sched.h>

#include <chrono>
#include <thread>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace vkl {

// How long a waiter spins before it blocks, and how long a lock is tried before it sleeps.
constexpr std::chrono::microseconds kSpinBeforeBlock{60};
constexpr std::chrono::microseconds kSpinForLock{20};

// The processors this program may run on (its affinity, which can be fewer than the machine's).
inline unsigned Processors() {
    static const unsigned n = [] {
        cpu_set_t set;
        CPU_ZERO(&set);
        if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return (unsigned)CPU_COUNT(&set);
        const unsigned all = std::thread::hardware_concurrency();
        return all ? all : 1u;
    }();
    return n;
}

inline void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#else
    std::this_thread::yield();
#endif
}

// Spins until ready() holds (true) or the time is up (false). A single processor does not
// spin: the thread that would set the waiter cannot run meanwhile. Now and then the spinner
// gives its processor up to a thread that has work, so that on few processors the spin does
// not hold up the very thread it waits for.
template <typename Ready>
bool SpinUntil(Ready ready, std::chrono::microseconds limit = kSpinBeforeBlock) {
    static const bool kMulti = Processors() > 1;
    if (ready()) return true;
    if (!kMulti) return false;
    const auto end = std::chrono::steady_clock::now() + limit;
    for (unsigned k = 1;; ++k) {
        CpuRelax();
        if (ready()) return true;
        if ((k & 15) == 0) {
            if (std::chrono::steady_clock::now() >= end) return false;
            if ((k & 63) == 0) std::this_thread::yield();
        }
    }
}

// Takes the lock, trying it a little before sleeping on it. The service's locks are held for
// moments: a thread woken by a hand-off mostly finds its waker still inside the lock, and
// sleeping there costs another wake-up.
template <typename Mutex>
void LockAdaptive(Mutex& mutex) {
    if (!SpinUntil([&] { return mutex.try_lock(); }, kSpinForLock)) mutex.lock();
}

}  // namespace vkl
