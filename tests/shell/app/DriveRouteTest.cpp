// The route screens driven from outside: a route with two waypoints planned on the
// browsed map, the second moved up in the route plan and the course calculated in the
// new order; two roads of the course avoided from the road list and the new course
// leaving them out, then the avoidance cancelled and the first course back.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/shell/app/DriveSteps.h"
#include "tests/shell/app/DrivenNavi.h"

using std::chrono::seconds;

namespace {

constexpr uint32_t kScaleCity = 0x5F000001;
constexpr uint32_t kSetDestination = 0x11000000, kSetWaypoint = 0x11000001;
constexpr uint32_t kCalcRoadList = 0x1A000000, kCalcLeg = 0x1A000001, kCalcEdit = 0x1A000005, kCalcCancel = 0x1A000006;
constexpr uint32_t kCalculatingNotice = 0x7C660000;
constexpr uint32_t kPlanCalculate = 0x1C000003, kPlanRow = 0x1C000019, kMoveUp = 0x4D000000;   // row: + slot
constexpr uint32_t kRoadRow = 0x1D000010, kRoadAvoid = 0x1D000001, kRoadConfirm = 0x1D000006,
                   kRoadAvoided = 0x1D000008, kRoadReturn = 0x1D00000A, kRoadPage = 0x1D00001B,
                   kRoadPages = 0x1D00001C;
constexpr uint32_t kAvoidedRow = 0x1E00000F, kAvoidedConfirm = 0x1E000018, kAvoidedClearAll = 0x1E000019;
// The road list's next-page arrow of the first skin (drawn, not listed among the controls).
constexpr int kRoadNextX = 740, kRoadNextY = 255;

const NaviControl* In(const std::vector<NaviControl>& shown, uint32_t id) {
    for (const NaviControl& c : shown)
        if (c.id == id) return &c;
    return nullptr;
}

// Taps the control as it was shown in `shown`; one question less than DrivenNavi::Tap(id).
bool TapIn(const DrivenNavi& navi, const std::vector<NaviControl>& shown, uint32_t id) {
    const NaviControl* c = In(shown, id);
    return c && navi.Tap(c->CentreX(), c->CentreY());
}

// Browsing around the vehicle at the city scale, from the main map.
::testing::AssertionResult BrowseCity(const DrivenNavi& navi) {
    if (!navi.Find(kFunctionButton) && !(navi.Tap(400, 150) && navi.WaitShown(kFunctionButton, seconds(10))))
        return ::testing::AssertionFailure() << "no function panel\n" << navi.Shown();
    if (!navi.Tap(400, 240) || !navi.WaitCell(3, seconds(10)))
        return ::testing::AssertionFailure() << "no browsing\n" << navi.Shown();
    std::vector<NaviControl> shown = navi.Controls();
    const NaviControl* scale = In(shown, kScaleLabel);
    if (!scale) return ::testing::AssertionFailure() << "no scale\n" << navi.Shown();
    const std::string before = scale->text;
    if (!TapIn(navi, shown, kScaleLabel) ||
        !navi.WaitFor([&] { return In(shown = navi.Controls(), kScaleCity); }, seconds(10)))
        return ::testing::AssertionFailure() << "no scale menu\n" << navi.Shown();
    if (!TapIn(navi, shown, kScaleCity) || !navi.WaitFor([&] {
            shown = navi.Controls();
            return !In(shown, kScaleCity) && In(shown, kScaleLabel) && In(shown, kScaleLabel)->text != before;
        }, seconds(10)))
        return ::testing::AssertionFailure() << "no city scale\n" << navi.Shown();
    return ::testing::AssertionSuccess();
}

// The calculation the route calculation screen shows is over: the notice is closed and
// the leg shows its length.
::testing::AssertionResult CalculationDone(const DrivenNavi& navi) {
    if (navi.WaitFor([&] {
            if (navi.Cell() != 53) return false;
            const std::vector<NaviControl> shown = navi.Controls();
            const NaviControl* leg = In(shown, kCalcLeg);
            return !In(shown, kCalculatingNotice) && leg && leg->text.find(" | ") != std::string::npos &&
                   leg->text[0] != '-';
        }, seconds(30)))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no calculation\n" << navi.Shown() << "\nLOG:\n" << navi.Log();
}

// The browsed map centred on (x, y), then the point action tapped and its calculation waited for.
::testing::AssertionResult PlanPoint(const DrivenNavi& navi, int x, int y, uint32_t action) {
    ::testing::AssertionResult browsing = BrowseCity(navi);
    if (!browsing) return browsing;
    const std::string at = navi.TextOf(kBrowseDistance);
    // A busy program can drop a touch that it takes too soon after the one before: the tap
    // is given again once while the map has not moved.
    bool centred = false;
    for (int attempt = 0; attempt < 2 && !centred; ++attempt)
        centred = navi.Tap(x, y) && navi.WaitFor([&] { return navi.TextOf(kBrowseDistance) != at; }, seconds(8));
    if (!centred) return ::testing::AssertionFailure() << "the map not centred\n" << navi.Shown();
    if (!navi.Tap(action)) return ::testing::AssertionFailure() << "no point action\n" << navi.Shown();
    return CalculationDone(navi);
}

// The route length of "16 km | 0:16".
double Kilometres(const std::string& leg) {
    double v = 0;
    char unit[8] = {};
    if (std::sscanf(leg.c_str(), "%lf %7s", &v, unit) != 2) return -1;
    return std::string(unit) == "km" ? v : v / 1000;
}

// Every row of the road list, page by page, from the route calculation screen and back.
bool ReadRoads(const DrivenNavi& navi, std::vector<std::string>* names) {
    names->clear();
    std::vector<NaviControl> shown;
    if (!navi.Tap(kCalcRoadList) || !navi.WaitFor([&] { return In(shown = navi.Controls(), kRoadPages); }, seconds(10)))
        return false;
    const int pages = std::atoi(In(shown, kRoadPages)->text.c_str());
    for (int page = 1; page <= pages; ++page) {
        if (page > 1 && !(navi.Tap(kRoadNextX, kRoadNextY) && navi.WaitFor([&] {
                const NaviControl* p = In(shown = navi.Controls(), kRoadPage);
                return p && p->text == std::to_string(page);
            }, seconds(10))))
            return false;
        for (uint32_t row = 0; row < 5; ++row)
            if (const NaviControl* c = In(shown, kRoadRow + row))
                if (!c->text.empty()) names->push_back(c->text);
    }
    return !names->empty() && TapIn(navi, shown, kRoadReturn) && navi.WaitCell(53, seconds(10));
}

std::string Joined(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& n : names) out += n + ", ";
    return out;
}

