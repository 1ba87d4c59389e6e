/*
 * Keeps a route, a position, a caption and a raw picture, and paints them back to front:
 * background, picture, polyline, start marker, position marker, end marker, caption. Setters
 * change this data under lock_, and the route and caption are copied out under the same lock, so
 * their drawing runs without it. SetEntries and SetPair only store, while SetCaption and SetImage
 * also invalidate once the lock is released. LoadAttributes and SaveAttributes share one byte
 * layout and must change together.
 */
#include "Form/Components/BirdViewPanel.h"

#include <algorithm>
#include <cstring>

#include "Cell/UIMutexLock.h"
#include "Form/Components/TextLook.h"
#include "Form/ResourceManager.h"
#include "Form/Resources/Bitmap.h"

namespace {

const char kFile[] = "..\\Form\\Components\\BirdViewPanel.cpp";
// Where the caption starts in the attribute record; the last fixed field is the visible flag at
// byte 44.
constexpr uint32_t kTextAt = 48;
// The unsigned form of -1, used both for "no list" and for a list entry that names nothing.
constexpr uint32_t kNone = 0xFFFFFFFFu;

// Entry 0 of a value list; a list of -1 and a missing record both give kNone, so callers test one
// value.
uint32_t FirstValue(int32_t list) {
    if (list == -1) return kNone;
    ValueListResource* values = ResourceManager::GetInstance().GetRecord72(list);
    return values ? values->GetAt(0) : kNone;
}

}  // namespace

BirdViewPanel::~BirdViewPanel() {
    if (points_) VKL_Free(UIFW_GetAllocator(), points_);
}

// The new array is allocated and filled before the lock is taken, so a concurrent Draw waits only
// for the swap. A negative count or null points clears the route.
void BirdViewPanel::SetEntries(int32_t count, const BirdViewPoint* points) {
    if (count < 0 || !points) count = 0;
    BirdViewPoint* copy = nullptr;
    if (count > 0) {
        copy = static_cast<BirdViewPoint*>(VKL_Malloc(UIFW_GetAllocator(), static_cast<uint32_t>(count) * 8u));
        if (!copy) ResourceManager::CheckFailed(kFile, 505);
        else std::memcpy(copy, points, static_cast<size_t>(count) * sizeof(BirdViewPoint));
    }
    UIMutexLock lock(lock_);
    if (points_) VKL_Free(UIFW_GetAllocator(), points_);
    points_ = copy;
    // A failed allocation leaves an empty route, which keeps the rule that count_ is above 0 only
    // while points_ is set.
    count_ = copy ? count : 0;
}

// `out` must have room for count_ points. GetEntryCount takes the lock separately, so no
// SetEntries may run between the two calls.
void BirdViewPanel::GetEntries(BirdViewPoint* out) {
    UIMutexLock lock(lock_);
    if (out && points_) std::memcpy(out, points_, static_cast<size_t>(count_) * sizeof(BirdViewPoint));
}

int32_t BirdViewPanel::GetEntryCount() {
    UIMutexLock lock(lock_);
    return count_;
}

void BirdViewPanel::SetPair(const BirdViewPoint& pair) {
    UIMutexLock lock(lock_);
    pair_ = pair;
}

void BirdViewPanel::GetPair(BirdViewPoint* out) {
    UIMutexLock lock(lock_);
    if (out) *out = pair_;
}

// An unchanged caption returns early without a redraw.
int BirdViewPanel::SetCaption(UIString text, int redrawMode) {
    UIMutexLock lock(lock_);
    if (text == caption_) return 0;
    caption_ = text;
    lock.Unlock();
    Invalidate(redrawMode);
    return 0;
}

int BirdViewPanel::SetImage(int32_t width, int32_t height, uint32_t bitsPerPixel, const void* pixels,
                            int redrawMode) {
    if (!pixels) return 0;
    UIMutexLock lock(lock_);
    // The control's size is the target and comes first; the size of the source pixels comes last.
    // The panel is invalidated even if this fails.
    const bool held = picture_.SetPixels(GetRelWidth(), GetRelHeight(), bitsPerPixel, pixels, width, height);
    lock.Unlock();
    Invalidate(redrawMode);
    return held ? 0 : -1;
}

