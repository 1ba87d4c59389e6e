/*
 * Gives a test process its own folders and helps with two kinds of test: windows driven inside
 * this process and a program started as a child. The first ShellTestDirs call builds the folders
 * and points the NAVI_ variables at them; ShellTestWindow and ShellTestWriteHome go through it
 * before they touch the platform. A child gets this process's environment through ShellTestSpawn,
 * and ShellTestWaitExit collects it with the polling loop of ShellTestWaitFor.
 */
#include "tests/shell/app/ShellTestEnv.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/vkl/VKL.h"
#include "shell/Shell.h"
#include "shell/ShellState.h"

namespace {

struct Dirs {
    ShellTestEnv env;
    Dirs() {
        char pattern[] = "/tmp/navi-shell-XXXXXX";
        const char* made = mkdtemp(pattern);
        env.base = made ? made : "/tmp";
        env.home = env.base + "/home";
        env.card = env.base + "/card";
        env.station = env.base + "/station";
        for (const std::string* d : {&env.home, &env.card, &env.station}) {
            std::filesystem::create_directories(*d);
        }
        setenv("NAVI_HOME", env.home.c_str(), 1);
        setenv("NAVI_CARD", env.card.c_str(), 1);
        setenv("NAVI_STATION", env.station.c_str(), 1);
        setenv("NAVI_HEADLESS", "1", 1);
        unsetenv("DISPLAY");
    }
    ~Dirs() {
        std::error_code ignored;
        std::filesystem::remove_all(env.base, ignored);
    }
};

}  // namespace

const ShellTestEnv& ShellTestDirs() {
    static Dirs dirs;
    return dirs.env;
}

HWND ShellTestWindow() {
    // Called for its side effect: the environment must be set before the first window call.
    ShellTestDirs();
    static bool registered = false;
    // The class is registered once per process; after a failed registration the flag stays false
    // and the next call tries again.
    if (!registered) {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = Shell_WndProcGuarded;
        wc.lpszClassName = u"ShellTestWindow";
        registered = RegisterClassW(&wc) != 0;
    }
    HWND window = CreateWindowExW(0, u"ShellTestWindow", u"shell test", WS_VISIBLE, 0, 0, 800, 480,
                                  nullptr, nullptr, nullptr, nullptr);
    Shell_SetMainWindow(window);
    return window;
}

void ShellTestWriteHome(const char* name, const char* text) {
    // The unnamed stream is destroyed at the end of this statement, so the text is on file before
    // the configuration is read again.
    std::ofstream(ShellTestDirs().home + "/" + name, std::ios::binary | std::ios::trunc) << text;
    VKL_Config_Reload();
}

int ShellTestReportLines(const char* containing) {
    char path[4096];
    // No report path gives -1, while a report that cannot be opened counts as 0 lines.
    if (VKL_Error_Report_Get_Path(path, sizeof path) != 0) return -1;
    std::ifstream in(path);
    int n = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.find(containing) != std::string::npos) ++n;
    }
    return n;
}

extern char** environ;

pid_t ShellTestSpawn(const std::string& program, const std::vector<std::string>& args, const std::string& log,
                     const std::vector<std::string>& env) {
    std::vector<std::string> vars;
    for (char** e = environ; *e; ++e) {
        std::string var = *e;
        bool replaced = false;
        // Names are compared up to and including '=', so "NAVI_HOME=/x" replaces NAVI_HOME but
        // leaves NAVI_HOME2 alone. Each entry must therefore contain an '='.
        for (const std::string& mine : env)
            replaced = replaced || var.compare(0, mine.find('=') + 1, mine, 0, mine.find('=') + 1) == 0;
        if (!replaced) vars.push_back(var);
    }
    vars.insert(vars.end(), env.begin(), env.end());
    std::vector<char*> envp;
    // These pointers lead into the strings of vars, which must not change or grow from here until
    // the spawn.
    for (std::string& v : vars) envp.push_back(&v[0]);
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    // Output is duplicated from descriptor 2, so this action has to follow the one that opens the
    // log there.
    posix_spawn_file_actions_adddup2(&actions, 2, 1);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

bool ShellTestWaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        // The deadline is checked after a failed condition, so even a limit of zero tests the
        // condition once.
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

int ShellTestWaitExit(pid_t pid, std::chrono::milliseconds limit) {
    int status = 0;
    bool ended = ShellTestWaitFor([&] { return waitpid(pid, &status, WNOHANG) == pid; }, limit);
    if (!ended) {
        kill(pid, SIGKILL);
        // The blocking wait reaps the killed child, which would otherwise stay behind as a zombie.
        waitpid(pid, &status, 0);
        return -1;
    }
    // A child that returns 3 gives 3; one ended by signal 9 gives 128 + 9 = 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string ShellTestReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
