// A scripted search engine: index lists of a chosen size, data records that carry the index
// of their index record, answers from one worker thread, and answers a test can hold back.
#include "tests/service/search/scripted/ScriptedEngine.h"

#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

Script g_script;

namespace {
struct Req {
    uint8_t frame[232] = {};
    std::vector<uint8_t> index;
};
std::mutex g_mu;
std::condition_variable g_cv;
std::map<int32_t, Req> g_reqs;
std::deque<int32_t> g_queue;
std::thread g_worker;
bool g_run = false;
int32_t g_next = 1;
IS_Search_ResultCallback g_cb = nullptr;

void Answer(int32_t h, const Req& r) {
    uint32_t bits, kind;
    std::memcpy(&kind, r.frame, 4);
    std::memcpy(&bits, r.frame + 8, 4);
    int32_t list = IS_Search_BitsToList(bits);
    std::vector<uint8_t> data;
    uint32_t count = 0;
    if (!r.index.empty()) {   // data fetch: one record per index record
        count = static_cast<uint32_t>(r.index.size() / 56);
        if (g_script.dropData) return;
        data.resize(count * 788);
        for (uint32_t k = 0; k < count; ++k) std::memcpy(&data[k * 788 + 380], &r.index[k * 56 + 4], 4);
    } else {
        count = g_script.total;
        data.resize(count * 56);
        for (uint32_t k = 0; k < count; ++k) {
            std::memcpy(&data[k * 56 + 4], &k, 4);   // record number
            data[k * 56 + 21] = static_cast<uint8_t>(k / 10);
        }
    }
    IS_SearchResult res{data.empty() ? nullptr : data.data(), static_cast<uint32_t>(data.size()), count, 0, 0, 0, 0};
    if (g_cb) g_cb(h, list, &res);
}

void Worker() {
    std::unique_lock<std::mutex> lock(g_mu);
    for (;;) {
        g_cv.wait(lock, [] { return !g_run || !g_queue.empty(); });
        if (!g_run) return;
        int32_t h = g_queue.front();
        g_queue.pop_front();
        Req r = g_reqs[h];
        g_reqs.erase(h);
        lock.unlock();
        Answer(h, r);
        lock.lock();
    }
}
}  // namespace

int IS_Search_Initialize(int32_t) { return 0; }
int IS_Search_Start(void) {
    g_run = true;
    g_worker = std::thread(Worker);
    return 0;
}
int IS_Search_Stop(void) {
    {
        std::lock_guard<std::mutex> lock(g_mu);
        g_run = false;
        g_queue.clear();
        g_reqs.clear();
    }
    g_cv.notify_all();
    if (g_worker.joinable()) g_worker.join();
    return 0;
}
int IS_Search_Terminate(void) { return IS_Search_Stop(); }
int IS_Search_RegisterResultCallback(IS_Search_ResultCallback cb, uint32_t) {
    g_cb = cb;
    return 0;
}
int IS_Search_CreateRequest(int32_t* h) {
    std::lock_guard<std::mutex> lock(g_mu);
    *h = g_next++;
    g_reqs[*h] = Req{};
    return 0;
}
int IS_Search_SetCondition(int32_t h, const void* f) {
    std::lock_guard<std::mutex> lock(g_mu);
    std::memcpy(g_reqs[h].frame, f, 232);
    return 0;
}
int IS_Search_SetIndexList(int32_t h, const IS_SearchIndexList* l) {
    std::lock_guard<std::mutex> lock(g_mu);
    const uint8_t* p = static_cast<const uint8_t*>(l->data);
    g_reqs[h].index.assign(p, p + l->byteSize);
    return 0;
}
int IS_Search_RunRequest(int32_t h) {
    Req r;
    {
        std::lock_guard<std::mutex> lock(g_mu);
        r = g_reqs[h];
        g_reqs.erase(h);
    }
    Answer(h, r);
    return 0;
}
int IS_Search_StartRequest(int32_t h) {
    {
        std::lock_guard<std::mutex> lock(g_mu);
        g_queue.push_back(h);
    }
    g_cv.notify_one();
    return 0;
}
int IS_Search_CancelRequest(int32_t h) {
    std::lock_guard<std::mutex> lock(g_mu);
    g_reqs.erase(h);
    for (auto it = g_queue.begin(); it != g_queue.end(); ++it)
        if (*it == h) {
            g_queue.erase(it);
            break;
        }
    return 0;
}
int IS_Search_HasFreeTasks(int32_t) { return 1; }
int IS_Search_PointInfoBegin(void) { return 0; }
int IS_Search_PointInfoEnd(void) { return 0; }
int IS_Search_ConvertKeyword(const void* s, void* d, uint32_t n, uint32_t) {
    std::memmove(d, s, n);
    return 0;
}
uint32_t IS_Search_ListToBits(int32_t list) { return list >= 0 && list < 30 ? 1u << list : list == 30 ? 0 : 0x20000000u; }
int32_t IS_Search_BitsToList(uint32_t bits) {
    for (int k = 0; k < 30; ++k)
        if (bits & (1u << k)) return k;
    return -1;
}
int IS_Search_GetClassInfo16(uint16_t, void*) { return -1; }
int IS_Search_GetClassInfo32(uint32_t, void*) { return -1; }
int IS_Search_GetClassName16(uint16_t, void*, uint16_t, uint16_t) { return -1; }
int IS_Search_CompareCode16(const void* a, const void* b) { return std::memcmp(a, b, 2); }
int IS_Search_CompareCode32(const void* a, const void* b) { return std::memcmp(a, b, 4); }
int IS_Search_GetAreaNames(uint32_t, char*) { return -1; }
int IS_Search_SetCurrentArea(uint32_t, uint32_t*) { return 0; }
int IS_Search_SetDealerMenuLevel(int32_t, uint16_t*) { return 0; }
int IS_Search_PassThrough(uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t) { return 0; }
int IS_Search_Test_OpenRequests(void) { return 0; }
