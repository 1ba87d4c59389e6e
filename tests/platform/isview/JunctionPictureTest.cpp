// The sub-view's junction picture drawn from a generated map: a crossing of the map with the
// course coming in from the bottom and turning right or left, and the generic picture for a
// point without a prepared picture or without roads in it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include "platform/engines/IS_View.h"
#include "platform/engines/MapData.h"
#include "platform/gfx/GFX.h"
#include "tests/platform/isview/ViewEngineOnMap.h"

namespace {

constexpr int kW = 160, kH = 120;

constexpr uint16_t Rgb565(unsigned r, unsigned g, unsigned b) {
    return (uint16_t)(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}
constexpr uint16_t kCourse = Rgb565(40, 90, 230);      // the course, day palette
constexpr uint16_t kSky = Rgb565(170, 200, 235);       // the generic picture's sky

double Bearing(MapDataPoint a, MapDataPoint b) {
    const double c = std::cos((a.y + b.y) / 2.0 / MAPDATA_UNITS_PER_DEGREE * M_PI / 180.0);
    const double deg = std::atan2((b.x - a.x) * c, (double)(b.y - a.y)) * 180.0 / M_PI;
    return std::fmod(deg + 360.0, 360.0);
}

// Degrees from one bearing to another, positive to the right.
double Turn(double from, double to) {
    double t = to - from;
    while (t > 180) t -= 360;
    while (t <= -180) t += 360;
    return t;
}

// A crossing of four arms: the junction, the node each arm leads to, the class of its link.
struct Crossing {
    MapDataPoint at{};
    std::vector<MapDataPoint> arms;
    std::vector<uint16_t> classes;
};

bool FindCrossing(const MapDataGraph* g, Crossing* out) {
    for (uint32_t n = 0; n < g->nodeCount; ++n) {
        std::map<uint32_t, uint16_t> next;   // neighbour node, class of the link
        for (uint32_t e = g->outFirst[n]; e < g->outFirst[n + 1]; ++e)
            next[g->outEdges[e].node] = g->links[g->outEdges[e].link].roadClass;
        for (uint32_t e = g->inFirst[n]; e < g->inFirst[n + 1]; ++e)
            next[g->inEdges[e].node] = g->links[g->inEdges[e].link].roadClass;
        if (next.size() != 4) continue;
        out->at = g->nodes[n];
        for (const auto& k : next) out->arms.push_back(g->nodes[k.first]), out->classes.push_back(k.second);
        return true;
    }
    return false;
}

void PutRoad(uint8_t* entry, MapDataPoint from, MapDataPoint to, uint16_t roadClass) {
    const int32_t words[4] = {from.x, from.y, to.x, to.y};
    std::memcpy(entry, words, sizeof words);
    const uint16_t heading = (uint16_t)std::lround(Bearing(from, to)) % 360;
    std::memcpy(entry + 24, &heading, 2);
    std::memcpy(entry + 26, &roadClass, 2);
}

class JunctionPictureOnMap : public ViewEngineOnMap {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(StartEngine(3, kW, kH));
        const MapDataGraph* g = MapData_GetGraph();
        ASSERT_NE(g, nullptr);
        ASSERT_TRUE(FindCrossing(g, &crossing_));
    }
    void TearDown() override {
        StopEngine();
    }
    // Redraws the sub-view's junction picture of the point and reads it back.
    std::vector<uint16_t> Draw(uint32_t point, uint32_t sequence, int32_t remaining) {
        uint32_t block[9] = {point, sequence};
        std::memcpy(&block[2], &remaining, 4);
        const uint32_t frames = IS_View_Test_GetFrames(3);
        EXPECT_EQ(IS_View_Redraw(3, 20, block, 1), 0);
        EXPECT_EQ(IS_View_Test_WaitFrames(3, frames, 5000), 0);
        std::vector<uint16_t> px((size_t)kW * kH);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) GFX_ReadPixel(surface_, x, y, &px[(size_t)y * kW + x]);
        return px;
    }
    Crossing crossing_;
};

