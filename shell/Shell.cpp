// Process entry, main window, window procedure, message loop and stop sequence.
#include "shell/Shell.h"

#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include "Cell/Base/NaviApp.h"
#include "Cell/UIFW.h"
#include "platform/edbs/EDBS.h"
#include "platform/gfx/GFX.h"
#include "platform/vkl/VKL.h"
#include "shell/KeyInput.h"
#include "shell/ShellState.h"
#include "shell/SysUtil.h"
#include "Source/Proxy/SF_SysDirector.h"

namespace {

const int kNameChars = 20;
const UINT kUserEvent = WM_USER + 1;
const uint32_t kUnhandledException = 0xE06D7363;   // a C++ exception escaped

WCHAR g_programVolume[33];

const uint32_t kReportCategory = 0x10510200;
// The model event of a card that cannot keep the driver's data ("No Enough Capacity!").
const uint32_t kStorageFullEvent = 308;
// How long a second start waits for the first one's window.
const DWORD kFirstInstanceWaitMs = 30000;
// How long a start waits for the card's lock of a navigator that may be ending.
const DWORD kUnitLockWaitMs = 2000;

// A configured text (20-byte buffer) widened with the device's code page. An empty
// or unusable name would leave no window to find: the default is taken, and said
// when `report` is set.
void ReadConfigName(const char* key, WCHAR* out, bool report = false) {
    char value[kNameChars];
    VKL_Config_Get_String("COMMON", key, "Zorvane", value, sizeof value);
    if (value[0] && MultiByteToWideChar(CP_ACP, 0, value, -1, out, kNameChars) > 0) return;
    if (report) {
        VKL_Error_Report_Write_SrcFile(__FILE__, __LINE__, kReportCategory, 4,
                                       "navi.ini: COMMON/%s is empty or unusable; using \"Zorvane\"", key);
    }
    MultiByteToWideChar(CP_ACP, 0, "Zorvane", -1, out, kNameChars);
}

// Shows the running instance and ends this process. A first start that holds the
// station's lock may not have its window yet: wait for it, or take the lock when
// that start has gone meanwhile.
void ShowFirstInstance(const WCHAR* className, bool waitForIt) {
    DWORD start = GetTickCount();
    for (;;) {
        if (HWND other = FindWindowW(className, nullptr)) {
            ShowWindow(other, SW_SHOW);
            SetForegroundWindow(other);
            TerminateProcess(GetCurrentProcess(), 0);
        }
        if (!waitForIt || WinCE_LockSingleInstance() != 0) return;
        if (GetTickCount() - start > kFirstInstanceWaitMs) {
            VKL_Error_Report_Write_SrcFile(__FILE__, __LINE__, kReportCategory, 4,
                                           "another start holds the instance lock but shows no window; ending");
            TerminateProcess(GetCurrentProcess(), 0);
        }
        Sleep(20);
    }
}

// Takes the card's instance lock. Another navigator holding it either is ending (its lock goes
// with its process a moment after its window and station lock) or runs where this start
// cannot reach it: after a short wait this start ends, saying so.
void KeepOnePerUnit(const std::string& stationProblem, int stationLocked) {
    char card[260] = "";
    VKL_Get_Storage_Folder(card, sizeof card);
    const DWORD start = GetTickCount();
    int unit;
    while ((unit = VKL_Unit_Lock()) == 0 && GetTickCount() - start < kUnitLockWaitMs) Sleep(20);
    if (unit > 0) return;
    if (unit < 0) {
        if (stationLocked < 0) {
            VKL_Error_Report_Write_SrcFile(__FILE__, __LINE__, kReportCategory, 4,
                                           "neither the window station nor the card %s can hold the instance lock: "
                                           "a second start on this card would run beside this one",
                                           card);
        }
        return;
    }
    VKL_Error_Report_Write_SrcFile(__FILE__, __LINE__, kReportCategory, 4,
                                   "another navigator runs on the card %s and cannot be shown from here (window "
                                   "station %s); this start ends: use that navigator, or end it with a signal "
                                   "(SIGTERM) and start again",
                                   card, stationProblem.empty() ? WinCE_StationDir() : stationProblem.c_str());
    TerminateProcess(GetCurrentProcess(), 0);
}

// The driver learns of a store that keeps nothing once the screens can say so.
void TellStoreProblem() {
    if (EDBS_GetStoreMode() != EDBS_STORE_WRITABLE) UIFW_fireModelEvent(kStorageFullEvent, 0, 256);
}

void ShowByClass(int command) {
    WCHAR className[kNameChars];
    ReadConfigName("NAVI_CLASS_NAME", className);
    if (HWND window = FindWindowW(className, nullptr)) ShowWindow(window, command);
}

void StopStep(const char* name) { VKL_Fenrik_DebugPrintf("[SHELL] stop: %s\n", name); }

LRESULT OnCardRemoved(LPARAM notice) {
    if (!Shell_IsProgramVolume(reinterpret_cast<const void*>(notice))) return 0;
    if (Shell_GetCardRemovalMode() == 0) {
        // Acknowledged engine-database writes must reach the card before we go.
        VKL_Fenrik_DebugPrintf("[SHELL] program card removed: stopping the engine database\n");
        EDBS_Stop();
        exit(0);
    }
    SetCleanRebootFlag();
    return KernelIoControl(IOCTL_HAL_REBOOT, nullptr, 0, nullptr, 0, nullptr) ? 0 : -1;
}

// When the message being handled was posted, in the input rules' clock: the rules'
// now less the time it waited in the queue.
uint32_t PostedTick() {
    return VKL_Fenrik_GetTickCount() - (GetTickCount() - GetMessageTime());
}

void AdjustPoint(LPARAM& lParam) {
    uint32_t packed = static_cast<uint32_t>(lParam);
    VKL_Adjust_Touch_Point(&packed);
    lParam = static_cast<LPARAM>(packed);
}

}  // namespace

