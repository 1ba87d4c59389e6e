// The list of controls that "navi-send controls" prints, read against the screen.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "Cell/Base/CellFW.h"
#include "Cell/Base/ScreenQuery.h"
#include "tests/screens/harness/ScreenHarness.h"

namespace {

// Starts at 0, which is no control's id here, so the check after the tap passes only if the click
// event reached the screen.
uint32_t g_clicked = 0;

class Screen : public CellFW {
public:
    int OnEvent(uint32_t id, uint32_t p1, uint32_t p2) override {
        if (id == 0x4a801) g_clicked = p1;
        return CellFW::OnEvent(id, p1, p2);
    }
};

}  // namespace

class ControlsList : public ScreenHarness {};

TEST_F(ControlsList, TopMostFirstWithPlaceStateAndText) {
    UseCell(59, [] { return static_cast<Cell*>(new Screen); });
    ASSERT_TRUE(OpenCell(59));
    EXPECT_EQ(ScreenQuery_TopCell(), 59);
    static_cast<CellFW*>(Top())->ShowMessage(1, 105, 255);
    static_cast<CellFW*>(Top())->ShowMessage(2, 39, 255);
    std::istringstream lines(ScreenQuery_Controls());
    std::vector<std::string> rows;
    for (std::string line; std::getline(lines, line);) rows.push_back(line);
    // Must be an ASSERT, as rows[0] is read right after it.
    ASSERT_GE(rows.size(), 4u);
    // The lasting notice (layer 308) lies over the question (307): it comes first.
    unsigned id = 0;
    char type[32] = {};
    int x = 0, y = 0, w = 0, h = 0;
    unsigned state = 0;
    // Seven conversions cover id, type, place, size and state; the quoted text at the end of the
    // row is checked separately. %31s leaves room for the terminating zero in type[32].
    ASSERT_EQ(std::sscanf(rows[0].c_str(), "0x%08X %31s %d %d %d %d %u", &id, type, &x, &y, &w, &h, &state), 7)
        << rows[0];
    EXPECT_EQ(id, 0x7C660000u);
    EXPECT_STREQ(type, "Label");
    bool confirm = false;
    for (const std::string& row : rows) {
        // rfind with position 0 tests for a prefix only, and skips rows of other controls.
        if (row.rfind("0x13000001 Button ", 0) != 0) continue;
        confirm = true;
        ASSERT_EQ(std::sscanf(row.c_str(), "0x%08X %31s %d %d %d %d %u", &id, type, &x, &y, &w, &h, &state), 7);
        EXPECT_EQ(state, 2u);
        EXPECT_EQ(row.substr(row.find('"')), "\"" + TextUtf8(0x13000001) + "\"");
        EXPECT_FALSE(TextUtf8(0x13000001).empty());
        // The tap goes to the middle of the printed rectangle, for example x 100 and w 60 give
        // 130, which proves that the list holds real screen coordinates.
        TapAt(x + w / 2, y + h / 2);
        EXPECT_EQ(g_clicked, 0x13000001u);
    }
    // Without this flag the test would pass with no check made if the button's row were absent.
    EXPECT_TRUE(confirm);
}
