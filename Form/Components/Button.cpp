/*
 * Draws a button whose flags are reduced to one visual state, which then indexes the value lists
 * for background, icon and text style. Setters store a value and invalidate the control when it
 * changed; Draw computes the state once and hands it to DrawIcon and DrawText, so all three layers
 * agree. lock_ covers the file picture while it is drawn, and the texts only while DrawText copies
 * them. LoadAttributes and SaveAttributes share one byte layout with the main text at its end.
 */
#include "Form/Components/Button.h"

#include "Cell/UIMutexLock.h"
#include "Form/Components/TextLook.h"
#include "Form/ResourceManager.h"
#include "Form/Resources/Bitmap.h"

namespace {
// Where the text starts in the attribute record; the last fixed field is the wrap flag at byte 41.
constexpr uint32_t kTextAt = 44;
}

// The flag setters reduce any non-zero value to 1 before comparing, so 5 after 1 is no change.
int Button::SetPressable(uint8_t value, int redrawMode) { return Change(pressable_, uint8_t(value ? 1 : 0), redrawMode); }
int Button::SetHighlighted(uint8_t value, int redrawMode) { return Change(highlighted_, uint8_t(value ? 1 : 0), redrawMode); }
int Button::SetSelected(uint8_t value, int redrawMode) { return Change(selected_, uint8_t(value ? 1 : 0), redrawMode); }
int Button::SetPressed(uint8_t value, int redrawMode) { return Change(pressed_, uint8_t(value ? 1 : 0), redrawMode); }
int Button::SetIconMode(uint32_t value, int redrawMode) { return Change(iconMode_, value, redrawMode); }
int Button::SetIconAlpha(uint8_t value, int redrawMode) { return Change(iconAlpha_, value, redrawMode); }
int Button::SetIcon(int32_t iconList, int redrawMode) { return Change(iconList_, iconList, redrawMode); }

int Button::SetText(UIString text, int redrawMode) {
    UIMutexLock lock(lock_);
    if (text == text_) return 0;
    text_ = text;
    lock.Unlock();
    Invalidate(redrawMode);
    return 0;
}

UIString Button::GetText() {
    UIMutexLock lock(lock_);
    return text_;
}

int Button::SetSecondText(const UIString& text, int redrawMode) {
    if (text == secondText_) return 0;
    secondText_ = text;
    Invalidate(redrawMode);
    return 0;
}

int Button::SetHighlightText(const UIString& text, int redrawMode) {
    UIMutexLock lock(lock_);
    if (text == highlight_) return 0;
    highlight_ = text;
    lock.Unlock();
    Invalidate(redrawMode);
    return 0;
}

// An empty path drops the picture, and DrawIcon goes back to the icon list. picturePath_ changes
// only after a successful load, so a path that failed can be tried again.
int Button::SetImageFile(const UIString& path, int redrawMode) {
    if (path == picturePath_) return 0;
    if (path.empty()) {
        UIMutexLock lock(lock_);
        picture_.Free();
        // Forgetting the path lets the same file be loaded again later instead of being taken as
        // unchanged.
        picturePath_ = "";
        lock.Unlock();
        Invalidate(redrawMode);
        return 0;
    }
    UIMutexLock lock(lock_);
    if (!picture_.LoadFile(path.c_str())) return 0;
    picturePath_ = path;
    lock.Unlock();
    Invalidate(redrawMode);
    return 0;
}

// The order of the tests sets the priority: not pressable beats everything, and pressed beats
// highlighted. With pressed, highlighted and selected all set the result is 3. The numbers are
// positions in the skin's lists and cannot be reordered here alone.
int Button::VisualState() const {
    if (!pressable_) return 6;
    if (pressed_) return selected_ ? 3 : 1;
    if (highlighted_) return selected_ ? 5 : 4;
    return selected_ ? 2 : 0;
}

void Button::Draw(GFX_Context* context) {
    if (!IsVisible()) return;
    const int s = VisualState();
    ResourceManager& rm = ResourceManager::GetInstance();
    const ResourceRect rect{GetLeft(), GetTop(), GetWidth(), GetHeight()};
    if (backgrounds_ != -1) {
        ValueListResource* list = rm.GetRecord72(backgrounds_);
        // A missing list and an entry of 0xFFFFFFFF both mean no background for this state.
        const uint32_t image = list ? list->GetAt(s) : 0xFFFFFFFFu;
        if (image != 0xFFFFFFFFu) {
            if (ImageResource* r = rm.GetImage(static_cast<int32_t>(image)))
                r->Draw(context, rect, GetDrawMode(), GetAlpha(), backgroundExtra_);
        }
    }
    // DrawIcon also draws the picture from SetImageFile, so that picture shows only while an icon
    // list is set.
    if (iconList_ != -1) DrawIcon(context, s);
    DrawText(context, s);
}

