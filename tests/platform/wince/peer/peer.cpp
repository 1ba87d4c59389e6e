// A second station process for the tests:
//   peer find CLASS            exit 0 and print the owner pid when a window is found
//   peer register NAME         print the registered message id
//   peer event NAME            exit 0 when the named event exists
//   peer setevent NAME         open the named event and set it
//   peer crash CLASS           create a window, then die without cleaning up
//   peer lock -                print what taking the single-instance lock gives
#include "platform/wince/wince.h"

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

static std::u16string Wide(const char* s) {
    return std::u16string(s, s + std::strlen(s));   // ASCII arguments only
}

static LRESULT Proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    return DefWindowProcW(w, m, wp, lp);
}

int main(int argc, char** argv) {
    if (argc != 3) {
        return 2;
    }
    std::string cmd = argv[1];
    std::u16string arg = Wide(argv[2]);
    if (cmd == "find") {
        HWND w = FindWindowW(arg.c_str(), nullptr);
        DWORD pid = 0;
        GetWindowThreadProcessId(w, &pid);
        std::printf("%u\n", pid);
        return w ? 0 : 1;
    }
    if (cmd == "register") {
        std::printf("%u\n", RegisterWindowMessageW(arg.c_str()));
        return 0;
    }
    if (cmd == "event" || cmd == "setevent") {
        HANDLE e = OpenEventW(EVENT_ALL_ACCESS, FALSE, arg.c_str());
        if (!e) {
            return 1;
        }
        if (cmd == "setevent") {
            SetEvent(e);
        }
        CloseHandle(e);
        return 0;
    }
    if (cmd == "lock") {
        std::printf("%d\n", WinCE_LockSingleInstance());
        return 0;
    }
    if (cmd == "crash") {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = Proc;
        wc.lpszClassName = arg.c_str();
        RegisterClassW(&wc);
        if (!CreateWindowExW(0, arg.c_str(), u"peer", WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr,
                             nullptr, nullptr)) {
            return 1;
        }
        kill(getpid(), SIGKILL);
    }
    return 2;
}
