// Stand-ins of facade members that the menus need before their owners build them.
#include "Lib/UILib_Route.h"
#include "Lib/UILib_View.h"
#include "Source/Proxy/View.h"

int UILib_View::SetAuxViewState(int32_t mode, int32_t scale) { return PIF_VIEW_SetModeAndScale(0, mode, scale); }

// A view outside 0 to 2 reads as 0, the same answer as an unrotated view.
int16_t UILib_View::GetRotation(int32_t view) { return view >= 0 && view < 3 ? Rotation[view] : 0; }

int UILib_View::SetRotation(int32_t view, int32_t rotation) {
    if (view < 0 || view >= 3) return -1;
    // Narrowed to 16 bits before it is passed on, so the stored and the forwarded rotation agree:
    // 65537 becomes 1 in both.
    Rotation[view] = static_cast<int16_t>(rotation);
    PIF_VIEW_SetRotation(static_cast<uint32_t>(view), Rotation[view]);
    return 0;
}

int UILib_View::SetLayerSwitch(int32_t on) { return PIF_VIEW_SetLayerSwitch(static_cast<uint32_t>(on)); }

int32_t UILib_Route::GetCourseData92() { return IsGuiding() ? CountRoutePoints() : 0; }

int UILib_Route::SetTravelSetting45(int32_t) { return 0; }
