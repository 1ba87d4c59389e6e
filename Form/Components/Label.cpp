/*
 * Shows a text in one style and alignment over an optional background image. Draw copies the text,
 * strips its carriage returns, lays it out in the room the style and alignment leave, and draws
 * the lines, within a clip if one was asked for. The text is guarded by lock_ whenever it is set,
 * read, drawn or saved; the other attributes are used without the lock.
 */
#include "Form/Components/Label.h"

#include <algorithm>

#include "Cell/UIMutexLock.h"
#include "Form/Components/TextLook.h"
#include "Form/ResourceManager.h"

namespace {
// Offset of the text in the attribute block, behind the fixed fields. Loading asks for at least
// one byte there, so 25 bytes in all.
constexpr uint32_t kTextAt = 24;
}

int Label::SetText(UIString text, int redrawMode) {
    UIMutexLock lock(lock_);
    // An equal text returns early and costs no redraw. Otherwise the lock is given up first, so
    // that Invalidate runs without it.
    if (text == text_) return 0;
    text_ = text;
    lock.Unlock();
    Invalidate(redrawMode);
    return 0;
}

UIString Label::GetText() {
    UIMutexLock lock(lock_);
    return text_;
}

int Label::Setup(int16_t left, int16_t top, int16_t width, int16_t height, const UIString& text,
                 int32_t style, int32_t align, int32_t background, uint8_t visible) {
    SetRelLeft(left);
    SetRelTop(top);
    SetRelWidth(width);
    SetRelHeight(height);
    {
        UIMutexLock lock(lock_);
        text_ = text;
    }
    textStyle_ = style;
    align_ = align;
    background_ = background;
    SetVisibleFlag(visible);
    clip_ = 0;
    return 0;
}

void Label::Draw(GFX_Context* context) {
    if (!IsVisible()) return;
    ResourceManager& rm = ResourceManager::GetInstance();
    if (background_ != -1) {
        ImageResource* image = rm.GetImage(background_);
        // A background that is set but not found ends the draw, so the text is left out too.
        if (!image) return;
        image->Draw(context, ResourceRect{GetLeft(), GetTop(), GetWidth(), GetHeight()}, GetDrawMode(),
                    GetAlpha(), 0);
    }
    TextStyleResource* foundStyle = rm.GetTextStyle(textStyle_);
    TextLook look;
    if (!look.Select(foundStyle, rm.GetTextAlign(align_))) {
        VKL_Fenrik_AssertHook(0);
        return;
    }
    const RssAlign& a = look.Margins();
    UIMutexLock lock(lock_);
    UIPlainText text = text_.text();
    lock.Unlock();
    if (text.empty()) return;
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    const UIPlainText shown = TextLayout::Layout(look.style, text, look.Room(GetWidth()), wrap_ != 0, TextLayout::kDropLastTaken);
    if (shown.empty()) return;
    const UIRect inner{static_cast<int16_t>(GetLeft() + a.leftMargin), static_cast<int16_t>(GetTop() + a.topMargin),
                       static_cast<int16_t>(GetLeft() + GetWidth() - a.rightMargin),
                       static_cast<int16_t>(GetTop() + GetHeight() - a.bottomMargin)};
    RECT saved{};
    const bool clip = clip_ && !inner.Empty();
    if (clip) {
        // Within the clip of the pending draw: the two are intersected.
        GFX_GetClipRect(context, &saved);
        const UIRect both = inner.Intersect(UIRect{static_cast<int16_t>(saved.left), static_cast<int16_t>(saved.top),
                                                   static_cast<int16_t>(saved.right), static_cast<int16_t>(saved.bottom)});
        // Nothing would be visible. The context's clip is still unchanged here, so there is
        // nothing to restore.
        if (both.Empty()) return;
        // Right and bottom lie just outside the rectangle, while the call is given the last pixel
        // inside: edges 10 and 110 become 10 and 109. The restore below converts the same way.
        GFX_SetClipRect(context, both.left, both.top, both.right - 1, both.bottom - 1);
    }
    look.DrawLines(context, shown, GetLeft(), GetTop(), GetWidth(), GetHeight());
    if (clip) GFX_SetClipRect(context, saved.left, saved.top, saved.right - 1, saved.bottom - 1);
}

int Label::LoadAttributes(const uint8_t* data, uint32_t size) {
    if (!LoadRect(data, size, kTextAt + 1)) return 0;
    textStyle_ = ReadField<int32_t>(data, 8);
    align_ = ReadField<int32_t>(data, 12);
    background_ = ReadField<int32_t>(data, 16);
    wrap_ = data[20] ? 1 : 0;
    SetVisibleFlag(data[21]);
    LoadText(data, kTextAt, size, lock_, text_);
    return 0;
}

uint32_t Label::SaveAttributes(uint8_t* buffer) {
    // Held to the end, so that the size and the copied bytes belong to the same text.
    UIMutexLock lock(lock_);
    const uint32_t size = TextBlockSize(kTextAt, text_.length());
    if (buffer) {
        __builtin_memset(buffer, 0, size);
        SaveRect(buffer);
        WriteField(buffer, 8, textStyle_);
        WriteField(buffer, 12, align_);
        WriteField(buffer, 16, background_);
        buffer[20] = wrap_;
        buffer[21] = IsVisible() ? 1 : 0;
        __builtin_memcpy(buffer + kTextAt, text_.c_str(), text_.length());
    }
    return size;
}
