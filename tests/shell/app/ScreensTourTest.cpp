// The tour of the main screens that scripts/screens photographs for the README: the built
// program on the demo data, driven by taps alone in each skin, from the main map through the
// keyboards, a result list and the route's alternatives to guidance and the settings. Run
// with NAVI_SCREENS_OUT set, it copies each capture there as <skin>-<screen>.png; in the
// suite it checks that every screen the tour names is still reached.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "tests/shell/app/DriveSteps.h"
#include "tests/shell/app/DrivenNavi.h"

using std::chrono::seconds;
namespace fs = std::filesystem;

namespace {

constexpr uint32_t kSearchButton = 0x07000008;
constexpr uint32_t kHandMode = 0x32000002, kPinyinMode = 0x4C000001;
constexpr uint32_t kFirstKey = 0x0D020000, kFirstCandidate = 0x0D010001, kLastCandidate = 0x0D010006,
                   kPinyinEdit = 0x4E000003, kPinyinOk = 0x4E000006;
constexpr uint32_t kFirstRow = 0x3F00001C, kFirstRowGuide = 0x3F000001;
constexpr uint32_t kLegInfo = 0x1A000001;
constexpr uint32_t kMenuSettings = 0x35000009;
const char kCharge[] = "\xe5\x85\x85", kElectric[] = "\xe7\x94\xb5";   // "充", "电"

// A touch that a busy program may take late: given again while its effect does not show.
bool TapUntil(const std::function<bool()>& tap, const std::function<bool()>& shows) {
    for (int attempt = 0; attempt < 4; ++attempt)
        if (tap() && shows()) return true;
    return false;
}

bool TapUntilCell(const DrivenNavi& navi, uint32_t id, int cell) {
    return TapUntil([&] { return navi.Cell() == cell || navi.Tap(id); }, [&] { return navi.WaitCell(cell, seconds(8)); });
}

bool TextIs(const DrivenNavi& navi, uint32_t id, const std::string& text, seconds limit = seconds(8)) {
    return navi.WaitFor([&] { return navi.TextOf(id) == text; }, limit);
}

// The candidate of the pinyin row that reads `text`, tapped.
bool PickCandidate(const DrivenNavi& navi, const std::string& text) {
    for (uint32_t id = kFirstCandidate; id <= kLastCandidate; ++id)
        if (navi.TextOf(id) == text) return navi.Tap(id);
    return false;
}

// Letters typed on the pinyin keyboard, the spelling taken, then the character.
bool Spell(const DrivenNavi& navi, const std::string& letters, const std::string& character, const std::string& edit) {
    for (char c : letters)
        if (!navi.Tap(kFirstKey + static_cast<uint32_t>(c - 'a'))) return false;
    if (!navi.WaitFor([&] { return navi.TextOf(kFirstCandidate) == letters; }, seconds(8))) return false;
    if (!navi.Tap(kFirstCandidate)) return false;
    return navi.WaitFor([&] { return PickCandidate(navi, character) && TextIs(navi, kPinyinEdit, edit, seconds(3)); },
                        seconds(10));
}

class ScreensTour : public ::testing::TestWithParam<int> {
protected:
    // The screen as the driver sees it now, kept as <skin>-<name>.png when the tour is
    // photographed.
    void Shot(const DrivenNavi& navi, const std::string& name) {
        NaviPicture picture;
        const std::string file = "tour-" + name + ".png";
        ASSERT_TRUE(navi.Capture(file, &picture)) << name;
        const char* out = std::getenv("NAVI_SCREENS_OUT");
        if (out == nullptr || *out == '\0') return;
        fs::create_directories(out);
        const fs::path to = fs::path(out) / ("skin" + std::to_string(GetParam() + 1) + "-" + name + ".png");
        fs::copy_file(navi.Home() + "/Capture/" + file, to, fs::copy_options::overwrite_existing);
    }
};

}  // namespace

TEST_P(ScreensTour, ReachesEveryScreenItPhotographs) {
    const int skin = GetParam();
    DrivenNavi navi(skin == 0 ? "tour-skin1" : "tour-skin2");
    // Long enough a countdown for the alternatives to be photographed before guidance.
    navi.Configure("[COMMON]\nFUNC_AUTO_STARTGUIDE_COUNTDOWN=10");
    ASSERT_TRUE(StartToMainMap(navi, skin)) << navi.Log();
    NaviPicture map;
    ASSERT_TRUE(CaptureMap(navi, "tour-map.png", &map)) << navi.Shown();
    Shot(navi, "main-map");

    // Search: the handwriting pad first, the pinyin keyboard by the input method's menu.
    ASSERT_TRUE(TapUntil([&] { return navi.Find(kSearchButton) || navi.Tap(400, 150); },
                         [&] { return navi.WaitShown(kSearchButton, seconds(5)); }))
        << navi.Shown();
    ASSERT_TRUE(TapUntilCell(navi, kSearchButton, 12)) << navi.Shown();
    Shot(navi, "handwriting");
    ASSERT_TRUE(TapUntil([&] { return navi.Tap(kHandMode); }, [&] { return navi.WaitShown(kPinyinMode, seconds(5)); }))
        << navi.Shown();
    ASSERT_TRUE(TapUntilCell(navi, kPinyinMode, 13)) << navi.Shown();
    ASSERT_TRUE(Spell(navi, "chong", kCharge, kCharge)) << navi.Shown();
    ASSERT_TRUE(Spell(navi, "dian", kElectric, std::string(kCharge) + kElectric)) << navi.Shown();
    Shot(navi, "keyboard");

    // The places found, then the route to the first one with its four alternatives.
    ASSERT_TRUE(TapUntilCell(navi, kPinyinOk, 26)) << navi.Shown();
    ASSERT_TRUE(navi.WaitFor([&] { return !navi.TextOf(kFirstRow).empty(); })) << navi.Shown();
    Shot(navi, "name-list");
    ASSERT_TRUE(TapUntilCell(navi, kFirstRowGuide, 53)) << navi.Shown();
    // The leg reads "24 km | 0:17" once calculated ("---- km | --:-- h" while it runs).
    ASSERT_TRUE(navi.WaitFor([&] {
        const std::string leg = navi.TextOf(kLegInfo);
        return !leg.empty() && leg[0] >= '0' && leg[0] <= '9' && leg.find("km |") != std::string::npos;
    })) << navi.Shown();
    Shot(navi, "route-alternatives");

    // The countdown hands over to guidance on the main map.
    ASSERT_TRUE(navi.WaitCell(2, seconds(30))) << navi.Shown();
    ASSERT_TRUE(navi.WaitFor([&] { return navi.TextOf(kNextTurnDistance).find('m') != std::string::npos; }))
        << navi.Shown();
    // The guided map is drawn for the vehicle, which guidance shows in the map's lower half
    // (the frame before it may still be the calculation's overview for a moment).
    ASSERT_TRUE(navi.WaitFor([&] {
        return navi.Capture("tour-guided.png", &map) && map.CountOnMap({map_colours::kVehicle}, 16, 0, 240) > 20;
    }, seconds(15))) << navi.Shown();
    Shot(navi, "guidance");

    ASSERT_TRUE(OpenFunctionMenu(navi)) << navi.Shown();
    Shot(navi, "function-menu");
    ASSERT_TRUE(TapUntilCell(navi, kMenuSettings, 59)) << navi.Shown();
    Shot(navi, "settings");
    EXPECT_EQ(navi.Close(), 0) << navi.Log();
}

INSTANTIATE_TEST_SUITE_P(BothSkins, ScreensTour, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& info) { return "Skin" + std::to_string(info.param + 1); });
