// UI framework start and stop, the allocators and the platform bridge.
#include "Cell/UIFW.h"

#include <atomic>

#include "Cell/CellController.h"
#include "Cell/EventManager.h"
#include "Cell/RefreshScheduler.h"
#include "Cell/TimerManager.h"
#include "Form/SkinManager/SkinManager.h"
#include "platform/wince/wince.h"
#include "shell/ShellState.h"

namespace {

// Read from every thread that posts.
std::atomic<VKL_Allocator> g_uiAllocator{nullptr};
std::atomic<VKL_Allocator> g_uiTransAllocator{nullptr};
uint8_t g_touchLock = 0;
UIStartRecord g_startRecord = {nullptr, 0};
std::atomic<UIFW_Dispatcher> g_dispatcher{nullptr};

// A 64-bit address does not fit the event's 32-bit param1; the start event
// carries this mark and the record is read through UIFW_GetStartRecord.
constexpr uint32_t kStartRecordMark = 1;

void Dispatch(const UIEvent& event) {
    if (UIFW_Dispatcher observer = g_dispatcher.load()) {
        observer(event);
        return;
    }
    EventManager::GetInstance().DispatchEvent(event);
}

}  // namespace

int UIFW_Init() {
    if (!g_uiAllocator.load()) g_uiAllocator = VKL_New_Allocator_By_Name("MODULE_ID_UI", -32, 0);
    if (!g_uiTransAllocator.load()) {
        g_uiTransAllocator = VKL_New_Trans_Allocator_By_Name("MODULE_ID_UI2", 4);
    }
    EventManager::GetInstance().Init();
    VKL_Fenrik_UIFW_Stubs_Set(UIFW_OnHDKeyEvent, UIFW_OnUserEvent, UIFW_OnModelEvent);
    return 0;
}

int UIFW_Start() { return 0; }
// The screens go while the libraries they use still exist.
int UIFW_Stop() {
    CellController::GetInstance().CloseAll();
    return 0;
}

int UIFW_Final() {
    // The framework's own single objects outlive this call; what they hold on the
    // allocators goes now.
    SkinManager::GetInstance().Release();
    TimerManager::GetInstance().Final();
    RefreshScheduler::GetInstance().Final();
    EventManager::GetInstance().Final();
    // The services post their news until they are stopped, after the loop has ended: what
    // the window's queue still holds is never dispatched now.
    if (HWND window = Shell_GetMainWindow()) {
        MSG msg = {};
        while (PeekMessageW(&msg, window, UIFW_USER_MESSAGE, UIFW_USER_MESSAGE, PM_REMOVE))
            delete reinterpret_cast<UIEvent*>(msg.lParam);
    }
    if (VKL_Allocator a = g_uiAllocator.exchange(nullptr)) VKL_Delete_Allocator(a);
    if (VKL_Allocator a = g_uiTransAllocator.exchange(nullptr)) VKL_Delete_Trans_Allocator(a);
    return 0;
}

int UIFW_RunCellFactory(CellFactory* cellFactory, int32_t firstCell) {
    g_startRecord.factory = cellFactory;
    g_startRecord.firstCell = firstCell;
    EventManager::GetInstance().DispatchEvent(
        UIEvent(1, kStartRecordMark, 0, UIEVENT_KIND_START, -1));
    return 0;
}

const UIStartRecord* UIFW_GetStartRecord() { return &g_startRecord; }

int UIFW_GetTimerPeriod() { return 100; }

int UIFW_OnTimer() {
    EventManager::GetInstance().Process();
    return 0;
}

int UIFW_PostUIEvent(uint32_t id, uint32_t param1, uint32_t param2, int32_t kind, int32_t target) {
    UIEvent* event = new UIEvent(id, param1, param2, kind, target);
    if (!event) return VKL_Fenrik_AssertHook(0);
    // Without the main window a post would land in the poster's thread queue,
    // where nothing hands it to the interface.
    HWND window = Shell_GetMainWindow();
    BOOL posted = window ? PostMessageW(window, UIFW_USER_MESSAGE, 0, reinterpret_cast<LPARAM>(event))
                         : FALSE;
    // Nobody will free an event that never reached the queue.
    if (!posted) delete event;
    return posted;
}

void UIFW_PostEvent(const UIEventRecord* record, int32_t kind, int32_t target) {
    if (record) UIFW_PostUIEvent(record->id, record->param1, record->param2, kind, target);
}

void UIFW_SetTouchLock(uint8_t flag) { g_touchLock = flag; }

int UIFW_OnHDKeyEvent(uint32_t code, int32_t a, int32_t b) {
    const uint32_t low = code & 0xFFFF;
    uint32_t id;
    uint32_t param2 = 0;
    switch (low & 0x7000) {
    case 0x2000:
        if (g_touchLock) return 0;
        id = low | 0x40000;
        param2 = (static_cast<uint32_t>(a) & 0xFFFF) | (static_cast<uint32_t>(b) << 16);
        break;
    case 0x1000:
        id = low | 0x810000;
        break;
    case 0x3000:
        id = low | 0x820000;
        break;
    default:
        return 0;
    }
    Dispatch(UIEvent(id, 0, param2, UIEVENT_KIND_INPUT, -1));
    return 0;
}

// Only this process posts 0x401 (the window station drops it from outside),
// so lParam is one of our events.
int UIFW_OnUserEvent(uintptr_t /*wParam*/, intptr_t lParam) {
    UIEvent* posted = reinterpret_cast<UIEvent*>(lParam);
    if (!posted) return 0;
    UIEvent event(*posted);
    delete posted;
    Dispatch(event);
    return 0;
}

int UIFW_OnModelEvent(uint32_t modelId) {
    UIFW_PostUIEvent(0x30000 | modelId, 0, 0, UIEVENT_KIND_INPUT, -1);
    return 0;
}

void UIFW_SetDispatcher(UIFW_Dispatcher dispatcher) { g_dispatcher = dispatcher; }

VKL_Allocator UIFW_GetAllocator() { return g_uiAllocator.load(); }
VKL_Allocator UIFW_GetTransientAllocator() { return g_uiTransAllocator.load(); }
