// Windows, per-thread message queues, timers, registered messages and the
// immediate-drawing calls.
#include "platform/wince/wince_internal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <initializer_list>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Gives a process Win32-style windows, per-thread message queues, timers and simple line drawing,
// and reaches the windows of other processes through the station. A post finds the owner's queue
// through the window's slot and is collected by that thread in GetMessageW or PeekMessageW, then
// DispatchMessageW calls the window procedure. Packets from other processes enter through
// DeliverRemote; show, capture and query packets become internal requests that the message loop
// carries out itself. The state lock guards classes, windows and hooks, each queue has its own two
// locks, and drawing has one more. These locks are released before window procedures and installed
// handlers are called.
static_assert(sizeof(uintptr_t) == 8, "window handles carry the pid in their upper bits");

namespace {

using Clock = std::chrono::steady_clock;

// Requests from outside handled by the message loop itself, never dispatched.
const UINT kShowRequest = 0x7FFF0001;
const UINT kCaptureRequest = 0x7FFF0002;
const UINT kQueryRequest = 0x7FFF0003;

// Matches uses this to let requests past a message range, and both message loops use it to keep
// them from the caller.
bool IsRequest(UINT message) {
    return message == kShowRequest || message == kCaptureRequest || message == kQueryRequest;
}

// Waits in Queue::queries for its kQueryRequest message, since a MSG has only numbers to carry and
// no room for the name.
struct Query {
    uint32_t kind;
    std::string reply;   // the asker's reply file in the station folder
};

// Identified by window and id together; window is null for a timer that belongs to a thread only.
// It becomes a WM_TIMER message only when the owner looks at the queue after `due`.
struct Timer {
    HWND window;
    uintptr_t id;
    UINT period;
    TIMERPROC callback;
    Clock::time_point due;
};

// Posters append to `posted` under `lock`. The owner thread moves all of it to
// `taken` at once and takes messages from there under `takenLock`, which nobody
// else needs but a destroy: owner and posters meet on `lock` once a batch, not
// once a message. Every message in `taken` is older than those in `posted`.
// Lock order: takenLock, then lock.
struct Queue {
    std::mutex takenLock;
    std::deque<MSG> taken;
    std::mutex lock;
    std::condition_variable wake;
    std::deque<MSG> posted;
    // File names belonging to posted kCaptureRequest messages, first in, first out. Guarded by
    // `lock`, like queries, timers and the quit fields.
    std::deque<std::string> captures;
    std::deque<Query> queries;
    std::vector<Timer> timers;
    // A flag instead of a posted message, so that matching messages already in the queue are
    // delivered before WM_QUIT.
    bool quit = false;
    int quitCode = 0;
    DWORD threadId = 0;
    // Set while the owner sleeps in GetMessageW or MsgWaitForMultipleObjects; a post
    // wakes it only then.
    bool waiting = false;
    // Posts so far (under `lock`), and as many as the owner had when it last looked at
    // the queue: MsgWaitForMultipleObjects waits for a post newer than that look.
    std::atomic<uint64_t> posts{0};
    std::atomic<uint64_t> seen{0};
};

struct Window {
    // The low 16 bits of the handle, and the index into g_slots.
    uint32_t id;
    std::u16string className;
    std::u16string caption;
    // Copied from the class at creation, so the window keeps working after its class is
    // unregistered.
    WNDPROC proc;
    bool visible;
    // Created without a parent. Only such windows are published to the station, found by the
    // searches and reached by a broadcast.
    bool topLevel;
    RECT rect;   // screen position and size
    Queue* queue;
};

struct ClassEntry {
    std::u16string name;
    WNDPROC proc;
};

struct State {
    // Recursive because functions holding it call helpers that take it again, as SetTimer does
    // with ThisQueue.
    std::recursive_mutex lock;
    std::vector<ClassEntry> classes;
    std::map<uint32_t, Window> windows;
    std::vector<Queue*> queues;   // kept for the process lifetime
    uint32_t nextId = 1;
    HWND capture = nullptr;
    // This process's own record of the foreground window, the fallback when the station names none
    // that still exists.
    HWND foreground = nullptr;
    std::map<std::string, UINT> registered;
    // Read on every GetMessageW; atomics keep the state lock off that path.
    std::atomic<int (*)(void)> pump{nullptr};
    // The thread that installed the pump; GetMessageW runs the pump on no other.
    std::atomic<DWORD> pumpThread{0};
    int (*captureHandler)(const char*) = nullptr;
    WinCE_QueryHandler queryHandler = nullptr;
    uintptr_t nextTimerId = 0x10000;
};

State& S() {
    static State* s = new State;   // outlives exit(): other threads may still post
    return *s;
}

// What posting and dispatching need of a window, by window id, readable without
// the state lock. Written under the state lock when the window is created (the
// procedure first) and cleared when it is destroyed (before its queue is purged,
// see PostLocal). Queues live for the process, so a stale pointer stays valid.
struct WindowSlot {
    std::atomic<Queue*> queue{nullptr};
    std::atomic<WNDPROC> proc{nullptr};
};
// Indexed by the low 16 bits of a handle, so any id from SplitHwnd is within the array.
WindowSlot g_slots[0x10000];

thread_local Queue* t_queue = nullptr;
// The time of the message this thread handles (GetMessageTime).
thread_local DWORD t_messageTime = 0;

// Creates the queue on the thread's first use and enters it in the process list, which KillTimer
// walks. Later calls return the thread's own pointer without a lock.
Queue* ThisQueue() {
    if (!t_queue) {
        Queue* q = new Queue;
        q->threadId = GetCurrentThreadId();
        std::lock_guard<std::recursive_mutex> g(S().lock);
        S().queues.push_back(q);
        t_queue = q;
    }
    return t_queue;
}

// getpid() is a system call; the pid is kept and forgotten in a forked child.
std::atomic<uint32_t> g_pid{0};

void ForgetPid() {
    g_pid.store(0, std::memory_order_relaxed);
}

uint32_t Pid() {
    uint32_t pid = g_pid.load(std::memory_order_relaxed);
    if (!pid) {
        // The fork handler is registered before the pid is first stored, so a child cannot inherit
        // a kept pid that nothing resets. Two threads arriving here together store the same value.
        static const int registered = pthread_atfork(nullptr, nullptr, ForgetPid);
        (void)registered;
        pid = (uint32_t)getpid();
        g_pid.store(pid, std::memory_order_relaxed);
    }
    return pid;
}

// Pid 1234 (0x4D2) and id 5 give 0x04D20005. Sorting handles therefore sorts by process first and
// by window id second.
HWND MakeHwnd(uint32_t pid, uint32_t id) {
    return (HWND)(uintptr_t)(((uint64_t)pid << 16) | id);
}

bool SplitHwnd(HWND h, uint32_t* pid, uint32_t* id) {
    uintptr_t v = (uintptr_t)h;
    // Null and the small special handle values carry no pid. On this return *pid and *id stay
    // unwritten, so callers must test the result or initialise both.
    if (v <= 0xFFFF) {
        return false;
    }
    *pid = (uint32_t)(v >> 16);
    *id = (uint32_t)(v & 0xFFFF);
    return *id != 0;
}

// The local window of a handle, or null (caller holds the state lock).
Window* LocalWindow(HWND h) {
    uint32_t pid, id;
    if (!SplitHwnd(h, &pid, &id) || pid != Pid()) {
        return nullptr;
    }
    // Map nodes stay in place while other windows come and go, but a destroy on another thread
    // erases this one. The pointer is therefore good only while the state lock is held.
    auto it = S().windows.find(id);
    return it == S().windows.end() ? nullptr : &it->second;
}

// The message queue of a local window, or null.
Queue* LocalQueue(HWND h) {
    std::lock_guard<std::recursive_mutex> g(S().lock);
    Window* w = LocalWindow(h);
    return w ? w->queue : nullptr;
}

// Handles with this process's pid are turned away, so a window already destroyed here is not
// looked up in the station.
bool RemoteWindow(HWND h, wince::StationWindow* out) {
    uint32_t pid, id;
    return SplitHwnd(h, &pid, &id) && pid != Pid() && wince::StationFind(pid, id, out);
}

// Called with the state lock held, so creation and visibility changes reach the station in the
// order they happen here.
void Publish(const Window& w) {
    if (!w.topLevel) {
        return;
    }
    wince::StationWindow sw;
    sw.pid = Pid();
    sw.id = w.id;
    sw.tid = w.queue->threadId;
    sw.visible = w.visible;
    sw.className = w.className;
    sw.caption = w.caption;
    wince::StationPublish(sw);
}

// The slot of a window of this process (it may be empty), or null.
WindowSlot* LocalSlot(HWND h) {
    uint32_t pid, id;
    if (!SplitHwnd(h, &pid, &id) || pid != Pid()) {
        return nullptr;
    }
    return &g_slots[id];
}

// Appends under the queue lock, unless `slot` no longer leads to the queue (its
// window went meanwhile). Only the owner thread waits on a queue, so one
// notification is enough, and none while it is not waiting.
bool PostTo(Queue* q, const MSG& m, const WindowSlot* slot = nullptr) {
    bool wake;
    {
        std::lock_guard<std::mutex> g(q->lock);
        // The first look at the slot was made without this lock. A different queue here means that
        // the window went, or that its id now belongs to a window of another thread.
        if (slot && slot->queue.load(std::memory_order_relaxed) != q) {
            return false;
        }
        q->posted.push_back(m);
        q->posts.fetch_add(1, std::memory_order_relaxed);
        // The owner sets `waiting` under the same lock before it sleeps. Either this post sees the
        // flag and notifies, or the owner sees the message before sleeping.
        wake = q->waiting;
    }
    // Notified after unlocking, so the woken owner does not at once block on the lock.
    if (wake) {
        q->wake.notify_one();
    }
    return true;
}

// Without the state lock. DestroyWindow empties the slot before it purges the
// queue under the queue lock, and PostTo looks at the slot again under that lock:
// a post racing with the destroy is either purged or refused, never left behind.
bool PostLocal(HWND window, UINT message, WPARAM wParam, LPARAM lParam, DWORD time) {
    WindowSlot* slot = LocalSlot(window);
    Queue* q = slot ? slot->queue.load(std::memory_order_acquire) : nullptr;
    if (!q) {
        return false;
    }
    MSG m = {window, message, wParam, lParam, time, {0, 0}};
    return PostTo(q, m, slot);
}

bool PostLocal(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return PostLocal(window, message, wParam, lParam, GetTickCount());
}

// Returns copied handles, so callers can post or run procedures without the state lock. A window
// may be gone by the time its handle is used, and callers must cope with that.
std::vector<HWND> LocalTopLevel() {
    std::vector<HWND> out;
    std::lock_guard<std::recursive_mutex> g(S().lock);
    for (auto& w : S().windows) {
        if (w.second.topLevel) {
            out.push_back(MakeHwnd(Pid(), w.first));
        }
    }
    return out;
}

// The window filter applies to requests as well, but the range does not: a loop asking only for
// 0x100 to 0x108 still serves them. A range of 0 to 0 means no range.
bool Matches(const MSG& m, HWND window, UINT lo, UINT hi) {
    if (window && m.hwnd != window) {
        return false;
    }
    if (IsRequest(m.message)) {
        return true;
    }
    return (lo == 0 && hi == 0) || (m.message >= lo && m.message <= hi);
}

// The answer goes to a file of the station folder under the asker's name:
// written aside, then renamed, so the asker never reads half of it.
void AnswerQuery(const Query& query) {
    WinCE_QueryHandler handler;
    {
        std::lock_guard<std::recursive_mutex> g(S().lock);
        handler = S().queryHandler;
    }
    std::string dir = wince::StationDir();
    if (dir.empty()) {
        return;
    }
    std::vector<char> answer(1 << 16);
    // Without a handler the answer is empty but still written, so the asker gets a reply instead
    // of waiting for its timeout.
    size_t n = handler ? handler(query.kind, answer.data(), answer.size()) : 0;
    // Guards the write below against a handler that reports more than the 64 KiB it was given.
    n = std::min(n, answer.size());
    // The names below are resolved against this open folder, so renaming the folder meanwhile
    // cannot split the work between two places. O_NOFOLLOW refuses a folder path that ends in a
    // symbolic link.
    int folder = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0) {
        return;
    }
    const std::string part = query.reply + ".part", done = query.reply + ".reply";
    // A leftover of the same name would make the O_EXCL creation fail.
    unlinkat(folder, part.c_str(), 0);
    int fd = openat(folder, part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
        bool ok = true;
        // write may take fewer bytes than offered, so `at` moves on by what it took. An empty
        // answer skips the loop and leaves an empty file.
        for (size_t at = 0; ok && at < n;) {
            ssize_t w = write(fd, answer.data() + at, n - at);
            ok = w > 0;
            at += ok ? (size_t)w : 0;
        }
        close(fd);
        // After a short write or a failed rename the partial file is removed; the asker then sees
        // no reply at all instead of a damaged one.
        if (!ok || renameat(folder, part.c_str(), folder, done.c_str()) != 0) {
            unlinkat(folder, part.c_str(), 0);
        }
    }
    close(folder);
}

