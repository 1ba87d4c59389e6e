// navi-send against the built program: questions answered, pen commands taken,
// bad arguments refused; the main road driven by taps only.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "platform/wince/wince.h"
#include "tests/shell/app/ShellTestEnv.h"

namespace {

const std::string kRoot = NAVI_TEST_ROOT;

int Send(const std::vector<std::string>& args, std::string* out = nullptr) {
    const std::string log = ShellTestDirs().base + "/send.log";
    std::filesystem::remove(log);
    pid_t sender = ShellTestSpawn(kRoot + "/navi-send", args, log);
    if (sender <= 0) return -1;
    const int code = ShellTestWaitExit(sender, std::chrono::seconds(20));
    if (out) *out = ShellTestReadFile(log);
    return code;
}

struct Shown {
    int x = 0, y = 0, w = 0, h = 0;
    std::string text;
};

// The controls on the screen by id, as navi-send lists them.
std::map<uint32_t, Shown> Controls() {
    std::string out;
    std::map<uint32_t, Shown> shown;
    if (Send({"controls"}, &out) != 0) return shown;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream f(line);
        std::string id, type;
        Shown c;
        int state = 0;
        if (!(f >> id >> type >> c.x >> c.y >> c.w >> c.h >> state)) continue;
        const size_t quote = line.find('"');
        if (quote != std::string::npos) c.text = line.substr(quote + 1, line.size() - quote - 2);
        shown[static_cast<uint32_t>(std::stoul(id, nullptr, 16))] = c;
    }
    return shown;
}

int TopCell() {
    std::string out;
    return Send({"cell"}, &out) == 0 && !out.empty() ? std::stoi(out) : -2;
}

bool WaitCell(int cell) {
    return ShellTestWaitFor([&] { return TopCell() == cell; }, std::chrono::seconds(30));
}

// A control's text once it holds `part` (any text when empty).
bool WaitText(uint32_t id, const std::string& part) {
    return ShellTestWaitFor(
        [&] {
            const auto shown = Controls();
            const auto it = shown.find(id);
            return it != shown.end() && it->second.text.find(part) != std::string::npos;
        },
        std::chrono::seconds(30));
}

bool TapAt(int x, int y) { return Send({"tap", std::to_string(x), std::to_string(y)}) == 0; }

// A tap at the centre of a control on the screen; false when it is not there.
bool Tap(uint32_t id) {
    Shown c;
    if (!ShellTestWaitFor(
            [&] {
                const auto shown = Controls();
                const auto it = shown.find(id);
                if (it == shown.end()) return false;
                c = it->second;
                return true;
            },
            std::chrono::seconds(10)))
        return false;
    return TapAt(c.x + c.w / 2, c.y + c.h / 2);
}

// The main map's first touch opens its zoom panel, the second one map browsing.
bool OpenBrowsing() {
    return TapAt(400, 200) &&
           ShellTestWaitFor([] { return Controls().count(0x10000002) != 0; }, std::chrono::seconds(10)) &&
           TapAt(400, 200) && WaitCell(3);
}

// In browsing: the city scale, then the map centred on a point of the city east of the
// vehicle, kilometres away.
bool ToAnotherDistrict() {
    return Tap(0x10000002) && Tap(0x5F000001) && WaitText(0x10000002, "km") && TapAt(600, 300) &&
           WaitText(0x0F000003, "km");
}

// The program folder as built, with a countdown of two seconds before guidance starts.
std::string RoadHome() {
    const std::string home = ShellTestDirs().base + "/road";
    std::filesystem::create_directories(home);
    for (const auto& e : std::filesystem::directory_iterator(kRoot)) {
        const std::string name = e.path().filename().string();
        if (name != "navi.ini" && name != "Capture") std::filesystem::create_symlink(e.path(), home + "/" + name);
    }
    std::ifstream in(kRoot + "/navi.ini");
    std::ofstream out(home + "/navi.ini");
    for (std::string line; std::getline(in, line);) {
        out << line << "\n";
        if (line == "[COMMON]") out << "FUNC_AUTO_STARTGUIDE_COUNTDOWN=2\n";
    }
    return home;
}

}  // namespace

