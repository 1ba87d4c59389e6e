// Map browsing opened by the other screens, in both skins, on the real engines:
// stepping through the list a point came from, placing and sizing a blocked
// area, the volume panel, the camera direction, and the point handed back to
// the screen that asked for it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Cell/Base/CellFW.h"
#include "Cell/Base/CellNavi.h"
#include "Cell/CellController.h"
#include "Cell/FormHost.h"
#include "Cell/Navi/Cell_MapBrowse.h"
#include "Form/Components/Button.h"
#include "Form/Components/UIComponent.h"
#include "Lib/UILib_AddrBook.h"
#include "Lib/UILib_BlockedArea.h"
#include "Lib/UILib_Common.h"
#include "Lib/UILib_Route.h"
#include "Lib/UILib_SearchMgr.h"
#include "Lib/UILib_Status.h"
#include "Lib/UILib_View.h"
#include "Lib/UIListItem.h"
#include "Lib/UIText.h"
#include "tests/screens/boot/StartFixture.h"

namespace {

constexpr uint32_t kOpenBrowsing = 0x2F0F0;
constexpr int32_t kOpener = 44;
constexpr uint32_t kPrev = 0x61000004, kNext = 0x61000005, kInfoText = 0x61000001, kInfoNearby = 0x61000006,
                   kInfoSearch = 0x61000007;
constexpr uint32_t kSelect = 0x62000000, kDone = 0x63000001, kMarker = 0xF000002, kDistance = 0xF000003;
constexpr uint32_t kHalf = 0x2000002, kReduce = 0x2000004, kEnlarge = 0x2000005, kSave = 0x2000006,
                   kCancel = 0x2000003;
constexpr uint32_t kVolumeButton = 0xF000004, kVolumeDown = 0x2F000006, kVolumeUp = 0x2F000008,
                   kMute = 0x2F000007, kSlider = 0x2F000003, kLevel1 = 0x2F00000C;

// The screen that opens map browsing, as a list or a detail screen does.
class Opener : public CellNavi {
public:
    int OnEvent(uint32_t id, uint32_t p1, uint32_t p2) override {
        if (id == kOpenBrowsing) return PushCell(3), 0;
        return CellNavi::OnEvent(id, p1, p2);
    }
};
class StandIn : public CellNavi {};

UIListItem Place(const char* name, e2e::Spot at, int32_t dx = 0) {
    UIListItem item;
    item.name = name;
    item.x = item.x2 = at.x + dx;
    item.y = item.y2 = at.y;
    return item;
}

}  // namespace

