#include "Source/TGProxy/UGProxy/UGData.h"

#include <atomic>

namespace {
std::atomic<uint32_t> s_guideStatus{0};
}  // namespace

int SF_UGData_Initialize(void) {
    s_guideStatus = 0;
    return 0;
}

int SF_UGData_Start(void) { return 0; }
int SF_UGData_Stop(void) { return 0; }

int SF_UGData_Finalize(void) {
    s_guideStatus = 0;
    return 0;
}

int UGD_PutGuideStatus(uint32_t status) {
    s_guideStatus = status;
    return 0;
}

uint32_t UGD_GetGuideStatus(void) { return s_guideStatus; }
