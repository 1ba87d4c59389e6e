// A small generated map in a temporary program folder, for the search tests.
#pragma once

#include "tools/mapgen/MapGen.h"

#include <iconv.h>

#include <cstdlib>
#include <filesystem>
#include <string>

class SearchTestMap {
public:
    SearchTestMap() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "search-XXXXXX").string();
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

inline std::string ToGbk(const std::string& utf8) {
    iconv_t cd = iconv_open("GBK", "UTF-8");
    std::string out(utf8.size() * 2 + 4, '\0');
    char* in = const_cast<char*>(utf8.data());
    size_t inLeft = utf8.size(), outLeft = out.size();
    char* dst = &out[0];
    iconv(cd, &in, &inLeft, &dst, &outLeft);
    iconv_close(cd);
    out.resize(out.size() - outLeft);
    return out;
}

inline std::string FromGbk(const std::string& gbk) {
    iconv_t cd = iconv_open("UTF-8", "GBK");
    std::string out(gbk.size() * 3 + 4, '\0');
    char* in = const_cast<char*>(gbk.data());
    size_t inLeft = gbk.size(), outLeft = out.size();
    char* dst = &out[0];
    iconv(cd, &in, &inLeft, &dst, &outLeft);
    iconv_close(cd);
    out.resize(out.size() - outLeft);
    return out;
}