// Parameter: the skin style (0 first, 1 second).
class BrowsePanels : public StartFixture, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        StartFixture::SetUp();
        if (HasFatalFailure()) return;
        UseCell(kOpener, [] { return static_cast<Cell*>(new Opener); });
        for (int32_t id : {5, 6, 12, 13, 14, 23, 45, 48, 49, 50, 51, 52, 55, 57, 60, 63, 75, 88})
            UseCell(id, [] { return static_cast<Cell*>(new StandIn); });
        const uint8_t skin = static_cast<uint8_t>(GetParam());
        Stored([skin](UILib_Status& s) {
            s.SetSkin(skin);
            s.SetWarningAccepted(1);
        });
        ASSERT_TRUE(FeedGps(e2e::kHome));
        Start();
        ASSERT_TRUE(PumpUntil([&] { return TopCell() == 2; }, std::chrono::seconds(15), 100));
        Tick(100);   // the main map's first-show touch lock ends
        if (GetParam() == 0) {
            ASSERT_TRUE(Tap(0x5E000001));   // the first skin's start menu closed
        }
    }
    // The point and the mode stored, then browsing opened over the opener.
    void Browse(int32_t mode, const UIListItem& point = Place("Office", e2e::kOffice)) {
        UILib_View::Instance().SetBrowsePoint(point);
        UILib_View::Instance().SetBrowseMode(mode);
        ASSERT_TRUE(OpenCell(kOpener));
        PostUI(kOpenBrowsing);
        Pump();
        ASSERT_EQ(TopCell(), 3);
    }
    void Click(uint32_t id, uint32_t p2 = 0) {
        CellController::GetInstance().DispatchEvent(UIEvent(0x4a801, id, p2, UIEVENT_KIND_INPUT, -1));
        FormHost::Get()->Flush();
        Pump();
    }
    int32_t Icon(uint32_t id) {
        UIComponent* c = Control(id);
        Button* b = c ? c->AsButton() : nullptr;
        return b ? b->GetIcon() : -1;
    }
    Cell_MapBrowse& browse() { return *static_cast<Cell_MapBrowse*>(Top()); }
    // The distance label's text for a place: from the vehicle, as the map writes it.
    static std::string DistanceTo(const UIListItem& place) {
        CurrentRoadInfo road = {};
        if (UILib_Route::Instance().GetCurrentRoadInfo(&road) != 0) return "(no vehicle)";
        const VKL_MapPos from = {road.x, road.y}, to = {place.x, place.y};
        uint32_t metres = 0;
        VKL_Fenrik_Distance(&metres, &from, &to);
        UIString text;
        return UILib_Common::FormatDistance(text, 1, metres).c_str();
    }
    UILib_AddrBook& book() { return *dynamic_cast<UILib_AddrBook*>(UILib_SearchMgr::Instance().GetLibrary(4)); }
    UILib_BlockedArea& areas() {
        return *dynamic_cast<UILib_BlockedArea*>(UILib_SearchMgr::Instance().GetLibrary(14));
    }
};

TEST_P(BrowsePanels, AListShownOnTheMapStepsRowByRowAndStopsAtItsEnds) {
    UILib_Status::Instance().SearchMode = UILib_AddrBook::MODE_LIST;
    // Each row a place of its own, so that each step shows another distance.
    const struct {
        const char* name;
        int32_t dx;
    } kRows[] = {{"Alpha", 0}, {"Bravo", 600000}, {"Charlie", 1500000}};
    for (const auto& r : kRows) ASSERT_EQ(book().AddEntry(Place(r.name, e2e::kOffice, r.dx), nullptr), 0);
    UILib_SearchMgr::Instance().SetCurrentLibraryId(4);
    ASSERT_EQ(book().ResetAndFill(), 0);
    book().SetCurrentIndex(1);
    UIListItem shown;
    ASSERT_EQ(book().GetItem(1, &shown), 0);
    Browse(7, shown);
    EXPECT_EQ(Text(kDistance), DistanceTo(shown));
    EXPECT_TRUE(FormShown(MB_INFO_FORM));
    EXPECT_TRUE(FormShown(MB_ACTION_FORM));
    EXPECT_TRUE(Visible(MB_RETURN));
    EXPECT_EQ(browse().GetCurrentIndex(), 1);
    EXPECT_TRUE(Pressable(kPrev));
    EXPECT_TRUE(Pressable(kNext));
    EXPECT_TRUE(Pressable(kInfoNearby));
    for (uint32_t id : {kPrev, kNext, kInfoNearby, kInfoSearch})   // each name whole
        EXPECT_EQ(DrawnText(id), Text(id)) << std::hex << id;
    // Each step: the row, its name on the panel, the library's current row and the browse point.
    struct Step {
        uint32_t button;
        uint16_t index;
        bool prev, next;
    };
    const Step steps[] = {{kNext, 2, true, false}, {kPrev, 1, true, true}, {kPrev, 0, false, true}};
    for (const Step& s : steps) {
        ASSERT_TRUE(Tap(s.button)) << s.index;
        UIListItem expected;
        ASSERT_EQ(book().GetItem(s.index, &expected), 0);
        EXPECT_EQ(browse().GetCurrentIndex(), s.index);
        EXPECT_EQ(book().GetCurrentIndex(), s.index);
        EXPECT_EQ(Text(kInfoText), expected.name.c_str()) << s.index;
        EXPECT_EQ(UILib_View::Instance().GetBrowseItem().name, expected.name);
        EXPECT_EQ(Text(kDistance), DistanceTo(expected)) << "the distance of the row shown, not of the one before";
        EXPECT_EQ(Pressable(kPrev), s.prev) << s.index;
        EXPECT_EQ(Pressable(kNext), s.next) << s.index;
    }
    EXPECT_EQ(UILib_Status::Instance().ShowOnMap, 1);
    // A Prev that reached the first row anyway leaves the index at 0.
    Click(kPrev);
    EXPECT_EQ(browse().GetCurrentIndex(), 0);
    // 15 s after the last step the panel collapses into the point button; the panel button opens it again.
    Tick(14000);
    EXPECT_TRUE(FormShown(MB_INFO_FORM));
    Tick(1200);
    EXPECT_FALSE(FormShown(MB_INFO_FORM));
    EXPECT_TRUE(Visible(MB_POINT_BUTTON));
    ASSERT_TRUE(Tap(MB_PANEL_BUTTON));
    EXPECT_TRUE(FormShown(MB_INFO_FORM));
    EXPECT_FALSE(Visible(MB_POINT_BUTTON));
}

