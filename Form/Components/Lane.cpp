/*
 * Draws a strip of lane cells with direction arrows. Screens fill it with ClearLanes, AddLane and
 * SetValue; Draw then measures the frame pictures, works out how many cells fit, aligns the strip
 * and draws it from left to right, with DrawArrows laying the arrows over each cell. Pictures are
 * found in two steps, from a value list to an image index and from there to the image. The lane
 * codes and the mask are live data and are not part of the attribute block.
 */
#include "Form/Components/Lane.h"

#include "Cell/UICheck.h"
#include "Form/ResourceManager.h"

namespace {

// The index of a bit here is also the position of its picture in the arrow value lists, so the
// order must match those lists.
constexpr uint16_t kArrowBitTable[Lane::kArrowBits] = {0x1,   0x10,  0x20,  0x40,   0x80,  0x100,
                                                      0x200, 0x400, 0x800, 0x1000, 0x2000};
// The same bits as an index of -1, so an unset list and an unset entry look alike to callers.
constexpr uint32_t kNone = 0xFFFFFFFFu;

// Value `position` of the value list at `index`; kNone when there is none.
uint32_t ListValue(int32_t index, int position) {
    if (index == -1) return kNone;
    ValueListResource* list = ResourceManager::GetInstance().GetRecord72(index);
    return list ? list->GetAt(position) : kNone;
}

}  // namespace

uint16_t Lane::ArrowBit(int position) {
    return position >= 0 && position < kArrowBits ? kArrowBitTable[position] : 0;
}

// The first bit of a pair stays and the second is exchanged: 0xA0 becomes 0x1020, and 0xA00
// becomes 0x2200. At most one pair is rewritten, the first one tested.
uint16_t Lane::Rewrite(uint16_t code) {
    if ((code & 0x20) && (code & 0x80)) return static_cast<uint16_t>((code & ~0x80) | 0x1000);
    if ((code & 0x200) && (code & 0x800)) return static_cast<uint16_t>((code & ~0x800) | 0x2000);
    return code;
}

// The recommended mask stays as it is; SetValue replaces it.
void Lane::ClearLanes() {
    for (uint16_t& c : codes_) c = 0;
    count_ = 0;
}

void Lane::AddLane(uint16_t code) {
    if (count_ < 0 || count_ >= kMaxLanes) return;
    // The code is stored rewritten, so GetLaneCode may return other bits than were added.
    codes_[count_++] = Rewrite(code);
}

int Lane::Setup(int16_t x, int16_t y, int16_t width, int16_t height, uint8_t visible) {
    SetRelLeft(x);
    SetRelTop(y);
    SetRelWidth(width);
    SetRelHeight(height);
    SetVisibleFlag(visible);
    return 0;
}

void Lane::DrawArrows(GFX_Context* context, int lane, int32_t x, int32_t y, int32_t width,
                      int32_t height) {
    // Draw shows at least two cells, even with fewer lanes stored; such a cell keeps its frame and
    // gets no arrows.
    if (lane < 0 || lane >= count_) return;
    const uint16_t code = codes_[lane];
    // A mask of 0xA000 recommends lanes 0 and 2. The lane is below 16 here, so the shift stays
    // within 0 to 15.
    const bool recommended = (mask_ >> (15 - lane) & 1) != 0;
    const int32_t list = recommended ? recommended_ : arrows_;
    ResourceManager& rm = ResourceManager::GetInstance();
    for (int j = 0; j < kArrowBits; ++j) {
        if (!(code & kArrowBitTable[j])) continue;
        const uint32_t picture = ListValue(list, j);
        if (picture == kNone) continue;
        ImageResource* image = rm.GetImage(static_cast<int32_t>(picture));
        if (!image) continue;
        image->Draw(context,
                    ResourceRect{static_cast<int16_t>(x), static_cast<int16_t>(y),
                                 static_cast<int16_t>(width), static_cast<int16_t>(height)},
                    arrowMode_, arrowAlpha_, 0);
    }
}

