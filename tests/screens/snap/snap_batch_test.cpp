// The diagnostics batches on the booted system, on a stand-in of the map browse screen
// that starts them from its show step as the map browse screen does, and of the
// route-calculation screen that saves each route's picture: the batch map export from
// the navigation base's control (images of every zoom step), the route-snapshot batch
// as the diagnostics screen starts it, and their failures.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "Cell/Base/Cell_ViewBase.h"
#include "Cell/Navi/MapBrowse_Snap.h"
#include "Cell/CellController.h"
#include "Cell/FormHost.h"
#include "Cell/UIFW.h"
#include "Lib/GpsLog.h"
#include "Lib/UILib_Common.h"
#include "Lib/UILib_Route.h"
#include "Lib/UILib_Status.h"
#include "Lib/UILib_View.h"
#include "Source/Proxy/TravelPlan_Result.h"
#include "tests/screens/harness/JourneyHarness.h"
#include "platform/engines/IS_View.h"
#include "platform/engines/RC.h"
#include "platform/gfx/GFX.h"

namespace fs = std::filesystem;

namespace {

std::vector<uint32_t> g_sleeps;
// The export's waits are there for the map view to draw what it was told: the recorded
// ones wait for that, never longer than asked.
void RecordSleep(uint32_t ms) {
    g_sleeps.push_back(ms);
    IS_View_Test_WaitDrawn(1, ms);
}

// Map browsing as far as the batches need it.
class BrowseStandIn : public Cell_ViewBase {
public:
    int OnCreate(int32_t) override { return AttachForm(15); }
    int OnShow(int32_t) override {
        UILib_View::Instance().ChangeViewMode(1);
        UILib_View::Instance().SetCurrentView(0);
        ShowForm(15, 301, 0);
        ShowZoomPanel(0);
        // The export's start asks for scale level 2 through the auxiliary view state.
        if (GpsLog::Instance().ExportMode) UILib_View::Instance().SetScaleLevel(2);
        if (GpsLog::Instance().ExportMode) MapBrowse_ExportSnapFiles(*this);
        if (UILib_Status::Instance().RouteCalcFlag) MapBrowse_RunRouteSnapLine(*this);
        return 0;
    }
    int OnHide(int32_t) override {
        CloseZoomPanel();
        HideForm(15, 0);
        return 0;
    }
    int OnDestroy(int32_t) override { return DetachForm(); }
    int OnEvent(uint32_t id, uint32_t p1, uint32_t p2) override {
        if (id == ROUTE_SNAP_EVENT) return PushCell(53), 0;
        return Cell_ViewBase::OnEvent(id, p1, p2);
    }
};

// The route calculation in the batch mode: the picture a second after the show.
class RouteCalcStandIn : public Cell_ViewBase {
public:
    int OnCreate(int32_t) override { return AttachForm(6); }
    int OnShow(int32_t) override {
        ShowForm(6, 301, 0);
        if (UILib_Status::Instance().RouteCalcFlag) SetTimer(0x1002a, 1000, 1, 2);
        return 0;
    }
    int OnHide(int32_t) override { return HideForm(6, 0), 0; }
    int OnDestroy(int32_t) override { return DetachForm(); }
    int OnEvent(uint32_t id, uint32_t p1, uint32_t p2) override {
        if (id == 0x1002a) {
            // The picture once the engine has answered.
            if (UILib_Route::Instance().GetDestCalcStatus() != 2 && ++polls_ < 1200) return SetTimer(0x1002a, 100, 1, 2), 0;
            const bool calculated = UILib_Route::Instance().GetCalcState(ROUTE_DEST_SLOT) == 1;
            if (MapBrowse_SaveRouteSnapImage(calculated) == 0) JumpCell(3, -1);
            return 0;
        }
        return Cell_ViewBase::OnEvent(id, p1, p2);
    }

private:
    int polls_ = 0;
};

constexpr uint32_t kStartRouteSnaps = 0x7FFF0001;   // the diagnostics screen's start, in the test

class Plain : public CellNavi {
public:
    void ShowHotSpots() { ShowForm(46, 311, 0); }
    int OnEvent(uint32_t id, uint32_t p1, uint32_t p2) override {
        if (id == kStartRouteSnaps) return JumpCell(3, 2), 0;
        return CellNavi::OnEvent(id, p1, p2);
    }
};

bool IsBmp(const fs::path& file, std::string* bytes) {
    std::ifstream in(file, std::ios::binary);
    bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return bytes->size() > 54 && bytes->compare(0, 2, "BM") == 0;
}

std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    if (fs::exists(folder))
        for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The map code of a place as the diagnostics list writes it: "AAA-AAA-AAA".
std::string CodeOf(e2e::Spot at) {
    UIString plain;
    const VKL_MapPos pos = {at.x, at.y};
    if (UILib_Common::Instance().EncodeLocationCode(plain, &pos) != 0) return std::string();
    const std::string c = plain.c_str();
    return c.size() == 9 ? c.substr(0, 3) + "-" + c.substr(3, 3) + "-" + c.substr(6, 3) : c;
}

}  // namespace

