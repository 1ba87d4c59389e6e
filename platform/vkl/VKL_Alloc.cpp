// Named allocators: every block carries a small header naming its allocator, so
// any thread may free a block and the counts stay exact.
#include "platform/vkl/VKL.h"
#include "platform/vkl/VKL_Internal.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// Hands out heap memory on behalf of named allocators and refuses a request that would break a
// limit. An allocation passes the deleted and reclaimed checks, then the allocator's own limit and
// its pool's quota, is counted in both totals, and only then reaches malloc. The record pointer
// and size stored in front of the block let a free subtract exactly what was counted, whichever
// handle the caller passes. Persistent and transient functions share these paths and differ only
// in the pool index, and in that transient allocators have no limit of their own.
struct VKL_AllocatorRec {
    std::string name;
    int pool = 0;             // top-level index: 0 persistent, 1 transient
    size_t ownLimit = 0;      // 0 = none
    // Sums requested sizes only; header bytes are not counted here or in the pool total.
    std::atomic<size_t> inUse{0};
    std::atomic<bool> deleted{false};
};

namespace {

constexpr uint32_t kBlockMagic = 0x564B4C42;   // "VKLB"
constexpr int kPools = 2;

struct alignas(16) BlockHeader {
    VKL_AllocatorRec* owner;
    uint32_t size;
    uint32_t magic;
};
static_assert(sizeof(BlockHeader) == 16, "block header keeps 16-byte alignment");

// Guards the allocator list, and every allocation that a limit applies to, so
// that a limit is checked and the bytes counted in one step. Allocations without
// a limit and every free only touch the atomic counts.
std::mutex g_mutex;
// Records live until the process ends: a block may be freed after its
// allocator was deleted, and must still find a valid owner.
std::vector<std::unique_ptr<VKL_AllocatorRec>> g_allocators;
// MiB per pool; zero or any negative value means no quota.
std::atomic<int32_t> g_quotaMiB[kPools] = {{-1}, {-1}};
std::atomic<bool> g_reclaimed[kPools] = {{false}, {false}};
std::atomic<size_t> g_poolInUse[kPools] = {{0}, {0}};
std::atomic<int64_t> g_testFreeMemory{-1};

VKL_AllocatorRec* NewAllocator(const char* name, int pool, int32_t ownMiB) {
    auto rec = std::make_unique<VKL_AllocatorRec>();
    rec->name = name ? name : "";
    rec->pool = pool;
    // Turns MiB into bytes: 3 becomes 3 << 20 = 3145728. Zero and negative values give 0, which
    // Allocate reads as no limit.
    rec->ownLimit = ownMiB > 0 ? static_cast<size_t>(ownMiB) << 20 : 0;
    std::lock_guard<std::mutex> lock(g_mutex);
    g_allocators.push_back(std::move(rec));
    return g_allocators.back().get();
}

// Marks the record deleted, so Allocate refuses it from then on, but frees neither the record nor
// its blocks. A second delete returns early and does not repeat the report. The report is made
// after the lock is released.
void DeleteAllocator(VKL_AllocatorRec* rec) {
    if (!rec) return;
    size_t left;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (rec->deleted) return;
        rec->deleted = true;
        left = rec->inUse.load();
    }
    if (left) {
        char text[160];
        snprintf(text, sizeof text, "allocator %s deleted with %zu bytes in use", rec->name.c_str(), left);
        VKL_REPORT(text);
    }
}

void* Allocate(VKL_AllocatorRec* rec, size_t size) {
    // The header keeps the size in 32 bits, so the largest accepted request is 4294967295 - 16 =
    // 4294967279 bytes.
    if (!rec || size > UINT32_MAX - sizeof(BlockHeader)) return nullptr;
    if (rec->deleted.load() || g_reclaimed[rec->pool].load()) return nullptr;
    const int32_t quota = g_quotaMiB[rec->pool].load();
    // This first look at the quota only picks the path. The locked path repeats the checks and
    // reads the quota again, because all of them may have changed while waiting for the mutex.
    if (rec->ownLimit || quota > 0) {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (rec->deleted.load() || g_reclaimed[rec->pool].load()) return nullptr;
        if (rec->ownLimit && rec->inUse.load() + size > rec->ownLimit) return nullptr;
        const int32_t limit = g_quotaMiB[rec->pool].load();
        // A request that lands exactly on the limit passes. With a quota of 1 MiB (1048576 bytes)
        // and 1048000 in use, 576 more bytes fit and 577 are refused.
        if (limit > 0 && g_poolInUse[rec->pool].load() + size > (static_cast<size_t>(limit) << 20)) return nullptr;
        g_poolInUse[rec->pool] += size;
        rec->inUse += size;
    } else {
        g_poolInUse[rec->pool] += size;
        rec->inUse += size;
    }
    // The bytes are already counted, so malloc can run outside the lock without another thread
    // claiming the same room; a failure has to take both counts back. A request for 0 bytes still
    // gets a block of its own and counts as 0.
    auto* h = static_cast<BlockHeader*>(malloc(sizeof(BlockHeader) + (size ? size : 1)));
    if (!h) {
        g_poolInUse[rec->pool] -= size;
        rec->inUse -= size;
        return nullptr;
    }
    h->owner = rec;
    h->size = static_cast<uint32_t>(size);
    h->magic = kBlockMagic;
    return h + 1;
}

