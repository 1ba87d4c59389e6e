#include "Source/TGProxy/MMProxy/DSProxy.h"

#include <atomic>

#include "platform/engines/MM.h"

namespace {
std::atomic<uint8_t> s_running{0};
}  // namespace

int SF_DSProxy_Initialize(int32_t mode) {
    s_running = 0;
    return MM_Initialize(mode) == 0 ? 0 : -1;
}

int SF_DSProxy_Start(void) { return MM_Start(); }
int SF_DSProxy_Stop(void) { return MM_Stop(); }

int SF_DSProxy_Finalize(void) {
    s_running = 0;
    return MM_Finalize();
}

int DSP_SetRunning(uint8_t running) {
    s_running = running;
    return 0;
}

int DSP_IsRunning(void) { return s_running != 0 ? 1 : 0; }

int DSP_StopDrivingSimulator(CourseID /*course*/) { return MM_DS_Stop() == 0 ? 0 : -1; }