TEST_P(BrowsePanels, QuickPointsStepOverTheAbsentOnes) {
    ASSERT_EQ(book().AddHome(Place("Home", e2e::kHome)), 0);
    ASSERT_EQ(book().SetQuickPoint(1, Place("Quick1", e2e::kOffice)), 0);
    UILib_Common::Instance().BrowseValue = 0;
    Browse(11, Place("Home", e2e::kHome));
    EXPECT_FALSE(Pressable(kPrev));
    ASSERT_TRUE(Pressable(kNext));
    // Quick point 0 is absent: Next goes from home straight to quick point 1.
    ASSERT_TRUE(Tap(kNext));
    EXPECT_EQ(browse().GetQuickPointIndex(), 2);
    EXPECT_EQ(UILib_Common::Instance().BrowseValue, 2);
    EXPECT_EQ(Text(kInfoText), "Quick1");
    EXPECT_TRUE(Pressable(kPrev));
    EXPECT_FALSE(Pressable(kNext));
    ASSERT_TRUE(Tap(kPrev));
    EXPECT_EQ(browse().GetQuickPointIndex(), 0);
    EXPECT_EQ(Text(kInfoText), "Home");
}

TEST_P(BrowsePanels, TheRoadListRowIsSteppedAndWrittenBackWhenBrowsingCloses) {
    ASSERT_TRUE(GuideTrip());
    uint8_t block[UILib_Common::ROUTE_POINT_BLOCK_SIZE] = {};
    UILib_Common::Instance().SetRoutePointBlock(block);
    Browse(12);
    EXPECT_EQ(browse().GetCurrentIndex(), 0);
    EXPECT_FALSE(FormShown(MB_FUNC_FORM));
    EXPECT_FALSE(Visible(kVolumeButton));
    EXPECT_FALSE(Pressable(kInfoNearby));
    ASSERT_TRUE(Pressable(kNext));
    ASSERT_TRUE(Tap(kNext));
    EXPECT_EQ(browse().GetCurrentIndex(), 1);
    RoadListRow row;
    uint32_t count = 0, total = 0;
    ASSERT_EQ(UILib_Route::Instance().GetRoadListPage(1, 1, 1, &count, &total, &row), 0);
    // At the road itself, not at a point made of the row's link ids.
    EXPECT_EQ(UILib_View::Instance().GetBrowseItem().x, row.x);
    EXPECT_EQ(UILib_View::Instance().GetBrowseItem().y, row.y);
    EXPECT_NE(row.x, row.pairs[0][0]);
    EXPECT_NEAR(row.x, e2e::kHome.x, 100000);
    EXPECT_NEAR(row.y, e2e::kHome.y, 100000);
    // Return: the row is kept for the road list.
    ASSERT_TRUE(Tap(MB_RETURN));
    EXPECT_EQ(TopCell(), kOpener);
    UILib_Common::Instance().GetRoutePointBlock(block);
    uint16_t kept = 0;
    std::memcpy(&kept, block, sizeof kept);
    EXPECT_EQ(kept, 1);
}

