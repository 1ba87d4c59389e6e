// Type 5: the one-line text field of the keyboard screens. Shows the text
// typed so far (or the hint while it is empty), a caret picture before the
// byte at the caret position, and places the caret where the driver touches
// the text. Texts are GBK; the caret never stands inside a two-byte character.
#pragma once

#include "Cell/UIString.h"
#include "Form/Components/UIComponent.h"
#include "platform/vkl/VKL.h"

class EditBox : public UIComponent {
public:
    enum { kCaretWalkLimit = 40 };

    EditBox() {}
    EditBox(uint32_t id, uint32_t order, UIComponent* parent, uint32_t state, uint32_t drawMode,
            uint8_t alpha)
        : UIComponent(id, order, parent, state, drawMode, alpha) {}
    ~EditBox() override {}

    void Draw(GFX_Context* context) override;
    int AcceptsEvent(const UIEventRecord&) override { return 0; }
    uint32_t GetType() const override { return 5; }
    EditBox* AsEditBox() override { return this; }
    int LoadAttributes(const uint8_t* data, uint32_t size) override;
    uint32_t SaveAttributes(uint8_t* buffer) override;

    // Stores the text and invalidates, also when it is unchanged; the caret stays.
    int SetText(UIString text, int redrawMode);
    UIString GetText();
    void SetHintText(UIString text);
    UIString GetHintText();
    int ShowCaret(uint8_t show, int redrawMode);
    uint8_t IsCaretShown() const { return caretShown_; }
    // The caret at the character boundary nearest to a touch at screen x.
    void SetCaretFromPoint(int32_t x);
    int SetCaretPos(uint32_t position, int redrawMode);
    uint32_t GetCaretPos() const { return caretPos_; }
    int SetTextStyle(int32_t style, int redrawMode) { return Change(textStyle_, style, redrawMode); }
    int32_t GetTextStyle() const { return textStyle_; }

private:
    uint8_t caretShown_ = 1;
    UIString text_;
    UIString hint_;
    int32_t textStyle_ = -1;
    int32_t align_ = -1;
    int32_t overflowAlign_ = -1;
    int32_t background_ = -1;
    uint32_t caretPos_ = 0;
    int16_t caretWidth_ = 0;
    int16_t caretHeight_ = 0;
    int32_t caret_ = -1;
    VKL_Thread_Mutex lock_;
};
