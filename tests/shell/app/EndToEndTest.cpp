// The built program: a second start shows the first and ends at once; a close
// from outside ends the first with exit code 0 after its stop sequence.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "platform/wince/wince.h"
#include "tests/shell/app/ShellTestEnv.h"

extern char** environ;

namespace {

const std::string kRoot = NAVI_TEST_ROOT;

pid_t Spawn(const std::string& program, const std::vector<std::string>& args, const std::string& log) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Waits for the condition until the deadline, checking every few milliseconds.
bool WaitFor(const std::function<bool()>& condition, std::chrono::seconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// Exit code of the process, or -1 when it did not end in time.
int WaitExit(pid_t pid, std::chrono::seconds limit) {
    int status = 0;
    bool ended = WaitFor([&] { return waitpid(pid, &status, WNOHANG) == pid; }, limit);
    if (!ended) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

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

    pid_t first = Spawn(navi, {}, log1);
    ASSERT_GT(first, 0);
    HWND window = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (window = FindWindowW(u"Zorvane", nullptr)) != nullptr; },
                        std::chrono::seconds(60)))
        << ReadFile(log1);
    ShowWindow(window, SW_HIDE);
    ASSERT_TRUE(WaitFor([&] { return !IsWindowVisible(window); }, std::chrono::seconds(20)));

    pid_t second = Spawn(navi, {"Normal"}, log2);
    ASSERT_GT(second, 0);
    EXPECT_EQ(WaitExit(second, std::chrono::seconds(60)), 0) << ReadFile(log2);
    EXPECT_TRUE(WaitFor([&] { return IsWindowVisible(window) != 0; }, std::chrono::seconds(20)))
        << "the first instance was not shown";
    EXPECT_EQ(ReadFile(log2).find("[SHELL] stop"), std::string::npos) << "the second one started";

    pid_t sender = Spawn(kRoot + "/navi-send", {"close"}, env.base + "/send.log");
    ASSERT_GT(sender, 0);
    EXPECT_EQ(WaitExit(sender, std::chrono::seconds(20)), 0);
    EXPECT_EQ(WaitExit(first, std::chrono::seconds(60)), 0) << ReadFile(log1);
    EXPECT_NE(ReadFile(log1).find("[SHELL] stop: DestroyWindow"), std::string::npos) << ReadFile(log1);
    // Everything of the interface went before its allocators did.
    EXPECT_EQ(ShellTestReportLines("bytes in use"), 0);
}
