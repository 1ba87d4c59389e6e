/*
 * Draws one skin image over the control's rectangle and, when one is set, a second image placed on
 * it by an alignment record. Images and alignment are kept as indices, with -1 for none, and are
 * looked up in the ResourceManager at each draw, so no resource pointer is held between draws.
 * Setup fills the control from code, while LoadAttributes and SaveAttributes move its settings
 * through a block of 28 bytes.
 */
#include "Form/Components/ImageBox.h"

#include "Form/ResourceManager.h"

void ImageBox::Draw(GFX_Context* context) {
    if (!IsVisible() || image_ == -1) return;
    ResourceManager& rm = ResourceManager::GetInstance();
    ImageResource* image = rm.GetImage(image_);
    if (!image) return;
    image->Draw(context, ResourceRect{GetLeft(), GetTop(), GetWidth(), GetHeight()}, GetDrawMode(),
                GetAlpha(), imageExtra_);
    // The overlay comes second so that it lies on top. Without a base image this point is not
    // reached, so an overlay is not shown alone.
    if (overlay_ == -1) return;
    TextAlignResource* found = rm.GetTextAlign(overlayAlign_);
    if (!found) {
        VKL_Fenrik_AssertHook(0);
        return;
    }
    TextAlignResource align;
    align.Select(found->GetRecord());
    ImageResource* overlay = rm.GetImage(overlay_);
    if (!overlay) return;
    const int32_t w = overlay->GetWidth(), h = overlay->GetHeight();
    overlay->Draw(context,
                  ResourceRect{static_cast<int16_t>(align.AlignX(GetLeft(), GetWidth(), w)),
                               static_cast<int16_t>(align.AlignY(GetTop(), GetHeight(), h)),
                               static_cast<int16_t>(w), static_cast<int16_t>(h)},
                  overlayMode_, overlayAlpha_, overlayExtra_);
}

// Judged by the base image and the draw mode alone; a hidden control, or one whose image is not
// found, reports false.
bool ImageBox::ReplacesItsRect() {
    if (!IsVisible() || image_ == -1) return false;
    ImageResource* image = ResourceManager::GetInstance().GetImage(image_);
    return image && image->Replaces(GetDrawMode());
}

int ImageBox::Setup(int16_t left, int16_t top, int16_t width, int16_t height, int32_t image,
                    uint8_t visible) {
    SetRelLeft(left);
    SetRelTop(top);
    SetRelWidth(width);
    SetRelHeight(height);
    image_ = image;
    SetVisibleFlag(visible);
    overlay_ = overlayAlign_ = -1;
    overlayMode_ = 0;
    overlayAlpha_ = 0xFF;
    imageExtra_ = overlayExtra_ = 0;
    return 0;
}

int ImageBox::LoadAttributes(const uint8_t* data, uint32_t size) {
    if (!LoadRect(data, size, 28)) return 0;
    image_ = ReadField<int32_t>(data, 8);
    overlay_ = ReadField<int32_t>(data, 12);
    overlayAlign_ = ReadField<int32_t>(data, 16);
    overlayMode_ = ReadField<uint32_t>(data, 20);
    overlayAlpha_ = data[24];
    SetVisibleFlag(data[25]);
    return 0;
}

uint32_t ImageBox::SaveAttributes(uint8_t* buffer) {
    // A null buffer only asks for the size.
    if (buffer) {
        __builtin_memset(buffer, 0, 28);
        SaveRect(buffer);
        WriteField(buffer, 8, image_);
        WriteField(buffer, 12, overlay_);
        WriteField(buffer, 16, overlayAlign_);
        WriteField(buffer, 20, overlayMode_);
        buffer[24] = overlayAlpha_;
        buffer[25] = IsVisible() ? 1 : 0;
    }
    return 28;
}
