// The route calculation screen over the real main map, both skins: the overview shows every
// alternative and the destination in the part of the map that its panels leave free, each
// alternative in a colour of its own, the chosen one drawn over the others and wider, and the
// route-type choices mark the one in force; the clocks of the map screens show the 12-hour time
// whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <sstream>
#include <vector>

#include "Cell/Navi/Cell_RouteCalc.h"
#include "Form/Components/Form.h"
#include "Form/FormManager.h"
#include "Lib/UILib_Common.h"
#include "Lib/UILib_View.h"
#include "Lib/UILib_Status.h"
#include "Lib/UIText.h"
#include "Source/ISProxy/ViewProxy/ViewProperty.h"
#include "platform/edbs/EDBS.h"
#include "platform/engines/IS_View.h"
#include "platform/gfx/GFX.h"
#include "tests/screens/mainmap/MapFixture.h"

namespace {

constexpr uint32_t kHomeButton = 0x6000004, kRouteMenu = 0x7000002, kMenuRouteType = 0x1b000004,
                   kTypeFirst = 0x4c000000;
constexpr int32_t kZoomForm = 23;

struct Pt {
    double x, y;
};

// A course's shape as the map view shows it, in screen pixels.
std::vector<Pt> OnScreen(int32_t course) {
    std::vector<Pt> out;
    for (int32_t s = 0; s < 5; ++s) {
        EDBS_ResultPair pair{};
        EDBS_ResultHeader h = 0;
        if (EDBS_GetSectionShape(course, s, &pair) != 0 || EDBS_Result_GetHeader(&pair, 0, &h) != 0 || !h) continue;
        for (uint16_t i = 0, n = EDBS_Shape_GetCount(h); i < n; ++i) {
            ShapeRecord r{};
            IS_ViewPoint p{}, at{};
            if (EDBS_Shape_GetRecord(h, i, &r) != 0) continue;
            p = {r.x, r.y};
            if (IS_View_MapToScreen(1, &p, &at) == 0) out.push_back({double(at.x), double(at.y)});
        }
        EDBS_Result_Close(&pair, h);
    }
    return out;
}

double DistanceToLine(Pt p, const std::vector<Pt>& line) {
    double best = 1e9;
    for (size_t i = 0; i + 1 < line.size(); ++i) {
        const Pt a = line[i], b = line[i + 1];
        const double dx = b.x - a.x, dy = b.y - a.y, len = dx * dx + dy * dy;
        const double t = len > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len, 0.0, 1.0) : 0.0;
        best = std::min(best, std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy));
    }
    return best;
}

// The points of each course, every few pixels along it.
std::vector<Pt> Along(const std::vector<Pt>& line) {
    std::vector<Pt> out;
    for (size_t i = 0; i + 1 < line.size(); ++i) {
        const Pt a = line[i], b = line[i + 1];
        const int steps = std::max(1, int(std::hypot(b.x - a.x, b.y - a.y) / 3));
        for (int k = 0; k < steps; ++k) out.push_back({a.x + (b.x - a.x) * k / steps, a.y + (b.y - a.y) * k / steps});
    }
    return out;
}

uint16_t ScreenPixel(int x, int y) {
    uint16_t p = 0;
    GFX_ReadScreenPixel(x, y, &p);
    return p;
}

}  // namespace

