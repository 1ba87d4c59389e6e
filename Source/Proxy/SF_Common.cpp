/*
 * Creates and deletes one lock and three allocators, and wraps their use so that a missing handle
 * is tolerated. Before SF_Common_Initialize the lock calls do nothing and SF_Common_Malloc returns
 * null. SF_Common_Finalize brings that state back, so the pair can be run again, as suspend and
 * resume do.
 */
#include "Source/Proxy/SF_Common.h"

namespace {

constexpr int kAllocatorCount = 3;
constexpr int32_t kAllocatorQuota = -32;
// The order must match SF_AllocatorId, whose values index the table: SF_ALLOC_TG is 1 and gets
// "MODULE_ID_SF_TG".
const char* const kAllocatorNames[kAllocatorCount] = {"MODULE_ID_SF_SYS", "MODULE_ID_SF_TG",
                                                      "MODULE_ID_SF_IS_VIEW"};

VKL_FenrikLock s_commonLock;
VKL_Allocator s_allocators[kAllocatorCount];

}  // namespace

int SF_Common_Initialize(void) {
    VKL_Fenrik_Lock_Create(&s_commonLock, "C_SF_COMMON");
    for (int i = 0; i < kAllocatorCount; ++i)
        s_allocators[i] = VKL_New_Allocator_By_Name(kAllocatorNames[i], kAllocatorQuota, 1);
    return 0;
}

int SF_Common_Finalize(void) {
    for (VKL_Allocator& allocator : s_allocators) {
        if (allocator) VKL_Delete_Allocator(allocator);
        // Cleared so that a second finalize skips it and later requests get null.
        allocator = nullptr;
    }
    if (s_commonLock) VKL_Fenrik_Lock_Destroy(s_commonLock);
    s_commonLock = nullptr;
    return 0;
}

void SF_Common_Lock(void) {
    if (s_commonLock) VKL_Fenrik_Lock_Acquire(s_commonLock);
}

void SF_Common_Unlock(void) {
    if (s_commonLock) VKL_Fenrik_Lock_Release(s_commonLock);
}

VKL_Allocator SF_Common_GetAllocator(int id) {
    // The id is signed, so both ends are tested: -1 and 3 both give null.
    return id >= 0 && id < kAllocatorCount ? s_allocators[id] : nullptr;
}

void* SF_Common_Malloc(int id, size_t size) {
    VKL_Allocator allocator = SF_Common_GetAllocator(id);
    return allocator ? VKL_Malloc(allocator, size) : nullptr;
}

void SF_Common_Free(int id, void* block) {
    VKL_Allocator allocator = SF_Common_GetAllocator(id);
    if (allocator) VKL_Free(allocator, block);
}
