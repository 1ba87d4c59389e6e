// Debug output, assertion hook, locks, event-flag groups, threads, module registry.
#include "platform/vkl/VKL.h"
#include "platform/vkl/VKL_Internal.h"
#include "platform/vkl/VKL_SpinWait.h"

#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// ---------------------------------------------------------------------------
// Debug output
// ---------------------------------------------------------------------------

namespace {
std::atomic<VKL_DebugSink> g_debugSink{nullptr};
std::atomic<uint32_t> g_assertHookCount{0};
std::mutex g_debugMutex;

// NAVI_DEBUG_OUTPUT=0 keeps the debug texts off stderr (a test's sink still gets them).
bool DebugToStderr() {
    // The environment is read once, on the first call; later changes have no effect. Only the
    // exact text "0" turns the output off.
    static const bool on = [] {
        const char* v = std::getenv("NAVI_DEBUG_OUTPUT");
        return !v || std::strcmp(v, "0") != 0;
    }();
    return on;
}
}  // namespace

// Formats once, then serves stderr and the sink independently. With neither listening it returns
// before the cost of formatting.
void VKL_Fenrik_DebugVPrintf(const char* format, va_list args) {
    if (!format) return;
    const bool toStderr = DebugToStderr();
    if (!toStderr && !g_debugSink.load()) return;
    char text[2048];
    const int n = vsnprintf(text, sizeof text, format, args);
    if (n <= 0) return;
    // vsnprintf returns the length the full text would have had, so a 3000-character text gives n
    // = 3000 while the buffer holds 2047 characters and the terminator.
    const size_t length = std::min(static_cast<size_t>(n), sizeof text - 1);
    // One write per text, without stdio's lock: threads print at the same moments, and
    // a shared lock around a system call turns each print into a hand-off between them.
    // Texts up to the pipe size are never interleaved with another thread's.
    for (size_t done = 0; toStderr && done < length;) {
        // write may accept only part of the text, so the loop goes on from where it stopped. An
        // error drops the rest for stderr, but the sink still gets the whole buffer.
        const ssize_t w = write(STDERR_FILENO, text + done, length - done);
        if (w <= 0) break;
        done += static_cast<size_t>(w);
    }
    // Loaded into a local so that the null check and the call use the same pointer. The sink runs
    // with g_debugMutex held, one text at a time, and must therefore not print through these
    // functions itself.
    if (VKL_DebugSink sink = g_debugSink.load()) {
        std::lock_guard<std::mutex> lock(g_debugMutex);
        sink(text);
    }
}

void VKL_Fenrik_DebugPrintf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    VKL_Fenrik_DebugVPrintf(format, args);
    va_end(args);
}

void VKL_Test_SetDebugSink(VKL_DebugSink sink) { g_debugSink = sink; }

int VKL_Fenrik_AssertHook(int32_t /*code*/) {
    ++g_assertHookCount;
    return 0;
}

uint32_t VKL_Fenrik_AssertHookCount() { return g_assertHookCount; }

// ---------------------------------------------------------------------------
// Recursive locks
// ---------------------------------------------------------------------------

struct VKL_FenrikLockRec {
    std::string name;
    // Recursive, so a thread may acquire a lock it already holds; it must release it as many times
    // before another thread can get in.
    std::recursive_mutex mutex;
};

int VKL_Fenrik_Lock_Create(VKL_FenrikLock* handle, const char* name) {
    if (!handle) return -1;
    *handle = new VKL_FenrikLockRec{name ? name : "", {}};
    return 0;
}

// Nobody may hold or wait for the lock at this point, since the mutex goes away with the record.
int VKL_Fenrik_Lock_Destroy(VKL_FenrikLock handle) {
    if (!handle) return -1;
    delete handle;
    return 0;
}

int VKL_Fenrik_Lock_Acquire(VKL_FenrikLock handle) {
    if (!handle) return -1;
    vkl::LockAdaptive(handle->mutex);
    return 0;
}

// Must be called by the thread that holds the lock, as std::recursive_mutex requires.
int VKL_Fenrik_Lock_Release(VKL_FenrikLock handle) {
    if (!handle) return -1;
    handle->mutex.unlock();
    return 0;
}

// impl_ is an untyped pointer, so the casts in the destructor, Lock and Unlock must name the same
// type that is created here.
VKL_Thread_Mutex::VKL_Thread_Mutex() : impl_(new std::recursive_mutex) {}
VKL_Thread_Mutex::~VKL_Thread_Mutex() { delete static_cast<std::recursive_mutex*>(impl_); }
void VKL_Thread_Mutex::Lock() { static_cast<std::recursive_mutex*>(impl_)->lock(); }
void VKL_Thread_Mutex::Unlock() { static_cast<std::recursive_mutex*>(impl_)->unlock(); }