// A reply name: what navi-send makes of its pid and a count; nothing that could
// name another file.
bool IsValidReplyName(const char* name) {
    size_t n = name ? std::char_traits<char>::length(name) : 0;
    // At least one character must follow the six of the prefix, and the length test comes first so
    // that six characters are there to read. "reply-1234-0" passes; a slash or a dot after the
    // prefix fails in the loop.
    if (n < 7 || n > 48 || std::string(name, 6) != "reply-") {
        return false;
    }
    for (size_t i = 6; i < n; ++i) {
        char c = name[i];
        if (!((c >= '0' && c <= '9') || c == '-')) {
            return false;
        }
    }
    return true;
}

// Runs on the queue's owner thread and needs both queue locks free: it takes q->lock itself, and a
// handler may post or read messages.
void HandleRequest(Queue* q, const MSG& m) {
    if (m.message == kShowRequest) {
        ShowWindow(m.hwnd, (int)m.wParam);
        return;
    }
    if (m.message == kQueryRequest) {
        Query query;
        {
            std::lock_guard<std::mutex> g(q->lock);
            if (q->queries.empty()) {
                return;
            }
            query = q->queries.front();
            q->queries.pop_front();
        }
        AnswerQuery(query);
        return;
    }
    std::string name;
    {
        // The name is copied out under the lock, and the handler runs after it is released, so
        // posters are not held up by a slow capture.
        std::lock_guard<std::mutex> g(q->lock);
        if (q->captures.empty()) {
            return;
        }
        name = q->captures.front();
        q->captures.pop_front();
    }
    int (*handler)(const char*);
    {
        std::lock_guard<std::recursive_mutex> g(S().lock);
        handler = S().captureHandler;
    }
    if (handler) {
        handler(name.c_str());
    } else {
        std::fprintf(stderr, "[wince] capture %s: no capture handler\n", name.c_str());
    }
}

