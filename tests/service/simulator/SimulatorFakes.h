// What the fakes of guidance control, the route-calculation proxy and the guidance engine
// were asked, and how they answer.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/edbs/EDBS_Records.h"

struct SimulatorFakes {
    std::mutex m;
    uint32_t guideStatus = 0;
    CourseID guided = EDBA_INVALID_COURSEID;
    int32_t lastDestReached = 0;
    bool failCopy = false;
    int32_t dataMode = 1;
    int32_t simulationMode = 0;
    int matchValues = 0;
    std::vector<std::string> calls;   // "start 5 0", "stop 5", "reroute 5 1"

    void Reset();
    void Record(const std::string& call);
    std::vector<std::string> Calls();
};
SimulatorFakes& Fakes();
