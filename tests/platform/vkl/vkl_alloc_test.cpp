// Named allocators: byte counts, frees from other threads, quotas.
#include <gtest/gtest.h>

#include <thread>

#include "tests/platform/vkl/VklTestHome.h"

// Drives the allocator calls from creation to deletion and checks their effect through the byte
// count kept under the allocator's name. The cases cover a free from another thread, deletion with
// a block outstanding, and refusals by a pool's quota or an allocator's own. Pool quotas and the
// free-memory test value are process-wide, so the tests that set them put them back.
class VklAlloc : public VklTestHome {};

TEST_F(VklAlloc, CountsBytesAndAcceptsFreesFromAnotherThread) {
    VKL_Allocator a = VKL_New_Allocator_By_Name("MODULE_ID_SF_TG", -32, 1);
    ASSERT_NE(a, nullptr);
    void* p = VKL_Malloc(a, 100);
    void* q = VKL_Malloc(a, 28);
    ASSERT_NE(p, nullptr);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(VKL_Allocator_BytesInUse("MODULE_ID_SF_TG"), 128u);
    std::thread([&] { VKL_Free(a, p); }).join();
    EXPECT_EQ(VKL_Allocator_BytesInUse("MODULE_ID_SF_TG"), 28u);
    VKL_Free(a, q);
    VKL_Free(a, nullptr);
    EXPECT_EQ(VKL_Allocator_BytesInUse("MODULE_ID_SF_TG"), 0u);
    VKL_Delete_Allocator(a);
}

TEST_F(VklAlloc, DeletingWithBlocksInUseIsReportedAndTheBlockCanStillBeFreed) {
    VKL_Allocator a = VKL_New_Allocator_By_Name("LEAKY", -32, 1);
    void* p = VKL_Malloc(a, 64);
    VKL_Delete_Allocator(a);
    EXPECT_NE(ErrorReport().find("LEAKY"), std::string::npos);
    EXPECT_EQ(VKL_Malloc(a, 1), nullptr);   // deleted: hands out nothing
    // The block outlives its allocator, so a free through the deleted handle must still bring the
    // count back to 0.
    VKL_Free(a, p);
    EXPECT_EQ(VKL_Allocator_BytesInUse("LEAKY"), 0u);
}

TEST_F(VklAlloc, TopLevelQuotaLimitsItsPool) {
    VKL_Set_Toplevel_Allocator_Quota(1, 1);   // transient pool: 1 MiB
    EXPECT_EQ(VKL_Get_Toplevel_Allocator_Quota(1), 1);
    VKL_Allocator t = VKL_New_Trans_Allocator_By_Name("MODULE_ID_SF_SEARCH", 1);
    void* a = VKL_Trans_Malloc(t, 700 * 1024);
    ASSERT_NE(a, nullptr);
    // 700 KiB are in use, so 400 more would make 1100 KiB against a quota of 1024.
    EXPECT_EQ(VKL_Trans_Malloc(t, 400 * 1024), nullptr);
    // The persistent pool is not touched by the transient quota.
    VKL_Allocator p = VKL_New_Allocator_By_Name("MODULE_ID_SF_SYS", -32, 1);
    void* big = VKL_Malloc(p, 2 * 1024 * 1024);
    EXPECT_NE(big, nullptr);
    VKL_Free(p, big);
    VKL_Delete_Allocator(p);

    VKL_Trans_Free(t, a);
    void* b = VKL_Trans_Malloc(t, 400 * 1024);
    EXPECT_NE(b, nullptr);
    // Reclaimed, the pool hands out nothing until restored.
    VKL_Reclaim_Toplevel_Allocator(1);
    EXPECT_EQ(VKL_Trans_Malloc(t, 16), nullptr);
    VKL_Restore_Toplevel_Allocator(1);
    void* c = VKL_Trans_Malloc(t, 16);
    EXPECT_NE(c, nullptr);
    VKL_Trans_Free(t, b);
    VKL_Trans_Free(t, c);
    EXPECT_EQ(VKL_Allocator_BytesInUse("MODULE_ID_SF_SEARCH"), 0u);
    VKL_Delete_Trans_Allocator(t);
    // TearDown leaves pool quotas alone; without this line a later test would inherit the 1 MiB
    // limit.
    VKL_Set_Toplevel_Allocator_Quota(1, -1);
}

TEST_F(VklAlloc, OwnQuotaAndImpossibleSizesAreRefused) {
    VKL_Allocator a = VKL_New_Allocator_By_Name("SMALL", 1, 0);
    EXPECT_EQ(VKL_Malloc(a, 2 * 1024 * 1024), nullptr);
    // SIZE_MAX would wrap round to a small number if bookkeeping bytes were added to it before the
    // quota check.
    EXPECT_EQ(VKL_Malloc(a, SIZE_MAX), nullptr);
    EXPECT_EQ(VKL_Malloc(nullptr, 8), nullptr);
    EXPECT_EQ(VKL_Allocator_BytesInUse("SMALL"), 0u);
    VKL_Delete_Allocator(a);
}

TEST(VklFreeMemory, TestValueReplacesTheReading) {
    VKL_Test_SetFreeMemory(12345);
    EXPECT_EQ(VKL_Get_Free_Memory(), 12345u);
    // A negative value ends the override. The test has no fixture, so it must do this itself.
    VKL_Test_SetFreeMemory(-1);
    EXPECT_GT(VKL_Get_Free_Memory(), 0u);
}