// Parameter: the skin style (0 first, 1 second).
class SnapBatch : public JourneyHarness, public ::testing::WithParamInterface<int> {
protected:
    SnapBatch() { bootOnSetUp_ = false; }
    void SetUp() override {
        JourneyHarness::SetUp();
        if (HasFatalFailure()) return;
        fs::copy_file(NAVI_TEST_ROOT "/Data/Item2.dat", Home() + "/Data/Item2.dat");
        Boot();
        UILib_Status::Instance().SetSkin(static_cast<uint8_t>(GetParam()));
        Cell_ViewBase::ForgetPanels();
        ASSERT_EQ(UILib_View::Instance().CreateViews(), 0);
        UIFW_SetTouchLock(0);   // a zoom step of an earlier export locks the touch
        g_sleeps.clear();
        MapBrowse_SetSnapSleep(RecordSleep);
        GpsLog::Instance().ExportMode = 0;
        UILib_Status::Instance().RouteCalcFlag = 0;
        UseCell(60, [] { return static_cast<Cell*>(new Plain); });
        UseCell(2, [] { return static_cast<Cell*>(new Plain); });
        if (standIns_) {
            UseCell(3, [] { return static_cast<Cell*>(new BrowseStandIn); });
            UseCell(53, [] { return static_cast<Cell*>(new RouteCalcStandIn); });
        }
        ASSERT_TRUE(FeedGps(e2e::kHome));
        ASSERT_TRUE(OpenCell(60));
    }
    void TearDown() override {
        MapBrowse_SetSnapSleep(nullptr);
        GpsLog::Instance().ExportMode = 0;
        UILib_Status::Instance().RouteCalcFlag = 0;
        UILib_Common::Instance().CloseRouteSnapFile();
        Cell_ViewBase::ForgetPanels();
        JourneyHarness::TearDown();
    }
    // An event handed to the screen stack as the form hands it on, screen changes included.
    void Dispatch(uint32_t id, uint32_t p1 = 0, uint32_t p2 = 0) {
        CellController::GetInstance().DispatchEvent(UIEvent(id, p1, p2, UIEVENT_KIND_INPUT, -1));
        FormHost::Get()->Flush();
        Pump();
    }
    fs::path Folder() const { return fs::path(Home()) / "SnapFile"; }
    bool standIns_ = true;   // of map browsing and the route calculation
    void List(const std::string& text) { std::ofstream(Home() + "/SnapFile.txt") << text; }
    // The navigation base's export control, as the diagnostics screen offers it.
    void StartExport() {
        static_cast<Plain*>(Top())->ShowHotSpots();
        Dispatch(0x4a801, 0x2E640000);
    }
    // The diagnostics screen's start of the route-snapshot batch.
    void StartRouteSnaps(const std::string& text) {
        std::ofstream(Home() + "/RcSnapShotFile.txt") << text;
        UILib_Status::Instance().RouteCalcFlag = 1;
        ASSERT_TRUE(UILib_Common::Instance().OpenSnapshotFile());
        CurrentRoadInfo road = {};
        UILib_Route::Instance().GetCurrentRoadInfo(&road);
        UIListItem item;
        item.x = item.x2 = road.x;
        item.y = item.y2 = road.y;
        UILib_View::Instance().SetBrowsePoint(item);
        UILib_View::Instance().SetBrowseMode(0);
        CloseScreens();
        ASSERT_TRUE(OpenCell(2));   // the main map at the bottom
        // Through the event manager, as a tap comes: what the screens post meanwhile follows.
        PostUI(kStartRouteSnaps);
        Pump();
    }
};

INSTANTIATE_TEST_SUITE_P(BothSkins, SnapBatch, ::testing::Values(0, 1));