// ---------------------------------------------------------------------------
// Event-flag groups
// ---------------------------------------------------------------------------

struct VKL_FenrikEventRec {
    std::string name;
    std::mutex mutex;
    std::condition_variable changed;
    std::atomic<uint32_t> bits{0};   // changed under the mutex; read without it while spinning
};

int VKL_Fenrik_Event_Create(VKL_FenrikEvent* handle, const char* name) {
    if (!handle) return -1;
    auto* rec = new VKL_FenrikEventRec;
    rec->name = name ? name : "";
    *handle = rec;
    return 0;
}

int VKL_Fenrik_Event_Destroy(VKL_FenrikEvent handle) {
    if (!handle) return -1;
    delete handle;
    return 0;
}

int VKL_Fenrik_Event_Set(VKL_FenrikEvent handle, uint32_t bits) {
    if (!handle) return -1;
    // Notify under the mutex: a woken waiter may destroy the group as soon as it runs.
    vkl::LockAdaptive(handle->mutex);
    // The mutex is already held; adopt_lock makes the guard responsible only for unlocking it.
    std::lock_guard<std::mutex> lock(handle->mutex, std::adopt_lock);
    // Bits are added to those already set and stay until a clearing wait takes them. The release
    // order pairs with the acquire load in Event_Wait, which may see the bits without the mutex.
    handle->bits.fetch_or(bits, std::memory_order_release);
    // Waiters may have different masks, so all of them are woken and each tests its own.
    handle->changed.notify_all();
    return 0;
}

// Returns as soon as any one bit of the mask is set, and reports just the masked bits. A timeout
// of 0 waits without limit. Failures, a timeout among them, return -1 and leave *bits at 0.
int VKL_Fenrik_Event_Wait(int32_t mode, uint32_t* bits, VKL_FenrikEvent handle, uint32_t mask, uint32_t timeoutMs) {
    if (bits) *bits = 0;
    if (!handle || mask == 0 || (mode != VKL_EVENT_WAIT_KEEP && mode != VKL_EVENT_WAIT_CLEAR)) return -1;
    auto ready = [&] { return (handle->bits.load(std::memory_order_acquire) & mask) != 0; };
    // Seeing the bits here settles nothing, because another waiter may clear them before the mutex
    // is taken. The waits below test the condition again under the mutex.
    vkl::SpinUntil(ready);
    vkl::LockAdaptive(handle->mutex);
    std::unique_lock<std::mutex> lock(handle->mutex, std::adopt_lock);
    if (timeoutMs == 0) {
        handle->changed.wait(lock, ready);
    } else if (!handle->changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready)) {
        return -1;
    }
    uint32_t got = handle->bits.load(std::memory_order_relaxed) & mask;
    // Clears only what this call reports. With bits 0110 and mask 0011, got is 0010 and 0100 stays
    // set for other waiters.
    if (mode == VKL_EVENT_WAIT_CLEAR) handle->bits.fetch_and(~got, std::memory_order_relaxed);
    if (bits) *bits = got;
    return 0;
}

// ---------------------------------------------------------------------------
// Threads
// ---------------------------------------------------------------------------

struct VKL_FenrikThreadRec {
    std::string name;
    VKL_Fenrik_ThreadParams params{};
    std::mutex mutex;
    std::thread thread;
    // Stays true after the entry function returns, so a record can be started only once.
    bool started = false;
};

// Only prepares the record; no thread runs until Thread_Start. The handle is set to null first, so
// a call refused for its parameters does not leave an old value behind.
int VKL_Fenrik_Thread_Create(VKL_FenrikThread* handle, const char* name, const VKL_Fenrik_ThreadParams* params) {
    if (!handle) return -1;
    *handle = nullptr;
    if (!params || !params->entry) return -1;
    auto* rec = new VKL_FenrikThreadRec;
    rec->name = name ? name : "";
    rec->params = *params;
    *handle = rec;
    return 0;
}

int VKL_Fenrik_Thread_Start(VKL_FenrikThread handle, uint32_t /*flags*/) {
    if (!handle) return -1;
    std::lock_guard<std::mutex> lock(handle->mutex);
    if (handle->started) return -1;
    void (*entry)() = handle->params.entry;
    // Linux limits a thread name to 15 characters plus the terminator and rejects longer ones, so
    // the name is cut instead of being lost.
    std::string name = handle->name.substr(0, 15);
    // Entry and name are captured by value. The new thread never reads the record through this
    // lambda, so it can go on after Thread_Destroy has detached it and deleted the record.
    handle->thread = std::thread([entry, name] {
        if (!name.empty()) pthread_setname_np(pthread_self(), name.c_str());
        entry();
    });
    handle->started = true;
    return 0;
}

