// One event at a time: hit test for pens, the transition, a flush, then what
// the screens queued meanwhile, all within the same dispatch.
#include "SpineFixture.h"

#include <cstring>

namespace spine {
namespace {

typedef std::vector<std::string> Log;

std::vector<std::string> g_debug;
// A plain function has no state of its own, so it collects into g_debug, which a test has to clear
// before installing it.
void Capture(const char* text) { g_debug.push_back(text); }

TEST_F(SpineTest, QueuedEventRunsAfterTransitionAndFlushInSameDispatch) {
    Build({0, 2});
    g_logEvents = true;
    RequestOn(2, [](Cell& c) {
        // Posted before the push is asked for, yet handled after it: the new screen 5 is the first
        // to be offered 0x20002.
        c.PostEvent({0x20002, 7, 8});
        c.PushCell(5);
    });
    Dispatch(0x20001);
    EXPECT_EQ(g_log, (Log{"E2:20001", "H2/1", "C5/1", "S5/1", "F", "E5:20002", "E2:20002", "E0:20002",
                          "F"}));
    // Entry 0 is the first event at cell 2, so entry 1 is the queued event at cell 5, with its
    // parameters intact.
    EXPECT_EQ(g_seen[1].param1, 7u);
    EXPECT_EQ(g_seen[1].param2, 8u);
}

TEST_F(SpineTest, EventsQueuedByQueuedEventsKeepTheirOrder) {
    Build({0});
    g_handlers[0] = [](Cell& c, uint32_t id, uint32_t, uint32_t) {
        if (id == 0x20001) {
            c.PostEvent({0x20002, 0, 0});
            c.PostEvent({0x20003, 0, 0});
        } else if (id == 0x20002) {
            // Posted while 0x20003 is already waiting, so it has to come after it. Handling a
            // queued event does not nest the ones it posts.
            c.PostEvent({0x20004, 0, 0});
        }
        return 0;
    };
    Dispatch(0x20001);
    std::vector<uint32_t> ids;
    for (const Seen& s : g_seen) ids.push_back(s.id);
    EXPECT_EQ(ids, (std::vector<uint32_t>{0x20001, 0x20002, 0x20003, 0x20004}));
    // Each event gets its own flush, even though all four run within a single Dispatch call.
    EXPECT_EQ(host_.flushes, 4);
}

TEST_F(SpineTest, PenEventGetsControlIdFromHitTest) {
    Build({0});
    host_.control = 0x01000005;
    // The position is unpacked from param2, 30 from the low half and 40 from the high half. The 0
    // passed as param1 is replaced by the control id.
    Dispatch(0x4a801, 0, 30 | (40u << 16));
    ASSERT_EQ(g_seen.size(), 1u);
    EXPECT_EQ(g_seen[0].id, 0x4a801u);
    EXPECT_EQ(g_seen[0].param1, 0x01000005u);
    EXPECT_EQ(g_seen[0].param2, 30 | (40u << 16));
    EXPECT_EQ(host_.hits, (std::vector<std::vector<int32_t>>{{30, 40, 0x4a801}}));
}

TEST_F(SpineTest, PenHittingNothingIsDroppedButFlushed) {
    Build({0});
    // An answer of -1 means that no control was hit, and then no cell is offered the event.
    host_.control = -1;
    Dispatch(0x42801, 0, 5);
    EXPECT_TRUE(g_seen.empty());
    EXPECT_EQ(host_.flushes, 1);
}

TEST_F(SpineTest, QueuedPenEventIsHitTestedAgain) {
    Build({0});
    host_.control = 0x0200000A;
    g_handlers[0] = [](Cell& c, uint32_t id, uint32_t, uint32_t) {
        // The handler posts param1 as 0 and the cell receives 0x0200000A, so the hit test is made
        // when the event leaves the queue. The 0x20001 event is not a pen event and adds no entry
        // to the hits.
        if (id == 0x20001) c.PostEvent({0x42c01, 0, 11 | (12u << 16)});
        return 0;
    };
    Dispatch(0x20001);
    ASSERT_EQ(host_.hits.size(), 1u);
    EXPECT_EQ(host_.hits[0], (std::vector<int32_t>{11, 12, 0x42c01}));
    ASSERT_EQ(g_seen.size(), 2u);
    EXPECT_EQ(g_seen[1].param1, 0x0200000Au);
}

TEST_F(SpineTest, OnlyHardKeysAreLogged) {
    Build({0});
    g_debug.clear();
    VKL_Test_SetDebugSink(Capture);
    Dispatch(0x811642);
    Dispatch(0x30102);
    Dispatch(0x38006, 1);
    // Taken out before the assertions, because a failing ASSERT returns at once and would leave
    // the sink installed for later tests.
    VKL_Test_SetDebugSink(nullptr);
    ASSERT_EQ(g_debug.size(), 1u);
    EXPECT_NE(g_debug[0].find("[UIFW] hard key event [EventID=0x811642] [param1=0x0000] [param2=0x0000]"),
              std::string::npos)
        << g_debug[0];
}

TEST_F(SpineTest, ModuleIsRegisteredAndBusyDuringDispatch) {
    EXPECT_EQ(VKL_Test_Module_IsRegistered("MODULE_ID_UI"), 1);
    Build({0});
    // Starts at -1 so that the check below also fails if the handler never ran.
    int32_t busy = -1;
    g_handlers[0] = [&busy](Cell&, uint32_t, uint32_t, uint32_t) {
        busy = VKL_Test_Module_BusyDepth("MODULE_ID_UI");
        return 0;
    };
    Dispatch(0x20001);
    EXPECT_GT(busy, 0);
    EXPECT_EQ(VKL_Test_Module_BusyDepth("MODULE_ID_UI"), 0);
}

// Input fed back from inside a handler must not walk the stack twice at once.
TEST_F(SpineTest, DispatchFromInsideDispatchIsQueued) {
    Build({0, 2});
    g_logEvents = true;
    RequestOn(2, [](Cell& c) {
        // The key comes in while 0x20001 is still being handled. It waits until the pop is
        // finished, so cell 0 gets it and the destroyed cell 2 does not.
        UIFW_OnHDKeyEvent(0x1642, 0, 0);
        c.BackCell();
    });
    Dispatch(0x20001);
    EXPECT_EQ(g_log, (Log{"E2:20001", "H2/1", "D2/1", "X2", "S0/1", "F", "E0:811642", "F"}));
}

}  // namespace
}  // namespace spine
