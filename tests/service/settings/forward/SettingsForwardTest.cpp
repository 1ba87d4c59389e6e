// Every setting operation of the interface reaches its store with its arguments and
// hands the store's result back, bracketed by the trace markers; a read with no
// place for its value never reaches the store; a store failure is a failed check.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Source/Proxy/UserGuide_Settings.h"
#include "Source/SysProxy/SysSetting.h"

#include "tests/service/ForwardRecorder.h"

// ---- The stores, played by recording fakes ------------------------------------------------
#define FAKE_PAIR(store, name)                                                   \
    int store##_Set##name(int32_t v) { return Rec(#store "_Set" #name, {v}); }   \
    int store##_Get##name(int32_t* v) { return Rec(#store "_Get" #name, {P(v)}); }
// Binding the store here leaves a macro of one argument, the form a name list needs for its X.
// SYS_PAIR(Volume) defines SYS_SetVolume and SYS_GetVolume, recorded under exactly those names.
#define SYS_PAIR(name) FAKE_PAIR(SYS, name)
#define GDS_PAIR(name) FAKE_PAIR(GDS, name)
// One list feeds both the fakes and the rows, so a name added here gains a fake pair and two rows,
// and the expected row count has to grow with it. The speed limit stays outside because it also
// takes a road class; with these ten names it makes the eleven system pairs.
#define SYSTEM_SETTING_NAMES(X) \
    X(Volume) X(Mute) X(SoundMode) X(VoiceType) X(VoiceLanguage) X(ClockFormat) X(DynamicVoice) \
    X(ParallelRoadChoice) X(SystemSettingA) X(SystemSettingB)
SYSTEM_SETTING_NAMES(SYS_PAIR)
GDS_SWITCH_NAMES(GDS_PAIR)
int SYS_SetSpeedLimit(int32_t c, int32_t v) { return Rec("SYS_SetSpeedLimit", {c, v}); }
// The fake records the address as a number and writes nothing through it, so a row can tell that
// the caller's own pointer arrived.
int SYS_GetSpeedLimit(int32_t c, int32_t* v) { return Rec("SYS_GetSpeedLimit", {c, P(v)}); }
int SYS_SettingsAction(void) { return Rec("SYS_SettingsAction", {}); }
int GDS_SetGuideKindValue(int32_t k, int32_t v) { return Rec("GDS_SetGuideKindValue", {k, v}); }
int GDS_GetGuideKindValue(int32_t k, int32_t* v) { return Rec("GDS_GetGuideKindValue", {k, P(v)}); }
int GDS_GuideSettingsAction(void) { return Rec("GDS_GuideSettingsAction", {}); }