// The first message of `taken` for the filter (caller holds takenLock).
bool TakeTaken(Queue* q, HWND window, UINT lo, UINT hi, bool remove, MSG* out) {
    // Scans from the oldest message. A filter may skip older ones, which keep their places for a
    // later call.
    for (auto it = q->taken.begin(); it != q->taken.end(); ++it) {
        if (Matches(*it, window, lo, hi)) {
            *out = *it;
            if (remove) {
                q->taken.erase(it);
            }
            return true;
        }
    }
    return false;
}

// Moves what was posted behind what the owner has taken (caller holds both locks).
void Collect(Queue* q) {
    if (q->posted.empty()) {
        return;
    }
    // Usually the owner has used up its batch, and a swap hands over the new one without copying a
    // message. Otherwise the new messages go behind the older ones, which keeps the order of
    // posting.
    if (q->taken.empty()) {
        q->taken.swap(q->posted);
    } else {
        q->taken.insert(q->taken.end(), q->posted.begin(), q->posted.end());
        q->posted.clear();
    }
}

// One step of the queue under both locks: a posted message, the quit flag or a
// due timer. Returns 1 with *out filled, 0 when nothing is there.
int TakeOne(Queue* q, HWND window, UINT lo, UINT hi, bool remove, MSG* out,
            Clock::time_point* nextDue) {
    Collect(q);
    // `taken` is scanned again because Collect may just have added a match, so posted messages
    // come before the quit flag and the timers.
    if (TakeTaken(q, window, lo, hi, remove, out)) {
        return 1;
    }
    // The quit ignores both filters. A look without removal leaves the flag set, so WM_QUIT is
    // found again next time.
    if (q->quit) {
        *out = MSG{nullptr, WM_QUIT, (WPARAM)q->quitCode, 0, GetTickCount(), {0, 0}};
        if (remove) {
            q->quit = false;
        }
        return 1;
    }
    *nextDue = Clock::time_point::max();
    if (q->timers.empty()) {
        return 0;
    }
    Clock::time_point now = Clock::now();
    // The first due timer in list order wins. Timers not yet due lower *nextDue, which tells
    // GetMessageW how long it may sleep; a timer outside the filter does not shorten that sleep.
    for (Timer& t : q->timers) {
        if (window && t.window != window) {
            continue;
        }
        if (!((lo == 0 && hi == 0) || (WM_TIMER >= lo && WM_TIMER <= hi))) {
            continue;
        }
        if (t.due <= now) {
            *out = MSG{t.window, WM_TIMER, t.id, (LPARAM)t.callback, GetTickCount(), {0, 0}};
            if (remove) {
                // Coalesced: a late loop gets one WM_TIMER, never a backlog.
                std::chrono::milliseconds period(t.period);
                // With a period of 100 and a due time of 1000, a look at 1030 sets 1100 and keeps
                // the rhythm. A look at 1250 finds 1100 already past and sets 1350, dropping the
                // missed ticks.
                t.due += period;
                if (t.due <= now) {
                    t.due = now + period;
                }
            }
            return 1;
        }
        *nextDue = std::min(*nextDue, t.due);
    }
    return 0;
}

// Broadcasts to the windows of the other processes of the station.
void PostToOtherProcesses(UINT message, WPARAM wParam, LPARAM lParam) {
    if (!wince::RemoteAllowed(message)) {
        return;
    }
    for (const wince::StationWindow& w : wince::StationList()) {
        // Windows of this process are skipped here, because both broadcasting callers have already
        // served them from LocalTopLevel.
        if (w.pid != Pid()) {
            wince::StationSend(w.pid, w.id, wince::kPacketMessage, message, wParam, lParam,
                               nullptr);
        }
    }
}

// The longest sleep of GetMessageW while a pump is installed, and the least time between two pump
// runs within one call.
const std::chrono::milliseconds kPumpSlice(10);

}  // namespace

