// The 3D demonstration through taps, on the booted service layer, in both skins: a preset
// route calculated and driven by the simulator, the building list and the 3D view.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "Cell/Base/CellFW.h"
#include "Cell/Navi/Cell_3DCityList.h"
#include "Cell/Navi/Demo3DData.h"
#include "Lib/UILib_Common.h"
#include "Lib/UILib_Route.h"
#include "Lib/UILib_Status.h"
#include "Lib/UILib_View.h"
#include "platform/vkl/VKL.h"
#include "tests/screens/harness/JourneyHarness.h"
#include "tests/screens/navi/NaviScreens.h"

class Demo3D : public InBothSkins<JourneyHarness> {
protected:
    void SetUp() override {
        InBothSkins<JourneyHarness>::SetUp();
        StandIns({2});
        // What the boot's completion does: the three map views on their surfaces.
        ASSERT_EQ(UILib_View::Instance().CreateViews(), 0);
    }
    void Configure(const char* lines) {
        std::ofstream(Home() + "/navi.ini") << "[COMMON]\n" << lines;
        VKL_Config_Reload();
    }
};

NAVI_BOTH_SKINS(Demo3D);

TEST_P(Demo3D, APresetRouteIsCalculatedAndDrivenOnTheMainMap) {
    ASSERT_TRUE(Booted());
    ASSERT_TRUE(OpenCell(69));
    EXPECT_EQ(Text(0x64000002), Gbk(130));
    EXPECT_EQ(Text(0x64000003), Gbk(135));
    EXPECT_FALSE(Pressable(0x64000004));   // no building item without the setting
    ASSERT_TRUE(Tap(0x64000003));
    ASSERT_EQ(TopCell(), 72);
    for (uint32_t i = 0; i < 6; ++i) {
        EXPECT_EQ(Text(0x65000003 + i), Demo3DRoutes()[i].city) << i;
        EXPECT_TRUE(Pressable(0x65000003 + i)) << i;
    }
    EXPECT_FALSE(Pressable(0x65000009));
    EXPECT_FALSE(Pressable(0x6500000A));

    const size_t from = ModelEventCount();
    ASSERT_TRUE(Tap(0x65000003));   // Beijing
    // The wait notice, unless the result came within the tap already.
    EXPECT_TRUE(CellFW::GetMessageTextId(1) == 105u || TopCell() == 2);
    ASSERT_GE(WaitModel(258, from), 0);
    ASSERT_TRUE(PumpUntil([&] { return TopCell() == 2; }));
    UILib_Route& route = UILib_Route::Instance();
    EXPECT_TRUE(route.IsGuiding());
    EXPECT_EQ(UILib_Status::Instance().FuStartFlag, 1);
    EXPECT_EQ(CellFW::GetMessageTextId(1), 0u);
    e2e::Spot before = {0, 0}, after = {0, 0};
    ASSERT_TRUE(Position(&before));
    ASSERT_TRUE(Drive(50));
    ASSERT_TRUE(Position(&after));
    EXPECT_TRUE(before.x != after.x || before.y != after.y) << "the simulator drives";
}

TEST_P(Demo3D, WhileGuidingBothItemsAreDisabled) {
    Configure("SET_3DBUILDING=0\nSET_3DBUILDING_DEF=1\n");
    ASSERT_TRUE(GuideTrip());
    ASSERT_TRUE(OpenCell(69));
    EXPECT_EQ(Text(0x64000004), Gbk(137));
    EXPECT_FALSE(Pressable(0x64000003));
    EXPECT_FALSE(Pressable(0x64000004));
}

TEST_P(Demo3D, ALandmarkOfTheChosenCityOpensIn3DAndTurnsInSteps) {
    Configure("SET_3DBUILDING_DEF=1\n");
    ASSERT_TRUE(OpenCell(69));
    ASSERT_TRUE(Pressable(0x64000004));
    ASSERT_TRUE(Tap(0x64000004));
    ASSERT_EQ(TopCell(), 70);
    EXPECT_EQ(Text(0x5C000003), Demo3DCities()[0].name);
    EXPECT_EQ(Text(0x5C000009), Gbk(138));
    ASSERT_TRUE(Tap(0x5C000003));
    ASSERT_TRUE(FormShown(75));
    ASSERT_TRUE(Tap(0x4B000004));   // the fifth city
    EXPECT_FALSE(FormShown(75));
    EXPECT_EQ(Text(0x5C000003), Demo3DCities()[4].name);
    EXPECT_EQ(static_cast<Cell_3DCityList*>(Top())->GetCity(), 4);

    ASSERT_TRUE(Tap(0x5C000008));   // its fifth landmark
    ASSERT_EQ(TopCell(), 71);
    UILib_View& view = UILib_View::Instance();
    // The level (6) reaches the view service, which refuses the near levels on the
    // generated map there; the facade keeps only what the view took.
    EXPECT_EQ(Demo3DCities()[4].landmarks[4].scaleLevel, 6);
    EXPECT_EQ(view.GetDisplayModeOf(8), 3);
    EXPECT_EQ(view.GetBrowsePoint()[0], 1107824512);
    EXPECT_EQ(Text(0x5D000000), Demo3DCities()[4].landmarks[4].name);

    ASSERT_EQ(view.GetRotation(0), 0);
    ASSERT_TRUE(Tap(0x5D000001));
    EXPECT_EQ(static_cast<uint16_t>(view.GetRotation(0)), 0xF000);
    ASSERT_TRUE(Tap(0x5D000002));
    for (int k = 0; k < 4; ++k) ASSERT_TRUE(Tap(0x5D000002));
    EXPECT_EQ(static_cast<uint16_t>(view.GetRotation(0)), 0x4000);
    ASSERT_TRUE(Tap(0x5D000003));
    EXPECT_EQ(TopCell(), 70);
    EXPECT_EQ(static_cast<Cell_3DCityList*>(Top())->GetCity(), 4);
}
