// The main map's zoom buttons in the double map and beside the junction view lie clear of the
// road ahead of the vehicle and of the vehicle's own line across its half map, where the
// route runs on after a turn (and off to the side on a map shown north-up). The second
// style has no double map (the style switch leaves it for the single map), and beside its
// junction view the side column leaves room only for a block left of the road ahead: there
// the road ahead is checked.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Form/Components/Form.h"
#include "Form/FormManager.h"
#include "Form/ResourceManager.h"
#include "Form/Resources/SkinRecords.h"
#include "Lib/UILib_Status.h"
#include "Lib/UILib_View.h"
#include "tests/screens/mainmap/MapFixture.h"

class SplitZoom : public MapFixture {
protected:
    void TearDown() override {
        UILib_View::Instance().SetLayoutCalls(nullptr);
        MapFixture::TearDown();
    }
    void Reshow(int32_t layout) {
        UILib_Status::Instance().SetMapLayoutMode(static_cast<uint8_t>(layout));
        map().OnHide(0);
        map().OnShow(0);
        Pump();
    }
    // The zoom buttons (form 16) lying over the given screen rectangle, by index.
    std::string ZoomOver(int32_t left, int32_t top, int32_t right, int32_t bottom) {
        std::string over;
        Form* form = FormShown(16) ? FormManager::GetInstance().GetForm(16) : nullptr;
        for (size_t i = 0; form && i < form->GetChildCount(); ++i) {
            const UIComponent* c = form->GetChildAt(i);
            if (c->IsVisible() && c->GetLeft() < right && left < c->GetLeft() + c->GetWidth() && c->GetTop() < bottom &&
                top < c->GetTop() + c->GetHeight())
                over += " " + std::to_string(i);
        }
        return over;
    }
    // In the vehicle's map (parameter record `mapRecord`, the vehicle in its middle 65 %
    // down, a 48 px mark): the road ahead, the 120 px above it, and the vehicle's line.
    void CheckClear(int32_t mapRecord, bool line, const std::string& where) {
        const RssParam* r = ResourceManager::GetInstance().ParamRecordAt(mapRecord);
        ASSERT_NE(r, nullptr);
        int16_t rect[4] = {};
        std::memcpy(rect, reinterpret_cast<const uint8_t*>(r) + 4, sizeof rect);
        const int32_t vx = rect[0] + rect[2] / 2, vy = rect[1] + rect[3] * 65 / 100;
        ASSERT_TRUE(FormShown(16)) << where;
        EXPECT_EQ(ZoomOver(vx - 24, vy - 120, vx + 24, vy + 24), "") << where << ": the road ahead";
        if (line) EXPECT_EQ(ZoomOver(rect[0], vy - 24, rect[0] + rect[2], vy + 24), "") << where << ": the vehicle's line";
        // Within the vehicle's map.
        Form* form = FormManager::GetInstance().GetForm(16);
        EXPECT_GE(form->GetLeft(), rect[0]) << where;
        EXPECT_LE(form->GetLeft() + form->GetWidth(), rect[0] + rect[2]) << where;
    }
};

TEST_P(SplitZoom, TheZoomButtonsLieClearOfTheRoadAheadAndTheVehiclesLine) {
    ToMap(false);
    if (FirstSkin()) {
        Reshow(1);
        map().GoNormalMap();
        Pump();
        CheckClear(2, true, "the double map without a route");
    }
    ASSERT_TRUE(GuideTrip());
    if (FirstSkin()) {
        Reshow(1);
        map().GoNormalMap();
        Pump();
        CheckClear(2, true, "the double map");
    }
    Reshow(0);
    static ViewLayoutCalls calls = ViewLayoutCalls_Service();
    calls.ShowGuideView = [] { return 0; };
    UILib_View::Instance().SetLayoutCalls(&calls);
    PostUI(0x3015B);
    Pump();
    ASSERT_TRUE(map().IsInGuideView());
    map().GoNormalMap();
    Pump();
    CheckClear(4, FirstSkin(), "beside the junction view");
}

MAP_BOTH_SKINS(SplitZoom);