// ---------------------------------------------------------------------------
// Windows
// ---------------------------------------------------------------------------
ATOM RegisterClassW(const WNDCLASSW* wndClass) {
    if (!wndClass || !wndClass->lpszClassName || !*wndClass->lpszClassName ||
        !wndClass->lpfnWndProc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::u16string name = wndClass->lpszClassName;
    std::lock_guard<std::recursive_mutex> g(S().lock);
    // Names are compared without ASCII case, so "Main" and "MAIN" are the same class.
    for (const ClassEntry& c : S().classes) {
        if (wince::EqualNoCase(c.name, name)) {
            SetLastError(ERROR_CLASS_ALREADY_EXISTS);
            return 0;
        }
    }
    S().classes.push_back(ClassEntry{name, wndClass->lpfnWndProc});
    return (ATOM)(0xC000 + S().classes.size());
}

// Windows of the class may still exist: each holds its own copy of the procedure and the name.
BOOL UnregisterClassW(LPCWSTR className, HINSTANCE) {
    if (!className) {
        return FALSE;
    }
    std::lock_guard<std::recursive_mutex> g(S().lock);
    auto& cs = S().classes;
    for (auto it = cs.begin(); it != cs.end(); ++it) {
        if (wince::EqualNoCase(it->name, className)) {
            cs.erase(it);
            return TRUE;
        }
    }
    return FALSE;
}

HWND CreateWindowExW(DWORD, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU, HINSTANCE, LPVOID) {
    if (!className) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // The window belongs to the calling thread, whose queue receives its messages and timers from
    // now on.
    Queue* q = ThisQueue();
    std::lock_guard<std::recursive_mutex> g(S().lock);
    State& s = S();
    const ClassEntry* cls = nullptr;
    for (const ClassEntry& c : s.classes) {
        if (wince::EqualNoCase(c.name, className)) {
            cls = &c;
        }
    }
    // The usable ids are 1 to 0xFFFE. Refusing at that many windows also guarantees that the
    // search below finds a free id and ends.
    if (!cls || s.windows.size() >= 0xFFFE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Ids continue upwards before they are reused, so an old handle does not soon name a new
    // window. After 0xFFFE the counter stands at 0xFFFF and wraps to 1; 0 and 0xFFFF are never
    // given out.
    while (s.windows.count(s.nextId) || s.nextId == 0 || s.nextId == 0xFFFF) {
        s.nextId = s.nextId >= 0xFFFE ? 1 : s.nextId + 1;
    }
    uint32_t id = s.nextId++;
    Window w;
    w.id = id;
    w.className = cls->name;
    w.caption = windowName ? windowName : u"";
    w.proc = cls->proc;
    w.visible = (style & WS_VISIBLE) != 0;
    w.topLevel = parent == nullptr;
    w.rect.left = x == CW_USEDEFAULT ? 0 : x;
    w.rect.top = y == CW_USEDEFAULT ? 0 : y;
    w.rect.right = w.rect.left + (width == CW_USEDEFAULT ? 0 : std::max(width, 0));
    w.rect.bottom = w.rect.top + (height == CW_USEDEFAULT ? 0 : std::max(height, 0));
    w.queue = q;
    s.windows[id] = w;
    g_slots[id].proc.store(w.proc, std::memory_order_relaxed);
    // The release store pairs with the acquire load in PostLocal: a thread that finds the queue
    // here also sees the procedure stored before it.
    g_slots[id].queue.store(q, std::memory_order_release);
    Publish(w);
    return MakeHwnd(Pid(), id);
}

BOOL DestroyWindow(HWND window) {
    WNDPROC proc;
    {
        std::lock_guard<std::recursive_mutex> g(S().lock);
        Window* w = LocalWindow(window);
        if (!w) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        proc = w->proc;
    }
    // The procedure runs on the calling thread, without the state lock and while the window still
    // exists, so it can use the handle and call back into these functions.
    proc(window, WM_DESTROY, 0, 0);
    uint32_t pid = 0, id = 0;
    SplitHwnd(window, &pid, &id);
    Queue* q = nullptr;
    {
        // The window is looked up again because the lock was free while the procedure ran, and the
        // earlier pointer may be dead.
        std::lock_guard<std::recursive_mutex> g(S().lock);
        Window* w = LocalWindow(window);
        if (!w) {
            return TRUE;   // destroyed again from inside WM_DESTROY
        }
        q = w->queue;
        S().windows.erase(id);
        // Emptied before the purge below. In the other order a post could slip in after the purge
        // and stay queued for a window that no longer exists.
        g_slots[id].queue.store(nullptr);
        g_slots[id].proc.store(nullptr);
        if (S().capture == window) {
            S().capture = nullptr;
        }
        if (S().foreground == window) {
            S().foreground = nullptr;
        }
    }
    {
        // What was still posted or timed for the window goes with it.
        std::lock_guard<std::mutex> gt(q->takenLock);
        // Both lists must be cleared under both locks, or Collect could move a message from one to
        // the other between the two passes.
        std::lock_guard<std::mutex> g(q->lock);
        auto ofWindow = [&](const MSG& m) { return m.hwnd == window; };
        for (std::deque<MSG>* list : {&q->taken, &q->posted}) {
            list->erase(std::remove_if(list->begin(), list->end(), ofWindow), list->end());
        }
        auto& t = q->timers;
        t.erase(std::remove_if(t.begin(), t.end(), [&](const Timer& x) { return x.window == window; }),
                t.end());
    }
    wince::StationWithdraw(id);
    return TRUE;
}

// Only WM_CLOSE has a default action; any other message returns 0 without effect.
LRESULT DefWindowProcW(HWND window, UINT message, WPARAM, LPARAM) {
    if (message == WM_CLOSE) {
        DestroyWindow(window);
    }
    return 0;
}

BOOL SetWindowPos(HWND window, HWND, int x, int y, int cx, int cy, UINT flags) {
    std::lock_guard<std::recursive_mutex> g(S().lock);
    Window* w = LocalWindow(window);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // The size is taken before the move, because moving changes left and top only. A window at
    // 10,10 to 110,60 moved to 50,20 with SWP_NOSIZE ends at 50,20 to 150,70.
    LONG width = w->rect.right - w->rect.left;
    LONG height = w->rect.bottom - w->rect.top;
    if (!(flags & SWP_NOMOVE)) {
        w->rect.left = x;
        w->rect.top = y;
    }
    if (!(flags & SWP_NOSIZE)) {
        width = std::max(cx, 0);
        height = std::max(cy, 0);
    }
    w->rect.right = w->rect.left + width;
    w->rect.bottom = w->rect.top + height;
    return TRUE;
}

// Guarded by the state lock; ShowWindow copies it there and calls the copy after unlocking.
static void (*g_showHandler)(HWND, int) = nullptr;

void WinCE_SetShowHandler(void (*handler)(HWND window, int visible)) {
    std::lock_guard<std::recursive_mutex> g(S().lock);
    g_showHandler = handler;
}

// Returns whether the window was visible before, not whether the call succeeded. The handler and
// the station hear only of real changes, so showing a visible window again does nothing more.
BOOL ShowWindow(HWND window, int command) {
    bool show = command != SW_HIDE;
    void (*handler)(HWND, int) = nullptr;
    bool local = false;
    bool was = false;
    {
        std::lock_guard<std::recursive_mutex> g(S().lock);
        if (Window* w = LocalWindow(window)) {
            local = true;
            was = w->visible;
            w->visible = show;
            if (was != show) {
                Publish(*w);
                handler = g_showHandler;
            }
        }
    }
    if (local) {
        if (handler) {
            handler(window, show ? 1 : 0);
        }
        return was ? TRUE : FALSE;
    }
    wince::StationWindow rw;
    if (!RemoteWindow(window, &rw)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // The owner shows or hides it on its own UI thread.
    wince::StationSend(rw.pid, rw.id, wince::kPacketShow, 0, (WPARAM)command, 0, nullptr);
    // The visibility last published, since the packet has only been sent and the owner may not
    // have acted on it yet.
    return rw.visible ? TRUE : FALSE;
}

// True only for windows of this process; a valid handle of another process gives FALSE, which is
// why callers pair this with RemoteWindow.
BOOL IsWindow(HWND window) {
    std::lock_guard<std::recursive_mutex> g(S().lock);
    return LocalWindow(window) ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND window) {
    {
        std::lock_guard<std::recursive_mutex> g(S().lock);
        if (Window* w = LocalWindow(window)) {
            return w->visible ? TRUE : FALSE;
        }
    }
    wince::StationWindow rw;
    return RemoteWindow(window, &rw) && rw.visible ? TRUE : FALSE;
}

BOOL GetClientRect(HWND window, RECT* rect) {
    std::lock_guard<std::recursive_mutex> g(S().lock);
    Window* w = LocalWindow(window);
    if (!w || !rect) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    *rect = RECT{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
    return TRUE;
}

BOOL ClientToScreen(HWND window, POINT* point) {
    std::lock_guard<std::recursive_mutex> g(S().lock);
    Window* w = LocalWindow(window);
    if (!w || !point) {
        return FALSE;
    }
    // The client area starts at the window's top left corner, with no frame or title between them.
    point->x += w->rect.left;
    point->y += w->rect.top;
    return TRUE;
}

HWND SetCapture(HWND window) {
    std::lock_guard<std::recursive_mutex> g(S().lock);
    HWND previous = S().capture;
    // Null or an unknown handle leaves the present capture as it is; ReleaseCapture is the way to
    // clear it.
    if (LocalWindow(window)) {
        S().capture = window;
    }
    return previous;
}

BOOL ReleaseCapture() {
    std::lock_guard<std::recursive_mutex> g(S().lock);
    S().capture = nullptr;
    return TRUE;
}

HWND GetCapture() {
    std::lock_guard<std::recursive_mutex> g(S().lock);
    return S().capture;
}

HWND FindWindowW(LPCWSTR className, LPCWSTR windowName) {
    // A null class or caption matches anything, and the comparison ignores ASCII case.
    auto match = [&](const std::u16string& cls, const std::u16string& caption) {
        return (!className || wince::EqualNoCase(cls, className)) &&
               (!windowName || wince::EqualNoCase(caption, windowName));
    };
    {
        std::lock_guard<std::recursive_mutex> g(S().lock);
        for (auto& w : S().windows) {
            if (w.second.topLevel && match(w.second.className, w.second.caption)) {
                return MakeHwnd(Pid(), w.first);
            }
        }
    }
    for (const wince::StationWindow& w : wince::StationList()) {
        // Entries of this process are skipped because the live window map has just answered for
        // it.
        if (w.pid != Pid() && match(w.className, w.caption)) {
            return MakeHwnd(w.pid, w.id);
        }
    }
    return nullptr;
}

BOOL SetForegroundWindow(HWND window) {
    uint32_t pid = 0, id = 0;
    wince::StationWindow rw;
    if (!IsWindow(window) && !RemoteWindow(window, &rw)) {
        return FALSE;
    }
    // The check above has accepted the handle, so it splits into a real pid and id for the
    // station.
    SplitHwnd(window, &pid, &id);
    {
        std::lock_guard<std::recursive_mutex> g(S().lock);
        S().foreground = window;
    }
    wince::StationSetForeground(pid, id);
    return TRUE;
}

HWND GetForegroundWindow() {
    uint32_t pid, id;
    if (wince::StationGetForeground(&pid, &id)) {
        HWND h = MakeHwnd(pid, id);
        wince::StationWindow rw;
        // The station may still name a window that is gone, so its answer counts only if the
        // window can be found.
        if (IsWindow(h) || RemoteWindow(h, &rw)) {
            return h;
        }
    }
    std::lock_guard<std::recursive_mutex> g(S().lock);
    return LocalWindow(S().foreground) ? S().foreground : nullptr;
}

HWND GetWindow(HWND window, UINT command) {
    // The window list: the foreground window first, then every station window by
    // process and creation.
    std::vector<HWND> order;
    HWND fg = GetForegroundWindow();
    if (fg) {
        order.push_back(fg);
    }
    std::vector<HWND> all = LocalTopLevel();
    for (const wince::StationWindow& w : wince::StationList()) {
        if (w.pid != Pid()) {
            all.push_back(MakeHwnd(w.pid, w.id));
        }
    }
    // Handles hold the pid above the id, so this gives one stable order by process and then
    // window, whatever order the station lists them in.
    std::sort(all.begin(), all.end());
    for (HWND h : all) {
        if (h != fg) {
            order.push_back(h);
        }
    }
    if (command == GW_HWNDFIRST) {
        return order.empty() ? nullptr : order.front();
    }
    if (command != GW_HWNDNEXT) {
        return nullptr;
    }
    // The list is built anew on each call, and the position is found by handle. If the given
    // window has vanished since the last call, the walk ends with null.
    auto it = std::find(order.begin(), order.end(), window);
    if (it == order.end() || ++it == order.end()) {
        return nullptr;
    }
    return *it;
}

DWORD GetWindowThreadProcessId(HWND window, DWORD* processId) {
    {
        std::lock_guard<std::recursive_mutex> g(S().lock);
        if (Window* w = LocalWindow(window)) {
            if (processId) {
                *processId = Pid();
            }
            return w->queue->threadId;
        }
    }
    wince::StationWindow rw;
    if (!RemoteWindow(window, &rw)) {
        // A failed lookup also clears the caller's pid, so no older value is mistaken for an
        // answer.
        if (processId) {
            *processId = 0;
        }
        return 0;
    }
    if (processId) {
        *processId = rw.pid;
    }
    return rw.tid;
}

// ---------------------------------------------------------------------------
// Messages
// ---------------------------------------------------------------------------
BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // A broadcast reports TRUE even if some or all windows could not be reached.
    if (window == HWND_BROADCAST) {
        for (HWND h : LocalTopLevel()) {
            PostLocal(h, message, wParam, lParam);
        }
        PostToOtherProcesses(message, wParam, lParam);
        return TRUE;
    }
    // A message without a window goes to the caller's own queue. DispatchMessageW finds no
    // procedure for it, so the loop itself has to look at it.
    if (!window) {
        MSG m = {nullptr, message, wParam, lParam, GetTickCount(), {0, 0}};
        PostTo(ThisQueue(), m);
        return TRUE;
    }
    if (PostLocal(window, message, wParam, lParam)) {
        return TRUE;
    }
    uint32_t pid, id;
    // PostLocal has already failed, so a handle with this process's pid names a window that is
    // gone.
    if (!SplitHwnd(window, &pid, &id) || pid == Pid()) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (!wince::RemoteAllowed(message)) {
        // The peer would drop it: it may carry a pointer of this process.
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (!wince::StationSend(pid, id, wince::kPacketMessage, message, wParam, lParam, nullptr)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return TRUE;
}

LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (window == HWND_BROADCAST) {
        for (HWND h : LocalTopLevel()) {
            SendMessageW(h, message, wParam, lParam);
        }
        PostToOtherProcesses(message, wParam, lParam);
        return 0;
    }
    // The procedure runs directly on the calling thread, whichever thread owns the window, and the
    // state lock is released first.
    WNDPROC proc = nullptr;
    {
        std::lock_guard<std::recursive_mutex> g(S().lock);
        if (Window* w = LocalWindow(window)) {
            proc = w->proc;
        }
    }
    if (proc) {
        // Handled at once: it is posted now, and the message being handled before
        // it is again once it returns.
        DWORD outer = t_messageTime;
        t_messageTime = GetTickCount();
        LRESULT result = proc(window, message, wParam, lParam);
        t_messageTime = outer;
        return result;
    }
    // Another process: delivered without waiting for a result.
    PostMessageW(window, message, wParam, lParam);
    return 0;
}

void PostQuitMessage(int exitCode) {
    Queue* q = ThisQueue();
    {
        std::lock_guard<std::mutex> g(q->lock);
        // Delivered once no matching posted message is left. A second call before that only
        // replaces the exit code.
        q->quit = true;
        q->quitCode = exitCode;
    }
    q->wake.notify_all();
}

BOOL GetMessageW(MSG* msg, HWND window, UINT filterMin, UINT filterMax) {
    // Returns -1 on bad arguments, so a loop that tests only for non-zero would keep running on an
    // error.
    if (!msg || (window && !IsWindow(window))) {
        SetLastError(msg ? ERROR_INVALID_WINDOW_HANDLE : ERROR_INVALID_PARAMETER);
        return -1;
    }
    Queue* q = ThisQueue();
    bool pumped = false;   // the pump runs on entry, then once a slice
    Clock::time_point lastPump;
    for (;;) {
        int (*pump)(void) = S().pumpThread.load() == q->threadId ? S().pump.load() : nullptr;
        // The pump runs before the queue is read, so messages it posts are found in the same pass.
        // The slice limit keeps a burst of wakeups from running it each time.
        if (pump && (!pumped || Clock::now() - lastPump >= kPumpSlice)) {
            pump();
            pumped = true;
            lastPump = Clock::now();
        }
        std::unique_lock<std::mutex> t(q->takenLock);
        std::unique_lock<std::mutex> g(q->lock, std::defer_lock);
        Clock::time_point nextDue = Clock::time_point::max();
        // Mostly served from what was collected before, without meeting the posters.
        bool got = TakeTaken(q, window, filterMin, filterMax, true, msg);
        if (!got) {
            // Taken only when `taken` had no match, and after takenLock, as the lock order
            // demands.
            g.lock();
            got = TakeOne(q, window, filterMin, filterMax, true, msg, &nextDue) != 0;
        }
        if (got) {
            if (IsRequest(msg->message)) {
                // q->lock is held only if the slower path was taken. Both locks must be free
                // before HandleRequest, which locks the queue again; std::mutex does not allow
                // that twice on one thread.
                if (g.owns_lock()) {
                    g.unlock();
                }
                t.unlock();
                HandleRequest(q, *msg);
                continue;
            }
            t_messageTime = msg->time;
            return msg->message == WM_QUIT ? 0 : 1;
        }
        t.unlock();   // a destroy on another thread may purge while this one sleeps
        Clock::time_point until = nextDue;
        if (pump) {
            until = std::min(until, Clock::now() + kPumpSlice);
        }
        // q->lock has been held since the queue was found empty, and the wait releases it in one
        // step, so a post in between cannot go unnoticed.
        q->waiting = true;
        // With neither a timer nor a pump there is no deadline, and only a notification ends the
        // sleep.
        if (until == Clock::time_point::max()) {
            q->wake.wait(g);
        } else {
            q->wake.wait_until(g, until);
        }
        // Whatever ended the sleep, the loop looks at everything afresh, so a spurious wakeup
        // costs one more pass and a newly set timer gets its deadline counted.
        q->waiting = false;
    }
}

DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* /*handles*/, BOOL /*waitAll*/, DWORD milliseconds,
                                DWORD /*wakeMask*/) {
    // Waiting on handles is not supported; only the thread's queue can end the wait.
    if (count != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    Queue* q = ThisQueue();
    const bool forever = milliseconds == INFINITE;
    const Clock::time_point until = forever ? Clock::time_point::max() : Clock::now() + std::chrono::milliseconds(milliseconds);
    std::unique_lock<std::mutex> g(q->lock);
    // With posts and seen both at 7 the thread sleeps; the next post makes 8 and ends the wait,
    // after which seen is 8 too. The predicate covers spurious wakeups and a quit, while a due
    // timer does not end this wait.
    auto arrived = [q] {
        return q->quit || q->posts.load(std::memory_order_relaxed) != q->seen.load(std::memory_order_relaxed);
    };
    q->waiting = true;
    bool got = true;
    if (forever) {
        q->wake.wait(g, arrived);
    } else {
        got = q->wake.wait_until(g, until, arrived);
    }
    q->waiting = false;
    q->seen.store(q->posts.load(std::memory_order_relaxed), std::memory_order_relaxed);
    return got ? WAIT_OBJECT_0 + count : WAIT_TIMEOUT;
}

// Never waits and does not run the input pump.
BOOL PeekMessageW(MSG* msg, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags) {
    if (!msg) {
        return FALSE;
    }
    Queue* q = ThisQueue();
    // What is posted from now on is news to MsgWaitForMultipleObjects.
    q->seen.store(q->posts.load(std::memory_order_relaxed), std::memory_order_relaxed);
    const bool remove = (removeFlags & PM_REMOVE) != 0;
    for (;;) {
        std::unique_lock<std::mutex> t(q->takenLock);
        // As in GetMessageW, the posters' lock is taken only when nothing collected earlier
        // matches.
        if (!TakeTaken(q, window, filterMin, filterMax, remove, msg)) {
            std::lock_guard<std::mutex> g(q->lock);
            Clock::time_point nextDue;
            if (!TakeOne(q, window, filterMin, filterMax, remove, msg, &nextDue)) {
                return FALSE;
            }
        }
        if (IsRequest(msg->message)) {
            if (!remove) {
                // Requests are handled when removed; take it now so peeking stays cheap.
                // A request is never a timer or the quit: it came from `taken`.
                for (auto it = q->taken.begin(); it != q->taken.end(); ++it) {
                    // The first entry with this message and window is the one just found, because
                    // both scans run from the oldest.
                    if (it->message == msg->message && it->hwnd == msg->hwnd) {
                        q->taken.erase(it);
                        break;
                    }
                }
            }
            t.unlock();
            HandleRequest(q, *msg);
            // The caller is never shown a request, so the search goes on for a message it can use.
            continue;
        }
        if (remove) {
            t_messageTime = msg->time;
        }
        return TRUE;
    }
}

DWORD GetMessageTime() {
    return t_messageTime;
}

LRESULT DispatchMessageW(const MSG* msg) {
    if (!msg) {
        return 0;
    }
    // A timer with a callback bypasses the window procedure; TakeOne put the callback into lParam.
    if (msg->message == WM_TIMER && msg->lParam) {
        TIMERPROC cb = (TIMERPROC)msg->lParam;
        cb(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
        return 0;
    }
    // A window's procedure never changes; the slot has it without the state lock.
    const WindowSlot* slot = LocalSlot(msg->hwnd);
    WNDPROC proc = slot ? slot->proc.load(std::memory_order_acquire) : nullptr;
    // If the window was destroyed after its message was fetched, the slot is empty and the result
    // is 0.
    return proc ? proc(msg->hwnd, msg->message, msg->wParam, msg->lParam) : 0;
}

BOOL TranslateMessage(const MSG*) {
    return FALSE;   // no character messages on this device
}

uintptr_t SetTimer(HWND window, uintptr_t id, UINT elapse, TIMERPROC callback) {
    Queue* q;
    {
        std::lock_guard<std::recursive_mutex> g(S().lock);
        if (window) {
            Window* w = LocalWindow(window);
            if (!w) {
                SetLastError(ERROR_INVALID_WINDOW_HANDLE);
                return 0;
            }
            // The timer joins the queue of the thread that owns the window, so its messages arrive
            // there even if another thread sets it.
            q = w->queue;
        } else {
            q = ThisQueue();
            // Without a window the caller's id is ignored, and the returned one must be kept for
            // KillTimer.
            id = S().nextTimerId++;
        }
    }
    // A shorter interval is raised to 10 ms, so a request for 0 cannot keep the loop permanently
    // busy.
    UINT period = std::max<UINT>(elapse, 10);
    Timer t = {window, id, period, callback, Clock::now() + std::chrono::milliseconds(period)};
    {
        std::lock_guard<std::mutex> g(q->lock);
        auto it = std::find_if(q->timers.begin(), q->timers.end(),
                               [&](const Timer& x) { return x.window == window && x.id == id; });
        // The same window and id restart the existing timer with the new period and callback
        // instead of adding a second one.
        if (it != q->timers.end()) {
            *it = t;
        } else {
            q->timers.push_back(t);
        }
    }
    // A sleeping owner must wake to work out its deadline again, or it would sleep past a timer
    // set from another thread.
    q->wake.notify_all();
    // 0 means failure to the caller, so a window timer with id 0 reports 1 while being stored
    // under 0.
    return id ? id : 1;
}

BOOL KillTimer(HWND window, uintptr_t id) {
    std::vector<Queue*> queues;
    {
        std::lock_guard<std::recursive_mutex> g(S().lock);
        // The list is copied so that the state lock is not held while the queue locks are taken.
        // The pointers stay good because queues are never freed.
        queues = S().queues;
    }
    BOOL killed = FALSE;
    for (Queue* q : queues) {
        std::lock_guard<std::mutex> g(q->lock);
        auto& t = q->timers;
        auto it = std::remove_if(t.begin(), t.end(),
                                 [&](const Timer& x) { return x.window == window && x.id == id; });
        if (it != t.end()) {
            killed = TRUE;
        }
        // WM_TIMER is made only when the owner asks for a message, so no tick of a killed timer is
        // left waiting in a queue.
        t.erase(it, t.end());
    }
    return killed;
}

UINT RegisterWindowMessageW(LPCWSTR name) {
    if (!name || !*name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string key = wince::ToUtf8(name);
    // The key is upper-cased for ASCII letters, so spellings that differ only in case share one
    // message number.
    for (char& c : key) {
        if (c >= 'a' && c <= 'z') {
            c = (char)(c - 'a' + 'A');
        }
    }
    {
        std::lock_guard<std::recursive_mutex> g(S().lock);
        auto it = S().registered.find(key);
        if (it != S().registered.end()) {
            return it->second;
        }
    }
    // Asked without the state lock, which leaves other threads free meanwhile. Two threads may
    // both ask for the same name; emplace then keeps the first answer and both return it.
    UINT id = wince::StationRegisterMessage(key);
    std::lock_guard<std::recursive_mutex> g(S().lock);
    return S().registered.emplace(key, id).first->second;
}

// ---------------------------------------------------------------------------
// Hooks and requests from outside
// ---------------------------------------------------------------------------
void WinCE_SetInputPump(int (*pump)(void)) {
    std::lock_guard<std::recursive_mutex> g(S().lock);
    // Must be called on the thread whose GetMessageW is to run the pump.
    S().pumpThread = GetCurrentThreadId();
    S().pump = pump;
}

void WinCE_SetCaptureHandler(int (*handler)(const char* name)) {
    std::lock_guard<std::recursive_mutex> g(S().lock);
    S().captureHandler = handler;
}

int WinCE_IsValidCaptureName(const char* name) {
    if (!name) {
        return 0;
    }
    size_t n = std::char_traits<char>::length(name);
    // At least one character must precede ".png" and 64 are the limit. "shot-1.png" passes,
    // "a..b.png" fails here, and "a/b.png" fails on its slash in the loop below.
    if (n <= 4 || n > 64 || std::string(name).find("..") != std::string::npos ||
        std::string(name + n - 4) != ".png") {
        return 0;
    }
    for (size_t i = 0; i < n; ++i) {
        char c = name[i];
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                  c == '-' || c == '_' || c == '.';
        if (!ok) {
            return 0;
        }
    }
    return 1;
}

BOOL WinCE_RequestCapture(HWND window, const char* name) {
    if (!WinCE_IsValidCaptureName(name)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    uint32_t pid, id;
    if (!SplitHwnd(window, &pid, &id)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (pid == Pid()) {
        // A request to this process takes the same path as a packet from outside, with the same
        // checks and limits. DeliverRemote returns nothing, so the result below says only whether
        // the window exists.
        wince::DeliverRemote(id, wince::kPacketCapture, 0, 0, 0, name, GetTickCount());
        return IsWindow(window);
    }
    return wince::StationSend(pid, id, wince::kPacketCapture, 0, 0, 0, name) ? TRUE : FALSE;
}

int WinCE_LockSingleInstance() {
    return wince::StationLockInstance();
}

void WinCE_SetQueryHandler(WinCE_QueryHandler handler) {
    std::lock_guard<std::recursive_mutex> g(S().lock);
    S().queryHandler = handler;
}

BOOL WinCE_Query(HWND window, uint32_t query, char* answer, size_t max, DWORD timeoutMs) {
    uint32_t pid, id;
    // Handles of this process are refused: the thread waits below without handling messages, so a
    // window of its own could not answer.
    if (!answer || max == 0 || !SplitHwnd(window, &pid, &id) || pid == Pid()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    static std::atomic<uint32_t> count{0};
    char reply[48];
    // Pid and counter together keep the reply files of concurrent queries apart, in the form
    // IsValidReplyName accepts.
    std::snprintf(reply, sizeof reply, "reply-%u-%u", (unsigned)Pid(), (unsigned)count++);
    std::string dir = wince::StationDir();
    if (dir.empty()) {
        return FALSE;
    }
    const std::string path = dir + "/" + reply + ".reply";
    // An earlier process with the same pid may have left a reply of this name, which would be read
    // as the new answer.
    unlink(path.c_str());
    if (!wince::StationSend(pid, id, wince::kPacketQuery, 0, query, 0, reply)) {
        return FALSE;
    }
    const Clock::time_point until = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // The file appears under this name only by rename, so once it opens it is complete.
        // O_NONBLOCK keeps the open from hanging should the name be a pipe.
        int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd >= 0) {
            struct stat st;
            size_t n = 0;
            if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid()) {
                ssize_t r;
                // One byte is kept for the terminator. An answer longer than max - 1 bytes is cut,
                // and a max of 1 gives an empty string.
                while (n + 1 < max && (r = read(fd, answer + n, max - 1 - n)) > 0) {
                    n += (size_t)r;
                }
            }
            close(fd);
            unlink(path.c_str());
            answer[n] = 0;
            return TRUE;
        }
        // Checked after trying the file, so even a timeout of 0 looks once.
        if (Clock::now() >= until) {
            return FALSE;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

const char* WinCE_StationDir() {
    // Kept per thread so the returned pointer stays good until the same thread calls again.
    thread_local std::string dir;
    dir = wince::StationDir();
    return dir.c_str();
}

const char* WinCE_StationProblem() {
    thread_local std::string problem;
    problem = wince::StationProblem();
    return problem.c_str();
}

namespace wince {

void DeliverRemote(uint32_t id, PacketKind kind, UINT message, WPARAM wParam, LPARAM lParam,
                   const char* name, DWORD time) {
    // The handle is built with this process's own pid, so a packet can only name windows here.
    HWND h = MakeHwnd(Pid(), id);
    switch (kind) {
    case kPacketMessage:
        // Checked on arrival as well as by the sender, because the packet comes from another
        // process.
        if (RemoteAllowed(message)) {
            PostLocal(h, message, wParam, lParam, time);
        }
        break;
    case kPacketShow:
        // Anything but SW_HIDE is turned into SW_SHOW, so the sender's number goes no further. The
        // change itself happens in the owner's message loop.
        PostLocal(h, kShowRequest, wParam == SW_HIDE ? SW_HIDE : SW_SHOW, 0);
        break;
    case kPacketCapture: {
        if (!WinCE_IsValidCaptureName(name)) {
            break;
        }
        Queue* q = LocalQueue(h);
        if (!q) {
            break;
        }
        {
            std::lock_guard<std::mutex> g(q->lock);
            // At most 16 names wait per queue; further requests are dropped without notice to the
            // sender.
            if (q->captures.size() >= 16) {
                break;
            }
            // The name goes in before the message is posted, or the owner could handle the request
            // and find no name. The post follows outside this lock, because PostTo takes it again.
            q->captures.push_back(name);
        }
        PostLocal(h, kCaptureRequest, 0, 0);
        break;
    }
    case kPacketQuery: {
        // The name becomes part of a file name in AnswerQuery, so it is checked before it is
        // stored; only the two known kinds of query pass.
        if (!IsValidReplyName(name) || (wParam != WINCE_QUERY_CELL && wParam != WINCE_QUERY_CONTROLS)) {
            break;
        }
        Queue* q = LocalQueue(h);
        if (!q) {
            break;
        }
        {
            std::lock_guard<std::mutex> g(q->lock);
            if (q->queries.size() >= 16) {
                break;
            }
            q->queries.push_back(Query{(uint32_t)wParam, name});
        }
        PostLocal(h, kQueryRequest, 0, 0);
        break;
    }
    }
}

}  // namespace wince

// ---------------------------------------------------------------------------
// Immediate drawing: one screen context; lines go to the graphics layer.
// ---------------------------------------------------------------------------
namespace {

struct Pen {
    int width;
    COLORREF color;
};

struct Gdi {
    std::mutex lock;
    Pen stockPen = {1, 0};
    // Points at the stock pen or at one made by CreatePen; never null, so LineTo reads it without
    // a check.
    Pen* selected = &stockPen;
    POINT position = {0, 0};
    void (*lineHandler)(int, int, int, int, int, COLORREF) = nullptr;
    // Counts GetWindowDC calls not yet matched by ReleaseDC, which fails when none is open.
    int dcUsers = 0;
};

Gdi& G() {
    static Gdi* g = new Gdi;
    return *g;
}

// The address of a static byte serves as the one non-null context handle; the drawing calls
// compare against it and never look inside.
HDC ScreenDc() {
    static char token;
    return (HDC)&token;
}

}  // namespace

void WinCE_SetLineHandler(void (*handler)(int x0, int y0, int x1, int y1, int width,
                                          COLORREF color)) {
    std::lock_guard<std::mutex> g(G().lock);
    G().lineHandler = handler;
}

HDC GetWindowDC(HWND) {
    std::lock_guard<std::mutex> g(G().lock);
    ++G().dcUsers;
    return ScreenDc();
}

int ReleaseDC(HWND, HDC dc) {
    std::lock_guard<std::mutex> g(G().lock);
    if (dc != ScreenDc() || G().dcUsers == 0) {
        return 0;
    }
    --G().dcUsers;
    return 1;
}

// The style is ignored and the width is at least 1. The caller owns the pen and frees it with
// DeleteObject.
HPEN CreatePen(int, int width, COLORREF color) {
    return (HPEN) new Pen{std::max(width, 1), color};
}

// Any object passed in is taken to be a pen from CreatePen. The previous pen is returned so the
// caller can select it again before deleting its own.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
    std::lock_guard<std::mutex> g(G().lock);
    if (dc != ScreenDc() || !object) {
        return nullptr;
    }
    Pen* previous = G().selected;
    G().selected = (Pen*)object;
    return (HGDIOBJ)previous;
}

BOOL DeleteObject(HGDIOBJ object) {
    std::lock_guard<std::mutex> g(G().lock);
    Pen* pen = (Pen*)object;
    // Deleting the selected pen would leave LineTo with a dangling pointer, and the stock pen is
    // not allocated on its own.
    if (!pen || pen == &G().stockPen || pen == G().selected) {
        return FALSE;   // stock or still selected
    }
    delete pen;
    return TRUE;
}

BOOL MoveToEx(HDC dc, int x, int y, POINT* previous) {
    std::lock_guard<std::mutex> g(G().lock);
    if (dc != ScreenDc()) {
        return FALSE;
    }
    if (previous) {
        *previous = G().position;
    }
    G().position = POINT{x, y};
    return TRUE;
}

BOOL LineTo(HDC dc, int x, int y) {
    void (*handler)(int, int, int, int, int, COLORREF);
    POINT from;
    Pen pen;
    {
        std::lock_guard<std::mutex> g(G().lock);
        if (dc != ScreenDc()) {
            return FALSE;
        }
        handler = G().lineHandler;
        from = G().position;
        // The pen is copied under the lock, so another thread may deselect and delete it while the
        // handler still draws.
        pen = *G().selected;
        // The position moves on even without a handler, so a chain of calls draws connected lines:
        // each starts where the last one ended.
        G().position = POINT{x, y};
    }
    if (handler) {
        handler(from.x, from.y, x, y, pen.width, pen.color);
    }
    return TRUE;
}

HWND FindProcessWindowW(DWORD processId, LPCWSTR className, LPCWSTR windowName) {
    if (processId == 0) {
        return nullptr;
    }
    auto match = [&](const std::u16string& cls, const std::u16string& caption) {
        return (!className || wince::EqualNoCase(cls, className)) &&
               (!windowName || wince::EqualNoCase(caption, windowName));
    };
    // The live map answers for this process, and its result is final: no match there returns null
    // without asking the station.
    if (processId == Pid()) {
        std::lock_guard<std::recursive_mutex> g(S().lock);
        for (auto& w : S().windows) {
            if (w.second.topLevel && match(w.second.className, w.second.caption)) {
                return MakeHwnd(Pid(), w.first);
            }
        }
        return nullptr;
    }
    for (const wince::StationWindow& w : wince::StationList()) {
        if (w.pid == processId && match(w.className, w.caption)) {
            return MakeHwnd(w.pid, w.id);
        }
    }
    return nullptr;
}

HWND FindProgramWindowW(LPCWSTR programPath, LPCWSTR className, LPCWSTR windowName) {
    if (!programPath || !*programPath) {
        return nullptr;
    }
    char resolved[4096];
    const std::string wanted = wince::PosixPath(wince::ToUtf8(programPath));
    // realpath turns the wanted path into an absolute one without symbolic links, for comparison
    // with the image name of each process. It fails for a path that does not exist, and then no
    // window is found.
    if (!realpath(wanted.c_str(), resolved)) {
        return nullptr;
    }
    const std::u16string program = wince::FromUtf8(resolved);
    auto runs = [&](uint32_t pid) {
        WCHAR image[4096];
        // The comparison is exact, case included, and a process whose image name cannot be read
        // counts as no match.
        return GetProcessImageFileNameW(pid, image, 4096) > 0 && program == image;
    };
    auto match = [&](const std::u16string& cls, const std::u16string& caption) {
        return (!className || wince::EqualNoCase(cls, className)) &&
               (!windowName || wince::EqualNoCase(caption, windowName));
    };
    {
        std::lock_guard<std::recursive_mutex> g(S().lock);
        for (auto& w : S().windows) {
            if (w.second.topLevel && match(w.second.className, w.second.caption) && runs(Pid())) {
                return MakeHwnd(Pid(), w.first);
            }
        }
    }
    for (const wince::StationWindow& w : wince::StationList()) {
        // The image lookup comes last, so it is made only for windows whose class and caption
        // already fit.
        if (w.pid != Pid() && match(w.className, w.caption) && runs(w.pid)) {
            return MakeHwnd(w.pid, w.id);
        }
    }
    return nullptr;
}
