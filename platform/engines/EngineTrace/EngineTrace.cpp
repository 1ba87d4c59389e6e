/*
 * Keeps one process-wide list of calls in arrival order, with a mutex held for every read and
 * write of it.
 */
#include "platform/engines/EngineTrace.h"

#include <mutex>

namespace {
std::mutex g_mutex;
std::vector<std::string> g_calls;
}  // namespace

void EngineTrace_Record(const std::string& call) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_calls.push_back(call);
}

std::vector<std::string> EngineTrace_Get() {
    std::lock_guard<std::mutex> lock(g_mutex);
    // The copy is made while the lock is held, so later calls do not change it.
    return g_calls;
}

std::vector<std::string> EngineTrace_Get(const std::string& prefix) {
    std::lock_guard<std::mutex> lock(g_mutex);
    std::vector<std::string> out;
    // An empty prefix matches every entry; an entry shorter than the prefix never matches.
    for (const std::string& c : g_calls)
        if (c.compare(0, prefix.size(), prefix) == 0) out.push_back(c);
    return out;
}

void EngineTrace_Clear() {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_calls.clear();
}

int32_t EngineTrace_Call(const char* name) {
    EngineTrace_Record(name);
    return 0;
}

int32_t EngineTrace_Call(const char* name, int64_t argument) {
    EngineTrace_Record(std::string(name) + "(" + std::to_string(argument) + ")");
    return 0;
}
