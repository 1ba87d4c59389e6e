// A small generated map in a temporary program folder, for the search tests.
#pragma once

#include "tests/GbkText.h"
#include "tools/mapgen/MapGen.h"

#include <cstdlib>
#include <filesystem>
#include <string>

// The constructor generates the map into a fresh folder and points NAVI_HOME and NAVI_CARD at it;
// the destructor undoes both. Keep an instance alive while the search code runs, and only one at a
// time, since environment variables belong to the whole process.
class SearchTestMap {
public:
    SearchTestMap() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "search-XXXXXX").string();
        // mkdtemp rewrites the six X's in place, hence the writable &tmpl[0].
        if (mkdtemp(&tmpl[0])) home_ = tmpl;
        std::filesystem::create_directories(home_ + "/MapData");
        MapGenOptions options;
        options.dataDir = NAVI_SOURCE_DIR "/data/map";
        options.outPath = home_ + "/MapData/navi_map.db";
        options.gridLines = 7;
        ok_ = MapGen_Generate(options, &error_) == 0;
        setenv("NAVI_HOME", home_.c_str(), 1);
        setenv("NAVI_CARD", home_.c_str(), 1);
    }
    ~SearchTestMap() {
        unsetenv("NAVI_HOME");
        unsetenv("NAVI_CARD");
        std::error_code ec;
        std::filesystem::remove_all(home_, ec);
    }
    bool ok() const { return ok_; }
    const std::string& error() const { return error_; }
    const std::string& home() const { return home_; }

private:
    std::string home_;
    std::string error_;
    bool ok_ = false;
};

