// Type 9: the list-row button. A background, an optional symbol icon of the
// map's symbol service, an optional picture and up to four multi-line texts,
// each aligned on its own, with styles and pictures chosen by the visual state:
//   6 not pressable; 3 pressed and selected; 1 pressed; 5 highlighted and
//   selected; 4 highlighted; 2 selected; 0 none of them.
// In state 0 the first text shows the key text (the search key) in the
// highlight style: the whole key where it occurs, else each of its characters.
#pragma once

#include "Cell/UIString.h"
#include "Form/Components/UIComponent.h"
#include "platform/vkl/VKL.h"

class TextAlignResource;
class TextStyleResource;

class MultiTextButton : public UIComponent {
public:
    MultiTextButton() {}
    MultiTextButton(uint32_t id, uint32_t order, UIComponent* parent, uint32_t state, uint32_t drawMode,
                    uint8_t alpha)
        : UIComponent(id, order, parent, state, drawMode, alpha) {}
    ~MultiTextButton() override {}

    int SetPressable(uint8_t value, int redrawMode) override { return Change(pressable_, value, redrawMode); }
    int SetHighlighted(uint8_t value, int redrawMode) override { return Change(highlighted_, value, redrawMode); }
    int SetSelected(uint8_t value, int redrawMode) override { return Change(selected_, value, redrawMode); }
    int SetPressed(uint8_t value, int redrawMode) override { return Change(pressed_, value, redrawMode); }
    void Draw(GFX_Context* context) override;
    uint32_t GetType() const override { return 9; }
    MultiTextButton* AsMultiTextButton() override { return this; }
    int LoadAttributes(const uint8_t* data, uint32_t size) override;
    uint32_t SaveAttributes(uint8_t* buffer) override;
    uint8_t IsPressable() const override { return pressable_ == 1 ? 1 : 0; }
    // The picture's drawing mode and alpha.
    virtual int SetImageMode(uint32_t value, int redrawMode) { return Change(pictureMode_, value, redrawMode); }
    virtual int SetImageAlpha(uint8_t value, int redrawMode) { return Change(pictureAlpha_, value, redrawMode); }

    int SetText1(UIString text, int redrawMode) { return SetText(0, text, redrawMode); }
    int SetText2(UIString text, int redrawMode) { return SetText(1, text, redrawMode); }
    int SetText3(UIString text, int redrawMode) { return SetText(2, text, redrawMode); }
    int SetText4(UIString text, int redrawMode) { return SetText(3, text, redrawMode); }
    // The key text: neither locked nor redrawn; the next drawing shows it.
    void SetText5(UIString text) { key_ = text; }
    UIString GetText1();
    UIString GetText2();
    UIString GetText3();
    UIString GetText4();
    int SetHighlightStyle(int32_t index);
    int SetImageSet(int32_t index, int redrawMode) { return Change(pictureList_, index, redrawMode); }
    int32_t GetImageSet() const { return pictureList_; }
    // The base picture: a value list of background images by visual state (-1 none).
    int SetBackgrounds(int32_t list, int redrawMode) { return Change(backgrounds_, list, redrawMode); }
    int32_t GetBackgrounds() const { return backgrounds_; }
    // A symbol-service icon (0 none); drawn at the next redraw.
    int SetSymbolIcon(uint32_t icon);
    // Fields that screens write directly, then redraw the button.
    void SetPicture(int32_t index) { picture_ = index; }
    int32_t GetPicture() const { return picture_; }
    void SetTextStyles(int text, int32_t list);   // text 0 to 3
    int32_t GetTextStyles(int text) const;
    int32_t GetTextAlign(int text) const;   // text 0 to 3; -1: the text is not drawn

    int VisualState() const;
    uint8_t IsPressed() const { return pressed_; }
    uint8_t IsSelected() const { return selected_; }
    uint8_t IsHighlighted() const { return highlighted_; }

private:
    enum { kTexts = 4 };
    struct TextSlot {
        UIString text;
        int32_t align = -1;
        int32_t styles = -1;   // value list of text styles by state
    };
    int SetText(int slot, const UIString& text, int redrawMode);
    void DrawPicture(GFX_Context* context, int state);
    void DrawSymbol(GFX_Context* context);
    void DrawText(GFX_Context* context, int state, int slot);
    void MarkKey(GFX_Context* context, const TextStyleResource& style, const TextStyleResource& marked,
                 const UIPlainText& shown, const UIPlainText& whole, const UIPlainText& key, int32_t x, int32_t y);

    TextSlot texts_[kTexts];
    int32_t highlightStyle_ = 0;
    uint32_t symbol_ = 0;
    int16_t symbolWidth_ = 0, symbolHeight_ = 0;
    int32_t symbolAlign_ = -1;
    int32_t picture_ = -1;
    int32_t pictureList_ = -1;
    int32_t pictureAlign_ = -1;
    uint32_t pictureMode_ = 0;
    uint8_t pictureAlpha_ = 0xFF;
    int32_t backgrounds_ = -1;
    uint8_t pressable_ = 1, highlighted_ = 0, selected_ = 0, pressed_ = 0;
    uint8_t fifth_ = 0;
    UIString key_;
    VKL_Thread_Mutex lock_;
};
