// Tick count, local time and the clock; both can be pinned by tests.
#include "platform/vkl/VKL.h"

#include <atomic>
#include <ctime>
#include <mutex>

namespace {
std::mutex g_timeMutex;
bool g_tickPinned = false;
uint32_t g_pinnedTick = 0;
bool g_timePinned = false;
VKL_Fenrik_Time g_pinnedTime{};
time_t g_clockOffset = 0;   // set by VKL_Fenrik_SetLocalTime: wanted minus real, seconds

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m) {
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}
tm ToTm(const VKL_Fenrik_Time& t) {
    tm out{};
    out.tm_year = t.year - 1900;
    out.tm_mon = t.month - 1;
    out.tm_mday = t.day;
    out.tm_hour = t.hour;
    out.tm_min = t.minute;
    out.tm_sec = t.second;
    return out;
}

VKL_Fenrik_Time FromTm(const tm& t) {
    VKL_Fenrik_Time out{};
    out.year = static_cast<uint16_t>(t.tm_year + 1900);
    out.month = static_cast<uint8_t>(t.tm_mon + 1);
    out.day = static_cast<uint8_t>(t.tm_mday);
    out.weekday = static_cast<uint8_t>(t.tm_wday);
    out.hour = static_cast<uint8_t>(t.tm_hour);
    out.minute = static_cast<uint8_t>(t.tm_min);
    out.second = static_cast<uint8_t>(t.tm_sec);
    return out;
}
}  // namespace

uint32_t VKL_Fenrik_GetTickCount() {
    {
        std::lock_guard<std::mutex> lock(g_timeMutex);
        if (g_tickPinned) return g_pinnedTick;
    }
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    uint64_t ms = static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
    return static_cast<uint32_t>(ms);   // wraps like the device's counter
}

int VKL_Fenrik_GetLocalTime(VKL_Fenrik_Time* out) {
    if (!out) return -1;
    time_t offset;
    {
        std::lock_guard<std::mutex> lock(g_timeMutex);
        if (g_timePinned) {
            *out = g_pinnedTime;
            return 0;
        }
        offset = g_clockOffset;
    }
    time_t now = time(nullptr) + offset;
    tm t{};
    if (!localtime_r(&now, &t)) return -1;
    *out = FromTm(t);
    return 0;
}

// The process may not set the machine's clock; it keeps an offset of its own.
int VKL_Fenrik_SetLocalTime(const VKL_Fenrik_Time* time_) {
    if (VKL_Fenrik_CheckDate(time_) != 0 || time_->hour > 23 || time_->minute > 59 || time_->second > 59)
        return -1;
    tm t = ToTm(*time_);
    t.tm_isdst = -1;
    time_t wanted = mktime(&t);
    if (wanted == static_cast<time_t>(-1)) return -1;
    std::lock_guard<std::mutex> lock(g_timeMutex);
    if (g_timePinned) {
        g_pinnedTime = *time_;
        g_pinnedTime.weekday = static_cast<uint8_t>(VKL_Fenrik_DayOfWeek(time_->year, time_->month, time_->day));
    } else {
        g_clockOffset = wanted - ::time(nullptr);
    }
    return 0;
}

int VKL_Fenrik_UtcToLocal(VKL_Fenrik_Time* time_) {
    if (!time_) return -1;
    tm utc = ToTm(*time_);
    const time_t at = timegm(&utc);
    tm local{};
    if (at == static_cast<time_t>(-1) || !localtime_r(&at, &local)) return -1;
    *time_ = FromTm(local);
    return 0;
}

int VKL_Fenrik_CheckDate(const VKL_Fenrik_Time* date) {
    if (!date) return -1;
    if (date->year < 1900 || date->year > 2099 || date->month < 1 || date->month > 12) return -1;
    if (date->day < 1 || date->day > DaysInMonth(date->year, date->month)) return -1;
    return 0;
}

int32_t VKL_Fenrik_DayOfWeek(int32_t year, int32_t month, int32_t day) {
    if (month < 1 || month > 12) return 0;
    static const int offsets[12] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    if (month < 3) year -= 1;
    int32_t w = (year + year / 4 - year / 100 + year / 400 + offsets[month - 1] + day) % 7;
    return w < 0 ? w + 7 : w;
}

void VKL_Test_SetTickCount(uint32_t ms) {
    std::lock_guard<std::mutex> lock(g_timeMutex);
    g_tickPinned = true;
    g_pinnedTick = ms;
}

void VKL_Test_SetLocalTime(const VKL_Fenrik_Time* t) {
    if (!t) return;
    std::lock_guard<std::mutex> lock(g_timeMutex);
    g_timePinned = true;
    g_pinnedTime = *t;
}

void VKL_Test_UseRealClock() {
    std::lock_guard<std::mutex> lock(g_timeMutex);
    g_tickPinned = false;
    g_timePinned = false;
    g_clockOffset = 0;
}