namespace {

// An operation together with the single store call it must cause: the store function's name and
// its arguments in the order the store takes them. Writes and actions leave callWithNull empty,
// which skips the null check for them.
struct Row {
    std::string op;
    std::function<int()> call;
    std::string store;
    std::vector<int64_t> args;
    std::function<int()> callWithNull;   // reads only
};

// The value is static so that the lambdas can use it without a capture and its address stays valid
// after the return. V is that address in recorded form, which each read row expects as its last
// argument.
std::vector<Row> Rows() {
    static int32_t value;
    const int64_t V = P(&value);
    std::vector<Row> rows;
#define ROW_PAIR(store, name)                                                                         \
    rows.push_back({"PIF_Set" #name, [] { return PIF_Set##name(41); }, #store "_Set" #name, {41}, nullptr}); \
    rows.push_back({"PIF_Get" #name, [] { return PIF_Get##name(&value); }, #store "_Get" #name, {V},         \
                    [] { return PIF_Get##name(nullptr); }});
// Every write in the lists passes 41, so the interface itself has to let 41 through for each of
// these settings; for the volume that means staying at or below 100.
#define SYS_ROWS(name) ROW_PAIR(SYS, name)
#define GDS_ROWS(name) ROW_PAIR(GDS, name)
    SYSTEM_SETTING_NAMES(SYS_ROWS)
    GDS_SWITCH_NAMES(GDS_ROWS)
    rows.push_back({"PIF_SetSpeedLimit", [] { return PIF_SetSpeedLimit(2, 90); }, "SYS_SetSpeedLimit", {2, 90},
                    nullptr});
    rows.push_back({"PIF_GetSpeedLimit", [] { return PIF_GetSpeedLimit(3, &value); }, "SYS_GetSpeedLimit", {3, V},
                    [] { return PIF_GetSpeedLimit(3, nullptr); }});
    rows.push_back({"PIF_SystemSettingsAction", [] { return PIF_SystemSettingsAction(); }, "SYS_SettingsAction", {},
                    nullptr});
    // Two different arguments, 4 and 12, so that a swap on the way to the store would show.
    rows.push_back({"PIF_SetGuideKindValue", [] { return PIF_SetGuideKindValue(4, 12); }, "GDS_SetGuideKindValue",
                    {4, 12}, nullptr});
    rows.push_back({"PIF_GetGuideKindValue", [] { return PIF_GetGuideKindValue(1, &value); },
                    "GDS_GetGuideKindValue", {1, V}, [] { return PIF_GetGuideKindValue(1, nullptr); }});
    rows.push_back({"PIF_GuideSettingsAction", [] { return PIF_GuideSettingsAction(); }, "GDS_GuideSettingsAction",
                    {}, nullptr});
    return rows;
}

class SettingsForwardTest : public ForwardTest {};

}  // namespace

TEST_F(SettingsForwardTest, EveryOperationReachesItsStoreAndGivesItsResult) {
    const std::vector<Row> rows = Rows();
    // 11 system pairs, 30 guidance pairs, the kind values and the two actions.
    EXPECT_EQ(rows.size(), 2u * 11 + 2 * 30 + 2 + 2);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.op);
        // Both results are tried because an operation that ignored its store and returned a
        // constant would still pass with one of them. Reset comes before each call, so the counts
        // below belong to that call alone.
        for (int result : {0, -1}) {
            Reset(result);
            EXPECT_EQ(row.call(), result);
            // Asserted rather than expected: the next two checks index the first call, which must
            // exist.
            ASSERT_EQ(g_calls.size(), 1u);
            EXPECT_EQ(g_calls[0].name, row.store);
            EXPECT_EQ(g_calls[0].args, row.args);
            EXPECT_EQ(g_traceIn, 1);
            EXPECT_EQ(g_traceOut, 1);
            // A failing store leaves a failed check of the interface behind.
            EXPECT_EQ(g_asserts, result == 0 ? 0 : 1);
        }
        // A std::function made from nullptr tests false. In the null read the fakes are set to
        // succeed, so the -1 can only come from the interface, and the closing trace marker must
        // appear on this early way out too.
        if (row.callWithNull) {
            Reset(0);
            EXPECT_EQ(row.callWithNull(), -1);
            EXPECT_TRUE(g_calls.empty());
            EXPECT_EQ(g_asserts, 1);
            EXPECT_EQ(g_traceOut, 1);
        }
    }
}

// The volume is refused above 100 before the sound library or the store hears of it.
TEST_F(SettingsForwardTest, VolumeOutOfRangeNeverReachesTheStore) {
    // 101 is the first value past the limit, and -1 shows that the lower side is checked as well.
    for (int32_t volume : {101, 1000, -1}) {
        Reset(0);
        EXPECT_EQ(PIF_SetVolume(volume), -1);
        EXPECT_TRUE(g_calls.empty());
        EXPECT_EQ(g_asserts, 1);
    }
    // 100 itself is still accepted and arrives unchanged, which pins the limit between 100 and
    // 101.
    Reset(0);
    EXPECT_EQ(PIF_SetVolume(100), 0);
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0].args, std::vector<int64_t>{100});
}
