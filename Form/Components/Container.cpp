/*
 * Keeps a list of child controls sorted by order and applies changes of mode, position, touch and
 * redraw to itself first and then to each child. Load and Save walk the same nested record, in
 * which each child has a head and its own data; Load fills children that were added before and
 * creates none. Child changes travel up through the parents, and child events go to handlers in a
 * message map. Next, PushIteration and PopIteration share one cursor over the children.
 */
#include "Form/Components/Container.h"

#include <algorithm>

#include "Cell/UICheck.h"
#include "Form/Components/TouchTargets.h"
#include "Form/Resources/SkinRecords.h"

// Inserts before the first child whose order is not lower, so a new child goes ahead of those with
// an equal order: adding 3 to 1, 3, 5 puts it at index 1. A child without an order is refused with
// 1.
int Container::AddChild(UIComponent* child) {
    if (!child) {
        VKL_Fenrik_AssertHook(0);
        return 1;
    }
    if (child->GetOrder() == kNoOrder) return 1;
    // Without touch targets at the root the child is not registered here; a later RegisterTouch on
    // this container reaches it.
    if (GetRoot()->GetTouchTargets()) child->RegisterTouch();
    auto at = std::find_if(children_.begin(), children_.end(), [&](UIComponent* c) {
        return c->GetOrder() >= child->GetOrder();
    });
    children_.insert(at, child);
    // The saved size includes every child, so the cached one no longer holds.
    sizeValid_ = false;
    return 0;
}

// Takes the child out of the list without deleting it. A control that is not in the list counts as
// success and keeps its touch registration.
int Container::RemoveChild(UIComponent* child) {
    if (!child) {
        VKL_Fenrik_AssertHook(0);
        return 1;
    }
    auto at = std::find(children_.begin(), children_.end(), child);
    if (at == children_.end()) return 0;
    child->UnregisterTouch();
    children_.erase(at);
    sizeValid_ = false;
    return 0;
}

// The value replaces each child's own mode and is not combined with it; SetAlpha does the same.
int Container::SetDrawMode(uint32_t value, int redrawMode) {
    UIComponent::SetDrawMode(value, redrawMode);
    for (UIComponent* c : children_) c->SetDrawMode(value, redrawMode);
    return 0;
}

int Container::SetAlpha(uint8_t value, int redrawMode) {
    UIComponent::SetAlpha(value, redrawMode);
    for (UIComponent* c : children_) c->SetAlpha(value, redrawMode);
    return 0;
}

// The container goes first, so a child that reads its parent's rectangle finds the new one.
void Container::UpdateAbsoluteRect() {
    UIComponent::UpdateAbsoluteRect();
    for (UIComponent* c : children_) c->UpdateAbsoluteRect();
}

// Only the container's own result is returned; those of the children are dropped.
int Container::RegisterTouch() {
    const int result = UIComponent::RegisterTouch();
    for (UIComponent* c : children_) c->RegisterTouch();
    return result;
}

int Container::UnregisterTouch() {
    const int result = UIComponent::UnregisterTouch();
    for (UIComponent* c : children_) c->UnregisterTouch();
    return result;
}

void Container::SetRedrawMode(uint32_t mode) {
    UIComponent::SetRedrawMode(mode);
    for (UIComponent* c : children_) c->SetRedrawMode(mode);
}

void Container::TakeRedraw(DrawList& drawList, DrawList& otherList) {
    UIComponent::TakeRedraw(drawList, otherList);
    for (UIComponent* c : children_) c->TakeRedraw(drawList, otherList);
}

void Container::CollectOverlapping(ComponentList& list, const UIRect& rect, uint32_t minOrder) {
    UIComponent::CollectOverlapping(list, rect, minOrder);
    for (UIComponent* c : children_) c->CollectOverlapping(list, rect, minOrder);
}

// Passes the original child upwards, not this container, so an ancestor that handles it sees the
// source.
void Container::OnChildChanged(UIComponent* child, uint32_t value) {
    if (GetParent()) GetParent()->OnChildChanged(child, value);
}

void Container::SpreadDirtyRect(const UIRect& rect) {
    for (UIComponent* c : children_)
        if (c->IsVisible() && c->GetAbsoluteRect().Overlaps(rect)) c->AddDirtyRect(rect, false);
}

