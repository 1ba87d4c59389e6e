#include "Source/TGProxy/MMProxy/MMSetting.h"

#include <atomic>

#include "Source/Library/SF_Assert.h"

namespace {
// Read and written on the UI and proxy threads without a lock.
std::atomic<uint32_t> mms_ulDSSpeed{MMS_DS_SPEED_MIN};
std::atomic<uint32_t> mms_ulDSLoop{0};
std::atomic<uint32_t> mms_ulDSFlag{0};
}  // namespace

int SF_MMSetting_Initialize(void) { return 0; }
int SF_MMSetting_Start(void) { return 0; }
int SF_MMSetting_Stop(void) { return 0; }
int SF_MMSetting_Finalize(void) { return 0; }

int MMS_SetDSSpeed(uint32_t level) {
    // An out-of-range level would drive the simulator faster than it can.
    if (level < MMS_DS_SPEED_MIN || level > MMS_DS_SPEED_MAX) {
        SF_ASSERT_FAIL();
        return -1;
    }
    mms_ulDSSpeed = level;
    return 0;
}

int MMS_GetDSSpeed(uint32_t* level) {
    if (!level) {
        SF_ASSERT_FAIL();
        return -1;
    }
    *level = mms_ulDSSpeed;
    return 0;
}

int MMS_SetDSLoop(uint32_t flag) {
    mms_ulDSLoop = flag;
    return 0;
}

int MMS_GetDSLoop(uint32_t* flag) {
    if (!flag) return -1;
    *flag = mms_ulDSLoop;
    return 0;
}

int MMS_SetDSFlag(uint32_t flag) {
    mms_ulDSFlag = flag;
    return 0;
}

int MMS_GetDSFlag(uint32_t* flag) {
    if (!flag) return -1;
    *flag = mms_ulDSFlag;
    return 0;
}
