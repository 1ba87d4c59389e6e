/*
 * Runs handlers on one worker thread in answer to posted request ids. SF_PT_PostRequest puts an id
 * in the queue and raises the work bit; SF_PT_ThreadMain wakes on it and SF_PT_DispatchOne takes
 * the front id and calls its handlers. The lock guards the queue and the handler table, while the
 * event bits carry wake, stop and ended signals. SF_PT_Create must come before posting or
 * registering, and SF_PT_Destroy ends the thread before it frees the lock and event.
 */
#include "Source/Proxy/SF_ProxyThread.h"

#include <cstddef>
#include <cstring>

#include "Source/Library/SF_Assert.h"
#include "platform/vkl/VKL.h"

namespace {

// Used entries are packed from the front, so the first unused one marks the end of the queue.
struct PTQueueEntry {
    uint32_t used;
    uint32_t id;
    int32_t priority;
};
static_assert(sizeof(PTQueueEntry) == 12, "queue entry layout");
static_assert(offsetof(PTQueueEntry, id) == 4 && offsetof(PTQueueEntry, priority) == 8, "queue entry layout");

// Handlers fill slots 0 to count - 1 without gaps, and `data` is kept in step with them.
struct PTHandlerRow {
    SF_PT_Handler handlers[SF_PT_HANDLER_SLOTS];
    uint32_t data[SF_PT_HANDLER_SLOTS];
    uint32_t count;
};

constexpr int32_t kRequestPriority = 3;
constexpr int32_t kInvalidPriority = 4;
constexpr uint32_t kAllBits = 0xFFFFFFFFu;

VKL_FenrikEvent s_event;
VKL_FenrikLock s_lock;
VKL_FenrikThread s_thread;
PTQueueEntry s_queue[SF_PT_QUEUE_SIZE];
PTHandlerRow s_table[SF_PT_REQUEST_COUNT];

void ClearState() {
    s_event = nullptr;
    s_lock = nullptr;
    s_thread = nullptr;
    memset(s_queue, 0, sizeof s_queue);
    memset(s_table, 0, sizeof s_table);
}

}  // namespace

int SF_PT_Create(void) {
    ClearState();
    // The event must exist before the thread runs, since its loop waits on it at once. The lock
    // can follow the thread's creation because the thread runs only after SF_PT_Start.
    VKL_Fenrik_Event_Create(&s_event, "PT_Event");
    const VKL_Fenrik_ThreadParams params = {SF_PT_ThreadMain, 512, 4};
    VKL_Fenrik_Thread_Create(&s_thread, "PT_TAST", &params);
    VKL_Fenrik_Lock_Create(&s_lock, "C_SF_PT");
    return 0;
}

int SF_PT_Start(void) {
    VKL_Fenrik_Thread_Start(s_thread, 0);
    return 0;
}

int SF_PT_Stop(void) {
    SF_PT_SetEventBits(SF_PT_EVENT_STOP);
    // A thread that never ran will never set the ended bit: do not wait for it.
    if (!VKL_Fenrik_Thread_IsStarted(s_thread)) return 0;
    uint32_t bits = 0;
    // The ended bit is kept, not cleared, so the repeated stop from SF_PT_Destroy finds it still
    // set.
    VKL_Fenrik_Event_Wait(VKL_EVENT_WAIT_KEEP, &bits, s_event, SF_PT_EVENT_ENDED, 0);
    return 0;
}

int SF_PT_Destroy(void) {
    // The thread goes first: it must be gone before the objects it uses are.
    if (VKL_Fenrik_Thread_IsStarted(s_thread)) SF_PT_Stop();
    if (s_thread) VKL_Fenrik_Thread_Destroy(s_thread);
    if (s_event) VKL_Fenrik_Event_Destroy(s_event);
    if (s_lock) VKL_Fenrik_Lock_Destroy(s_lock);
    ClearState();
    return 0;
}

int32_t SF_PT_GetPriority(uint32_t id) {
    if (id >= SF_PT_REQUEST_COUNT) {
        SF_ASSERT_FAIL();
        return kInvalidPriority;
    }
    // Every valid id has the same priority, so requests are served in the order they were posted.
    return kRequestPriority;
}

int SF_PT_SetEventBits(uint32_t bits) {
    VKL_Fenrik_Event_Set(s_event, bits);
    return 0;
}

int SF_PT_PostRequest(uint32_t id) {
    const int32_t priority = SF_PT_GetPriority(id);
    if (id >= SF_PT_REQUEST_COUNT || !s_lock) return 0;   // never reaches the table
    VKL_Fenrik_Lock_Acquire(s_lock);
    // The last slot is in use only when the queue is full. An id waits at most once, so 20 used
    // slots hold all 20 ids and the refused one is already among them.
    if (s_queue[SF_PT_QUEUE_SIZE - 1].used) {
        VKL_Fenrik_Lock_Release(s_lock);
        return 0;
    }
    for (int i = 0; i < SF_PT_QUEUE_SIZE; ++i) {
        PTQueueEntry& e = s_queue[i];
        if (!e.used) {
            e = {1, id, priority};
            SF_PT_SetEventBits(SF_PT_EVENT_WORK);
            break;
        }
        if (e.id == id) break;   // already waiting
        if (e.priority < priority) {
            // Opens a gap at i by moving the tail back one place; for i = 0 that is 19 entries.
            // The last slot was found unused above, so no request is pushed out.
            memmove(&s_queue[i + 1], &s_queue[i], sizeof(PTQueueEntry) * (SF_PT_QUEUE_SIZE - 1 - i));
            e = {1, id, priority};
            SF_PT_SetEventBits(SF_PT_EVENT_WORK);
            break;
        }
    }
    VKL_Fenrik_Lock_Release(s_lock);
    return 0;
}

