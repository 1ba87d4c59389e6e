// A map-view engine that records what the view proxy hands it, one line per call, and
// answers with results the tests choose.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fake_view {

struct Results {
    int marks = 0;          // IS_View_SetMarks
    int icons = 0;          // IS_View_SetResultIcons / ClearResultIcons
    int roadName = 0;       // IS_View_GetRoadName
    int queryArea = 7;      // IS_View_QueryArea
    int probe = 1;          // IS_View_Probe
};

Results& Answers();
void Clear();
std::vector<std::string> Calls();
// The calls whose text starts with `prefix`.
std::vector<std::string> CallsOf(const std::string& prefix);

// Inputs of the last calls of a kind.
struct Last {
    uint8_t queryArea[36];
    uint32_t queryA, queryB;
    int32_t roadQuery[7];   // kind, x, y, left, bottom, right, top
    uint32_t roadInfoWord0;
    int32_t markCount;
    uint32_t markKinds[40];
    uint32_t markSymbols[40];
    uint32_t markSeconds[40];
    int32_t areaRect[4];
    uint8_t palette[3];
};
Last& LastInput();

}  // namespace fake_view
