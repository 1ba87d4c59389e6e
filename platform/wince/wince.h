// Windows CE core calls used by the navigator, on Linux.
//
// Types keep their device sizes (WCHAR is UTF-16, DWORD 32 bits) so that records
// of the device keep their layout; WPARAM/LPARAM are pointer-sized.
//
// Top-level windows of all navigator processes of one user meet in a window
// station folder (environment NAVI_STATION, else $XDG_RUNTIME_DIR/navi, else
// /tmp/navi-<uid>). Another process can find them, show, hide and post to them;
// from outside only registered messages (>= 0xC000), WM_CLOSE and the input
// messages are accepted.
#pragma once

#include <cstddef>
#include <cstdint>

#define WINAPI
#define CALLBACK
#define APIENTRY

typedef char16_t WCHAR;
typedef WCHAR* LPWSTR;
typedef const WCHAR* LPCWSTR;
typedef uint32_t DWORD;
typedef uint32_t UINT;
typedef int32_t LONG;
typedef int BOOL;
typedef uint16_t WORD;
typedef uint16_t ATOM;
typedef uint8_t BYTE;
typedef uintptr_t WPARAM;
typedef intptr_t LPARAM;
typedef intptr_t LRESULT;
typedef DWORD COLORREF;
typedef void* LPVOID;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

struct HWND__;
typedef HWND__* HWND;
struct HINSTANCE__;
typedef HINSTANCE__* HINSTANCE;
typedef HINSTANCE HMODULE;
typedef void* HANDLE;
struct HMENU__;
typedef HMENU__* HMENU;
struct HICON__;
typedef HICON__* HICON;
typedef HICON HCURSOR;
struct HGDIOBJ__;
typedef HGDIOBJ__* HGDIOBJ;
typedef HGDIOBJ HBRUSH;
typedef HGDIOBJ HPEN;
struct HDC__;
typedef HDC__* HDC;

typedef LRESULT (*WNDPROC)(HWND, UINT, WPARAM, LPARAM);
typedef void (*TIMERPROC)(HWND, UINT, uintptr_t, DWORD);
// Cast to the entry point's own type before calling.
typedef void (*FARPROC)(void);

#define INVALID_HANDLE_VALUE ((HANDLE)(intptr_t)-1)
#define HWND_BROADCAST ((HWND)(uintptr_t)0xFFFF)
#define HWND_TOP ((HWND)0)
#define CW_USEDEFAULT ((int)0x80000000)
#define INFINITE 0xFFFFFFFFu

// Messages
#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_ACTIVATE 0x0006
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_QUIT 0x0012
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_TIMER 0x0113
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_RBUTTONDOWN 0x0204
#define WM_RBUTTONUP 0x0205
#define WM_MBUTTONUP 0x0208
#define WM_DEVICECHANGE 0x0219
#define WM_HOTKEY 0x0312
#define WM_USER 0x0400

#define MK_LBUTTON 0x0001
#define WA_INACTIVE 0
#define WA_ACTIVE 1
#define DBT_DEVICEREMOVECOMPLETE 0x8004
#define DBT_DEVTYP_PORT 3
#define MOD_CONTROL 0x0002

#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_SHOW 5
#define GW_HWNDFIRST 0
#define GW_HWNDNEXT 2
#define WS_VISIBLE 0x10000000u
#define SWP_NOSIZE 0x0001
#define SWP_NOMOVE 0x0002
#define SWP_NOZORDER 0x0004
#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001
#define MB_OK 0x00000000u
#define IDOK 1

#define CP_ACP 0
#define CP_GBK 936
#define CP_UTF8 65001
#define MB_ERR_INVALID_CHARS 0x00000008u

#define WAIT_OBJECT_0 0x00000000u
#define WAIT_TIMEOUT 0x00000102u
#define WAIT_FAILED 0xFFFFFFFFu
#define QS_ALLINPUT 0x04FFu
#define EVENT_ALL_ACCESS 0x001F0003u
#define PROCESS_ALL_ACCESS 0x001F0FFFu

#define ERROR_SUCCESS 0
#define ERROR_FILE_NOT_FOUND 2
#define ERROR_ACCESS_DENIED 5
#define ERROR_INVALID_HANDLE 6
#define ERROR_NOT_ENOUGH_MEMORY 8
#define ERROR_INVALID_PARAMETER 87
#define ERROR_INSUFFICIENT_BUFFER 122
#define ERROR_ALREADY_EXISTS 183
#define ERROR_NO_UNICODE_TRANSLATION 1113
#define ERROR_CLASS_ALREADY_EXISTS 1410
#define ERROR_INVALID_WINDOW_HANDLE 1400

