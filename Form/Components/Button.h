// Type 0: the pressable control. Background, icon and text style are chosen
// by the visual state from value lists of the skin:
//   6 not pressable; 3 pressed and selected; 1 pressed; 5 highlighted and
//   selected; 4 highlighted; 2 selected; 0 none of them.
#pragma once

#include "Cell/UIString.h"
#include "Form/Components/ControlPicture.h"
#include "Form/Components/UIComponent.h"
#include "platform/vkl/VKL.h"

class Button : public UIComponent {
public:
    Button() {}
    Button(uint32_t id, uint32_t order, UIComponent* parent, uint32_t state, uint32_t drawMode,
           uint8_t alpha)
        : UIComponent(id, order, parent, state, drawMode, alpha) {}
    ~Button() override {}

    int SetPressable(uint8_t value, int redrawMode) override;
    int SetHighlighted(uint8_t value, int redrawMode) override;
    int SetSelected(uint8_t value, int redrawMode) override;
    int SetPressed(uint8_t value, int redrawMode) override;
    void Draw(GFX_Context* context) override;
    uint32_t GetType() const override { return 0; }
    Button* AsButton() override { return this; }
    int LoadAttributes(const uint8_t* data, uint32_t size) override;
    uint32_t SaveAttributes(uint8_t* buffer) override;
    uint8_t IsPressable() const override { return pressable_; }
    virtual int SetIconMode(uint32_t value, int redrawMode);
    virtual int SetIconAlpha(uint8_t value, int redrawMode);

    int SetText(UIString text, int redrawMode);
    UIString GetText();
    int SetSecondText(const UIString& text, int redrawMode);   // a further line under the text
    UIString GetSecondText() const { return secondText_; }
    int SetHighlightText(const UIString& text, int redrawMode);
    // Text style value list (-1 none); the screen invalidates when it changes it.
    void SetTextStyles(int32_t list) { textStyles_ = list; }
    // Alignment record of the text (-1 the default), invalidating when it changed.
    int SetTextAlign(int32_t align, int redrawMode) { return Change(textAlign_, align, redrawMode); }
    int32_t GetTextAlign() const { return textAlign_; }
    int32_t GetTextStyles() const { return textStyles_; }
    uint8_t GetWrap() const { return wrap_; }   // the text wraps at the width instead of being cut
    // Icon value list (-1 none).
    int SetIcon(int32_t iconList, int redrawMode);
    int32_t GetIcon() const { return iconList_; }
    // A ".bmp" picture drawn in the icon's place; an empty path removes it.
    int SetImageFile(const UIString& path, int redrawMode);

    int VisualState() const;
    uint8_t IsPressed() const { return pressed_; }
    uint8_t IsSelected() const { return selected_; }
    uint8_t IsHighlighted() const { return highlighted_; }

private:
    void DrawIcon(GFX_Context* context, int state);
    void DrawText(GFX_Context* context, int state);

    UIString text_;
    int32_t textAlign_ = -1;
    uint8_t wrap_ = 0;
    int32_t textStyles_ = -1;
    int32_t highlightStyle_ = 0;
    int16_t backgroundExtra_ = 0;
    UIString picturePath_;
    ControlPicture picture_;
    int32_t iconList_ = -1;
    int32_t iconAlign_ = -1;
    uint32_t iconMode_ = 0;
    uint8_t iconAlpha_ = 0xFF;
    int16_t iconExtra_ = 0;
    int32_t backgrounds_ = -1;
    uint8_t pressable_ = 1, highlighted_ = 0, selected_ = 0, pressed_ = 0;
    uint8_t spare_ = 0;
    UIString highlight_;
    UIString secondText_;
    VKL_Thread_Mutex lock_;
};
