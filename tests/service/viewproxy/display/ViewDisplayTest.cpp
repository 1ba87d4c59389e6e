// Display flags, settings, marks, palettes, overlays and queries of the view proxy, and its
// sub-view and special-view operations, checked against what the engine receives.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "Source/ISProxy/ViewProxy/ViewProxyInternal.h"
#include "platform/gfx/GFX.h"
#include "tests/service/view/ViewTestHome.h"
#include "tests/service/viewproxy/display/FakeViewEngine.h"

// The service layer's failed-check trace, counted here.
static int g_asserts = 0;
// Both arguments are dropped, so a test learns how many checks failed but not which. The count is
// global and outlives a test, hence the reset in SetUp and again before calls that are counted on
// their own.
void SF_AssertFail(const char*, int) { ++g_asserts; }

namespace {

using Lines = std::vector<std::string>;

// The model handler given to StartViewService: it drops its argument and answers 0, as these tests
// look at display calls alone.
int IgnoreModel(uint32_t) { return 0; }

// Every test starts with view 0 created on a 320 by 240 surface and an empty call record. Views 1
// and 2 are not created, so view 1 serves for the not-created cases, and a test that needs view 2
// creates it on surface2_. The first number in a recorded line is the engine view, one above the
// proxy's view: view 0 appears as 1, view 2 as 3.
class ViewDisplayTest : public ViewTestHome {
protected:
    void SetUp() override {
        ViewTestHome::SetUp();
        // A fatal failure inside a helper returns from that helper alone. Without this wrapper
        // SetUp would go on and create a view on a service that did not start.
        ASSERT_NO_FATAL_FAILURE(StartViewService(IgnoreModel, true));
        surface_ = GFX_CreateSurface(0, 0, 320, 240, 0);
        ASSERT_EQ(ISP_VIEW_CreateView(0, surface_), 0);
        // The chosen answers are shared by the whole program, so a result such as marks = -1 would
        // leak into the next test. Resetting comes after CreateView so that the calls made by the
        // creation do not show up in a test's record.
        fake_view::Answers() = fake_view::Results{};
        fake_view::Clear();
        g_asserts = 0;
    }
    void TearDown() override {
        // The service stops before the surfaces are destroyed, because its views were created on
        // them.
        StopViewService();
        VKL_Test_SetLocalTime(nullptr);
        GFX_DestroySurface(surface_);
        // Stays null unless the test created view 2.
        if (surface2_) GFX_DestroySurface(surface2_);
        ViewTestHome::TearDown();
    }
    // The calls of view 0's engine view that change what it shows.
    static Lines Pushes() {
        Lines out;
        // Matching is at the start of the line, so "SubPosition" does not count as "Position". The
        // order of the calls is kept, and the engine view number is not looked at: a test that
        // creates a second view has to filter with CallsOf instead.
        for (const std::string& c : fake_view::Calls())
            for (const char* p : {"Property", "ViewState", "Palette", "Redraw", "Marks", "Position"})
                if (c.compare(0, std::strlen(p), p) == 0) out.push_back(c);
        return out;
    }
    // Only the hour and minute vary and the date is fixed, so the automatic day and night result
    // depends on nothing but these arguments: 12:00 comes out as day, 20:00 as night.
    static void SetTime(uint8_t hour, uint8_t minute) {
        VKL_Fenrik_Time t{2026, 5, 1, 5, hour, minute, 0};
        VKL_Test_SetLocalTime(&t);
    }
    // Reads the middle one of the three stored palette bytes. The code is the colour scheme times
    // 4, plus 1 for day or 3 for night: scheme 2 gives 9 by day and 11 by night. Masking with 3
    // therefore leaves day or night alone.
    static uint8_t PaletteCode(uint32_t view) {
        uint8_t b[3] = {};
        ViewProp_GetPaletteBytes((int32_t)view, b);
        return b[1];
    }
    // Gives the proxy's own record, not a copy for reading: tests write redrawFlag, engineMoving
    // and flagLock through it to set the state that the next call meets.
    ViewRecord* View0() { return ISP_VIEW_FindRecord(0); }
    GFX_Surface* surface_ = nullptr;
    GFX_Surface* surface2_ = nullptr;
};

// ---- Display flags ----------------------------------------------------------------------------

TEST_F(ViewDisplayTest, ChangedFlagsPushTheirPropertiesInOrderThenRedraw) {
    // Several flags share one property: 0x1, 0x20 and 0x1000000 all push property 1, while 0x100
    // and 0x400 push property 4. A mask of several flags pushes its properties in ascending order,
    // then the view state, and ends with a single redraw: 0x4300 gives 4, 8, ViewState, Redraw.
    struct Case {
        uint32_t mask;
        Lines pushes;
    } cases[] = {
        {0x1, {"Property 1 1", "Redraw 1 7 1"}},
        {0x20, {"Property 1 1", "Redraw 1 7 1"}},
        {0x1000000, {"Property 1 1", "Redraw 1 7 1"}},
        {0x100000, {"Property 1 128", "Redraw 1 7 1"}},
        {0x100, {"Property 1 4", "Redraw 1 7 1"}},
        {0x400, {"Property 1 4", "Redraw 1 7 1"}},
        {0x200, {"Property 1 8", "Redraw 1 7 1"}},
        {0x4000, {"ViewState 1", "Redraw 1 7 1"}},
        {0x4000000, {"ViewState 1", "Redraw 1 7 1"}},
        {0x101, {"Property 1 1", "Property 1 4", "Redraw 1 7 1"}},
        {0x4300, {"Property 1 4", "Property 1 8", "ViewState 1", "Redraw 1 7 1"}},
        {0x8000, {}},   // automatic zoom: stored, nothing to push
    };
    for (const Case& c : cases) {
        for (uint32_t on : {1u, 0u}) {
            // The opposite value goes straight into the store, past the proxy, so that the call
            // under test is a real change in both directions. Without it, switching on a flag that
            // is on by default would push nothing.
            ViewProp_SetDispFlags(0, c.mask, on ? 0 : 1);
            fake_view::Clear();
            ASSERT_EQ(ISP_VIEW_SetDispFlags(0, c.mask, on), 0);
            EXPECT_EQ(Pushes(), c.pushes) << std::hex << c.mask << " on " << on;
            EXPECT_EQ(ISP_VIEW_CheckDispFlags(0, c.mask), (int)on) << std::hex << c.mask;
            // The same value again changes nothing.
            fake_view::Clear();
            ISP_VIEW_SetDispFlags(0, c.mask, on);
            EXPECT_TRUE(Pushes().empty()) << std::hex << c.mask;
        }
    }
}

TEST_F(ViewDisplayTest, PaletteAndAutomaticDayNightFlags) {
    // 0x800 switches to separate day and night codes: the palette is pushed.
    ViewProp_SetFixedPalette(0, 0, 1, nullptr);
    // With separate codes the first palette byte is 2 and the other two differ, 1 for day and 3
    // for night. A fixed palette, as in the tests further down, starts with 0 and repeats one
    // code, such as 0,11,11.
    ASSERT_EQ(ISP_VIEW_SetDispFlags(0, 0x800, 1), 0);
    EXPECT_EQ(Pushes(), (Lines{"Palette 1 2,1,3", "Redraw 1 7 1"}));
    // 0x10000 only switches automatic day/night: no property and no redraw.
    SetTime(12, 0);
    ViewProp_SetFixedPalette(0, 0, 1, nullptr);
    fake_view::Clear();
    // The clock stands at noon, so the outcome does not depend on when the test runs.
    ASSERT_EQ(ISP_VIEW_SetDispFlags(0, 0x10000, 1), 0);
    EXPECT_TRUE(Pushes().empty());
    // s_autoActive is the proxy's running state for the view, kept apart from the stored flag; it
    // has to follow the flag both ways.
    EXPECT_EQ(viewproxy::s_autoActive[0], 1u);
    ASSERT_EQ(ISP_VIEW_SetDispFlags(0, 0x10000, 0), 0);
    EXPECT_EQ(viewproxy::s_autoActive[0], 0u);
    // A view not created keeps the flag and pushes nothing.
    fake_view::Clear();
    ASSERT_EQ(ISP_VIEW_SetDispFlags(1, 0x1, 0), 0);
    ASSERT_EQ(ISP_VIEW_SetDispFlag512(1, 1), 0);
    EXPECT_TRUE(fake_view::Calls().empty());
    EXPECT_EQ(ISP_VIEW_CheckDispFlag512(1), 1);
    // Flag 0x200 is on and 0x1 is off here, so a mask of two flags answers 0 unless both are set.
    EXPECT_EQ(ISP_VIEW_CheckDispFlags(1, 0x201), 0);
    // Flag 0x400 stored alone: nothing pushed.
    ASSERT_EQ(ISP_VIEW_StoreDispFlag1024(0, 1), 0);
    EXPECT_EQ(ISP_VIEW_CheckDispFlag1024(0), 1);
    ASSERT_EQ(ISP_VIEW_StoreDispFlag1024(0, 0), 0);
    EXPECT_EQ(ISP_VIEW_CheckDispFlag1024(0), 0);
    EXPECT_TRUE(Pushes().empty());
}

TEST_F(ViewDisplayTest, SettingsBlockSetsScaleModeFlagsAndPOIMask) {
    ViewSettingsBlock block{};
    block.viewMode = 2;
    block.scaleIndex = 0x310;   // the low byte is the index
    block.flag20 = 1, block.flag200 = 1, block.flag8 = 0, block.flag10 = 1, block.flag1 = 0;
    block.flag400 = 1, block.flag40 = 0;
    block.poiMarkMask = 0x1;
    ASSERT_EQ(ISP_VIEW_ApplySettings(0, reinterpret_cast<const uint8_t*>(&block)), 0);
    // 0x310 & 0xFF is 0x10; the 3 above the low byte does not reach the index.
    EXPECT_EQ(ISP_VIEW_GetScaleIndex(0), 0x10);
    EXPECT_EQ(ISP_VIEW_GetViewMode(0), 2);
    // The digits in a field's name are its mask in hex: flag20 is read back as 0x20. On and off
    // values are mixed so that fields applied to the wrong flag would show.
    const struct {
        uint32_t mask;
        int on;
    } expect[] = {{0x20, 1}, {0x200, 1}, {0x8, 0}, {0x10, 1}, {0x1, 0}, {0x400, 1}, {0x40, 0}};
    for (const auto& e : expect) EXPECT_EQ(ISP_VIEW_CheckDispFlags(0, e.mask), e.on) << std::hex << e.mask;
    uint32_t mask = 0;
    ASSERT_EQ(ISP_VIEW_GetPOIMarkMask(0, &mask), 0);
    EXPECT_EQ(mask, 0x1u);
    // A missing block is accepted with 0, not refused with -1 as a missing mark point is.
    EXPECT_EQ(ISP_VIEW_ApplySettings(0, nullptr), 0);
}

TEST_F(ViewDisplayTest, RestoreDefaultsPushesEverythingAndRedraws) {
    // Cleared first, so the result does not hang on what the view's creation left in the flag.
    View0()->redrawFlag = 0;
    ASSERT_EQ(ISP_VIEW_RestoreDefaults(0), 0);
    // The properties go out in ascending order and the redraw comes last, once everything it shows
    // has been handed over. Property 2 is not among them; SetCourse pushes that one. The position
    // is the whole 320 by 240 surface.
    EXPECT_EQ(Pushes(), (Lines{"Property 1 1", "Property 1 4", "Property 1 8", "Property 1 16", "Property 1 32",
                               "Property 1 128", "Palette 1 0,0,0", "ViewState 1", "Position 1 0,0,320,240 1",
                               "Redraw 1 7 0"}));
    fake_view::Clear();
    ASSERT_EQ(ISP_VIEW_RestoreDefaults(1), 0);   // not created: the store only
    EXPECT_TRUE(fake_view::Calls().empty());
}

// ---- Marks --------------------------------------------------------------------------------------

TEST_F(ViewDisplayTest, MarkFamiliesPushAndRedrawOnlyViewsThatDoNotMove) {
    // The operations below are plain function pointers, so their lambdas can capture nothing.
    // Static locals can be used without a capture, which is why the point and the list are static.
    static const int32_t kPoint[2] = {460000000, 92000000};
    static ViewMarkList list;
    list.count = 2;
    list.entries[0] = {460000000, 92000000, 2000, 0};
    list.entries[1] = {460001000, 92001000, 4000, 0};
    struct Case {
        const char* name;
        int (*op)();
        int result;
        bool fixed;   // redraw flag set on acceptance and a fourth argument of 1
    } cases[] = {
        {"SetMarkItem", [] { return ISP_VIEW_SetMarkItem(0x800, kPoint, 0); }, 0, true},
        {"SetMarkItem none", [] { return ISP_VIEW_SetMarkItem(0x800, nullptr, 0); }, -1, true},
        {"ClearMarkItem", [] { return ISP_VIEW_ClearMarkItem(0x800, 0); }, 0, true},
        {"SetMarkItem64", [] { return ISP_VIEW_SetMarkItem64(kPoint); }, 0, false},
        {"SetMarkItem64 none", [] { return ISP_VIEW_SetMarkItem64(nullptr); }, -1, false},
        {"ClearMarkItem64", [] { return ISP_VIEW_ClearMarkItem64(); }, 0, false},
        {"SetMarkItem2", [] { return ISP_VIEW_SetMarkItem2(kPoint, 1, 0); }, 0, true},
        {"SetMarkItem2 hidden", [] { return ISP_VIEW_SetMarkItem2(kPoint, 0, 0); }, 0, true},
        {"SetMarkItem2 none", [] { return ISP_VIEW_SetMarkItem2(nullptr, 1, 1); }, -1, true},
        {"ClearMarkItem2", [] { return ISP_VIEW_ClearMarkItem2(); }, 0, false},
        {"SetMarkItem10000", [] { return ISP_VIEW_SetMarkItem10000(&list); }, 0, false},
        {"ClearMarkItem10000", [] { return ISP_VIEW_ClearMarkItem10000(); }, 0, false},
        {"SetMarkItem20000", [] { return ISP_VIEW_SetMarkItem20000(&list); }, 0, false},
        {"ClearMarkItem20000", [] { return ISP_VIEW_ClearMarkItem20000(); }, 0, false},
        {"SetMarkPoints",
         [] {
             const ViewMarkPoint p[2] = {{1, 2}, {3, 4}};
             return ISP_VIEW_SetMarkPoints(2, p, nullptr);
         },
         0, false},
        {"ClearMarkPoints", [] { return ISP_VIEW_ClearMarkPoints(); }, 0, false},
    };
    ViewRecord* r = View0();
    for (const Case& c : cases) {
        // Each operation runs first on a view at rest, then on a moving one. The moving view still
        // gets the marks, but no redraw is requested.
        for (uint32_t moving : {0u, 1u}) {
            r->redrawFlag = 0;
            r->engineMoving = moving;
            fake_view::Clear();
            ASSERT_EQ(c.op(), c.result) << c.name;
            const Lines pushes = Pushes();
            // A missing point is refused before anything is pushed, so the redraw rules below do
            // not apply to these rows.
            if (c.result != 0) {
                EXPECT_TRUE(pushes.empty()) << c.name;
                continue;
            }
            // The count is taken from the fake because items stored by earlier rows may still be
            // in the block. What matters here is the order of the calls; the counts are checked in
            // the slot-order test.
            Lines expect{"Marks 1 " + std::to_string(fake_view::LastInput().markCount)};
            if (!moving) expect.push_back(c.fixed ? "Redraw 1 7 1" : "Redraw 1 7 0");
            EXPECT_EQ(pushes, expect) << c.name << " moving " << moving;
            // For the fixed operations the flag is set even while the view moves, although no
            // redraw line appears. The others set it only together with the redraw, so moving
            // leaves it at 0.
            EXPECT_EQ(r->redrawFlag, c.fixed || !moving ? 1u : 0u) << c.name << " moving " << moving;
        }
    }
    r->engineMoving = 0;
    // A refused mark block requests no redraw; the item stays stored.
    fake_view::Answers().marks = -1;
    fake_view::Clear();
    ASSERT_EQ(ISP_VIEW_SetMarkItem(0x100, kPoint, 0), 0);
    // The engine's -1 is not passed on: the call above still returns 0. The count of 1 also shows
    // that the rows of the table left no item behind.
    EXPECT_EQ(Pushes(), (Lines{"Marks 1 1"}));
}

TEST_F(ViewDisplayTest, MarkItemsReachTheEngineInSlotOrder) {
    const int32_t a[2] = {460000000, 92000000}, b[2] = {460005000, 92005000};
    // Stored in reverse order, 0x800 before 0x80, so that the order seen by the engine can only
    // come from the slots and not from the calls.
    ASSERT_EQ(ISP_VIEW_SetMarkItem(0x800, b, 0), 0);
    ASSERT_EQ(ISP_VIEW_SetMarkItem(0x80, a, 1), 0);
    // A reference to the shared record, so it shows the newest input after every later call
    // without being fetched again.
    const fake_view::Last& last = fake_view::LastInput();
    ASSERT_EQ(last.markCount, 2);
    EXPECT_EQ(last.markSymbols[0], 0xC0400003u);   // 0x80 before 0x800
    EXPECT_EQ(last.markSymbols[1], 0x2200102u);
    ASSERT_EQ(ISP_VIEW_ClearMarkItem(0x80, 0), 0);
    ASSERT_EQ(ISP_VIEW_ClearMarkItem(0x800, 0), 0);
    EXPECT_EQ(last.markCount, 0);
    // A mask outside the list: the assertion line, nothing stored.
    ASSERT_EQ(ISP_VIEW_SetMarkItem(0x3, a, 0), 0);
    EXPECT_EQ(g_asserts, 3);   // once per view
    EXPECT_EQ(last.markCount, 0);

    // An empty list is refused, and so is one whose first entry lies at 0,0. A count above six is
    // cut, not refused: 7 stores six entries.
    struct ListCase {
        uint32_t count;
        bool firstAtZero;
        int result;
        int32_t stored;
    } lists[] = {{0, false, -1, 0}, {1, true, -1, 0}, {3, false, 0, 3}, {6, false, 0, 6}, {7, false, 0, 6}};
    for (const ListCase& c : lists) {
        // The extra entry lies directly behind the list. If a count of 7 were followed past the
        // list's room, this entry with its 99s would be read and the stored count would be 7.
        struct {
            ViewMarkList list;
            ViewMarkEntry beyond;
        } in{};
        in.list.count = c.count;
        for (uint32_t i = 0; i < VIEW_MARK_LIST_ROOM; ++i)
            in.list.entries[i] = {460000000 + (int32_t)i, 92000000, 0x10000u + i, 50u + i};
        in.beyond = {1, 1, 99, 99};
        if (c.firstAtZero) in.list.entries[0].x = in.list.entries[0].y = 0;
        // A refused list need not push anything, and the recorded count would then be that of an
        // earlier call. Clearing first makes 0 the starting point of each row.
        ISP_VIEW_ClearMarkItem20000();
        EXPECT_EQ(ISP_VIEW_SetMarkItem20000(&in.list), c.result) << c.count;
        EXPECT_EQ(last.markCount, c.stored) << c.count;
        for (int32_t i = 0; i < last.markCount; ++i) {
            EXPECT_EQ(last.markKinds[i], 8192u);
            // The entries differ in symbol and in seconds, so a mix-up between them shows: the
            // third one has symbol 0x2200002 and 52 seconds.
            EXPECT_EQ(last.markSymbols[i], 0x2200000u | (uint32_t)i);
            EXPECT_EQ(last.markSeconds[i], 50u + (uint32_t)i);
        }
    }
    // Marks of both list masks go to the engine in one block, so leftovers from 0x20000 would be
    // added to the count of four expected below.
    ISP_VIEW_ClearMarkItem20000();
    // Mask 0x10000: four at most, the symbol by the value.
    ViewMarkList four{};
    four.count = 5;
    const uint32_t values[4] = {2000, 4000, 6000, 8000};
    for (uint32_t i = 0; i < 4; ++i) four.entries[i] = {460000000, 92000000 + (int32_t)i, values[i], 0};
    four.entries[4] = {460000000, 92000009, 2000, 0};
    ASSERT_EQ(ISP_VIEW_SetMarkItem10000(&four), 0);
    ASSERT_EQ(last.markCount, 4);
    // The symbols do not rise evenly with the values: 2000 ends in 1 but 4000 in 3, then 6000 in 4
    // and 8000 in 5. The fifth entry, again with value 2000, must not appear.
    const uint32_t symbols[4] = {0xC0300001u, 0xC0300003u, 0xC0300004u, 0xC0300005u};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(last.markSymbols[i], symbols[i]);
    four.count = 0;
    EXPECT_EQ(ISP_VIEW_SetMarkItem10000(&four), -1);
}

TEST_F(ViewDisplayTest, CoursesAndGuideResetReachTheEngine) {
    const int32_t ids[2] = {5, 6};
    View0()->redrawFlag = 0;
    // A new course pushes property 2 and redraws a view at rest. On a moving view, as in the
    // second call, the property goes out alone.
    ASSERT_EQ(ISP_VIEW_SetCourse(2, ids), 0);
    EXPECT_EQ(Pushes(), (Lines{"Property 1 2", "Redraw 1 7 1"}));
    fake_view::Clear();
    View0()->engineMoving = 1;
    // A count of 0 without ids is accepted, unlike an empty mark list.
    ASSERT_EQ(ISP_VIEW_SetCourse(0, nullptr), 0);
    EXPECT_EQ(Pushes(), (Lines{"Property 1 2"}));
    View0()->engineMoving = 0;
    fake_view::Clear();
    EXPECT_EQ(ISP_VIEW_ResetGuideInfo(), 0);
    // Compared with the full record because Pushes does not pick out GuideDisplay lines; this also
    // shows that the reset causes no redraw.
    EXPECT_EQ(fake_view::Calls(), (Lines{"GuideDisplay 0x100000"}));
}

// ---- Overlays, switches, queries ---------------------------------------------------------------

TEST_F(ViewDisplayTest, OverlaysAndSwitches) {
    const int32_t rect[4] = {10, 20, 30, 40};
    const uint32_t empty[2] = {0, 0}, two[2] = {2, 0};
    const int data = 1;
    // One untyped argument lets lambdas without captures share a single pointer type. In the item
    // rows, &l is merely an address that is not null to stand for the data; the first word of the
    // list, 2 or 0, decides whether the items are accepted.
    struct Case {
        const char* name;
        int (*op)(const void*);
        const void* arg;
        int result;
        Lines calls;
    } cases[] = {
        {"area", [](const void* a) { return ISP_VIEW_ShowAreaRect(static_cast<const int32_t*>(a)); }, rect, 0,
         {"AreaRect 1"}},
        {"area none", [](const void*) { return ISP_VIEW_ShowAreaRect(nullptr); }, nullptr, -1, {}},
        {"hide area", [](const void*) { return ISP_VIEW_HideAreaRect(); }, nullptr, 0, {"AreaRect 0"}},
        {"items", [](const void* l) { return ISP_VIEW_ShowItems(&l, static_cast<const uint32_t*>(l)); }, two, 0,
         {"Items 1"}},
        {"items empty", [](const void* l) { return ISP_VIEW_ShowItems(&l, static_cast<const uint32_t*>(l)); },
         empty, -1, {}},
        {"items no data", [](const void* l) { return ISP_VIEW_ShowItems(nullptr, static_cast<const uint32_t*>(l)); },
         two, -1, {}},
        {"hide items", [](const void*) { return ISP_VIEW_HideItems(); }, nullptr, 0, {"Items 0"}},
        {"switch created", [](const void*) { return ISP_VIEW_SetEngineSwitch(0, 5); }, nullptr, 0, {"Switch 1 5"}},
        {"switch not created", [](const void*) { return ISP_VIEW_SetEngineSwitch(1, 0); }, nullptr, 0,
         {"Switch 2 0"}},
        {"switch no view", [](const void*) { return ISP_VIEW_SetEngineSwitch(3, 0); }, nullptr, -1, {}},
        {"option on", [](const void*) { return ISP_VIEW_SetEngineOption(0, 7); }, nullptr, 0, {"Option 1 2"}},
        {"option off", [](const void*) { return ISP_VIEW_SetEngineOption(0, 0); }, nullptr, 0, {"Option 1 1"}},
        {"option not created", [](const void*) { return ISP_VIEW_SetEngineOption(1, 1); }, nullptr, 0, {}},
        {"layer switch", [](const void*) { return ISP_VIEW_SetLayerSwitch(1); }, nullptr, 0, {}},
    };
    (void)data;
    // A view that is not created is treated differently by the two setters: SetEngineSwitch still
    // reaches the engine, while SetEngineOption returns 0 without a call. View 3 is refused with
    // -1. The option value is translated on the way: 7 arrives as 2 and 0 as 1.
    for (const Case& c : cases) {
        fake_view::Clear();
        EXPECT_EQ(c.op(c.arg), c.result) << c.name;
        EXPECT_EQ(fake_view::Calls(), c.calls) << c.name;
    }
    // The refused and the hiding call came after the rectangle was shown, and the recorded corner
    // is still the one from rect.
    EXPECT_EQ(fake_view::LastInput().areaRect[3], 40);
    EXPECT_EQ(ISP_VIEW_Probe(1, 2, 3, 4), 1);
    fake_view::Answers().probe = 0;
    EXPECT_EQ(ISP_VIEW_Probe(1, 2, 3, 4), 0);
    uint32_t a = 0, b = 0;
    EXPECT_EQ(ISP_VIEW_GetSharedOption(&a, &b), 0);
    EXPECT_EQ(a + b, 33u);
}

TEST_F(ViewDisplayTest, AreaQueryBlock) {
    const IS_ViewPoint p{460000000, 92160000};
    // The proxy gives this 2 itself; the engine's answer is set to 7, as the created view's result
    // shows.
    EXPECT_EQ(ISP_VIEW_QueryAround(1, &p, 100, 0x55, 1, 2, 9), 2);   // not created
    ASSERT_EQ(ISP_VIEW_QueryAround(0, &p, 100, 0x55, 1, 2, 9), 7);
    const fake_view::Last& last = fake_view::LastInput();
    uint32_t kind = 0;
    int32_t w[6];
    // The block is 36 bytes: the kind at 0, single bytes from 4, zeros from 7 to 11 and six 32-bit
    // words from 12, as 12 + 6 * 4 = 36. It is copied out with memcpy because a byte array need
    // not be aligned for words.
    std::memcpy(&kind, last.queryArea, 4);
    std::memcpy(w, last.queryArea + 12, sizeof w);
    EXPECT_EQ(kind, 0x55u);
    EXPECT_EQ(last.queryArea[4], 1);
    // The last argument, 9, comes before the 2 in the block although it follows it in the call.
    EXPECT_EQ(last.queryArea[5], 9);
    EXPECT_EQ(last.queryArea[6], 2);
    for (int i = 7; i < 12; ++i) EXPECT_EQ(last.queryArea[i], 0);
    int32_t hw = 0, hh = 0;
    // The expected half width and height come from the same conversions the proxy should use, with
    // the radius passed as 100 * 256 = 25600.
    VKL_Fenrik_FineMetersToLongitude(&hw, 100 * 256, p.y);
    VKL_Fenrik_FineMetersToLatitude(&hh, 100 * 256, p.y);
    // A half width of 0 would shrink the expected rectangle to the point itself and make the
    // comparison below prove little.
    EXPECT_GT(hw, 0);
    const int32_t expect[6] = {p.x, p.y, p.x - hw, p.y - hh, p.x + hw, p.y + hh};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(w[i], expect[i]) << i;
    EXPECT_EQ(last.queryA + last.queryB, 3u);
}

TEST_F(ViewDisplayTest, RoadNameSearchesAroundThePoint) {
    const IS_ViewPoint p{460000000, 92160000};
    struct Case {
        int8_t useScale;
        // Without the scale the search reaches 20 metres; with it, the view's scale value divided
        // by 1000.
        int32_t metres;
    } cases[] = {{0, 20}, {1, (int32_t)(ViewProp_GetScaleValue(0) / 1000)}};
    for (const Case& c : cases) {
        uint8_t name[54], info[24];
        // The filling makes bytes that were not written visible: the 0 expected at info[21] cannot
        // be left over from before the call.
        std::memset(info, 0xEE, sizeof info);
        ASSERT_EQ(ISP_VIEW_GetRoadNameAtPoint(0, &p, 3, name, info, c.useScale), 0);
        const fake_view::Last& last = fake_view::LastInput();
        int32_t hw = 0, hh = 0;
        VKL_Fenrik_MetersToLongitude(&hw, c.metres, p.y);
        VKL_Fenrik_MetersToLatitude(&hh, c.metres, p.y);
        const int32_t q[7] = {3, p.x, p.y, p.x - hw, p.y - hh, p.x + hw, p.y + hh};
        for (int i = 0; i < 7; ++i) EXPECT_EQ(last.roadQuery[i], q[i]) << i;
        EXPECT_EQ(last.roadInfoWord0, (uint32_t)c.metres);
        uint16_t len = 0;
        // The name starts with a 16-bit length and its text follows at offset 2, so the string is
        // built from that length and not from a terminator.
        std::memcpy(&len, name, 2);
        EXPECT_EQ(std::string((const char*)name + 2, len), "Ring1");
        uint32_t w[4];
        std::memcpy(w, info, sizeof w);
        EXPECT_EQ(w[0] + w[1] + w[2], 306u);
        EXPECT_EQ(w[3], 1u);   // road class 2
        EXPECT_EQ(info[20], 0xF9);
        EXPECT_EQ(info[21], 0);
    }
    uint8_t name[54];
    fake_view::Answers().roadName = 5;
    // The info block may be left out, and an engine result other than 0 is handed to the caller as
    // it is.
    EXPECT_EQ(ISP_VIEW_GetRoadNameAtPoint(0, &p, 0, name, nullptr, 0), 5);
    EXPECT_EQ(ISP_VIEW_GetRoadNameAtPoint(1, &p, 0, name, nullptr, 0), -1);
}

// ---- Day and night, colour schemes ------------------------------------------------------------------

TEST_F(ViewDisplayTest, ColorSchemeTable) {
    // Rows build on each other. Scheme 4 is out of range: the call still returns 0, but it raises
    // one assertion and leaves scheme 3 with code 3 * 4 + 1 = 13 in place.
    struct Case {
        uint32_t n;
        uint8_t code;   // palette code afterwards, day
        int asserts;
        uint32_t readBack;
    } cases[] = {{0, 1, 0, 0}, {1, 5, 0, 1}, {2, 9, 0, 2}, {3, 13, 0, 3}, {4, 13, 1, 3}, {0, 1, 0, 0}};
    // Fixes day first, so the low bits of the codes do not depend on the clock.
    ASSERT_EQ(ISP_VIEW_SetDayNightMode(0, 1), 0);
    for (const Case& c : cases) {
        g_asserts = 0;
        ASSERT_EQ(ISP_VIEW_SetColorScheme(0, c.n), 0);
        EXPECT_EQ(PaletteCode(0), c.code) << c.n;
        EXPECT_EQ(g_asserts, c.asserts) << c.n;
        uint32_t n = 99;
        ASSERT_EQ(ISP_VIEW_GetColorScheme(0, &n), 0);
        EXPECT_EQ(n, c.readBack);
    }
    // The scheme keeps through a change to night.
    ISP_VIEW_SetColorScheme(0, 2);
    fake_view::Clear();
    ASSERT_EQ(ISP_VIEW_SetDayNightMode(0, 2), 0);
    // Scheme 2 at night is 2 * 4 + 3 = 11, sent in both places because the palette is fixed.
    EXPECT_EQ(fake_view::CallsOf("Palette"), (Lines{"Palette 1 0,11,11"}));
    uint32_t mode = 9;
    ISP_VIEW_GetDayNightMode(0, &mode);
    EXPECT_EQ(mode, 2u);
    // Mode 2 again: nothing pushed.
    fake_view::Clear();
    ASSERT_EQ(ISP_VIEW_SetDayNightMode(0, 2), 0);
    EXPECT_TRUE(fake_view::Calls().empty());
}

TEST_F(ViewDisplayTest, OverrideStopsAndClearingRestartsTheAutomaticCheck) {
    SetTime(12, 0);
    // Starts from night, so that the automatic mode on the next line has to change the palette to
    // day to pass.
    ASSERT_EQ(ISP_VIEW_SetDayNightMode(0, 2), 0);   // night, fixed
    ASSERT_EQ(ISP_VIEW_SetDayNightMode(0, 0), 0);   // automatic: noon is day
    EXPECT_EQ(PaletteCode(0) & 3, 1);
    EXPECT_EQ(viewproxy::s_autoActive[0], 1u);
    fake_view::Clear();
    // The engine gets scheme 2 in its night form, 11, although it is noon. The stored palette
    // keeps its day code, which is what PaletteCode goes on reading below.
    ASSERT_EQ(ISP_VIEW_SetColorOverride(0, 1, 2), 0);
    EXPECT_EQ(viewproxy::s_autoActive[0], 0u);
    EXPECT_EQ(fake_view::CallsOf("Palette"), (Lines{"Palette 1 0,11,11"}));   // the override's code
    SetTime(20, 0);
    // The check is run by hand after the clock has moved to evening: a view still taking part
    // would turn to night here.
    ISP_VIEW_ApplyAutoDayNight();
    EXPECT_EQ(PaletteCode(0) & 3, 1);   // untouched while overridden
    ASSERT_EQ(ISP_VIEW_SetColorOverride(0, 0, 2), 0);
    EXPECT_EQ(viewproxy::s_autoActive[0], 1u);
    EXPECT_EQ(PaletteCode(0) & 3, 3);   // checked at once: evening is night
    g_asserts = 0;
    // Scheme 7 is out of range: it raises one assertion, yet the override is taken with scheme 0,
    // whose night code is 0 * 4 + 3 = 3.
    ASSERT_EQ(ISP_VIEW_SetColorOverride(0, 1, 7), 0);
    EXPECT_EQ(g_asserts, 1);
    uint8_t flag = 0, code = 0;
    ViewProp_GetColorOverride(0, &flag, &code);
    EXPECT_EQ(code, 3);   // scheme 0
}

TEST_F(ViewDisplayTest, PausedViewTakesThePaletteBetweenResumeAndPause) {
    ASSERT_EQ(ISP_VIEW_PauseView(0), 0);
    // Sets day before the record is cleared, so that the timed call below is a real change to
    // night.
    ISP_VIEW_SetDayNightMode(0, 1);
    fake_view::Clear();
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(ISP_VIEW_SetDayNightMode(0, 2), 0);
    // On a paused view the call must take at least 45 ms rather than return at once. steady_clock
    // is used because changes to the wall clock do not move it.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(45));
    EXPECT_EQ(fake_view::Calls(), (Lines{"Resume 1", "Palette 1 0,7,7", "Pause 1"}));   // default scheme 1, night
    // The short resume must not be left visible in the record: the view counts as paused
    // afterwards.
    EXPECT_TRUE(View0()->state & VIEW_ST_PAUSED);
}

TEST_F(ViewDisplayTest, DayNightTimesRoundTrip) {
    const uint8_t day[3] = {7, 30, 0}, night[3] = {19, 15, 0};
    // View 1 is not created, so the times are kept without an engine view.
    ASSERT_EQ(ISP_VIEW_SetDayNightTimes(1, day, night), 0);
    uint8_t d[3] = {}, n[3] = {};
    ASSERT_EQ(ISP_VIEW_GetDayNightTimes(1, d, n), 0);
    EXPECT_EQ(std::memcmp(d, day, 3), 0);
    EXPECT_EQ(std::memcmp(n, night, 3), 0);
    EXPECT_EQ(ISP_VIEW_GetDayNightTimes(1, nullptr, n), -1);
}

// ---- Sub-view and special view ---------------------------------------------------------------------

TEST_F(ViewDisplayTest, SubViewRectanglePushesTheSubViewPosition) {
    // Each row is compared with the rectangle the previous one left. The last number is 1 when the
    // area has grown, as from width 200 to 300, and 0 when it shrank or only moved. All zeros
    // stand for the whole surface, here again a growth.
    struct Case {
        uint16_t rect[4];
        Lines calls;
    } cases[] = {
        {{0, 0, 320, 240}, {}},                                  // unchanged
        {{0, 0, 200, 100}, {"SubPosition 1 0,0,200,100 0"}},     // shrunk
        {{10, 0, 200, 100}, {"SubPosition 1 10,0,200,100 0"}},   // moved
        {{10, 0, 300, 100}, {"SubPosition 1 10,0,300,100 1"}},   // grown
        {{0, 0, 0, 0}, {"SubPosition 1 0,0,320,240 1"}},         // the whole surface
    };
    for (const Case& c : cases) {
        fake_view::Clear();
        // Cleared for each row, so that a 1 afterwards comes from this row's push; an unchanged
        // rectangle leaves it at 0.
        View0()->flagLock = 0;
        ASSERT_EQ(ISP_VIEW_SetSubViewRect(0, c.rect), 0);
        EXPECT_EQ(fake_view::CallsOf("SubPosition"), c.calls) << c.rect[2];
        EXPECT_TRUE(fake_view::CallsOf("Position").empty());
        EXPECT_TRUE(fake_view::CallsOf("Redraw").empty());
        EXPECT_EQ(View0()->flagLock, c.calls.empty() ? 0u : 1u);
    }
    EXPECT_EQ(ISP_VIEW_SetSubViewRect(1, nullptr), -1);   // no surface
}

TEST_F(ViewDisplayTest, GuideSubViewIsViewTwoFollowingTheVehicle) {
    const uint16_t rect[4] = {0, 0, 160, 120};
    // A wrong view and a missing rectangle both return 0, so the assertion count and the unset
    // mark are the signs of refusal.
    EXPECT_EQ(ISP_VIEW_InitGuideSubView(1, rect), 0);
    EXPECT_EQ(g_asserts, 1);
    EXPECT_EQ(ISP_VIEW_InitGuideSubView(2, nullptr), 0);
    EXPECT_EQ(g_asserts, 2);
    EXPECT_EQ(ViewProp_GetGuideSubViewMark(1), 0);
    surface2_ = GFX_CreateSurface(0, 0, 320, 240, 0);
    ASSERT_EQ(ISP_VIEW_CreateView(2, surface2_), 0);
    fake_view::Clear();
    ASSERT_EQ(ISP_VIEW_InitGuideSubView(2, rect), 0);
    EXPECT_EQ(ISP_VIEW_GetGuideSubView(), 2u);
    EXPECT_EQ(ViewProp_GetGuideSubViewMark(2), 1);
    EXPECT_TRUE(ISP_VIEW_FindRecord(2)->state & VIEW_ST_FOLLOWING);
    EXPECT_EQ(fake_view::CallsOf("Redraw"), (Lines{"Redraw 3 1 1"}));
    ViewPosition pos{};
    ViewProp_GetPosition(2, &pos);
    // The width comes from the rectangle, not from the 320 wide surface.
    EXPECT_EQ(pos.screenW, 160);
}

TEST_F(ViewDisplayTest, GuideSubViewTellsNoDirectionWithoutItsPicture) {
    surface2_ = GFX_CreateSurface(0, 0, 320, 240, 0);
    ASSERT_EQ(ISP_VIEW_CreateView(2, surface2_), 0);
    const uint16_t rect[4] = {0, 0, 160, 120};
    ASSERT_EQ(ISP_VIEW_InitGuideSubView(2, rect), 0);
    uint8_t record[44];
    std::memset(record, 0xAA, sizeof record);
    // Even a refusal writes to the record: the words at 0 and 20 are cleared, so a caller that
    // ignores the result finds zeros there. The 0xAA filling shows which bytes were touched.
    EXPECT_EQ(ISP_VIEW_GetDirectionInfo(2, record), -1);
    uint32_t word0 = 1, word20 = 1;
    std::memcpy(&word0, record, 4);
    std::memcpy(&word20, record + 20, 4);
    EXPECT_EQ(word0, 0u);
    EXPECT_EQ(word20, 0u);
    EXPECT_EQ(record[8], 0xAA);   // nothing else is written
    EXPECT_EQ(ISP_VIEW_GetDirectionInfo(0, record), 0);   // the main map tells it
}

TEST_F(ViewDisplayTest, SpecialViewBlockRoundTrip) {
    ViewSpecialView block{};
    block.word0 = 1;
    block.style = 3;
    // A byte inside the rest, so the comparison of the whole block also covers the part beyond its
    // first fields.
    block.rest[10] = 0x5A;
    View0()->redrawFlag = 0;
    ASSERT_EQ(ISP_VIEW_SetSpecialView(0, reinterpret_cast<const uint8_t*>(&block)), 0);
    EXPECT_EQ(Pushes(), (Lines{"ViewState 1", "Redraw 1 8 0"}));
    ViewSpecialView back{};
    ASSERT_EQ(ISP_VIEW_GetSpecialView(0, reinterpret_cast<uint8_t*>(&back)), 0);
    EXPECT_EQ(std::memcmp(&back, &block, sizeof block), 0);
    block.word0 = 2;
    g_asserts = 0;
    // The value 2 in word0 raises an assertion here, while a missing block or a view number of 3
    // is refused with -1.
    ISP_VIEW_SetSpecialView(1, reinterpret_cast<const uint8_t*>(&block));
    EXPECT_EQ(g_asserts, 1);
    EXPECT_EQ(ISP_VIEW_GetSpecialView(3, reinterpret_cast<uint8_t*>(&back)), -1);
    EXPECT_EQ(ISP_VIEW_SetSpecialView(0, nullptr), -1);
}

}  // namespace
