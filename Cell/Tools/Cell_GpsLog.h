// Diagnostics: replay of the recorded GPS logs, the two floating snapshot buttons over
// the navigation screens, the route-calculation snapshot run and the software version.
// Every state lives in the GPS-log object and the UI status, so it outlasts the page.
#pragma once

#include <cstdint>

#include "Cell/Base/CellNavi.h"
#include "Cell/UIString.h"

class Cell_GpsLog : public CellNavi {
public:
    // The hot-spot form sits above the watermark's layer.
    enum { FORM = 91, HOTSPOT_FORM = 46, FORM_LAYER = 305, HOTSPOT_LAYER = 312, SNAP_FAILED_TEXT = 574 };

    Cell_GpsLog() {}
    ~Cell_GpsLog() override {}

    int OnCreate(int32_t mode) override;
    int OnShow(int32_t mode) override;
    int OnHide(int32_t mode) override;
    int OnDestroy(int32_t mode) override;
    int OnEvent(uint32_t id, uint32_t param1, uint32_t param2) override;

    void Refresh();
    int OnPrevLog();
    int OnNextLog();
    int OnIntervalDown();
    int OnIntervalUp();
    int OnPlay();
    int OnStop();
    int OnSnapShot(bool on);
    int OnEveryScale(bool on);
    int OnRcSnapShot();

protected:
    UIString logName;
    uint32_t playInterval = 0;
    uint8_t snapShotOn = 0;
    uint8_t everyScaleOn = 0;

private:
    void ShowLogName();
    void ShowInterval();
    // One floating button switched; `other` is the other button's flag.
    void SwitchHotSpot(uint8_t& flag, uint8_t other, bool on, uint32_t button, int32_t textId, uint32_t onId,
                       uint32_t offId);
};
