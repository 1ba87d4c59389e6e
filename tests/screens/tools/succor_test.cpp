// The traffic succor page: the numbers, the vehicle's place and its QR text, and the
// nearby and dealer searches it starts, in both skins.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "Cell/Base/ScreenQuery.h"
#include "Cell/Base/SharingCode.h"
#include "Cell/Tools/Cell_SuccorTraffic.h"
#include "Form/Components/UIComponent.h"
#include "Lib/QrEncoder.h"
#include "Lib/UILib_Common.h"
#include "Lib/UILib_Route.h"
#include "Lib/UILib_Status.h"
#include "Lib/UILib_View.h"
#include "Lib/UIListItem.h"
#include "Source/TGProxy/MMProxy/RMProxy.h"
#include "tests/screens/boot/StartFixture.h"
#include "tests/screens/harness/ScreenQr.h"
#include "tests/screens/navi/NaviScreens.h"

namespace {
// Drives the traffic succor page, cell 83 on form 110, and checks its texts, its QR picture and
// the searches its buttons start. The first fixture runs the page over replaced target cells and
// compares it with the vehicle's position as the route library gives it. The second starts the
// whole program, feeds a GPS fix and looks at the wording and layout of the place. Both share the
// UILib singletons: opening the page sets the succor origin, closing it clears it, and the browse
// point decides the search centre. In the ids below the top byte 0x6e is the form, 110, and the
// rest is the control.
constexpr uint32_t kMapCode = 0x6e000001, kPlace = 0x6e000002, kSpeedway = 0x6e000008, kFire = 0x6e000009,
                   kFirstAid = 0x6e00000a, kAlarm = 0x6e00000b, kLocatedAt = 0x6e00000c, kPolice = 0x6e00000f, kHospital = 0x6e000010,
                   kDealers = 0x6e000011, kRepair = 0x6e000012;

CurrentRoadInfo Vehicle() {
    CurrentRoadInfo road;
    // Cleared first, so a field the call leaves alone reads as 0 and not as whatever was on the
    // stack.
    std::memset(&road, 0, sizeof road);
    UILib_Route::Instance().GetCurrentRoadInfo(&road);
    return road;
}
}  // namespace

class Succor : public NaviScreens {
protected:
    // The dealer count is kept in dealers_ and put back in TearDown, since a test here overwrites
    // it. The browse point and centre are cleared because a point left by another test would take
    // the vehicle's place as the search centre.
    void SetUp() override {
        NaviScreens::SetUp();
        StandIns({2, 29, 37});
        // The QR tables of the program folder.
        const std::string input = Home() + "/InputData";
        // Linked once: a link or folder already at the name is kept, as creating it again would
        // throw.
        if (!std::filesystem::exists(input)) std::filesystem::create_directory_symlink(NAVI_TEST_ROOT "/InputData", input);
        UILib_Common& common = UILib_Common::Instance();
        dealers_ = common.DealerMenuCount;
        common.TrafficSuccor = 0;
        UILib_View::Instance().SetBrowsePoint(UIListItem());
        UILib_View::Instance().SetNearbyCentre(0, 0);
    }
    // Screens are closed first because the page changes the succor origin as it closes; the resets
    // after it then have the last word.
    void TearDown() override {
        CloseScreens();
        UILib_Common& common = UILib_Common::Instance();
        common.DealerMenuCount = dealers_;
        common.TrafficSuccor = 0;
        common.NearbySource = 0;
        UILib_View::Instance().SetBrowsePoint(UIListItem());
        UILib_View::Instance().SetNearbyCentre(0, 0);
        NaviScreens::TearDown();
    }
    int32_t dealers_ = 0;
};

NAVI_BOTH_SKINS(Succor);

