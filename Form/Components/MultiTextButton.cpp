/*
 * Draws a button with several texts, a background, an optional symbol and an optional picture,
 * whose looks depend on the button's state. VisualState turns the flags into one number, and Draw
 * uses that number as the position in the value lists that give the background, the picture and
 * the text styles. The first text can also have the characters of a search key marked: DrawText
 * lays out and draws each line, then MarkKey draws the matching parts again in the highlight
 * style. The texts are guarded by lock_, which is given up before drawing or invalidating.
 */
#include "Form/Components/MultiTextButton.h"

#include <algorithm>

#include "Cell/UIMutexLock.h"
#include "Form/Components/TextLook.h"
#include "Form/ResourceManager.h"

namespace {

// Offset of the text in the attribute block. Just the first text is stored there; the strings of
// the others have to be set from code.
constexpr uint32_t kTextAt = 80;
constexpr uint32_t kNone = 0xFFFFFFFFu;

// Value `position` of the value list at `list`; none for list -1.
uint32_t ListValue(int32_t list, int position) {
    if (list == -1) return kNone;
    ValueListResource* values = ResourceManager::GetInstance().GetRecord72(list);
    return values ? values->GetAt(position) : kNone;
}

// Bytes of the key character at `at`: a byte with the top bit set starts a
// two-byte character, unless it is the last byte.
size_t KeyCharLength(const UIPlainText& key, size_t at) {
    return (static_cast<unsigned char>(key[at]) & 0x80) && at + 1 < key.size() ? 2 : 1;
}

}  // namespace

// The slot indexes texts_ directly, so the caller must pass one from 0 to kTexts - 1. An equal
// text causes no redraw.
int MultiTextButton::SetText(int slot, const UIString& text, int redrawMode) {
    UIMutexLock lock(lock_);
    if (text == texts_[slot].text) return 0;
    texts_[slot].text = text;
    lock.Unlock();
    Invalidate(redrawMode);
    return 0;
}

UIString MultiTextButton::GetText1() {
    UIMutexLock lock(lock_);
    return texts_[0].text;
}

UIString MultiTextButton::GetText2() {
    UIMutexLock lock(lock_);
    return texts_[1].text;
}

UIString MultiTextButton::GetText3() {
    UIMutexLock lock(lock_);
    return texts_[2].text;
}

UIString MultiTextButton::GetText4() {
    UIMutexLock lock(lock_);
    return texts_[3].text;
}

// Does not invalidate; the new style shows at the next draw.
int MultiTextButton::SetHighlightStyle(int32_t index) {
    if (highlightStyle_ != index) highlightStyle_ = index;
    return 0;
}

// 0 means no symbol. This does not invalidate either.
int MultiTextButton::SetSymbolIcon(uint32_t icon) {
    symbol_ = icon;
    return 0;
}

void MultiTextButton::SetTextStyles(int text, int32_t list) {
    if (text >= 0 && text < kTexts) texts_[text].styles = list;
}

// An invalid text number gives -1, the same answer as a text without a style list.
int32_t MultiTextButton::GetTextStyles(int text) const {
    return text >= 0 && text < kTexts ? texts_[text].styles : -1;
}

int32_t MultiTextButton::GetTextAlign(int text) const {
    return text >= 0 && text < kTexts ? texts_[text].align : -1;
}

// Flags may hold any value: screens write them directly.
int MultiTextButton::VisualState() const {
    // The result is a list position: 0 plain, 1 pressed, 2 selected, 3 pressed and selected, 4
    // highlighted, 5 highlighted and selected, 6 not pressable. Not pressable outranks everything,
    // and pressed outranks highlighted.
    if (pressable_ != 1) return 6;
    if (pressed_ == 1) return selected_ == 1 ? 3 : 1;
    if (highlighted_ == 0 && selected_ == 0) return 0;
    if (highlighted_ == 0 && selected_ == 1) return 2;
    if (highlighted_ == 1 && selected_ == 0) return 4;
    if (highlighted_ == 1 && selected_ == 1) return 5;
    // Reached when a flag holds something other than 0 or 1; a highlighted_ of 2, for example, is
    // drawn as plain.
    return 0;
}

void MultiTextButton::Draw(GFX_Context* context) {
    if (!IsVisible()) return;
    // Taken once, so that background, picture and texts show the same state even if a flag changes
    // during the draw.
    const int s = VisualState();
    ResourceManager& rm = ResourceManager::GetInstance();
    const uint32_t background = ListValue(backgrounds_, s);
    // A missing background is passed over and the rest is still drawn. The order below is back to
    // front, with the texts on top.
    if (background != kNone) {
        if (ImageResource* image = rm.GetImage(static_cast<int32_t>(background)))
            image->Draw(context, ResourceRect{GetLeft(), GetTop(), GetWidth(), GetHeight()}, GetDrawMode(),
                        GetAlpha(), 0);
    }
    if (symbol_ != 0) DrawSymbol(context);
    DrawPicture(context, s);
    for (int slot = 0; slot < kTexts; ++slot) DrawText(context, s, slot);
}