// The place of the first road whose name ends the point's label (the district comes first).
size_t FirstRoadOf(const std::vector<std::string>& roads, const std::string& point) {
    for (size_t i = 0; i < roads.size(); ++i) {
        const std::string& r = roads[i];
        if (point.size() >= r.size() && point.compare(point.size() - r.size(), r.size(), r) == 0) return i;
    }
    return roads.size();
}

bool Contains(const std::vector<std::string>& names, const std::string& name) {
    for (const std::string& n : names)
        if (n == name) return true;
    return false;
}

// The route calculation screen's map once its course is drawn.
// The map once it has stayed the same for a second: the view fits the course in zoom steps,
// each drawn on its own thread, and on a busy machine two captures can fall on one step.
bool CaptureCourse(const DrivenNavi& navi, const std::string& name, NaviPicture* picture) {
    NaviPicture last;
    auto since = std::chrono::steady_clock::now();
    return navi.WaitFor([&] {
        if (!navi.Capture(name, picture)) return false;
        const auto now = std::chrono::steady_clock::now();
        if (!last.width || picture->DifferentMapPixels(last) != 0) {
            last = *picture;
            since = now;
            return false;
        }
        return now - since >= seconds(1);
    }, seconds(15));
}

// The program with the vehicle in the first city and no guidance started by the countdown.
bool StartForRoutes(DrivenNavi& navi) {
    navi.Configure("[COMMON]\nFUNC_AUTO_STARTGUIDE=0");
    return StartToMainMap(navi, 0);
}

}  // namespace

TEST(DriveRoute, TwoWaypointsPlannedAndTheSecondMovedUpGiveTheCourseInTheNewOrder) {
    DrivenNavi navi("route-plan");
    ASSERT_TRUE(StartForRoutes(navi)) << navi.Log();
    // The destination east of the vehicle, waypoint A north of it and B north-west of
    // the vehicle: A before B goes out east, back west and east again.
    ASSERT_TRUE(PlanPoint(navi, 600, 240, kSetDestination));
    ASSERT_TRUE(navi.Tap(kCalcCancel) && navi.WaitCell(2));
    ASSERT_TRUE(PlanPoint(navi, 600, 130, kSetWaypoint));
    ASSERT_TRUE(navi.Tap(kCalcCancel) && navi.WaitCell(2));
    ASSERT_TRUE(PlanPoint(navi, 250, 130, kSetWaypoint));
    const double first = Kilometres(navi.TextOf(kCalcLeg));

    ASSERT_TRUE(navi.Tap(kCalcEdit) && navi.WaitCell(55)) << navi.Shown();
    std::vector<NaviControl> plan = navi.Controls();
    ASSERT_TRUE(In(plan, kPlanRow + 1) && In(plan, kPlanRow + 2));
    const std::string a = In(plan, kPlanRow + 1)->text, b = In(plan, kPlanRow + 2)->text;
    ASSERT_NE(a, b);
    ASSERT_TRUE(TapIn(navi, plan, kPlanRow + 2) && navi.WaitFor([&] { return In(plan = navi.Controls(), kMoveUp); }, seconds(5)));
    ASSERT_TRUE(TapIn(navi, plan, kMoveUp));
    EXPECT_TRUE(navi.WaitFor([&] {
        plan = navi.Controls();
        return In(plan, kPlanRow + 1) && In(plan, kPlanRow + 1)->text == b && !In(plan, kMoveUp);
    }, seconds(5)));
    EXPECT_EQ(In(plan, kPlanRow + 2) ? In(plan, kPlanRow + 2)->text : "", a);

    ASSERT_TRUE(TapIn(navi, plan, kPlanCalculate)) << navi.Shown();
    ASSERT_TRUE(CalculationDone(navi));
    // B first is the shorter way round, and its roads come first on the course.
    const double second = Kilometres(navi.TextOf(kCalcLeg));
    EXPECT_GT(first, 0);
    EXPECT_LT(second, first * 0.85) << first << " km, then " << second << " km";
    std::vector<std::string> roads;
    ASSERT_TRUE(ReadRoads(navi, &roads)) << navi.Shown();
    EXPECT_LT(FirstRoadOf(roads, b), FirstRoadOf(roads, a)) << a << " / " << b << ": " << Joined(roads);
    EXPECT_EQ(navi.Close(), 0) << navi.Log();
}