int VKL_Fenrik_Thread_IsStarted(VKL_FenrikThread handle) {
    if (!handle) return 0;
    std::lock_guard<std::mutex> lock(handle->mutex);
    return handle->started ? 1 : 0;
}

int VKL_Fenrik_Thread_Destroy(VKL_FenrikThread handle) {
    if (!handle) return -1;
    {
        std::lock_guard<std::mutex> lock(handle->mutex);
        // False for a thread that was never started, which then needs neither join nor detach. A
        // started one needs one of the two, because destroying a joinable std::thread ends the
        // process.
        if (handle->thread.joinable()) {
            if (handle->thread.get_id() == std::this_thread::get_id()) {
                handle->thread.detach();   // a thread destroying itself finishes alone
            } else {
                // The owner stops the thread before destroying it; joining keeps its
                // last steps from touching objects freed after this call.
                handle->thread.join();
            }
        }
    }
    // Runs after the inner block has released the lock, since the mutex is part of the record.
    delete handle;
    return 0;
}

// ---------------------------------------------------------------------------
// Module registry
// ---------------------------------------------------------------------------

struct VKL_FenrikModuleRec {
    VKL_Fenrik_ModuleRecord record{};
    std::string name;
    std::atomic<int32_t> busy{0};
};

namespace {
std::mutex g_moduleMutex;
std::vector<VKL_FenrikModuleRec*> g_modules;
bool g_failNextRegister = false;
std::atomic<int32_t> g_startMode{-1};

// The caller must hold g_moduleMutex. Only pointer values are compared, so a handle is checked
// before anything reads through it.
bool IsRegistered(VKL_FenrikModuleRec* rec) {
    return std::find(g_modules.begin(), g_modules.end(), rec) != g_modules.end();
}
}  // namespace

VKL_FenrikModule VKL_Fenrik_Module_Register(const VKL_Fenrik_ModuleRecord* record) {
    if (!record || !record->name) return nullptr;
    std::lock_guard<std::mutex> lock(g_moduleMutex);
    // Tested after the argument checks, so a call with an invalid record does not use up the
    // requested failure.
    if (g_failNextRegister) {
        g_failNextRegister = false;
        return nullptr;
    }
    auto* rec = new VKL_FenrikModuleRec;
    rec->record = *record;
    rec->name = record->name;
    // The copied record still points to the caller's name; this redirects it to the copy owned
    // here, which lives as long as the record.
    rec->record.name = rec->name.c_str();
    g_modules.push_back(rec);
    // Written only on success and while the registry is locked; a refused registration leaves the
    // caller's variable as it was.
    if (record->handleOut) *record->handleOut = rec;
    return rec;
}

// Deletes the record, so the handle must not be used afterwards. A null or unregistered handle
// gives -1.
int VKL_Fenrik_Module_Unregister(VKL_FenrikModule context) {
    std::lock_guard<std::mutex> lock(g_moduleMutex);
    auto it = std::find(g_modules.begin(), g_modules.end(), context);
    if (!context || it == g_modules.end()) return -1;
    g_modules.erase(it);
    delete context;
    return 0;
}

int VKL_Fenrik_Module_Enter(VKL_FenrikModule context) {
    std::lock_guard<std::mutex> lock(g_moduleMutex);
    if (!context || !IsRegistered(context)) return -1;
    ++context->busy;
    return 0;
}

// Undoes one Enter. A call without a matching Enter is refused, which keeps the depth from going
// below 0.
int VKL_Fenrik_Module_Leave(VKL_FenrikModule context) {
    std::lock_guard<std::mutex> lock(g_moduleMutex);
    if (!context || !IsRegistered(context) || context->busy == 0) return -1;
    --context->busy;
    return 0;
}

int VKL_Fenrik_Set_Start_Mode(int32_t mode) {
    if (mode != 0 && mode != 1) return -1;
    g_startMode = mode;
    return 0;
}

// Gives -1 until a mode of 0 or 1 has been set.
int32_t VKL_Fenrik_Get_Start_Mode() { return g_startMode; }

int VKL_Test_Module_IsRegistered(const char* name) {
    if (!name) return 0;
    std::lock_guard<std::mutex> lock(g_moduleMutex);
    for (auto* rec : g_modules)
        if (rec->name == name) return 1;
    return 0;
}

// An unknown name gives 0, the same as a registered module that is idle. Names are not required to
// be unique; the earliest registration still in the list answers.
int32_t VKL_Test_Module_BusyDepth(const char* name) {
    if (!name) return 0;
    std::lock_guard<std::mutex> lock(g_moduleMutex);
    for (auto* rec : g_modules)
        if (rec->name == name) return rec->busy;
    return 0;
}

void VKL_Test_Module_FailNextRegister() {
    std::lock_guard<std::mutex> lock(g_moduleMutex);
    g_failNextRegister = true;
}
