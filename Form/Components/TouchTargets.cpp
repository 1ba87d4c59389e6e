/*
 * Routes pen events to controls kept in falling order, as GetOrder stood when each was added, so
 * the first visible hit is the top-most. A pen down finds a control through At and captures it,
 * and HandlePen sends later events there wherever the pen moves. Removing a control also drops its
 * capture.
 */
#include "Form/Components/TouchTargets.h"

#include <algorithm>

#include "Form/Components/UIComponent.h"

namespace {
constexpr uint32_t kPenDown = 0x42801;
constexpr uint32_t kPenUp = 0x4a801;
}  // namespace

void TouchTargets::Add(UIComponent* control) {
    // An equal order goes ahead of those already there: adding order 3 to 5, 3, 1 puts it second.
    auto at = std::find_if(targets_.begin(), targets_.end(), [&](UIComponent* c) {
        return c->GetOrder() <= control->GetOrder();
    });
    targets_.insert(at, control);
}

void TouchTargets::Remove(UIComponent* control) {
    targets_.erase(std::remove(targets_.begin(), targets_.end(), control), targets_.end());
    if (captured_ == control) captured_ = nullptr;
}

bool TouchTargets::Contains(UIComponent* control) const {
    return std::find(targets_.begin(), targets_.end(), control) != targets_.end();
}

UIComponent* TouchTargets::At(int32_t x, int32_t y) const {
    for (UIComponent* c : targets_) {
        if (!c->IsVisible()) continue;
        const int32_t l = c->GetLeft(), t = c->GetTop();
        if (x >= l && x <= l + c->GetWidth() - 1 && y >= t && y <= t + c->GetHeight() - 1) return c;
    }
    return nullptr;
}

int TouchTargets::HandlePen(int32_t x, int32_t y, const UIEventRecord& record) {
    if (record.id != kPenDown) {
        UIComponent* c = captured_;
        if (!c) return 1;
        // Cleared before the call, so a capture set during the handler survives.
        if (record.id == kPenUp) captured_ = nullptr;
        c->HandleEvent(record);
        return 0;
    }
    UIComponent* c = At(x, y);
    if (!c) return 1;
    captured_ = c;
    c->HandleEvent(record);
    return 0;
}

int32_t TouchTargets::HitTest(int32_t x, int32_t y, uint32_t* state, const UIEventRecord& record) {
    UIComponent* c = At(x, y);
    if (!c) return -1;
    c->HandleEvent(record);
    // Read after HandleEvent, so it includes state changes the handler made.
    if (state) *state = c->GetState() & 0xFFFF;
    return static_cast<int32_t>(c->GetID());
}
