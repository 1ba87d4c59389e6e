// The screens that wait on their own screen for a route calculation they started while
// guiding (the route menu's and the road list's route type, the quick menu's detour, the
// route plan's guide), in both skins: each takes only the result of its own calculation,
// and without a result in 120 s it says the calculation failed and stops guidance (the
// menus and the road list back on the main map, the route plan where it is).
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "Cell/Base/CellFW.h"
#include "Cell/CellController.h"
#include "Cell/FormHost.h"
#include "Cell/Navi/Cell_QuickMenu.h"
#include "Lib/UILib_Route.h"
#include "Lib/UILib_Status.h"
#include "Source/Proxy/UserGuide.h"
#include "platform/edbs/EDBS.h"
#include "platform/engines/RC.h"
#include "tests/screens/harness/JourneyHarness.h"
#include "tests/screens/navi/NaviScreens.h"

namespace {

constexpr uint32_t kStartDetour = 0x200B0;
constexpr uint32_t kMenuRouteType = 0x1b000004, kListRouteType = 0x1d000007, kLastType = 0x4c000003;
constexpr uint32_t kPlanGuide = 0x1c000002;

// The quick menu with its detour entry reachable whatever the menu's mask.
class DetourQuickMenu : public Cell_QuickMenu {
public:
    int OnEvent(uint32_t id, uint32_t p1, uint32_t p2) override {
        if (id == kStartDetour) return Detour();
        return Cell_QuickMenu::OnEvent(id, p1, p2);
    }
};

}  // namespace

class CalcOutcome : public InBothSkins<JourneyHarness> {
protected:
    void SetUp() override {
        InBothSkins<JourneyHarness>::SetUp();
        StandIns({2, 53, 56, 58});
        UseCell(6, [] { return static_cast<Cell*>(new DetourQuickMenu); });
    }
    void TearDown() override {
        RC_Test_HoldCalculations(0);
        CloseScreens();
        InBothSkins<JourneyHarness>::TearDown();
    }
    // A click as the form hands it on, whatever lies over the control.
    void Click(uint32_t id) {
        CellController::GetInstance().DispatchEvent(UIEvent(0x4a801, id, 0, UIEVENT_KIND_INPUT, -1));
        FormHost::Get()->Flush();
        Pump();
    }
    struct Waiter {
        const char* what;
        int32_t cell;
        std::function<void(CalcOutcome&)> start;   // on the open screen, while guiding
        int32_t afterFailure;                      // the screen on top once it has failed
    };
    static std::vector<Waiter> Waiters() {
        return {
            {"route menu's route type", 52,
             [](CalcOutcome& t) {
                 t.Click(kMenuRouteType);
                 t.Click(kLastType);
             },
             2},
            {"road list's route type", 57,
             [](CalcOutcome& t) {
                 t.Click(kListRouteType);
                 t.Click(kLastType);
             },
             2},
            {"quick menu's detour", 6, [](CalcOutcome& t) { t.PostUI(kStartDetour); }, 2},
            {"route plan's guide", 55, [](CalcOutcome& t) { t.Click(kPlanGuide); }, 55},
        };
    }
    // Guiding from home to the office, the screen open, its calculation started and held.
    void StartHeld(const Waiter& w) {
        ASSERT_TRUE(FeedGps(e2e::kHome));
        ASSERT_TRUE(GuideTrip());
        UILib_Status::Instance().SetCalcCondition(0);
        ASSERT_TRUE(OpenCell(w.cell));
        RC_Test_HoldCalculations(1);
        w.start(*this);
        Pump();
        ASSERT_EQ(TopCell(), w.cell);
        ASSERT_EQ(CellFW::GetMessageTextId(1), 105u) << "no calculation started";
    }
};

NAVI_BOTH_SKINS(CalcOutcome);

// A notice the engine had sent for the calculation that was replaced, handed on only after
// the screen started its own: the screen goes on waiting, and then takes its own result.
TEST_P(CalcOutcome, AScreenTakesOnlyTheResultOfItsOwnCalculation) {
    for (const Waiter& w : Waiters()) {
        SCOPED_TRACE(w.what);
        StartHeld(w);
        if (HasFatalFailure()) return;
        PostModel(ME_SF_CALC_RESULT);
        Pump();
        EXPECT_EQ(TopCell(), w.cell) << "a stale result ended the wait";
        EXPECT_EQ(CellFW::GetMessageTextId(1), 105u);
        EXPECT_NE(CellFW::GetMessageTextId(0), 106u);
        const size_t from = ModelEventCount();
        RC_Test_HoldCalculations(0);
        ASSERT_GE(WaitModel(ME_SF_CALC_RESULT, from), 0);
        ASSERT_TRUE(PumpUntil([&] { return TopCell() == 2; }));
        EXPECT_TRUE(UILib_Route::Instance().IsGuiding());
        EXPECT_EQ(CellFW::GetMessageTextId(1), 0u);
        UILib_Route::Instance().StopGuidance(0);
        CloseScreens();
    }
}

TEST_P(CalcOutcome, WithoutAResultIn120SecondsTheScreenSaysSoAndGuidanceStops) {
    for (const Waiter& w : Waiters()) {
        SCOPED_TRACE(w.what);
        StartHeld(w);
        if (HasFatalFailure()) return;
        Tick(119000);
        EXPECT_EQ(TopCell(), w.cell);
        EXPECT_EQ(CellFW::GetMessageTextId(1), 105u);
        Tick(1100);
        EXPECT_EQ(TopCell(), w.afterFailure);
        EXPECT_EQ(CellFW::GetMessageTextId(1), 0u);
        EXPECT_EQ(CellFW::GetMessageTextId(0), 106u);
        EXPECT_FALSE(UILib_Route::Instance().IsGuiding());
        // The stopped calculation sends nothing that would start guidance later.
        const size_t from = ModelEventCount();
        RC_Test_HoldCalculations(0);
        EXPECT_LT(WaitModel(ME_SF_CALC_RESULT, from, std::chrono::milliseconds(500)), 0);
        EXPECT_FALSE(UILib_Route::Instance().IsGuiding());
        Tick(1100);   // the notice's second
        CloseScreens();
    }
}

// The course table full (as killed runs left it): a calculation that cannot start is told
// at once as a failed one, with no calculating notice left waiting for two minutes.
TEST_P(CalcOutcome, ACalculationThatCannotStartIsToldAtOnce) {
    for (const Waiter& w : Waiters()) {
        SCOPED_TRACE(w.what);
        ASSERT_TRUE(FeedGps(e2e::kHome));
        ASSERT_TRUE(GuideTrip());
        UILib_Status::Instance().SetCalcCondition(0);
        ASSERT_TRUE(OpenCell(w.cell));
        std::vector<CourseID> taken;
        CourseID id = EDBA_INVALID_COURSEID;
        while (EDBS_CreateCourse(&id) == EDBS_OK) taken.push_back(id);
        w.start(*this);
        Pump();
        EXPECT_EQ(CellFW::GetMessageTextId(0), 106u);
        EXPECT_EQ(CellFW::GetMessageTextId(1), 0u);
        EXPECT_FALSE(UILib_Route::Instance().IsGuiding());
        for (CourseID c : taken) EDBS_DeleteCourse(c);
        Tick(1100);   // the notice's second
        CloseScreens();
    }
}