TEST_P(BrowsePanels, TheAvoidedRoadsAreSteppedWithTheirNames) {
    ASSERT_TRUE(CalculateTrip());
    UILib_Route& route = UILib_Route::Instance();
    route.LoadRoutePoints(1, nullptr);
    route.ClearDestInfo();
    const char* names[] = {"Road A", "Road B", "Road C"};
    for (int32_t i = 0; i < 3; ++i) {
        DEDestInfoRec entry;
        std::memset(&entry, 0, sizeof entry);
        entry.kind = entry.valueA = 1;
        entry.valueB = static_cast<uint32_t>(e2e::kOffice.x + 100 * i);
        entry.valueC = static_cast<uint32_t>(e2e::kOffice.y);
        std::strcpy(entry.name, names[i]);
        ASSERT_EQ(route.PushDestInfo(&entry), 0);
    }
    route.CommitRoutePoints(0, 0, 1);
    uint8_t block[UILib_Common::ROUTE_POINT_BLOCK_SIZE] = {};
    block[0] = 1;   // the avoided-roads list's row 1
    UILib_Common::Instance().SetRoutePointBlock(block);
    Browse(13, Place("Road B", e2e::kOffice, 100));
    EXPECT_EQ(browse().GetCurrentIndex(), 1);
    EXPECT_FALSE(FormShown(MB_ACTION_FORM));
    EXPECT_TRUE(Pressable(kPrev));
    ASSERT_TRUE(Pressable(kNext));
    ASSERT_TRUE(Tap(kNext));
    EXPECT_EQ(Text(kInfoText), "Road C");
    EXPECT_EQ(UILib_View::Instance().GetBrowseItem().x, e2e::kOffice.x + 200);
    EXPECT_FALSE(Pressable(kNext));
}

TEST_P(BrowsePanels, ANewBlockedAreaIsCentredSizedAndSaved) {
    UILib_Status::Instance().PickForBlockedArea = 1;
    Browse(8);
    EXPECT_EQ(TextUtf8(kSelect), "设定中心");
    EXPECT_FALSE(Visible(MB_PANEL_BUTTON));
    ASSERT_TRUE(Tap(kSelect));
    EXPECT_TRUE(browse().IsBlockedPanelShown());
    EXPECT_FALSE(FormShown(MB_SELECT_FORM));
    EXPECT_EQ(browse().GetMode(), 3);
    EXPECT_EQ(UILib_View::Instance().GetBrowseMode(), 3);
    EXPECT_EQ(areas().GetHalfSide(), 100);
    EXPECT_EQ(areas().GetEditRecord().centreX, e2e::kOffice.x);
    // Half sides after each button, and whether Reduce and EnLarge can be pressed then.
    struct Step {
        uint32_t button;
        int32_t half;
        bool reduce, enlarge;
    };
    const Step steps[] = {
        {kReduce, 75, true, true},    {kReduce, 50, true, true},   {kReduce, 25, false, true},
        {kEnlarge, 50, true, true},   {kEnlarge, 75, true, true},  {kEnlarge, 100, true, true},
        {kEnlarge, 200, true, true},  {kReduce, 100, true, true},  {kEnlarge, 200, true, true},
        {kEnlarge, 300, true, true},  {kEnlarge, 400, true, true}, {kEnlarge, 500, true, true},
        {kEnlarge, 600, true, false},
    };
    for (const Step& s : steps) {
        ASSERT_TRUE(Tap(s.button)) << s.half;
        EXPECT_EQ(areas().GetHalfSide(), s.half);
        EXPECT_EQ(Pressable(kReduce), s.reduce) << s.half;
        EXPECT_EQ(Pressable(kEnlarge), s.enlarge) << s.half;
    }
    UIString size;
    EXPECT_EQ(Text(kHalf), UILib_Common::FormatDistance(size, 1, 600).c_str());
    // Cancel goes back to picking a centre; a second pick is saved as a new area.
    ASSERT_TRUE(Tap(kCancel));
    EXPECT_FALSE(browse().IsBlockedPanelShown());
    EXPECT_TRUE(FormShown(MB_SELECT_FORM));
    EXPECT_EQ(browse().GetMode(), 3);
    ASSERT_TRUE(Tap(kSelect));
    uint32_t before = 0, after = 0;
    areas().GetTotalCount(&before);
    ASSERT_TRUE(Tap(kSave));
    areas().GetTotalCount(&after);
    EXPECT_EQ(after, before + 1);
    EXPECT_EQ(TopCell(), 45);
    EXPECT_EQ(UILib_View::Instance().GetBrowseMode(), 0);
}