#define PS_SOLID 0
constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) {
    return (COLORREF)r | ((COLORREF)g << 8) | ((COLORREF)b << 16);
}

// ---------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------
struct POINT {
    LONG x;
    LONG y;
};
struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};
struct WNDCLASSW {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCWSTR lpszMenuName;
    LPCWSTR lpszClassName;
};
struct SECURITY_ATTRIBUTES;
struct STARTUPINFOW;
struct PROCESS_INFORMATION {
    HANDLE hProcess;
    HANDLE hThread;
    DWORD dwProcessId;
    DWORD dwThreadId;
};
struct MEMORYSTATUS {
    DWORD dwLength;
    DWORD dwMemoryLoad;
    DWORD dwTotalPhys;
    DWORD dwAvailPhys;
    DWORD dwTotalPageFile;
    DWORD dwAvailPageFile;
    DWORD dwTotalVirtual;
    DWORD dwAvailVirtual;
};
static_assert(sizeof(MEMORYSTATUS) == 32, "MEMORYSTATUS layout");

struct OSVERSIONINFOW {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    WCHAR szCSDVersion[128];
};
static_assert(sizeof(OSVERSIONINFOW) == 276, "OSVERSIONINFOW layout");
#define VER_PLATFORM_WIN32_CE 3

// Toolhelp process record.
struct PROCESSENTRY32W {
    DWORD dwSize;
    DWORD cntUsage;
    DWORD th32ProcessID;
    DWORD th32DefaultHeapID;
    DWORD th32ModuleID;
    DWORD cntThreads;
    DWORD th32ParentProcessID;
    LONG pcPriClassBase;
    DWORD dwFlags;
    WCHAR szExeFile[260];
    DWORD th32MemoryBase;
    DWORD th32AccessKey;
};
static_assert(sizeof(PROCESSENTRY32W) == 564, "PROCESSENTRY32W layout");
static_assert(offsetof(PROCESSENTRY32W, th32ProcessID) == 8, "PROCESSENTRY32W layout");
static_assert(offsetof(PROCESSENTRY32W, szExeFile) == 36, "PROCESSENTRY32W layout");
#define TH32CS_SNAPPROCESS 0x00000002u

// Toolhelp entry points as bound by name from "TOOLHELP.DLL" (GetProcAddress).
typedef HANDLE (*PFN_CreateToolhelp32Snapshot)(DWORD flags, DWORD processId);
typedef BOOL (*PFN_CloseToolhelp32Snapshot)(HANDLE snapshot);
typedef BOOL (*PFN_Process32First)(HANDLE snapshot, PROCESSENTRY32W* entry);
typedef BOOL (*PFN_Process32Next)(HANDLE snapshot, PROCESSENTRY32W* entry);

// Volume information ("coredll.dll" export CeGetVolumeInfoW).
struct CE_VOLUME_INFO {
    DWORD cbSize;
    DWORD dwAttributes;
    DWORD dwFlags;
    DWORD dwBlockSize;
    WCHAR szStoreName[32];
    WCHAR szPartitionName[32];
};
static_assert(sizeof(CE_VOLUME_INFO) == 144, "CE_VOLUME_INFO layout");
static_assert(offsetof(CE_VOLUME_INFO, szStoreName) == 16, "CE_VOLUME_INFO layout");
#define CeVolumeInfoLevelStandard 0
typedef BOOL (*PFN_CeGetVolumeInfoW)(LPCWSTR rootPath, int level, CE_VOLUME_INFO* info);

#define IOCTL_HAL_REBOOT 0x0101003Cu

// ---------------------------------------------------------------------------
// Errors, time
// ---------------------------------------------------------------------------
DWORD GetLastError();
void SetLastError(DWORD error);
void Sleep(DWORD milliseconds);
DWORD GetTickCount();

// ---------------------------------------------------------------------------
// Windows
// ---------------------------------------------------------------------------
ATOM RegisterClassW(const WNDCLASSW* wndClass);
BOOL UnregisterClassW(LPCWSTR className, HINSTANCE instance);
HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x,
                     int y, int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                     LPVOID param);
