#include "Lib/GpsLog.h"

#include <cstdio>
#include <cstring>

#include "Cell/FormHost.h"
#include "Lib/UILib_Common.h"
#include "Source/Proxy/Diag.h"
#include "platform/gfx/GFX.h"
#include "platform/vkl/VKL.h"
#include "platform/vkl/VKL_Files.h"

namespace {

// A listed log is a file of the log folder itself: no separator, no "." or "..".
bool IsPlainFileName(const char* name) {
    if (!name || !*name || !strcmp(name, ".") || !strcmp(name, "..")) return false;
    return !strchr(name, '/') && !strchr(name, '\\');
}

// Four names a line each, with room for a long history below them; anything larger
// is no index of ours.
constexpr uint64_t kIndexLimit = 64 * 1024;

bool FileExists(const char* path) {
    const int32_t f = VKL_Fenrik_File_Open(path, VKL_FILE_READ, 0);
    if (f <= 0) return false;
    VKL_Fenrik_File_Close(f);
    return true;
}

}  // namespace

// Its log names live on the UI allocator: the interface's stop destroys it with the
// other libraries.
GpsLog& GpsLog::Instance() { return UILib_Singleton<GpsLog>::Get(); }

GpsLog::~GpsLog() = default;

int32_t GpsLog::StartRecord() {
    if (PIF_DIAG_StartRecord() != 0) return -1;
    Recording = 1;
    return 0;
}

int32_t GpsLog::StopRecord() {
    if (PIF_DIAG_StopRecord() != 0) return -1;
    Recording = 0;
    return 0;
}

int32_t GpsLog::StartDeviceLog() {
    if (!deviceLogNamed_) {
        char folder[256];
        VKL_Fenrik_Time t{};
        if (VKL_Get_Log_Dir(folder, sizeof folder) != 0 || VKL_Fenrik_GetLocalTime(&t) != 0) return -1;
        for (;;) {
            if (deviceLogCounter_ > 10) return -1;
            snprintf(deviceLogName_, sizeof deviceLogName_, "%s\\Q907Log_%04d.%02d.%02d_%02dh%02dm%02ds_%03d.txt",
                     folder, t.year, t.month, t.day, t.hour, t.minute, t.second, deviceLogCounter_);
            ++deviceLogCounter_;
            if (!FileExists(deviceLogName_)) break;
        }
        deviceLogNamed_ = true;
    }
    return VKL_VDD_Start_Save_GPS_Log(deviceLogName_) == 0 ? 0 : -1;
}

int32_t GpsLog::StartEngineLog() {
    char folder[256];
    VKL_Fenrik_Time t{};
    VKL_Fenrik_Get_Program_Dir(folder, sizeof folder);
    UILib_Common::Instance().GetLocalTime(&t);
    char name[320];
    snprintf(name, sizeof name, "%s\\Log_%04d.%02d.%02d_%02dh%02dm%02ds_%03d_mm.mdl", folder, t.year, t.month,
             t.day, t.hour, t.minute, t.second, engineLogCounter_);
    // The service's data log takes two tags rather than a file name: the date and the
    // time with the counter that the name carries.
    PIF_DIAG_StartDataLog(static_cast<uint32_t>(t.year * 10000 + t.month * 100 + t.day),
                          static_cast<uint32_t>((t.hour * 10000 + t.minute * 100 + t.second) * 1000 +
                                                engineLogCounter_));
    snprintf(name, sizeof name, "%s\\Log_%04d.%02d.%02d_%02dh%02dm%02ds_%03d_vdd.vdd", folder, t.year, t.month,
             t.day, t.hour, t.minute, t.second, engineLogCounter_);
    VKL_VDD_GPS_Ioctl(VKL_GPS_DEVICE, 8, name, 0, nullptr, 0);
    ++engineLogCounter_;
    return 0;
}

int32_t GpsLog::EnableMatchLog() { return PIF_DIAG_DataLogOn() != 0 ? -1 : 0; }
int32_t GpsLog::DisableMatchLog() { return PIF_DIAG_DataLogOff() != 0 ? -1 : 0; }

