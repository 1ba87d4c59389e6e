// The GPS device control: answers from the last fix the platform has.
#include <cstring>
#include <mutex>

#include "platform/vkl/VKL.h"

namespace {

// Keeps one copy of the last fix under a mutex and answers device queries from it, copying into
// the caller's buffer once its size is checked. Without a fix only the state query succeeds.
std::mutex g_mutex;
VKL_GPS_Fix g_fix;
bool g_hasFix = false;

}  // namespace

void VKL_VDD_GPS_PutFix(const VKL_GPS_Fix* fix) {
    std::lock_guard<std::mutex> lock(g_mutex);
    // A null fix withdraws the current one; time and fix queries then fail.
    g_hasFix = fix != nullptr;
    if (fix) g_fix = *fix;
}

int VKL_VDD_GPS_Ioctl(uint32_t device, uint32_t subCode, const void*, uint32_t, void* out, uint32_t outSize) {
    if (device != VKL_GPS_DEVICE || !out) return -1;
    std::lock_guard<std::mutex> lock(g_mutex);
    switch (subCode) {
    case VKL_GPS_IOCTL_STATE: {
        if (outSize < sizeof(int32_t)) return -1;
        const int32_t state = g_hasFix ? 2 : 3;
        memcpy(out, &state, sizeof state);
        return 0;
    }
    case VKL_GPS_IOCTL_TIME:
        if (!g_hasFix || outSize < sizeof g_fix.time) return -1;
        memcpy(out, g_fix.time, sizeof g_fix.time);
        return 0;
    // Both codes get the same record: zeroed, with only its fix part filled in.
    case VKL_GPS_IOCTL_FIX:
    case VKL_GPS_IOCTL_SKY: {
        if (!g_hasFix || outSize < sizeof(VKL_GPS_FixInfo)) return -1;
        VKL_GPS_FixInfo info = {};
        info.fix = g_fix;
        memcpy(out, &info, sizeof info);
        return 0;
    }
    default:
        return -1;
    }
}
