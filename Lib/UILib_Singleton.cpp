#include "Lib/UILib_Singleton.h"

#include "Cell/UICheck.h"

namespace {

constexpr int kMaxSingletons = 32;
UILib_Destroyer g_destroyers[kMaxSingletons];
int g_count = 0;

}  // namespace

void UILib_RegisterSingleton(UILib_Destroyer destroyer) {
    if (g_count == kMaxSingletons) {
        // Still usable; it is only left to the process exit.
        UI_CHECK_FAILED();
        return;
    }
    g_destroyers[g_count++] = destroyer;
}

void UILib_DestroySingletons() {
    // A destructor may use another library object and so register it anew.
    while (g_count > 0) {
        UILib_Destroyer destroyer = g_destroyers[--g_count];
        destroyer();
    }
}
