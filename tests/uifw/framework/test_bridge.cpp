// The door: input codes to event ids, the touch lock, model events from other
// threads through the main window's queue, posting and the allocators.
#include "SpineFixture.h"

#include <cstdio>
#include <string>
#include <thread>

namespace spine {
namespace {

// One row of the input table. `code`, `a` and `b` go into UIFW_HDKeyEvent, and `id`, `param1` and
// `param2` are what the bottom cell must then see. When `arrives` is false the last three are not
// read, so those rows fill them with zeros.
struct InputCase {
    uint32_t code;
    int32_t a, b;
    bool arrives;
    uint32_t id, param1, param2;
};

class InputCodes : public SpineTest, public ::testing::WithParamInterface<InputCase> {};

TEST_P(InputCodes, BecomeTheseEvents) {
    const InputCase& c = GetParam();
    Build({0});
    // Each hit test answers 0x77, so touch rows expect 0x77 in param1. The key rows expect 0
    // there, which shows that no hit test is made for them.
    host_.control = 0x77;
    EXPECT_EQ(UIFW_HDKeyEvent(c.code, c.a, c.b), 0);
    if (!c.arrives) {
        EXPECT_TRUE(g_seen.empty());
        // A dropped code must not start a dispatch at all. A dispatch that reaches no cell would
        // still flush once.
        EXPECT_EQ(host_.flushes, 0);
        return;
    }
    ASSERT_EQ(g_seen.size(), 1u);
    EXPECT_EQ(g_seen[0].id, c.id);
    EXPECT_EQ(g_seen[0].param1, c.param1);
    EXPECT_EQ(g_seen[0].param2, c.param2);
}

// Touch codes gain 0x40000 and carry the position in param2, x in the low half and y in the high
// half: 100, 200 becomes 0x00C80064. Each half is cut to 16 bits, so x = -1 arrives as 0xFFFF and
// does not spill into y. Key codes gain 0x810000 or 0x820000 and lose both coordinates, as 5 and 6
// do for 0x1642.
INSTANTIATE_TEST_SUITE_P(
    Codes, InputCodes,
    ::testing::Values(InputCase{0x2801, 100, 200, true, 0x42801, 0x77, 100 | (200u << 16)},
                      InputCase{0x2c01, 799, 479, true, 0x42c01, 0x77, 799 | (479u << 16)},
                      InputCase{0xa801, 1, 2, true, 0x4a801, 0x77, 1 | (2u << 16)},
                      InputCase{0x2801, -1, 0, true, 0x42801, 0x77, 0xFFFF},
                      InputCase{0x1642, 5, 6, true, 0x811642, 0, 0},
                      InputCase{0x3621, 5, 6, true, 0x823621, 0, 0},
                      InputCase{0x51644, 0, 0, true, 0x811644, 0, 0},   // above 16 bits: ignored
                      InputCase{0x0642, 0, 0, false, 0, 0, 0},
                      InputCase{0x4001, 0, 0, false, 0, 0, 0},
                      InputCase{0x5001, 0, 0, false, 0, 0, 0},
                      InputCase{0x6001, 0, 0, false, 0, 0, 0},
                      InputCase{0x7001, 0, 0, false, 0, 0, 0}),
    [](const ::testing::TestParamInfo<InputCase>& info) {
        const InputCase& c = info.param;
        char name[64];
        // gtest accepts only letters, digits and underscores in these names, so -1 is spelled
        // "minus1", as in Code2801_minus1_0. The coordinates keep the two 0x2801 rows apart, since
        // names must be unique.
        snprintf(name, sizeof name, "Code%X_%s%d_%d%s", c.code, c.a < 0 ? "minus" : "", c.a < 0 ? -c.a : c.a, c.b,
                 c.arrives ? "" : "_dropped");
        return std::string(name);
    });

TEST_F(SpineTest, TouchLockDropsTouchesOnly) {
    Build({0});
    host_.control = 1;
    UIFW_SetTouchLock(1);
    UIFW_HDKeyEvent(0x2801, 1, 1);
    UIFW_HDKeyEvent(0xa801, 1, 1);
    UIFW_HDKeyEvent(0x1642, 0, 0);
    ASSERT_EQ(g_seen.size(), 1u);
    EXPECT_EQ(g_seen[0].id, 0x811642u);
    // No hits means that the lock acts before the hit test, not on its result.
    EXPECT_TRUE(host_.hits.empty());
    UIFW_SetTouchLock(0);
    UIFW_HDKeyEvent(0xa801, 1, 1);
    EXPECT_EQ(g_seen.size(), 2u);
}

TEST_F(SpineTest, ModelEventFromOtherThreadArrivesThroughWindowQueue) {
    Build({0, 2});
    std::thread::id uiThread = std::this_thread::get_id();
    std::thread::id handledOn;
    bool handled = false;
    g_handlers[2] = [&](Cell&, uint32_t id, uint32_t, uint32_t) {
        // The model number is added to 0x30000: 258 is 0x102, so it arrives as 0x30102.
        if (id != 0x30102) return 1;
        handledOn = std::this_thread::get_id();
        handled = true;
        return 0;
    };
    std::thread engine([] { UIFW_fireModelEvent(258, 7, 9); });
    // Joining first lets the test read g_seen without a race and proves that the event has only
    // been queued so far.
    engine.join();
    EXPECT_TRUE(g_seen.empty());   // nothing runs on the firing thread
    ASSERT_TRUE(LoopUntil([&] { return handled; }));
    EXPECT_EQ(handledOn, uiThread);
    ASSERT_EQ(g_seen.size(), 1u);   // consumed at the top
    // The 7 and 9 given to UIFW_fireModelEvent do not reach the screen.
    EXPECT_EQ(g_seen[0].param1, 0u);
    EXPECT_EQ(g_seen[0].param2, 0u);
}

TEST_F(SpineTest, PostedEventKeepsKindAndTargetAndIsFreed) {
    Build({0, 2});
    size_t before = VKL_Allocator_BytesInUse("MODULE_ID_UI");
    // The fields are id, param1 and param2. The target is the last argument of UIFW_PostEvent,
    // here cell 0, which lies under cell 2.
    UIEventRecord record = {0x38000, 2, 0};
    UIFW_PostEvent(&record, UIEVENT_KIND_INPUT, 0);
    EXPECT_GT(VKL_Allocator_BytesInUse("MODULE_ID_UI"), before);
    EXPECT_EQ(Pump(), 1);
    ASSERT_EQ(g_seen.size(), 1u);
    EXPECT_EQ(g_seen[0].cell, 0);   // targeted past the top
    EXPECT_EQ(g_seen[0].param1, 2u);
    // The posted copy is held from the post until its dispatch, so the count must be back at its
    // start value once Pump has run.
    EXPECT_EQ(VKL_Allocator_BytesInUse("MODULE_ID_UI"), before);
}

TEST_F(SpineTest, FailedPostFreesTheEvent) {
    Shell_SetMainWindow(nullptr);
    size_t before = VKL_Allocator_BytesInUse("MODULE_ID_UI");
    // With no main window there is no queue to take the event. The post reports 0 and must give
    // back what it allocated.
    EXPECT_EQ(UIFW_PostUIEvent(0x38001, 0, 0, UIEVENT_KIND_INPUT, -1), 0);
    EXPECT_EQ(VKL_Allocator_BytesInUse("MODULE_ID_UI"), before);
}

TEST_F(SpineTest, RefusedAllocationCallsTheHookAndPostsNothing) {
    uint32_t hooks = VKL_Fenrik_AssertHookCount();
    // Allocations are refused only between this call and the restore. The restore comes before the
    // checks, so a failed check cannot leave the allocator shut for later tests.
    VKL_Reclaim_Toplevel_Allocator(0);
    int result = UIFW_PostUIEvent(0x38001, 0, 0, UIEVENT_KIND_INPUT, -1);
    VKL_Restore_Toplevel_Allocator(0);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(VKL_Fenrik_AssertHookCount(), hooks + 1);
    EXPECT_EQ(Pump(), 0);
}

TEST_F(SpineTest, FinalClearsBothAllocatorsOnce) {
    ASSERT_NE(UIFW_GetAllocator(), nullptr);
    ASSERT_NE(UIFW_GetTransientAllocator(), nullptr);
    EXPECT_EQ(UIFW_Final(), 0);
    EXPECT_EQ(UIFW_GetAllocator(), nullptr);
    EXPECT_EQ(UIFW_GetTransientAllocator(), nullptr);
    // A second UIFW_Final is harmless: it returns 0 again and the allocators stay null until
    // UIFW_Init brings them back.
    EXPECT_EQ(UIFW_Final(), 0);
    EXPECT_EQ(UIFW_GetAllocator(), nullptr);
    UIFW_Init();
    EXPECT_NE(UIFW_GetAllocator(), nullptr);
}

// The timer tests count in ticks of this length, so a change here would make their expected tick
// numbers wrong.
TEST(UIFWPeriod, IsOneHundredMilliseconds) { EXPECT_EQ(UIFW_GetTimerPeriod(), 100); }

}  // namespace
}  // namespace spine
