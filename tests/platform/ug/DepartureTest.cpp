// The first manoeuvre from the way the vehicle heads: a course that leaves otherwise starts
// with the turn onto it, shown and said before the turns along it.
//
//   N     C          the vehicle stands at A; the course A -> C leaves east along A-B and
//   +     +          turns left at B; lanes where A-B meets B: left, straight on.
//   A+++++B
//   +
//   S
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engines/EngineTrace.h"
#include "platform/engines/MapData.h"
#include "platform/engines/SoundManager.h"
#include "platform/engines/UG.h"
#include "platform/engines/UG/UGRoute.h"
#include "tests/support/GuideMap.h"

namespace {

const std::vector<std::string> kArt = {
    "N     C",
    "+     +",
    "A+++++B",
    "+",
    "S",
};

class Departure : public GuideMap {
protected:
    void SetUp() override {
        GuideMap::SetUp();
        Draw(kArt);
        AddLanes('B', "AB", {MAPDATA_LANE_LEFT, MAPDATA_LANE_STRAIGHT});
        Start();
    }
    // The types of the guide points shown, in order.
    std::vector<uint16_t> Shown() {
        std::lock_guard<std::mutex> lock(Notices().m);
        std::vector<uint16_t> out;
        for (const UG_GuidePointNotice& n : Notices().guidePoints)
            if (n.state == UG_STATE_SHOW) out.push_back(n.type);
        return out;
    }
    static std::vector<std::string> Prompts() {
        std::vector<std::string> out;
        const std::string head = "SoundManager_CreatePrompt(6,0,0,0,";
        for (const std::string& line : SoundManager_Test_Log())
            if (line.rfind(head, 0) == 0) out.push_back(line.substr(head.size(), line.find(",0,0)") - head.size()));
        return out;
    }
};

TEST_F(Departure, TheFirstManoeuvreTurnsFromTheVehiclesHeadingOntoTheCourse) {
    struct Case {
        const char* name;
        int32_t heading;             // degrees, -1 unknown
        std::vector<uint16_t> shown;   // driving to 100 m before B
        const char16_t* firstPrompt;
    } cases[] = {
        {"heading north, the course leaves to the right", 0, {UG_TYPE_RIGHT, UG_TYPE_LEFT}, u"右转"},
        {"heading east, along the course", 90, {UG_TYPE_LEFT}, u"前方300米，左转"},
        {"heading south, the course leaves to the left", 180, {UG_TYPE_LEFT, UG_TYPE_LEFT}, u"左转"},
        {"heading west, the course leaves behind", 270, {UG_TYPE_UTURN, UG_TYPE_LEFT}, u"掉头"},
        {"heading unknown", -1, {UG_TYPE_LEFT}, u"前方300米，左转"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            std::lock_guard<std::mutex> lock(Notices().m);
            Notices().guidePoints.clear();
        }
        EngineTrace_Clear();
        UG_Test_SetHeading(c.heading);
        Guide("AC", false);
        DriveTo(0);
        ASSERT_FALSE(Shown().empty());
        EXPECT_EQ(Shown().front(), c.shown.front());
        ASSERT_FALSE(Prompts().empty());
        EXPECT_EQ(Prompts().front(), ug::Gbk(c.firstPrompt));
        Drive(20, Metres("AB") - 100, 20);
        EXPECT_EQ(Shown(), c.shown);
    }
}

// The simulator drives the course from its start along it: no turn onto it.
TEST_F(Departure, NoneForTheSimulatorNorOnceItTakesOver) {
    UG_Test_SetHeading(0);
    Guide("AC", true);
    DriveTo(0);
    EXPECT_EQ(Shown(), std::vector<uint16_t>{UG_TYPE_LEFT});
    Guide("AC", false);
    DriveTo(0);
    EXPECT_EQ(Shown().back(), UG_TYPE_RIGHT);
    ASSERT_EQ(UG_SetSimulationMode(1), 0);
    DriveTo(0);
    {
        std::lock_guard<std::mutex> lock(Notices().m);
        ASSERT_FALSE(Notices().guidePoints.empty());
        EXPECT_EQ(Notices().guidePoints.back().state, uint32_t(UG_STATE_SHOW));
        EXPECT_EQ(Notices().guidePoints.back().type, UG_TYPE_LEFT);
    }
    UG_SetSimulationMode(0);
}

// The lanes of the junction say the course's way in the notice's own bits: the left-hand lane
// for the left turn at B.
TEST_F(Departure, TheLanesAtTheTurnLeadTheCoursesWay) {
    UG_Test_SetHeading(90);
    Guide("AC", false);
    Drive(0, Metres("AB") - 100, 20);
    std::lock_guard<std::mutex> lock(Notices().m);
    ASSERT_FALSE(Notices().lanes.empty());
    const UG_LaneNotice& n = Notices().lanes.front();
    EXPECT_EQ(n.type, uint16_t(UG_TYPE_LEFT));
    ASSERT_EQ(n.laneCount, 2);
    EXPECT_EQ(n.lanes[0].code, UG_LANE_LEFT);
    EXPECT_EQ(n.lanes[1].code, UG_LANE_STRAIGHT);
    EXPECT_EQ(n.value36, 0x8000);
}

}  // namespace