void BirdViewPanel::Draw(GFX_Context* context) {
    if (!IsVisible()) return;
    ResourceManager& rm = ResourceManager::GetInstance();
    const ResourceRect rect{GetLeft(), GetTop(), GetWidth(), GetHeight()};
    const uint32_t background = FirstValue(backgrounds_);
    if (background != kNone)
        if (ImageResource* image = rm.GetImage(static_cast<int32_t>(background)))
            image->Draw(context, rect, GetDrawMode(), GetAlpha(), 0);
    {
        // The lock stays held while the picture is drawn, because SetImage can replace its record.
        // It is drawn at its own size from the control's corner.
        UIMutexLock lock(lock_);
        if (RssBitmap* own = picture_.GetRecord())
            Bitmap::Draw(context, own, rect.x, rect.y, own->width, own->height, GetDrawMode(), GetAlpha(), 0);
    }
    // Without the offset record the route, markers and caption are all left out, but the
    // background and picture are already painted by then.
    ParamResource* param = rm.GetParamRecord(kOffsetRecord);
    if (!param) {
        ResourceManager::CheckFailed(kFile, 62);
        return;
    }
    if (!param->GetRecord()) {
        ResourceManager::CheckFailed(kFile, 63);
        return;
    }
    // Index 3 is the fourth value: 4 + 3 * 2 = 10.
    const int32_t offset = param->GetI16(3);   // record bytes 10-11

    // A copy, so that a drawing never sees a half-replaced point array.
    UIMutexLock lock(lock_);
    const int32_t count = count_;
    BirdViewPoint* points = nullptr;
    if (count > 0) {
        points = static_cast<BirdViewPoint*>(VKL_Malloc(UIFW_GetAllocator(), static_cast<uint32_t>(count) * 8u));
        if (!points) {
            lock.Unlock();
            ResourceManager::CheckFailed(kFile, 72);
            return;
        }
        std::memcpy(points, points_, static_cast<size_t>(count) * sizeof(BirdViewPoint));
    }
    // Taken in the same locked section as the points, so x and y of the position belong together.
    const BirdViewPoint pair = pair_;
    lock.Unlock();

    if (count > 0) {
        // Two 16-bit values per point, hence 4 bytes: point i has x at index 2i and y at 2i + 1.
        int16_t* line = static_cast<int16_t*>(VKL_Malloc(UIFW_GetAllocator(), static_cast<uint32_t>(count) * 4u));
        if (!line) {
            // The copy of the points belongs to this call, so this early exit has to free it as
            // well.
            VKL_Free(UIFW_GetAllocator(), points);
            ResourceManager::CheckFailed(kFile, 91);
            return;
        }
        for (int32_t i = 0; i < count; ++i) {
            line[i * 2] = static_cast<int16_t>(points[i].x);
            // The offset is added in 32 bits and then narrowed: y 100 with offset -20 is drawn at
            // 80.
            line[i * 2 + 1] = static_cast<int16_t>(static_cast<int32_t>(points[i].y) + offset);
        }
        GFX_SetPenWidth(context, 3);
        GFX_SetColor(context, 192, 0, 192, 255);
        GFX_DrawPolyline(context, count, line);
        VKL_Free(UIFW_GetAllocator(), line);
        // The end markers sit on the route as drawn, offset included.
        DrawMarker(context, startMarker_, static_cast<int32_t>(points[0].x),
                   static_cast<int32_t>(points[0].y) + offset, false);
    }
    // Drawn even without a route, above the start marker and below the end marker.
    DrawMarker(context, positionMarker_, static_cast<int32_t>(pair.x), static_cast<int32_t>(pair.y) + offset, true);
    if (count > 0) {
        DrawMarker(context, endMarker_, static_cast<int32_t>(points[count - 1].x),
                   static_cast<int32_t>(points[count - 1].y) + offset, false);
        // Freed only here because the end marker still needs the last point; with a count of 0
        // nothing was allocated.
        VKL_Free(UIFW_GetAllocator(), points);
    }
    DrawCaption(context);
}

