// One form of the skin's form file: creates its controls from its record,
// finds them by id, keeps its touch targets and, at a screen update, hands the
// controls to draw to the shared pending-draw list.
#pragma once

#include <deque>
#include <map>

#include "Form/Components/Container.h"

class Cell;
class PendingDrawList;
class TouchTargets;

class Form : public Container {
public:
    static constexpr uint32_t kType = 0x80000000u;

    Form(uint32_t index, PendingDrawList* pending);
    ~Form() override;

    TouchTargets* GetTouchTargets() override;
    // The record from its form id on, `size` bytes.
    int Load(const uint8_t* record, uint32_t size) override;
    uint32_t Save(uint8_t* buffer) override;
    uint32_t GetType() const override { return kType; }
    int LoadAttributes(const uint8_t* data, uint32_t size) override;
    uint32_t SaveAttributes(uint8_t* buffer) override;
    UIComponent* FindChild(uint32_t id) override;
    // The form's own list keeps every area as it came: the screen update takes the areas
    // of all forms apart itself, and a control is drawn whole by its own widening. Widening
    // the form's list would redraw the whole form for two areas that touch.
    void AddDirtyRect(const UIRect& rect, bool propagate) override;
    virtual UIComponent* CreateComponent(uint32_t type, uint32_t id, uint32_t order, uint32_t state,
                                         uint32_t drawMode, uint8_t alpha);

    // Draw pass: the controls with a redraw mode go to the pending list. The
    // form's own dirty rectangles are first given to every control under them,
    // so that whatever is drawn there is drawn whole.
    void DrawPass();
    // Draws the shared pending list into the update's context.
    void DrawPending(GFX_Context* context);

    const std::vector<uint32_t, UIAllocator<uint32_t>>& GetPages() const { return pages_; }
    void AttachCell(Cell* cell);
    void DetachLastCell();
    size_t GetAttachedCount() const { return cells_.size(); }
    size_t GetControlCount() const { return controls_.size(); }

protected:
    UIComponent* ChildFor(const FssControlHead& head) override;

private:
    typedef std::pair<const uint32_t, UIComponent*> IdEntry;
    std::map<uint32_t, UIComponent*, std::less<uint32_t>, UIAllocator<IdEntry>> controls_;
    std::deque<Cell*, UIAllocator<Cell*>> cells_;
    std::vector<uint32_t, UIAllocator<uint32_t>> pages_;
    TouchTargets* touchTargets_ = nullptr;
    PendingDrawList* pending_;
};
