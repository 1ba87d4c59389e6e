/*
 * Shows a picture scaled to the panel and, for the selected text item, a frame, an arrow and a
 * bubble over it. The setters fill picture_ at the panel's current size, AppendText fills the item
 * list, and HitText turns a point into the selection that Draw reads. Draw works from the picture
 * outwards: PlaceArrow sets the arrow against the item, LayoutText gives the line count and so the
 * bubble's height, and PlaceBubble sets the bubble against the arrow. Without a picture nothing is
 * drawn, not even the bubble.
 */
#include "Form/Components/PicturePanel.h"

#include <algorithm>
#include <cstring>

#include "Cell/UIMutexLock.h"
#include "Form/Components/TextLook.h"
#include "Form/ResourceManager.h"
#include "Form/Resources/Bitmap.h"
#include "Form/Resources/BmpFile.h"

namespace {
constexpr uint32_t kBlockSize = 32;
// The unsigned form of -1, marking a position of the arrow list that has no image.
constexpr uint32_t kNone = 0xFFFFFFFFu;
}  // namespace

// Stores the item in the parent's coordinates: with the panel at (40, 60), an item at (10, 5) is
// kept at (50, 65). Setup does not shift stored items, so the panel has to be placed before they
// are added.
void PicturePanel::AppendText(int16_t x, int16_t y, int16_t width, int16_t height, int16_t placement,
                              UIString text) {
    PictureText item;
    item.x = static_cast<int16_t>(x + GetRelLeft());
    item.y = static_cast<int16_t>(y + GetRelTop());
    item.width = width;
    item.height = height;
    item.placement = placement;
    item.text = text;
    UIMutexLock lock(lock_);
    items_.push_back(item);
}

void PicturePanel::ClearTexts() {
    UIMutexLock lock(lock_);
    items_.clear();
    // Let go before Invalidate, because Draw takes the same lock.
    lock.Unlock();
    if (selected_ != -1) {
        selected_ = -1;
        Invalidate(1);
    }
}

int32_t PicturePanel::HitText(int16_t x, int16_t y, int redrawMode) {
    int32_t hit = -1;
    for (size_t i = 0; i < items_.size(); ++i) {
        const PictureText& t = items_[i];
        // The edges do not count: an item at x 10 with width 20 is hit from 11 to 29.
        if (x > t.x && x < t.x + t.width && y > t.y && y < t.y + t.height) {
            hit = static_cast<int32_t>(i);
            break;
        }
    }
    if (hit != selected_) {
        selected_ = hit;
        Invalidate(redrawMode);
    }
    return selected_;
}

int PicturePanel::SetImageFile(const UIString& path, int redrawMode) {
    if (path == path_) return 0;
    BmpFile* file = new BmpFile(path.c_str());
    if (!file) return -1;
    file->Load();
    // The file is loaded apart from picture_, whose old pixels are freed as soon as SetFile
    // starts; a failed load therefore has to stop here.
    if (!file->IsLoaded()) {
        delete file;
        return 0;
    }
    path_ = path;
    // Fitted to the size the panel has now. A later resize does not scale it again, and Draw uses
    // the size kept in the record.
    const bool held = picture_.SetFile(*file, GetRelWidth(), GetRelHeight());
    delete file;
    if (!held) return -1;
    Invalidate(redrawMode);
    return 0;
}

int PicturePanel::SetImage(int32_t width, int32_t height, uint32_t bitsPerPixel, const void* pixels,
                           int redrawMode) {
    if (!pixels) return 0;
    // The picture no longer is the file's: the same path loads it again.
    path_ = "";
    const bool held = picture_.SetPixels(GetRelWidth(), GetRelHeight(), bitsPerPixel, pixels, width, height);
    // Redrawn on failure too, since the old pixels are gone by then.
    Invalidate(redrawMode);
    return held ? 0 : -1;
}

void PicturePanel::ClearImage(int redrawMode) {
    if (!picture_.GetRecord() && path_.empty()) return;
    path_ = "";
    picture_.Free();
    Invalidate(redrawMode);
}

// Sets place and look without redrawing and drops the selection. The items, the picture and the
// wrap flag stay as they are.
void PicturePanel::Setup(int16_t x, int16_t y, int16_t width, int16_t height, int32_t textStyle,
                         int32_t alignment, int32_t frame, int32_t bubble, int32_t arrowList, uint8_t visible) {
    SetRelLeft(x);
    SetRelTop(y);
    SetRelWidth(width);
    SetRelHeight(height);
    textStyle_ = textStyle;
    align_ = alignment;
    frame_ = frame;
    bubble_ = bubble;
    arrows_ = arrowList;
    SetVisibleFlag(visible);
    selected_ = -1;
}

