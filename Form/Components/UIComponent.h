// Base of every control on a form: its place (relative and absolute
// rectangles), state, visibility, drawing mode and alpha, its drawing order,
// the dirty-rectangle bookkeeping of the redraw machinery, and the operations
// that forms, the form manager and the screens call.
//
// State: 2 enabled (takes touches and notifies its form), 1 lets a touch
// through to the forms below, 0 swallows it. Order 0xFFFF: neither drawn as a
// child nor hit-tested. Redraw modes: 0 nothing, 1 the dirty rectangles, 2 all.
#pragma once

#include <cstdint>

#include "Cell/UIEventRecord.h"
#include "Cell/UIObject.h"
#include "Cell/UIString.h"
#include "Form/Components/DirtyArea.h"
#include "platform/gfx/GFX.h"
#include "platform/vkl/VKL.h"

class BirdViewPanel;
class BmpImage;
class Button;
class EditBox;
class HandwritingPad;
class ImageBox;
class Label;
class Lane;
class MultiTextButton;
class PicturePanel;
class PlainComponent;
class ScrollBar;
class SkyPlot;
class TouchTargets;

class UIComponent : public UIObject {
public:
    enum : uint32_t { kNoOrder = 0xFFFF };

    UIComponent();   // id -1, order 0xFFFF, alpha 0xFF, no parent
    UIComponent(uint32_t id, uint32_t order, UIComponent* parent, uint32_t state,
                uint32_t drawMode, uint8_t alpha);
    ~UIComponent() override;
    UIComponent(const UIComponent&) = delete;
    UIComponent& operator=(const UIComponent&) = delete;

    virtual int HandleEvent(const UIEventRecord& record);
    virtual uint32_t GetID() const { return id_; }
    virtual uint32_t GetOrder() const { return order_ & 0xFFFF; }
    virtual TouchTargets* GetTouchTargets();
    virtual int SetVisible(uint8_t value, int redrawMode);
    virtual int SetDrawMode(uint32_t value, int redrawMode);
    virtual int SetAlpha(uint8_t value, int redrawMode);
    virtual int SetPressable(uint8_t value, int redrawMode);
    virtual int SetHighlighted(uint8_t value, int redrawMode);
    virtual int SetSelected(uint8_t value, int redrawMode);
    virtual int SetPressed(uint8_t value, int redrawMode);
    virtual int AddChild(UIComponent* child);
    virtual int RemoveChild(UIComponent* child);
    virtual void Draw(GFX_Context* context);
    // True when Draw sets every pixel of the control's rectangle whatever lay there: what
    // was drawn under it in the same update need not be drawn.
    virtual bool ReplacesItsRect() { return false; }
    virtual int AcceptsEvent(const UIEventRecord& record);
    // The attribute block of the form file, `size` bytes.
    virtual int Load(const uint8_t* data, uint32_t size);
    // Writes the attribute block when `buffer` is not null; its size either way.
    virtual uint32_t Save(uint8_t* buffer);
    virtual uint32_t GetType() const = 0;
    virtual Button* AsButton() { return nullptr; }
    virtual Label* AsLabel() { return nullptr; }
    virtual ImageBox* AsImageBox() { return nullptr; }
    virtual PlainComponent* AsPlainComponent() { return nullptr; }
    virtual ScrollBar* AsScrollBar() { return nullptr; }
    virtual HandwritingPad* AsHandwritingPad() { return nullptr; }
    virtual EditBox* AsEditBox() { return nullptr; }
    virtual Lane* AsLane() { return nullptr; }
    virtual SkyPlot* AsSkyPlot() { return nullptr; }
    virtual BmpImage* AsBmpImage() { return nullptr; }
    virtual MultiTextButton* AsMultiTextButton() { return nullptr; }
    virtual PicturePanel* AsPicturePanel() { return nullptr; }
    virtual BirdViewPanel* AsBirdViewPanel() { return nullptr; }
    virtual void OnChildChanged(UIComponent* child, uint32_t value);
    virtual void NotifyParent(uint32_t value);
    virtual UIRectList& GetDirtyList() { return dirty_; }
    virtual void AddDirtyRect(const UIRect& rect, bool propagate);
    virtual void UpdateAbsoluteRect();
    virtual int RegisterTouch();
    virtual int UnregisterTouch();
    virtual void OnRedraw(uint32_t value);   // the redraw hook
    virtual void SetRedrawMode(uint32_t mode);
    virtual void TakeRedraw(DrawList& drawList, DrawList& otherList);
    virtual void CollectOverlapping(ComponentList& list, const UIRect& rect, uint32_t minOrder);
    virtual int LoadAttributes(const uint8_t* data, uint32_t size);
    virtual uint32_t SaveAttributes(uint8_t* buffer);
    // An event of a child with state 2 (containers; nothing for the others).
    virtual void OnChildNotify(uint32_t id, const UIEventRecord& record) {
        (void)id;
        (void)record;
    }
    // The pressable flag of the types the hit test presses (1 for the others).
    virtual uint8_t IsPressable() const { return 1; }

