// Named allocators used from several threads at once: counts stay exact and
// limits are never exceeded.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "tests/platform/vkl/VklTestHome.h"

// Runs four threads against shared allocators and compares the named byte count with a total
// worked out independently. Threads allocate until done or refused, are joined, and only then are
// the counts and block lists read, so the lists need no lock. One test mixes frees across threads;
// the other two fill an allocator's own limit and a pool's quota.
class VklAllocThreads : public VklTestHome {};

TEST_F(VklAllocThreads, CountsStayExactWhileThreadsAllocateAndFreeEachOthersBlocks) {
    VKL_Allocator a = VKL_New_Allocator_By_Name("MODULE_ID_THREADS", -32, 0);
    VKL_Allocator b = VKL_New_Trans_Allocator_By_Name("MODULE_ID_THREADS", 4);   // same name
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    const int kThreads = 4, kEach = 2000;
    std::vector<std::vector<void*>> kept(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                // Odd i uses a and even i uses b. The blocks kept below have i divisible by 4, so
                // they all come from b.
                VKL_Allocator on = i % 2 ? a : b;
                void* p = VKL_Malloc(on, static_cast<size_t>(1 + i % 64));
                ASSERT_NE(p, nullptr);
                if (i % 4 == 0) {
                    kept[t].push_back(p);   // freed later by another thread
                } else {
                    VKL_Free(on, p);
                }
            }
        });
    }
    for (std::thread& t : threads) t.join();
    size_t expected = 0;
    // Repeats the size formula for the kept blocks: 1, 5, ... 61, then again from 1. The 500
    // blocks of one thread add up to 15404 bytes, and four threads make 61616.
    for (int i = 0; i < kEach; i += 4) expected += static_cast<size_t>(1 + i % 64);
    expected *= kThreads;
    EXPECT_EQ(VKL_Allocator_BytesInUse("MODULE_ID_THREADS"), expected);
    // The joined thread objects must go before the vector is reused, because joining them a second
    // time below would throw.
    threads.clear();
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            // Each thread frees its neighbour's list and passes no allocator, so the block alone
            // must lead to the count it belongs to.
            for (void* p : kept[(t + 1) % kThreads]) VKL_Free(nullptr, p);
        });
    }
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(VKL_Allocator_BytesInUse("MODULE_ID_THREADS"), 0u);
    VKL_Delete_Allocator(a);
    VKL_Delete_Trans_Allocator(b);
}

TEST_F(VklAllocThreads, OwnLimitHoldsExactlyUnderConcurrentAllocations) {
    VKL_Allocator a = VKL_New_Allocator_By_Name("MODULE_ID_LIMITED", 1, 0);   // 1 MiB
    ASSERT_NE(a, nullptr);
    const size_t kBlock = 1000;
    std::atomic<size_t> granted{0};
    std::vector<std::vector<void*>> blocks(4);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            while (void* p = VKL_Malloc(a, kBlock)) {
                blocks[t].push_back(p);
                granted += kBlock;
            }
        });
    }
    for (std::thread& t : threads) t.join();
    // Every thread stopped at the first refusal: the limit is used up to the last block.
    EXPECT_EQ(granted.load(), (size_t{1} << 20) / kBlock * kBlock);
    EXPECT_EQ(VKL_Allocator_BytesInUse("MODULE_ID_LIMITED"), granted.load());
    EXPECT_EQ(VKL_Malloc(a, kBlock), nullptr);
    // One block back, from a thread that got any: under load one thread can get none.
    std::vector<void*>* some = &blocks[0];
    for (auto& list : blocks)
        if (!list.empty()) some = &list;
    ASSERT_FALSE(some->empty());
    VKL_Free(a, some->back());
    some->pop_back();
    void* again = VKL_Malloc(a, kBlock);
    EXPECT_NE(again, nullptr);
    VKL_Free(a, again);
    for (auto& list : blocks)
        for (void* p : list) VKL_Free(a, p);
    EXPECT_EQ(VKL_Allocator_BytesInUse("MODULE_ID_LIMITED"), 0u);
    VKL_Delete_Allocator(a);
}

TEST_F(VklAllocThreads, PoolQuotaHoldsExactlyUnderConcurrentAllocations) {
    VKL_Set_Toplevel_Allocator_Quota(1, 1);   // transient pool: 1 MiB
    std::vector<VKL_Allocator> allocators;
    // One allocator per thread, all in pool 1, so the limit reached here is the one they share.
    for (int t = 0; t < 4; ++t) allocators.push_back(VKL_New_Trans_Allocator_By_Name("MODULE_ID_POOLED", 1));
    const size_t kBlock = 4096;
    std::vector<std::vector<void*>> blocks(4);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            while (void* p = VKL_Trans_Malloc(allocators[t], kBlock)) blocks[t].push_back(p);
        });
    }
    for (std::thread& t : threads) t.join();
    size_t count = 0;
    for (auto& list : blocks) count += list.size();
    // 256 blocks of 4096 bytes make exactly 1 MiB, so this also fails if bookkeeping bytes are
    // charged to the quota.
    EXPECT_EQ(count * kBlock, size_t{1} << 20);
    EXPECT_EQ(VKL_Allocator_BytesInUse("MODULE_ID_POOLED"), size_t{1} << 20);
    for (int t = 0; t < 4; ++t)
        for (void* p : blocks[t]) VKL_Trans_Free(allocators[t], p);
    EXPECT_EQ(VKL_Allocator_BytesInUse("MODULE_ID_POOLED"), 0u);
    for (VKL_Allocator x : allocators) VKL_Delete_Trans_Allocator(x);
    // The quota belongs to the pool and would otherwise stay in force after these allocators are
    // deleted.
    VKL_Set_Toplevel_Allocator_Quota(1, -1);
}
