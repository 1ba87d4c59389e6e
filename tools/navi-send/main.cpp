// navi-send: posts to the running navigator what another program on the device could.
#include "platform/wince/wince.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// Returns the failure exit code, so main can print the help and leave with a single "return
// Usage()".
int Usage() {
    std::fprintf(stderr,
                 "usage: navi-send [--class NAME] show|hide|close\n"
                 "       navi-send [--class NAME] tap X Y\n"
                 "       navi-send [--class NAME] press X Y MS\n"
                 "       navi-send [--class NAME] drag X1 Y1 X2 Y2 MS\n"
                 "       navi-send [--class NAME] key VK\n"
                 "       navi-send [--class NAME] cell|controls\n"
                 "       navi-send [--class NAME] capture NAME.png\n");
    return 1;
}

// Accepts the text only if the whole of it is a decimal number within lo..hi, both ends included.
// On failure *out keeps its old value, so "12a", an empty string and an out-of-range number all
// leave the caller's variable untouched.
bool ParseInt(const char* text, long lo, long hi, long* out) {
    // strtol signals overflow through errno but doesn't reset it on success, so a stale value
    // would make a good number fail.
    errno = 0;
    char* end;
    long v = std::strtol(text, &end, 10);
    if (errno || end == text || *end || v < lo || v > hi) {
        return false;
    }
    *out = v;
    return true;
}

// Posting only queues the message and doesn't wait for it to be handled, so true means accepted,
// not acted upon.
bool Post(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!PostMessageW(window, message, wParam, lParam)) {
        std::fprintf(stderr, "navi-send: the navigator did not take the message\n");
        return false;
    }
    return true;
}

// Packs a position the way mouse messages carry it, y in the high 16 bits and x in the low 16.
// Point(100, 50) is 50 * 65536 + 100 = 3276900. Main's limit of 32767 keeps either half from
// turning negative when read back as a signed 16-bit value.
LPARAM Point(long x, long y) { return (LPARAM)(((uint32_t)y << 16) | (uint32_t)x); }

// The pen follows the line in steps of about 20 ms, as a finger's moves arrive.
bool Drag(HWND window, long x1, long y1, long x2, long y2, long ms) {
    if (!Post(window, WM_LBUTTONDOWN, MK_LBUTTON, Point(x1, y1))) {
        return false;
    }
    // For 50 ms this gives 2 steps of 25 ms. Integer division may lose a few milliseconds: 59 ms
    // becomes 2 steps of 29.
    const long steps = ms / 20;
    for (long k = 1; k <= steps; ++k) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms / steps));
        // Each position is computed from the start point, not from the previous step, so rounding
        // doesn't build up and step k == steps lands exactly on x2, y2.
        const long x = x1 + (x2 - x1) * k / steps, y = y1 + (y2 - y1) * k / steps;
        if (!Post(window, WM_MOUSEMOVE, MK_LBUTTON, Point(x, y))) {
            return false;
        }
    }
    // Below 20 ms the loop sends no moves, and the division by steps in it is never reached; the
    // time is still spent here so that the pen stays down for ms.
    if (steps == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
    return Post(window, WM_LBUTTONUP, 0, Point(x2, y2));
}

}  // namespace

