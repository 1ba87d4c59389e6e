// The stand-in of the data updater that the navigator hands an update to:
//   DataUpdate REQUEST
// It checks the request's "KEY=value" lines, notes the request in "DataUpdate.log" beside
// itself, shows its "DataUpdate" window, and keeps it until the navigator that started it
// has ended (at most 30 s). It installs nothing and restarts nothing.
#include "platform/wince/wince.h"
#include "platform/vkl/VKL_Files.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>

namespace {

LRESULT Proc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcW(w, m, wp, lp); }

// Every line a key, "=" and a value of printable characters, the first key "DU_".
bool GoodRequest(const char* path, int* lines) {
    // Opened as the navigator opens what it reads: never waiting on a FIFO or device.
    std::string text;
    if (VKL_File_ReadAll(path, VKL_FILE_LIMIT_TEXT, &text) != 0) return false;
    std::istringstream in(text);
    std::string line;
    *lines = 0;
    while (std::getline(in, line)) {
        if (line.compare(0, 3, "DU_") != 0 || line.find('=') == std::string::npos) return false;
        for (unsigned char c : line)
            if (c < 0x20 || c == 0x7F) return false;
        ++*lines;
    }
    return *lines > 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    int lines = 0;
    const bool good = GoodRequest(argv[1], &lines);
    std::string log = argv[0];
    const size_t slash = log.rfind('/');
    log = (slash == std::string::npos ? std::string(".") : log.substr(0, slash)) + "/DataUpdate.log";
    if (FILE* f = VKL_File_OpenLog(log.c_str())) {
        std::fprintf(f, "%s %s %d\n", good ? "request" : "refused", argv[1], lines);
        std::fclose(f);
    }
    if (!good) return 1;

    WNDCLASSW wc = {};
    wc.lpfnWndProc = Proc;
    wc.lpszClassName = u"DataUpdate";
    RegisterClassW(&wc);
    HWND window = CreateWindowExW(0, u"DataUpdate", u"DataUpdate", WS_VISIBLE, 0, 0, 800, 480, nullptr, nullptr,
                                  nullptr, nullptr);
    if (!window) return 1;
    const pid_t navigator = getppid();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    MSG msg;
    while (getppid() == navigator && std::chrono::steady_clock::now() < until) {
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        Sleep(50);
    }
    DestroyWindow(window);
    return 0;
}
