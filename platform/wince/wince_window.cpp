// Windows, per-thread message queues, timers, registered messages and the
// immediate-drawing calls.
#include "platform/wince/wince_internal.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <map>
#include <mutex>

static_assert(sizeof(uintptr_t) == 8, "window handles carry the pid in their upper bits");

namespace {

using Clock = std::chrono::steady_clock;

// Requests from outside handled by the message loop itself, never dispatched.
const UINT kShowRequest = 0x7FFF0001;
const UINT kCaptureRequest = 0x7FFF0002;

struct Timer {
    HWND window;
    uintptr_t id;
    UINT period;
    TIMERPROC callback;
    Clock::time_point due;
};

struct Queue {
    std::mutex lock;
    std::condition_variable wake;
    std::deque<MSG> posted;
    std::deque<std::string> captures;
    std::vector<Timer> timers;
    bool quit = false;
    int quitCode = 0;
    DWORD threadId = 0;
};

struct Window {
    uint32_t id;
    std::u16string className;
    std::u16string caption;
    WNDPROC proc;
    bool visible;
    bool topLevel;
    RECT rect;   // screen position and size
    Queue* queue;
};

struct ClassEntry {
    std::u16string name;
    WNDPROC proc;
};

struct State {
    std::recursive_mutex lock;
    std::vector<ClassEntry> classes;
    std::map<uint32_t, Window> windows;
    std::vector<Queue*> queues;   // kept for the process lifetime
    uint32_t nextId = 1;
    HWND capture = nullptr;
    HWND foreground = nullptr;
    std::map<std::string, UINT> registered;
    int (*pump)(void) = nullptr;
    DWORD pumpThread = 0;
    int (*captureHandler)(const char*) = nullptr;
    uintptr_t nextTimerId = 0x10000;
};

State& S() {
    static State* s = new State;   // outlives exit(): other threads may still post
    return *s;
}

thread_local Queue* t_queue = nullptr;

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

uint32_t Pid() {
    return (uint32_t)getpid();
}

HWND MakeHwnd(uint32_t pid, uint32_t id) {
    return (HWND)(uintptr_t)(((uint64_t)pid << 16) | id);
}

bool SplitHwnd(HWND h, uint32_t* pid, uint32_t* id) {
    uintptr_t v = (uintptr_t)h;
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
    auto it = S().windows.find(id);
    return it == S().windows.end() ? nullptr : &it->second;
}

bool RemoteWindow(HWND h, wince::StationWindow* out) {
    uint32_t pid, id;
    return SplitHwnd(h, &pid, &id) && pid != Pid() && wince::StationFind(pid, id, out);
}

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

void PostTo(Queue* q, const MSG& m) {
    {
        std::lock_guard<std::mutex> g(q->lock);
        q->posted.push_back(m);
    }
    q->wake.notify_all();
}

bool PostLocal(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Queue* q;
    {
        std::lock_guard<std::recursive_mutex> g(S().lock);
        Window* w = LocalWindow(window);
        if (!w) {
            return false;
        }
        q = w->queue;
    }
    MSG m = {window, message, wParam, lParam, GetTickCount(), {0, 0}};
    PostTo(q, m);
    return true;
}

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

bool Matches(const MSG& m, HWND window, UINT lo, UINT hi) {
    if (window && m.hwnd != window) {
        return false;
    }
    if (m.message == kShowRequest || m.message == kCaptureRequest) {
        return true;
    }
    return (lo == 0 && hi == 0) || (m.message >= lo && m.message <= hi);
}

void HandleRequest(Queue* q, const MSG& m) {
    if (m.message == kShowRequest) {
        ShowWindow(m.hwnd, (int)m.wParam);
        return;
    }
    std::string name;
    {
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

// One step of the queue under its lock: a posted message, the quit flag or a due
// timer. Returns 1 with *out filled, 0 when nothing is there.
int TakeOne(Queue* q, HWND window, UINT lo, UINT hi, bool remove, MSG* out,
            Clock::time_point* nextDue) {
    for (auto it = q->posted.begin(); it != q->posted.end(); ++it) {
        if (Matches(*it, window, lo, hi)) {
            *out = *it;
            if (remove) {
                q->posted.erase(it);
            }
            return 1;
        }
    }
    if (q->quit) {
        *out = MSG{nullptr, WM_QUIT, (WPARAM)q->quitCode, 0, GetTickCount(), {0, 0}};
        if (remove) {
            q->quit = false;
        }
        return 1;
    }
    Clock::time_point now = Clock::now();
    *nextDue = Clock::time_point::max();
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
        if (w.pid != Pid()) {
            wince::StationSend(w.pid, w.id, wince::kPacketMessage, message, wParam, lParam,
                               nullptr);
        }
    }
}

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
    for (const ClassEntry& c : S().classes) {
        if (wince::EqualNoCase(c.name, name)) {
            SetLastError(ERROR_CLASS_ALREADY_EXISTS);
            return 0;
        }
    }
    S().classes.push_back(ClassEntry{name, wndClass->lpfnWndProc});
    return (ATOM)(0xC000 + S().classes.size());
}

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
    Queue* q = ThisQueue();
    std::lock_guard<std::recursive_mutex> g(S().lock);
    State& s = S();
    const ClassEntry* cls = nullptr;
    for (const ClassEntry& c : s.classes) {
        if (wince::EqualNoCase(c.name, className)) {
            cls = &c;
        }
    }
    if (!cls || s.windows.size() >= 0xFFFE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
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
    proc(window, WM_DESTROY, 0, 0);
    uint32_t pid, id;
    SplitHwnd(window, &pid, &id);
    Queue* q = nullptr;
    {
        std::lock_guard<std::recursive_mutex> g(S().lock);
        Window* w = LocalWindow(window);
        if (!w) {
            return TRUE;   // destroyed again from inside WM_DESTROY
        }
        q = w->queue;
        S().windows.erase(id);
        if (S().capture == window) {
            S().capture = nullptr;
        }
        if (S().foreground == window) {
            S().foreground = nullptr;
        }
    }
    {
        // What was still posted or timed for the window goes with it.
        std::lock_guard<std::mutex> g(q->lock);
        auto& p = q->posted;
        p.erase(std::remove_if(p.begin(), p.end(), [&](const MSG& m) { return m.hwnd == window; }),
                p.end());
        auto& t = q->timers;
        t.erase(std::remove_if(t.begin(), t.end(), [&](const Timer& x) { return x.window == window; }),
                t.end());
    }
    wince::StationWithdraw(id);
    return TRUE;
}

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

static void (*g_showHandler)(HWND, int) = nullptr;

void WinCE_SetShowHandler(void (*handler)(HWND window, int visible)) {
    std::lock_guard<std::recursive_mutex> g(S().lock);
    g_showHandler = handler;
}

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
    return rw.visible ? TRUE : FALSE;
}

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
    point->x += w->rect.left;
    point->y += w->rect.top;
    return TRUE;
}