// J20's files: every zoom step of three demo places, each picture of its own place and scale.
TEST_P(SnapBatch, TheExportWritesEveryZoomStepOfEachListedPlace) {
    fs::create_directory(Folder());
    const e2e::Spot mid = {(e2e::kHome.x + e2e::kOffice.x) / 2, (e2e::kHome.y + e2e::kOffice.y) / 2};
    List("1," + std::to_string(e2e::kHome.x) + "," + std::to_string(e2e::kHome.y) + "\n" +
         "0,5,5\n" +   // id 0: skipped
         "2," + std::to_string(e2e::kOffice.x) + "," + std::to_string(e2e::kOffice.y) + "\n" +
         "3," + std::to_string(mid.x) + "," + std::to_string(mid.y));   // no final line feed
    StartExport();
    EXPECT_EQ(TopCell(), 3);
    EXPECT_EQ(CellFW::GetMessageTextId(MSG_CHANNEL_NOTICE), 792u);
    EXPECT_EQ(GpsLog::Instance().ExportMode, 0);
    EXPECT_EQ(UILib_View::Instance().GetScaleLevel(), 2);

    // Labelled levels 2..34 give one file each; the unlabelled ones share "N-.bmp".
    std::set<std::string> want;
    for (int id = 1; id <= 3; ++id) {
        for (int32_t level = 2; level <= SNAP_LAST_LEVEL; ++level)
            want.insert(std::to_string(id) + "-" + UILib_View::ScaleValueText(level) + ".bmp");
    }
    const std::vector<std::string> got = Names(Folder());
    EXPECT_EQ(std::set<std::string>(got.begin(), got.end()), want);

    std::string home25, home100000, office25;
    ASSERT_TRUE(IsBmp(Folder() / "1-25.bmp", &home25));
    ASSERT_TRUE(IsBmp(Folder() / "1-100000.bmp", &home100000));
    ASSERT_TRUE(IsBmp(Folder() / "2-25.bmp", &office25));
    EXPECT_NE(home25, home100000);   // another scale
    EXPECT_NE(home25, office25);     // another place

    // The waits: 300 ms at the start, 500 ms per place, 1000 ms per zoom step.
    ASSERT_FALSE(g_sleeps.empty());
    EXPECT_EQ(g_sleeps.front(), 300u);
    EXPECT_EQ(std::count(g_sleeps.begin(), g_sleeps.end(), 500u), 3);
    EXPECT_GT(std::count(g_sleeps.begin(), g_sleeps.end(), 1000u), 3);
    EXPECT_EQ(GFX_Test_CapturesHeld(), 0);
}

// The failed export ends (the next show of browsing does not run it again) and
// gives its capture back.
TEST_P(SnapBatch, WithoutItsFolderTheExportStopsAtTheFirstImageAndEnds) {
    List("1," + std::to_string(e2e::kHome.x) + "," + std::to_string(e2e::kHome.y) + "\n");
    StartExport();
    EXPECT_EQ(TopCell(), 3);
    EXPECT_EQ(CellFW::GetMessageTextId(MSG_CHANNEL_NOTICE), 793u);
    EXPECT_EQ(GpsLog::Instance().ExportMode, 0);
    EXPECT_TRUE(Names(Folder()).empty());
    EXPECT_EQ(GFX_Test_CapturesHeld(), 0);
    // Started again from the control: the same end, and again no capture left behind.
    CloseScreens();
    ASSERT_TRUE(OpenCell(60));
    StartExport();
    EXPECT_EQ(CellFW::GetMessageTextId(MSG_CHANNEL_NOTICE), 793u);
    CloseScreens();
    EXPECT_EQ(GFX_Test_CapturesHeld(), 0);
}

// J20: three map-code pairs, one picture per route, the end with text 559; Chinese
// names stored as UTF-8.
TEST_P(SnapBatch, TheRouteSnapshotBatchSavesOnePicturePerLine) {
    const std::string home = CodeOf(e2e::kHome), office = CodeOf(e2e::kOffice);
    ASSERT_EQ(home.size(), 11u) << home;
    ASSERT_EQ(office.size(), 11u) << office;
    StartRouteSnaps("001 " + home + " " + office + "\n" + "002 " + office + " " + home + "\n" + "003 " + home +
                    " " + office + "\n");
    ASSERT_TRUE(PumpUntil([&] { return !UILib_Status::Instance().RouteCalcFlag; }, std::chrono::seconds(30), 100));
    EXPECT_EQ(TopCell(), 3);
    EXPECT_EQ(UILib_Common::Instance().GetRouteSnapIndex(), 3);
    EXPECT_EQ(CellFW::GetMessageTextId(MSG_CHANNEL_NOTICE), 559u);
    EXPECT_EQ(UILib_Status::Instance().RouteCalcFlag, 0);
    EXPECT_EQ(UILib_Common::Instance().GetSnapshotFile(), nullptr);
    // One picture per line, under the route's name or, when the engine did not report the
    // leg calculated, the failure name ("至", "算路失败" in UTF-8).
    const std::string pairs[3][2] = {{home, office}, {office, home}, {home, office}};
    for (int i = 0; i < 3; ++i) {
        const std::string stem = std::to_string(i + 1) + "." + pairs[i][0] + "\xe8\x87\xb3" + pairs[i][1];
        std::string bytes;
        EXPECT_TRUE(IsBmp(fs::path(Home()) / (stem + ".bmp"), &bytes) ||
                    IsBmp(fs::path(Home()) / (stem + "\xe7\xae\x97\xe8\xb7\xaf\xe5\xa4\xb1\xe8\xb4\xa5.bmp"), &bytes))
            << stem;
    }
    EXPECT_EQ(GFX_Test_CapturesHeld(), 0);
}

