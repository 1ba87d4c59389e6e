// The stand-in of the data updater that the navigator hands an update to:
//   DataUpdate REQUEST
// It checks the request's "KEY=value" lines, notes the request and what it would install in
// "DataUpdate.log" beside itself (it installs nothing), shows its "DataUpdate" window until
// the navigator has ended (it holds the card's instance lock while it runs; at most 30 s),
// and then starts the navigator again as the request names it (DU_NAVI_EXE_PATH, with
// DU_NAVI_AUTO_START=1), so that the driver is back on the map. Only a program of the
// navigator's own folder (the folder above this one's) is started: the request is a file
// that anything could have written.
#include "platform/wince/wince.h"
#include "platform/vkl/VKL.h"
#include "platform/vkl/VKL_Files.h"

#include <limits.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>
#include <string>

extern char** environ;

namespace {

LRESULT Proc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcW(w, m, wp, lp); }

// Every line a key, "=" and a value of printable characters, the first key "DU_".
bool ReadRequest(const char* path, std::map<std::string, std::string>* keys, int* lines) {
    // Opened as the navigator opens what it reads: never waiting on a FIFO or device.
    std::string text;
    if (VKL_File_ReadAll(path, VKL_FILE_LIMIT_TEXT, &text) != 0) return false;
    std::istringstream in(text);
    std::string line;
    *lines = 0;
    while (std::getline(in, line)) {
        const size_t eq = line.find('=');
        if (line.compare(0, 3, "DU_") != 0 || eq == std::string::npos) return false;
        for (unsigned char c : line)
            if (c < 0x20 || c == 0x7F) return false;
        (*keys)[line.substr(0, eq)] = line.substr(eq + 1);
        ++*lines;
    }
    return *lines > 0;
}

std::string Folder(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string Real(const std::string& path) {
    char real[PATH_MAX];
    return realpath(path.c_str(), real) ? std::string(real) : std::string();
}

// The navigator to start again: a plain executable file in the program folder.
bool IsNavigator(const std::string& exe, const std::string& programFolder) {
    struct stat sb;
    const std::string folder = Real(Folder(exe)), program = Real(programFolder);
    return !exe.empty() && exe[0] == '/' && !folder.empty() && folder == program && stat(exe.c_str(), &sb) == 0 &&
           S_ISREG(sb.st_mode) && access(exe.c_str(), X_OK) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    // The navigator that started us, read before anything else: it ends soon after the hand-over,
    // and once it has gone our parent is another process, which would pass for it still running.
    const pid_t navigator = getppid();
    if (argc != 2) return 2;
    std::map<std::string, std::string> request;
    int lines = 0;
    const bool good = ReadRequest(argv[1], &request, &lines);
    const std::string self = argv[0];
    const std::string log = Folder(self) + "/DataUpdate.log";
    FILE* f = VKL_File_OpenLog(log.c_str());
    auto note = [&](const char* format, const std::string& a, const std::string& b) {
        if (!f) return;
        std::fprintf(f, format, a.c_str(), b.c_str());
        std::fflush(f);
    };
    note("%s %s", good ? "request" : "refused", argv[1]);
    if (f) {
        std::fprintf(f, " %d\n", lines);
        std::fflush(f);
    }
    if (!good) {
        if (f) std::fclose(f);
        return 1;
    }
    // What an updater would install, and where.
    const struct {
        const char *flag, *source, *target;
    } packages[] = {{"DU_SEARCH_UPDATE", "DU_SEARCH_FILE_SRC", "DU_SEARCH_DIR_DST"},
                    {"DU_EEYE_UPDATE", "DU_EEYE_FILE_SRC", "DU_EEYE_FILE_DST"}};
    for (const auto& p : packages)
        if (request[p.flag] == "1" && !request[p.source].empty() && !request[p.target].empty())
            note("would install %s to %s\n", request[p.source], request[p.target]);

    WNDCLASSW wc = {};
    wc.lpfnWndProc = Proc;
    wc.lpszClassName = u"DataUpdate";
    RegisterClassW(&wc);
    HWND window = CreateWindowExW(0, u"DataUpdate", u"DataUpdate", WS_VISIBLE, 0, 0, 800, 480, nullptr, nullptr,
                                  nullptr, nullptr);
    if (!window) {
        if (f) std::fclose(f);
        return 1;
    }
    // A navigator runs on the card while it holds the card's instance lock, however early it
    // ended; only where the card cannot tell is it the process that started us, while that
    // stays our parent.
    const auto navigatorRuns = [&] {
        const int held = VKL_Unit_Lock_Held();
        return held >= 0 ? held == 1 : getppid() == navigator;
    };
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    MSG msg;
    while (navigatorRuns() && std::chrono::steady_clock::now() < until) {
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        Sleep(50);
    }
    const bool ended = !navigatorRuns();
    DestroyWindow(window);

    // The navigator again, once the one that handed over has gone (it runs only once).
    const std::string exe = request["DU_NAVI_EXE_PATH"];
    if (request["DU_NAVI_AUTO_START"] != "1") {
        note("not started: %s asks for no start%s\n", argv[1], "");
    } else if (!ended) {
        note("not started: %s is still running%s\n", exe, "");
    } else if (!IsNavigator(exe, Folder(Folder(self)))) {
        note("not started: %s is no program of the navigator's folder%s\n", exe, "");
    } else {
        char* args[] = {const_cast<char*>(exe.c_str()), nullptr};
        pid_t pid = 0;
        const bool started = posix_spawn(&pid, exe.c_str(), nullptr, nullptr, args, environ) == 0;
        note(started ? "started %s%s\n" : "not started: %s cannot be run%s\n", exe, "");
    }
    if (f) std::fclose(f);
    return 0;
}
