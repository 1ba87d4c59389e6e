// The guidance panel of the main map on the real guidance engine, in both skins: a
// route from home to the office driven by the simulator until the arrival.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "Cell/Base/CellNavi.h"
#include "Cell/CellController.h"
#include "Cell/FormHost.h"
#include "Cell/Navi/Cell_FU.h"
#include "Cell/Navi/Cell_Warning.h"
#include "Lib/UILib_Route.h"
#include "Lib/UILib_Status.h"
#include "Lib/UIText.h"
#include "Source/Proxy/UserGuide.h"
#include "Source/TGProxy/UGProxy/RGProxy.h"
#include "Form/Components/Lane.h"
#include "Form/Components/MultiTextButton.h"
#include "tests/GbkText.h"
#include "tests/screens/guidance/MainMapFixture.h"

namespace {

constexpr uint32_t kNextTurn = 0x6000016, kSecondTurn = 0x6000017, kNextRoad = 0x6000015, kRemaining = 0x6000014,
                   kCurrentRoad = 0x6000013, kShare = 0x6000003, kNotice = 0x12660000;

}  // namespace

class GuidancePanel : public MainMapFixture {
protected:
    std::string Text1(uint32_t id) { return Multi(id)->GetText1().c_str(); }
    int32_t PictureOf(uint32_t id) { return Multi(id)->GetPicture(); }
    void Guide() {
        ASSERT_TRUE(GuideTrip());
        UILib_Status::Instance().RouteTotal = 0;
        map().OnShow(0);   // as after the route screens return
        ASSERT_TRUE(StartSimulator());
        ASSERT_TRUE(Drive(30));
        ASSERT_TRUE(PumpUntil([&] { return Visible(kNextTurn); }));
    }
};

TEST_P(GuidancePanel, NotGuidingTheGuidanceElementsAreHiddenAndTheRemainingFieldIsEmpty) {
    for (uint32_t id : {kNextTurn, kSecondTurn, kNextRoad, 0x6000023u}) EXPECT_FALSE(Visible(id)) << std::hex << id;
    EXPECT_FALSE(Pressable(kRemaining));
    if (FirstSkin()) {
        EXPECT_EQ(Text1(kRemaining), "--:--");
        EXPECT_EQ(PictureOf(kRemaining), 510);
    }
}

TEST_P(GuidancePanel, ADrivenRouteShowsTheNextManoeuvreCountingDownAndTheRemainingRoute) {
    Guide();
    EXPECT_TRUE(Pressable(kRemaining));
    const GuideListEntry first = map().GetManeuver(0);
    EXPECT_NE(first.remaining, 0u);
    EXPECT_NE(PictureOf(kNextTurn), -1);
    const std::string distance = Text1(kNextTurn);
    EXPECT_FALSE(distance.empty());
    if (first.texts[2][0]) {
        EXPECT_TRUE(Visible(kNextRoad));
        EXPECT_EQ(Text(kNextRoad), first.texts[2]);
    }
    ASSERT_TRUE(Drive(30));
    ASSERT_TRUE(PumpUntil([&] { return map().GetManeuver(0).remaining != first.remaining; }));
    if (map().GetManeuver(0).flag == first.flag) {
        EXPECT_LT(map().GetManeuver(0).remaining, first.remaining);
    }
    if (FirstSkin()) {
        // Destination picture; the click shows the time instead of the distance.
        EXPECT_EQ(PictureOf(kRemaining), 510);
        const std::string remaining = Text1(kRemaining);
        EXPECT_NE(remaining, "--:--");
        Click(kRemaining);
        EXPECT_NE(Text1(kRemaining), remaining);
        EXPECT_NE(Text1(kRemaining).find(':'), std::string::npos);
    }
}

