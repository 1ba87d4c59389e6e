// An image of the skin: a bitmap, a three-part stretch image or a colour pattern.
#pragma once

#include "Form/Resources/Resource.h"
#include "platform/gfx/GFX.h"

class ImageResource : public Resource {
public:
    ~ImageResource() override {}
    // Selects the record at an index local to the image's own table; false when
    // there is no such record (the selection is then cleared).
    virtual bool Select(int32_t index) = 0;
    virtual void Draw(GFX_Context* context, const ResourceRect& rect, uint32_t mode, uint8_t alpha,
                      int16_t extra) = 0;
    // True when a draw in `mode` sets every pixel of its rectangle, whatever was there.
    virtual bool Replaces(uint32_t mode) const {
        (void)mode;
        return false;
    }
    virtual int32_t GetWidth() const { return 0; }
    virtual int32_t GetHeight() const { return 0; }
};
