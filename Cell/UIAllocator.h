// Standard-container allocator on "MODULE_ID_UI".
#pragma once

#include <cstddef>
#include <new>

#include "Cell/UIFW.h"

// Lets standard containers draw their memory from the interface's own allocator, turning a refused
// block into std::bad_alloc.
template <class T>
class UIAllocator {
public:
    typedef T value_type;

    UIAllocator() noexcept {}
    template <class U>
    UIAllocator(const UIAllocator<U>&) noexcept {}

    T* allocate(size_t count) {
        // Keeps the product from wrapping: with 8-byte items and a 64-bit size_t, a count of 2^61
        // would ask for 0 bytes.
        if (count > static_cast<size_t>(-1) / sizeof(T)) throw std::bad_alloc();
        void* block = VKL_Malloc(UIFW_GetAllocator(), count * sizeof(T));
        if (!block) throw std::bad_alloc();
        return static_cast<T*>(block);
    }
    void deallocate(T* block, size_t) noexcept { VKL_Free(UIFW_GetAllocator(), block); }

    template <class U>
    bool operator==(const UIAllocator<U>&) const noexcept { return true; }
    template <class U>
    bool operator!=(const UIAllocator<U>&) const noexcept { return false; }
};
