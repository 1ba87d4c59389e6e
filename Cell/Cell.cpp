/*
 * Turns each call a screen makes into a call on the object that does the work: screen changes go
 * to the cell controller as requests, timers to the timer manager, forms and drawing to the form
 * host, and posted events to the event manager's queue. The life-cycle calls run the other way,
 * from the controller through Create, Show, Hide and Destroy into the hooks a screen overrides.
 * The cell itself keeps just its id, its form index and the form it last attached.
 */
#include "Cell/Cell.h"

#include "Cell/CellController.h"
#include "Cell/EventManager.h"
#include "Cell/FormHost.h"
#include "Cell/TimerManager.h"
#include "Cell/UICheck.h"

int Cell::OnEvent(uint32_t, uint32_t, uint32_t) { return 1; }

// Whatever nonzero value a handler returns becomes 1, so an OnEvent that answers -1 still lets the
// event go on to the cell below.
int Cell::DispatchEvent(uint32_t id, uint32_t param1, uint32_t param2) {
    return OnEvent(id, param1, param2) != 0 ? 1 : 0;
}

int Cell::Create(int32_t mode) { return OnCreate(mode); }
int Cell::Show(int32_t mode) { return OnShow(mode); }
int Cell::Hide(int32_t mode) { return OnHide(mode); }
int Cell::Destroy(int32_t mode) { return OnDestroy(mode); }
int Cell::OnCreate(int32_t) { return 0; }
int Cell::OnShow(int32_t) { return 0; }
int Cell::OnHide(int32_t) { return 0; }
int Cell::OnDestroy(int32_t) { return 0; }

// The requester is whichever cell is receiving the event, not `this`.
int Cell::PushCell(int32_t cellId) {
    CellController::GetInstance().Request(CellController::TRANSITION_PUSH, cellId, -1);
    return 0;
}

int Cell::BackCell() {
    CellController::GetInstance().Request(CellController::TRANSITION_BACK, -1, -1);
    return 0;
}

int Cell::ReplaceCell(int32_t cellId) {
    CellController::GetInstance().Request(CellController::TRANSITION_REPLACE_UNLESS_SAME, cellId, -1);
    return 0;
}

int Cell::ReplaceCellAlways(int32_t cellId) {
    CellController::GetInstance().Request(CellController::TRANSITION_REPLACE, cellId, -1);
    return 0;
}

int Cell::JumpCell(int32_t cellId, int32_t baseCellId) {
    CellController::GetInstance().Request(CellController::TRANSITION_JUMP, cellId, baseCellId);
    return 0;
}

uint32_t Cell::SetTimer(uint32_t eventId, uint32_t intervalMs, int32_t repeatCount, int32_t mode) {
    return TimerManager::GetInstance().SetTimer(id_, eventId, intervalMs, repeatCount, mode);
}

int Cell::KillTimer(uint32_t handle) { return TimerManager::GetInstance().KillTimer(handle); }

int Cell::ShowForm(int32_t formIndex, int32_t layer, int32_t effect) {
    return FormHost::Get()->ShowForm(formIndex, layer, effect);
}

int Cell::HideForm(int32_t formIndex, int32_t refresh) {
    return FormHost::Get()->HideForm(formIndex, refresh);
}

Form* Cell::GetForm(int32_t formIndex) { return FormHost::Get()->GetForm(formIndex); }

int Cell::AttachForm(int32_t formIndex) {
    FormHost* host = FormHost::Get();
    Form* form = host->GetForm(formIndex);
    if (!form) {
        UI_CHECK_FAILED();
        return -1;
    }
    // Set after the lookup has succeeded, so a failed attach leaves the former form pointer as it
    // was.
    form_ = form;
    host->AttachCell(form, this);
    return 0;
}

// The cell keeps its form pointer.
int Cell::DetachForm() {
    if (form_) FormHost::Get()->DetachLastCell(form_);
    return 0;
}

int Cell::DetachForm(int32_t formIndex) {
    FormHost* host = FormHost::Get();
    if (Form* form = host->GetForm(formIndex)) host->DetachLastCell(form);
    return 0;
}

// The target -1 names no single cell. Queued outside a dispatch, the event waits until the next
// DispatchEvent has handled its own event.
int Cell::PostEvent(const UIEventRecord& record) {
    return EventManager::GetInstance().PushEvent(
        UIEvent(record.id, record.param1, record.param2, UIEVENT_KIND_INPUT, -1));
}

int Cell::PresentScreen() { return FormHost::Get()->PresentWithEffect(); }
int Cell::FlushScreen() { return FormHost::Get()->Flush(); }
