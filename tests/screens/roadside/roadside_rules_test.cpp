// The main map's rules for what lies ahead, as tables: the spoken distance to the next
// service area, the facility kinds, the safety-camera pictures and the trip rating.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Cell/Navi/Cell_FU.h"

namespace {
// GBK units of the spoken distance.
const std::string kM = " \xC3\xD7 ", kKm = " \xB9\xAB\xC0\xEF";
}  // namespace

TEST(RoadsideRules, TheDistanceToTheNextServiceAreaIsRoundedToWhatCanBeSpoken) {
    const struct {
        uint32_t metres;
        std::string text;
    } cases[] = {
        {0, "0" + kM},          {94, "90" + kM},        {95, "100" + kM},       {150, "160" + kM},
        {500, "525" + kM},      {975, "1" + kKm},       {990, "1" + kKm},       {1050, "1.1" + kKm},
        {1234, "1.2" + kKm},    {9949, "9.9" + kKm},    {9950, "10" + kKm},     {12345, "12" + kKm},
        {9999499, "9999" + kKm}, {0xFFFFFFFFu, "9999" + kKm},   // the rounding never wraps round
    };
    for (const auto& c : cases) EXPECT_EQ(Cell_FU::ServiceAreaDistanceText(c.metres).c_str(), c.text) << c.metres;
}

TEST(RoadsideRules, AFacilityIsNamedByTheFirstOfItsKindFlags) {
    const struct {
        uint32_t flags;
        std::string text;
    } cases[] = {
        {0x10 | 0x1000, "\xB8\xDF\xCB\xD9\xC8\xEB\xBF\xDA"},   // entrance before service area
        {0x20, "second name"},
        {0x100, "\xCA\xD5\xB7\xD1\xD5\xBE"},
        {0x1000 | 0x100000, "\xB7\xFE\xCE\xF1\xC7\xF8"},
        {0x100000, "\xCD\xA3\xB3\xB5\xC7\xF8"},
        {0x800, "\xB8\xDF\xCB\xD9\xBD\xBB\xBB\xE3\xC2\xB7\xBF\xDA"},
        {0x40000, "second name"},
        {0x1, "\xC4\xBF\xB5\xC4\xB5\xD8"},
        {0x2, "\xCD\xBE\xBE\xAD\xB5\xD8"},
        {0x4, ""},
    };
    for (const auto& c : cases) {
        GuideListEntry e = {};
        e.flag = c.flags;
        std::strcpy(e.texts[3], "second name");
        EXPECT_EQ(Cell_FU::FacilityKindText(&e).c_str(), c.text) << std::hex << c.flags;
    }
    EXPECT_TRUE(Cell_FU::FacilityKindText(nullptr).empty());
}

TEST(RoadsideRules, TheCameraPictureFollowsTheTypeAndTheSpeedLimit) {
    const struct {
        uint32_t type;
        uint8_t limit;
        int32_t picture;
    } cases[] = {
        {2, 60, 168}, {2, 0, 159}, {2, 20, 164}, {2, 120, 174},
        {2, 10, 164},   // below 20 km/h still a speed camera's picture, not type 10's
        {1, 0, 160},  {3, 50, 159}, {4, 0, 161}, {5, 0, 161}, {10, 0, 163},
        {0, 60, -1},  {7, 0, -1},   // the panel stays as it is
    };
    for (const auto& c : cases) EXPECT_EQ(Cell_FU::CameraPicture(c.type, c.limit), c.picture) << c.type << "/" << int(c.limit);
}

TEST(RoadsideRules, TheTripIsRatedByItsFirstMatchingRule) {
    const struct {
        uint32_t overSpeed, harsh, peak;
        int32_t stars;
    } cases[] = {
        {0, 4, 1500, 5},  {0, 5, 0, 4},   {2, 0, 0, 4},    {0, 8, 0, 4},   {3, 0, 0, 3},   {0, 9, 0, 3},
        {0, 12, 0, 3},    {1, 30, 0, 4},  {0, 13, 0, 2},   {5, 0, 0, 2},   {9, 0, 0, 2},   {0, 20, 0, 2},
        {10, 0, 0, 1},    {0, 21, 0, 1},  {0, 0, 1300, 5},   // the peak counts only once a rule above fails
        {0, 30, 125, 3},  {0, 30, 139, 3}, {0, 30, 140, 2}, {0, 30, 180, 2}, {0, 30, 181, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Cell_FU::TripRating(c.overSpeed, c.harsh, c.peak), c.stars)
            << c.overSpeed << "/" << c.harsh << "/" << c.peak;
}
