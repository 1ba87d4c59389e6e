// The bitmap table object, also used by controls for a record of their own.
#pragma once

#include "Form/Resources/ImageResource.h"
#include "Form/Resources/SkinRecords.h"

class BitmapResource : public ImageResource {
public:
    int GetKind() const override { return RESOURCE_KIND_BITMAP; }
    bool Select(int32_t index) override;
    // Selects a record that is not in the skin's table (a control's own picture).
    void SelectRecord(RssBitmap* record) { record_ = record; }
    RssBitmap* GetRecord() const { return record_; }
    void Draw(GFX_Context* context, const ResourceRect& rect, uint32_t mode, uint8_t alpha,
              int16_t extra) override;
    int32_t GetWidth() const override { return record_ ? record_->width : 0; }
    int32_t GetHeight() const override { return record_ ? record_->height : 0; }

private:
    RssBitmap* record_ = nullptr;
};
