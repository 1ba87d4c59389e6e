// Least stand-in of the common services for the GPS tools: the local time.
#pragma once

#include <cstdint>

#include "platform/vkl/VKL.h"

class UILib_Common {
public:
    static UILib_Common& Instance();
    virtual ~UILib_Common();

    int32_t GetLocalTime(VKL_Fenrik_Time* record);

private:
    UILib_Common() = default;
};