TEST_P(Succor, TheNumbersFollowTheirLabelsAndThePlaceIsEncodedWithItsMapCode) {
    ASSERT_TRUE(OpenCell(83));
    ASSERT_TRUE(FormShown(110));
    EXPECT_EQ(TextUtf8(kAlarm), "交通报警 : 122");
    EXPECT_EQ(Text(kFirstAid), Gbk(724) + "120");
    EXPECT_EQ(Text(kFire), Gbk(725) + "119");
    EXPECT_EQ(Text(kSpeedway), Gbk(727) + "96969");
    auto* screen = static_cast<Cell_SuccorTraffic*>(Top());
    const std::string place = screen->GetPlaceText().c_str();
    EXPECT_EQ(Text(kPlace), place);
    EXPECT_EQ(place.substr(place.size() - Gbk(729).size()), Gbk(729));   // " 附近 " ends it
    const CurrentRoadInfo road = Vehicle();
    const VKL_MapPos at = {road.x, road.y};
    UIString code;
    // The expected map code is worked out here from the vehicle's own position, so the test holds
    // wherever the vehicle stands.
    UILib_Common::Instance().EncodeLocationCode(code, &at);
    EXPECT_EQ(Text(kMapCode), Gbk(730) + code.c_str());
    // The label on screen is in GBK while the QR text is UTF-8, so the place is converted before
    // comparing. The page joins its lines with \n\r, in that order.
    EXPECT_EQ(screen->GetQrText(), "当前位于:\n\r" + ScreenQuery_Utf8(place) + "\n\r图码:" + code.c_str());
    EXPECT_TRUE(screen->HasQr());
    // Off the screen as a phone reads it.
    ASSERT_TRUE(Capture(Home() + "/succor.png"));
    UIComponent* qr = Control(0x6e000000);
    ASSERT_NE(qr, nullptr);
    EXPECT_EQ(ScreenQr_Read(qr->GetLeft(), qr->GetTop(), qr->GetWidth(), qr->GetHeight()), screen->GetQrText());
    // Four modules is the quiet zone the QR standard asks for around a symbol; with less, a reader
    // may not find it.
    EXPECT_GE(ScreenQr_QuietModules(qr->GetLeft(), qr->GetTop(), qr->GetWidth(), qr->GetHeight(), 37), 4);
    EXPECT_EQ(UILib_Common::Instance().TrafficSuccor, 1);
    EXPECT_EQ(UILib_Common::Instance().NearbySource, 1);
    CloseScreens();
    EXPECT_EQ(UILib_Common::Instance().TrafficSuccor, 0);
}

// However long the place, the code keeps its labels and the map code whole; the place gives
// way a character at a time, within what the code holds.
TEST_P(Succor, ALongPlaceGivesWayToTheMapCode) {
    // A character is 2 bytes in GBK and 3 in UTF-8. The labels and map code take 15 + 20 = 35
    // bytes, so the uncut texts would be 65, 113, 125 and 155 bytes long.
    for (int n : {10, 26, 30, 40}) {
        std::string place;
        for (int i = 0; i < n; ++i) place += "\xb1\xb1";   // 北
        const std::string text = SharingCode::LocationText(UIString(place.c_str()), UIString("123-456-789"));
        EXPECT_LE(text.size(), static_cast<size_t>(SharingCode::PLACE_CAPACITY)) << n;
        const std::string head = "当前位于:\n\r", tail = "\n\r图码:123-456-789";
        // Stops here if the text is too short, as the unsigned subtractions below would wrap
        // round.
        ASSERT_GE(text.size(), head.size() + tail.size()) << n;
        EXPECT_EQ(text.compare(0, head.size(), head), 0) << n;
        EXPECT_EQ(text.compare(text.size() - tail.size(), tail.size(), tail), 0) << n;
        const std::string kept = text.substr(head.size(), text.size() - head.size() - tail.size());
        const std::string whole = ScreenQuery_Utf8(place);
        EXPECT_EQ(whole.compare(0, kept.size(), kept), 0) << n;
        // The place is made of 3-byte characters alone, so a remainder would mean one was cut in
        // the middle.
        EXPECT_EQ(kept.size() % 3, 0u) << "whole characters";
        // Either nothing was dropped, or one more character of 3 bytes would pass the capacity.
        // This keeps the shortening from cutting more than it must.
        EXPECT_TRUE(kept == whole || text.size() + 3 > static_cast<size_t>(SharingCode::PLACE_CAPACITY)) << n;
        int32_t w = 0, h = 0;
        uint8_t* pixels = SharingCode::Picture(text, SharingCode::PLACE_VERSION, &w, &h);
        ASSERT_NE(pixels, nullptr) << n;
        // The caller owns the pixels and gives them back through the encoder.
        QrEncoder::Instance().FreePixels(pixels);
    }
}

