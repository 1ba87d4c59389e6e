// A scripted search engine: index lists of a chosen size, data records that carry the index
// of their index record, sorts that reverse and filters that keep the even records, answers
// from one worker thread, and a log of every request it was given.
#include "tests/service/search/scripted/ScriptedEngine.h"

#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

// Works both ways: the tests set sizes and switches here, and some engine calls leave their
// arguments in it for the tests to read.
Script g_script;

namespace {
struct Req {
    uint8_t frame[232] = {};
    std::vector<uint8_t> index;
    // An index and not a pointer, because the log is a vector that may move its entries when it
    // grows.
    size_t call = 0;   // its entry in g_calls
};
std::vector<ScriptedCall> g_calls;
std::deque<int32_t> g_held;
// List kinds that are ever requested, one bit each.
const int32_t kBitLists[] = {0, 1, 4, 5, 6, 7, 9, 10, 11, 12, 13, 17, 18, 19, 20, 21, 22, 23, 30, 31, 32, 33, 34, 35, 36, 39, 41};
// These lists hold data records of 788 bytes; the others made here hold index records of 56.
bool IsDataList(int32_t list) {
    return list == 13 || (list >= 17 && list <= 22) || list == 31 || list == 33;
}
std::mutex g_mu;
std::condition_variable g_cv;
std::map<int32_t, Req> g_reqs;
std::deque<int32_t> g_queue;
std::thread g_worker;
bool g_run = false;
int32_t g_next = 1;
IS_Search_ResultCallback g_cb = nullptr;

// Builds the answer from the request frame, with the kind at offset 0 and the list bits at offset
// 8, and hands it to the callback on the calling thread. The order of the cases matters, since the
// last one takes whatever the others leave.
void Answer(int32_t h, const Req& r) {
    uint32_t bits, kind;
    std::memcpy(&kind, r.frame, 4);
    std::memcpy(&bits, r.frame + 8, 4);
    int32_t list = IS_Search_BitsToList(bits);
    std::vector<uint8_t> data;
    uint32_t count = 0;
    if (bits & (IS_SEARCH_BITS_DETAIL | IS_SEARCH_BITS_POINTINFO)) {   // one record: the frame's +28..
        // Lists 37 and 38 are not in the bit table, so the number found above is replaced. The
        // answer repeats 48 bytes of the frame, which lets a test see what was asked.
        list = bits & IS_SEARCH_BITS_DETAIL ? 37 : 38;
        count = 1;
        data.assign(list == 37 ? IS_SEARCH_DETAIL_SIZE : IS_SEARCH_POINTINFO_SIZE, 0);
        std::memcpy(data.data(), r.frame + 28, 48);
    } else if (!r.index.empty() && IsDataList(list)) {   // data fetch: one record per index record
        count = static_cast<uint32_t>(r.index.size() / 56);
        // Returns without calling back, so the request never completes.
        if (g_script.dropData) return;
        data.resize(count * 788);
        for (uint32_t k = 0; k < count; ++k) {
            // The record number goes from offset 4 of the index record to offset 380 of the data
            // record, so a test can tell which index record each data record was fetched for.
            std::memcpy(&data[k * 788 + 380], &r.index[k * 56 + 4], 4);
            std::memcpy(&data[k * 788 + 392], &kind, 4);
        }
    } else if (list == 9 || list == 36 || list == 10) {   // sort: reversed; filter: even records
        uint32_t n = static_cast<uint32_t>(r.index.size() / 56);
        for (uint32_t k = 0; k < n; ++k) {
            uint32_t from = list == 10 ? k : n - 1 - k;
            uint32_t no;
            std::memcpy(&no, &r.index[from * 56 + 4], 4);
            // The filter goes by the stored record number and not by the position: 0, 1, 2, 3
            // becomes 0, 2, and the sorted list 3, 2, 1, 0 becomes 2, 0.
            if (list == 10 && no % 2) continue;
            data.insert(data.end(), r.index.begin() + from * 56, r.index.begin() + (from + 1) * 56);
        }
        count = static_cast<uint32_t>(data.size() / 56);
    } else {
        count = g_script.total;
        data.resize(count * 56);
        for (uint32_t k = 0; k < count; ++k) {
            std::memcpy(&data[k * 56 + 4], &k, 4);   // record number
            // Ten records in a row share one value here: record 25 gets 2.
            data[k * 56 + 21] = static_cast<uint8_t>(k / 10);
        }
    }
    // The result points into a local vector, so the callback must copy what it wants to keep. An
    // empty answer carries a null pointer.
    IS_SearchResult res{data.empty() ? nullptr : data.data(), static_cast<uint32_t>(data.size()), count, 0, 0,
                        list == 9 || list == 36 ? 1u : 0u, 0};
    if (g_cb) g_cb(h, list, &res);
}

void Worker() {
    std::unique_lock<std::mutex> lock(g_mu);
    for (;;) {
        g_cv.wait(lock, [] { return !g_run || !g_queue.empty(); });
        if (!g_run) return;
        int32_t h = g_queue.front();
        g_queue.pop_front();
        // While the hold is on, handles are set aside in their order of arrival and their requests
        // stay open, so they can still be cancelled.
        if (g_script.holdAsync) {
            g_held.push_back(h);
            continue;
        }
        auto it = g_reqs.find(h);
        if (it == g_reqs.end()) continue;   // cancelled
        Req r = it->second;
        g_reqs.erase(it);
        // The request is copied and erased first, then the lock is released for the callback. A
        // callback that creates or starts another request takes the same mutex, which is not
        // recursive, and would otherwise block for good.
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
        g_held.clear();
        g_reqs.clear();
    }
    g_cv.notify_all();
    // The join comes after the lock is released, because the worker needs the mutex to wake up and
    // see that it should end. The joinable check lets a second stop pass without harm.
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
    Req& r = g_reqs[h];
    std::memcpy(r.frame, f, 232);
    // Opens the log entry that the later calls on this handle write to, so the condition must be
    // set before the index list or a run.
    r.call = g_calls.size();
    g_calls.emplace_back();
    std::memcpy(g_calls.back().frame, f, 232);
    return 0;
}
int IS_Search_SetIndexList(int32_t h, const IS_SearchIndexList* l) {
    std::lock_guard<std::mutex> lock(g_mu);
    const uint8_t* p = static_cast<const uint8_t*>(l->data);
    Req& r = g_reqs[h];
    r.index.assign(p, p + l->byteSize);
    ScriptedCall& c = g_calls[r.call];
    c.handedIndex = true;
    c.indexSource = l->sourceList;
    c.indexCount = l->count;
    return 0;
}
int IS_Search_RunRequest(int32_t h) {
    Req r;
    {
        std::lock_guard<std::mutex> lock(g_mu);
        r = g_reqs[h];
        g_reqs.erase(h);
        g_calls[r.call].ran = true;
    }
    // Answers on the caller's thread before returning, and not under the lock. The ran flag in the
    // log tells such a request from one that went through the queue.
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
    // Removing the request is what cancels it: a held handle stays in its own queue, and the
    // worker drops it after the release because it finds no request for it.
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
uint32_t IS_Search_ListToBits(int32_t list) {
    // A list's bit is its position in the table: list 9 is the seventh entry and gives 1 << 6, or
    // 0x40. The 27 entries fit into 32 bits, and a list that is not in the table gives 0.
    for (size_t k = 0; k < sizeof kBitLists / sizeof kBitLists[0]; ++k)
        if (kBitLists[k] == list) return 1u << k;
    return 0;
}
int32_t IS_Search_BitsToList(uint32_t bits) {
    // With several bits set, the lowest one decides the list.
    for (size_t k = 0; k < sizeof kBitLists / sizeof kBitLists[0]; ++k)
        if (bits & (1u << k)) return kBitLists[k];
    return -1;
}
int IS_Search_GetClassInfo16(uint16_t code, void* record) {
    auto it = g_script.classes.find(code);
    // Only the classes that the test has put into the script are known; any other code fails and
    // leaves the record untouched.
    if (it == g_script.classes.end()) return -1;
    std::memset(record, 0, 168);
    std::memcpy(static_cast<uint8_t*>(record) + 4, &it->second.first, 4);
    std::memcpy(static_cast<uint8_t*>(record) + 8, &it->second.second, 4);
    return 0;
}
int IS_Search_GetClassInfo32(uint32_t, void*) { return -1; }
int IS_Search_GetClassName16(uint16_t, void*, uint16_t, uint16_t) { return -1; }
int IS_Search_CompareCode16(const void* a, const void* b) { return std::memcmp(a, b, 2); }
int IS_Search_CompareCode32(const void* a, const void* b) { return std::memcmp(a, b, 4); }
int IS_Search_GetAreaNames(uint32_t code, char*) {
    g_script.areaNamesCode = code;
    return 0;
}
int IS_Search_SetCurrentArea(uint32_t code, uint32_t* out) {
    g_script.currentArea = code;
    if (out) *out = code;
    return 0;
}
int IS_Search_SetDealerMenuLevel(int32_t level, uint16_t*) {
    g_script.dealerLevel = level;
    return 0;
}
int IS_Search_PassThrough(uintptr_t a, uintptr_t b, uintptr_t c, uintptr_t d, uintptr_t e, uintptr_t f) {
    const uintptr_t args[6] = {a, b, c, d, e, f};
    std::memcpy(g_script.passThrough, args, sizeof args);
    return 0;
}
int IS_Search_Test_OpenRequests(void) { return 0; }

std::vector<ScriptedCall> Scripted_Calls() {
    // The copy is made under the lock, so a test can look at the log while the worker is still
    // busy.
    std::lock_guard<std::mutex> lock(g_mu);
    return g_calls;
}
void Scripted_ReleaseHeld() {
    std::lock_guard<std::mutex> lock(g_mu);
    // The hold ends under the same lock that puts the handles back. If it were still on when the
    // worker took them, they would be set aside again.
    g_script.holdAsync = false;
    for (int32_t h : g_held) g_queue.push_back(h);
    g_held.clear();
    g_cv.notify_all();
}
