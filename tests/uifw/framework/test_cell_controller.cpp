// The screen stack: transitions run after the event, with the exact life-cycle
// calls and modes; the event goes down the stack until a screen consumes it.
#include "SpineFixture.h"

namespace spine {
namespace {

typedef std::vector<std::string> Log;

// One row of the transition table. `stack` and `after` list cell ids from the bottom up, `log` is
// the full list of calls made during one dispatch, and `name` becomes the gtest name, so it must
// be unique and hold only letters and digits.
struct TransitionCase {
    const char* name;
    std::vector<int32_t> stack;
    int32_t requester;   // consumes the event after its request; cells above pass it on
    std::function<void(Cell&)> request;
    Log log;
    std::vector<int32_t> after;
};

class Transitions : public SpineTest, public ::testing::WithParamInterface<TransitionCase> {};

TEST_P(Transitions, RunAfterTheEventWithTheseCalls) {
    const TransitionCase& c = GetParam();
    Build(c.stack);
    // Cells above the requester are unscripted and pass the event on, so it reaches the requester
    // even in the middle of the stack.
    RequestOn(c.requester, c.request);
    Dispatch(0x20001);
    // Build has cleared the log, so this compares only what the one dispatch did. An extra call or
    // a changed order fails as well.
    EXPECT_EQ(g_log, c.log);
    EXPECT_EQ(Stack(), c.after);
}

// In this table mode 1 marks the screen left first and the one the user ends up on, and mode 2
// marks screens passed on the way. With {0, 2, 3} and a push of 5 from cell 2, 3 is hidden and
// destroyed with mode 1, 2 is shown and hidden again with mode 2, then 5 is created and shown with
// mode 1. A request from below the top thus first removes everything above the requester. Rows
// that change nothing still flush once.
INSTANTIATE_TEST_SUITE_P(
    Cells, Transitions,
    ::testing::Values(
        TransitionCase{"PushFromTop", {0, 2, 3}, 3, [](Cell& c) { c.PushCell(5); },
                       {"H3/1", "C5/1", "S5/1", "F"}, {0, 2, 3, 5}},
        TransitionCase{"PushFromBelowTop", {0, 2, 3}, 2, [](Cell& c) { c.PushCell(5); },
                       {"H3/1", "D3/1", "X3", "S2/2", "H2/2", "C5/1", "S5/1", "F"}, {0, 2, 5}},
        TransitionCase{"PushFromDeepBelow", {0, 2, 3, 4}, 0, [](Cell& c) { c.PushCell(5); },
                       {"H4/1", "D4/1", "X4", "S3/2", "H3/2", "D3/2", "X3", "S2/2", "H2/2",
                        "D2/2", "X2", "S0/2", "H0/2", "C5/1", "S5/1", "F"},
                       {0, 5}},
        TransitionCase{"BackFromTop", {0, 2, 3}, 3, [](Cell& c) { c.BackCell(); },
                       {"H3/1", "D3/1", "X3", "S2/1", "F"}, {0, 2}},
        TransitionCase{"BackFromBelowTop", {0, 2, 3}, 2, [](Cell& c) { c.BackCell(); },
                       {"H3/1", "D3/1", "X3", "S2/2", "H2/2", "D2/2", "X2", "S0/1", "F"}, {0}},
        TransitionCase{"BackFromBottomIsIgnored", {0, 2}, 0, [](Cell& c) { c.BackCell(); },
                       {"F"}, {0, 2}},
        TransitionCase{"ReplaceFromTop", {0, 2, 3}, 3, [](Cell& c) { c.ReplaceCell(5); },
                       {"H3/1", "D3/1", "X3", "S2/2", "H2/2", "C5/1", "S5/1", "F"}, {0, 2, 5}},
        TransitionCase{"ReplaceTheOnlyCell", {0}, 0, [](Cell& c) { c.ReplaceCell(5); },
                       {"H0/1", "D0/1", "X0", "C5/1", "S5/1", "F"}, {5}},
        TransitionCase{"ReplaceAlwaysBySameId", {0, 2, 3}, 3,
                       [](Cell& c) { c.ReplaceCellAlways(3); },
                       {"H3/1", "D3/1", "X3", "S2/2", "H2/2", "C3/1", "S3/1", "F"}, {0, 2, 3}},
        // No jump asked for yet: a jump to itself without base, which does nothing.
        TransitionCase{"ReplaceBySameIdWithoutEarlierJump", {0, 2, 3}, 3,
                       [](Cell& c) { c.ReplaceCell(3); }, {"F"}, {0, 2, 3}},
        TransitionCase{"JumpToCellInTheMiddle", {0, 2, 3, 4}, 4,
                       [](Cell& c) { c.JumpCell(2, -1); },
                       {"H4/1", "D4/1", "X4", "S3/2", "H3/2", "D3/2", "X3", "S2/1", "F"}, {0, 2}},
        TransitionCase{"JumpToCellNotOnStack", {0, 2}, 2, [](Cell& c) { c.JumpCell(7, -1); },
                       {"H2/1", "D2/1", "X2", "S0/2", "H0/2", "D0/2", "X0", "C7/1", "S7/1", "F"},
                       {7}},
        TransitionCase{"JumpToTopDoesNothing", {0, 2}, 2, [](Cell& c) { c.JumpCell(2, -1); },
                       {"F"}, {0, 2}},
        TransitionCase{"JumpWithBaseOnStack", {0, 2, 3}, 3, [](Cell& c) { c.JumpCell(4, 2); },
                       {"H3/1", "D3/1", "X3", "S2/2", "H2/2", "C4/1", "S4/1", "F"}, {0, 2, 4}},
        TransitionCase{"JumpWithBaseNotOnStack", {0, 2}, 2, [](Cell& c) { c.JumpCell(3, 9); },
                       {"H2/1", "D2/1", "X2", "S0/2", "H0/2", "D0/2", "X0", "C9/2", "S9/2", "H9/2",
                        "C3/1", "S3/1", "F"},
                       {9, 3}},
        TransitionCase{"LastRequestWins", {0, 2, 3}, 3,
                       [](Cell& c) {
                           // A request replaces the one before it and is not queued behind it.
                           // Cell 5 is therefore never created, and only the push of 6 runs.
                           c.PushCell(5);
                           c.BackCell();
                           c.PushCell(6);
                       },
                       {"H3/1", "C6/1", "S6/1", "F"}, {0, 2, 3, 6}},
        TransitionCase{"PushOfCellThatIsNeverMadeBringsTheRequesterBack", {0, 2}, 2,
                       [](Cell& c) { c.PushCell(kNoCell); }, {"H2/1", "S2/1", "F"}, {0, 2}}),
    [](const ::testing::TestParamInfo<TransitionCase>& info) { return std::string(info.param.name); });

TEST_F(SpineTest, FirstCellIsCreatedShownThenGetsTheStartEvent) {
    g_logEvents = true;
    EXPECT_EQ(UIFW_RunCellFactory(&factory_, 4), 0);
    // The start event has id 1 and comes after the first screen is shown but before the flush.
    // Build is not used here because it would clear the log of the start.
    EXPECT_EQ(g_log, (Log{"C4/1", "S4/1", "E4:1", "F"}));
    ASSERT_EQ(g_seen.size(), 1u);
    EXPECT_EQ(g_seen[0].param1, 0u);
    EXPECT_EQ(g_seen[0].param2, 0u);
    ASSERT_FALSE(factory_.createModes.empty());
    EXPECT_EQ(factory_.createModes[0], 4);   // the first id doubles as mode
    EXPECT_EQ(host_.factory, &factory_);
}

TEST_F(SpineTest, StartWithoutFactoryFailsTheCheck) {
    uint32_t hooks = VKL_Fenrik_AssertHookCount();
    UIFW_RunCellFactory(nullptr, 0);
    // The missing factory is noticed through the assert hook, and the start must then leave the
    // stack empty.
    EXPECT_GT(VKL_Fenrik_AssertHookCount(), hooks);
    EXPECT_TRUE(Stack().empty());
}

TEST_F(SpineTest, EventGoesDownUntilFirstCellConsumes) {
    Build({0, 2, 3, 4});
    // Cell 2 returns 0 and so consumes the event, which is why cell 0 is missing from the order
    // below.
    g_handlers[2] = [](Cell&, uint32_t, uint32_t, uint32_t) { return 0; };
    Dispatch(0x30102);
    std::vector<int32_t> order;
    for (const Seen& s : g_seen) order.push_back(s.cell);
    EXPECT_EQ(order, (std::vector<int32_t>{4, 3, 2}));
}

TEST_F(SpineTest, TargetedEventReachesThatCellAlone) {
    Build({0, 2, 3});
    // Cell 2 has no handler and does not consume, yet neither 3 above it nor 0 below it is offered
    // the event.
    Dispatch(0x10001, 0, 0, 2);
    ASSERT_EQ(g_seen.size(), 1u);
    EXPECT_EQ(g_seen[0].cell, 2);
    g_seen.clear();
    // Cell 9 is not on the stack. The event is dropped and does not fall back to the walk from the
    // top.
    Dispatch(0x10001, 0, 0, 9);
    EXPECT_TRUE(g_seen.empty());
}

// The mode follows the last cell that got the event while the request stood.
TEST_F(SpineTest, BackFromBottomLeavesEarlierRequestInForce) {
    Build({0, 2, 3});
    // The comma expression makes the request and then returns 1, so the event travels on to cells
    // 2 and 0 while the push is pending.
    g_handlers[3] = [](Cell& c, uint32_t, uint32_t, uint32_t) { return c.PushCell(5), 1; };
    g_handlers[0] = [](Cell& c, uint32_t, uint32_t, uint32_t) { return c.BackCell(), 0; };
    Dispatch(0x20001);
    // The bottom cell's BackCell is ignored, and the push from cell 3 still runs with 3 as its
    // requester, so nothing is popped. Cell 0 was the last to get the event, not the top, so 3 is
    // hidden with mode 2 where a push consumed at the top gives H3/1.
    EXPECT_EQ(g_log, (Log{"H3/2", "C5/1", "S5/1", "F"}));
    EXPECT_EQ(Stack(), (std::vector<int32_t>{0, 2, 3, 5}));
}

TEST_F(SpineTest, ReplaceBySameIdJumpsWithTheLastJumpsBase) {
    Build({0, 2, 3});
    // This jump leaves {0, 2, 4} and makes 2 the remembered base, which outlives the dispatch.
    RequestOn(3, [](Cell& c) { c.JumpCell(4, 2); });
    Dispatch(0x20001);
    g_log.clear();
    // Replacing a cell by its own id repeats the jump with the base from before. Base 2 stays, and
    // 4 is destroyed and made anew. Without an earlier jump the same call does nothing, as the
    // table above shows.
    RequestOn(4, [](Cell& c) { c.ReplaceCell(4); });
    Dispatch(0x20001);
    EXPECT_EQ(g_log, (Log{"H4/1", "D4/1", "X4", "S2/2", "H2/2", "C4/1", "S4/1", "F"}));
    EXPECT_EQ(Stack(), (std::vector<int32_t>{0, 2, 4}));
}

TEST_F(SpineTest, RequestFromCreateHookOfNewCellNeverRuns) {
    Build({0, 2});
    // This hook runs while the push of 5 is being carried out. Its own request is not run in that
    // transition and is not kept for the next event either.
    g_onCreate[5] = [](Cell& c, int32_t) { c.PushCell(6); };
    RequestOn(2, [](Cell& c) { c.PushCell(5); });
    Dispatch(0x20001);
    EXPECT_EQ(Stack(), (std::vector<int32_t>{0, 2, 5}));
    Dispatch(0x20002);   // passes through; nothing left over to run
    EXPECT_EQ(Stack(), (std::vector<int32_t>{0, 2, 5}));
}

TEST_F(SpineTest, RequestOutsideAnyEventIsDiscarded) {
    Build({0, 2});
    // Index 1 counts from the bottom, so this is cell 2. No event is under way when it asks, and
    // the dispatch that follows would expose a request that had been kept.
    CellController::GetInstance().GetCellAt(1)->PushCell(5);
    Dispatch(0x20002);
    EXPECT_EQ(Stack(), (std::vector<int32_t>{0, 2}));
}

}  // namespace
}  // namespace spine
