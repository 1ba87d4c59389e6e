/*
 * Chains the driven program's waits and taps into longer routes: boot to map, map to function
 * menu, and a capture retried until enough road pixels show. A failed step ends its route with
 * false and leaves the program on the screen it had reached.
 */
#include "tests/shell/app/DriveSteps.h"

#include <chrono>

using std::chrono::seconds;

bool ToMainMap(const DrivenNavi& navi, int skin) {
    if (!navi.WaitCell(2, seconds(40))) return false;
    if (skin == 0) {
        if (!navi.WaitShown(kStartMenuClose) || !navi.Tap(kStartMenuClose)) return false;
        return navi.WaitFor([&] { return !navi.Find(kStartMenuClose); });
    }
    return true;
}

bool StartToMainMap(DrivenNavi& navi, int skin) {
    navi.Configure(kCityStart);
    if (skin == 1) navi.StoreSkin(1);
    return navi.Start() && navi.WaitCell(1, seconds(40)) && navi.WaitShown(kWarningOnce) && navi.Tap(kWarningOnce) &&
           ToMainMap(navi, skin);
}

bool OpenFunctionMenu(const DrivenNavi& navi) {
    // A touch on the map brings the function panel; one more would browse the map.
    if (!navi.Find(kFunctionButton)) {
        if (!navi.Tap(400, 150) || !navi.WaitShown(kFunctionButton, seconds(5))) return false;
    }
    return navi.Tap(kFunctionButton) && navi.WaitCell(5);
}

bool CaptureMap(const DrivenNavi& navi, const std::string& name, NaviPicture* picture) {
    using namespace map_colours;
    // Each round takes a new capture, so a map still being drawn gets further tries until the
    // limit.
    return navi.WaitFor([&] {
        return navi.Capture(name, picture) &&
               picture->CountOnMap({kRoadCasing, kExpressway, kArterial, kMainRoad}, 10) > 1500;
    }, seconds(15));
}
