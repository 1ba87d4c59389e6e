// The two list parsers of the diagnostics batches: the export list's "id,x,y" lines and
// the route-snapshot list's fixed columns, with random input that must never be read
// past the length it came with.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "Cell/Navi/MapBrowse_Snap.h"

namespace {

struct SnapCase {
    const char* line;
    SnapPoint want;
};

}  // namespace

TEST(SnapListLine, FieldsAreTakenAtCommasAndTheLineFeedOrTheEndOfTheLine) {
    const SnapCase cases[] = {
        {"1,1000,2000\n", {1, 1000, 2000}},
        {"5,1000,2000", {5, 1000, 2000}},           // last line without line feed
        {"0,1000,2000\n", {1000, 0, 2000}},         // id 0: the second field becomes the id, x stays 0
        {"7,10,20\nrest,ignored", {7, 10, 20}},
        {"7,10,20\r\n", {7, 10, 20}},
        {"7,10,20,30\n", {7, 10, 30}},              // a fourth field is the y
        {"7,10\n", {7, 0, 10}},
        {"", {0, 0, 0}},
        {"\n", {0, 0, 0}},
        {",,,\n", {0, 0, 0}},
        {"9,99999999999999,-99999999999999\n", {9, INT32_MAX, INT32_MIN}},
        {"x,y,z\n", {0, 0, 0}},
    };
    for (const SnapCase& c : cases) {
        const SnapPoint p = MapBrowse_ParseSnapLine(c.line, std::strlen(c.line));
        EXPECT_EQ(p.id, c.want.id) << c.line;
        EXPECT_EQ(p.x, c.want.x) << c.line;
        EXPECT_EQ(p.y, c.want.y) << c.line;
    }
}

TEST(RouteSnapListLine, OnlyTheColumnsOfTheFormAreAccepted) {
    struct Case {
        const char* line;
        int want;
    } const cases[] = {
        {"001 ABC-123-XYZ DEF-456-UVW\n", 0},
        {"123\tABC-123-XYZ,DEF-456-UVW", 0},
        {"0A1 ABC-123-XYZ DEF-456-UVW\n", 1},
        {"01", 1},
        {"", 1},
        {"001 ABC123-XYZ DEF-456-UVW\n", 2},
        {"001 ABC-123-XyZ DEF-456-UVW\n", 2},
        {"001 ABC-123-XY", 2},
        {"001 ABC-123-XYZ DEF-456_UVW\n", 3},
        {"001 ABC-123-XYZ DEF-456-UV", 3},
        {"\n", 1},
    };
    for (const auto& c : cases) {
        RouteSnapLine out = {};
        EXPECT_EQ(MapBrowse_ParseRouteSnapLine(c.line, std::strlen(c.line), &out), c.want) << c.line;
        if (c.want == 0) {
            EXPECT_EQ(std::string(out.start), std::string(c.line + 4, 11));
            EXPECT_EQ(std::string(out.dest), std::string(c.line + 16, 11));
        }
    }
    RouteSnapLine out = {};
    ASSERT_EQ(MapBrowse_ParseRouteSnapLine("042 ABC-123-XYZ DEF-456-UVW", 27, &out), 0);
    EXPECT_EQ(out.index, 42);
    // The given length holds even without a terminating NUL.
    EXPECT_EQ(MapBrowse_ParseRouteSnapLine("042 ABC-123-XYZ DEF-456-UVW", 26, &out), 3);
}

// Random lines in buffers of their exact size (no NUL): the address sanitizer stops the
// run on any read past them.
TEST(SnapListLines, RandomBytesAreNeverReadPastTheirBuffer) {
    std::mt19937 random(20261216);
    const char alphabet[] = "0123456789,,,\n\r- ABCXYZaz\t-";
    for (int round = 0; round < 20000; ++round) {
        const size_t n = random() % 40;
        std::vector<char> bytes(n);
        for (char& b : bytes)
            b = round % 2 ? static_cast<char>(random() & 0xFF) : alphabet[random() % (sizeof alphabet - 1)];
        if (round % 3 == 0) {
            // A valid line, cut short and with a few bytes changed.
            const std::string valid = "042 ABC-123-XYZ DEF-456-UVW\n";
            bytes.assign(valid.begin(), valid.begin() + random() % (valid.size() + 1));
            for (int k = random() % 3; k > 0 && !bytes.empty(); --k)
                bytes[random() % bytes.size()] = alphabet[random() % (sizeof alphabet - 1)];
        }
        if (!bytes.empty() && round % 5 == 0) bytes.back() = '\0';
        std::vector<char> heap(bytes.begin(), bytes.end());   // exactly n bytes, maybe no NUL
        MapBrowse_ParseSnapLine(heap.data(), heap.size());
        RouteSnapLine out = {};
        if (MapBrowse_ParseRouteSnapLine(heap.data(), heap.size(), &out) == 0) {
            EXPECT_EQ(std::strlen(out.start), 11u);
            EXPECT_EQ(std::strlen(out.dest), 11u);
        }
    }
}
