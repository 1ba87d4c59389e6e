// The controls that the forms' draw passes collected, waiting for the screen
// update's completion callback to draw them, and the areas that no longer
// belong to any control (a hidden form, a hidden control) to be cleared to
// transparent before. One list for all forms; its mutex is held only while
// entries go in or out, never while drawing.
#pragma once

#include "Cell/UIObject.h"
#include "Form/Components/DirtyArea.h"
#include "platform/gfx/GFX.h"
#include "platform/vkl/VKL.h"

class PendingDrawList : public UIObject {
public:
    ~PendingDrawList() override {}
    virtual void Append(DrawList& entries);
    virtual void AddClear(const UIRect& rect);
    // Drops everything waiting and clears `whole`: for a pass that draws every shown
    // form anew over the cleared surface.
    void Restart(const UIRect& whole);
    // Lets go of everything waiting, storage included: for the forms' release, after which
    // nothing draws and the allocator the lists live on goes.
    void Drop();
    // Clears the areas, then draws every entry clipped to each of its
    // rectangles; the context's clip is restored after.
    virtual void DrawAll(GFX_Context* context);
    bool Empty();

private:
    VKL_Thread_Mutex mutex_;
    DrawList entries_;
    UIRectList clears_;
};
