/*
 * Runs a stack of scripted cells for the tests and records what the framework calls on them. The
 * factory makes the cells; they note their life in g_log and their events in g_seen, and take
 * their answers from g_handlers by cell id. SetUp empties these globals and puts in place the
 * window and the form host the cells run against. A test then builds a stack, dispatches events
 * and compares the stack and the log; TearDown empties the stack while window and host still
 * stand.
 */
#include "SpineFixture.h"

#include <cstdio>

namespace spine {

std::vector<std::string> g_log;
std::vector<Seen> g_seen;
bool g_logEvents = false;
std::map<int32_t, Handler> g_handlers;
std::map<int32_t, std::function<void(Cell&, int32_t)>> g_onCreate;

namespace {

std::string Entry(const char* what, int32_t cell, int32_t mode) {
    return what + std::to_string(cell) + "/" + std::to_string(mode);
}

LRESULT MainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == UIFW_USER_MESSAGE) {
        UIFW_UserEvent(wParam, lParam);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int ScriptCell::OnEvent(uint32_t id, uint32_t p1, uint32_t p2) {
    // Handled before anything is recorded, so that the cleanup in TearDown reaches no handler and
    // adds no event. The factory makes no cell for kNoCell, which leaves the stack empty.
    if (id == kResetEvent) {
        JumpCell(kNoCell, -1);
        return 0;
    }
    g_seen.push_back({GetID(), id, p1, p2});
    if (g_logEvents) {
        char text[32];
        // Cell 3 given event 0x20001 logs "E3:20001".
        snprintf(text, sizeof text, "E%d:%x", GetID(), id);
        g_log.push_back(text);
    }
    auto handler = g_handlers.find(GetID());
    return handler == g_handlers.end() ? 1 : handler->second(*this, id, p1, p2);
}

int ScriptCell::OnCreate(int32_t mode) {
    g_log.push_back(Entry("C", GetID(), mode));
    auto hook = g_onCreate.find(GetID());
    if (hook != g_onCreate.end()) hook->second(*this, mode);
    return 0;
}

int ScriptCell::OnShow(int32_t mode) {
    g_log.push_back(Entry("S", GetID(), mode));
    return 0;
}

int ScriptCell::OnHide(int32_t mode) {
    g_log.push_back(Entry("H", GetID(), mode));
    return 0;
}

int ScriptCell::OnDestroy(int32_t mode) {
    g_log.push_back(Entry("D", GetID(), mode));
    return 0;
}

Cell* ScriptFactory::CreateCell(int32_t cellId, int32_t mode) {
    createModes.push_back(mode);
    if (cellId == kNoCell) return nullptr;
    ScriptCell* cell = new ScriptCell;
    if (cell) cell->SetID(cellId);
    return cell;
}

int ScriptFactory::DestroyCell(Cell* cell) {
    g_log.push_back("X" + std::to_string(cell->GetID()));
    delete cell;
    return 0;
}

int32_t CountingHost::HitTest(int32_t x, int32_t y, uint32_t id, const UIEventRecord&,
                              int32_t* target) {
    hits.push_back({x, y, static_cast<int32_t>(id)});
    *target = -1;
    return control;
}

int CountingHost::Flush() {
    ++flushes;
    g_log.push_back("F");
    return 0;
}

void SpineTest::SetUp() {
    // An array, not a pointer to a literal: mkdtemp writes the name it chose over the X's.
    char dir[] = "/tmp/uifw-spine-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    station_ = dir;
    setenv("NAVI_STATION", station_.c_str(), 1);
    setenv("NAVI_HOME", station_.c_str(), 1);
    setenv("NAVI_CARD", station_.c_str(), 1);

    WNDCLASSW wc = {};
    wc.lpfnWndProc = MainProc;
    wc.lpszClassName = u"SpineMain";
    RegisterClassW(&wc);
    window_ = CreateWindowExW(0, u"SpineMain", u"spine", 0, 0, 0, 800, 480, nullptr, nullptr,
                              nullptr, nullptr);
    ASSERT_NE(window_, nullptr);
    Shell_SetMainWindow(window_);

    g_log.clear();
    g_seen.clear();
    g_handlers.clear();
    g_onCreate.clear();
    g_logEvents = false;
    UIFW_Init();
    FormHost::Install(&host_);
    UIFW_SetTouchLock(0);
}

void SpineTest::TearDown() {
    // The test body has returned, so locals that a handler holds by reference are gone; none may
    // run during the cleanup.
    g_handlers.clear();
    g_onCreate.clear();
    // Empty the stack through the public path: a jump to a cell that is never made.
    if (CellController::GetInstance().GetStackSize() > 0) Dispatch(kResetEvent);
    Pump();
    FormHost::Install(nullptr);
    Shell_SetMainWindow(nullptr);
    DestroyWindow(window_);
    UnregisterClassW(u"SpineMain", nullptr);
    std::error_code ec;
    std::filesystem::remove_all(station_, ec);
}

void SpineTest::Dispatch(uint32_t id, uint32_t p1, uint32_t p2, int32_t target) {
    EventManager::GetInstance().DispatchEvent(UIEvent(id, p1, p2, UIEVENT_KIND_INPUT, target));
}

void SpineTest::RequestOn(int32_t cell, const std::function<void(Cell&)>& request) {
    g_handlers[cell] = [cell, request](Cell& self, uint32_t, uint32_t, uint32_t) {
        std::function<void(Cell&)> once = request;   // erasing destroys this lambda
        // The key is copied because erase would otherwise hold a reference to the captured cell,
        // which goes with the lambda. Erasing before the request runs lets it set a new handler
        // for the same cell.
        g_handlers.erase(int32_t(cell));
        once(self);
        return 0;
    };
}

// Takes the bottom cell first: for 1, 2, 3 the factory starts 1, which pushes 2 on an event, and 2
// then pushes 3.
void SpineTest::Build(const std::vector<int32_t>& cells) {
    ASSERT_FALSE(cells.empty());
    UIFW_RunCellFactory(&factory_, cells[0]);
    for (size_t i = 1; i < cells.size(); ++i) {
        int32_t next = cells[i];
        RequestOn(cells[i - 1], [next](Cell& c) { c.PushCell(next); });
        Dispatch(0x20001);
    }
    ASSERT_EQ(Stack(), cells);
    // Dropped so that a test's log starts with its own calls. The factory's createModes and the
    // host's hits are not cleared and keep what the building added.
    g_log.clear();
    g_seen.clear();
    host_.flushes = 0;
}

std::vector<int32_t> SpineTest::Stack() const {
    std::vector<int32_t> ids;
    CellController& controller = CellController::GetInstance();
    for (size_t i = 0; i < controller.GetStackSize(); ++i) {
        ids.push_back(controller.GetCellAt(i)->GetID());
    }
    return ids;
}

int SpineTest::Pump() {
    int count = 0;
    MSG msg;
    // Does not wait, and also takes messages posted by those it dispatches, so it ends only when
    // the queue is empty.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        DispatchMessageW(&msg);
        ++count;
    }
    return count;
}

bool SpineTest::LoopUntil(const std::function<bool()>& done, int timeoutMs) {
    SetTimer(window_, 77, 20, nullptr);   // wakes the loop to look at the deadline
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    MSG msg;
    while (!done() && std::chrono::steady_clock::now() < deadline) {
        if (GetMessageW(&msg, nullptr, 0, 0) <= 0) break;
        DispatchMessageW(&msg);
    }
    KillTimer(window_, 77);
    // Asked again, so that a condition met by the last message counts even when the deadline has
    // passed.
    return done();
}

std::vector<std::string> SpineTest::LogWithoutFlushes() const {
    std::vector<std::string> out;
    for (const std::string& e : g_log) {
        if (e != "F") out.push_back(e);
    }
    return out;
}

}  // namespace spine
