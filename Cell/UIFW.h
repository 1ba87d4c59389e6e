// The door of the interface: its allocators, the UI event object, the platform
// bridge stubs and posting from any thread to the main window.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Cell/UIEvent.h"
#include "Cell/UIEventRecord.h"
#include "platform/vkl/VKL.h"

enum { UIFW_USER_MESSAGE = 0x401 };   // WM_USER + 1: a posted UI event object

class CellFactory;

// Filled by UIFW_RunCellFactory; the start event points at it (param1 nonzero)
// until the event manager has used it.
struct UIStartRecord {
    CellFactory* factory;
    int32_t firstCell;
};
const UIStartRecord* UIFW_GetStartRecord();

int UIFW_Init();
int UIFW_Start();
int UIFW_Stop();
int UIFW_Final();
// Fills the start record and dispatches the start event {1, 1, 0, kind 3, -1}
// synchronously.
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

// Where dispatched events go; null drops them.
typedef void (*UIFW_Dispatcher)(const UIEvent& event);
void UIFW_SetDispatcher(UIFW_Dispatcher dispatcher);

VKL_Allocator UIFW_GetAllocator();            // "MODULE_ID_UI", null before UIFW_Init
VKL_Allocator UIFW_GetTransientAllocator();   // "MODULE_ID_UI2"
