// The program's window on SDL's dummy video driver: what it presents is read back from it
// and set against the capture of the composed screen, as a driver's eye would against
// `navi-send capture`.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/engines/IS_View.h"
#include "platform/gfx/GFX.h"
#include "platform/wince/wince.h"
#include "shell/ShellState.h"

class WindowReadBack {
public:
    // Opens the window on the harness's main window; the services stay headless.
    void Open() {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("NAVI_HEADLESS", "0", 1);
        ASSERT_EQ(GFX_Initialize(GFX_BindWindow(Shell_GetMainWindow())), 0);
        setenv("NAVI_HEADLESS", "1", 1);
        ASSERT_EQ(GFX_IsHeadless(), 0) << "no window on the dummy driver";
    }
    void Close() {
        GFX_Shutdown(0);
        unsetenv("SDL_VIDEODRIVER");
    }

    // One turn of the message loop: GetMessageW polls the window (input, frames to show)
    // before it takes a message.
    static void Turn() {
        HWND window = Shell_GetMainWindow();
        PostMessageW(window, WM_NULL, 0, 0);
        MSG msg;
        while (GetMessageW(&msg, window, 0, 0) > 0) {
            DispatchMessageW(&msg);
            if (msg.message == WM_NULL) break;
        }
    }

    static std::vector<uint16_t> Window() {
        std::vector<uint16_t> pixels;
        int w = 0, h = 0;
        if (GFX_Test_ReadWindow(&pixels, &w, &h) != 0) pixels.clear();
        return pixels;
    }

    // The capture's pixels (RGB, rows top first) against the window's, expanded the same way.
    // Empty when they agree, else where the first difference lies and how many differ.
    static std::string Differences() {
        const std::vector<uint16_t> window = Window();
        unsigned char* bmp = nullptr;
        uint32_t size = 0;
        if (GFX_CaptureScreen(&bmp, &size) != 0) return "no capture";
        std::string why;
        int w = 0, h = 0;
        GFX_GetScreenSize(&w, &h);
        const size_t stride = (static_cast<size_t>(w) * 3 + 3) & ~static_cast<size_t>(3);
        const uint32_t offset = size >= 14 ? bmp[10] | bmp[11] << 8 | bmp[12] << 16 | bmp[13] << 24 : 0;
        if (window.size() != static_cast<size_t>(w) * h) {
            why = "no window picture";
        } else if (offset + stride * h > size) {
            why = "short capture";
        } else {
            size_t differ = 0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const unsigned char* c = bmp + offset + stride * (h - 1 - y) + 3 * x;   // B, G, R; bottom row first
                    const uint16_t v = window[static_cast<size_t>(y) * w + x];
                    const unsigned r5 = v >> 11, g6 = (v >> 5) & 63, b5 = v & 31;
                    const unsigned r = (r5 << 3) | (r5 >> 2), g = (g6 << 2) | (g6 >> 4), b = (b5 << 3) | (b5 >> 2);
                    if (c[2] != r || c[1] != g || c[0] != b) {
                        if (differ++ == 0) why = "first at " + std::to_string(x) + "," + std::to_string(y);
                    }
                }
            if (differ) why += ", " + std::to_string(differ) + " pixels differ";
        }
        GFX_FreeCapture(bmp);
        return why;
    }

    // The capture as a BMP file's bytes.
    static std::vector<unsigned char> Capture() {
        unsigned char* bmp = nullptr;
        uint32_t size = 0;
        if (GFX_CaptureScreen(&bmp, &size) != 0) return {};
        std::vector<unsigned char> bytes(bmp, bmp + size);
        GFX_FreeCapture(bmp);
        return bytes;
    }

    // After a step that moves the map: once the capture has left `before` and the map views
    // have drawn all they were told, the window presents the capture. Empty when it does.
    static std::string ShowsNewMap(const std::vector<unsigned char>& before) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (Capture() == before) {
            if (std::chrono::steady_clock::now() > deadline) return "the map did not change";
            Turn();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        for (uint32_t view = 1; view <= 3; ++view) IS_View_Test_WaitDrawn(view, 5000);
        return ShowsCapture();
    }

    // Turns the message loop until the window presents the capture, at most `timeout`; the
    // map engines draw on threads of their own. Empty when it came, else what differed last.
    static std::string ShowsCapture(std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        std::string why;
        for (;;) {
            Turn();
            why = Differences();
            if (why.empty() || std::chrono::steady_clock::now() > deadline) return why;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
};
