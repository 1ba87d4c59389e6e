/*
 * Common behaviour of the controls on a form: geometry, change tracking and the path of redraw
 * requests up the parent chain. Setters store a value through Change, which calls Invalidate; that
 * marks the dirty area and raises the redraw mode of the control and its root, leaving the drawing
 * to whoever later calls TakeRedraw. Positions are kept relative to the parent, and
 * UpdateAbsoluteRect derives surface rectangles from the ancestors, so a parent has to be current
 * before its children.
 */
#include "Form/Components/UIComponent.h"

#include <algorithm>

#include "Cell/UICheck.h"
#include "Cell/UIMutexLock.h"
#include "Form/Components/TouchTargets.h"

UIComponent::UIComponent() {}

// AddChild runs before any derived constructor body, so virtual calls it makes on the new child
// reach the versions of this class. The parent must override AddChild; the one here asserts.
UIComponent::UIComponent(uint32_t id, uint32_t order, UIComponent* parent, uint32_t state,
                         uint32_t drawMode, uint8_t alpha)
    : state_(state), drawMode_(drawMode), alpha_(alpha), id_(id), order_(order) {
    if (parent) {
        parent_ = parent;
        parent->AddChild(this);
    }
}

UIComponent::~UIComponent() {
    if (parent_) parent_->RemoveChild(this);
}

int UIComponent::HandleEvent(const UIEventRecord& record) {
    if (parent_ && state_ == 2 && AcceptsEvent(record) == 1) NotifyParentEvent(record);
    return 0;
}

TouchTargets* UIComponent::GetTouchTargets() {
    UIComponent* root = GetRoot();
    // A root that does not override this gets null; asking itself again would recurse without end.
    return root != this ? root->GetTouchTargets() : nullptr;
}

int UIComponent::SetVisible(uint8_t value, int redrawMode) {
    // Normalised first, so 5 on an already visible control compares equal to 1 and causes no
    // redraw.
    const uint8_t flag = value ? 1 : 0;
    return Change(visible_, flag, redrawMode);
}

int UIComponent::SetDrawMode(uint32_t value, int redrawMode) { return Change(drawMode_, value, redrawMode); }
int UIComponent::SetAlpha(uint8_t value, int redrawMode) { return Change(alpha_, value, redrawMode); }
int UIComponent::SetPressable(uint8_t, int) { return 0; }
int UIComponent::SetHighlighted(uint8_t, int) { return 0; }
int UIComponent::SetSelected(uint8_t, int) { return 0; }
int UIComponent::SetPressed(uint8_t, int) { return 0; }

int UIComponent::AddChild(UIComponent*) {
    VKL_Fenrik_DebugPrintf("Never call!\n");
    VKL_Fenrik_AssertHook(0);
    return 1;
}

int UIComponent::RemoveChild(UIComponent*) {
    VKL_Fenrik_DebugPrintf("Never call!\n");
    VKL_Fenrik_AssertHook(0);
    return 1;
}

void UIComponent::Draw(GFX_Context*) {}
int UIComponent::AcceptsEvent(const UIEventRecord&) { return 1; }
int UIComponent::Load(const uint8_t* data, uint32_t size) { return LoadAttributes(data, size); }
uint32_t UIComponent::Save(uint8_t* buffer) { return SaveAttributes(buffer); }
void UIComponent::OnChildChanged(UIComponent*, uint32_t) {}

void UIComponent::NotifyParent(uint32_t value) {
    if (parent_) parent_->OnChildChanged(this, value);
}

UIComponent* UIComponent::GetRoot() {
    UIComponent* c = this;
    while (c->parent_) c = c->parent_;
    return c;
}

// Works on a control still in its default state (id 0xFFFFFFFF, order 0xFFFF, no parent).
// Otherwise the call is silently ignored, so it cannot move a control to another parent.
void UIComponent::Attach(uint32_t id, uint32_t order, UIComponent* parent) {
    if (parent_ || id_ != 0xFFFFFFFFu || order_ != kNoOrder) return;
    id_ = id;
    order_ = order;
    parent_ = parent;
    if (parent) parent->AddChild(this);
}