int32_t Shell_StartModeOf(LPCWSTR commandLine) {
    if (!commandLine) return -1;
    if (lstrcmpiW(commandLine, u"Normal") == 0) return 0;
    if (lstrcmpiW(commandLine, u"Hot") == 0) return 1;
    return -1;
}

int WinMain(HINSTANCE instance, HINSTANCE /*previous*/, LPWSTR commandLine, int showCommand) {
    Shell_SetInstance(instance);
    // Two starts at one moment must not both pass the window test below: the one
    // that holds the station's lock runs, the other shows it.
    int locked = WinCE_LockSingleInstance();
    // The handwriting recogniser binds its own entry points later; this only
    // looks the library up, as the device did.
    LoadLibraryW(u"TT_HZRecog.dll");

    WCHAR className[kNameChars];
    ReadConfigName("NAVI_CLASS_NAME", className);
    // Without a station nothing can reach or close the program but a signal: say which
    // station and why, where the driver's report and a console both show it.
    const std::string stationProblem = WinCE_StationProblem();
    ShowFirstInstance(className, locked == 0);
    // One navigator per card also where the station cannot tell of another one.
    KeepOnePerUnit(stationProblem, locked);
    if (!stationProblem.empty()) {
        VKL_Error_Report_Write_SrcFile(__FILE__, __LINE__, kReportCategory, 4,
                                       "window station %s; the program runs but cannot be reached (navi-send, the "
                                       "show and hide messages): end it with a signal (SIGTERM), and give it a "
                                       "station folder of its own (NAVI_STATION) to reach it",
                                       stationProblem.c_str());
    } else if (locked < 0) {
        VKL_Error_Report_Write_SrcFile(__FILE__, __LINE__, kReportCategory, 4,
                                       "window station %s cannot hold the instance lock", WinCE_StationDir());
    }

    SysUtil_StartMemoryMonitor();
    VKL_Set_Toplevel_Allocator_Quota(0, 15);
    VKL_Set_Toplevel_Allocator_Quota(1, 9);
    int32_t mode = Shell_StartModeOf(commandLine);
    if (mode >= 0) VKL_Fenrik_Set_Start_Mode(mode);
    return Shell_AppMain(commandLine, showCommand);
}

int Shell_AppMain(LPWSTR commandLine, int showCommand) {
    VKL_Platform_Init();
    SysUtil_RestartGpsHelper();
    // "Tools\ws3.dll" is not loaded: nothing calls into it.
    NaviApp_Init();
    KeyInput_LoadSequences();
    Shell_SetCardRemovalMode(VKL_Config_Get_Int("COMMON", "FUNC_REMOVE_CARD_RESTART", 0));
    Shell_InitProgramVolume();
    Shell_CreateMainWindow(commandLine, showCommand);
    HWND window = Shell_GetMainWindow();
    NaviApp_InitUI(window);
    SetTimer(window, 1, UIFW_GetTimerPeriod(), nullptr);
    // The screens count their timers in this tick from here on.
    VKL_Fenrik_DebugPrintf("[SHELL] UI tick started\n");
    EDBS_Start();
    NaviApp_StartCells(NaviApp_FirstCellParam());
    TellStoreProblem();

    return Shell_StopSequence(Shell_MessageLoop());
}