HWND SetCapture(HWND window) {
    std::lock_guard<std::recursive_mutex> g(S().lock);
    HWND previous = S().capture;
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
        if (w.pid != Pid() && match(w.className, w.caption)) {
            return MakeHwnd(w.pid, w.id);
        }
    }
    return nullptr;
}

BOOL SetForegroundWindow(HWND window) {
    uint32_t pid, id;
    wince::StationWindow rw;
    if (!IsWindow(window) && !RemoteWindow(window, &rw)) {
        return FALSE;
    }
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
    if (window == HWND_BROADCAST) {
        for (HWND h : LocalTopLevel()) {
            PostLocal(h, message, wParam, lParam);
        }
        PostToOtherProcesses(message, wParam, lParam);
        return TRUE;
    }
    if (!window) {
        MSG m = {nullptr, message, wParam, lParam, GetTickCount(), {0, 0}};
        PostTo(ThisQueue(), m);
        return TRUE;
    }
    if (PostLocal(window, message, wParam, lParam)) {
        return TRUE;
    }
    uint32_t pid, id;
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
    WNDPROC proc = nullptr;
    {
        std::lock_guard<std::recursive_mutex> g(S().lock);
        if (Window* w = LocalWindow(window)) {
            proc = w->proc;
        }
    }
    if (proc) {
        return proc(window, message, wParam, lParam);
    }
    // Another process: delivered without waiting for a result.
    PostMessageW(window, message, wParam, lParam);
    return 0;
}

void PostQuitMessage(int exitCode) {
    Queue* q = ThisQueue();
    {
        std::lock_guard<std::mutex> g(q->lock);
        q->quit = true;
        q->quitCode = exitCode;
    }
    q->wake.notify_all();
}

BOOL GetMessageW(MSG* msg, HWND window, UINT filterMin, UINT filterMax) {
    if (!msg || (window && !IsWindow(window))) {
        SetLastError(msg ? ERROR_INVALID_WINDOW_HANDLE : ERROR_INVALID_PARAMETER);
        return -1;
    }
    Queue* q = ThisQueue();
    Clock::time_point lastPump = Clock::now() - kPumpSlice;
    for (;;) {
        int (*pump)(void);
        {
            std::lock_guard<std::recursive_mutex> g(S().lock);
            pump = S().pumpThread == q->threadId ? S().pump : nullptr;
        }
        if (pump && Clock::now() - lastPump >= kPumpSlice) {
            pump();
            lastPump = Clock::now();
        }
        std::unique_lock<std::mutex> g(q->lock);
        Clock::time_point nextDue;
        if (TakeOne(q, window, filterMin, filterMax, true, msg, &nextDue)) {
            if (msg->message == kShowRequest || msg->message == kCaptureRequest) {
                g.unlock();
                HandleRequest(q, *msg);
                continue;
            }
            return msg->message == WM_QUIT ? 0 : 1;
        }
        Clock::time_point until = nextDue;
        if (pump) {
            until = std::min(until, Clock::now() + kPumpSlice);
        }
        if (until == Clock::time_point::max()) {
            q->wake.wait(g);
        } else {
            q->wake.wait_until(g, until);
        }
    }
}

