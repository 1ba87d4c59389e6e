// The service layer's common block: the outer lock "C_SF_COMMON" and the three
// service allocators. Both exist from start phase 0 to the end of the teardown.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/vkl/VKL.h"

// Category and level of the service layer's lines in the platform's error report.
constexpr uint32_t SF_REPORT_CATEGORY = 0x10510200;
constexpr int32_t SF_REPORT_LEVEL = 4;

enum SF_AllocatorId {
    SF_ALLOC_SYS = 0,       // "MODULE_ID_SF_SYS"
    SF_ALLOC_TG = 1,        // "MODULE_ID_SF_TG"
    SF_ALLOC_IS_VIEW = 2,   // "MODULE_ID_SF_IS_VIEW"
};

int SF_Common_Initialize(void);   // creates the lock, then the allocators SYS, TG, IS_VIEW
int SF_Common_Finalize(void);     // deletes the allocators, then the lock

// The outer lock of the service layer (recursive). Module locks are taken inside it.
void SF_Common_Lock(void);
void SF_Common_Unlock(void);

// The allocator's handle, null outside phase 0 .. teardown or for an unknown id.
VKL_Allocator SF_Common_GetAllocator(int id);
void* SF_Common_Malloc(int id, size_t size);   // null when refused or absent
void SF_Common_Free(int id, void* block);
