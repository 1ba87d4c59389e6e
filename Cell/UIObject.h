// Root of every interface object: allocated and freed on "MODULE_ID_UI".
#pragma once

#include <cstddef>

class UIObject {
public:
    virtual ~UIObject() {}
    static void* operator new(size_t size) noexcept;   // null when the allocator refuses
    static void operator delete(void* block) noexcept;
    // Placement form, for objects built in storage the caller owns.
    static void* operator new(size_t, void* where) noexcept { return where; }
    static void operator delete(void*, void*) noexcept {}
};
