// The proxy thread "PT_TAST": a fixed queue of request ids taken one at a time,
// each calling the handlers registered for its id.
#pragma once

#include <cstdint>

enum {
    SF_PT_REQUEST_COUNT = 20,   // request ids 0 to 19
    SF_PT_QUEUE_SIZE = 20,
    SF_PT_HANDLER_SLOTS = 8,
    SF_PT_MAX_HANDLERS = 7,     // the eighth slot always stays empty
};

// Bits of the event-flag group "PT_Event".
enum {
    SF_PT_EVENT_WORK = 0x1,
    SF_PT_EVENT_STOP = 0x4,
    SF_PT_EVENT_ENDED = 0x8,
};

typedef int (*SF_PT_Handler)(void);

int SF_PT_Create(void);
int SF_PT_Start(void);
int SF_PT_Stop(void);
int SF_PT_Destroy(void);
int SF_PT_PostRequest(uint32_t id);
int SF_PT_RegisterHandler(uint32_t id, SF_PT_Handler handler, uint32_t data);
int SF_PT_UnregisterHandler(uint32_t id, SF_PT_Handler handler);
int SF_PT_SetEventBits(uint32_t bits);
int32_t SF_PT_GetPriority(uint32_t id);
int SF_PT_DispatchOne(void);
void SF_PT_ThreadMain(void);

int sf_freeze_resume_func(void);
int sf_freeze_hook2(int value);

// Trace markers around every operation of the service layer's interface files.
void SF_TraceIn(uint32_t number);
void SF_TraceOut(uint32_t number);
