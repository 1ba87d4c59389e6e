// Service-side test set-up: the search module, the proxy thread with request 10, a model-event
// catcher and one logged-in search user.
#pragma once

#include "Source/ISProxy/SearchProxy/CacheManager.h"
#include "Source/ISProxy/SearchProxy/SearchProxyComn.h"
#include "Source/ISProxy/SearchProxy/UserManager.h"
#include "Source/Proxy/SF_ProxyThread.h"
#include "platform/vkl/VKL.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

class ModelEvents {
public:
    static ModelEvents& Get() {
        static ModelEvents e;
        return e;
    }
    static int Stub(uint32_t id) {
        Get().Add(id);
        return 0;
    }
    void Add(uint32_t id) {
        std::lock_guard<std::mutex> lock(mu_);
        ids_.push_back(id);
        cv_.notify_all();
    }
    void Clear() {
        std::lock_guard<std::mutex> lock(mu_);
        ids_.clear();
    }
    // Waits (with a deadline) until `id` has been fired `times` times.
    bool WaitFor(uint32_t id, size_t times = 1, int seconds = 10) {
        std::unique_lock<std::mutex> lock(mu_);
        return cv_.wait_for(lock, std::chrono::seconds(seconds), [&] { return CountLocked(id) >= times; });
    }
    size_t Count(uint32_t id) {
        std::lock_guard<std::mutex> lock(mu_);
        return CountLocked(id);
    }

private:
    size_t CountLocked(uint32_t id) const {
        size_t n = 0;
        for (uint32_t v : ids_) n += v == id;
        return n;
    }
    std::mutex mu_;
    std::condition_variable cv_;
    std::vector<uint32_t> ids_;
};

inline int TestResultUpdateHandler() { return SP_ResultUpdate(); }

// Brings the module and the proxy thread up; the engine is started by the caller.
inline void SearchServiceUp() {
    ModelEvents::Get().Clear();
    VKL_Fenrik_UIFW_Stubs_Set(nullptr, nullptr, ModelEvents::Stub);
    SP_InitModuleState();
    SF_PT_Create();
    SF_PT_RegisterHandler(10, TestResultUpdateHandler, 0);
    SF_PT_Start();
}

inline void SearchServiceDown() {
    SF_PT_Stop();
    SF_PT_UnregisterHandler(10, TestResultUpdateHandler);
    SF_PT_Destroy();
    SP_FreeModuleState();
    VKL_Fenrik_UIFW_Stubs_Set(nullptr, nullptr, nullptr);
}
