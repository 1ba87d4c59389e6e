// Type 10: a background with a thumb placed in a track by a total and a
// position (vertical), or growing from the track's left end (horizontal).
#pragma once

#include "Form/Components/UIComponent.h"

class ScrollBar : public UIComponent {
public:
    ScrollBar() {}
    ScrollBar(uint32_t id, uint32_t order, UIComponent* parent, uint32_t state, uint32_t drawMode,
              uint8_t alpha)
        : UIComponent(id, order, parent, state, drawMode, alpha) {}
    ~ScrollBar() override {}

    void Draw(GFX_Context* context) override;
    uint32_t GetType() const override { return 10; }
    ScrollBar* AsScrollBar() override { return this; }
    int LoadAttributes(const uint8_t* data, uint32_t size) override;
    uint32_t SaveAttributes(uint8_t* buffer) override;

    void SetTrackRect(int16_t top, int16_t left, int16_t width, int16_t height);
    int Setup(int16_t left, int16_t top, int16_t width, int16_t height, int32_t background,
              int32_t thumb, uint32_t thumbMode, uint8_t thumbAlpha, uint8_t visible);
    // The owning screen's steps and the current one.
    int SetRange(uint32_t total, uint32_t position, int redrawMode);
    // Thumb rectangle {x, y, width, height} in surface coordinates; false when
    // no thumb is drawn.
    bool ThumbRect(int16_t* x, int16_t* y, int16_t* width, int16_t* height) const;

private:
    int32_t background_ = -1;
    int32_t thumb_ = -1;
    uint32_t total_ = 0;
    uint32_t position_ = 0;
    uint32_t orientation_ = 1;
    uint8_t spare_ = 0;
    uint32_t minThumb_ = 0;
    int16_t trackTop_ = 0, trackLeft_ = 0, trackWidth_ = 0, trackHeight_ = 0;
    uint32_t thumbMode_ = 0;
    uint8_t thumbAlpha_ = 0;
};