TEST_P(Succor, TheNearbyButtonsSearchTheirCategoryAroundTheVehicleOrTheBrowsePoint) {
    const struct {
        uint32_t button;
        uint16_t code;
        const char* name;
    } cases[] = {{kPolice, 0x1201, "\xb9\xab\xb0\xb2\xbb\xfa\xb9\xd8"},                    // 公安机关
                 {kHospital, 0xF005, "\xd2\xbd\xd4\xba\xd2\xa9\xb7\xbf"},                  // 医院药房
                 {kRepair, 0xF002, "\xc6\xfb\xb3\xb5\xd7\xdb\xba\xcf\xb7\xfe\xce\xf1"}}; // 汽车综合服务
    // Read once and compared after every tap, which relies on the vehicle standing still during
    // the test. SetUp has cleared the browse point, so the vehicle is the centre in this loop.
    const CurrentRoadInfo road = Vehicle();
    for (const auto& c : cases) {
        ASSERT_TRUE(OpenCell(83));
        ASSERT_TRUE(Tap(c.button));
        EXPECT_EQ(TopCell(), 29);
        UILib_Common& common = UILib_Common::Instance();
        EXPECT_EQ(common.SearchCategory, c.code);
        EXPECT_EQ(std::string(common.GetNearbyCategoryName().c_str()), c.name);
        EXPECT_EQ(UILib_View::Instance().GetNearbyCentre()[0], road.x);
        EXPECT_EQ(UILib_View::Instance().GetNearbyCentre()[1], road.y);
        EXPECT_EQ(common.TrafficSuccor, 1);   // the keyword search comes back over this page
    }
    // A remembered point with both coordinates is the centre; one with a zero is not.
    UIListItem point;
    point.x = point.x2 = 420000000;
    point.y = point.y2 = 140000000;
    UILib_View::Instance().SetBrowsePoint(point);
    ASSERT_TRUE(OpenCell(83));
    ASSERT_TRUE(Tap(kHospital));
    EXPECT_EQ(UILib_View::Instance().GetNearbyCentre()[0], 420000000);
    EXPECT_EQ(UILib_View::Instance().GetNearbyCentre()[1], 140000000);
    // Only y is cleared: x, x2 and y2 keep their values, yet the whole point is dropped and the
    // centre's x is the vehicle's again, not 420000000.
    point.y = 0;
    UILib_View::Instance().SetBrowsePoint(point);
    ASSERT_TRUE(OpenCell(83));
    ASSERT_TRUE(Tap(kHospital));
    EXPECT_EQ(UILib_View::Instance().GetNearbyCentre()[0], road.x);
}

TEST_P(Succor, TheDealerButtonNeedsDealerDataAndLeavesTheSuccorOrigin) {
    UILib_Common& common = UILib_Common::Instance();
    common.DealerMenuCount = 0;
    ASSERT_TRUE(OpenCell(83));
    EXPECT_FALSE(Pressable(kDealers));
    common.DealerMenuCount = 3;
    // The page is opened again after the count changes, so the button is judged on a page built
    // with the new count.
    ASSERT_TRUE(OpenCell(83));
    ASSERT_TRUE(Pressable(kDealers));
    ASSERT_TRUE(Tap(kDealers));
    EXPECT_EQ(TopCell(), 37);
    EXPECT_EQ(UILib_Status::Instance().SearchMode, 16);
    // Unlike the nearby buttons, which leave the origin at 1, the dealer search ends with it at 0.
    EXPECT_EQ(common.TrafficSuccor, 0);
}