TEST_P(SnapBatch, ARouteThatFailedIsSavedUnderTheFailureName) {
    UILib_Common& common = UILib_Common::Instance();
    common.SetRouteSnapIndex(7);
    common.SetRouteSnapStart("ABC-123-XYZ");
    common.SetRouteSnapDest("DEF-456-UVW");
    ASSERT_EQ(MapBrowse_SaveRouteSnapImage(false), 0);
    std::string bytes;
    // "至" and "算路失败" in UTF-8.
    EXPECT_TRUE(IsBmp(fs::path(Home()) / "7.ABC-123-XYZ\xe8\x87\xb3" "DEF-456-UVW\xe7\xae\x97\xe8\xb7\xaf\xe5\xa4\xb1\xe8\xb4\xa5.bmp",
                      &bytes));
}

// A line that cannot be run ends the batch whole: the flag cleared and the list closed, so
// that no later show of map browsing runs the next line.
TEST_P(SnapBatch, BadRouteSnapshotLinesEndTheBatchWithTheFormatText) {
    const std::string home = CodeOf(e2e::kHome);
    struct Case {
        std::string line;
        uint32_t text;
    } const cases[] = {
        {"0A1 " + home + " " + home + "\n", 575},
        {"001 " + home.substr(0, 3) + "X" + home.substr(4) + " " + home + "\n", 575},   // a dash missing
        {"001 " + home + " " + home + "\n" + "002 " + home + " " + CodeOf(e2e::kOffice) + "\n", 28},   // the same place twice
        {"", 559},
    };
    for (const Case& c : cases) {
        StartRouteSnaps(c.line);
        EXPECT_EQ(CellFW::GetMessageTextId(MSG_CHANNEL_NOTICE), c.text) << c.line;
        EXPECT_EQ(TopCell(), 3) << c.line;
        EXPECT_EQ(UILib_Status::Instance().RouteCalcFlag, 0) << c.line;
        EXPECT_EQ(UILib_Common::Instance().GetSnapshotFile(), nullptr) << c.line;
        UILib_Status::Instance().RouteCalcFlag = 0;
        CloseScreens();
        ASSERT_TRUE(OpenCell(60));
    }
}

TEST_P(SnapBatch, AMapCodeThatDoesNotDecodeShowsItsTextAndLeavesTheFieldsEmpty) {
    ASSERT_TRUE(OpenCell(3));
    UIListItem item;
    item.name = "old";
    EXPECT_NE(MapBrowse_DecodeMapCode(*static_cast<Cell_ViewBase*>(Top()), "ZZZ-ZZZ-ZZZ", &item), 0);
    EXPECT_EQ(CellFW::GetMessageTextId(MSG_CHANNEL_NOTICE), 33u);
    EXPECT_STREQ(item.name.c_str(), "");
    EXPECT_EQ(item.kindCode, 0xFFFF);
    const std::string home = CodeOf(e2e::kHome);
    // A code of the demo map gives its cell's position (whether or not the view has texts there).
    MapBrowse_DecodeMapCode(*static_cast<Cell_ViewBase*>(Top()), home.c_str(), &item);
    EXPECT_NEAR(item.x2, e2e::kHome.x, 100000);
    EXPECT_NEAR(item.y2, e2e::kHome.y, 100000);
}

// The same batches on the real map browse and route calculation screens.
class SnapScreens : public SnapBatch {
protected:
    SnapScreens() { standIns_ = false; }
    void TearDown() override {
        RC_Test_HoldCalculations(0);
        SnapBatch::TearDown();
    }
};

