/*
 * Draws a one-line text or its hint with a caret picture, and turns a touch into a caret position.
 * The caret is kept as a byte offset into the text and is fitted to what is shown only while
 * drawing. The text and hint are read and written under lock_, which is held just for the copy and
 * not while measuring or drawing. Style, alignment and pictures are kept as ids and looked up in
 * the resource manager at each use.
 */
#include "Form/Components/EditBox.h"

#include <algorithm>
#include <vector>

#include "Cell/UIMutexLock.h"
#include "Form/Components/TextLook.h"
#include "Form/ResourceManager.h"

namespace {

// Byte offsets of the character starts of `text`, and its length last.
std::vector<size_t> Boundaries(const UIPlainText& text) {
    // With a one-byte character followed by a two-byte one the result is 0, 1, 3; an empty text
    // gives just 0.
    std::vector<size_t> at{0};
    size_t i = 0;
    while (i < text.size()) {
        i += TextLayout::CharLength(text.data(), i, text.size());
        at.push_back(i);
    }
    return at;
}

// The largest character boundary of `text` not above `position`.
size_t ClampToBoundary(const UIPlainText& text, size_t position) {
    // For boundaries 0, 1, 3 a position of 2 gives 1, the start of the two-byte character. The
    // offsets ascend, so the last match is the largest.
    size_t best = 0;
    for (size_t b : Boundaries(text))
        if (b <= position) best = b;
    return best;
}

}  // namespace

int EditBox::SetText(UIString text, int redrawMode) {
    {
        UIMutexLock lock(lock_);
        text_ = text;
    }
    // Called after the lock has been released, so the redraw request does not run under it.
    Invalidate(redrawMode);
    return 0;
}

UIString EditBox::GetText() {
    UIMutexLock lock(lock_);
    return text_;
}

void EditBox::SetHintText(UIString text) {
    UIMutexLock lock(lock_);
    hint_ = text;
}

UIString EditBox::GetHintText() {
    UIMutexLock lock(lock_);
    return hint_;
}

int EditBox::ShowCaret(uint8_t show, int redrawMode) { return Change(caretShown_, show, redrawMode); }

// The position is stored without a check against the text length; Draw limits it. A hidden caret
// moves without a redraw.
int EditBox::SetCaretPos(uint32_t position, int redrawMode) {
    if (position == caretPos_) return 0;
    caretPos_ = position;
    if (caretShown_) Invalidate(redrawMode);
    return 0;
}

void EditBox::SetCaretFromPoint(int32_t x) {
    ResourceManager& rm = ResourceManager::GetInstance();
    TextStyleResource* foundStyle = rm.GetTextStyle(textStyle_);
    TextAlignResource* foundAlign = rm.GetTextAlign(align_);
    if (!foundStyle || !foundAlign) {
        VKL_Fenrik_AssertHook(0);
        return;
    }
    TextStyleResource style;
    style.Select(foundStyle->GetRecord());
    const RssAlign& a = *foundAlign->GetRecord();
    const UIPlainText text = GetText().text();
    const int32_t w = TextLayout::Width(style, text.data(), text.size());
    const int32_t room = GetWidth() - a.leftMargin - a.rightMargin;
    const int32_t start = GetLeft() + a.leftMargin;
    // A touch at or left of the text start leaves the caret where it is: with start 100, x = 101
    // is the first one taken.
    if (x < start + 1) return;
    // The limit counts bytes, not characters. A longer text is not walked and gets the caret at
    // its end.
    if (text.size() > kCaretWalkLimit) {
        caretPos_ = static_cast<uint32_t>(text.size());
        Invalidate(1);
        return;
    }
    // A text wider than the room is taken to end at the right margin, so the walk back from its
    // last character matches the visible end.
    const int32_t right = w > room ? GetLeft() + GetWidth() - a.rightMargin : start + w;
    const std::vector<size_t> at = Boundaries(text);
    // Walks from the last character to the first, with d the distance still left to the touch.
    // Three one-byte characters 10 wide ending at 130, touched at 117: d goes 13, 3, -7; one byte
    // is counted, -7 + 5 is not above 0, so the caret is 3 - 1 = 2. At 112 it ends with -2 + 5 =
    // 3, two bytes are counted and the caret is 1.
    int32_t d = right - x;
    size_t counted = 0;
    for (size_t k = at.size() - 1; k > 0; --k) {
        const size_t length = at[k] - at[k - 1];
        const int32_t cw = TextLayout::Width(style, text.data() + at[k - 1], length);
        d -= cw;
        if (d > 0) {
            counted += length;
            continue;
        }
        if (d + cw / 2 > 0) counted += length;   // the touch is in its left half
        break;
    }
    caretPos_ = static_cast<uint32_t>(text.size() - counted);
    Invalidate(1);
}