// On the program started over the map, with the vehicle in Beijing: the place text as the
// driver reads it.
class SuccorOnTheMap : public StartFixture, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        StartFixture::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone, so without this
        // check the rest would run on a half-started program.
        if (HasFatalFailure()) return;
        // Cells 29 and 37, which the page's search buttons lead to, are replaced by plain CellNavi
        // objects before the program starts.
        for (int32_t id : {29, 37}) UseCell(id, [] { return static_cast<Cell*>(new CellNavi); });
        const std::string input = Home() + "/InputData";
        if (!std::filesystem::exists(input)) std::filesystem::create_directory_symlink(NAVI_TEST_ROOT "/InputData", input);
        const uint8_t skin = static_cast<uint8_t>(GetParam());
        // The skin and the accepted warning are set before Start, so that the program comes up
        // with them; the wait below then expects the map, cell 2.
        Stored([skin](UILib_Status& s) {
            s.SetSkin(skin);
            s.SetWarningAccepted(1);
        });
        Start();
        ASSERT_TRUE(PumpUntil([&] { return TopCell() == 2; }, std::chrono::seconds(15), 100));
        // Inside Beijing's districts on the small map; the started program has the vehicle
        // where the fix puts it.
        ASSERT_TRUE(FeedGps({1072470000, 367790000}));
    }
    void TearDown() override {
        // Closed before the two resets, for the page writes the succor origin as it goes.
        CloseScreens();
        UILib_Common::Instance().TrafficSuccor = 0;
        UILib_Common::Instance().NearbySource = 0;
        StartFixture::TearDown();
    }
};

NAVI_BOTH_SKINS(SuccorOnTheMap);

// Beijing is a municipality, whose city bears the province's name: named once. The place
// follows its caption and wraps within its own lines, clear of the map code under it.
TEST_P(SuccorOnTheMap, ThePlaceNamesTheCityOnceAndStandsWholeAboveTheMapCode) {
    ASSERT_TRUE(OpenCell(83));
    ASSERT_TRUE(FormShown(110));
    const std::string place = Text(kPlace);
    const std::string city = "\xb1\xb1\xbe\xa9\xca\xd0";   // 北京市
    ASSERT_EQ(place.compare(0, city.size(), city), 0) << ScreenQuery_Utf8(place);
    // The search starts at byte 6, just past the three GBK characters of the first name, so a hit
    // would be a second one.
    EXPECT_EQ(place.find(city, city.size()), std::string::npos) << ScreenQuery_Utf8(place);
    // Longer than the city name and the closing text 729 together, so something must stand between
    // them.
    EXPECT_GT(place.size(), city.size() + Gbk(729).size()) << "a district and a road follow";
    EXPECT_TRUE(ShownWhole(kPlace)) << ScreenQuery_Utf8(DrawnText(kPlace));
    UIComponent* caption = Control(kLocatedAt);
    UIComponent* placeLabel = Control(kPlace);
    UIComponent* codeLabel = Control(kMapCode);
    // The pointers are checked before the layout lines below use them.
    ASSERT_TRUE(caption && placeLabel && codeLabel);
    EXPECT_EQ(placeLabel->GetTop(), caption->GetTop()) << "the place follows its caption on its line";
    // The caption's left edge plus its width is its right edge; a place starting before that would
    // overlap it.
    EXPECT_GE(placeLabel->GetLeft(), caption->GetLeft() + caption->GetWidth());
    EXPECT_TRUE(ShownWhole(kLocatedAt));
    // The bottom of the place label may touch the top of the map code but not pass it, however
    // many lines the place wraps to.
    EXPECT_LE(placeLabel->GetTop() + placeLabel->GetHeight(), codeLabel->GetTop());
    ASSERT_TRUE(Capture(Home() + "/succor-place.png"));
}