TEST_F(JunctionPictureOnMap, TheCourseTurnsOnItsSideOfTheRealCrossing) {
    enum Turning { kRight = 1, kLeft = -1 };
    enum Prepared { kWithRoads, kWithoutRoads, kNone };
    struct Case {
        const char* name;
        Turning turn;
        Prepared prepared;
    };
    const Case cases[] = {
        {"right turn", kRight, kWithRoads},
        {"left turn", kLeft, kWithRoads},
        {"picture without roads", kLeft, kWithoutRoads},
        {"no prepared picture", kLeft, kNone},
    };
    const Crossing& c = crossing_;
    uint32_t point = 900;
    for (const Case& k : cases)
        for (int from = 0; from < 4; ++from) {   // the course comes in along each arm in turn
            SCOPED_TRACE(testing::Message() << k.name << ", coming along arm " << from);
            // The arm that turns off it to the side asked for.
            int to = -1;
            for (int b = 0; b < 4; ++b) {
                const double t = Turn(Bearing(c.arms[from], c.at), Bearing(c.at, c.arms[b]));
                if (b != from && t * k.turn > 45 && t * k.turn < 135) to = b;
            }
            ASSERT_GE(to, 0);
            ++point;
            if (k.prepared != kNone) {
                uint8_t request[1272] = {};
                const uint32_t words[2] = {point, 5};
                std::memcpy(request, words, sizeof words);
                const int32_t centre[2] = {c.at.x, c.at.y};
                std::memcpy(request + 24, centre, sizeof centre);
                if (k.prepared == kWithRoads) {
                    PutRoad(request + 32, c.arms[from], c.at, c.classes[from]);
                    PutRoad(request + 572, c.at, c.arms[to], c.classes[to]);
                }
                ASSERT_EQ(IS_View_GuideDataCommand(18, request), 0);
            }
            const std::vector<uint16_t> px = Draw(point, 5, 150);
            if (k.prepared != kNone) {
                const uint32_t ids[2] = {point, 5};
                EXPECT_EQ(IS_View_GuideDataCommand(21, ids), 0);
            }
            auto at = [&](int x, int y) { return px[(size_t)y * kW + x]; };
            // The most frequent colour is the ground.
            std::map<uint16_t, int> histogram;
            for (uint16_t p : px) ++histogram[p];
            const uint16_t ground = std::max_element(histogram.begin(), histogram.end(), [](auto& a, auto& b) {
                                        return a.second < b.second;
                                    })->first;
            int courseRight = 0, courseLeft = 0, courseBelow = 0, roadsRight = 0, roadsLeft = 0, sky = 0;
            for (int y = 0; y < kH; ++y)
                for (int x = 16; x < kW; ++x) {   // right of the distance bar
                    const uint16_t p = at(x, y);
                    sky += p == kSky;
                    if (p == kCourse && y < kH / 2 && x > kW / 2 + 10) ++courseRight;
                    if (p == kCourse && y < kH / 2 && x < kW / 2 - 10) ++courseLeft;
                    if (p == kCourse && y > kH / 2 + 10 && std::abs(x - kW / 2) <= 4) ++courseBelow;
                    if (p != kCourse && p != ground && x > kW / 2 + 10) ++roadsRight;
                    if (p != kCourse && p != ground && x < kW / 2 - 10) ++roadsLeft;
                }
            // The distance bar is there in every picture: 150 of its 300 metres.
            const uint16_t bar = at(8, kH - 9);
            EXPECT_GT(bar >> 11, 20);
            EXPECT_LT((bar >> 5) & 63, 20);
            EXPECT_NE(at(8, kH / 4), bar);
            if (k.prepared != kWithRoads) {
                // The generic picture: sky above, its fixed right turn.
                EXPECT_GT(sky, kW * 20);
                EXPECT_EQ(courseLeft, 0);
                continue;
            }
            EXPECT_EQ(sky, 0);
            EXPECT_GT(courseBelow, 40) << "the course arrives from the bottom";
            if (k.turn == kRight) {
                EXPECT_GT(courseRight, 40);
                EXPECT_EQ(courseLeft, 0);
                EXPECT_GT(roadsLeft, 100) << "the crossing's arm the course does not take";
            } else {
                EXPECT_GT(courseLeft, 40);
                EXPECT_EQ(courseRight, 0);
                EXPECT_GT(roadsRight, 100) << "the crossing's arm the course does not take";
            }
        }
}

}  // namespace