// Sums the relative offsets up to the root, then cuts the right and bottom edges to the ancestors.
// With a root at 10 and 100 wide, a child at relative 80 and 50 wide gets left 90 and width
// min(50, 10 + 100 - 90) = 20. At relative 120 the width comes to -20 and is stored as 0.
void UIComponent::UpdateAbsoluteRect() {
    int32_t left = relLeft_, top = relTop_;
    for (UIComponent* p = parent_; p; p = p->parent_) {
        left += p->relLeft_;
        top += p->relTop_;
    }
    int32_t width = relWidth_, height = relHeight_;
    for (UIComponent* p = parent_; p; p = p->parent_) {
        width = std::min<int32_t>(width, p->absLeft_ + p->absWidth_ - left);
        height = std::min<int32_t>(height, p->absTop_ + p->absHeight_ - top);
    }
    absLeft_ = static_cast<int16_t>(left);
    absTop_ = static_cast<int16_t>(top);
    absWidth_ = static_cast<int16_t>(std::max<int32_t>(width, 0));
    absHeight_ = static_cast<int16_t>(std::max<int32_t>(height, 0));
}

// An empty `rect` stands for the whole control. An area already covered is dropped; one that
// overlaps a listed area replaces the list with the whole rectangle.
void UIComponent::AddDirtyRect(const UIRect& rect, bool propagate) {
    UIRect a = GetAbsoluteRect();
    if (a.Empty()) return;
    if (!rect.Empty()) {
        a = a.Intersect(rect);
        if (a.Empty()) return;
    }
    if (redrawMode_ != 2) redrawMode_ = 1;
    bool widened = false;
    for (const UIRect& d : dirty_) {
        if (d.Contains(a)) return;
        if (d.Overlaps(a)) {
            widened = true;
            break;
        }
    }
    if (widened) {
        dirty_.clear();
        a = GetAbsoluteRect();
    }
    dirty_.push_back(a);
    if (!propagate && !widened) return;
    // A visible control with draw mode 0 is drawn over what lies below it, so marking controls of
    // higher order is enough. Otherwise the threshold drops to 0 and those underneath are marked
    // too.
    const uint32_t threshold =
        (!visible_ || drawMode_ != 0 || GetOrder() == kNoOrder) ? 0 : GetOrder();
    ComponentList hits;
    GetRoot()->CollectOverlapping(hits, a, threshold);
    // Passing false stops the spread unless a neighbour widens. A widened list holds the full
    // rectangle, which contains later areas, so the recursion ends.
    for (UIComponent* c : hits)
        if (c != this) c->AddDirtyRect(a, false);
}

void UIComponent::KeepDirtyRect(const UIRect& a) {
    if (a.Empty()) return;
    if (redrawMode_ != 2) redrawMode_ = 1;
    for (const UIRect& d : dirty_)
        if (d.Contains(a)) return;
    dirty_.erase(std::remove_if(dirty_.begin(), dirty_.end(), [&](const UIRect& d) { return a.Contains(d); }),
                 dirty_.end());
    dirty_.push_back(a);
}

int UIComponent::RegisterTouch() {
    UpdateAbsoluteRect();
    TouchTargets* targets = GetTouchTargets();
    if (!targets || GetOrder() == kNoOrder) return -1;
    if (!targets->Contains(this)) targets->Add(this);
    return 0;
}

int UIComponent::UnregisterTouch() {
    TouchTargets* targets = GetTouchTargets();
    if (!targets || !targets->Contains(this)) return -1;
    targets->Remove(this);
    return 0;
}

void UIComponent::OnRedraw(uint32_t) {}

void UIComponent::SetRedrawMode(uint32_t mode) {
    if (mode != 0) redrawArg_ = 0;
    if (mode == 2) {
        const UIRect a = GetAbsoluteRect();
        if (!a.Empty()) {
            dirty_.clear();
            dirty_.push_back(a);
        }
    }
    redrawMode_ = mode;
}