class RouteOverview : public MapFixture {
protected:
    bool Own(int32_t id) const override { return id == 52 || id == 53; }
    // Home set at the office, then the main map's home button: the four alternatives of the
    // trip calculated, and the map at rest on them.
    void CalculateHome() {
        ToMap(false);
        if (HasFatalFailure()) return;
        StoreHome(e2e::kOffice);
        if (HasFatalFailure()) return;
        Click(kHomeButton);
        ASSERT_TRUE(PumpUntil([&] { return TopCell() == 53 && Pressable(RC_GUIDE); }, std::chrono::seconds(30)));
        AtRest();
    }
    void AtRest() {
        PumpUntil([] { return IS_View_Test_Moving(1) == 0 && IS_View_Test_WaitDrawn(1, 100) == 0; });
        FormHost::Get()->Flush();
        ASSERT_TRUE(Capture(Home() + "/overview.png"));   // the map and the forms put together
    }
    // The courses the map shows, the chosen one last.
    static std::vector<int32_t> Shown() {
        const ViewCourseList& list = ViewProp_Record(0)->courses;
        std::vector<int32_t> ids;
        for (uint32_t i = 0; i < list.count && i < VIEW_COURSE_ROOM; ++i)
            if (list.ids[i] >= 0) ids.push_back(list.ids[i]);
        return ids;
    }
    // A screen point under a control of the screen's own forms (the map area aside).
    bool Covered(Pt p) {
        for (int32_t index : {int32_t(RC_FORM), int32_t(RC_OPTIONS_FORM), kZoomForm}) {
            if (!FormShown(static_cast<uint32_t>(index))) continue;
            Form* form = FormManager::GetInstance().GetForm(index);
            for (size_t i = 0; form && i < form->GetChildCount(); ++i) {
                const UIComponent* c = form->GetChildAt(i);
                if (!c->IsVisible() || c->GetType() == 3) continue;
                if (p.x >= c->GetLeft() && p.x < c->GetLeft() + c->GetWidth() && p.y >= c->GetTop() &&
                    p.y < c->GetTop() + c->GetHeight())
                    return true;
            }
        }
        return p.x < 0 || p.y < 0 || p.x >= 800 || p.y >= 480;
    }
    // The colour that most of a course's own stretches (no other course within 14 px; for the
    // one drawn over the others, all of it) show, and how many of the pixels around them have it.
    struct Look {
        uint16_t colour = 0;
        double perPoint = 0;   // pixels of that colour in a 13 x 13 box around a point
        size_t points = 0;
        double share = 0;      // of the points that show the colour
    };
    Look LookOf(size_t which, const std::vector<std::vector<Pt>>& lines, bool onTop) {
        std::map<uint16_t, size_t> votes;
        std::vector<Pt> own;
        for (const Pt& p : Along(lines[which])) {
            bool alone = !Covered(p);
            for (size_t k = 0; alone && k < lines.size(); ++k)
                if (!onTop && k != which && DistanceToLine(p, lines[k]) < 14) alone = false;
            if (!alone) continue;
            own.push_back(p);
            ++votes[ScreenPixel(int(p.x), int(p.y))];
        }
        Look look;
        look.points = own.size();
        if (own.empty()) return look;
        const auto most = std::max_element(votes.begin(), votes.end(), [](auto& a, auto& b) { return a.second < b.second; });
        look.colour = most->first;
        look.share = double(most->second) / own.size();
        size_t n = 0;
        for (const Pt& p : own)
            for (int dy = -6; dy <= 6; ++dy)
                for (int dx = -6; dx <= 6; ++dx) n += ScreenPixel(int(p.x) + dx, int(p.y) + dy) == look.colour;
        look.perPoint = double(n) / own.size();
        return look;
    }
};

TEST_P(RouteOverview, EveryAlternativeAndTheDestinationLieInTheFreeMap) {
    CalculateHome();
    const std::vector<int32_t> ids = Shown();
    ASSERT_GE(ids.size(), 2u) << "the alternatives are shown together";
    double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
    for (int32_t id : ids) {
        const std::vector<Pt> line = OnScreen(id);
        ASSERT_FALSE(line.empty());
        size_t hidden = 0;
        for (const Pt& p : line) {
            hidden += Covered(p);
            minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
        }
        EXPECT_EQ(hidden, 0u) << "course " << id << ": " << hidden << " of " << line.size() << " points under a panel or off the screen";
    }
    IS_ViewPoint dest{e2e::kOffice.x, e2e::kOffice.y}, at{};
    ASSERT_EQ(IS_View_MapToScreen(1, &dest, &at), 0);
    EXPECT_FALSE(Covered({double(at.x), double(at.y)})) << "destination at " << at.x << "," << at.y;
    // Not a speck in it either: the map part left of the panel is 480 wide and 408 high.
    EXPECT_GE(std::max((maxX - minX) / 480, (maxY - minY) / 408), 0.3)
        << "courses within " << minX << ".." << maxX << " x " << minY << ".." << maxY;
}

