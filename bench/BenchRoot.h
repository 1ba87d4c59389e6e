// The program folder a benchmark runs on: the build's own, or the one NAVI_BENCH_MAP names
// (a program folder with another map in its MapData, such as the large map scripts/bigmap
// makes).
#pragma once

#include <cstdlib>
#include <string>

inline std::string BenchRoot(const char* built) {
    const char* dir = std::getenv("NAVI_BENCH_MAP");
    return dir && *dir ? dir : built;
}