void MultiTextButton::DrawSymbol(GFX_Context* context) {
    TextAlignResource* align = symbolAlign_ == -1 ? nullptr : ResourceManager::GetInstance().GetTextAlign(symbolAlign_);
    if (!align) {
        VKL_Fenrik_AssertHook(0);
        return;
    }
    // Placed by the size given in the attributes; the size that the draw call reports back is not
    // used.
    const int32_t x = align->AlignX(GetLeft(), GetWidth(), symbolWidth_);
    const int32_t y = align->AlignY(GetTop(), GetHeight(), symbolHeight_);
    int width = 0, height = 0;
    if (GFX_DrawObject(context, symbol_, x, y, 0, &width, &height) != 0) VKL_Fenrik_AssertHook(0);
}

void MultiTextButton::DrawPicture(GFX_Context* context, int s) {
    // Without a list the single picture serves every state. Its -1 turns into kNone by the cast,
    // so one test covers both ways.
    const uint32_t image = pictureList_ == -1 ? static_cast<uint32_t>(picture_) : ListValue(pictureList_, s);
    if (image == kNone) return;
    ResourceManager& rm = ResourceManager::GetInstance();
    TextAlignResource* found = pictureAlign_ == -1 ? nullptr : rm.GetTextAlign(pictureAlign_);
    // A picture needs an alignment; without one the assertion hook is called and nothing is drawn.
    if (!found) {
        VKL_Fenrik_AssertHook(0);
        return;
    }
    TextAlignResource align;
    // Selected into a local object, so the placement does not depend on the manager's object
    // during the image lookup that follows.
    align.Select(found->GetRecord());
    ImageResource* picture = rm.GetImage(static_cast<int32_t>(image));
    if (!picture) return;
    const int32_t w = picture->GetWidth(), h = picture->GetHeight();
    const ResourceRect at{static_cast<int16_t>(align.AlignX(GetLeft(), GetWidth(), w)),
                          static_cast<int16_t>(align.AlignY(GetTop(), GetHeight(), h)), static_cast<int16_t>(w),
                          static_cast<int16_t>(h)};
    picture->Draw(context, at, pictureMode_, pictureAlpha_, 0);
}

void MultiTextButton::DrawText(GFX_Context* context, int s, int slot) {
    const TextSlot& t = texts_[slot];
    UIMutexLock lock(lock_);
    const UIPlainText text = t.text.text();
    lock.Unlock();
    // Leaves before the style lookup, so an unused text needs neither style nor alignment.
    if (text.empty()) return;
    ResourceManager& rm = ResourceManager::GetInstance();
    const uint32_t styleIndex = ListValue(t.styles, s);
    TextStyleResource* foundStyle = styleIndex == kNone ? nullptr : rm.GetTextStyle(static_cast<int32_t>(styleIndex));
    TextLook look;
    if (!look.Select(foundStyle, t.align == -1 ? nullptr : rm.GetTextAlign(t.align))) {
        VKL_Fenrik_AssertHook(0);
        return;
    }
    const TextStyleResource& style = look.style;
    TextStyleResource marked;
    // Marks appear just in the first text and in the plain state. In any other case the key stays
    // empty and the line callback stops after drawing the text.
    const UIPlainText key = slot == 0 && s == 0 ? key_.text() : UIPlainText();
    if (!key.empty())
        if (TextStyleResource* h = rm.GetTextStyle(highlightStyle_)) marked.Select(h->GetRecord());
    // Wrapping is off because the callback below pairs each laid-out line with the line of the
    // same number in the uncut text. Wrapped lines would break that pairing.
    const UIPlainText shown = TextLayout::Layout(style, text, look.Room(GetWidth()), false, TextLayout::kKeepTaken);
    size_t whole = 0;   // start of the same line in the text before the cut
    TextBlock::Place(style, look.align, shown, GetLeft(), GetTop(), GetWidth(), GetHeight(),
                     [&](const TextBlock::Line& line) {
                         style.DrawText(context, TextItem{line.text, static_cast<int32_t>(line.length), line.x,
                                                          line.y});
                         // Steps through the uncut text in pace with the drawn lines. For "AB\nCD"
                         // the first call takes "AB" and moves whole to 3; the second finds no
                         // further break, takes "CD" and moves whole to 5, the end.
                         const size_t end = text.find('\n', whole);
                         const UIPlainText before = text.substr(whole, end == UIPlainText::npos ? UIPlainText::npos : end - whole);
                         whole = end == UIPlainText::npos ? text.size() : end + 1;
                         // Marking needs both a key and a highlight style that was found.
                         if (key.empty() || !marked.GetRecord()) return;
                         MarkKey(context, style, marked, UIPlainText(line.text, line.length), before, key, line.x, line.y);
                     });
}