INSTANTIATE_TEST_SUITE_P(BothSkins, SnapScreens, ::testing::Values(0, 1));

TEST_P(SnapScreens, MapBrowsingExportsEveryZoomStepOfThreePlaces) {
    fs::create_directory(Folder());
    const e2e::Spot mid = {(e2e::kHome.x + e2e::kOffice.x) / 2, (e2e::kHome.y + e2e::kOffice.y) / 2};
    std::string list;
    int id = 0;
    for (e2e::Spot at : {e2e::kHome, e2e::kOffice, mid})
        list += std::to_string(++id) + "," + std::to_string(at.x) + "," + std::to_string(at.y) + "\n";
    List(list);
    StartExport();
    EXPECT_EQ(TopCell(), 3);
    EXPECT_EQ(CellFW::GetMessageTextId(MSG_CHANNEL_NOTICE), 792u);
    EXPECT_EQ(GpsLog::Instance().ExportMode, 0);
    std::set<std::string> want;
    for (int n = 1; n <= 3; ++n)
        for (int32_t level = 2; level <= SNAP_LAST_LEVEL; ++level)
            want.insert(std::to_string(n) + "-" + UILib_View::ScaleValueText(level) + ".bmp");
    const std::vector<std::string> got = Names(Folder());
    EXPECT_EQ(std::set<std::string>(got.begin(), got.end()), want);
    // Real pictures: each place and scale its own.
    std::string a, b, c;
    ASSERT_TRUE(IsBmp(Folder() / "1-25.bmp", &a));
    ASSERT_TRUE(IsBmp(Folder() / "1-100000.bmp", &b));
    ASSERT_TRUE(IsBmp(Folder() / "3-25.bmp", &c));
    EXPECT_NE(a, b);
    EXPECT_NE(a, c);
    // Showing browsing again exports nothing more.
    fs::remove_all(Folder());
    fs::create_directory(Folder());
    ASSERT_TRUE(OpenCell(3));
    EXPECT_TRUE(Names(Folder()).empty());
}

// Three map-code pairs: the first calculation never comes to a result (held in the
// engine) and is saved under the failure name; the other two under their route's.
TEST_P(SnapScreens, TheRouteScreenSavesOnePicturePerRouteAndTheFailedOneAsSuch) {
    const e2e::Spot mid = {(e2e::kHome.x + e2e::kOffice.x) / 2, (e2e::kHome.y + e2e::kOffice.y) / 2};
    const std::string home = CodeOf(e2e::kHome), office = CodeOf(e2e::kOffice), middle = CodeOf(mid);
    ASSERT_EQ(home.size(), 11u);
    ASSERT_EQ(middle.size(), 11u);
    RC_Test_HoldCalculations(1);
    StartRouteSnaps("001 " + home + " " + office + "\n" + "002 " + office + " " + middle + "\n" + "003 " + middle +
                    " " + home + "\n");
    // The first pair goes through map browsing to the route screen as the batch takes it up.
    ASSERT_TRUE(PumpUntil([&] { return TopCell() == 53; })) << TopCell();
    Tick(120000);   // the calculation's time-out
    EXPECT_EQ(CellFW::GetMessageTextId(MSG_CHANNEL_LASTING), 106u);
    RC_Test_HoldCalculations(0);
    ASSERT_TRUE(PumpUntil([&] { return !UILib_Status::Instance().RouteCalcFlag; }, std::chrono::seconds(30), 100));
    EXPECT_EQ(TopCell(), 3);
    EXPECT_EQ(CellFW::GetMessageTextId(MSG_CHANNEL_NOTICE), 559u);
    EXPECT_EQ(UILib_Common::Instance().GetSnapshotFile(), nullptr);
    const std::string to = "\xe8\x87\xb3", failed = "\xe7\xae\x97\xe8\xb7\xaf\xe5\xa4\xb1\xe8\xb4\xa5";   // "至", "算路失败"
    const std::set<std::string> want = {"1." + home + to + office + failed + ".bmp",
                                        "2." + office + to + middle + ".bmp", "3." + middle + to + home + ".bmp"};
    std::set<std::string> got;
    for (const std::string& name : Names(Home()))
        if (name.find(to) != std::string::npos) got.insert(name);
    EXPECT_EQ(got, want);
    std::string two, three;
    ASSERT_TRUE(IsBmp(fs::path(Home()) / ("2." + office + to + middle + ".bmp"), &two));
    ASSERT_TRUE(IsBmp(fs::path(Home()) / ("3." + middle + to + home + ".bmp"), &three));
    EXPECT_NE(two, three);
}
