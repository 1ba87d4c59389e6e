/*
 * Draws a background image and, over it, a thumb whose place is worked out at draw time.
 * LoadAttributes, or Setup with SetTrackRect, supplies the look and geometry, SetRange supplies
 * total and position, and Draw asks ThumbRect for the rectangle. Until SetRange gives a total
 * above zero, only the background can appear.
 */
#include "Form/Components/ScrollBar.h"

#include <algorithm>

#include "Form/ResourceManager.h"

// Top comes before left here, while Setup takes left first; all are int16_t, so swapped arguments
// compile silently. The track is relative to the control's corner.
void ScrollBar::SetTrackRect(int16_t top, int16_t left, int16_t width, int16_t height) {
    trackTop_ = top;
    trackLeft_ = left;
    trackWidth_ = width;
    trackHeight_ = height;
}

int ScrollBar::Setup(int16_t left, int16_t top, int16_t width, int16_t height, int32_t background,
                     int32_t thumb, uint32_t thumbMode, uint8_t thumbAlpha, uint8_t visible) {
    SetRelLeft(left);
    SetRelTop(top);
    SetRelWidth(width);
    SetRelHeight(height);
    background_ = background;
    thumb_ = thumb;
    thumbMode_ = thumbMode;
    thumbAlpha_ = thumbAlpha;
    SetVisibleFlag(visible);
    return 0;
}

int ScrollBar::SetRange(uint32_t total, uint32_t position, int redrawMode) {
    if (total == total_ && position == position_) return 0;
    total_ = total;
    position_ = position;
    Invalidate(redrawMode);
    return 0;
}

bool ScrollBar::ThumbRect(int16_t* x, int16_t* y, int16_t* width, int16_t* height) const {
    // A zero total must stop here because it is the divisor below.
    if (thumb_ == -1 || total_ == 0) return false;
    const bool vertical = orientation_ == 1;
    const int64_t length = std::max<int64_t>(0, vertical ? trackHeight_ : trackWidth_);
    const int64_t total = total_;
    int64_t t = length / total;
    // A track of 200 with total 10 and minThumb_ 15 gives a thumb of 20; with minThumb_ 30 the
    // thumb is 30 instead.
    if (std::min(t, length) <= static_cast<int64_t>(minThumb_)) {
        t = minThumb_;
    } else if (t >= length) {
        t = length;
    }
    // A minimum longer than the track leaves no room to move in.
    const int64_t room = std::max<int64_t>(0, length - t);
    // The factor 100 keeps two decimals of the pixels per step in integer arithmetic. With length
    // 200, t 20, total 10 and position 3, room is 180, a step is 1800 hundredths and the offset is
    // 54.
    const int64_t o = total == 1 ? 0 : (room * 100 / total) * position_ / 100;
    *x = static_cast<int16_t>(GetLeft() + trackLeft_);
    // Any orientation_ other than 1 is horizontal: the thumb stays at the track's left end and is
    // o + 1 wide, so position 0 still gives one pixel.
    if (vertical) {
        *y = static_cast<int16_t>(GetTop() + trackTop_ + o);
        *width = trackWidth_;
        *height = static_cast<int16_t>(t);
    } else {
        *y = static_cast<int16_t>(GetTop() + trackTop_);
        *width = static_cast<int16_t>(o + 1);
        *height = trackHeight_;
    }
    return true;
}

void ScrollBar::Draw(GFX_Context* context) {
    if (!IsVisible()) return;
    ResourceManager& rm = ResourceManager::GetInstance();
    if (background_ != -1) {
        if (ImageResource* image = rm.GetImage(background_))
            image->Draw(context, ResourceRect{GetLeft(), GetTop(), GetWidth(), GetHeight()},
                        GetDrawMode(), GetAlpha(), 0);
    }
    ResourceRect r{};
    if (!ThumbRect(&r.x, &r.y, &r.width, &r.height)) return;
    if (ImageResource* image = rm.GetImage(thumb_)) image->Draw(context, r, thumbMode_, thumbAlpha_, 0);
}

int ScrollBar::LoadAttributes(const uint8_t* data, uint32_t size) {
    if (!LoadRect(data, size, 36)) return 0;
    background_ = ReadField<int32_t>(data, 8);
    thumb_ = ReadField<int32_t>(data, 12);
    trackLeft_ = ReadField<int16_t>(data, 16);
    trackTop_ = ReadField<int16_t>(data, 18);
    trackWidth_ = ReadField<int16_t>(data, 20);
    trackHeight_ = ReadField<int16_t>(data, 22);
    minThumb_ = ReadField<uint32_t>(data, 24);
    thumbMode_ = ReadField<uint32_t>(data, 28);
    thumbAlpha_ = data[32];
    spare_ = data[33];
    orientation_ = data[34];
    SetVisibleFlag(data[35]);
    // The range is not part of the record, so loading drops the old one and hides the thumb until
    // the next SetRange.
    total_ = position_ = 0;
    return 0;
}

uint32_t ScrollBar::SaveAttributes(uint8_t* buffer) {
    if (buffer) {
        __builtin_memset(buffer, 0, 36);
        SaveRect(buffer);
        WriteField(buffer, 8, background_);
        WriteField(buffer, 12, thumb_);
        WriteField(buffer, 16, trackLeft_);
        WriteField(buffer, 18, trackTop_);
        WriteField(buffer, 20, trackWidth_);
        WriteField(buffer, 22, trackHeight_);
        WriteField(buffer, 24, minThumb_);
        WriteField(buffer, 28, thumbMode_);
        buffer[32] = thumbAlpha_;
        buffer[33] = spare_;
        buffer[34] = static_cast<uint8_t>(orientation_);
        buffer[35] = IsVisible() ? 1 : 0;
    }
    return 36;
}
