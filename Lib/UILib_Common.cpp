#include "Lib/UILib_Common.h"

UILib_Common& UILib_Common::Instance() {
    static UILib_Common common;
    return common;
}

UILib_Common::~UILib_Common() = default;

int32_t UILib_Common::GetLocalTime(VKL_Fenrik_Time* record) { return VKL_Fenrik_GetLocalTime(record); }