int Shell_MessageLoop() {
    MSG msg = {};
    BOOL got;
    while ((got = GetMessageW(&msg, nullptr, 0, 0)) > 0) {
        DispatchMessageW(&msg);
    }
    // A queue that fails ends the loop as the quit message does; the program then ends with
    // the wParam of the message last taken.
    if (got < 0) {
        VKL_Error_Report_Write_SrcFile(__FILE__, __LINE__, kReportCategory, 4,
                                       "the message loop failed (GetMessageW -1, error %u); the program stops",
                                       static_cast<unsigned>(GetLastError()));
    }
    return static_cast<int>(msg.wParam);
}

int Shell_StopSequence(int exitCode) {
    bool services = Shell_GetStopServicesFlag() == 1;
    if (services) {
        StopStep("SF_SysDirector_ClearStarted");
        SF_SysDirector_ClearStarted();
    }
    StopStep("NaviApp_BeforeStop");
    NaviApp_BeforeStop();
    StopStep("NaviApp_StopHook1");
    NaviApp_StopHook1();
    if (services) {
        StopStep("SF_SysDirector_Stop");
        SF_SysDirector_Stop();
    } else {
        // The director stops the engine database with the engines; without a
        // started service layer the database the shell started is stopped here.
        StopStep("EDBS_Stop");
        EDBS_Stop();
    }
    StopStep("NaviApp_StopUI");
    NaviApp_StopUI(NaviApp_StopHook2());
    if (services) {
        StopStep("SF_SysDirector_Finalize");
        SF_SysDirector_Finalize();
    }
    StopStep("NaviApp_Final");
    NaviApp_Final(NaviApp_StopHook3());
    StopStep("DestroyWindow");
    DestroyWindow(Shell_GetMainWindow());
    return exitCode;
}

void Shell_CreateMainWindow(LPWSTR /*commandLine*/, int showCommand) {
    WCHAR className[kNameChars];
    WCHAR caption[kNameChars];
    ReadConfigName("NAVI_CLASS_NAME", className, true);
    ReadConfigName("NAVI_WINDOW_NAME", caption, true);

    WNDCLASSW wc = {};
    wc.lpfnWndProc = Shell_WndProcGuarded;
    wc.hInstance = Shell_GetInstance();
    wc.lpszClassName = className;
    if (!RegisterClassW(&wc)) {
        VKL_Error_Report_Write_SrcFile(__FILE__, __LINE__, kReportCategory, 4, "RegisterClassW failed; ending");
        exit(0);
    }

    int width = SysUtil_GetScreenWidth();
    int height = SysUtil_GetScreenHeight();
    HWND window = CreateWindowExW(0, className, caption, WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT,
                                  width, height, nullptr, nullptr, Shell_GetInstance(), nullptr);
    Shell_SetMainWindow(window);
    if (!window) {
        VKL_Error_Report_Write_SrcFile(__FILE__, __LINE__, kReportCategory, 4, "CreateWindowExW failed; ending");
        exit(0);
    }
    SetWindowPos(window, HWND_TOP, 0, 0, width, height, SWP_NOMOVE);
    ShowWindow(window, showCommand);
}

LRESULT Shell_WndProcGuarded(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    try {
        return Shell_WndProc(window, message, wParam, lParam);
    } catch (...) {
        if (VKL_WIN32_SEH_Exception_Filter(kUnhandledException, nullptr) == 1) return 0;
        throw;
    }
}

