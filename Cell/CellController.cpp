/*
 * Keeps the open screens in a stack and changes it between events. DispatchEvent walks the stack
 * while cells answer; a cell that wants another screen leaves a request through Request, and
 * RunTransition carries it out once the walk is over, by way of PopTo, PopCell, CreateCell and
 * Jump. Cells called during the change itself cannot ask for another, because requests are taken
 * only while an event is being offered. The factory makes and deletes the cells, so Init has to
 * come first.
 */
#include "Cell/CellController.h"

#include "Cell/Cell.h"
#include "Cell/CellFactory.h"
#include "Cell/UICheck.h"

CellController& CellController::GetInstance() {
    static CellController instance;
    return instance;
}

Cell* CellController::GetCellAt(size_t position) const {
    return position < stack_.size() ? stack_[position] : nullptr;
}

int CellController::Init(CellFactory* factory, int32_t firstCellId) {
    if (!factory) {
        UI_CHECK_FAILED();
        return -1;
    }
    factory_ = factory;
    Cell* cell = factory_->CreateCell(firstCellId, firstCellId);
    if (!cell) return -1;
    stack_.push_back(cell);
    if (cell->Create(1) != 0) return -1;   // stays on the stack, unshown
    return cell->Show(1);
}

void CellController::Request(Transition operation, int32_t newId, int32_t baseId) {
    if (!offering_ || currentPos_ >= stack_.size()) return;
    // Going back from the bottom means nothing; an earlier request stays.
    if (operation == TRANSITION_BACK && currentPos_ == 0) return;
    requesterId_ = stack_[currentPos_]->GetID();
    newId_ = newId;
    if (operation == TRANSITION_JUMP) baseId_ = baseId;
    // A later request in the same walk overwrites an earlier one.
    pending_ = operation;
}

int CellController::DispatchEvent(const UIEvent& event) {
    pending_ = TRANSITION_NONE;
    requesterId_ = -1;
    newId_ = -1;
    requesterPos_ = kNoPosition;
    if (stack_.empty()) return 0;
    const size_t top = stack_.size() - 1;

    offering_ = true;
    if (event.target == -1) {
        // With three cells this visits 2, 1 and 0, and it stops early at a cell that returns 0.
        for (size_t pos = top + 1; pos-- > 0;) {
            currentPos_ = pos;
            int result = stack_[pos]->DispatchEvent(event.id, event.param1, event.param2);
            if (pending_ != TRANSITION_NONE) requesterPos_ = pos;
            if (result == 0) break;
        }
    } else {
        // A targeted event goes to the topmost cell with that id alone; its result is ignored, and
        // without such a cell nobody gets it.
        for (size_t pos = top + 1; pos-- > 0;) {
            if (stack_[pos]->GetID() != event.target) continue;
            currentPos_ = pos;
            stack_[pos]->DispatchEvent(event.id, event.param1, event.param2);
            if (pending_ != TRANSITION_NONE) requesterPos_ = pos;
            break;
        }
    }
    offering_ = false;
    currentPos_ = kNoPosition;

    // The walk indexes stack_, so cells may be popped and deleted only from here on.
    if (pending_ != TRANSITION_NONE) RunTransition(requesterPos_ == top);
    return 0;
}

int CellController::CreateCell(int32_t id, int32_t mode) {
    if (!factory_) {
        UI_CHECK_FAILED();
        return -1;
    }
    Cell* cell = factory_->CreateCell(id, mode);
    if (!cell) return 0;
    stack_.push_back(cell);
    cell->Create(mode);
    cell->Show(mode);
    return 0;
}

void CellController::PopCell(int32_t mode) {
    Cell* cell = Top();
    if (!cell) return;
    cell->Hide(mode);
    cell->Destroy(mode);
    stack_.pop_back();
    if (!factory_) {
        UI_CHECK_FAILED();
        return;
    }
    factory_->DestroyCell(cell);
}

void CellController::CloseAll() {
    while (!stack_.empty()) PopCell(2);
    decltype(stack_)().swap(stack_);   // its storage is on the interface's allocator
}

// Takes off everything above the nearest cell with this id. With A, B, C, D and the id of B: D is
// hidden and destroyed with mode 1, C is shown, hidden and destroyed with mode 2, then B is shown.
// An id not on the stack empties it.
void CellController::PopTo(int32_t id, bool showTopWithMode1) {
    if (stack_.empty() || Top()->GetID() == id) return;
    PopCell(1);
    while (!stack_.empty() && Top()->GetID() != id) {
        Top()->Show(2);
        PopCell(2);
    }
    if (stack_.empty()) return;
    Top()->Show(showTopWithMode1 ? 1 : 2);
}

// With a base, the new screen ends up directly above it: from 1, 5, 9 a jump to 71 over 1 gives 1,
// 71, and over an absent 3 it gives 3, 71. Without a base it goes back to newId, or leaves newId
// alone on the stack.
void CellController::Jump(int32_t newId, int32_t base) {
    if (base != -1) {
        PopTo(base, false);
        if (stack_.empty()) CreateCell(base, 2);
        if (Cell* top = Top()) top->Hide(2);
        CreateCell(newId, 1);
    } else {
        PopTo(newId, true);
        if (stack_.empty()) CreateCell(newId, 1);
    }
}

void CellController::RunTransition(bool requesterWasTop) {
    const Transition operation = pending_;
    const int32_t requester = requesterId_;
    const int32_t newId = newId_;
    const int32_t base = baseId_;
    const int32_t mode = requesterWasTop ? 1 : 2;
    pending_ = TRANSITION_NONE;
    if (operation != TRANSITION_NONE) ++changes_;

    switch (operation) {
    case TRANSITION_PUSH: {
        PopTo(requester, false);
        Cell* top = Top();
        if (top) top->Hide(mode);
        const size_t depth = stack_.size();
        CreateCell(newId, 1);
        // A screen this build cannot make: the one that asked for it comes back, as after a
        // back from it, rather than leaving the driver with an empty screen.
        if (stack_.size() == depth && top) {
            UI_CHECK_FAILED();
            top->Show(1);
        }
        break;
    }
    case TRANSITION_BACK:
        PopTo(requester, false);
        PopCell(mode);
        if (Cell* top = Top()) top->Show(1);
        break;
    case TRANSITION_REPLACE_UNLESS_SAME:
        // A screen replacing itself goes through Jump with the base of the most recent jump; while
        // that is -1 and the screen is on top, the stack stays as it is.
        if (requester == newId) {
            Jump(newId, base);
            break;
        }
        // fall through
    case TRANSITION_REPLACE:
        PopTo(requester, false);
        PopCell(mode);
        if (Cell* top = Top()) {
            top->Show(2);
            top->Hide(2);
        }
        CreateCell(newId, 1);
        break;
    case TRANSITION_JUMP:
        Jump(newId, base);
        break;
    case TRANSITION_NONE:
        break;
    }
}
