// Map browsing opened on a map code's place, both skins: a pin stands on the map centre, the
// point the actions take, every time browsing opens, and not only the first.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Cell/Search/Cell_SrchMapCode.h"
#include "Form/Components/Form.h"
#include "Form/Components/ImageBox.h"
#include "Form/FormManager.h"
#include "Lib/UILib_View.h"
#include "platform/engines/IS_View.h"
#include "platform/vkl/VKL.h"
#include "tests/screens/harness/MapPlaces.h"
#include "tests/screens/mainmap/MapFixture.h"

class CentrePin : public MapFixture {
protected:
    bool Own(int32_t id) const override { return id == 3; }
    void Type(const char* code) {
        const char* caps = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
        for (const char* p = code; *p; ++p) ASSERT_TRUE(Tap(SMC_KEY_0 + static_cast<uint32_t>(std::strchr(caps, *p) - caps)));
    }
    // A picture of the browse screen's own form shown with its foot on the map centre.
    std::string PinOnCentre() {
        PumpUntil([] { return IS_View_Test_Moving(1) == 0 && IS_View_Test_WaitDrawn(1, 100) == 0; });
        FormHost::Get()->Flush();
        const int32_t* point = UILib_View::Instance().GetBrowsePoint();
        IS_ViewPoint centre{point[0], point[1]}, at{};
        if (IS_View_MapToScreen(1, &centre, &at) != 0) return "the centre has no place on the screen";
        Form* form = FormManager::GetInstance().GetForm(15);
        for (size_t i = 0; form && i < form->GetChildCount(); ++i) {
            UIComponent* c = form->GetChildAt(i);
            ImageBox* box = c->AsImageBox();
            if (!box || !c->IsVisible() || box->GetImage() == -1) continue;
            if (at.x >= c->GetLeft() && at.x < c->GetLeft() + c->GetWidth() && at.y >= c->GetTop() + c->GetHeight() / 2 &&
                at.y <= c->GetTop() + c->GetHeight())
                return "";
        }
        return "no pin over the centre at " + std::to_string(at.x) + "," + std::to_string(at.y);
    }
};

TEST_P(CentrePin, StandsOnTheCentreOfAMapCodesPlaceEveryTimeBrowsingOpens) {
    ToMap(false);
    // A place of the map, by the code its detail would show.
    MapDataPoi place;
    ASSERT_TRUE(FirstPoiOfTheMap(&place));
    char code[15] = {};
    ASSERT_EQ(VKL_SMI_KVT_GPSID_Encode_Location(place.position.x, place.position.y, code, sizeof code), 0);
    ASSERT_TRUE(OpenCell(24));
    Type(code);
    ASSERT_EQ(static_cast<Cell_SrchMapCode*>(Top())->GetCode(), code);
    ASSERT_TRUE(Pressable(SMC_SEARCH));
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(Tap(SMC_SEARCH));
        ASSERT_TRUE(PumpUntil([&] { return TopCell() == 3; })) << "no map browsing after the search of " << code << ", on " << TopCell() << (FormShown(18) ? ", told " + TextUtf8(0x12660000) : std::string());
        ASSERT_EQ(UILib_View::Instance().GetBrowseMode(), 7);
        EXPECT_EQ(PinOnCentre(), "") << "round " << round;
        ASSERT_TRUE(Tap(0xF00000B));   // Return, to the code
        ASSERT_EQ(TopCell(), 24);
    }
}

MAP_BOTH_SKINS(CentrePin);
