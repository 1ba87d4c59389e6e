// The map-view engine started headless on the generated search map, with one surface
// attached to one view: what the engine's drawing tests start from.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/engines/IS_View.h"
#include "platform/gfx/GFX.h"
#include "tests/platform/search/SearchTestMap.h"

class ViewEngineOnMap : public ::testing::Test {
protected:
    void StartEngine(int32_t view, int w, int h) {
        setenv("NAVI_HEADLESS", "1", 1);
        ASSERT_TRUE(map_.ok()) << map_.error();
        ASSERT_EQ(IS_View_Initialize(1, nullptr), 0);
        ASSERT_EQ(IS_View_Start(), 0);
        surface_ = GFX_CreateSurface(0, 0, w, h, 0);
        ASSERT_NE(surface_, nullptr);
        ASSERT_EQ(IS_View_AttachSurface(view, surface_), 0);
    }
    void StopEngine() {
        IS_View_Stop();
        IS_View_Uninitialize();
        GFX_DestroySurface(surface_);
    }

    SearchTestMap map_;
    GFX_Surface* surface_ = nullptr;
};