TEST_P(RouteOverview, EachAlternativeHasItsColourAndTheChosenOneIsWiderAndMarked) {
    CalculateHome();
    const int32_t filled = ListImage(130, 0), empty = ListImage(131, 0);
    // The chosen route type at first (the settings'), then another one chosen on the screen.
    for (int round = 0; round < 2; ++round) {
        if (round == 1) {
            const int32_t next = (UILib_Status::Instance().GetCalcCondition() + 3) % 4;
            ASSERT_TRUE(Tap(RC_OPTION_0 + static_cast<uint32_t>(next)));
            ASSERT_TRUE(PumpUntil([&] { return TopCell() == 53 && Pressable(RC_GUIDE); }, std::chrono::seconds(30)));
            AtRest();
        }
        const int32_t chosen = UILib_Status::Instance().GetCalcCondition();
        for (int32_t i = 0; i < 4; ++i)
            EXPECT_EQ(ShownIcon(RC_OPTION_0 + static_cast<uint32_t>(i)), i == chosen ? filled : empty)
                << "round " << round << ", row " << i << " (chosen " << chosen << ")";
        const std::vector<int32_t> ids = Shown();
        std::vector<std::vector<Pt>> lines;
        for (int32_t id : ids) lines.push_back(OnScreen(id));
        std::vector<Look> looks;
        std::ostringstream seen;
        for (size_t i = 0; i < lines.size(); ++i) {
            looks.push_back(LookOf(i, lines, i + 1 == lines.size()));
            seen << " [" << ids[i] << ": 0x" << std::hex << looks.back().colour << std::dec << ", "
                 << looks.back().perPoint << " px, " << looks.back().points << " points]";
        }
        std::set<uint16_t> colours;
        size_t apart = 0;
        for (const Look& l : looks)
            if (l.points >= 5) ++apart, colours.insert(l.colour);
        ASSERT_GE(apart, 2u) << "two courses at least run apart on this trip:" << seen.str();
        EXPECT_EQ(colours.size(), apart) << "round " << round << ":" << seen.str();
        const Look& mine = looks.back();
        ASSERT_GE(mine.points, 5u) << seen.str();
        EXPECT_GE(mine.share, 0.5) << "the chosen course lies over the others: round " << round << ":" << seen.str();
        for (size_t i = 0; i + 1 < looks.size(); ++i)
            if (looks[i].points >= 5) {
                EXPECT_GT(mine.perPoint, looks[i].perPoint * 1.3) << "round " << round << ":" << seen.str();
            }
    }
}

// The route menu's route-type popup fills the radio of the type in force, and only that one.
TEST_P(RouteOverview, TheRouteTypePopupMarksTheTypeInForce) {
    ToMap(false);
    const int32_t filled = ListImage(130, 0), empty = ListImage(131, 0);
    for (int32_t type : {0, 2, 3}) {
        UILib_Status::Instance().SetCalcCondition(type);
        Click(kRouteMenu);
        ASSERT_EQ(TopCell(), 52);
        ASSERT_TRUE(Tap(kMenuRouteType));
        ASSERT_TRUE(FormShown(76));
        for (uint32_t i = 0; i < 4; ++i)
            EXPECT_EQ(ShownIcon(kTypeFirst + i), static_cast<int32_t>(i) == type ? filled : empty)
                << "type " << type << ", entry " << i;
        Click(kTypeFirst + static_cast<uint32_t>(type));   // the same type only closes it
        Click(0x1b000001);                                 // back to the map
        ASSERT_EQ(TopCell(), 2);
    }
}

MAP_BOTH_SKINS(RouteOverview);

// The map screens with a clock, the real ones: browsing, the route calculation, the route
// browse and the 3D view.
class MapClocks : public RouteOverview {
protected:
    bool Own(int32_t id) const override { return id == 3 || id == 52 || id == 53 || id == 56 || id == 71; }
    void TearDown() override {
        if (UILib_Common::Instance().GetClockFormat12()) UILib_Common::Instance().ToggleClockFormat();
        RouteOverview::TearDown();
    }
    // The clock's text begins with the word of the half day and is drawn whole.
    void ExpectTwelveHourClock(uint32_t clock, const char* screen) {
        PostUI(0x10007);   // the clock's minute
        Pump();
        UIString am, pm;
        const std::string text = Text(clock);
        EXPECT_TRUE(text.rfind(UIText::GetText(am, 51).c_str(), 0) == 0 || text.rfind(UIText::GetText(pm, 52).c_str(), 0) == 0)
            << screen << ": " << TextUtf8(clock);
        EXPECT_TRUE(Visible(clock)) << screen;
        EXPECT_TRUE(ShownWhole(clock)) << screen << ": " << TextUtf8(clock);
    }
};

TEST_P(MapClocks, TheTwelveHourClockIsShownWholeOnEveryMapScreen) {
    CalculateHome();
    if (!UILib_Common::Instance().GetClockFormat12()) {
        ASSERT_EQ(UILib_Common::Instance().ToggleClockFormat(), 0);
    }
    ExpectTwelveHourClock(RC_CLOCK, "route calculation");
    ASSERT_TRUE(OpenCell(56));
    ExpectTwelveHourClock(0x19000007, "route browse");
    UILib_View::Instance().SetBrowsePoint(PlaceAt("Office", e2e::kOffice));
    UILib_View::Instance().SetBrowseMode(0);
    ASSERT_TRUE(OpenCell(3));
    ExpectTwelveHourClock(0xF00000C, "map browsing");
    ASSERT_TRUE(OpenCell(71));
    ExpectTwelveHourClock(0x5D000004, "3D view");
}

MAP_BOTH_SKINS(MapClocks);