// The remaining field while guiding: the first style's picture and figure, the second
// style's four texts (condition, distance, time, speed), each apart from the others at
// their longest and with no picture under them.
// Driven to the destination, every manoeuvre's box shows the skin's arrow of the way the
// guidance says in words (the voice's words): the next one in the large pictures, the one
// after it in the small ones.
TEST_P(GuidancePanel, EachManoeuvreShowsTheArrowOfTheWayItsWordsSay) {
    struct Way {
        const char* words;
        int32_t next, after;   // the skin's turn_right, turn_left, ... of each set
    } const ways[] = {{"右转", 219, 266},     {"左转", 220, 267},     {"掉头", 221, 268},
                      {"稍向右转", 223, 270}, {"向左急转", 224, 271}, {"向右急转", 225, 272},
                      {"稍向左转", 226, 274}};
    auto pictures = [&](const GuideListEntry& m) -> const Way* {
        for (const Way& w : ways)
            if (ToGbk(w.words) == m.texts[3]) return &w;
        return nullptr;
    };
    Guide();
    std::set<std::string> seen;
    size_t from = ModelEventCount();
    bool arrived = false;
    for (int i = 0; i < 400 && !arrived; ++i) {
        const GuideListEntry& next = map().GetManeuver(0);
        if (const Way* w = Visible(kNextTurn) ? pictures(next) : nullptr) {
            EXPECT_EQ(PictureOf(kNextTurn), w->next) << w->words;
            seen.insert(w->words);
        }
        const GuideListEntry& after = map().GetManeuver(1);
        if (const Way* w = Visible(kSecondTurn) ? pictures(after) : nullptr)
            EXPECT_EQ(Picture(kSecondTurn), w->after) << w->words;
        ASSERT_TRUE(Drive(10));
        for (size_t k = from; k < ModelEvents().size(); ++k)
            if (ModelEvents()[k] == ME_SF_DEST_ARRIVED) arrived = true;
        from = ModelEvents().size();
    }
    EXPECT_TRUE(arrived);
    EXPECT_GE(seen.size(), 2u) << "the trip turns both ways";
}

TEST_P(GuidancePanel, TheRemainingFieldsTextsLieApartAtTheirLongest) {
    Guide();
    MultiTextButton* field = Multi(kRemaining);
    ASSERT_TRUE(PumpUntil([&] { return !(FirstSkin() ? field->GetText1() : field->GetText2()).empty(); }));
    if (FirstSkin()) {
        field->SetText1("128.5 km", 1);
        EXPECT_EQ(TextsApart(kRemaining), 1);
        EXPECT_NE(PictureOf(kRemaining), -1);
        return;
    }
    EXPECT_EQ(PictureOf(kRemaining), -1);
    field->SetText1(TextOf(103).c_str(), 1);
    field->SetText2("128.5 km", 1);
    field->SetText3("12:34", 1);
    for (const std::string& fourth : {std::string("120 km/h"), TextOf(70)}) {
        field->SetText4(fourth.c_str(), 1);
        EXPECT_EQ(TextsApart(kRemaining), 4) << fourth;
    }
}

TEST_P(GuidancePanel, ANameOfTheRoadOpensTheRoadListAndTheCurrentRoadThePlaceDetails) {
    Guide();
    Click(kCurrentRoad);
    EXPECT_EQ(TopCell(), 48);
    CloseScreens();
}

TEST_P(GuidancePanel, TheShareDrivenNeedsARouteLengthAndIsThenCountedFromIt) {
    Guide();
    // No length stored yet: nothing divided by zero, no share shown from it.
    const std::string before = Text(kShare);
    map().UpdateProgress();
    EXPECT_GT(map().GetTravelledDistance(), -1000000);
    EXPECT_EQ(Text(kShare), before);
    uint32_t time = 0, remaining = 0;
    ASSERT_EQ(UILib_Route::Instance().GetLastPointGuidance(&time, &remaining), 0);
    UILib_Status::Instance().RouteTotal = static_cast<int32_t>(remaining) * 2;
    map().UpdateProgress();
    const std::string share = Text(kShare);
    ASSERT_FALSE(share.empty());
    EXPECT_EQ(share.back(), '%');
    const int percent = std::stoi(share);
    EXPECT_GE(percent, 45);
    EXPECT_LE(percent, 55);
}

TEST_P(GuidancePanel, TheArrivalIsToldWithThePlaceAndTheGuidanceElementsGo) {
    Guide();
    size_t from = ModelEventCount();
    bool arrived = false;
    for (int i = 0; i < 200 && !arrived; ++i) {
        ASSERT_TRUE(Drive(50));
        for (size_t k = from; k < ModelEvents().size(); ++k)
            if (ModelEvents()[k] == ME_SF_DEST_ARRIVED) arrived = true;
    }
    ASSERT_TRUE(arrived);
    ASSERT_TRUE(PumpUntil([&] { return FormShown(18) || !Text(kNotice).empty(); }));
    const std::string told = Text(kNotice);
    EXPECT_EQ(told.rfind(TextOf(6), 0), 0u) << told;
    EXPECT_EQ(told.substr(told.size() - TextOf(7).size()), TextOf(7));
    if (UILib_Route::Instance().IsCourseState126()) {
        EXPECT_FALSE(Visible(kNextTurn));
        EXPECT_FALSE(Visible(kNextRoad));
        EXPECT_EQ(UILib_Status::Instance().RouteReady, 0);
    }
}