BOOL DestroyWindow(HWND window);   // sends WM_DESTROY to the procedure
LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
BOOL ShowWindow(HWND window, int command);   // previous visibility
BOOL IsWindowVisible(HWND window);
BOOL IsWindow(HWND window);
BOOL GetClientRect(HWND window, RECT* rect);
BOOL ClientToScreen(HWND window, POINT* point);
HWND SetCapture(HWND window);
BOOL ReleaseCapture();
HWND GetCapture();
HWND FindWindowW(LPCWSTR className, LPCWSTR windowName);   // either may be null
// A top-level window of the station with this class and caption (either may be null)
// that process `processId` owns; null when it owns none.
HWND FindProcessWindowW(DWORD processId, LPCWSTR className, LPCWSTR windowName);
// A top-level window of the station with this class and caption (either may be null)
// whose process runs the program file `programPath`; null when there is none.
HWND FindProgramWindowW(LPCWSTR programPath, LPCWSTR className, LPCWSTR windowName);
BOOL SetForegroundWindow(HWND window);
HWND GetForegroundWindow();
HWND GetWindow(HWND window, UINT command);
DWORD GetWindowThreadProcessId(HWND window, DWORD* processId);

// ---------------------------------------------------------------------------
// Messages
// ---------------------------------------------------------------------------
BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);   // any thread
LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
BOOL GetMessageW(MSG* msg, HWND window, UINT filterMin, UINT filterMax);   // 0 on WM_QUIT, -1 error
BOOL PeekMessageW(MSG* msg, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags);
// Waits until a message is posted to this thread's queue after it last looked at it with
// PeekMessageW (or the quit is asked for), at most `milliseconds`. Only `count` 0 (no
// handles) is supported. WAIT_OBJECT_0 + count when a message came, WAIT_TIMEOUT when not.
DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds, DWORD wakeMask);
LRESULT DispatchMessageW(const MSG* msg);
BOOL TranslateMessage(const MSG* msg);
// When the message this thread handles was posted (GetTickCount's clock): the one taken
// last by GetMessageW or PeekMessageW with PM_REMOVE, or the one a SendMessageW to a window
// of this process hands over now. A peer's message keeps the time its sender posted it.
DWORD GetMessageTime(void);
uintptr_t SetTimer(HWND window, uintptr_t id, UINT elapse, TIMERPROC callback);
BOOL KillTimer(HWND window, uintptr_t id);
UINT RegisterWindowMessageW(LPCWSTR name);   // 0xC000..0xFFFF, same id in every process

// ---------------------------------------------------------------------------
// Hooks for the graphics layer
// ---------------------------------------------------------------------------
// While installed, GetMessageW waits in slices of at most 10 ms and calls the pump
// between them on the waiting thread; it polls native input and posts WM_ messages.
void WinCE_SetInputPump(int (*pump)(void));
// Called on the UI thread when a screen capture request arrives ("navi-send capture").
void WinCE_SetCaptureHandler(int (*handler)(const char* name));
// 1 when `name` is an acceptable capture file name: letters, digits, '-', '_', '.',
// ends in ".png", no "..", at most 64 characters.
int WinCE_IsValidCaptureName(const char* name);
// Sends a capture request to a window of another process; TRUE when delivered.
BOOL WinCE_RequestCapture(HWND window, const char* name);
// Questions another program may ask the window's process ("navi-send cell"): the
// handler, on the UI thread, writes the answer (text, at most `max` bytes) and
// gives its length.
enum { WINCE_QUERY_CELL = 1, WINCE_QUERY_CONTROLS = 2 };
typedef size_t (*WinCE_QueryHandler)(uint32_t query, char* answer, size_t max);
void WinCE_SetQueryHandler(WinCE_QueryHandler handler);
// Asks a window of another process and waits up to `timeoutMs` for the answer;
// TRUE with the answer (0-terminated, cut to `max` - 1 bytes) when it came.
BOOL WinCE_Query(HWND window, uint32_t query, char* answer, size_t max, DWORD timeoutMs);
// Told on the UI thread when a window is shown (1) or hidden (0).
void WinCE_SetShowHandler(void (*handler)(HWND window, int visible));
// Receives the lines of the drawing calls below (screen coordinates).
void WinCE_SetLineHandler(void (*handler)(int x0, int y0, int x1, int y1, int width,
                                          COLORREF color));
// Takes the window station's single-instance lock for the life of the process: 1 when
// this process holds it, 0 when another does, -1 when the station cannot hold a lock.
int WinCE_LockSingleInstance(void);
// The window station folder in use (for tools and tests).
const char* WinCE_StationDir();
// "<station>: <why>" when no window of this process can be reached, else "".
const char* WinCE_StationProblem();