BOOL PeekMessageW(MSG* msg, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags) {
    if (!msg) {
        return FALSE;
    }
    Queue* q = ThisQueue();
    for (;;) {
        std::unique_lock<std::mutex> g(q->lock);
        Clock::time_point nextDue;
        if (!TakeOne(q, window, filterMin, filterMax, (removeFlags & PM_REMOVE) != 0, msg,
                     &nextDue)) {
            return FALSE;
        }
        if (msg->message == kShowRequest || msg->message == kCaptureRequest) {
            if (!(removeFlags & PM_REMOVE)) {
                // Requests are handled when removed; take it now so peeking stays cheap.
                for (auto it = q->posted.begin(); it != q->posted.end(); ++it) {
                    if (it->message == msg->message && it->hwnd == msg->hwnd) {
                        q->posted.erase(it);
                        break;
                    }
                }
            }
            g.unlock();
            HandleRequest(q, *msg);
            continue;
        }
        return TRUE;
    }
}

LRESULT DispatchMessageW(const MSG* msg) {
    if (!msg) {
        return 0;
    }
    if (msg->message == WM_TIMER && msg->lParam) {
        TIMERPROC cb = (TIMERPROC)msg->lParam;
        cb(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
        return 0;
    }
    WNDPROC proc = nullptr;
    {
        std::lock_guard<std::recursive_mutex> g(S().lock);
        if (Window* w = LocalWindow(msg->hwnd)) {
            proc = w->proc;
        }
    }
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
            q = w->queue;
        } else {
            q = ThisQueue();
            id = S().nextTimerId++;
        }
    }
    UINT period = std::max<UINT>(elapse, 10);
    Timer t = {window, id, period, callback, Clock::now() + std::chrono::milliseconds(period)};
    {
        std::lock_guard<std::mutex> g(q->lock);
        auto it = std::find_if(q->timers.begin(), q->timers.end(),
                               [&](const Timer& x) { return x.window == window && x.id == id; });
        if (it != q->timers.end()) {
            *it = t;
        } else {
            q->timers.push_back(t);
        }
    }
    q->wake.notify_all();
    return id ? id : 1;
}

BOOL KillTimer(HWND window, uintptr_t id) {
    std::vector<Queue*> queues;
    {
        std::lock_guard<std::recursive_mutex> g(S().lock);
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
    UINT id = wince::StationRegisterMessage(key);
    std::lock_guard<std::recursive_mutex> g(S().lock);
    return S().registered.emplace(key, id).first->second;
}

// ---------------------------------------------------------------------------
// Hooks and requests from outside
// ---------------------------------------------------------------------------
void WinCE_SetInputPump(int (*pump)(void)) {
    std::lock_guard<std::recursive_mutex> g(S().lock);
    S().pump = pump;
    S().pumpThread = GetCurrentThreadId();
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
        wince::DeliverRemote(id, wince::kPacketCapture, 0, 0, 0, name);
        return IsWindow(window);
    }
    return wince::StationSend(pid, id, wince::kPacketCapture, 0, 0, 0, name) ? TRUE : FALSE;
}

const char* WinCE_StationDir() {
    thread_local std::string dir;
    dir = wince::StationDir();
    return dir.c_str();
}

namespace wince {

void DeliverRemote(uint32_t id, PacketKind kind, UINT message, WPARAM wParam, LPARAM lParam,
                   const char* name) {
    HWND h = MakeHwnd(Pid(), id);
    switch (kind) {
    case kPacketMessage:
        if (RemoteAllowed(message)) {
            PostLocal(h, message, wParam, lParam);
        }
        break;
    case kPacketShow:
        PostLocal(h, kShowRequest, wParam == SW_HIDE ? SW_HIDE : SW_SHOW, 0);
        break;
    case kPacketCapture: {
        if (!WinCE_IsValidCaptureName(name)) {
            break;
        }
        Queue* q;
        {
            std::lock_guard<std::recursive_mutex> g(S().lock);
            Window* w = LocalWindow(h);
            if (!w) {
                break;
            }
            q = w->queue;
        }
        {
            std::lock_guard<std::mutex> g(q->lock);
            if (q->captures.size() >= 16) {
                break;
            }
            q->captures.push_back(name);
        }
        PostLocal(h, kCaptureRequest, 0, 0);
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
    Pen* selected = &stockPen;
    POINT position = {0, 0};
    void (*lineHandler)(int, int, int, int, int, COLORREF) = nullptr;
    int dcUsers = 0;
};

Gdi& G() {
    static Gdi* g = new Gdi;
    return *g;
}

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

HPEN CreatePen(int, int width, COLORREF color) {
    return (HPEN) new Pen{std::max(width, 1), color};
}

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
        pen = *G().selected;
        G().position = POINT{x, y};
    }
    if (handler) {
        handler(from.x, from.y, x, y, pen.width, pen.color);
    }
    return TRUE;
}
