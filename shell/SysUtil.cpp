// Screen size from "FenrikConfig.dat" and the two companion programs.
#include "shell/SysUtil.h"

#include <climits>

#include "platform/vkl/VKL.h"
#include "shell/ProcessList.h"

namespace {

int32_t g_screenWidth = 0;
int32_t g_screenHeight = 0;

const WCHAR kMemoryMonitor[] = u"Memory_Status_Monitor.exe";
const WCHAR kGpsHelper[] = u"HWInfoWrapper.exe";

// Widens a program-folder path for the process calls; false when it does not fit.
bool WidePath(const char* path, WCHAR* wide, int size) {
    return MultiByteToWideChar(CP_UTF8, 0, path, -1, wide, size) > 0;
}

}  // namespace

int SysUtil_ProgramFile(char* path, size_t size, const char* name) {
    char folder[PATH_MAX];
    if (VKL_Get_Program_Folder(folder, sizeof folder) != 0) {
        if (path && size) path[0] = '\0';
        return -1;
    }
    char withSlash[PATH_MAX];
    if (VKL_Path_Join(withSlash, sizeof withSlash, folder, "/") != 0) return -1;
    return VKL_Path_Join(path, size, withSlash, name);
}

bool SysUtil_LaunchProgram(LPCWSTR path) {
    PROCESS_INFORMATION info = {};
    if (!CreateProcessW(path, nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr,
                        &info)) {
        return false;
    }
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    return true;
}

int SysUtil_InitScreenSize() {
    char path[PATH_MAX];
    // An unbuildable path reads as a missing file: the platform reports it and
    // falls back to its default size.
    const char* config = SysUtil_ProgramFile(path, sizeof path, "FenrikConfig.dat") == 0 ? path : nullptr;
    g_screenWidth = VKL_Load_Display_Config(config);
    g_screenHeight = VKL_Get_Display_Height();
    return 0;
}

int32_t SysUtil_GetScreenWidth() { return g_screenWidth; }
int32_t SysUtil_GetScreenHeight() { return g_screenHeight; }

void SysUtil_StartMemoryMonitor() {
    ProcessList processes(0);
    if (processes.Contains(kMemoryMonitor)) return;
    char path[PATH_MAX];
    WCHAR wide[PATH_MAX];
    if (SysUtil_ProgramFile(path, sizeof path, "Memory_Status_Monitor.exe") != 0 ||
        !WidePath(path, wide, PATH_MAX)) {
        return;
    }
    SysUtil_LaunchProgram(wide);   // a monitor that does not start is not missed
}

namespace {
PROCESS_INFORMATION g_startedHelper;
}  // namespace

void SysUtil_RestartGpsHelper() {
    char path[PATH_MAX];
    WCHAR wide[PATH_MAX];
    bool havePath = SysUtil_ProgramFile(path, sizeof path, "Tools/HWInfoWrapper.exe") == 0 &&
                    WidePath(path, wide, PATH_MAX);

    if (HWND window = FindWindowW(nullptr, kGpsHelper)) {
        DWORD pid = 0;
        GetWindowThreadProcessId(window, &pid);
        if (HANDLE process = pid ? OpenProcess(0, FALSE, pid) : nullptr) {
            TerminateProcess(process, 0);
            CloseHandle(process);
        }
    }
    ProcessList processes(0);
    if (processes.Kill(kGpsHelper) == 1) {
        VKL_Fenrik_DebugPrintf("[GPS Encode] Kill OK!\n");
    } else {
        VKL_Fenrik_DebugPrintf("[GPS Encode] Kill Faild!\n");
    }

    if (HANDLE event = OpenEventW(EVENT_ALL_ACCESS, FALSE, u"VuvuDuvoz")) {
        CloseHandle(event);   // another program keeps the helper; leave it alone
        return;
    }
    // The device watch keeps the record, so it lives as long as the process.
    PROCESS_INFORMATION& info = g_startedHelper;
    WCHAR noArguments[1] = {0};
    if (havePath && CreateProcessW(wide, noArguments, nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                   nullptr, &info)) {
        VKL_Fenrik_DebugPrintf("[GPS Encode] Create OK!\n");
        VKL_SMI_Device_Watch_Set_HW_Proc_Info(&info);
    } else {
        VKL_Platform_Signal(6);
    }
}

void SysUtil_KillGpsHelper() {
    ProcessList processes(0);
    if (processes.Contains(kGpsHelper)) processes.Kill(kGpsHelper);
}

// Only the helper this program started, by its own handle: a helper of the same
// name that another program runs is not ours to end.
void SysUtil_KillStartedGpsHelper() {
    if (!g_startedHelper.hProcess) return;
    TerminateProcess(g_startedHelper.hProcess, 0);
}
