// UI framework start and stop, the UI event object and the platform bridge.
#include "Cell/UIFW.h"

#include <atomic>

#include "platform/wince/wince.h"
#include "shell/ShellState.h"

namespace {

std::atomic<VKL_Allocator> g_uiAllocator{nullptr};
VKL_Allocator g_uiTransAllocator = nullptr;
std::atomic<UIFW_Dispatcher> g_dispatcher{nullptr};
uint8_t g_touchLock = 0;
UIStartRecord g_start = {nullptr, 0};

void Dispatch(const UIEvent& event) {
    if (UIFW_Dispatcher d = g_dispatcher.load()) d(event);
}

}  // namespace

int UIFW_Init() {
    if (!g_uiAllocator.load()) g_uiAllocator = VKL_New_Allocator_By_Name("MODULE_ID_UI", -32, 0);
    if (!g_uiTransAllocator) g_uiTransAllocator = VKL_New_Trans_Allocator_By_Name("MODULE_ID_UI2", 4);
    VKL_Fenrik_UIFW_Stubs_Set(UIFW_OnHDKeyEvent, UIFW_OnUserEvent, UIFW_OnModelEvent);
    return 0;
}

int UIFW_Start() { return 0; }
int UIFW_Stop() { return 0; }

int UIFW_Final() {
    if (VKL_Allocator a = g_uiAllocator.exchange(nullptr)) VKL_Delete_Allocator(a);
    if (g_uiTransAllocator) VKL_Delete_Trans_Allocator(g_uiTransAllocator);
    g_uiTransAllocator = nullptr;
    return 0;
}

const UIStartRecord* UIFW_GetStartRecord() { return &g_start; }

int UIFW_RunCellFactory(CellFactory* cellFactory, int32_t firstCell) {
    g_start.factory = cellFactory;
    g_start.firstCell = firstCell;
    // A 32-bit parameter cannot carry the record's address: 1 marks it as unused.
    Dispatch(UIEvent(1, 1, 0, UIEVENT_KIND_START, -1));
    return 0;
}

int UIFW_GetTimerPeriod() { return 100; }

// The screen timers and the refresh registry hang on this tick.
int UIFW_OnTimer() { return 0; }

int UIFW_PostUIEvent(uint32_t id, uint32_t param1, uint32_t param2, int32_t kind, int32_t target) {
    UIEvent* event = new UIEvent(id, param1, param2, kind, target);
    if (!event) return VKL_Fenrik_AssertHook(0);
    BOOL posted = PostMessageW(Shell_GetMainWindow(), UIFW_USER_MESSAGE, 0,
                               reinterpret_cast<LPARAM>(event));
    // Nobody will free an event that never reached the queue.
    if (!posted) delete event;
    return posted;
}

void UIFW_PostEvent(const UIEventRecord* record, int32_t kind, int32_t target) {
    if (record) UIFW_PostUIEvent(record->id, record->param1, record->param2, kind, target);
}

void UIFW_SetTouchLock(uint8_t flag) { g_touchLock = flag; }

int UIFW_OnHDKeyEvent(uint32_t code, int32_t a, int32_t b) {
    uint32_t low = code & 0xFFFF;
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

int UIFW_OnUserEvent(uintptr_t /*wParam*/, intptr_t lParam) {
    UIEvent* posted = reinterpret_cast<UIEvent*>(lParam);
    if (!posted) return 0;
    UIEvent event(*posted);
    delete posted;
    Dispatch(event);
    return 0;
}

int UIFW_OnModelEvent(uint32_t modelId) {
    UIFW_PostUIEvent(modelId | 0x30000, 0, 0, UIEVENT_KIND_INPUT, -1);
    return 0;
}

void UIFW_SetDispatcher(UIFW_Dispatcher dispatcher) { g_dispatcher = dispatcher; }

VKL_Allocator UIFW_GetAllocator() { return g_uiAllocator.load(); }
VKL_Allocator UIFW_GetTransientAllocator() { return g_uiTransAllocator; }
