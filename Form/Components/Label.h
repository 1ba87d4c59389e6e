// Type 1: a text in one style and alignment over an optional background.
#pragma once

#include "Cell/UIString.h"
#include "Form/Components/UIComponent.h"
#include "platform/vkl/VKL.h"

// The text is the only attribute behind the lock. Style, alignment and background are resource
// indices, -1 until set, and the inline setters hand the field to Change together with the redraw
// mode.
class Label : public UIComponent {
public:
    Label() {}
    Label(uint32_t id, uint32_t order, UIComponent* parent, uint32_t state, uint32_t drawMode,
          uint8_t alpha)
        : UIComponent(id, order, parent, state, drawMode, alpha) {}
    ~Label() override {}

    void Draw(GFX_Context* context) override;
    uint32_t GetType() const override { return 1; }
    Label* AsLabel() override { return this; }
    int LoadAttributes(const uint8_t* data, uint32_t size) override;
    uint32_t SaveAttributes(uint8_t* buffer) override;

    int SetText(UIString text, int redrawMode);
    UIString GetText();
    int Setup(int16_t left, int16_t top, int16_t width, int16_t height, const UIString& text,
              int32_t style, int32_t align, int32_t background, uint8_t visible);
    // Text style index (the settings screens switch it), invalidating when it changed.
    int SetTextStyle(int32_t style, int redrawMode) { return Change(textStyle_, style, redrawMode); }
    int32_t GetTextStyle() const { return textStyle_; }
    // Background image (-1 none), invalidating when it changed.
    int SetBackground(int32_t image, int redrawMode) { return Change(background_, image, redrawMode); }
    int32_t GetBackground() const { return background_; }
    // Does not invalidate, so the change shows at the next draw. Setup turns the clip off again.
    void SetClip(uint8_t clip) { clip_ = clip ? 1 : 0; }
    int32_t GetAlign() const { return align_; }
    uint8_t GetWrap() const { return wrap_; }

private:
    // Guards text_. Take it for each access and give it up before Invalidate, as SetText does.
    VKL_Thread_Mutex lock_;
    uint8_t clip_ = 0;
    // Comes from byte 20 of the attribute block; Setup leaves it as it is.
    uint8_t wrap_ = 0;
    UIString text_;
    int32_t textStyle_ = -1;
    int32_t align_ = -1;
    int32_t background_ = -1;
};
