// Type 7: the satellites the GPS receiver sees on a polar sky chart. Each of
// up to 12 satellites is a marker (its picture tells the satellite's state)
// placed by azimuth and elevation, with the satellite's number written on it.
#pragma once

#include "Form/Components/UIComponent.h"

// The receiver's report, handed over whole (96 bytes).
struct SkySatellites {
    uint8_t number[12];
    uint8_t elevation[12];    // degrees: 0 horizon, 90 zenith
    uint16_t azimuth[12];     // degrees: 0 north, clockwise
    int32_t state[12];        // 0, 1, 2 the marker picture; anything else: not drawn
};
static_assert(sizeof(SkySatellites) == 96, "satellite record");

class SkyPlot : public UIComponent {
public:
    enum { kSlots = 12 };

    SkyPlot() {}
    SkyPlot(uint32_t id, uint32_t order, UIComponent* parent, uint32_t state, uint32_t drawMode,
            uint8_t alpha)
        : UIComponent(id, order, parent, state, drawMode, alpha) {}
    ~SkyPlot() override {}

    void Draw(GFX_Context* context) override;
    uint32_t GetType() const override { return 7; }
    SkyPlot* AsSkyPlot() override { return this; }
    int LoadAttributes(const uint8_t* data, uint32_t size) override;
    uint32_t SaveAttributes(uint8_t* buffer) override;

    // Copies the record and invalidates only when it differs from the one held.
    int SetSatellites(SkySatellites record, int redrawMode);
    const SkySatellites& GetSatellites() const { return record_; }
    // Centre of the marker of a satellite, relative to the chart's centre.
    static void PlotOffset(uint8_t elevation, uint16_t azimuth, int16_t radius, int32_t* dx,
                           int32_t* dy);

private:
    int16_t radius_ = 0;
    int16_t markerWidth_ = 0;
    int16_t markerHeight_ = 0;
    int32_t textStyle_ = -1;
    int32_t markers_[3] = {-1, -1, -1};
    int32_t background_ = -1;
    uint32_t markerMode_ = 0;
    uint8_t markerAlpha_ = 0xFF;
    SkySatellites record_ = {};
};
