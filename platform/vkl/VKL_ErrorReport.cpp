// Error report file, exception filter, device watch and the GPS device.
#include "platform/vkl/VKL.h"
#include "platform/vkl/VKL_Internal.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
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

// Opens the report for one append; -1 when it is not a regular file that can be
// written (then the line goes to standard error, the place of last resort).
int OpenReport(std::string& why) {
    return OpenRegular(ReportPath(), O_WRONLY | O_APPEND | O_CREAT, why);
}

// Said once per reason, not once per line.
void NoteFallback(const std::string& why) {
    static std::string said;
    if (why == said) return;
    said = why;
    fprintf(stderr, "[VKL] error report %s %s: its lines go to standard error\n", ReportPath().c_str(), why.c_str());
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
    char head[96];
    snprintf(head, sizeof head, "%04u-%02u-%02u %02u:%02u:%02u ", t.year, t.month, t.day, t.hour, t.minute, t.second);
    char tail[64];
    snprintf(tail, sizeof tail, ":%d 0x%08X %d ", static_cast<int>(line), category, static_cast<int>(level));
    std::string entry = std::string(head) + BaseName(source) + tail + clean + "\n";
    std::lock_guard<std::mutex> lock(g_reportMutex);
    std::string why;
    int fd = OpenReport(why);
    if (fd >= 0) {
        bool ok = write(fd, entry.data(), entry.size()) == static_cast<ssize_t>(entry.size());
        close(fd);
        if (ok) return;
        why = std::string("cannot be written (") + strerror(errno) + ")";
    }
    NoteFallback(why);
    fputs(entry.c_str(), stderr);
}
}  // namespace

namespace vkl_internal {
void ReportPlatformError(const char* file, int line, const char* text) { AppendLine(file, line, 0, 2, text); }
}  // namespace vkl_internal

// Lines are written whether or not the report was opened; opening only makes
// sure the file can be written.
int VKL_Error_Report_Open() {
    std::lock_guard<std::mutex> lock(g_reportMutex);
    std::string why;
    int fd = OpenReport(why);
    if (fd < 0) {
        NoteFallback(why);
        return -1;
    }
    close(fd);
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

// ---------------------------------------------------------------------------
// GPS log player: none yet; every call reports failure.
// ---------------------------------------------------------------------------

int VKL_VDD_Start_Save_GPS_Log(const char*) { return -1; }
int VKL_VDD_Start_Playing_LogFile(const char*, int32_t, int32_t) { return -1; }
int VKL_VDD_Stop_Playing_LogFile() { return -1; }
int VKL_VDD_Pause_Playing_LogFile() { return -1; }
int VKL_VDD_Continue_Playing_LogFile() { return -1; }
int VKL_VDD_Set_Playing_Interval(int32_t) { return -1; }
