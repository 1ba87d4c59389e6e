// navi-send: posts to the running navigator what another program on the device could.
#include "platform/wince/wince.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: navi-send [--class NAME] show|hide|close\n"
                 "       navi-send [--class NAME] tap X Y\n"
                 "       navi-send [--class NAME] key VK\n"
                 "       navi-send [--class NAME] capture NAME.png\n");
    return 1;
}

bool ParseInt(const char* text, long lo, long hi, long* out) {
    errno = 0;
    char* end;
    long v = std::strtol(text, &end, 10);
    if (errno || end == text || *end || v < lo || v > hi) {
        return false;
    }
    *out = v;
    return true;
}

bool Post(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!PostMessageW(window, message, wParam, lParam)) {
        std::fprintf(stderr, "navi-send: the navigator did not take the message\n");
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::string className = "Zorvane";
    int i = 1;
    if (i + 1 < argc && std::strcmp(argv[i], "--class") == 0) {
        className = argv[i + 1];
        i += 2;
    }
    if (i >= argc) {
        return Usage();
    }
    std::string command = argv[i++];
    int rest = argc - i;
    long x = 0, y = 0, vk = 0;
    if (command == "show" || command == "hide" || command == "close") {
        if (rest != 0) {
            return Usage();
        }
    } else if (command == "tap") {
        if (rest != 2 || !ParseInt(argv[i], 0, 32767, &x) || !ParseInt(argv[i + 1], 0, 32767, &y)) {
            std::fprintf(stderr, "navi-send: tap needs X and Y from 0 to 32767\n");
            return 1;
        }
    } else if (command == "key") {
        if (rest != 1 || !ParseInt(argv[i], 1, 254, &vk)) {
            std::fprintf(stderr, "navi-send: key needs a virtual-key code from 1 to 254\n");
            return 1;
        }
    } else if (command == "capture") {
        if (rest != 1 || !WinCE_IsValidCaptureName(argv[i])) {
            std::fprintf(stderr,
                         "navi-send: capture needs NAME.png (letters, digits, '-', '_', '.'; "
                         "at most 64 characters)\n");
            return 1;
        }
    } else {
        return Usage();
    }

    WCHAR wideClass[64];
    if (className.empty() || className.size() > 63 ||
        !MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, className.c_str(), -1, wideClass, 64)) {
        std::fprintf(stderr, "navi-send: bad window class name\n");
        return 1;
    }
    HWND window = FindWindowW(wideClass, nullptr);
    if (!window) {
        std::fprintf(stderr, "navi-send: no navigator runs (window class \"%s\")\n",
                     className.c_str());
        return 1;
    }
    bool ok = false;
    if (command == "show") {
        ok = Post(window, RegisterWindowMessageW(u"MOLTA_NAVI_WND_SHOW"), 0, 0);
    } else if (command == "hide") {
        ok = Post(window, RegisterWindowMessageW(u"MOLTA_NAVI_WND_HIDE"), 0, 0);
    } else if (command == "close") {
        ok = Post(window, WM_CLOSE, 0, 0);
    } else if (command == "tap") {
        LPARAM point = (LPARAM)(((uint32_t)y << 16) | (uint32_t)x);
        ok = Post(window, WM_LBUTTONDOWN, MK_LBUTTON, point) && Post(window, WM_LBUTTONUP, 0, point);
    } else if (command == "key") {
        ok = Post(window, WM_KEYDOWN, (WPARAM)vk, 0) && Post(window, WM_KEYUP, (WPARAM)vk, 0);
    } else if (command == "capture") {
        ok = WinCE_RequestCapture(window, argv[i]) != 0;
        if (!ok) {
            std::fprintf(stderr, "navi-send: the navigator did not take the capture request\n");
        }
    }
    return ok ? 0 : 1;
}
