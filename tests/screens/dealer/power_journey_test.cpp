// A charging station found around the vehicle, shown on the real map browse, opened in
// detail from the point text and made the destination: the screens between the list and
// the route calculation are the program's own.
#include <cstring>
#include <filesystem>
#include <string>

#include "Cell/Base/ScreenQuery.h"
#include "Cell/Search/Cell_ListSrchPowerNearby.h"
#include "Cell/Tools/Cell_Detail_Power.h"
#include "Form/Components/UIComponent.h"
#include "Lib/UILib_Route.h"
#include "Lib/UILib_View.h"
#include "tests/screens/dealer/DealerScreens.h"

namespace {

constexpr uint32_t kInfoText = 0x61000001;   // the point text of map browse's information panel

}  // namespace

class PowerJourney : public DealerScreens {
protected:
    void SetUp() override {
        DealerScreens::SetUp();
        if (HasFatalFailure()) return;
        StandIns({2, 8, 53});
        // The QR tables of the build, for the detail's sharing code.
        std::filesystem::create_symlink(std::string(NAVI_TEST_ROOT) + "/InputData", Home() + "/InputData");
        UILib_Status::Instance().DetailMode = 8;
        ASSERT_TRUE(FeedGps(e2e::kHome));
    }
};

// The list shows the station on the map, which moves there by itself; at a street scale no
// pick-up search follows that motion, and the point text must take touches again once the
// map stands still.
TEST_P(PowerJourney, AStationAroundTheVehicleIsOpenedInDetailAndGuidedTo) {
    using N = Cell_ListSrchPowerNearby;
    using D = Cell_Detail_Power;
    size_t from = ModelEventCount();
    ASSERT_TRUE(OpenOver(7, 42));
    ASSERT_TRUE(SearchAnswered(from));
    const std::string name = Text(N::ROW_0);
    ASSERT_FALSE(name.empty());

    ASSERT_TRUE(Tap(N::ROW_0));
    ASSERT_EQ(TopCell(), 3);
    ASSERT_LT(UILib_View::Instance().GetScaleLevel(), 9);
    ASSERT_TRUE(Visible(kInfoText));
    EXPECT_EQ(Text(kInfoText), name);
    // The view's notice that its motion (the zoom to the browse scale) has stopped; then
    // the text is the station's again and takes touches.
    PostModel(334);
    Pump();
    EXPECT_EQ(Control(kInfoText)->GetState(), 2u) << "the point text still swallows touches";
    EXPECT_EQ(Text(kInfoText), name);

    ASSERT_TRUE(Tap(kInfoText));
    ASSERT_EQ(TopCell(), 49);
    EXPECT_EQ(Text(D::NAME), name);
    ASSERT_TRUE(Tap(D::DESTINATION));
    EXPECT_EQ(TopCell(), 53);
    DEPointRec dest;
    std::memset(&dest, 0, sizeof dest);
    // The route calculation the destination started may hold the course a moment.
    ASSERT_TRUE(PumpUntil([&] { return UILib_Route::Instance().GetRoutePoint(5, &dest) == 0; }));
    EXPECT_EQ(std::string(dest.name), name);
}

NAVI_BOTH_SKINS(PowerJourney);
