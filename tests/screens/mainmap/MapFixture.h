// The main map from a fresh card, as a driver meets it: the start-up warning accepted
// once, then the start menu (first skin) or the normal map (second), the vehicle at
// home, in the skin style of the test's parameter (0 first, 1 second). The screens
// the map opens are stand-ins unless a test says otherwise.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "Cell/Base/CellNavi.h"
#include "Cell/CellController.h"
#include "Cell/FormHost.h"
#include "Cell/Navi/Cell_FU.h"
#include "Cell/Navi/Cell_Warning.h"
#include "Lib/UILib_Status.h"
#include "tests/screens/boot/StartFixture.h"

class MapFixture : public StartFixture, public ::testing::WithParamInterface<int> {
protected:
    // A screen over the map that goes back on a click of kBackClick and opens screen n on
    // a click of kPushClick + n.
    class CoverStandIn : public CellNavi {
    public:
        int OnEvent(uint32_t id, uint32_t p1, uint32_t p2) override {
            if (id == 0x4a801 && p1 == kBackClick) return BackCell(), 0;
            if (id == 0x4a801 && p1 > kPushClick && p1 < kPushClick + 256)
                return PushCell(static_cast<int32_t>(p1 - kPushClick)), 0;
            return CellNavi::OnEvent(id, p1, p2);
        }
    };
    static constexpr uint32_t kBackClick = 0x7F00FFFF, kPushClick = 0x7F000000;

    void SetUp() override {
        StartFixture::SetUp();
        if (HasFatalFailure()) return;
        for (int32_t id : {3, 5, 6, 12, 23, 32, 42, 44, 48, 52, 53, 55, 57, 60, 85, 88})
            if (!Own(id)) UseCell(id, [] { return static_cast<Cell*>(new CoverStandIn); });
    }
    // A screen the test keeps real.
    virtual bool Own(int32_t) const { return false; }
    bool FirstSkin() const { return GetParam() == 0; }
    // Boot to the start-up warning in the test's skin, with or without the start menu after it.
    void ToWarning(bool startMenu = true) {
        const uint8_t skin = static_cast<uint8_t>(GetParam());
        Stored([skin, startMenu](UILib_Status& s) {
            s.SetSkin(skin);
            if (!startMenu) s.SetSettingByte34(1);
        });
        Start();
        ASSERT_TRUE(Reached(1));
    }
    // Boot, the warning accepted once, the map's first picture done.
    void ToMap(bool startMenu = true) {
        ToWarning(startMenu);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(Tap(WARNING_ACCEPT_ONCE));
        ASSERT_TRUE(Reached(2));
        ASSERT_TRUE(FeedGps(e2e::kHome));
        Tick(200);   // the touch lock of the first show ends with the first picture
    }
    Cell_FU& map() { return *static_cast<Cell_FU*>(Top()); }
    // A click as the form hands it on, whatever panel lies over the control.
    void Click(uint32_t id) {
        CellController::GetInstance().DispatchEvent(UIEvent(0x4a801, id, 0, UIEVENT_KIND_INPUT, -1));
        FormHost::Get()->Flush();
        Pump();
    }
    void CloseTop() { Click(kBackClick); }
    // Every form the main map shows over itself (the map's form first).
    std::string ShownMapForms() {
        static const int32_t kForms[] = {FU_FORM, FU_FUNC_FORM, 5, 8, 9, 18, 47, 48, 76, 77, 90, 94, 121, 123};
        std::string shown;
        for (int32_t f : kForms)
            if (FormShown(static_cast<uint32_t>(f))) shown += " " + std::to_string(f);
        return shown;
    }
};

#define MAP_BOTH_SKINS(fixture)                                                    \
    INSTANTIATE_TEST_SUITE_P(BothSkins, fixture, ::testing::Values(0, 1),          \
                             [](const ::testing::TestParamInfo<int>& i) {          \
                                 return i.param == 0 ? "FirstSkin" : "SecondSkin"; \
                             })