// Works in three stages: check the command with its arguments, find the navigator's window by
// class name, then send. Bad arguments are therefore reported before any window is looked up, and
// nothing is posted for them.
int main(int argc, char** argv) {
    std::string className = "Zorvane";
    int i = 1;
    // The class option is recognised only in front of the command. A lone "--class" without a
    // value falls through, is taken as the command and ends in the usage text.
    if (i + 1 < argc && std::strcmp(argv[i], "--class") == 0) {
        className = argv[i + 1];
        i += 2;
    }
    if (i >= argc) {
        return Usage();
    }
    std::string command = argv[i++];
    int rest = argc - i;
    long x = 0, y = 0, x2 = 0, y2 = 0, ms = 0, vk = 0;
    if (command == "show" || command == "hide" || command == "close" || command == "cell" ||
        command == "controls") {
        if (rest != 0) {
            return Usage();
        }
    } else if (command == "tap") {
        if (rest != 2 || !ParseInt(argv[i], 0, 32767, &x) || !ParseInt(argv[i + 1], 0, 32767, &y)) {
            std::fprintf(stderr, "navi-send: tap needs X and Y from 0 to 32767\n");
            return 1;
        }
    } else if (command == "press") {
        if (rest != 3 || !ParseInt(argv[i], 0, 32767, &x) || !ParseInt(argv[i + 1], 0, 32767, &y) ||
            !ParseInt(argv[i + 2], 0, 60000, &ms)) {
            std::fprintf(stderr, "navi-send: press needs X and Y from 0 to 32767 and MS from 0 to 60000\n");
            return 1;
        }
        x2 = x;
        y2 = y;
    } else if (command == "drag") {
        if (rest != 5 || !ParseInt(argv[i], 0, 32767, &x) || !ParseInt(argv[i + 1], 0, 32767, &y) ||
            !ParseInt(argv[i + 2], 0, 32767, &x2) || !ParseInt(argv[i + 3], 0, 32767, &y2) ||
            !ParseInt(argv[i + 4], 0, 60000, &ms)) {
            std::fprintf(stderr,
                         "navi-send: drag needs X1 Y1 X2 Y2 from 0 to 32767 and MS from 0 to 60000\n");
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

    // The limit of 63 bytes leaves room for the terminator: UTF-8 text never needs more UTF-16
    // units than it has bytes. The length -1 makes the conversion include that terminator, and
    // malformed UTF-8 makes it return 0.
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
        // Registered messages get their number from the string at run time, so the navigator must
        // register exactly the same text to recognise the command.
        ok = Post(window, RegisterWindowMessageW(u"MOLTA_NAVI_WND_SHOW"), 0, 0);
    } else if (command == "hide") {
        ok = Post(window, RegisterWindowMessageW(u"MOLTA_NAVI_WND_HIDE"), 0, 0);
    } else if (command == "close") {
        ok = Post(window, WM_CLOSE, 0, 0);
    } else if (command == "tap") {
        LPARAM point = (LPARAM)(((uint32_t)y << 16) | (uint32_t)x);
        // The release is posted only if the press was accepted; both carry the same point, with no
        // pause between them.
        ok = Post(window, WM_LBUTTONDOWN, MK_LBUTTON, point) && Post(window, WM_LBUTTONUP, 0, point);
    } else if (command == "press") {
        ok = Post(window, WM_LBUTTONDOWN, MK_LBUTTON, Point(x, y));
        if (ok) {
            // The wait happens in this process between two posts, so the navigator goes on
            // handling its messages while the pen is down.
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            ok = Post(window, WM_LBUTTONUP, 0, Point(x, y));
        }
    } else if (command == "drag") {
        ok = Drag(window, x, y, x2, y2, ms);
    } else if (command == "cell" || command == "controls") {
        // The buffer starts zero-filled. Unlike the posted commands, these two need a reply, which
        // goes to stdout while errors go to stderr, so the output can be piped.
        std::vector<char> answer(1 << 16);
        ok = WinCE_Query(window, command == "cell" ? WINCE_QUERY_CELL : WINCE_QUERY_CONTROLS, answer.data(),
                         answer.size(), 3000) != 0;
        if (ok) {
            std::fputs(answer.data(), stdout);
        } else {
            std::fprintf(stderr, "navi-send: the navigator did not answer\n");
        }
    } else if (command == "key") {
        // The key-up is skipped if the key-down wasn't accepted. Both messages carry 0 as lParam,
        // so there is no repeat count or scan code in them.
        ok = Post(window, WM_KEYDOWN, (WPARAM)vk, 0) && Post(window, WM_KEYUP, (WPARAM)vk, 0);
    } else if (command == "capture") {
        ok = WinCE_RequestCapture(window, argv[i]) != 0;
        if (!ok) {
            std::fprintf(stderr, "navi-send: the navigator did not take the capture request\n");
        }
    }
    return ok ? 0 : 1;
}
