// GPS information: the satellites with their signal bars and the sky plot, the counts,
// the fix, the receiver's date and time, the speed and the map code, refreshed every
// second; the receiver's positioning mode, the system whose satellites are shown, and
// the track recording.
#pragma once

#include <cstdint>

#include "Cell/Base/CellNavi.h"

class Cell_GpsInfo : public CellNavi {
public:
    enum { FORM = 10, REFRESH_EVENT = 0x10005, USER_DATA_EVENT = 0x30127 };

    Cell_GpsInfo() {}
    ~Cell_GpsInfo() override {}

    int OnCreate(int32_t mode) override;
    int OnShow(int32_t mode) override;
    int OnHide(int32_t mode) override;
    int OnDestroy(int32_t mode) override;
    int OnEvent(uint32_t id, uint32_t param1, uint32_t param2) override;
    void SetTexts() override;

    void Refresh();
    void OnSystemArrow(uint32_t controlId);
    void OnTrackButton();
    void OnSatelliteViewButton();
    void OnUserDataChanged();

    uint32_t GetSystemMode() const { return systemMode; }

protected:
    uint32_t refreshTimer = 0;
    int16_t barFullLength = 0;
    uint32_t systemMode = 2;

private:
    void SetControlText(uint32_t id, const UIString& text);
    void SetButtonText(uint32_t id, int32_t textId);
    void SetBarWidth(uint32_t id, int16_t width);
};
