// The built program: a second start shows the first and ends at once; a close
// from outside ends the first with exit code 0 after its stop sequence.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "platform/wince/wince.h"
#include "tests/shell/app/ShellTestEnv.h"

namespace {

const std::string kRoot = NAVI_TEST_ROOT;

}  // namespace

TEST(ShellEndToEnd, SingleInstanceAndCloseFromOutside) {
    const ShellTestEnv& env = ShellTestDirs();
    for (const char* f : {"navi.ini", "FenrikConfig.dat"}) {
        std::filesystem::copy_file(kRoot + "/" + f, env.home + "/" + f,
                                   std::filesystem::copy_options::overwrite_existing);
    }
    const std::string navi = kRoot + "/navi";
    const std::string log1 = env.base + "/first.log";
    const std::string log2 = env.base + "/second.log";

    // The first instance starts without arguments and stays running through the whole test, as the
    // second start and the close both act on it.
    pid_t first = ShellTestSpawn(navi, {}, log1);
    ASSERT_GT(first, 0);
    HWND window = nullptr;
    // The assignment inside the condition keeps the handle that ended the wait, for the visibility
    // checks below.
    ASSERT_TRUE(ShellTestWaitFor([&] { return (window = FindWindowW(u"Zorvane", nullptr)) != nullptr; },
                        std::chrono::seconds(60)))
        << ShellTestReadFile(log1);
    // The window is hidden, and seen to be hidden, before the second start; otherwise its being
    // visible afterwards would not show that the second start brought it back.
    ShowWindow(window, SW_HIDE);
    ASSERT_TRUE(ShellTestWaitFor([&] { return !IsWindowVisible(window); }, std::chrono::seconds(20)));

    pid_t second = ShellTestSpawn(navi, {"Normal"}, log2);
    ASSERT_GT(second, 0);
    EXPECT_EQ(ShellTestWaitExit(second, std::chrono::seconds(60)), 0) << ShellTestReadFile(log2);
    EXPECT_TRUE(ShellTestWaitFor([&] { return IsWindowVisible(window) != 0; }, std::chrono::seconds(20)))
        << "the first instance was not shown";
    // The program logs its stop sequence at exit, so a log without it shows that the second
    // instance ended before it had started anything to stop.
    EXPECT_EQ(ShellTestReadFile(log2).find("[SHELL] stop"), std::string::npos) << "the second one started";

    pid_t sender = ShellTestSpawn(kRoot + "/navi-send", {"close"}, env.base + "/send.log");
    ASSERT_GT(sender, 0);
    // The sender's own exit code is checked first, which tells a close that was not delivered from
    // a program that did not end on it.
    EXPECT_EQ(ShellTestWaitExit(sender, std::chrono::seconds(20)), 0);
    EXPECT_EQ(ShellTestWaitExit(first, std::chrono::seconds(60)), 0) << ShellTestReadFile(log1);
    EXPECT_NE(ShellTestReadFile(log1).find("[SHELL] stop: DestroyWindow"), std::string::npos) << ShellTestReadFile(log1);
    // Everything of the interface went before its allocators did.
    EXPECT_EQ(ShellTestReportLines("bytes in use"), 0);
}
