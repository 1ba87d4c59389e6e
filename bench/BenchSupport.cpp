/*
 * Reads the once-run switch from the environment and makes and removes the benchmarks' temporary
 * folders.
 */
#include "bench/BenchSupport.h"

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>

bool BenchOnce() {
    const char* once = std::getenv("NAVI_BENCH_ONCE");
    return once && std::atoi(once) > 0;
}

int BenchIterations(int runs) { return BenchOnce() ? 1 : runs; }

TempFolder::TempFolder(const char* name) {
    std::string pattern = (std::filesystem::temp_directory_path() / name).string() + "-XXXXXX";
    // mkdtemp fills in the X characters in place, so pattern holds the real path afterwards.
    if (mkdtemp(pattern.data())) path_ = pattern;
}

TempFolder::~TempFolder() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}
