/*
 * Checks the input helpers and the start-up without a display: SDL keys and pointer positions are
 * turned into Windows-style message values, and a window handle is bound, initialised and shut
 * down in that order.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/gfx/GfxInternal.h"

TEST(GfxInput, KeysBecomeVirtualKeyCodes) {
    // SDL numbers letters by their lower-case character, so SDLK_a is 97 and must become 65. Caps
    // lock has no code here and gives -1.
    const struct {
        int key, vk;
    } cases[] = {
        {SDLK_RETURN, 13}, {SDLK_SPACE, 32}, {SDLK_PAGEUP, 33}, {SDLK_PAGEDOWN, 34},
        {SDLK_END, 35},    {SDLK_HOME, 36},  {SDLK_LEFT, 37},   {SDLK_UP, 38},
        {SDLK_RIGHT, 39},  {SDLK_DOWN, 40},  {SDLK_a, 65},      {SDLK_z, 90},
        {SDLK_KP_0, 96},   {SDLK_KP_9, 105}, {SDLK_F1, 112},    {SDLK_F12, 123},
        {SDLK_F14, 125},   {SDLK_0, 48},     {SDLK_CAPSLOCK, -1},
    };
    for (const auto& c : cases) EXPECT_EQ(gfx::VirtualKeyOf(c.key), c.vk) << c.key;
}

TEST(GfxInput, PointsPackXLowYHigh) {
    // 479 is 0x1DF and 799 is 0x31F, so the packed value is 0x01DF031F.
    EXPECT_EQ(gfx::PackPoint(799, 479), (LPARAM)((479u << 16) | 799u));
}

TEST(GfxInput, HeadlessInitialisation) {
    setenv("NAVI_HEADLESS", "1", 1);
    void* handle = GFX_BindWindow(nullptr);
    ASSERT_NE(handle, nullptr);
    // The refused null handle must not spoil the valid call after it.
    EXPECT_EQ(GFX_Initialize(nullptr), -1);
    ASSERT_EQ(GFX_Initialize(handle), 0);
    EXPECT_EQ(GFX_IsHeadless(), 1);
    int w = 0, h = 0;
    GFX_GetScreenSize(&w, &h);
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 480);
    GFX_HandlePaint(nullptr, nullptr);
    EXPECT_EQ(GFX_Shutdown(0), 0);
}
