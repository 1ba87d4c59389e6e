// The door of the interface: start and stop, its allocators, the 100 ms tick,
// the platform bridge stubs and posting from any thread to the main window.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Cell/UIEvent.h"
#include "Cell/UIEventRecord.h"
#include "Cell/UIObject.h"
#include "platform/vkl/VKL.h"

class CellFactory;

enum {
    UIFW_USER_MESSAGE = 0x401,
};

// What the start event sets up the screen stack with.
struct UIStartRecord {
    CellFactory* factory;
    int32_t firstCell;
};

int UIFW_Init();
int UIFW_Start();
int UIFW_Stop();
int UIFW_Final();
// Dispatches the start event synchronously: on return the first screen exists and is shown.
int UIFW_RunCellFactory(CellFactory* cellFactory, int32_t firstCell);
int UIFW_GetTimerPeriod();   // 100 ms
int UIFW_OnTimer();

// Any thread: allocates the event and posts it to the main window as 0x401.
// Nonzero when posted.
int UIFW_PostUIEvent(uint32_t id, uint32_t param1, uint32_t param2, int32_t kind, int32_t target);
void UIFW_PostEvent(const UIEventRecord* record, int32_t kind, int32_t target);
void UIFW_SetTouchLock(uint8_t flag);

// The stubs the platform calls (UI thread, except the model stub).
int UIFW_OnHDKeyEvent(uint32_t code, int32_t a, int32_t b);
int UIFW_OnUserEvent(uintptr_t wParam, intptr_t lParam);
int UIFW_OnModelEvent(uint32_t modelId);

// Tests and benchmarks of the layers above: while set, events handed to the
// framework go to it instead of the event manager; null restores the manager.
typedef void (*UIFW_Dispatcher)(const UIEvent& event);
void UIFW_SetDispatcher(UIFW_Dispatcher dispatcher);

VKL_Allocator UIFW_GetAllocator();            // "MODULE_ID_UI", null before UIFW_Init
VKL_Allocator UIFW_GetTransientAllocator();   // "MODULE_ID_UI2"
// The start event's param1 is nonzero while this record is still to be used.
const UIStartRecord* UIFW_GetStartRecord();