// Steps back one header to find the owner and subtracts the stored size from that owner and its
// pool. A handle that differs from the owner is reported, yet the block is freed all the same; a
// null handle skips the comparison.
void Release(VKL_AllocatorRec* rec, void* block) {
    if (!block) return;
    BlockHeader* h = static_cast<BlockHeader*>(block) - 1;
    if (h->magic != kBlockMagic || !h->owner) {
        VKL_REPORT("free of a block that no allocator handed out");
        return;
    }
    VKL_AllocatorRec* owner = h->owner;
    if (rec && owner != rec) {
        char text[160];
        snprintf(text, sizeof text, "block of %s freed on %s", owner->name.c_str(), rec->name.c_str());
        VKL_REPORT(text);
    }
    g_poolInUse[owner->pool] -= h->size;
    owner->inUse -= h->size;
    h->magic = 0;
    free(h);
}

}  // namespace

VKL_Allocator VKL_New_Allocator_By_Name(const char* name, int32_t quota, int32_t /*flags*/) {
    return NewAllocator(name, 0, quota);
}
void VKL_Delete_Allocator(VKL_Allocator allocator) { DeleteAllocator(allocator); }
void* VKL_Malloc(VKL_Allocator allocator, size_t size) { return Allocate(allocator, size); }
void VKL_Free(VKL_Allocator allocator, void* block) { Release(allocator, block); }

VKL_Allocator VKL_New_Trans_Allocator_By_Name(const char* name, int32_t /*pool*/) {
    return NewAllocator(name, 1, -1);
}
void VKL_Delete_Trans_Allocator(VKL_Allocator allocator) { DeleteAllocator(allocator); }
void* VKL_Trans_Malloc(VKL_Allocator allocator, size_t size) { return Allocate(allocator, size); }
void VKL_Trans_Free(VKL_Allocator allocator, void* block) { Release(allocator, block); }

// Blocks already handed out are untouched, so a quota below the present use simply refuses new
// requests until enough has been freed.
int VKL_Set_Toplevel_Allocator_Quota(int32_t index, int32_t quotaMiB) {
    if (index < 0 || index >= kPools) return -1;
    std::lock_guard<std::mutex> lock(g_mutex);
    g_quotaMiB[index] = quotaMiB;
    return 0;
}

int32_t VKL_Get_Toplevel_Allocator_Quota(int32_t index) {
    if (index < 0 || index >= kPools) return -1;
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_quotaMiB[index];
}

namespace {
int SetReclaimed(int32_t index, bool reclaimed) {
    if (index < 0 || index >= kPools) return -1;
    std::lock_guard<std::mutex> lock(g_mutex);
    g_reclaimed[index] = reclaimed;
    return 0;
}
}  // namespace

// While reclaimed, the pool hands out nothing (the suspend path gives it back).
int VKL_Reclaim_Toplevel_Allocator(int32_t index) { return SetReclaimed(index, true); }
int VKL_Restore_Toplevel_Allocator(int32_t index) { return SetReclaimed(index, false); }

// Adds up every record with this name, deleted ones included, so blocks that outlive their
// allocator still show.
size_t VKL_Allocator_BytesInUse(const char* name) {
    if (!name) return 0;
    std::lock_guard<std::mutex> lock(g_mutex);
    size_t total = 0;
    for (const auto& rec : g_allocators)
        if (rec->name == name) total += rec->inUse.load();
    return total;
}

// A forced value of 0 or more replaces the system's figure. Otherwise the kB value of MemAvailable
// is converted to bytes, and 0 is returned when the file cannot be opened or has no such line.
uint64_t VKL_Get_Free_Memory() {
    int64_t forced = g_testFreeMemory.load();
    if (forced >= 0) return static_cast<uint64_t>(forced);
    FILE* f = fopen("/proc/meminfo", "r");
    if (!f) return 0;
    char line[128];
    unsigned long long kb = 0;
    while (fgets(line, sizeof line, f))
        if (sscanf(line, "MemAvailable: %llu kB", &kb) == 1) break;
    fclose(f);
    return static_cast<uint64_t>(kb) * 1024;
}

void VKL_Test_SetFreeMemory(int64_t bytes) { g_testFreeMemory = bytes < 0 ? -1 : bytes; }
