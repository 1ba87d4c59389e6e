#include "tests/shell/app/ShellTestEnv.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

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
    ShellTestDirs();
    static bool registered = false;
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
    std::ofstream(ShellTestDirs().home + "/" + name, std::ios::binary | std::ios::trunc) << text;
    VKL_Config_Reload();
}

int ShellTestReportLines(const char* containing) {
    char path[4096];
    if (VKL_Error_Report_Get_Path(path, sizeof path) != 0) return -1;
    std::ifstream in(path);
    int n = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.find(containing) != std::string::npos) ++n;
    }
    return n;
}