// From the main map into map browsing: a destination too close (text 28), one in another
// district whose alternatives show until the countdown starts guidance on the main map,
// then a waypoint on the way, guided the same. It takes about a minute (a whole start and
// two calculations through a separate program for every look), so it runs on request:
// shell_app_tests --gtest_also_run_disabled_tests --gtest_filter='*MainRoad*'.
TEST(NaviSend, DISABLED_TheMainRoadByTapsOnly) {
    const ShellTestEnv& env = ShellTestDirs();
    const std::string card = env.base + "/road-card";
    std::filesystem::create_directories(card);
    const std::string log = env.base + "/road.log";
    pid_t navi = ShellTestSpawn(kRoot + "/navi", {}, log,
                                {"NAVI_HOME=" + RoadHome(), "NAVI_CARD=" + card, "ASAN_OPTIONS=detect_leaks=0"});
    ASSERT_GT(navi, 0);
    ASSERT_TRUE(WaitCell(1)) << ShellTestReadFile(log);
    ASSERT_TRUE(Tap(0x31000001));   // accept once
    ASSERT_TRUE(WaitCell(2));
    if (Controls().count(0x5E000001)) {
        ASSERT_TRUE(Tap(0x5E000001));   // the start menu
    }
    // The function panel closed, then the second touch on the map opens browsing.
    ASSERT_TRUE(Tap(0x07000003));
    ASSERT_TRUE(ShellTestWaitFor([] { return Controls().count(0x07000003) == 0; }, std::chrono::seconds(10)));
    ASSERT_TRUE(OpenBrowsing());

    // Here, where the vehicle is: too close.
    ASSERT_TRUE(WaitText(0x07000004, ""));
    ASSERT_TRUE(ShellTestWaitFor(
        [] {
            Tap(0x11000000);
            for (const auto& c : Controls())
                if (c.second.text.find("\xe8\xb7\x9d\xe7\xa6\xbb\xe5\xa4\xaa\xe8\xbf\x91") != std::string::npos)
                    return true;   // "距离太近"
            return false;
        },
        std::chrono::seconds(20)));
    EXPECT_EQ(TopCell(), 3);

    ASSERT_TRUE(ToAnotherDistrict());
    ASSERT_TRUE(Tap(0x11000000));
    ASSERT_TRUE(WaitCell(53));
    // The alternatives, the leg's length and time, and the countdown on Guide.
    ASSERT_TRUE(WaitText(0x1A000001, "km |"));
    const auto calc = Controls();
    for (uint32_t id = 0x18000004; id <= 0x18000007; ++id) EXPECT_FALSE(calc.count(id) ? calc.at(id).text.empty() : true);
    // The countdown runs out: guidance on the main map, with the next manoeuvre's distance
    // and the remaining one.
    ASSERT_TRUE(WaitCell(2));
    EXPECT_TRUE(WaitText(0x06000016, "m"));
    EXPECT_TRUE(WaitText(0x06000014, "km"));

    // A waypoint: browsing again, a point in the city, WayP.
    ASSERT_TRUE(OpenBrowsing());
    ASSERT_TRUE(ToAnotherDistrict());
    ASSERT_TRUE(Tap(0x11000001));
    ASSERT_TRUE(WaitCell(53));
    ASSERT_TRUE(WaitText(0x1A000001, "km |"));
    ASSERT_TRUE(WaitCell(2));
    EXPECT_TRUE(WaitText(0x06000016, "m"));

    EXPECT_EQ(Send({"close"}), 0);
    EXPECT_EQ(ShellTestWaitExit(navi, std::chrono::seconds(60)), 0) << ShellTestReadFile(log);
}

TEST(NaviSend, AnswersAndPenCommands) {
    const ShellTestEnv& env = ShellTestDirs();
    for (const char* f : {"navi.ini", "FenrikConfig.dat"}) {
        std::filesystem::copy_file(kRoot + "/" + f, env.home + "/" + f,
                                   std::filesystem::copy_options::overwrite_existing);
    }
    const std::string log = env.base + "/navi.log";
    pid_t navi = ShellTestSpawn(kRoot + "/navi", {}, log);
    ASSERT_GT(navi, 0);
    ASSERT_TRUE(ShellTestWaitFor([&] { return FindWindowW(u"Zorvane", nullptr) != nullptr; },
                                 std::chrono::seconds(60)))
        << ShellTestReadFile(log);

    std::string out;
    ASSERT_EQ(Send({"cell"}, &out), 0) << out;
    // A number and a line end: the top screen, or -1 while none is open.
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back(), '\n');
    EXPECT_NO_THROW(std::stoi(out));
    EXPECT_EQ(Send({"controls"}, &out), 0) << out;
    for (size_t at = 0; at < out.size(); at = out.find('\n', at) + 1) EXPECT_EQ(out.compare(at, 2, "0x"), 0) << out;

    EXPECT_EQ(Send({"press", "400", "240", "300"}), 0);
    EXPECT_EQ(Send({"drag", "100", "100", "300", "200", "200"}), 0);
    EXPECT_EQ(Send({"drag", "100", "100", "300", "200"}), 1);
    EXPECT_EQ(Send({"press", "400", "240", "-1"}), 1);
    EXPECT_EQ(Send({"cell", "extra"}), 1);

    EXPECT_EQ(Send({"close"}), 0);
    EXPECT_EQ(ShellTestWaitExit(navi, std::chrono::seconds(60)), 0) << ShellTestReadFile(log);
}
