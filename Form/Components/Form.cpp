/*
 * Owns the controls of one form in a map by id, and reads and writes the form's record. Loading
 * reaches CreateComponent through ChildFor, which makes a control once per id. DrawPass later
 * collects what must be redrawn and appends it to a pending list shared with other forms, and
 * DrawPending draws that list.
 */
#include "Form/Components/Form.h"

#include <algorithm>

#include "Cell/UICheck.h"
#include "Form/Components/ControlFactory.h"
#include "Form/Components/PendingDrawList.h"
#include "Form/Components/TouchTargets.h"

Form::Form(uint32_t index, PendingDrawList* pending)
    : Container(index, kNoOrder, nullptr, 0, 0, 255), pending_(pending) {}

Form::~Form() {
    while (!controls_.empty()) {
        UIComponent* c = controls_.begin()->second;
        // The entry goes before the object, so a lookup during the control's destructor cannot
        // return it.
        controls_.erase(controls_.begin());
        delete c;
    }
    delete touchTargets_;
}

TouchTargets* Form::GetTouchTargets() {
    if (!touchTargets_) touchTargets_ = new TouchTargets;
    return touchTargets_;
}

int Form::Load(const uint8_t* record, uint32_t size) {
    if (!record || size < 4) {
        UI_CHECK_FAILED();
        return 0;
    }
    // Skips the leading form id, which is not compared with this form's own.
    return Container::Load(record + 4, size - 4);
}

uint32_t Form::Save(uint8_t* buffer) {
    if (buffer) WriteField<uint32_t>(buffer, 0, GetID());
    // Null must stay null here: moved on by 4 it would look like a real buffer to the container.
    return Container::Save(buffer ? buffer + 4 : nullptr) + 4;
}

int Form::LoadAttributes(const uint8_t* data, uint32_t size) {
    if (!LoadRect(data, size, 12)) return 0;
    SetVisibleFlag(1);
    const uint32_t count = ReadField<uint32_t>(data, 8);
    // Dividing avoids overflow: a count of 0x40000000 times 4 would wrap to 0. A size of 20 allows
    // (20 - 12) / 4 = 2 pages.
    if (count > (size - 12) / 4) {
        UI_CHECK_FAILED();
        return 0;
    }
    pages_.clear();
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t page = ReadField<uint32_t>(data, 12 + 4 * i);
        // Duplicates are dropped and the first order is kept: 3, 5, 3 becomes 3, 5, which also
        // shortens the saved record.
        if (std::find(pages_.begin(), pages_.end(), page) == pages_.end()) pages_.push_back(page);
    }
    return 1;
}

uint32_t Form::SaveAttributes(uint8_t* buffer) {
    const uint32_t size = 12 + 4 * static_cast<uint32_t>(pages_.size());
    if (buffer) {
        SaveRect(buffer);
        WriteField<uint32_t>(buffer, 8, static_cast<uint32_t>(pages_.size()));
        for (size_t i = 0; i < pages_.size(); ++i)
            WriteField<uint32_t>(buffer, static_cast<uint32_t>(12 + 4 * i), pages_[i]);
    }
    return size;
}

UIComponent* Form::FindChild(uint32_t id) {
    auto it = controls_.find(id);
    return it == controls_.end() ? nullptr : it->second;
}

void Form::AddDirtyRect(const UIRect& rect, bool propagate) {
    if (propagate) {
        UIComponent::AddDirtyRect(rect, propagate);
        return;
    }
    // An empty rectangle stands for the whole form; others are clipped to it.
    KeepDirtyRect(rect.Empty() ? GetAbsoluteRect() : GetAbsoluteRect().Intersect(rect));
}

UIComponent* Form::CreateComponent(uint32_t type, uint32_t id, uint32_t order, uint32_t state,
                                   uint32_t drawMode, uint8_t alpha) {
    // An existing control is returned as it is, even if the type or other arguments differ.
    if (UIComponent* existing = FindChild(id)) return existing;
    UIComponent* c = ControlFactory::Create(type, id, order, this, state, drawMode, alpha);
    if (c) controls_[id] = c;
    return c;
}

UIComponent* Form::ChildFor(const FssControlHead& head) {
    return CreateComponent(head.type, head.id, head.order, head.state, head.drawMode, head.alpha);
}

void Form::DrawPass() {
    if (GetRedrawMode() == 0) return;
    // A copy, so the loop stays valid if spreading changes the form's own list.
    const UIRectList own = GetDirtyList();
    for (const UIRect& r : own) SpreadDirtyRect(r);
    DrawList draw, other;
    TakeRedraw(draw, other);
    DrawList controls;
    for (DrawEntry& e : draw) {
        UIComponent* c = e.control;
        // The argument must be handed over before it is reset to 2.
        c->OnRedraw(c->GetRedrawArgument());
        c->SetRedrawArgument(2);
        c->SetRedrawMode(0);
        // The form itself has its redraw state reset but is not queued. The entry is moved from,
        // so this comes last.
        if (c != this && !e.rects.empty()) controls.push_back(std::move(e));
    }
    if (pending_) pending_->Append(controls);
    GetDirtyList().clear();
}

void Form::DrawPending(GFX_Context* context) {
    if (pending_) pending_->DrawAll(context);
}

void Form::AttachCell(Cell* cell) { cells_.push_back(cell); }

// Removes only the newest cell and does nothing when there is none; the cell itself is not
// deleted.
void Form::DetachLastCell() {
    if (!cells_.empty()) cells_.pop_back();
}
