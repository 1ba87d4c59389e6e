/*
 * Feeds events to the screens one at a time. DispatchEvent holds the lock, passes the event to
 * DispatchOne and then works off the events queued meanwhile; DispatchOne turns a pen position
 * into a control through the form host's hit test, hands the result to the cell controller and
 * flushes. It also compares the controller's change count before and after, to keep a press from
 * reaching a screen that came up by itself. Process runs the timers and the refresh poll under the
 * same lock.
 */
#include "Cell/EventManager.h"

#include <new>

#include "Cell/CellController.h"
#include "Cell/CellFactory.h"
#include "Cell/FormHost.h"
#include "Cell/RefreshScheduler.h"
#include "Cell/TimerManager.h"
#include "Cell/UICheck.h"
#include "Cell/UIFW.h"
#include "Cell/UIMutexLock.h"

namespace {
constexpr uint32_t kPenDown = 0x42801, kPenUp = 0x4a801;
}  // namespace

EventManager& EventManager::GetInstance() {
    static EventManager instance;
    return instance;
}

EventManager::EventManager() : registration_{"MODULE_ID_UI", 5, nullptr, nullptr, &module_, 0} {}

void EventManager::Init() {
    if (registered_) return;
    registered_ = true;
    if (!VKL_Fenrik_Module_Register(&registration_)) UI_CHECK_FAILED();
}

int EventManager::PushEvent(const UIEvent& event) {
    try {
        pending_.push_back(event);
    } catch (const std::bad_alloc&) {
        UI_CHECK_FAILED();
        return -1;
    }
    return 0;
}

void EventManager::DispatchOne(UIEvent& event) {
    CellController& controller = CellController::GetInstance();
    FormHost* forms = FormHost::Get();
    // Bits 16 to 23 give the class: 0x42801 and 0x4a801 both yield 4.
    const bool touch = ((event.id >> 16) & 0xFF) == 4;
    if (touch) {
        if (event.id == kPenDown) {
            penDown_ = true;
            // With a screen that came at tick 1000, a pen down at 1250 is dropped and one at 1300
            // is taken.
            dropPress_ = settling_ && VKL_Fenrik_GetTickCount() - cameAt_ < kSettleMs;
        }
        // Read before the pen up clears it, so that the pen up ending a dropped press is dropped
        // too.
        const bool drop = dropPress_;
        if (event.id == kPenUp) penDown_ = dropPress_ = false;
        if (drop) return;
    }
    const uint32_t changes = controller.GetChangeCount();
    if (touch) {
        int32_t target = -1;
        const UIEventRecord record = {event.id, event.param1, event.param2};
        // The low half of param2 is x and the high half y: 0x00640032 means x 50, y 100.
        int32_t control = forms->HitTest(static_cast<int32_t>(event.param2 & 0xFFFF),
                                         static_cast<int32_t>(event.param2 >> 16), event.id,
                                         record, &target);
        if (control != -1) {
            controller.DispatchEvent(UIEvent(event.id, static_cast<uint32_t>(control),
                                             event.param2, UIEVENT_KIND_INPUT, target));
        }
    } else {
        if (event.id == 1 && event.param1 != 0) {
            const UIStartRecord* start = UIFW_GetStartRecord();
            forms->SetCellFactory(start->factory);
            controller.Init(start->factory, start->firstCell);
            event.param1 = 0;
        }
        if (event.id & 0x800000) {
            VKL_Fenrik_DebugPrintf(
                "[UIFW] hard key event [EventID=0x%04X] [param1=0x%04X] [param2=0x%04X]\n",
                event.id, event.param1, event.param2);
        }
        controller.DispatchEvent(event);
    }
    forms->Flush();
    // Touches and keys change the screen as the driver asked; anything else brought it by itself.
    if (!touch && !(event.id & 0x800000) && controller.GetChangeCount() != changes) {
        settling_ = true;
        cameAt_ = VKL_Fenrik_GetTickCount();
        // The pen went down on the former screen: the rest of that press is dropped up to and
        // including its pen up, and the pressed control is let go.
        if (penDown_) {
            dropPress_ = true;
            forms->CancelPress();
        }
    }
}

int EventManager::DispatchEvent(const UIEvent& event) {
    // A nested call from the same thread takes this lock again before it reaches the test below,
    // so the mutex has to allow that.
    UIMutexLock lock(mutex_);
    // A dispatch asked for from inside a dispatch (a handler feeding input back
    // in) waits its turn: the stack must not change under the running walk.
    if (dispatching_) return PushEvent(event) == 0 ? 0 : -1;
    dispatching_ = true;
    if (module_) VKL_Fenrik_Module_Enter(module_);

    UIEvent working(event);
    for (;;) {
        DispatchOne(working);
        if (pendingHead_ == pending_.size()) {
            pending_.clear();
            pendingHead_ = 0;
            break;
        }
        // Copied out, because a handler may queue more and move the vector's storage. Events go in
        // order: if A and B wait and A queues C, C comes after B.
        working = pending_[pendingHead_++];
    }

    if (module_) VKL_Fenrik_Module_Leave(module_);
    dispatching_ = false;
    return 0;
}

int EventManager::DispatchDirect(const UIEvent& event) {
    UIMutexLock lock(mutex_);
    if (dispatching_) {
        UI_CHECK_FAILED();
        return -1;
    }
    dispatching_ = true;
    const int result = CellController::GetInstance().DispatchEvent(event);
    dispatching_ = false;
    return result;
}

int EventManager::DispatchRecord(const UIEventRecord& record) {
    if (((record.id >> 16) & 0xFF) == 6) {
        VKL_Fenrik_DebugPrintf("[UIFW] UI event [EventID=0x%04X] [Param1=0x%04X] [Param2=0x%04X]\n", record.id,
                               record.param1, record.param2);
    }
    return DispatchDirect(UIEvent(record.id, record.param1, record.param2, UIEVENT_KIND_INPUT, -1));
}

void EventManager::Final() {
    UIMutexLock lock(mutex_);
    // clear() would keep the storage; swapping with an empty vector releases it.
    std::vector<UIEvent, UIAllocator<UIEvent>>().swap(pending_);
    pendingHead_ = 0;
    settling_ = penDown_ = dropPress_ = false;
}

void EventManager::Process() {
    UIMutexLock lock(mutex_);
    if (module_) VKL_Fenrik_Module_Enter(module_);
    TimerManager::GetInstance().Process();
    RefreshScheduler::GetInstance().Poll();
    if (module_) VKL_Fenrik_Module_Leave(module_);
}