void Lane::Draw(GFX_Context* context) {
    if (!IsVisible()) return;
    const uint32_t left = ListValue(frames_, 0), middle = ListValue(frames_, 1),
                   right = ListValue(frames_, 2);
    if (left == kNone || middle == kNone || right == kNone) return;
    ResourceManager& rm = ResourceManager::GetInstance();
    // The image objects are shared cursors: each size is read before the next selection.
    ImageResource* image = rm.GetImage(static_cast<int32_t>(left));
    if (!image) return;
    const int32_t lw = image->GetWidth();
    TextAlignResource* found = rm.GetTextAlign(align_);
    if (!found) return;
    TextAlignResource align;
    align.Select(found->GetRecord());
    image = rm.GetImage(static_cast<int32_t>(middle));
    if (!image) return;
    const int32_t mw = image->GetWidth(), mh = image->GetHeight();
    image = rm.GetImage(static_cast<int32_t>(right));
    if (!image) return;
    const int32_t rw = image->GetWidth(), rh = image->GetHeight();
    int32_t aw = 0, ah = 0;
    // The first arrow picture gives the size for all arrows; without it the size stays 0 by 0.
    const uint32_t firstArrow = ListValue(arrows_, 0);
    if (firstArrow != kNone) {
        if (ImageResource* arrow = rm.GetImage(static_cast<int32_t>(firstArrow))) {
            aw = arrow->GetWidth();
            ah = arrow->GetHeight();
        }
    }
    const int32_t w = GetWidth();
    if (lw + rw > w || maxLanes_ < 2) return;
    int32_t n = 2, total = lw + rw;
    const int32_t limit = maxLanes_ < count_ ? maxLanes_ : count_;
    // Starts with the two ends and adds middle cells while lanes and width allow. With ends of 30,
    // cells of 20 and a width of 100, the total goes 60, 80, 100 and n ends at 4, if the limit is
    // that high.
    while (n + 1 <= limit && total + mw <= w) {
        ++n;
        total += mw;
    }
    const int32_t x0 = align.AlignX(GetLeft(), w, total), y = GetTop();
    const int32_t arrowY = y + (mh - ah) / 2;
    // Centres an arrow in its cell. The outer lanes use the part of an end piece next to the
    // middle, as wide as a middle cell. With x0 0, lw 30, mw 20 and aw 10, lane 0 starts at 15 and
    // lane 1 at 35, inside the cell from 30 to 50.
    auto arrowX = [&](int lane) { return x0 + lw - mw + (mw - aw) / 2 + lane * mw; };

    image = rm.GetImage(static_cast<int32_t>(left));
    if (!image) return;
    const int32_t lh = image->GetHeight();
    image->Draw(context, ResourceRect{static_cast<int16_t>(x0), static_cast<int16_t>(y),
                                      static_cast<int16_t>(lw), static_cast<int16_t>(lh)},
                GetDrawMode(), GetAlpha(), 0);
    DrawArrows(context, 0, arrowX(0), arrowY, aw, ah);
    int32_t at = x0 + lw;
    for (int lane = 1; lane <= n - 2; ++lane, at += mw) {
        // Selected anew for each cell, because DrawArrows has moved on to other images. With two
        // cells the loop does not run and the right end follows the left one directly.
        image = rm.GetImage(static_cast<int32_t>(middle));
        if (!image) return;
        image->Draw(context, ResourceRect{static_cast<int16_t>(at), static_cast<int16_t>(y),
                                          static_cast<int16_t>(mw), static_cast<int16_t>(mh)},
                    GetDrawMode(), GetAlpha(), 0);
        DrawArrows(context, lane, arrowX(lane), arrowY, aw, ah);
    }
    image = rm.GetImage(static_cast<int32_t>(right));
    if (!image) return;
    image->Draw(context, ResourceRect{static_cast<int16_t>(at), static_cast<int16_t>(y),
                                      static_cast<int16_t>(rw), static_cast<int16_t>(rh)},
                GetDrawMode(), GetAlpha(), 0);
    DrawArrows(context, n - 1, arrowX(n - 1), arrowY, aw, ah);
}

int Lane::LoadAttributes(const uint8_t* data, uint32_t size) {
    // A block that LoadRect does not accept leaves the lane's own fields unchanged and gives 0.
    if (!LoadRect(data, size, 32)) return 0;
    arrows_ = ReadField<int32_t>(data, 8);
    recommended_ = ReadField<int32_t>(data, 12);
    frames_ = ReadField<int32_t>(data, 16);
    align_ = ReadField<int32_t>(data, 20);
    arrowMode_ = ReadField<uint32_t>(data, 24);
    maxLanes_ = static_cast<int16_t>(ReadField<uint16_t>(data, 28));
    arrowAlpha_ = data[30];
    SetVisibleFlag(data[31]);
    return 1;
}

uint32_t Lane::SaveAttributes(uint8_t* buffer) {
    if (buffer) {
        __builtin_memset(buffer, 0, 32);
        SaveRect(buffer);
        WriteField(buffer, 8, arrows_);
        WriteField(buffer, 12, recommended_);
        WriteField(buffer, 16, frames_);
        WriteField(buffer, 20, align_);
        WriteField(buffer, 24, arrowMode_);
        WriteField(buffer, 28, static_cast<uint16_t>(maxLanes_));
        buffer[30] = arrowAlpha_;
        buffer[31] = IsVisible() ? 1 : 0;
    }
    return 32;
}
