// The navigation screens under test in both skins (parameter 0 "Skin1", 1 "Skin2"), with
// plain stand-ins for the screens they open.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "Cell/Base/CellNavi.h"
#include "Cell/UIString.h"
#include "Form/SkinManager/SkinManager.h"
#include "Lib/UILib_Status.h"
#include "Lib/UIText.h"
#include "tests/screens/harness/ScreenHarness.h"

class StandIn : public CellNavi {};

// The main map's stand-in: a jump to the map leaves it alone on the stack, so it also
// takes the harness's closing event (a jump to an id that makes no screen).
class MapStandIn : public CellNavi {
public:
    int OnEvent(uint32_t id, uint32_t p1, uint32_t p2) override {
        if (id == 0x2FFFF) return JumpCell(25, -1), 0;
        return CellNavi::OnEvent(id, p1, p2);
    }
};

// The keyboard's stand-in: goes back on `GO_BACK`, as the keyboard does after its input.
class KeyboardStandIn : public CellNavi {
public:
    enum : uint32_t { GO_BACK = 0x2FFF1 };
    int OnEvent(uint32_t id, uint32_t p1, uint32_t p2) override {
        if (id == GO_BACK) return BackCell(), 0;
        return CellNavi::OnEvent(id, p1, p2);
    }
};

// The skin of the program folder `home` as the boot screen chooses it.
inline bool UseSkin(const std::string& home, int skin) {
    UILib_Status::Instance().Block.Skin = static_cast<uint8_t>(skin);
    const std::string dir = home + "/Res800x480/" + (skin ? "Skin2" : "Skin1") + "/";
    return SkinManager::GetInstance().ChangeSkin((dir + "UI.rss").c_str(), (dir + "UI.fss").c_str(),
                                                 (dir + "UI.pss").c_str()) == 0;
}

inline std::string Gbk(int32_t textId) {
    UIString s;
    return UIText::GetText(s, textId).c_str();
}

// Both harnesses with the skin of the parameter and stand-ins for the screens opened.
template <class Harness>
class InBothSkins : public Harness, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        Harness::SetUp();
        ASSERT_TRUE(UseSkin(this->Home(), GetParam()));
    }
    // The keyboards of the five input modes.
    void KeyboardStandIns() {
        for (int32_t id = 12; id <= 16; ++id) this->UseCell(id, [] { return static_cast<Cell*>(new KeyboardStandIn); });
    }
    void StandIns(std::initializer_list<int32_t> ids) {
        for (int32_t id : ids) {
            if (id == 2) {
                this->UseCell(id, [] { return static_cast<Cell*>(new MapStandIn); });
            } else {
                this->UseCell(id, [] { return static_cast<Cell*>(new StandIn); });
            }
        }
    }
};

typedef InBothSkins<ScreenHarness> NaviScreens;

#define NAVI_BOTH_SKINS(suite) INSTANTIATE_TEST_SUITE_P(Skins, suite, ::testing::Values(0, 1))