int SF_PT_RegisterHandler(uint32_t id, SF_PT_Handler handler, uint32_t data) {
    if (id >= SF_PT_REQUEST_COUNT || !handler || !s_lock) {
        SF_ASSERT_FAIL();
        return -1;
    }
    VKL_Fenrik_Lock_Acquire(s_lock);
    PTHandlerRow& row = s_table[id];
    // Seven is the limit, and a handler may stand only once in a row; otherwise it would be called
    // twice for one request.
    bool refused = row.count >= SF_PT_MAX_HANDLERS;
    for (uint32_t i = 0; !refused && i < row.count; ++i)
        if (row.handlers[i] == handler) refused = true;
    if (refused) {
        SF_ASSERT_FAIL();
        VKL_Fenrik_Lock_Release(s_lock);
        return -1;
    }
    row.handlers[row.count] = handler;
    row.data[row.count] = data;
    ++row.count;
    VKL_Fenrik_Lock_Release(s_lock);
    return 0;
}

int SF_PT_UnregisterHandler(uint32_t id, SF_PT_Handler handler) {
    if (id >= SF_PT_REQUEST_COUNT || !s_lock) {
        SF_ASSERT_FAIL();
        return -1;
    }
    VKL_Fenrik_Lock_Acquire(s_lock);
    PTHandlerRow& row = s_table[id];
    for (uint32_t i = 0; i < row.count; ++i) {
        if (row.handlers[i] != handler) continue;
        // Closes the gap so that the order of the remaining handlers holds. With three handlers
        // and the first removed, slots 1 and 2 move to 0 and 1, and slot 2 is cleared.
        for (uint32_t j = i; j + 1 < row.count; ++j) {
            row.handlers[j] = row.handlers[j + 1];
            row.data[j] = row.data[j + 1];
        }
        --row.count;
        row.handlers[row.count] = nullptr;
        row.data[row.count] = 0;
        VKL_Fenrik_Lock_Release(s_lock);
        return 0;
    }
    SF_ASSERT_FAIL();   // empty row, or not registered here
    VKL_Fenrik_Lock_Release(s_lock);
    return -1;
}

int SF_PT_DispatchOne(void) {
    VKL_Fenrik_Lock_Acquire(s_lock);
    if (!s_queue[0].used) {
        SF_ASSERT_FAIL();
        VKL_Fenrik_Lock_Release(s_lock);
        return -1;
    }
    const uint32_t id = s_queue[0].id;
    int i = 0;
    // Moves the waiting requests forward by one; i stops at the last used entry, which is then
    // cleared.
    for (; i + 1 < SF_PT_QUEUE_SIZE && s_queue[i + 1].used; ++i) s_queue[i] = s_queue[i + 1];
    s_queue[i] = PTQueueEntry{};
    // The thread's wait has cleared the work bit and only one request is taken per wake, so the
    // bit is raised again while others wait. Without this they would sit until the next post.
    if (s_queue[0].used) SF_PT_SetEventBits(SF_PT_EVENT_WORK);
    VKL_Fenrik_Lock_Release(s_lock);

    // The lock is not held while a handler runs, so handlers may post and register;
    // the count is read again before each call.
    for (uint32_t slot = 0;; ++slot) {
        VKL_Fenrik_Lock_Acquire(s_lock);
        SF_PT_Handler handler = slot < s_table[id].count ? s_table[id].handlers[slot] : nullptr;
        VKL_Fenrik_Lock_Release(s_lock);
        if (!handler) break;
        handler();
    }
    return 0;
}

void SF_PT_ThreadMain(void) {
    const VKL_Fenrik_ModuleRecord record = {"SF_ProxyThread", 10, sf_freeze_resume_func, sf_freeze_hook2, nullptr, 0};
    VKL_FenrikModule module = VKL_Fenrik_Module_Register(&record);
    if (!module) SF_ASSERT_FAIL();
    for (;;) {
        uint32_t bits = 0;
        // Waiting clears the bits it returns, so each signal is acted on once.
        if (VKL_Fenrik_Event_Wait(VKL_EVENT_WAIT_CLEAR, &bits, s_event, kAllBits, 0) != 0) {
            SF_ASSERT_FAIL();   // no event group: nothing can wake us
            break;
        }
        if (bits & SF_PT_EVENT_WORK) {
            if (module) VKL_Fenrik_Module_Enter(module);
            SF_PT_DispatchOne();
            if (module) VKL_Fenrik_Module_Leave(module);
        }
        // Tested after the work bit, so when both arrive together one more request is dispatched
        // before the loop ends.
        if (bits & SF_PT_EVENT_STOP) break;
    }
    if (module) VKL_Fenrik_Module_Unregister(module);
    // Must stay the thread's last act: whoever waits for this bit may go on to destroy the event
    // and the lock.
    SF_PT_SetEventBits(SF_PT_EVENT_ENDED);
}

int sf_freeze_resume_func(void) {
    VKL_Error_Report_Write_SrcFile(__FILE__, 448, 0x10510200, 4, "[SF]: sf_freeze_resume_func!! \n");
    return 0;
}

int sf_freeze_hook2(int value) { return value; }

void SF_TraceIn(uint32_t /*number*/) {}
void SF_TraceOut(uint32_t /*number*/) {}
