// Type 11: a picture fitted to the control with invisible text items laid
// over it. A selected item gets a 2-pixel frame and a speech bubble next to it:
// an arrow image on the item's side and a stretchable bubble image holding
// the item's text, cut to the bubble or wrapped over several lines.
//
// Item rectangles, the frame, the arrow and the bubble are in the coordinates
// of the panel's parent; the picture is drawn at the control's absolute place.
// The two agree on forms at the screen's origin, where panels are used.
#pragma once

#include <vector>

#include "Cell/UIString.h"
#include "Form/Components/PanelPicture.h"
#include "Form/Components/UIComponent.h"
#include "Form/Resources/Resource.h"
#include "platform/vkl/VKL.h"

// One text item: its rectangle, where its bubble goes (0 right, 1 below,
// 2 left, 3 above) and its text.
struct PictureText {
    int16_t x = 0, y = 0, width = 0, height = 0;
    int16_t placement = 0;
    UIString text;
};

class TextStyleResource;

class PicturePanel : public UIComponent {
public:
    enum { kRight = 0, kBelow = 1, kLeft = 2, kAbove = 3 };

    PicturePanel() {}
    PicturePanel(uint32_t id, uint32_t order, UIComponent* parent, uint32_t state, uint32_t drawMode,
                 uint8_t alpha)
        : UIComponent(id, order, parent, state, drawMode, alpha) {}
    ~PicturePanel() override {}

    void Draw(GFX_Context* context) override;
    uint32_t GetType() const override { return 11; }
    PicturePanel* AsPicturePanel() override { return this; }
    int LoadAttributes(const uint8_t* data, uint32_t size) override;
    uint32_t SaveAttributes(uint8_t* buffer) override;

    // x and y are offsets within the panel.
    void AppendText(int16_t x, int16_t y, int16_t width, int16_t height, int16_t placement, UIString text);
    // Every item gone and nothing selected; a shown bubble is redrawn away.
    void ClearTexts();
    std::vector<PictureText>& GetTexts() { return items_; }
    // Selects the first item holding (x, y) strictly inside; none when no item
    // does. A changed selection redraws. The selected item, -1 for none.
    int32_t HitText(int16_t x, int16_t y, int redrawMode);
    int32_t GetSelectedText() const { return selected_; }
    void SetSelectedText(int32_t index) { selected_ = index; }
    // A ".bmp" file fitted to the control; the current path does nothing, and a
    // file that does not load leaves the picture as it was.
    int SetImageFile(const UIString& path, int redrawMode);
    const UIString& GetImageFile() const { return path_; }   // "" until a picture loaded
    // No picture at all (a page without one must not show the last page's).
    void ClearImage(int redrawMode);
    // Raw pixels fitted to the control; null pixels do nothing.
    int SetImage(int32_t width, int32_t height, uint32_t bitsPerPixel, const void* pixels, int redrawMode);
    int SetArrowList(int32_t index, int redrawMode) { return Change(arrows_, index, redrawMode); }
    void Setup(int16_t x, int16_t y, int16_t width, int16_t height, int32_t textStyle, int32_t alignment,
               int32_t frame, int32_t bubble, int32_t arrowList, uint8_t visible);
    void SetWrap(uint8_t value) { wrap_ = value ? 1 : 0; }

    // The bubble's text laid out for `width` pixels: every line cut with "..",
    // or wrapped (`lines` counts the lines either way; 0 for no text).
    static UIPlainText LayoutText(const TextStyleResource& style, const UIPlainText& text, int32_t width, bool wrap,
                             int32_t* lines);

private:
    struct Box {
        int32_t x, y, width, height;
        ResourceRect Rect() const {
            return ResourceRect{static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(width),
                                static_cast<int16_t>(height)};
        }
    };
    Box PlaceArrow(const PictureText& item, int32_t arrow, int32_t* image);
    Box PlaceBubble(const PictureText& item, const Box& arrow, int32_t width, int32_t height) const;

    std::vector<PictureText> items_;
    UIString path_;
    PanelPicture picture_;
    VKL_Thread_Mutex lock_;
    uint8_t wrap_ = 0;
    int32_t textStyle_ = -1;
    int32_t align_ = -1;
    int32_t frame_ = -1;
    int32_t bubble_ = -1;
    int32_t arrows_ = -1;
    int32_t selected_ = -1;
};