TEST_P(BrowsePanels, AnAreaBeingEditedOpensInItsPanelAndReturnGoesBackWithoutChange) {
    UILib_Status::Instance().EditMode = 1;
    Browse(4);
    EXPECT_TRUE(browse().IsBlockedPanelShown());
    EXPECT_FALSE(Visible(MB_POINT_BUTTON));
    EXPECT_FALSE(Visible(0xF00000C));
    // Map dragging is off: a press on the map does not scroll. The view answers the pen's
    // end from its own thread, late on a loaded machine.
    VKL_MapPos before = {0, 0}, after = {0, 0};
    ASSERT_EQ(UILib_View::Instance().GetCenter(&before), 0);
    ASSERT_TRUE(Press(MB_MAP_AREA, 800));
    EXPECT_TRUE(PumpUntil([&] { return browse().GetScrollState() == 0u; }));
    ASSERT_EQ(UILib_View::Instance().GetCenter(&after), 0);
    EXPECT_EQ(after.longitude, before.longitude);
    EXPECT_EQ(after.latitude, before.latitude);
    ASSERT_TRUE(Tap(MB_RETURN));
    EXPECT_EQ(TopCell(), kOpener);
    EXPECT_EQ(UILib_View::Instance().GetBrowseMode(), 0);
}

TEST_P(BrowsePanels, TheVolumePanelStepsMutesAndClosesByItself) {
    // Volume before, button, volume after.
    struct Case {
        int32_t before;
        uint32_t button;
        int32_t after;
    };
    const Case cases[] = {{15, kVolumeDown, 0}, {20, kVolumeDown, 10}, {5, kVolumeDown, 0}, {95, kVolumeUp, 100}};
    for (const Case& c : cases) {
        UILib_Status::Instance().SetVolume(c.before);
        Browse(0);
        ASSERT_TRUE(Tap(kVolumeButton)) << c.before;
        EXPECT_TRUE(browse().IsVolumePanelShown());
        EXPECT_FALSE(FormShown(MB_FUNC_FORM));   // the panels collapse under it
        ASSERT_TRUE(Tap(c.button)) << c.before;
        EXPECT_EQ(browse().GetVolume(), c.after) << c.before;
        EXPECT_EQ(UILib_Status::Instance().GetVolume(), c.after) << c.before;
    }
    // A slider touch within the first tenth of the track is silence.
    UIComponent* slider = Control(kSlider);
    ASSERT_NE(slider, nullptr);
    Click(kSlider, static_cast<uint32_t>(slider->GetLeft() + 1));
    EXPECT_EQ(browse().GetVolume(), 0);
    // Mute disables the volume controls and shows on the volume button.
    ASSERT_TRUE(Tap(kMute));
    EXPECT_EQ(UILib_Status::Instance().GetSystemSetting32(), 1);
    EXPECT_FALSE(Pressable(kVolumeUp));
    EXPECT_FALSE(Pressable(kSlider));
    EXPECT_EQ(Icon(kMute), 128);
    EXPECT_EQ(Icon(kVolumeButton), 8);
    ASSERT_TRUE(Tap(kMute));
    EXPECT_TRUE(Pressable(kVolumeUp));
    // The prompt level: the chosen button marked, the setting stored.
    ASSERT_TRUE(Tap(kLevel1));
    EXPECT_EQ(UILib_Status::Instance().GetSystemSetting34(), 1);
    EXPECT_EQ(Icon(kLevel1 - 1), 131);
    EXPECT_EQ(Icon(kLevel1), 130);
    // Six seconds after the last touch the panel closes.
    Tick(5900);
    EXPECT_TRUE(browse().IsVolumePanelShown());
    Tick(200);
    EXPECT_FALSE(browse().IsVolumePanelShown());
    EXPECT_EQ(browse().VolumeTimerHandle(), 0u);
    // The second skin shows the prompt level on the volume button once the panel is closed.
    EXPECT_EQ(Icon(kVolumeButton), GetParam() == 1 ? 235 : 67);
}