TEST(DriveRoute, TwoRoadsAvoidedAreLeftOutAndCancellingTheAvoidanceBringsTheFirstCourseBack) {
    DrivenNavi navi("route-avoid");
    ASSERT_TRUE(StartForRoutes(navi)) << navi.Log();
    ASSERT_TRUE(PlanPoint(navi, 600, 240, kSetDestination));
    const std::string firstLeg = navi.TextOf(kCalcLeg);
    NaviPicture first, avoiding, back;
    ASSERT_TRUE(CaptureCourse(navi, "avoid-first.png", &first));
    std::vector<std::string> roads, around;
    ASSERT_TRUE(ReadRoads(navi, &roads)) << navi.Shown();

    // A road between the start and the destination avoided, then one of the course around it.
    std::vector<std::string> avoided;
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        std::vector<NaviControl> list;
        ASSERT_TRUE(navi.Tap(kCalcRoadList) &&
                    navi.WaitFor([&] { return In(list = navi.Controls(), kRoadAvoid + 1); }, seconds(5)));
        // Not the road of the start, nor the one the destination lies on (the last row).
        uint32_t row = 1;
        while (row < 5 && In(list, kRoadRow + row) &&
               (In(list, kRoadRow + row)->text == roads.back() || In(list, kRoadRow + row)->text == roads.front()))
            ++row;
        ASSERT_TRUE(row < 5 && In(list, kRoadRow + row) && In(list, kRoadAvoid + row)) << navi.Shown();
        avoided.push_back(In(list, kRoadRow + row)->text);
        ASSERT_TRUE(TapIn(navi, list, kRoadAvoid + row));
        ASSERT_TRUE(TapIn(navi, list, kRoadConfirm) && CalculationDone(navi)) << navi.Shown();
    }
    ASSERT_TRUE(ReadRoads(navi, &around)) << navi.Shown();
    for (const std::string& road : avoided) EXPECT_FALSE(Contains(around, road)) << road << ": " << Joined(around);
    EXPECT_NE(around, roads);
    ASSERT_TRUE(CaptureCourse(navi, "avoid-around.png", &avoiding));
    const int moved = avoiding.DifferentMapPixels(first);
    EXPECT_GT(moved, 100);

    // The list of avoided roads shows both, the last marked first; all cancelled, the
    // first course comes back.
    std::vector<NaviControl> list;
    ASSERT_TRUE(navi.Tap(kCalcRoadList) && navi.WaitFor([&] { return In(list = navi.Controls(), kRoadAvoided); }, seconds(5)));
    ASSERT_TRUE(TapIn(navi, list, kRoadAvoided) &&
                navi.WaitFor([&] { return In(list = navi.Controls(), kAvoidedRow); }, seconds(5)));
    EXPECT_EQ(In(list, kAvoidedRow)->text, avoided[1]);
    EXPECT_EQ(In(list, kAvoidedRow + 1) ? In(list, kAvoidedRow + 1)->text : "", avoided[0]);
    ASSERT_TRUE(TapIn(navi, list, kAvoidedClearAll));
    ASSERT_TRUE(TapIn(navi, list, kAvoidedConfirm) && CalculationDone(navi)) << navi.Shown();
    EXPECT_EQ(navi.TextOf(kCalcLeg), firstLeg);
    // The view draws on its own thread: a busy one can show the course avoiding the roads a
    // while longer, however still.
    EXPECT_TRUE(navi.WaitFor([&] {
        return navi.Capture("avoid-back.png", &back) && back.DifferentMapPixels(first) < moved / 4;
    }, seconds(10))) << back.DifferentMapPixels(first) << " pixels apart, " << moved << " moved";
    ASSERT_TRUE(ReadRoads(navi, &around)) << navi.Shown();
    EXPECT_EQ(around, roads);
    EXPECT_EQ(navi.Close(), 0) << navi.Log();
}
