// The main map as the driver reaches it: the program started on the real engines, the
// start-up warning accepted once, the normal map at once (no start menu), the vehicle at
// home, in the skin style of the test's parameter (0 first, 1 second). The
// screens the map opens are stand-ins.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "Cell/Base/CellNavi.h"
#include "Cell/CellController.h"
#include "Cell/FormHost.h"
#include "Cell/Navi/Cell_FU.h"
#include "Cell/Navi/Cell_Warning.h"
#include "Form/Components/MultiTextButton.h"
#include "Lib/UILib_Status.h"
#include "Lib/UIText.h"
#include "tests/screens/boot/StartFixture.h"

class MainMapFixture : public StartFixture, public ::testing::WithParamInterface<int> {
protected:
    class CoverStandIn : public CellNavi {};

    void SetUp() override {
        StartFixture::SetUp();
        if (HasFatalFailure()) return;
        for (int32_t id : {12, 23, 32, 48, 53, 55, 57, 60, 85})
            UseCell(id, [] { return static_cast<Cell*>(new CoverStandIn); });
        if (config_) Configure(config_);
        const uint8_t skin = static_cast<uint8_t>(GetParam());
        Stored([skin](UILib_Status& s) {
            s.SetSkin(skin);
            s.SetSettingByte34(1);
        });
        Start();
        ASSERT_TRUE(Reached(1));
        ASSERT_TRUE(Tap(WARNING_ACCEPT_ONCE));
        ASSERT_TRUE(Reached(2));
        // Only now does the positioning engine run: a fix fed before the start is lost, and
        // the vehicle would stand where no route from it reaches the trips' places.
        ASSERT_TRUE(FeedGps(e2e::kHome));
    }
    bool FirstSkin() const { return GetParam() == 0; }
    Cell_FU& map() { return *static_cast<Cell_FU*>(Top()); }
    // A click as the form hands it on, whatever panel lies over the control.
    void Click(uint32_t id) {
        CellController::GetInstance().DispatchEvent(UIEvent(0x4a801, id, 0, UIEVENT_KIND_INPUT, -1));
        FormHost::Get()->Flush();
        Pump();
    }
    MultiTextButton* Multi(uint32_t id) { return Control(id)->AsMultiTextButton(); }
    static std::string TextOf(int32_t id) {
        UIString t;
        return UIText::GetText(t, id).c_str();
    }

    const char* config_ = nullptr;   // navi.ini lines written before the start
};

#define NAVI_BOTH_SKINS(fixture)                                             \
    INSTANTIATE_TEST_SUITE_P(BothSkins, fixture, ::testing::Values(0, 1),    \
                             [](const ::testing::TestParamInfo<int>& i) {    \
                                 return i.param == 0 ? "FirstSkin" : "SecondSkin"; \
                             })
