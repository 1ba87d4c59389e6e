/*
 * Points the bitmap cursor at a table record and draws it from the rectangle's corner in the
 * record's own width and height; the rectangle's size is not used.
 */
#include "Form/Resources/BitmapResource.h"

#include "Form/ResourceManager.h"
#include "Form/Resources/Bitmap.h"

bool BitmapResource::Select(int32_t index) {
    record_ = ResourceManager::GetInstance().BitmapRecordAt(index);
    return record_ != nullptr;
}

void BitmapResource::Draw(GFX_Context* context, const ResourceRect& rect, uint32_t mode,
                          uint8_t alpha, int16_t extra) {
    if (!record_) {
        VKL_Fenrik_AssertHook(0);
        return;
    }
    Bitmap::Draw(context, record_, rect.x, rect.y, record_->width, record_->height, mode, alpha,
                 extra);
}