void UIComponent::TakeRedraw(DrawList& drawList, DrawList& otherList) {
    // Picked before the mode is cleared below. A control with nothing pending still gets an entry,
    // in `otherList`.
    DrawList& into = redrawMode_ != 0 ? drawList : otherList;
    into.push_back(DrawEntry{this, dirty_});
    redrawMode_ = 0;
    dirty_.clear();
}

void UIComponent::CollectOverlapping(ComponentList& list, const UIRect& rect, uint32_t minOrder) {
    if (GetOrder() > minOrder && GetAbsoluteRect().Overlaps(rect)) list.push_back(this);
}

int UIComponent::LoadAttributes(const uint8_t*, uint32_t) { return 0; }
uint32_t UIComponent::SaveAttributes(uint8_t*) { return 0; }

void UIComponent::NotifyParentEvent(const UIEventRecord& record) {
    if (parent_ && state_ == 2) parent_->OnChildNotify(id_, record);
}

// Mode 0 lets a setter store a change without a redraw. A pending 2 is not lowered to 1, here or
// at the root. The root is raised along with the control, so a look at the root's mode finds
// changes further down.
void UIComponent::Invalidate(int mode, uint32_t redrawArgument) {
    if (mode != 1 && mode != 2) return;
    if (mode == 1) AddDirtyRect(UIRect{0, 0, 0, 0}, true);
    redrawArg_ = redrawArgument;
    if (redrawMode_ != 2) redrawMode_ = static_cast<uint32_t>(mode);
    UIComponent* root = GetRoot();
    if (root->redrawMode_ != 2) root->redrawMode_ = static_cast<uint32_t>(mode);
    if (mode == 2) root->SetRedrawMode(2);
}

void UIComponent::SetRect(int16_t left, int16_t top, int16_t width, int16_t height) {
    if (left == relLeft_ && top == relTop_ && width == relWidth_ && height == relHeight_) return;
    relLeft_ = left;
    relTop_ = top;
    relWidth_ = width;
    relHeight_ = height;
    // Has to precede Invalidate, which marks the area from the absolute rectangle.
    UpdateAbsoluteRect();
    Invalidate(1);
}

void UIComponent::SetRelLeft(int16_t value) { SetRect(value, relTop_, relWidth_, relHeight_); }
void UIComponent::SetRelTop(int16_t value) { SetRect(relLeft_, value, relWidth_, relHeight_); }
void UIComponent::SetRelWidth(int16_t value) { SetRect(relLeft_, relTop_, value, relHeight_); }
void UIComponent::SetRelHeight(int16_t value) { SetRect(relLeft_, relTop_, relWidth_, value); }

bool UIComponent::LoadRect(const uint8_t* data, uint32_t size, uint32_t need) {
    // `need` must be at least 8, the bytes read below.
    if (!data || size < need) {
        UI_CHECK_FAILED();
        return false;
    }
    SetRect(ReadField<int16_t>(data, 0), ReadField<int16_t>(data, 2), ReadField<int16_t>(data, 4),
            ReadField<int16_t>(data, 6));
    return true;
}

void UIComponent::SaveRect(uint8_t* buffer) const {
    WriteField(buffer, 0, relLeft_);
    WriteField(buffer, 2, relTop_);
    WriteField(buffer, 4, relWidth_);
    WriteField(buffer, 6, relHeight_);
}

// The text is built outside the lock, which is held just for the assignment.
void UIComponent::LoadText(const uint8_t* data, uint32_t at, uint32_t size, VKL_Thread_Mutex& lock, UIString& into) {
    UIPlainText text;
    LoadText(data, at, size, text);
    UIMutexLock locked(lock);
    into = text;
}

void UIComponent::LoadText(const uint8_t* data, uint32_t at, uint32_t size, UIPlainText& into) {
    const char* text = reinterpret_cast<const char*>(data + at);
    // With `at` 8 and `size` 12 at most four characters are taken; an `at` past the end gives an
    // empty text.
    size_t length = 0;
    while (at + length < size && text[length]) ++length;
    into.assign(text, length);
}
