// Lanes, road signs and zones of the map data reach the guidance engine's notices as a course
// is driven past them.
//
//   A+++++F+++++B            one '+' about 45 m of arterial road; north up
//               +            a row about 97 m
//               +
//               D            course A -> E: right at B, straight on at D, left at G
//               +
//               +            lanes where FB meets B (left, straight, right) and where BD
//               G+++++E      meets D (two straight on); a sign on FB 100 m from F; a school
//                            zone over DG.
//
// Route positions about: F 268, B 535, D 825, G 1115, E 1383.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/engines/MapData.h"
#include "platform/engines/UG.h"
#include "tests/support/GuideMap.h"

namespace {

const std::vector<std::string> kArt = {
    "A+++++F+++++B",
    "            +",
    "            +",
    "            D",
    "            +",
    "            +",
    "            G+++++E",
};

class GuideRecords : public GuideMap {
protected:
    void SetUp() override {
        GuideMap::SetUp();
        Draw(kArt);
        AddLanes('B', "FB", {MAPDATA_LANE_LEFT, MAPDATA_LANE_STRAIGHT, MAPDATA_LANE_STRAIGHT | MAPDATA_LANE_RIGHT});
        AddLanes('D', "BD", {MAPDATA_LANE_STRAIGHT, MAPDATA_LANE_STRAIGHT});
        AddLanes('D', "GD", {MAPDATA_LANE_LEFT, MAPDATA_LANE_RIGHT});   // an approach the course does not take
        AddSign("FB", 100, MAPDATA_SIGN_CROSSROADS);
        AddSign("BF", 100, MAPDATA_SIGN_PEDESTRIANS);          // for the other direction
        AddZone(MAPDATA_ZONE_SCHOOL, 3, 30, {"DG"});
        Start();
    }
    std::vector<std::string> Changes() {
        std::lock_guard<std::mutex> lock(Notices().m);
        std::vector<std::string> out;
        for (const std::string& e : Notices().order)
            if (e != "lane 2" && e != "zone 2") out.push_back(e);
        return out;
    }
};

TEST_F(GuideRecords, DriveGivesLanesSignAndZoneInOrder) {
    Guide("AE");
    Drive(0, Metres("AFBDGE"), 20);
    EXPECT_EQ(Changes(), (std::vector<std::string>{"sign 1", "lane 1", "sign 2", "lane 3", "lane 1", "lane 3",
                                                   "zone 1", "zone 3"}));
    std::lock_guard<std::mutex> lock(Notices().m);
    const auto& lanes = Notices().lanes;
    ASSERT_FALSE(lanes.empty());
    // At B: shown within 200 m, counting down, the right-hand lane recommended for the right turn.
    const UG_LaneNotice& b = lanes.front();
    EXPECT_EQ(b.state, uint32_t(UG_STATE_SHOW));
    EXPECT_LE(b.value12, uint32_t(UG_LANE_DISTANCE));
    EXPECT_GT(b.value12, uint32_t(UG_LANE_DISTANCE) - 20);
    EXPECT_EQ(b.type, uint16_t(UG_TYPE_RIGHT));
    EXPECT_EQ(b.laneCount, 3);
    EXPECT_EQ(b.lanes[0].code, UG_LANE_LEFT);
    EXPECT_EQ(b.lanes[2].code, UG_LANE_STRAIGHT | UG_LANE_RIGHT);
    EXPECT_EQ(b.value36, 0x2000);
    uint32_t last = b.value12;
    size_t k = 1;
    for (; k < lanes.size() && lanes[k].state == UG_STATE_UPDATE; ++k) {
        EXPECT_LT(lanes[k].value12, last);
        last = lanes[k].value12;
        EXPECT_EQ(lanes[k].id, b.id);
    }
    ASSERT_LT(k + 1, lanes.size());
    EXPECT_EQ(lanes[k].state, uint32_t(UG_STATE_HIDE));
    // At D: the next junction with lanes, straight on, both lanes good.
    const UG_LaneNotice& d = lanes[k + 1];
    EXPECT_EQ(d.state, uint32_t(UG_STATE_SHOW));
    EXPECT_NE(d.id, b.id);
    EXPECT_EQ(d.type, uint16_t(UG_TYPE_NONE));
    EXPECT_EQ(d.laneCount, 2);
    EXPECT_EQ(d.value36, 0xC000);

    // The sign for this direction: shown about 200 m ahead, hidden once passed.
    const auto& signs = Notices().signs;
    ASSERT_EQ(signs.size(), 2u);
    EXPECT_EQ(signs[0].byte25, MAPDATA_SIGN_CROSSROADS);
    EXPECT_EQ(signs[0].value16, LinkId("FB"));
    EXPECT_NEAR(signs[0].value8, Metres("AF") + 100, 2);
    EXPECT_LE(signs[0].value4, uint32_t(UG_SIGN_DISTANCE));
    EXPECT_EQ(signs[1].state, 2u);
    EXPECT_EQ(signs[1].id, signs[0].id);

    // The zone: begun on entering with the metres to its end, updated, ended on leaving.
    const auto& zones = Notices().zones;
    ASSERT_GE(zones.size(), 3u);
    EXPECT_EQ(zones.front().kind, 1u);
    EXPECT_EQ(zones.front().subKind, uint32_t(MAPDATA_ZONE_SCHOOL - 1));
    EXPECT_NEAR(zones.front().end, Metres("AFBDG"), 2);
    EXPECT_NEAR(zones.front().end - zones.front().position, Metres("DG"), 20);
    EXPECT_NEAR(zones.front().value28, Metres("DG"), 2);
    EXPECT_EQ(zones.front().byte30, 3);
    EXPECT_EQ(zones.front().byte31, 30);
    const MapDataPoint g = map_.nodes.at('G');
    EXPECT_NEAR(zones.front().x, g.x, 2);
    EXPECT_NEAR(zones.front().y, g.y, 2);
    for (size_t z = 1; z + 1 < zones.size(); ++z) {
        EXPECT_EQ(zones[z].kind, 2u);
        EXPECT_GT(zones[z].position, zones[z - 1].position);
    }
    EXPECT_EQ(zones.back().kind, 3u);
}

TEST_F(GuideRecords, JumpingPastRecordsSaysNothingOfThem) {
    // A vehicle first seen beyond the sign and the lanes of B only meets what lies ahead, and
    // a zone it jumps over says nothing.
    Guide("AE");
    DriveTo(Metres("AFB") + 100);   // the lanes of D 190 m ahead
    DriveTo(Metres("AFBDG") + 50);
    DriveTo(Metres("AFBDGE") - 50);
    EXPECT_EQ(Changes(), (std::vector<std::string>{"lane 1", "lane 3"}));
}

TEST_F(GuideRecords, ChangedCourseWithdrawsWhatIsShown) {
    Guide("AE");
    const double shown = Metres("AF") + 120;   // the lanes of B shown, the sign passed
    Drive(0, shown, 20);
    ASSERT_EQ(UG_UpdateCourse(&course_), 0);
    DriveTo(shown + 5);
    const std::vector<std::string> seen = Changes();
    ASSERT_GE(seen.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(seen.begin(), seen.begin() + 4),
              (std::vector<std::string>{"sign 1", "lane 1", "sign 2", "lane 3"}));
    // Then the updated course shows them again from where the vehicle is.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "lane 1"), 2);
}

}  // namespace
