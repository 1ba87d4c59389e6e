// The route screens on the whole system, in both skins: the service layer booted on
// the real engines over the small generated map, a trip from home to the office
// calculated or guided first, and the screen opened over a stand-in base. Screens
// the route screens lead to stand in as plain navigation screens.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Cell/Base/CellNavi.h"
#include "Cell/CellController.h"
#include "Cell/FormHost.h"
#include "Form/Components/Button.h"
#include "Form/Components/MultiTextButton.h"
#include "Form/SkinManager/SkinManager.h"
#include "Lib/UILib_Route.h"
#include "Lib/UILib_Status.h"
#include "Lib/UIText.h"
#include "Source/Proxy/UserGuide.h"
#include "tests/screens/harness/JourneyHarness.h"

namespace routescreens {

class StandIn : public CellNavi {};

inline std::string TextOf(int32_t id) {
    UIString t;
    return UIText::GetText(t, id).c_str();
}

// The road list of the guided course as the service gives it.
inline std::vector<RGP_RoadListRow> ServiceRoads() {
    std::vector<RGP_RoadListRow> rows(64);
    uint32_t got = 0;
    if (PIF_GetRoadListPage(0, 0, static_cast<uint32_t>(rows.size()), &got, 0, rows.data()) != 0) got = 0;
    rows.resize(got);
    return rows;
}

inline std::vector<std::string> Names(const std::vector<RGP_RoadListRow>& roads) {
    std::vector<std::string> names;
    for (const RGP_RoadListRow& r : roads) names.push_back(r.name);
    return names;
}

// Parameter: the skin style (0 first, 1 second).
class RouteScreens : public JourneyHarness, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        JourneyHarness::SetUp();
        if (HasFatalFailure()) return;
        for (int32_t id : standIns_) UseCell(id, [] { return static_cast<Cell*>(new StandIn); });
        if (GetParam() == 1) {
            const std::string skin = Home() + "/Res800x480/Skin2/";
            const std::string rss = skin + "UI.rss", fss = skin + "UI.fss", pss = skin + "UI.pss";
            ASSERT_EQ(SkinManager::GetInstance().ChangeSkin(rss.c_str(), fss.c_str(), pss.c_str()), 0);
        }
        UILib_Status::Instance().Block.Skin = static_cast<uint8_t>(GetParam());
        ASSERT_TRUE(FeedGps(e2e::kHome));
        // The window's touch filter remembers the last test's pen; one touch on nothing
        // makes sure the first tap of this one is taken.
        TapAt(799, 479);
    }
    UILib_Route& Route() { return UILib_Route::Instance(); }
    MultiTextButton* Multi(uint32_t id) {
        UIComponent* c = Control(id);
        return c ? c->AsMultiTextButton() : nullptr;
    }
    std::string Text1(uint32_t id) { return Multi(id)->GetText1().c_str(); }
    std::string Text2(uint32_t id) { return Multi(id)->GetText2().c_str(); }
    int32_t Icon(uint32_t id) { return Control(id)->AsButton()->GetIcon(); }
    // A click as the form hands it on.
    void Click(uint32_t id) {
        CellController::GetInstance().DispatchEvent(UIEvent(0x4a801, id, 0, UIEVENT_KIND_INPUT, -1));
        FormHost::Get()->Flush();
        Pump();
    }
    // The calculation the screen started, its result handed to the screens, and the
    // first alternative guided.
    bool GuideResult(size_t from) {
        if (WaitModel(ME_SF_CALC_RESULT, from) < 0) return false;
        if (!PumpUntil([&] { return Route().GetDestCalcStatus() == 2; })) return false;
        const bool guided = Route().SelectMultiRoute(0) == 0 && Route().SelectCourseID(0, 1) == 0 &&
                            Route().StartGuide(0) == 0 && Route().IsGuiding();
        Pump();
        return guided;
    }

    std::vector<int32_t> standIns_{2, 3, 53, 58};
};

inline std::string SkinName(const ::testing::TestParamInfo<int>& info) { return info.param ? "Skin2" : "Skin1"; }

}  // namespace routescreens
