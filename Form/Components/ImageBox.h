// Type 2: an image of the skin over the control, with an optional overlay
// image placed on it by an alignment.
#pragma once

#include "Form/Components/UIComponent.h"

class ImageBox : public UIComponent {
public:
    ImageBox() {}
    ImageBox(uint32_t id, uint32_t order, UIComponent* parent, uint32_t state, uint32_t drawMode,
             uint8_t alpha)
        : UIComponent(id, order, parent, state, drawMode, alpha) {}
    ~ImageBox() override {}

    void Draw(GFX_Context* context) override;
    bool ReplacesItsRect() override;
    uint32_t GetType() const override { return 2; }
    ImageBox* AsImageBox() override { return this; }
    int LoadAttributes(const uint8_t* data, uint32_t size) override;
    uint32_t SaveAttributes(uint8_t* buffer) override;
    virtual int SetOverlayMode(uint32_t value, int redrawMode) { return Change(overlayMode_, value, redrawMode); }
    virtual int SetOverlayAlpha(uint8_t value, int redrawMode) { return Change(overlayAlpha_, value, redrawMode); }

    int Setup(int16_t left, int16_t top, int16_t width, int16_t height, int32_t image, uint8_t visible);
    int SetImage(int32_t image, int redrawMode) { return Change(image_, image, redrawMode); }
    int32_t GetImage() const { return image_; }
    // The value handed to the image's draw with the picture (a compass its turn).
    int SetImageExtra(int16_t value, int redrawMode) { return Change(imageExtra_, value, redrawMode); }
    int16_t GetImageExtra() const { return imageExtra_; }
    int SetOverlay(int32_t image, int redrawMode) { return Change(overlay_, image, redrawMode); }

private:
    int32_t image_ = -1;
    int32_t overlay_ = -1;
    int32_t overlayAlign_ = -1;
    uint32_t overlayMode_ = 0;
    uint8_t overlayAlpha_ = 0xFF;
    int16_t imageExtra_ = 0;
    int16_t overlayExtra_ = 0;
};