UIPlainText PicturePanel::LayoutText(const TextStyleResource& style, const UIPlainText& text, int32_t width, bool wrap,
                                int32_t* lines) {
    UIPlainText plain;
    // Carriage returns go first, so that "\r\n" counts as a single break.
    for (char c : text)
        if (c != '\r') plain += c;
    int32_t n = 0;
    UIPlainText out;
    if (!plain.empty()) {
        out = TextLayout::Layout(style, plain, width, wrap, TextLayout::kKeepTaken);
        // Counted after layout, so breaks added by wrapping are included: two breaks make three
        // lines.
        n = 1 + static_cast<int32_t>(std::count(out.begin(), out.end(), '\n'));
    }
    if (lines) *lines = n;
    return out;
}

// Centres the arrow along the item's side. For an item at (100, 50) of 40 x 20 and an arrow of 8 x
// 10, placement right gives x 100 + 40 = 140 and y 50 + (20 - 10) / 2 = 55. With no arrow image
// the box has size 0, and the bubble is placed from it all the same.
PicturePanel::Box PicturePanel::PlaceArrow(const PictureText& t, int32_t p, int32_t* image) {
    ResourceManager& rm = ResourceManager::GetInstance();
    *image = -1;
    if (arrows_ != -1) {
        // The list has 16 positions: a placement outside them has no arrow.
        if (ValueListResource* list = rm.GetRecord72(arrows_)) {
            const uint32_t value = list->GetAt(p);
            if (value != kNone) *image = static_cast<int32_t>(value);
        }
    }
    int32_t aw = 0, ah = 0;
    if (*image != -1) {
        if (ImageResource* arrow = rm.GetImage(*image)) {
            aw = arrow->GetWidth();
            ah = arrow->GetHeight();
        } else {
            *image = -1;
        }
    }
    switch (p) {
    case kRight: return Box{t.x + t.width, t.y + (t.height - ah) / 2, aw, ah};
    case kBelow: return Box{t.x + (t.width - aw) / 2, t.y + t.height, aw, ah};
    case kLeft: return Box{t.x - aw, t.y + (t.height - ah) / 2, aw, ah};
    case kAbove: return Box{t.x + (t.width - aw) / 2, t.y - ah / 2, aw, ah};
    default: return Box{0, 0, aw, ah};
    }
}

// Beside the arrow, then kept inside the panel (its place within its parent).
PicturePanel::Box PicturePanel::PlaceBubble(const PictureText& t, const Box& a, int32_t bw, int32_t bh) const {
    Box b{0, 0, bw, bh};
    switch (t.placement) {
    // The bubble overlaps the arrow by one pixel, so no gap shows. With the arrow at x 140 and 8
    // wide, a 60 x 30 bubble for that item goes to x 147 and y 50 - (30 - 20) / 2 = 45.
    case kRight: b.x = a.x + a.width - 1, b.y = t.y - (bh - t.height) / 2; break;
    case kBelow: b.x = std::max<int32_t>(t.x, a.x - bw / 2), b.y = a.y + a.height - 1; break;
    case kLeft: b.x = a.x - bw + 1, b.y = t.y - (bh - t.height) / 2; break;
    case kAbove: b.x = std::max<int32_t>(t.x, a.x - bw / 2), b.y = a.y - bh + 1; break;
    default: break;
    }
    const int32_t left = GetRelLeft(), top = GetRelTop();
    // In a panel from 0 to 200 that bubble moves from x 147 back to 140. The lower bound is
    // applied last, so a bubble wider than the panel keeps its left edge inside.
    b.x = std::max(left, std::min(b.x, left + GetRelWidth() - bw));
    b.y = std::max(top, std::min(b.y, top + GetRelHeight() - bh));
    return b;
}

