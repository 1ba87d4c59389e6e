/*
 * Shows a picture from a file: SetImageFile loads it into picture_ and points bitmap_ at the
 * result, and Draw paints through bitmap_ under the same lock_.
 */
#include "Form/Components/BmpImage.h"

#include "Cell/UIMutexLock.h"

int BmpImage::SetImageFile(const UIString& path, int redrawMode) {
    if (path == path_) return 0;
    UIMutexLock lock(lock_);
    if (!picture_.LoadFile(path.c_str())) return 0;
    path_ = path;
    // bitmap_ works on picture_'s record, so it has to be selected again after each successful
    // load, before the lock is released.
    bitmap_.SelectRecord(picture_.GetRecord());
    lock.Unlock();
    Invalidate(redrawMode);
    return 0;
}

void BmpImage::Draw(GFX_Context* context) {
    if (!IsVisible()) return;
    UIMutexLock lock(lock_);
    if (!bitmap_.GetRecord()) return;
    bitmap_.Draw(context, ResourceRect{GetLeft(), GetTop(), GetWidth(), GetHeight()}, GetDrawMode(),
                 GetAlpha(), 0);
}

int BmpImage::LoadAttributes(const uint8_t* data, uint32_t size) {
    if (!LoadRect(data, size, 12)) return 0;
    SetVisibleFlag(data[8]);
    return 0;
}

uint32_t BmpImage::SaveAttributes(uint8_t* buffer) {
    if (buffer) {
        __builtin_memset(buffer, 0, 12);
        SaveRect(buffer);
        buffer[8] = IsVisible() ? 1 : 0;
    }
    return 12;
}
