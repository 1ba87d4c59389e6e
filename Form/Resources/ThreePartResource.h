// The three-part image table object: a start, a tiled middle and an end bitmap.
#pragma once

#include "Form/Resources/ImageResource.h"
#include "Form/Resources/SkinRecords.h"

class ThreePartResource : public ImageResource {
public:
    int GetKind() const override { return RESOURCE_KIND_THREE_PART; }
    bool Select(int32_t index) override;
    void Draw(GFX_Context* context, const ResourceRect& rect, uint32_t mode, uint8_t alpha,
              int16_t extra) override;

private:
    void Stretch(GFX_Context* context, const ResourceRect& rect, bool vertical, uint32_t mode,
                 uint8_t alpha);
    const RssThreePart* record_ = nullptr;
};
