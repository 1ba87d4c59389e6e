// The detail screens under test: the harness in both skins with the QR tables in the
// program folder, stand-ins for the screens they open, and a reader of the QR picture.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "Cell/UIString.h"
#include "Lib/UILib_AddrBook.h"
#include "Lib/UILib_SearchMgr.h"
#include "Lib/UIListItem.h"
#include "platform/gfx/GFX.h"
#include "tests/platform/search/SearchTestMap.h"
#include "tests/screens/harness/ScreenQr.h"
#include "tests/screens/navi/NaviScreens.h"

namespace detail_test {

// GBK of a UTF-8 literal.
inline std::string Gbk(const std::string& utf8) { return ToGbk(utf8); }

inline UIListItem Place(const std::string& name, int32_t x, int32_t y, const std::string& address = "",
                        const std::string& telephone = "") {
    UIListItem item;
    item.name = Gbk(name).c_str();
    item.address = Gbk(address).c_str();
    item.telephone = Gbk(telephone).c_str();
    item.x = item.x2 = x;
    item.y = item.y2 = y;
    return item;
}

inline UILib_AddrBook& Book() {
    return *static_cast<UILib_AddrBook*>(UILib_SearchMgr::Instance().GetLibrary(4));
}

// The text of a 32-bit picture (dark 0, light 255), read by zbar as raw bytes.
inline std::string DecodeQr(const uint8_t* pixels, int32_t width, int32_t height) {
    const int32_t quiet = 16;
    const int32_t w = width + 2 * quiet, h = height + 2 * quiet;
    std::vector<uint8_t> grey(static_cast<size_t>(w) * h, 255);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            grey[static_cast<size_t>(y + quiet) * w + x + quiet] = pixels[(static_cast<size_t>(y) * width + x) * 4];
    return ScreenQr_Decode(grey, w, h);
}

}  // namespace detail_test

// The harness with the program folder's QR tables.
class DetailHarness : public ScreenHarness {
protected:
    void SetUp() override {
        ScreenHarness::SetUp();
        std::filesystem::create_directory_symlink(std::string(NAVI_TEST_ROOT) + "/InputData", Home() + "/InputData");
    }
};

typedef InBothSkins<DetailHarness> DetailScreens;