// Positions are measured in the line's own style: the marks lie over its characters.
void MultiTextButton::MarkKey(GFX_Context* context, const TextStyleResource& style,
                              const TextStyleResource& marked, const UIPlainText& shown, const UIPlainText& whole,
                              const UIPlainText& key, int32_t x, int32_t y) {
    auto mark = [&](size_t at, size_t length) {
        // Cuts the mark at the end of the visible line: with 5 bytes shown, a match of 4 at
        // position 3 marks 2. Callers check that at is below the shown size, as the subtraction is
        // unsigned.
        const size_t n = std::min(length, shown.size() - at);
        marked.DrawText(context, TextItem{shown.data() + at, static_cast<int32_t>(n),
                                          x + TextLayout::Width(style, shown.data(), at), y});
    };
    // The search runs on the uncut line, so a key that the layout cut through is still recognised
    // as a whole.
    const size_t at = TextLayout::FindFolded(whole, key);
    if (at != UIPlainText::npos) {
        // A whole match that lies behind the cut marks nothing, and the search by single
        // characters is not tried.
        if (at < shown.size()) mark(at, key.size());
        return;
    }
    // Not there as a whole: each character of the key where it occurs, left to right.
    size_t from = 0;
    for (size_t i = 0; i < key.size() && from < whole.size();) {
        const size_t length = KeyCharLength(key, i);
        const UIPlainText c = key.substr(i, length);
        i += length;
        // Searches behind the previous match, so the marks keep the order of the key. In "a-b-c"
        // the key "abc" marks 0, 2 and 4: after a, from is 1 and b is found 1 further on. A
        // character that is not found is skipped and from stays.
        const size_t p = TextLayout::FindFolded(whole.substr(from), c);
        if (p == UIPlainText::npos) continue;
        // A match behind the cut is not drawn, but it still moves from on.
        if (from + p < shown.size()) mark(from + p, length);
        from += p + length;
    }
}

int MultiTextButton::LoadAttributes(const uint8_t* data, uint32_t size) {
    // The fixed part must be complete, otherwise the button's own fields keep their values and the
    // result is 0.
    if (!LoadRect(data, size, kTextAt)) return 0;
    texts_[0].styles = ReadField<int32_t>(data, 8);
    pictureList_ = ReadField<int32_t>(data, 12);
    texts_[1].styles = ReadField<int32_t>(data, 16);
    texts_[2].styles = ReadField<int32_t>(data, 20);
    texts_[3].styles = ReadField<int32_t>(data, 24);
    backgrounds_ = ReadField<int32_t>(data, 28);
    texts_[0].align = ReadField<int32_t>(data, 32);
    symbolWidth_ = ReadField<int16_t>(data, 36);
    symbolHeight_ = ReadField<int16_t>(data, 38);
    symbolAlign_ = ReadField<int32_t>(data, 40);
    picture_ = ReadField<int32_t>(data, 44);
    pictureAlign_ = ReadField<int32_t>(data, 48);
    pictureMode_ = ReadField<uint32_t>(data, 52);
    pictureAlpha_ = data[56];
    texts_[1].align = ReadField<int32_t>(data, 60);
    texts_[2].align = ReadField<int32_t>(data, 64);
    texts_[3].align = ReadField<int32_t>(data, 68);
    SetVisibleFlag(data[72]);
    // Any non-zero byte becomes 1, the value VisualState compares with. pressed_ is not part of
    // the block and keeps its value.
    pressable_ = data[73] ? 1 : 0;
    highlighted_ = data[74] ? 1 : 0;
    selected_ = data[75] ? 1 : 0;
    fifth_ = data[76] ? 1 : 0;
    LoadText(data, kTextAt, size, lock_, texts_[0].text);
    return 1;
}

uint32_t MultiTextButton::SaveAttributes(uint8_t* buffer) {
    // Taken before the length is read, so that the size and the bytes copied at the end come from
    // the same text.
    UIMutexLock lock(lock_);
    const UIString& text = texts_[0].text;
    const uint32_t size = TextBlockSize(kTextAt, text.length());
    if (!buffer) return size;
    // Bytes that no field covers, such as 57 to 59, are thus saved as 0.
    __builtin_memset(buffer, 0, size);
    SaveRect(buffer);
    WriteField(buffer, 8, texts_[0].styles);
    WriteField(buffer, 12, pictureList_);
    WriteField(buffer, 16, texts_[1].styles);
    WriteField(buffer, 20, texts_[2].styles);
    WriteField(buffer, 24, texts_[3].styles);
    WriteField(buffer, 28, backgrounds_);
    WriteField(buffer, 32, texts_[0].align);
    WriteField(buffer, 36, symbolWidth_);
    WriteField(buffer, 38, symbolHeight_);
    WriteField(buffer, 40, symbolAlign_);
    WriteField(buffer, 44, picture_);
    WriteField(buffer, 48, pictureAlign_);
    WriteField(buffer, 52, pictureMode_);
    buffer[56] = pictureAlpha_;
    WriteField(buffer, 60, texts_[1].align);
    WriteField(buffer, 64, texts_[2].align);
    WriteField(buffer, 68, texts_[3].align);
    buffer[72] = IsVisible() ? 1 : 0;
    // Written as 0 or 1, since the flags in memory may hold other values.
    buffer[73] = pressable_ ? 1 : 0;
    buffer[74] = highlighted_ ? 1 : 0;
    buffer[75] = selected_ ? 1 : 0;
    buffer[76] = fifth_;
    __builtin_memcpy(buffer + kTextAt, text.c_str(), text.length());
    return size;
}
