/*
 * Draws a polar chart from one held satellite record. SetSatellites stores the record and asks for
 * a redraw, and Draw places each slot through PlotOffset. The background comes first, then slot by
 * slot the marker and its number, so later slots cover earlier ones. The attribute record holds
 * the look but not the satellites.
 */
#include "Form/Components/SkyPlot.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "Form/ResourceManager.h"

int SkyPlot::SetSatellites(SkySatellites record, int redrawMode) {
    // Comparing raw bytes works because the fields fill all 96 bytes, leaving no padding with
    // stray values.
    if (std::memcmp(&record, &record_, sizeof(record_)) == 0) return 0;
    record_ = record;
    Invalidate(redrawMode);
    return 0;
}

void SkyPlot::PlotOffset(uint8_t elevation, uint16_t azimuth, int16_t radius, int32_t* dx,
                         int32_t* dy) {
    const double a = azimuth * 0.017453292519444445;
    // The zenith falls on the centre and the horizon at the full radius. Elevation 60, azimuth 90
    // and radius 100 give r 33.3 and the offset (33, 0). dy is negated because y grows downwards,
    // which puts north at the top.
    const double r = (90 - static_cast<int>(elevation)) * radius * 0.011111111111111112;
    *dx = static_cast<int32_t>(std::sin(a) * r);
    *dy = -static_cast<int32_t>(std::cos(a) * r);
}

void SkyPlot::Draw(GFX_Context* context) {
    if (!IsVisible() || background_ == -1) return;
    ResourceManager& rm = ResourceManager::GetInstance();
    ImageResource* image = rm.GetImage(background_);
    if (!image) return;
    TextStyleResource style;
    bool numbers = false;
    if (textStyle_ != -1) {
        if (TextStyleResource* found = rm.GetTextStyle(textStyle_)) {
            // The record is copied into a local style, since the manager's selection is replaced
            // by the next lookup. When no style is found, the markers are drawn without numbers.
            style.Select(found->GetRecord());
            numbers = true;
        }
    }
    image->Draw(context, ResourceRect{GetLeft(), GetTop(), GetWidth(), GetHeight()}, GetDrawMode(),
                GetAlpha(), 0);
    const int32_t cx = GetLeft() + GetWidth() / 2 - 1, cy = GetTop() + GetHeight() / 2 - 1;
    for (int i = 0; i < kSlots; ++i) {
        const int32_t state = record_.state[i];
        // The state indexes the three markers_, so other values must be skipped before that
        // lookup.
        if (state < 0 || state > 2) continue;
        int32_t dx = 0, dy = 0;
        PlotOffset(record_.elevation[i], record_.azimuth[i], radius_, &dx, &dy);
        const int32_t px = cx + dx, py = cy + dy;
        if (markers_[state] != -1) {
            if (ImageResource* marker = rm.GetImage(markers_[state])) {
                marker->Draw(context,
                             ResourceRect{static_cast<int16_t>(px - markerWidth_ / 2 + 1),
                                          static_cast<int16_t>(py - markerHeight_ / 2 + 1),
                                          markerWidth_, markerHeight_},
                             markerMode_, markerAlpha_, 0);
            }
        }
        // Reached even when the marker picture is -1 or not found, so a number can stand alone.
        if (!numbers) continue;
        char text[8];
        std::snprintf(text, sizeof(text), "%d", record_.number[i]);
        const int32_t w = style.TextWidth(text), h = style.TextHeight(text);
        style.DrawText(context, TextItem{text, static_cast<int32_t>(std::strlen(text)), px - w / 2,
                                         py - h / 2});
    }
}

int SkyPlot::LoadAttributes(const uint8_t* data, uint32_t size) {
    if (!LoadRect(data, size, 40)) return 0;
    textStyle_ = ReadField<int32_t>(data, 8);
    markers_[0] = ReadField<int32_t>(data, 12);
    markers_[1] = ReadField<int32_t>(data, 16);
    markers_[2] = ReadField<int32_t>(data, 20);
    background_ = ReadField<int32_t>(data, 24);
    markerMode_ = ReadField<uint32_t>(data, 28);
    radius_ = ReadField<int16_t>(data, 32);
    markerWidth_ = ReadField<int16_t>(data, 34);
    markerHeight_ = ReadField<int16_t>(data, 36);
    markerAlpha_ = data[38];
    SetVisibleFlag(data[39]);
    return 1;
}

uint32_t SkyPlot::SaveAttributes(uint8_t* buffer) {
    if (buffer) {
        __builtin_memset(buffer, 0, 40);
        SaveRect(buffer);
        WriteField(buffer, 8, textStyle_);
        WriteField(buffer, 12, markers_[0]);
        WriteField(buffer, 16, markers_[1]);
        WriteField(buffer, 20, markers_[2]);
        WriteField(buffer, 24, background_);
        WriteField(buffer, 28, markerMode_);
        WriteField(buffer, 32, radius_);
        WriteField(buffer, 34, markerWidth_);
        WriteField(buffer, 36, markerHeight_);
        buffer[38] = markerAlpha_;
        buffer[39] = IsVisible() ? 1 : 0;
    }
    return 40;
}
