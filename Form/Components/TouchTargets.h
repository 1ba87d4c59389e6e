// The controls of a form that take pen input, top-most first.
#pragma once

#include "Cell/UIEventRecord.h"
#include "Cell/UIObject.h"
#include "Form/Components/DirtyArea.h"

class TouchTargets : public UIObject {
public:
    ~TouchTargets() override {}
    virtual void Add(UIComponent* control);
    virtual void Remove(UIComponent* control);
    virtual bool Contains(UIComponent* control) const;
    // Pen down captures the first visible target under the point; other pen
    // events go to the captured control (a pen up ends the capture). 1 when no
    // control took the event.
    virtual int HandlePen(int32_t x, int32_t y, const UIEventRecord& record);
    // Id of the first visible target whose rectangle holds the point (right
    // and bottom edges outside), which gets the event; -1 when none.
    virtual int32_t HitTest(int32_t x, int32_t y, uint32_t* state, const UIEventRecord& record);
    virtual void SetCapture(UIComponent* control) { captured_ = control; }

    UIComponent* GetCapture() const { return captured_; }
    // The first visible target whose rectangle holds the point; null when none.
    UIComponent* TargetAt(int32_t x, int32_t y) const { return At(x, y); }
    size_t GetCount() const { return targets_.size(); }

private:
    UIComponent* At(int32_t x, int32_t y) const;

    ComponentList targets_;
    UIComponent* captured_ = nullptr;
};
