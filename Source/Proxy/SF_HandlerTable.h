// A module's proxy-thread handlers as a table, registered and removed together.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Source/Proxy/SF_ProxyThread.h"

struct SF_HandlerEntry {
    uint32_t request;
    SF_PT_Handler handler;
};

// Results are not examined: a refused registration is traced by the proxy thread.
template <size_t N>
void SF_RegisterHandlerTable(const SF_HandlerEntry (&entries)[N]) {
    for (const SF_HandlerEntry& e : entries) SF_PT_RegisterHandler(e.request, e.handler, 0);
}

template <size_t N>
void SF_UnregisterHandlerTable(const SF_HandlerEntry (&entries)[N]) {
    for (const SF_HandlerEntry& e : entries) SF_PT_UnregisterHandler(e.request, e.handler);
}
