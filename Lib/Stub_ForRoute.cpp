// Stand-in for the map-view facade's road-name read until the facade itself lands.
#include <cstring>

#include "Lib/UILib_Singleton.h"
#include "Lib/UILib_View.h"
#include "Source/Proxy/UserGuide.h"

UILib_View& UILib_View::Instance() { return UILib_Singleton<UILib_View>::Get(); }

// Joins the second and third of the three address texts; the first is read but not used. A failed
// read gives an empty name.
UIString UILib_View::GetCurrentRoadName() {
    char texts[3][SF_TEXT_SIZE];
    std::memset(texts, 0, sizeof texts);
    if (PIF_GetAddressTexts(texts) != 0) return UIString("");
    // A text that fills its buffer could lack a terminator, and building the string would then
    // read past the array.
    texts[1][SF_TEXT_SIZE - 1] = texts[2][SF_TEXT_SIZE - 1] = 0;
    UIString name(texts[1]);
    name.append(texts[2]);
    return name;
}

// Stand-ins for the common services' GPS state and clocks.
#include "Lib/UILib_Common.h"
#include "Source/Proxy/Diag.h"

UILib_Common& UILib_Common::Instance() { return UILib_Singleton<UILib_Common>::Get(); }

int32_t UILib_Common::GetGpsState() {
    uint32_t state = 0;
    MM_PositionRecord record{};
    uint8_t bytes[3] = {};
    // Callers get just 49, 50 or 51: a failed read, or a state such as 52, is reported as 49.
    if (PIF_DIAG_GetMatchedPosition(&state, &record, bytes) != 0 || state < 50 || state > 51) return 49;
    return static_cast<int32_t>(state);
}

void UILib_Common::GetGpsTime(VKL_Fenrik_Time* record) {
    if (record) std::memset(record, 0, sizeof *record);
}

int UILib_Common::GetLocalTime(VKL_Fenrik_Time* record) { return VKL_Fenrik_GetLocalTime(record); }