void GpsLog::LoadLogIndex() {
    char folder[260];
    if (VKL_Get_Log_Dir(folder, sizeof folder) != 0) return;
    LogFolder = folder;
    char path[300];
    if (VKL_Path_Join(path, sizeof path, folder, "LogIndex.txt") != 0) return;
    FILE* f = VKL_File_OpenStream(path, kIndexLimit);
    if (!f) return;
    int32_t count = 0;
    char line[128];
    while (count < MAX_LOGS && fgets(line, sizeof line, f)) {
        // The rest of an overlong line is not a name of its own.
        if (!strchr(line, '\n')) {
            int c;
            while ((c = fgetc(f)) != EOF && c != '\n') {
            }
        }
        SetLogName(line, count++);
    }
    // Names of lines no longer in the index go with them: an emptied index has no log.
    for (int32_t i = count; i < MAX_LOGS; ++i) LogNames[i] = UIString();
    LogCount = count;
    if (CurrentLog >= count) CurrentLog = 0;
    fclose(f);
}

int32_t GpsLog::SetLogName(const char* line, int32_t index) {
    if (index < 0 || index >= MAX_LOGS) return 1;
    size_t n = line ? strcspn(line, "\n") : 0;
    // A line written with CR LF keeps its CR out of the name.
    if (n > 0 && line[n - 1] == '\r') --n;
    LogNames[index].assign(line ? line : "", n);
    return 1;
}

UIString GpsLog::GetCurrentLogName() const {
    return CurrentLog >= 0 && CurrentLog < LogCount && CurrentLog < MAX_LOGS ? LogNames[CurrentLog] : UIString();
}

void GpsLog::StepTo(int32_t index) {
    if (index == CurrentLog && PlayState != STOPPED) VKL_VDD_Stop_Playing_LogFile();
    CurrentLog = index;
}

void GpsLog::NextLog() {
    if (LogCount <= 0) return;
    StepTo(CurrentLog + 1 >= LogCount ? 0 : CurrentLog + 1);
}

void GpsLog::PrevLog() {
    if (LogCount <= 0) return;
    StepTo(CurrentLog - 1 < 0 ? LogCount - 1 : CurrentLog - 1);
}

int32_t GpsLog::StartPlaying() {
    const UIString name = GetCurrentLogName();
    if (!IsPlainFileName(name.c_str())) return 0;
    const UIString path = LogFolder + name.c_str();
    if (VKL_VDD_Start_Playing_LogFile(path.c_str(), PlayInterval, 1) == -1) return 0;
    PlayState = PLAYING;
    return 1;
}

int32_t GpsLog::StopPlaying() {
    if (VKL_VDD_Stop_Playing_LogFile() == -1) return 0;
    PlayState = STOPPED;
    return 1;
}

int32_t GpsLog::PausePlaying() {
    if (VKL_VDD_Pause_Playing_LogFile() == -1) return 0;
    PlayState = PAUSED;
    return 1;
}

int32_t GpsLog::ContinuePlaying() {
    if (VKL_VDD_Continue_Playing_LogFile() == -1) return 0;
    PlayState = PLAYING;
    return 1;
}

int32_t GpsLog::IncreaseInterval() {
    PlayInterval = PlayInterval + 10 > 300 ? 300 : PlayInterval + 10;
    return VKL_VDD_Set_Playing_Interval(PlayInterval);
}

int32_t GpsLog::DecreaseInterval() {
    PlayInterval = PlayInterval - 10 < 10 ? 10 : PlayInterval - 10;
    return VKL_VDD_Set_Playing_Interval(PlayInterval);
}

int32_t GpsLog::CaptureScreen(unsigned char** data, uint32_t* size) {
    // A handler that changed the screen before its capture has not been flushed yet.
    FormHost::Get()->Flush();
    return GFX_CaptureScreen(data, size) != 0 ? -1 : 0;
}

int32_t GpsLog::FreeCapture(unsigned char* data) {
    GFX_FreeCapture(data);
    return 0;
}