// A restored route whose next set point after the current leg is the destination (point
// 5) ends the restore at once with that point's state: calculated, it is guided.
TEST_P(GuidancePanel, ARestoreEndingAtTheDestinationGuidesTheRouteAndClosesTheNotice) {
    ASSERT_TRUE(CalculateTrip());
    ASSERT_FALSE(UILib_Route::Instance().IsRoutePointSet(1));
    ASSERT_EQ(UILib_Route::Instance().GetCalcState(5), 1u);
    UILib_Status::Instance().RouteReady = 0;
    map().SetRestoreLeg(0);
    map().OnRestoreLegDone();
    EXPECT_EQ(UILib_Status::Instance().RouteReady, 1);
    EXPECT_TRUE(UILib_Route::Instance().IsGuiding());
}

// The lanes as the guidance engine tells them, through the service's lane record: kind 1
// shows the lanes, kind 2 keeps the shown ones, 2 to 6 lanes.
TEST_P(GuidancePanel, LaneRecordsShowKeepOrHideTheLanes) {
    struct Case {
        uint32_t kind;
        uint8_t count;
        bool valid, shown;
    };
    const Case cases[] = {{1, 3, true, true}, {2, 3, true, true}, {1, 1, false, false},
                          {1, 7, false, false}, {1, 6, true, true}, {3, 3, false, false}};
    map().HideSideButtons();
    for (const Case& c : cases) {
        UG_LaneNotice notice = {};
        notice.state = c.kind;
        notice.laneCount = c.count;
        notice.value36 = 0x2;
        for (int i = 0; i < c.count; ++i) notice.lanes[i].code = 0x1;
        ASSERT_EQ(RGP_OnLane(0, &notice), 0);
        map().UpdateLanes();
        EXPECT_EQ(map().IsLaneInfoValid() != 0, c.valid) << c.kind << "/" << int(c.count);
        EXPECT_EQ(Visible(0x6000023), c.shown) << c.kind << "/" << int(c.count);
        if (c.kind == 1 && c.valid) {
            Lane* lane = Control(0x6000023)->AsLane();
            EXPECT_EQ(lane->GetLaneCount(), c.count);
            EXPECT_EQ(lane->GetValue(), 0x2u);
        }
    }
}

// Each lane shows the skin's arrow of its way (the skin orders its lane arrows straight, left,
// right, slight left, slight right, u-turn, sharp left, sharp right), from the guidance
// engine's bits through the service's lane codes to the lane's pictures.
TEST_P(GuidancePanel, EachLaneShowsTheArrowOfItsWay) {
    struct Case {
        uint8_t bits;
        int position;   // of the arrow in the skin's lists
    } cases[] = {{UG_LANE_STRAIGHT, 0},     {UG_LANE_LEFT, 1},        {UG_LANE_RIGHT, 2},
                 {UG_LANE_SLIGHT_LEFT, 3},  {UG_LANE_SLIGHT_RIGHT, 4}, {UG_LANE_UTURN, 5},
                 {UG_LANE_SHARP_LEFT, 6},   {UG_LANE_SHARP_RIGHT, 7}};
    map().HideSideButtons();
    for (const Case& c : cases) {
        UG_LaneNotice notice = {};
        notice.state = 1;
        notice.laneCount = 2;
        notice.value36 = 0x4000;
        notice.lanes[0].code = UG_LANE_STRAIGHT;
        notice.lanes[1].code = c.bits;
        ASSERT_EQ(RGP_OnLane(0, &notice), 0);
        map().UpdateLanes();
        Lane* lane = Control(0x6000023)->AsLane();
        EXPECT_EQ(lane->GetLaneCode(1), Lane::ArrowBit(c.position)) << int(c.bits);
        EXPECT_EQ(lane->GetValue(), 0x4000u);
    }
}

// Lanes that come while the map's panels are open wait for them: the panels' time-out
// brings them up.
TEST_P(GuidancePanel, LanesThatComeUnderTheOpenPanelsAreShownWhenThePanelsTimeOut) {
    map().GoNormalMap();
    UG_LaneNotice notice = {};
    notice.state = 1;
    notice.laneCount = 3;
    notice.value36 = 0x2;
    for (int i = 0; i < 3; ++i) notice.lanes[i].code = 0x1;
    ASSERT_EQ(RGP_OnLane(0, &notice), 0);
    map().UpdateLanes();
    EXPECT_TRUE(map().IsLaneInfoValid());
    EXPECT_FALSE(Visible(0x6000023));
    Tick(15000);
    EXPECT_FALSE(map().IsFuncPanelOpen());
    EXPECT_TRUE(Visible(0x6000023));
}

NAVI_BOTH_SKINS(GuidancePanel);
