// The screen stack. Each event is offered to the screens from the top down; a
// screen change asked for meanwhile runs in one step after the event.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Cell/UIAllocator.h"
#include "Cell/UIEvent.h"
#include "Cell/UIObject.h"

class Cell;
class CellFactory;

class CellController : public UIObject {
public:
    enum Transition {
        TRANSITION_NONE,
        TRANSITION_PUSH,
        TRANSITION_BACK,
        TRANSITION_JUMP,
        TRANSITION_REPLACE,
        TRANSITION_REPLACE_UNLESS_SAME,
    };

    static CellController& GetInstance();

    // Creates and shows the first cell; 0, or -1.
    int Init(CellFactory* factory, int32_t firstCellId);
    int DispatchEvent(const UIEvent& event);
    // Records a request of the cell now receiving an event; discarded at any other time.
    void Request(Transition operation, int32_t newId, int32_t baseId);

    size_t GetStackSize() const { return stack_.size(); }
    // Counts the screen changes run so far (push, back, replace, jump).
    uint32_t GetChangeCount() const { return changes_; }
    // At the stop: every screen hidden, destroyed and deleted, the top one first.
    void CloseAll();
    Cell* GetCellAt(size_t position) const;   // 0 = bottom; null past the top

private:
    CellController() {}
    ~CellController() override {}

    int CreateCell(int32_t id, int32_t mode);
    void PopCell(int32_t mode);
    void PopTo(int32_t id, bool showTopWithMode1);
    void Jump(int32_t newId, int32_t base);
    void RunTransition(bool requesterWasTop);
    Cell* Top() const { return stack_.empty() ? nullptr : stack_.back(); }

    CellFactory* factory_ = nullptr;
    std::vector<Cell*, UIAllocator<Cell*>> stack_;
    size_t requesterPos_ = kNoPosition;
    size_t currentPos_ = kNoPosition;
    bool offering_ = false;   // a cell is handling an event: requests are taken
    int32_t requesterId_ = -1;
    int32_t newId_ = -1;
    int32_t baseId_ = -1;     // kept across events: the most recent jump request's
    Transition pending_ = TRANSITION_NONE;
    uint32_t changes_ = 0;

    static constexpr size_t kNoPosition = static_cast<size_t>(-1);
};
