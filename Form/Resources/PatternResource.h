// The colour-pattern table object: fills a rectangle from a palette entry.
#pragma once

#include "Form/Resources/ImageResource.h"
#include "Form/Resources/SkinRecords.h"

class PatternResource : public ImageResource {
public:
    int GetKind() const override { return RESOURCE_KIND_PATTERN; }
    bool Select(int32_t index) override;
    void Draw(GFX_Context* context, const ResourceRect& rect, uint32_t mode, uint8_t alpha,
              int16_t extra) override;
    // A plain colour filled in mode 0 is written, not blended (the transparent entry too).
    bool Replaces(uint32_t mode) const override;

private:
    const RssPattern* record_ = nullptr;
};