void EditBox::Draw(GFX_Context* context) {
    if (!IsVisible()) return;
    ResourceManager& rm = ResourceManager::GetInstance();
    const ResourceRect whole{GetLeft(), GetTop(), GetWidth(), GetHeight()};
    // An id of -1 means no background. An id that finds no image ends the drawing, text and caret
    // included.
    if (background_ != -1) {
        ImageResource* image = rm.GetImage(background_);
        if (!image) return;
        image->Draw(context, whole, GetDrawMode(), GetAlpha(), 0);
    }
    TextStyleResource* foundStyle = rm.GetTextStyle(textStyle_);
    TextLook look;
    if (!look.Select(foundStyle, rm.GetTextAlign(align_))) {
        VKL_Fenrik_AssertHook(0);
        return;
    }
    const TextStyleResource& style = look.style;
    TextAlignResource& align = look.align;   // the overflow alignment replaces it for a long text
    const int32_t room = look.Room(GetWidth());

    UIMutexLock lock(lock_);
    const bool hint = text_.length() == 0;
    UIPlainText shown = hint ? hint_.text() : text_.text();
    lock.Unlock();
    // The caret stands at a character boundary of what is shown: before the
    // hint, never past the end of a cut text or inside a two-byte character.
    size_t caret = hint ? 0 : ClampToBoundary(shown, std::min<size_t>(caretPos_, shown.size()));
    // A text that is too wide is not cut, only aligned by the overflow record. One that fits still
    // passes through CutLine, and as that may shorten it, the caret is clamped again.
    if (TextLayout::Width(style, shown.data(), shown.size()) > room) {
        TextAlignResource* overflow = rm.GetTextAlign(overflowAlign_);
        if (!overflow) {
            VKL_Fenrik_AssertHook(0);
            return;
        }
        align.Select(overflow->GetRecord());
    } else if (!shown.empty()) {
        shown = TextLayout::CutLine(style, shown, room, TextLayout::kKeepTaken);
        caret = ClampToBoundary(shown, std::min(caret, shown.size()));
    }
    int32_t x;
    if (!shown.empty()) {
        const int32_t w = TextLayout::Width(style, shown.data(), shown.size());
        const int32_t h = style.TextHeight(shown.c_str());
        x = align.AlignX(GetLeft(), GetWidth(), w);
        const int32_t y = align.AlignY(GetTop(), GetHeight(), h);
        style.DrawText(context, TextItem{shown.data(), static_cast<int32_t>(shown.size()), x, y});
    } else {
        // Nothing to draw, but the caret still needs an x, so a text of width 0 is aligned.
        x = align.AlignX(GetLeft(), GetWidth(), 0);
    }
    if (!caretShown_) return;
    if (caret_ == -1) return;
    ImageResource* picture = rm.GetImage(caret_);
    if (!picture) return;
    const int16_t w = std::min(caretWidth_, GetWidth()), h = std::min(caretHeight_, GetHeight());
    // The caret goes after the width of the bytes before it: x = 20 and 30 pixels of text put it
    // at 50.
    const int32_t cx = x + TextLayout::Width(style, shown.data(), caret);
    picture->Draw(context,
                  ResourceRect{static_cast<int16_t>(cx), static_cast<int16_t>(GetTop() + (GetHeight() - h) / 2),
                               w, h},
                  GetDrawMode(), GetAlpha(), 0);
}

int EditBox::LoadAttributes(const uint8_t* data, uint32_t size) {
    // 33 bytes reach just past the visibility byte at offset 32. SaveAttributes writes 36, the
    // last three being zero.
    if (!LoadRect(data, size, 33)) return 0;
    textStyle_ = ReadField<int32_t>(data, 8);
    align_ = ReadField<int32_t>(data, 12);
    overflowAlign_ = ReadField<int32_t>(data, 16);
    caret_ = ReadField<int32_t>(data, 20);
    caretWidth_ = ReadField<int16_t>(data, 24);
    caretHeight_ = ReadField<int16_t>(data, 26);
    background_ = ReadField<int32_t>(data, 28);
    SetVisibleFlag(data[32]);
    return 1;
}

// A null buffer only asks for the size. Text, hint and caret position are not part of the record.
uint32_t EditBox::SaveAttributes(uint8_t* buffer) {
    if (buffer) {
        __builtin_memset(buffer, 0, 36);
        SaveRect(buffer);
        WriteField(buffer, 8, textStyle_);
        WriteField(buffer, 12, align_);
        WriteField(buffer, 16, overflowAlign_);
        WriteField(buffer, 20, caret_);
        WriteField(buffer, 24, caretWidth_);
        WriteField(buffer, 26, caretHeight_);
        WriteField(buffer, 28, background_);
        buffer[32] = IsVisible() ? 1 : 0;
    }
    return 36;
}