// Bytes 12 to 15 give the offset of the child count, which follows the attributes. A value of 60
// means 44 attribute bytes from 16, the count at 60 and the first child head at 64. A failed check
// further on returns 0 but keeps what was already loaded.
int Container::Load(const uint8_t* record, uint32_t size) {
    if (!record || size < 16 || ReadField<uint32_t>(record, 12) < 16) {
        UI_CHECK_FAILED();
        return 0;
    }
    const uint64_t attrSize = ReadField<uint32_t>(record, 12) - 16u;
    // Added in 64 bits, so a huge attribute size cannot wrap round and pass the comparison.
    if (16 + attrSize + 4 > size) {
        UI_CHECK_FAILED();
        return 0;
    }
    LoadAttributes(record + 16, static_cast<uint32_t>(attrSize));
    const uint32_t count = ReadField<uint32_t>(record, static_cast<uint32_t>(16 + attrSize));
    uint64_t at = 16 + attrSize + 4;
    for (uint32_t i = 0; i < count; ++i) {
        if (at + sizeof(FssControlHead) > size) {
            UI_CHECK_FAILED();
            return 0;
        }
        FssControlHead head;
        __builtin_memcpy(&head, record + at, sizeof(head));
        const uint64_t attrAt = at + sizeof(FssControlHead);
        if (attrAt + head.attrSize > size) {
            UI_CHECK_FAILED();
            return 0;
        }
        UIComponent* c = ChildFor(head);
        // A record without a matching child is skipped; the position still moves past its data.
        if (c) c->Load(record + attrAt, head.attrSize);
        at = attrAt + head.attrSize;
    }
    return 1;
}

// A null buffer asks for the size, answered from the cache while that is valid. AddChild and
// RemoveChild clear it.
uint32_t Container::Save(uint8_t* buffer) {
    if (!buffer && sizeValid_) return cachedSize_;
    const uint32_t attrSize = SaveAttributes(nullptr);
    uint32_t at = 16 + attrSize + 4;
    if (buffer) {
        WriteField<uint32_t>(buffer, 0, GetType());
        SaveAttributes(buffer + 16);
        WriteField<uint32_t>(buffer, 16 + attrSize, static_cast<uint32_t>(children_.size()));
    }
    for (UIComponent* c : children_) {
        // The size is needed first, because the head in front of the child's data stores it.
        const uint32_t childSize = c->Save(nullptr);
        if (buffer) {
            FssControlHead head{};
            head.attrSize = childSize;
            head.id = c->GetID();
            head.type = c->GetType();
            head.order = static_cast<uint16_t>(c->GetOrder());
            head.alpha = c->GetAlpha();
            head.state = c->GetState();
            head.drawMode = c->GetDrawMode();
            __builtin_memcpy(buffer + at, &head, sizeof(head));
            c->Save(buffer + at + sizeof(head));
        }
        at += static_cast<uint32_t>(sizeof(FssControlHead)) + childSize;
    }
    if (buffer) {
        // Written last, as the total is known only after the children. With 44 attribute bytes and
        // no child these are 64, 4 and 60.
        WriteField<uint32_t>(buffer, 4, at);
        WriteField<uint32_t>(buffer, 8, at - 16 - attrSize);
        WriteField<uint32_t>(buffer, 12, 16 + attrSize);
    }
    sizeValid_ = true;
    cachedSize_ = at;
    return at;
}

// The map ends at id 0xFFFFFFFF, and the first entry with the id wins. An event without an entry
// is dropped.
void Container::OnChildNotify(uint32_t id, const UIEventRecord& record) {
    const MessageMapEntry* map = GetMessageMap();
    if (!map) return;
    for (; map->id != 0xFFFFFFFFu; ++map) {
        if (map->id == id) {
            // The adjustment is a byte offset from this container to the object address the
            // handler expects.
            map->handler(reinterpret_cast<char*>(this) + map->adjustment, record);
            return;
        }
    }
}

// At the end it gives null and false and leaves the cursor there; it does not rewind.
bool Container::Next(UIComponent** out) {
    if (iteration_ >= children_.size()) {
        if (out) *out = nullptr;
        return false;
    }
    if (out) *out = children_[iteration_];
    ++iteration_;
    return true;
}

// Saves the cursor for a nested walk but does not reset it; PopIteration restores it and does
// nothing without a matching push.
void Container::PushIteration() { iterations_.push_back(iteration_); }

void Container::PopIteration() {
    if (iterations_.empty()) return;
    iteration_ = iterations_.back();
    iterations_.pop_back();
}

UIComponent* Container::FindChild(uint32_t) { return nullptr; }

int Container::SetVisibleAll(uint8_t value, int redrawMode) {
    SetVisible(value, redrawMode);
    for (UIComponent* c : children_) c->SetVisible(value, redrawMode);
    return 0;
}

// The id alone selects the child. A different type or order triggers the assert hook, yet the
// child is still returned.
UIComponent* Container::GetChild(uint32_t type, uint32_t id, uint32_t order) {
    for (UIComponent* c : children_) {
        if (c->GetID() != id) continue;
        // Saved heads carry the order in 16 bits, so only those bits are compared: 0x10005 matches
        // 5.
        if (c->GetType() != type || c->GetOrder() != (order & 0xFFFF)) VKL_Fenrik_AssertHook(0);
        return c;
    }
    return nullptr;
}

UIComponent* Container::ChildFor(const FssControlHead& head) {
    return GetChild(head.type, head.id, head.order);
}