TEST_P(BrowsePanels, TheCameraDirectionFollowsTheTouchAndDoneHandsItBack) {
    UILib_Common::Instance().PickHeading = 1234;
    Browse(10);
    EXPECT_TRUE(FormShown(99));
    EXPECT_EQ(TextUtf8(kDone), "完成");
    EXPECT_FALSE(Visible(kDistance));
    EXPECT_TRUE(Visible(kMarker));
    EXPECT_EQ(browse().GetMarkerDirection(), 1234);
    // A touch east of the centre and one north of it turn the marker two ways; the map stays.
    const int32_t centreX = UILib_View::Instance().GetBrowseItem().x;
    PenDown(700, 240);
    PenUp(700, 240);
    const uint16_t east = browse().GetMarkerDirection();
    Tick(300);
    PenDown(400, 60);
    PenUp(400, 60);
    const uint16_t north = browse().GetMarkerDirection();
    EXPECT_NE(east, 1234);
    EXPECT_NE(east, north);
    // A pen-down's held scroll is ended by the view, which answers from its own thread.
    EXPECT_TRUE(PumpUntil([&] { return browse().GetScrollState() == 0u; }));
    EXPECT_EQ(UILib_View::Instance().GetBrowseItem().x, centreX);
    ASSERT_TRUE(Tap(kDone));
    EXPECT_EQ(UILib_Common::Instance().PickHeading, north);
    EXPECT_EQ(UILib_View::Instance().GetBrowseMode(), 0);
    EXPECT_EQ(UILib_Status::Instance().QuickPointState, 1);
    EXPECT_EQ(TopCell(), 51);
}

TEST_P(BrowsePanels, SelectHandsThePointToTheScreenThatAskedForIt) {
    // The picking flag, the mode and the screen Select leads to.
    struct Case {
        uint8_t UILib_Status::*flag;
        int32_t mode;
        int32_t next;
    };
    const Case cases[] = {{&UILib_Status::PickForQuickPoint, 8, 63},
                          {&UILib_Status::PickForCamera, 9, 51},
                          {&UILib_Status::PickForKeyboardB, 8, 2},
                          {&UILib_Status::PickForRoutePlan, 8, 55}};
    for (const Case& c : cases) {
        UILib_Status& status = UILib_Status::Instance();
        status.PickForQuickPoint = status.PickForCamera = status.PickForKeyboardB = status.PickForRoutePlan = 0;
        status.*c.flag = 1;
        UILib_Route::Instance().SetTargetSlot(ROUTE_DEST_SLOT);
        Browse(c.mode, Place("Picked", e2e::kOffice, 1000));
        EXPECT_EQ(TextUtf8(kSelect), "选点");
        if (c.mode == 9) {
            EXPECT_FALSE(Visible(kMarker));
        }
        ASSERT_TRUE(Tap(kSelect)) << c.next;
        EXPECT_EQ(TopCell(), c.next);
        EXPECT_EQ(UILib_View::Instance().GetBrowseItem().x, e2e::kOffice.x + 1000) << c.next;
    }
    // Home was stored and its flag cleared; the route plan got the destination without a calculation.
    UIListItem home;
    ASSERT_EQ(book().GetHome(&home), 0);
    EXPECT_EQ(home.x, e2e::kOffice.x + 1000);
    EXPECT_EQ(UILib_Status::Instance().PickForKeyboardB, 0);
    DEPointRec dest;
    UILib_Route::Instance().GetCachedPoint(ROUTE_DEST_SLOT, &dest);
    EXPECT_EQ(dest.x, e2e::kOffice.x + 1000);
}

