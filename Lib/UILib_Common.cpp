#include "Lib/UILib_Common.h"

#include "Lib/UILib_Singleton.h"

UILib_Common& UILib_Common::Instance() { return UILib_Singleton<UILib_Common>::Get(); }

int32_t UILib_Common::GetLocalTime(VKL_Fenrik_Time* record) { return VKL_Fenrik_GetLocalTime(record); }
