// The tour of the main screens that scripts/screens photographs for the README: the built
// program on the demo data, driven by taps alone in each skin, from the main map through the
// keyboards, a result list and the route's alternatives to guidance and the settings. Run
// with NAVI_SCREENS_OUT set, it copies each capture there as <skin>-<screen>.png; in the
// suite it checks that every screen the tour names is still reached and still looks as its
// committed picture in docs/screens shows it, the clock aside.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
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
constexpr uint32_t kHelpBubble = 0x71000000;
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

// A clock's text ("14:05", "上午 9:30"): what changes from one run to the next by itself.
bool IsClock(const std::string& text) {
    const size_t colon = text.find(':');
    if (colon == std::string::npos || colon == 0 || text.size() != colon + 3) return false;
    auto digit = [&](size_t i) { return text[i] >= '0' && text[i] <= '9'; };
    if (!digit(colon + 1) || !digit(colon + 2) || !digit(colon - 1)) return false;
    const size_t hour = colon >= 2 && digit(colon - 2) ? colon - 2 : colon - 1;
    for (size_t i = 0; i < hour; ++i)   // a word before the time ("上午 "), no other figures
        if (digit(i)) return false;
    return hour <= 12;
}

// Pixels of `now` that differ from `was` by more than a rounding of the colour, outside the
// clocks among `now`'s controls; -1 when the sizes differ.
int ChangedPixels(const NaviPicture& now, const NaviPicture& was) {
    if (now.width != was.width || now.height != was.height) return -1;
    std::vector<const NaviControl*> clocks;
    for (const NaviControl& c : now.controls)
        if (IsClock(c.text)) clocks.push_back(&c);
    int changed = 0;
    for (int y = 0; y < now.height; ++y)
        for (int x = 0; x < now.width; ++x) {
            const Rgb a = now.At(x, y), b = was.At(x, y);
            if (std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) <= 24) continue;
            const bool inClock = std::any_of(clocks.begin(), clocks.end(), [&](const NaviControl* c) {
                return x >= c->x && x < c->x + c->w && y >= c->y && y < c->y + c->h;
            });
            if (!inClock) ++changed;
        }
    return changed;
}

class ScreensTour : public ::testing::TestWithParam<int> {
protected:
    // The screen as the driver sees it now, kept as <skin>-<name>.png when the tour is
    // photographed, else held against that committed picture: a screen whose look changed
    // needs its picture made again (scripts/screens).
    void Shot(const DrivenNavi& navi, const std::string& name) {
        NaviPicture picture;
        const std::string file = "tour-" + name + ".png";
        const std::string shot = "skin" + std::to_string(GetParam() + 1) + "-" + name + ".png";
        ASSERT_TRUE(navi.Capture(file, &picture)) << name;
        // Taken once the screen has stayed the same for a second but for a countdown's
        // digits (a map may still be moving to its overview or scale).
        auto since = std::chrono::steady_clock::now();
        ASSERT_TRUE(navi.WaitFor([&] {
            NaviPicture next;
            if (!navi.Capture(file, &next)) return false;
            const auto now = std::chrono::steady_clock::now();
            const int changed = ChangedPixels(next, picture);
            if (changed < 0 || changed > kDigitPixels) since = now;
            picture = std::move(next);
            return now - since >= std::chrono::seconds(1);
        }, seconds(15))) << name << " did not settle";
        const char* out = std::getenv("NAVI_SCREENS_OUT");
        if (out == nullptr || *out == '\0') {
            NaviPicture committed;
            const std::string path = std::string(NAVI_SOURCE_DIR) + "/docs/screens/" + shot;
            ASSERT_TRUE(ReadPicture(path, &committed)) << path;
            // A countdown's digits or a moving cursor change a few hundred pixels; a screen
            // drawn otherwise changes thousands.
            const int changed = ChangedPixels(picture, committed);
            EXPECT_TRUE(changed >= 0 && changed <= kChangedPixels)
                << shot << ": " << changed << " pixels differ from the committed picture; if the screen is meant "
                << "to look so now, run scripts/screens (this run's capture: " << navi.Home() << "/Capture/" << file
                << ")";
            return;
        }
        fs::create_directories(out);
        fs::copy_file(navi.Home() + "/Capture/" + file, fs::path(out) / shot, fs::copy_options::overwrite_existing);
    }
    static constexpr int kChangedPixels = 800 * 480 / 100, kDigitPixels = 600;
};

}  // namespace

TEST_P(ScreensTour, ReachesEveryScreenItPhotographs) {
    const int skin = GetParam();
    DrivenNavi navi(skin == 0 ? "tour-skin1" : "tour-skin2");
    // Long enough a countdown for the alternatives to be photographed before guidance.
    navi.Configure("[COMMON]\nFUNC_AUTO_STARTGUIDE_COUNTDOWN=20");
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
    ASSERT_TRUE(navi.WaitCell(2, seconds(40))) << navi.Shown();
    ASSERT_TRUE(navi.WaitFor([&] { return navi.TextOf(kNextTurnDistance).find('m') != std::string::npos; }))
        << navi.Shown();
    // The guided map is drawn for the vehicle, which guidance shows in the map's lower half
    // (the frame before it may still be the calculation's overview for a moment).
    ASSERT_TRUE(navi.WaitFor([&] {
        return navi.Capture("tour-guided.png", &map) && map.CountOnMap({map_colours::kVehicle}, 16, 0, 240) > 20;
    }, seconds(15))) << navi.Shown();
    // A first drive's help bubble comes two seconds into guidance and stays: photographed with it.
    ASSERT_TRUE(navi.WaitShown(kHelpBubble, seconds(10))) << navi.Shown();
    Shot(navi, "guidance");

    ASSERT_TRUE(OpenFunctionMenu(navi)) << navi.Shown();
    Shot(navi, "function-menu");
    ASSERT_TRUE(TapUntilCell(navi, kMenuSettings, 59)) << navi.Shown();
    Shot(navi, "settings");
    EXPECT_EQ(navi.Close(), 0) << navi.Log();
}

INSTANTIATE_TEST_SUITE_P(BothSkins, ScreensTour, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& info) { return "Skin" + std::to_string(info.param + 1); });