// Centred horizontally on x; on y either centred or hanging from it.
void BirdViewPanel::DrawMarker(GFX_Context* context, int32_t image, int32_t x, int32_t y, bool centred) {
    if (image == -1) return;
    ImageResource* marker = ResourceManager::GetInstance().GetImage(image);
    if (!marker) return;
    const int32_t w = marker->GetWidth(), h = marker->GetHeight();
    // A marker 20 wide and 30 high at x 100, y 50 starts at x 90, and at y 35 when centred or y 50
    // when hanging.
    const ResourceRect at{static_cast<int16_t>(x - w / 2), static_cast<int16_t>(centred ? y - h / 2 : y),
                          static_cast<int16_t>(w), static_cast<int16_t>(h)};
    marker->Draw(context, at, markerMode_, markerAlpha_, 0);
}

// Works on a copy of the caption, so layout and drawing do not hold up SetCaption.
void BirdViewPanel::DrawCaption(GFX_Context* context) {
    UIMutexLock lock(lock_);
    const UIPlainText caption = caption_.text();
    lock.Unlock();
    if (caption.empty()) return;
    ResourceManager& rm = ResourceManager::GetInstance();
    const uint32_t styleIndex = FirstValue(textStyles_);
    TextStyleResource* foundStyle = styleIndex == kNone ? nullptr : rm.GetTextStyle(static_cast<int32_t>(styleIndex));
    TextLook look;
    if (!look.Select(foundStyle, align_ == -1 ? nullptr : rm.GetTextAlign(align_))) {
        VKL_Fenrik_AssertHook(0);
        return;
    }
    // The false turns wrapping off, the argument for which Button passes its wrap_ flag.
    const UIPlainText shown = TextLayout::Layout(look.style, caption, look.Room(GetWidth()), false, TextLayout::kKeepTaken);
    look.DrawLines(context, shown, GetLeft(), GetTop(), GetWidth(), GetHeight());
}

int BirdViewPanel::LoadAttributes(const uint8_t* data, uint32_t size) {
    if (!LoadRect(data, size, kTextAt)) return 0;
    textStyles_ = ReadField<int32_t>(data, 8);
    startMarker_ = ReadField<int32_t>(data, 12);
    positionMarker_ = ReadField<int32_t>(data, 16);
    endMarker_ = ReadField<int32_t>(data, 20);
    backgrounds_ = ReadField<int32_t>(data, 24);
    align_ = ReadField<int32_t>(data, 28);
    markerMode_ = ReadField<uint32_t>(data, 32);
    markerAlpha_ = data[36];
    inset_ = ReadField<uint32_t>(data, 40);
    SetVisibleFlag(data[44]);
    // LoadText is handed lock_ itself, so the lock is not taken in this method.
    LoadText(data, kTextAt, size, lock_, caption_);
    return 1;
}

// With a null buffer only the size is returned; callers ask for it first, then pass a buffer of
// that size. The caption must not grow between the two calls.
uint32_t BirdViewPanel::SaveAttributes(uint8_t* buffer) {
    UIMutexLock lock(lock_);
    const uint32_t size = TextBlockSize(kTextAt, caption_.length());
    if (!buffer) return size;
    // Clears the bytes no field covers, such as 37 to 39 and 45 to 47.
    std::memset(buffer, 0, size);
    SaveRect(buffer);
    WriteField(buffer, 8, textStyles_);
    WriteField(buffer, 12, startMarker_);
    WriteField(buffer, 16, positionMarker_);
    WriteField(buffer, 20, endMarker_);
    WriteField(buffer, 24, backgrounds_);
    WriteField(buffer, 28, align_);
    WriteField(buffer, 32, markerMode_);
    buffer[36] = markerAlpha_;
    WriteField(buffer, 40, inset_);
    buffer[44] = IsVisible() ? 1 : 0;
    std::memcpy(buffer + kTextAt, caption_.c_str(), caption_.length());
    return size;
}