// ---------------------------------------------------------------------------
// Drawing (immediate ink of the handwriting pad)
// ---------------------------------------------------------------------------
HDC GetWindowDC(HWND window);
int ReleaseDC(HWND window, HDC dc);
HPEN CreatePen(int style, int width, COLORREF color);
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
BOOL DeleteObject(HGDIOBJ object);
BOOL MoveToEx(HDC dc, int x, int y, POINT* previous);
BOOL LineTo(HDC dc, int x, int y);

// ---------------------------------------------------------------------------
// Processes and modules
// ---------------------------------------------------------------------------
// `applicationName` is a path; '\' is taken as '/', a relative path is taken from
// the executable's folder. `commandLine` is split at blanks into the arguments.
BOOL CreateProcessW(LPCWSTR applicationName, LPWSTR commandLine, SECURITY_ATTRIBUTES* processAttr,
                    SECURITY_ATTRIBUTES* threadAttr, BOOL inheritHandles, DWORD creationFlags,
                    LPVOID environment, LPCWSTR currentDirectory, STARTUPINFOW* startupInfo,
                    PROCESS_INFORMATION* processInformation);
HANDLE OpenProcess(DWORD access, BOOL inheritHandle, DWORD processId);   // null when none
HANDLE GetCurrentProcess();   // pseudo-handle, needs no CloseHandle
DWORD GetCurrentProcessId();
DWORD GetCurrentThreadId();
BOOL TerminateProcess(HANDLE process, UINT exitCode);
BOOL GetExitCodeProcess(HANDLE process, DWORD* exitCode);
#define STILL_ACTIVE 0x103
BOOL CloseHandle(HANDLE object);
[[noreturn]] void ExitProcess(UINT exitCode);
// The executable's path, '/' separators; returns its length (the size when cut).
DWORD GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size);
// The program file a running process of this machine was started from, resolved ('/'
// separators); 0 when the process is unknown or the name does not fit `size`.
DWORD GetProcessImageFileNameW(DWORD processId, LPWSTR fileName, DWORD size);

// Stand-in libraries ("TOOLHELP.DLL", "coredll.dll"); any other name loads nothing.
HMODULE LoadLibraryW(LPCWSTR fileName);
FARPROC GetProcAddress(HMODULE module, const char* procName);
FARPROC GetProcAddressW(HMODULE module, LPCWSTR procName);
BOOL FreeLibrary(HMODULE module);
BOOL GetVersionExW(OSVERSIONINFOW* info);   // major 5
int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);   // stderr, IDOK

// ---------------------------------------------------------------------------
// Events (named ones are visible to every process of the station)
// ---------------------------------------------------------------------------
HANDLE CreateEventW(SECURITY_ATTRIBUTES* attributes, BOOL manualReset, BOOL initialState,
                    LPCWSTR name);
HANDLE OpenEventW(DWORD access, BOOL inheritHandle, LPCWSTR name);   // null when none exists
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);
DWORD WaitForSingleObject(HANDLE object, DWORD milliseconds);   // events and processes

// ---------------------------------------------------------------------------
// Memory, power
// ---------------------------------------------------------------------------
void GlobalMemoryStatus(MEMORYSTATUS* status);
void SetCleanRebootFlag();
// IOCTL_HAL_REBOOT notes the request on stderr and ends the process at once with
// exit code WINCE_REBOOT_EXIT_CODE, as the device would restart; other codes fail.
BOOL KernelIoControl(DWORD code, LPVOID in, DWORD inSize, LPVOID out, DWORD outSize,
                     DWORD* bytesReturned);
#define WINCE_REBOOT_EXIT_CODE 3

// ---------------------------------------------------------------------------
// Text: code pages 0 (the device's ANSI page, GBK), 936 (GBK) and 65001 (UTF-8)
// ---------------------------------------------------------------------------
int MultiByteToWideChar(UINT codePage, DWORD flags, const char* src, int srcLength, LPWSTR dst,
                        int dstLength);
int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR src, int srcLength, char* dst,
                        int dstLength, const char* defaultChar, BOOL* usedDefaultChar);
int lstrlenW(LPCWSTR text);
int lstrcmpiW(LPCWSTR a, LPCWSTR b);   // ASCII letters without regard to case
int lstrcmpW(LPCWSTR a, LPCWSTR b);
LPWSTR lstrcpynW(LPWSTR dst, LPCWSTR src, int size);   // bounded, always terminated