LRESULT Shell_WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_DESTROY:
        PostQuitMessage(0);
        break;
    case WM_ACTIVATE:
        if (Shell_GetActivateHandling() == 1) NaviApp_PostActivate((wParam & 0xFFFF) != 0 ? 1 : 0);
        break;
    case WM_PAINT: {
        MSG msg = {window, message, wParam, lParam, 0, {0, 0}};
        GFX_HandlePaint(window, &msg);
        break;
    }
    case WM_CLOSE:
        // The stop sequence needs the window: end the loop instead of destroying
        // it here, and let the sequence destroy it last.
        KeyInput_OnClose();
        PostMessageW(window, WM_QUIT, 0, 0);
        return 0;
    case WM_KEYDOWN: {
        uint32_t key = static_cast<uint32_t>(wParam);
        uint32_t held = Shell_GetLastKey();
        if (key != held) {
            if (held != 0) KeyInput_OnKeyUp(held);
            KeyInput_OnKeyDown(key);
            Shell_SetLastKey(key);
        }
        break;
    }
    case WM_KEYUP:
        KeyInput_OnKeyUp(static_cast<uint32_t>(wParam));
        Shell_SetLastKey(0);
        break;
    case WM_TIMER:
        UIFW_OnTimer();
        break;
    case WM_MOUSEMOVE:
        AdjustPoint(lParam);
        KeyInput_OnTouchMove(window, wParam, lParam);
        break;
    case WM_LBUTTONDOWN:
        AdjustPoint(lParam);
        KeyInput_OnTouchDown(lParam, PostedTick());
        break;
    case WM_LBUTTONUP:
        AdjustPoint(lParam);
        KeyInput_OnTouchUp(lParam);
        break;
    case WM_RBUTTONDOWN:
        AdjustPoint(lParam);
        KeyInput_OnRightButtonDown(lParam);
        break;
    case WM_RBUTTONUP:
        KeyInput_OnRightButtonUp(lParam);
        AdjustPoint(lParam);
        break;
    case WM_MBUTTONUP:
        KeyInput_OnKeyDown(83);
        break;
    case WM_DEVICECHANGE:
        if (wParam == DBT_DEVICEREMOVECOMPLETE) return OnCardRemoved(lParam);
        break;
    case WM_HOTKEY:
        KeyInput_OnHotKey(static_cast<uint32_t>(lParam & 0xFFFF),
                          static_cast<uint32_t>((lParam >> 16) & 0xFFFF));
        break;
    case kUserEvent:
        UIFW_UserEvent(wParam, lParam);
        break;
    default:
        if (message == RegisterWindowMessageW(u"MOLTA_NAVI_WND_SHOW")) {
            Shell_ShowMainWindow();
        } else if (message == RegisterWindowMessageW(u"MOLTA_NAVI_WND_HIDE")) {
            Shell_HideMainWindow();
        }
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

BOOL Shell_ExitProgram(uint32_t /*ignored*/) {
    PostMessageW(Shell_GetMainWindow(), WM_QUIT, 0, 0);
    return PostMessageW(HWND_BROADCAST, RegisterWindowMessageW(u"MOLTA_NAVI_EXIT"), 0, 0);
}

void Shell_ShowMainWindow() { ShowByClass(SW_SHOW); }
void Shell_HideMainWindow() { ShowByClass(SW_HIDE); }

void Shell_ActivateNextWindow() {
    HWND main = Shell_GetMainWindow();
    HWND next = GetWindow(main, GW_HWNDNEXT);
    while (next && !IsWindowVisible(next)) next = GetWindow(next, GW_HWNDNEXT);
    if (next && next != main) {
        ShowWindow(next, SW_SHOW);
        SetForegroundWindow(next);
    }
}

void Shell_InitProgramVolume() {
    g_programVolume[0] = 0;
    char path[260];
    if (VKL_Get_Module_Path(path, sizeof path) != 0) return;
    // The card's root folder: everything up to and including the second separator.
    char prefix[260] = "";
    int separators = 0;
    for (size_t i = 0; path[i] && i < sizeof path - 1; ++i) {
        if ((path[i] == '\\' || path[i] == '/') && ++separators == 2) {
            memcpy(prefix, path, i + 1);
            prefix[i + 1] = '\0';
            break;
        }
    }
    if (!prefix[0]) return;
    WCHAR widePrefix[260];
    if (MultiByteToWideChar(CP_ACP, 0, prefix, -1, widePrefix, 260) <= 0) return;
    HMODULE core = LoadLibraryW(u"coredll.dll");
    FARPROC proc = core ? GetProcAddress(core, "CeGetVolumeInfoW") : nullptr;
    if (!proc) return;
    CE_VOLUME_INFO info = {};
    info.cbSize = sizeof info;
    if (!reinterpret_cast<PFN_CeGetVolumeInfoW>(proc)(widePrefix, CeVolumeInfoLevelStandard, &info)) {
        return;
    }
    lstrcpynW(g_programVolume, info.szStoreName, 33);
}

int Shell_IsProgramVolume(const void* noticeHeader) {
    const ShellDeviceNotice* notice = static_cast<const ShellDeviceNotice*>(noticeHeader);
    // An unknown volume matches nothing, not even a nameless device.
    if (!notice || notice->deviceType != DBT_DEVTYP_PORT || g_programVolume[0] == 0) return 0;
    return lstrcmpW(notice->name, g_programVolume) == 0 ? 1 : 0;
}
