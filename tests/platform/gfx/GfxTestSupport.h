// Temporary program folder and storage card, and surfaces freed after each test.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/gfx/GfxInternal.h"

// Tests that need surfaces derive from this fixture and create them with Make, which remembers
// each one so that TearDown can free it. A test that destroys a surface itself must also take it
// out of surfaces_, or it is destroyed twice.
class GfxTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X characters, so this has to be a writable
        // array.
        char pattern[] = "/tmp/gfx-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        setenv("NAVI_HOME", dir_.c_str(), 1);
        setenv("NAVI_CARD", (dir_ + "/card").c_str(), 1);
        // Layout and guide layer belong to no surface, so a test that changes them would otherwise
        // alter the screen of the next one.
        GFX_SetScreenLayout(0);
        GFX_SetGuideLayer(0, 2, 0, 0);
    }
    void TearDown() override {
        for (GFX_Surface* s : surfaces_) GFX_DestroySurface(s);
        std::string command = "rm -rf '" + dir_ + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
    GFX_Surface* Make(int x, int y, int w, int h) {
        GFX_Surface* s = GFX_CreateSurface(x, y, w, h, 0);
        if (s) surfaces_.push_back(s);
        return s;
    }
    uint16_t Pixel(GFX_Surface* s, int x, int y) {
        uint16_t v = 0xDEAD;
        EXPECT_EQ(GFX_ReadPixel(s, x, y, &v), 0) << x << "," << y;
        return v;
    }
    // Fills the whole surface with one colour through the public calls.
    void Fill(GFX_Surface* s, int r, int g, int b) {
        GFX_Context* c = GFX_GetContext(s);
        int w, h;
        GFX_GetSurfaceSize(s, &w, &h, 0);
        const int16_t box[] = {0, 0, (int16_t)(w - 1), 0, (int16_t)(w - 1), (int16_t)(h - 1), 0,
                               (int16_t)(h - 1)};
        GFX_SetColor(c, r, g, b, 255);
        ASSERT_EQ(GFX_FillPolygon(c, 4, box), 0);
    }
    std::string dir_;
    std::vector<GFX_Surface*> surfaces_;
};
