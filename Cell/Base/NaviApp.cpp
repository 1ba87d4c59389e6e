// Brings the platform extension, the graphics library and the UI framework up
// and down for the shell.
#include "Cell/Base/NaviApp.h"

#include "Cell/Base/ScreenQuery.h"
#include "Cell/CellFactory.h"
#include "Cell/UIFW.h"
#include "Lib/UILib_CallBack.h"
#include "Lib/UILib_Singleton.h"
#include "platform/gfx/GFX.h"
#include "platform/vkl/VKL.h"
#include "shell/SysUtil.h"

int NaviApp_Init() {
    SysUtil_InitScreenSize();
    VKL_Error_Report_Open();
    return 0;
}

int NaviApp_InitUI(HWND mainWindow) {
    GFX_Initialize(GFX_BindWindow(mainWindow));
    UIFW_Init();
    UIFW_Start();
    WinCE_SetQueryHandler(ScreenQuery_Answer);
    return 0;
}

int NaviApp_FirstCellParam() { return 0; }

// The first screen is always cell 0, whatever the parameter.
int NaviApp_StartCells(int /*parameter*/) { return UIFW_RunCellFactory(CellFactory::GetInstance(), 0); }

int NaviApp_PostActivate(int active) {
    return UIFW_PostUIEvent(0x38006, static_cast<uint32_t>(active), 0, UIEVENT_KIND_INPUT, -1);
}

int NaviApp_BeforeStop() { return 0; }
int NaviApp_StopHook1() { return 0; }
int NaviApp_StopHook2() { return 0; }
int NaviApp_StopHook3() { return 0; }

int NaviApp_StopUI(int /*value*/) {
    const int stopped = UIFW_Stop();
    // No GPS-state or device-watch notice may post into a stopped framework.
    UILibCallBack_Unregister();
    // The libraries' objects hold texts and tables on the UI allocator, which
    // NaviApp_Final deletes: they go now, not at process exit.
    UILib_DestroySingletons();
    GFX_Shutdown(stopped);
    return 0;
}

int NaviApp_Final(int /*value*/) {
    VKL_Error_Report_Close();
    UIFW_Final();
    return 0;
}