void PicturePanel::Draw(GFX_Context* context) {
    if (!IsVisible()) return;
    RssBitmap* own = picture_.GetRecord();
    if (!own) return;
    const uint32_t mode = GetDrawMode();
    const uint8_t alpha = GetAlpha();
    Bitmap::Draw(context, own, GetLeft(), GetTop(), own->width, own->height, mode, alpha, 0);
    UIMutexLock lock(lock_);
    // Screens empty the list directly: a selection past its end shows nothing.
    if (selected_ < 0 || static_cast<size_t>(selected_) >= items_.size()) return;
    // Copied so that the lock can go before the drawing starts; the item's place in the list may
    // change after that.
    const PictureText item = items_[static_cast<size_t>(selected_)];
    lock.Unlock();
    ResourceManager& rm = ResourceManager::GetInstance();
    if (frame_ != -1) {
        if (ImageResource* frame = rm.GetImage(frame_)) {
            // The bottom bar starts at y + height and the right one at x + width, so the upright
            // bars are 2 longer to fill the corners: an item of 40 x 20 gets a frame of 42 x 22.
            const ResourceRect sides[4] = {
                {item.x, item.y, item.width, 2},
                {item.x, static_cast<int16_t>(item.y + item.height), item.width, 2},
                {item.x, item.y, 2, static_cast<int16_t>(item.height + 2)},
                {static_cast<int16_t>(item.x + item.width), item.y, 2, static_cast<int16_t>(item.height + 2)}};
            for (const ResourceRect& side : sides) frame->Draw(context, side, mode, alpha, 0);
        }
    }
    int32_t arrowImage = -1;
    const Box arrow = PlaceArrow(item, item.placement, &arrowImage);
    TextStyleResource* foundStyle = textStyle_ == -1 ? nullptr : rm.GetTextStyle(textStyle_);
    TextLook look;
    // Without a usable look there is neither arrow nor bubble, though the picture and the frame
    // are already drawn.
    if (!look.Select(foundStyle, align_ == -1 ? nullptr : rm.GetTextAlign(align_))) {
        VKL_Fenrik_AssertHook(0);
        return;
    }
    const TextStyleResource& style = look.style;
    const RssAlign& a = look.Margins();
    // The width is fixed by the middle part's bitmap, and only the height grows with the text. It
    // stays 0 when one of the records is not found.
    int32_t bw = 0;
    if (bubble_ != -1)
        if (const RssThreePart* three = rm.ThreePartRecordAt(bubble_))
            if (const RssBitmap* middle = rm.BitmapRecordAt(static_cast<int32_t>(three->middle))) bw = middle->width;
    const int32_t available = look.Room(bw);
    int32_t lines = 0;
    UIPlainText text;
    {
        UIMutexLock layout(lock_);
        text = LayoutText(style, item.text.text(), available, wrap_ != 0, &lines);
    }
    Box bubble{0, 0, bw, 0};
    if (bubble_ != -1) {
        const int32_t lh = style.TextHeight("A");
        const int32_t spacing = static_cast<uint8_t>(style.GetRecord()->lineSpacing);
        // Spacing falls between lines only: 3 lines of 20 with spacing 4 and margins of 6 and 6
        // make 60 + 8 + 12 = 80.
        const int32_t bh = lh * lines + (lines - 1) * spacing + a.topMargin + a.bottomMargin;
        bubble = PlaceBubble(item, arrow, bw, bh);
        DrawSkinImage(context, bubble_, bubble.Rect(), mode, alpha);
    }
    // Drawn after the bubble, so the arrow lies on top where the two overlap.
    DrawSkinImage(context, arrowImage, arrow.Rect(), mode, alpha);
    if (text.empty()) return;
    // Lines that fit stay whole; only a line wider than the bubble is cut again.
    UIPlainText shown;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find('\n', start);
        const UIPlainText line = text.substr(start, end == UIPlainText::npos ? UIPlainText::npos : end - start);
        shown += TextLayout::Width(style, line.data(), line.size()) > available
                     ? TextLayout::CutLine(style, line, available, TextLayout::kKeepTaken)
                     : line;
        if (end == UIPlainText::npos) break;
        shown += '\n';
        start = end + 1;
    }
    look.DrawLines(context, shown, bubble.x, bubble.y, bubble.width, bubble.height);
}

// The rectangle comes first, then five 32-bit indexes from offset 8 to 27, then one byte each for
// wrap and visibility. SaveAttributes has to keep the same offsets. When LoadRect refuses the
// block, the fields read here keep their values.
int PicturePanel::LoadAttributes(const uint8_t* data, uint32_t size) {
    if (!LoadRect(data, size, kBlockSize)) return 0;
    arrows_ = ReadField<int32_t>(data, 8);
    textStyle_ = ReadField<int32_t>(data, 12);
    align_ = ReadField<int32_t>(data, 16);
    frame_ = ReadField<int32_t>(data, 20);
    bubble_ = ReadField<int32_t>(data, 24);
    wrap_ = data[28] ? 1 : 0;
    SetVisibleFlag(data[29]);
    return 1;
}

uint32_t PicturePanel::SaveAttributes(uint8_t* buffer) {
    // A null buffer asks for the size needed and writes nothing.
    if (!buffer) return kBlockSize;
    UIMutexLock lock(lock_);
    // Bytes 30 and 31 hold no field; zeroing the block first gives them a fixed value.
    std::memset(buffer, 0, kBlockSize);
    SaveRect(buffer);
    WriteField(buffer, 8, arrows_);
    WriteField(buffer, 12, textStyle_);
    WriteField(buffer, 16, align_);
    WriteField(buffer, 20, frame_);
    WriteField(buffer, 24, bubble_);
    buffer[28] = wrap_;
    buffer[29] = IsVisible() ? 1 : 0;
    return kBlockSize;
}
