// Error report file, exception filter, device watch and the GPS device.
#include "platform/vkl/VKL.h"
#include "platform/vkl/VKL_Internal.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>

using namespace vkl_internal;

namespace {
std::mutex g_reportMutex;

std::string ReportPath() { return StorageFolder() + "/ErrorReport.txt"; }

const char* BaseName(const char* path) {
    if (!path) return "?";
    const char* base = path;
    for (const char* p = path; *p; ++p)
        if (*p == '/' || *p == '\\') base = p + 1;
    return base;
}

// The file is opened for each line, so a line is on the card once the call returns
// and a removed card costs only the lines written while it is away.
void AppendLine(const char* source, int32_t line, uint32_t category, int32_t level, const char* text) {
    std::string clean = text ? text : "";
    while (!clean.empty() && (clean.back() == '\n' || clean.back() == '\r')) clean.pop_back();
    for (char& c : clean)
        if (c == '\n' || c == '\r') c = ' ';
    VKL_Fenrik_Time t;
    VKL_Fenrik_GetLocalTime(&t);
    std::lock_guard<std::mutex> lock(g_reportMutex);
    FILE* f = fopen(ReportPath().c_str(), "ab");
    if (!f) return;
    fprintf(f, "%04u-%02u-%02u %02u:%02u:%02u %s:%d 0x%08X %d %s\n", t.year, t.month, t.day, t.hour, t.minute,
            t.second, BaseName(source), static_cast<int>(line), category, static_cast<int>(level), clean.c_str());
    fclose(f);
}
}  // namespace

namespace vkl_internal {
void ReportPlatformError(const char* file, int line, const char* text) { AppendLine(file, line, 0, 2, text); }
}  // namespace vkl_internal

// Lines are written whether or not the report was opened; opening only makes
// sure the file can be written.
int VKL_Error_Report_Open() {
    std::lock_guard<std::mutex> lock(g_reportMutex);
    FILE* f = fopen(ReportPath().c_str(), "ab");
    if (!f) return -1;
    fclose(f);
    return 0;
}

void VKL_Error_Report_Close() {}

void VKL_Error_Report_Write_SrcFile(const char* sourcePath, int32_t line, uint32_t category, int32_t level,
                                    const char* format, ...) {
    char text[1024];
    text[0] = '\0';
    if (format) {
        va_list args;
        va_start(args, format);
        vsnprintf(text, sizeof text, format, args);
        va_end(args);
    }
    AppendLine(sourcePath, line, category, level, text);
}

int VKL_Error_Report_Get_Path(char* buffer, size_t size) { return CopyOut(ReportPath(), buffer, size); }

// ---------------------------------------------------------------------------

namespace {
std::atomic<const void*> g_hwProcInfo{nullptr};
std::atomic<int32_t> g_lastSignal{-1};
std::atomic<VKL_DeviceWatchProc> g_deviceWatch{nullptr};
}  // namespace

int32_t VKL_WIN32_SEH_Exception_Filter(uint32_t code, void* /*exceptionPointers*/) {
    char text[64];
    snprintf(text, sizeof text, "exception 0x%08X handled in the window procedure", code);
    VKL_REPORT(text);
    return 1;
}

void VKL_SMI_Device_Watch_Set_HW_Proc_Info(const void* processInformation) { g_hwProcInfo = processInformation; }
void VKL_Platform_Signal(int32_t code) { g_lastSignal = code; }
const void* VKL_Test_Get_HW_Proc_Info() { return g_hwProcInfo; }
int32_t VKL_Test_Get_Last_Signal() { return g_lastSignal; }

int VKL_SMI_Register_Device_Watch_Callback(int32_t /*kind*/, VKL_DeviceWatchProc proc) {
    g_deviceWatch = proc;
    return 0;
}

void VKL_Test_Device_Watch_Notify(int32_t device, int32_t state) {
    if (VKL_DeviceWatchProc proc = g_deviceWatch.load()) proc(device, state);
}