// A loaded file picture takes precedence over the list's icon; both are placed by the same
// alignment record, so without that record neither is drawn.
void Button::DrawIcon(GFX_Context* context, int s) {
    ResourceManager& rm = ResourceManager::GetInstance();
    ValueListResource* list = rm.GetRecord72(iconList_);
    const uint32_t image = list ? list->GetAt(s) : 0xFFFFFFFFu;
    TextAlignResource* found = rm.GetTextAlign(iconAlign_);
    if (!found) {
        VKL_Fenrik_AssertHook(0);
        return;
    }
    TextAlignResource align;
    align.Select(found->GetRecord());
    // Held while the file picture is drawn, because SetImageFile can free or replace it.
    UIMutexLock lock(lock_);
    if (RssBitmap* own = picture_.GetRecord()) {
        const int32_t x = align.AlignX(GetLeft(), GetWidth(), own->width);
        const int32_t y = align.AlignY(GetTop(), GetHeight(), own->height);
        Bitmap::Draw(context, own, x, y, own->width, own->height, iconMode_, iconAlpha_, iconExtra_);
        return;
    }
    // From here on only skin resources are used, which lock_ does not cover.
    lock.Unlock();
    if (image == 0xFFFFFFFFu) return;
    ImageResource* icon = rm.GetImage(static_cast<int32_t>(image));
    if (!icon) return;
    const int32_t w = icon->GetWidth(), h = icon->GetHeight();
    const ResourceRect at{static_cast<int16_t>(align.AlignX(GetLeft(), GetWidth(), w)),
                          static_cast<int16_t>(align.AlignY(GetTop(), GetHeight(), h)),
                          static_cast<int16_t>(w), static_cast<int16_t>(h)};
    icon->Draw(context, at, iconMode_, iconAlpha_, iconExtra_);
}

void Button::DrawText(GFX_Context* context, int s) {
    UIMutexLock lock(lock_);
    UIPlainText text = text_.text();
    // The texts are joined by a line break, "A" and "B" giving "A\nB". With an empty main text the
    // second one still sits on the second line.
    if (!secondText_.empty()) text += UIPlainText("\n") + secondText_.text();
    const UIPlainText highlight = highlight_.text();
    lock.Unlock();
    if (text.empty()) return;
    ResourceManager& rm = ResourceManager::GetInstance();
    ValueListResource* list = rm.GetRecord72(textStyles_);
    const uint32_t styleIndex = list ? list->GetAt(s) : 0xFFFFFFFFu;
    TextStyleResource* foundStyle = rm.GetTextStyle(static_cast<int32_t>(styleIndex));
    TextLook look;
    if (!look.Select(foundStyle, rm.GetTextAlign(textAlign_))) return;
    const TextStyleResource& style = look.style;
    // Stays without a record when there is no highlight text or its style is missing; the line
    // callback tests for that.
    TextStyleResource marked;
    if (!highlight.empty())
        if (TextStyleResource* h = rm.GetTextStyle(highlightStyle_)) marked.Select(h->GetRecord());
    const UIPlainText shown = TextLayout::Layout(style, text, look.Room(GetWidth()), wrap_ != 0, TextLayout::kDropLastTaken);
    // The callback draws a whole line in the normal style first, then draws the matching part over
    // it in the marked style.
    TextBlock::Place(style, look.align, shown, GetLeft(), GetTop(), GetWidth(), GetHeight(),
                     [&](const TextBlock::Line& line) {
                         style.DrawText(context, TextItem{line.text, static_cast<int32_t>(line.length),
                                                          line.x, line.y});
                         if (highlight.empty() || !marked.GetRecord()) return;
                         // The search sees one laid-out line at a time, so text broken across two
                         // lines is not marked, and only the first match in a line is.
                         const UIPlainText part(line.text, line.length);
                         const size_t at = TextLayout::FindFolded(part, highlight);
                         if (at == UIPlainText::npos) return;
                         // In "Main Street" with the highlight "Street" the match is at byte 5, so
                         // the marked part starts after the width of "Main " and covers 6 bytes.
                         const int32_t x = line.x + TextLayout::Width(style, line.text, at);
                         marked.DrawText(context, TextItem{line.text + at,
                                                           static_cast<int32_t>(highlight.size()), x, line.y});
                     });
}

// The record does not hold the pressed state, the second text, the highlight text or the picture
// path, so loading leaves them as they are.
int Button::LoadAttributes(const uint8_t* data, uint32_t size) {
    if (!LoadRect(data, size, kTextAt + 1)) return 0;
    textStyles_ = ReadField<int32_t>(data, 8);
    iconList_ = ReadField<int32_t>(data, 12);
    backgrounds_ = ReadField<int32_t>(data, 16);
    textAlign_ = ReadField<int32_t>(data, 20);
    iconAlign_ = ReadField<int32_t>(data, 24);
    iconMode_ = ReadField<uint32_t>(data, 28);
    iconAlpha_ = data[32];
    SetVisibleFlag(data[36]);
    pressable_ = data[37] ? 1 : 0;
    highlighted_ = data[38] ? 1 : 0;
    selected_ = data[39] ? 1 : 0;
    spare_ = data[40] ? 1 : 0;
    wrap_ = data[41] ? 1 : 0;
    LoadText(data, kTextAt, size, lock_, text_);
    return 0;
}

// A null buffer asks for the size only. The lock spans the size and the copy, so both see the same
// text.
uint32_t Button::SaveAttributes(uint8_t* buffer) {
    UIMutexLock lock(lock_);
    const uint32_t size = TextBlockSize(kTextAt, text_.length());
    if (buffer) {
        // Gaps between the fields, such as bytes 33 to 35 and 42 to 43, are written as 0.
        __builtin_memset(buffer, 0, size);
        SaveRect(buffer);
        WriteField(buffer, 8, textStyles_);
        WriteField(buffer, 12, iconList_);
        WriteField(buffer, 16, backgrounds_);
        WriteField(buffer, 20, textAlign_);
        WriteField(buffer, 24, iconAlign_);
        WriteField(buffer, 28, iconMode_);
        buffer[32] = iconAlpha_;
        buffer[36] = IsVisible() ? 1 : 0;
        buffer[37] = pressable_;
        buffer[38] = highlighted_;
        buffer[39] = selected_;
        buffer[40] = spare_;
        buffer[41] = wrap_;
        __builtin_memcpy(buffer + kTextAt, text_.c_str(), text_.length());
    }
    return size;
}
