#include "Cell/UIObject.h"

#include "Cell/UIFW.h"

void* UIObject::operator new(size_t size) noexcept {
    return VKL_Malloc(UIFW_GetAllocator(), size);
}

// The block names its allocator, so a late free (after UIFW_Final) is still exact.
void UIObject::operator delete(void* block) noexcept { VKL_Free(UIFW_GetAllocator(), block); }