TEST_P(BrowsePanels, ThePointGoesToTheAddressBookTheCamerasTheSearchesAndItsDetail) {
    Browse(0);
    // The address book's editor gets the point under the screen's point text (the road name, or
    // the location code while the name is being looked up); the button shows with the second skin only.
    const std::string shown = browse().GetPointText().c_str();
    Click(MB_ADDR_BOOK);
    EXPECT_EQ(TopCell(), 50);
    UIListItem edit;
    ASSERT_EQ(book().GetEditItem(&edit), 0);
    EXPECT_EQ(edit.name.c_str(), shown);
    EXPECT_FALSE(shown.empty());
    EXPECT_EQ(edit.x, e2e::kOffice.x);
    EXPECT_EQ(UILib_Status::Instance().DetailEditState, 1);
    // Nearby: the search context is kept and put back when browsing shows again.
    UILib_Status::Instance().SearchMode = 9;
    UILib_SearchMgr::Instance().SetCurrentLibraryId(4);
    Browse(0);
    ASSERT_TRUE(Tap(0x7000007));
    EXPECT_EQ(TopCell(), 23);
    EXPECT_EQ(UILib_View::Instance().GetNearbyCentre()[0], e2e::kOffice.x);
    UILib_Status::Instance().SearchMode = 3;
    UILib_SearchMgr::Instance().SetCurrentLibraryId(11);
    PostUI(0x811642);   // the back key
    Pump();
    ASSERT_EQ(TopCell(), 3);
    EXPECT_EQ(UILib_Status::Instance().SearchMode, 9);
    EXPECT_EQ(UILib_SearchMgr::Instance().GetCurrentLibraryId(), 4);
    // Search by name: the keyboard of the input mode, on the name library.
    ASSERT_TRUE(Tap(0x7000008));
    EXPECT_GE(TopCell(), 12);
    EXPECT_LE(TopCell(), 14);
    EXPECT_EQ(UILib_SearchMgr::Instance().GetCurrentLibraryId(), 8);
    // The point's detail; none in a picking mode.
    Browse(0);
    Click(0x7000004);
    EXPECT_EQ(TopCell(), 48);
    Browse(8);
    Click(MB_POINT_BUTTON);
    EXPECT_EQ(TopCell(), 3);
}

TEST_P(BrowsePanels, AnOwnCameraIsAddedOnceAtAPlace) {
    UILib_Status::Instance().SetSettingByte38(1);
    Browse(0);
    ASSERT_TRUE(Visible(0xF000001));
    ASSERT_TRUE(Tap(0xF000001));
    EXPECT_EQ(CellFW::GetMessageTextId(MSG_CHANNEL_NOTICE), 30u);
    Tick(1100);
    ASSERT_TRUE(Tap(0xF000001));
    EXPECT_EQ(CellFW::GetMessageTextId(MSG_CHANNEL_NOTICE), 29u);
    // Not in the picking modes.
    Browse(8);
    EXPECT_FALSE(Visible(0xF000001));
}

INSTANTIATE_TEST_SUITE_P(BothSkins, BrowsePanels, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& info) { return info.param ? "Skin2" : "Skin1"; });