    // Absolute rectangle: surface coordinates, cut to every ancestor.
    int16_t GetLeft() const { return absLeft_; }
    int16_t GetTop() const { return absTop_; }
    int16_t GetWidth() const { return absWidth_; }
    int16_t GetHeight() const { return absHeight_; }
    UIRect GetAbsoluteRect() const {
        return UIRect{absLeft_, absTop_, static_cast<int16_t>(absLeft_ + absWidth_),
                      static_cast<int16_t>(absTop_ + absHeight_)};
    }
    // Rectangle relative to the parent.
    int16_t GetRelLeft() const { return relLeft_; }
    int16_t GetRelTop() const { return relTop_; }
    int16_t GetRelWidth() const { return relWidth_; }
    int16_t GetRelHeight() const { return relHeight_; }
    void SetRelLeft(int16_t value);
    void SetRelTop(int16_t value);
    void SetRelWidth(int16_t value);
    void SetRelHeight(int16_t value);

    bool IsVisible() const { return visible_ != 0; }
    uint32_t GetState() const { return state_; }
    void SetState(uint32_t state) { state_ = state; }
    uint32_t GetDrawMode() const { return drawMode_; }
    uint8_t GetAlpha() const { return alpha_; }
    uint32_t GetRedrawMode() const { return redrawMode_; }
    uint32_t GetRedrawArgument() const { return redrawArg_; }
    void SetRedrawArgument(uint32_t value) { redrawArg_ = value; }
    UIComponent* GetParent() const { return parent_; }
    UIComponent* GetRoot();
    void Attach(uint32_t id, uint32_t order, UIComponent* parent);
    void NotifyParentEvent(const UIEventRecord& record);
    void Invalidate(int mode, uint32_t redrawArgument = 0);

protected:
    // The rectangle all attribute blocks start with; false (and the assertion
    // hook) when the block is null or shorter than `need`.
    bool LoadRect(const uint8_t* data, uint32_t size, uint32_t need);
    void SaveRect(uint8_t* buffer) const;
    // The text at `at` of a block of `size` bytes: up to its 0 or the block's end.
    static void LoadText(const uint8_t* data, uint32_t at, uint32_t size, UIPlainText& into);
    // The same into a control's text, stored under the lock its draws read it under.
    static void LoadText(const uint8_t* data, uint32_t at, uint32_t size, VKL_Thread_Mutex& lock, UIString& into);
    // Size of a block whose text at `at` ends in a 0, padded to 4 bytes.
    static uint32_t TextBlockSize(uint32_t at, size_t length) {
        return static_cast<uint32_t>((at + length + 1 + 3) / 4 * 4);
    }
    void SetVisibleFlag(uint8_t value) { visible_ = value ? 1 : 0; }
    // Adds `a` (surface coordinates, inside the control) to the dirty list as it stands,
    // without widening: what it covers leaves the list, what covers it keeps it out.
    void KeepDirtyRect(const UIRect& a);
    // Stores `field = value` and invalidates when it changed.
    template <typename T>
    int Change(T& field, T value, int redrawMode) {
        if (field != value) {
            field = value;
            Invalidate(redrawMode);
        }
        return 0;
    }

private:
    friend class Container;
    void SetRect(int16_t left, int16_t top, int16_t width, int16_t height);

    uint8_t visible_ = 0;
    uint32_t state_ = 2;
    int16_t absTop_ = 0, absLeft_ = 0, absWidth_ = 0, absHeight_ = 0;
    UIComponent* parent_ = nullptr;
    int16_t relTop_ = 0, relLeft_ = 0, relWidth_ = 0, relHeight_ = 0;
    UIRectList dirty_;
    uint32_t drawMode_ = 0;
    uint8_t alpha_ = 0xFF;
    uint32_t redrawArg_ = 2;
    uint32_t redrawMode_ = 0;
    uint32_t id_ = 0xFFFFFFFFu;
    uint32_t order_ = kNoOrder;
};

// Little-endian field access of attribute blocks.
template <typename T>
inline T ReadField(const uint8_t* data, uint32_t offset) {
    T value;
    __builtin_memcpy(&value, data + offset, sizeof(T));
    return value;
}
template <typename T>
inline void WriteField(uint8_t* data, uint32_t offset, T value) {
    __builtin_memcpy(data + offset, &value, sizeof(T));
}
