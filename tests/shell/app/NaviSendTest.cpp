// navi-send against the built program: questions answered, pen commands taken,
// bad arguments refused.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "platform/wince/wince.h"
#include "tests/shell/app/ShellTestEnv.h"

namespace {

const std::string kRoot = NAVI_TEST_ROOT;

// Runs one navi-send to its end and returns its exit code, or -1 when it could not be started,
// which matches neither the 0 nor the 1 expected below. The log is removed first, so `out` can't
// pick up an earlier call's text.
int Send(const std::vector<std::string>& args, std::string* out = nullptr) {
    const std::string log = ShellTestDirs().base + "/send.log";
    std::filesystem::remove(log);
    pid_t sender = ShellTestSpawn(kRoot + "/navi-send", args, log);
    if (sender <= 0) return -1;
    const int code = ShellTestWaitExit(sender, std::chrono::seconds(20));
    if (out) *out = ShellTestReadFile(log);
    return code;
}

}  // namespace

TEST(NaviSend, AnswersAndPenCommands) {
    const ShellTestEnv& env = ShellTestDirs();
    // Overwriting matters: copy_file would otherwise fail on a file already in this home folder.
    for (const char* f : {"navi.ini", "FenrikConfig.dat"}) {
        std::filesystem::copy_file(kRoot + "/" + f, env.home + "/" + f,
                                   std::filesystem::copy_options::overwrite_existing);
    }
    const std::string log = env.base + "/navi.log";
    pid_t navi = ShellTestSpawn(kRoot + "/navi", {}, log);
    ASSERT_GT(navi, 0);
    // The commands below need a running program, so none is sent before its window can be found.
    ASSERT_TRUE(ShellTestWaitFor([&] { return FindWindowW(u"Zorvane", nullptr) != nullptr; },
                                 std::chrono::seconds(60)))
        << ShellTestReadFile(log);

    std::string out;
    ASSERT_EQ(Send({"cell"}, &out), 0) << out;
    // A number and a line end: the top screen, or -1 while none is open.
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back(), '\n');
    // stoi stops at the line end, so "-1\n" passes, while text without a leading number throws.
    EXPECT_NO_THROW(std::stoi(out));
    EXPECT_EQ(Send({"controls"}, &out), 0) << out;
    // An empty answer passes, as the loop body then never runs.
    for (size_t at = 0; at < out.size(); at = out.find('\n', at) + 1) EXPECT_EQ(out.compare(at, 2, "0x"), 0) << out;

    // Only the exit codes are checked here, not what the touches do on the screen.
    EXPECT_EQ(Send({"press", "400", "240", "300"}), 0);
    EXPECT_EQ(Send({"drag", "100", "100", "300", "200", "200"}), 0);
    // The drag from above without its fifth number.
    EXPECT_EQ(Send({"drag", "100", "100", "300", "200"}), 1);
    EXPECT_EQ(Send({"press", "400", "240", "-1"}), 1);
    EXPECT_EQ(Send({"cell", "extra"}), 1);

    EXPECT_EQ(Send({"close"}), 0);
    // The exit code shows that the close request ended the program normally.
    EXPECT_EQ(ShellTestWaitExit(navi, std::chrono::seconds(60)), 0) << ShellTestReadFile(log);
}
