// The history edit list and the track detail on the booted service, in both skins: the
// tabs, the route labels, recalculating a stored route, the track rules and the track's
// time range and colours.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Cell/Base/CellFW.h"
#include "Cell/Tools/Cell_ListEditHist.h"
#include "Cell/Tools/Cell_LocusDetail.h"
#include "Form/Components/Button.h"
#include "Lib/UILib_KeyBoard.h"
#include "Lib/UILib_Route.h"
#include "Lib/UILib_Status.h"
#include "Lib/UILib_View.h"
#include "Source/Proxy/UserData.h"
#include "platform/edbs/EDBS.h"
#include "platform/engines/RC.h"
#include "platform/gfx/GFX.h"
#include "platform/vkl/VKL.h"
#include "tests/screens/harness/JourneyHarness.h"
#include "tests/screens/navi/NaviScreens.h"

namespace {

constexpr uint32_t kConfirm = 0x13000001;
constexpr uint32_t kRow = 0x3900001C, kGuide = 0x39000000, kDelete = 0x3900000D, kEdit = 0x39000012;
constexpr uint32_t kTabDest = 0x39000009, kTabRoute = 0x3900000B, kTabTrack = 0x3900000C;
constexpr uint32_t kPage = 0x39000021, kPages = 0x39000022, kClear = 0x39000023;
constexpr uint32_t kDisplay = 0x7800000A, kColour0 = 0x78000000, kTime = 0x7800000D, kName = 0x7800000F;

int32_t Icon(UIComponent* c) {
    Button* b = c ? c->AsButton() : nullptr;
    return b ? b->GetIcon() : -2;
}

RouteHistEntry StoredRoute(const char* name, int16_t year, int8_t month, int8_t day, int8_t hour, int8_t minute) {
    RouteHistEntry r;
    std::memset(&r, 0, sizeof r);
    std::strncpy(r.name, name, sizeof r.name - 1);
    std::memcpy(r.opaque4, &year, sizeof year);
    r.opaque4[2] = static_cast<uint8_t>(month);
    r.opaque4[3] = static_cast<uint8_t>(day);
    r.opaque4[5] = static_cast<uint8_t>(hour);
    r.opaque4[6] = static_cast<uint8_t>(minute);
    return r;
}

void SetPoint(HistoryEntry& p, e2e::Spot at, const char* name) {
    p.values[0] = p.values[2] = at.x;
    p.values[1] = p.values[3] = at.y;
    std::strncpy(p.name, name, sizeof p.name - 1);
}

// A track recorded from `from` to `to` (local times), finished unless `keep`.
void RecordTrack(const char* name, VKL_Fenrik_Time from, VKL_Fenrik_Time to, bool keep = false) {
    TrackKey key;
    std::memset(&key, 0, sizeof key);
    key.value0 = 1;
    key.value4 = 0xFF0030BD;
    std::strncpy(key.name, name, sizeof key.name - 1);
    VKL_Test_SetLocalTime(&from);
    ASSERT_EQ(PIF_Track_Add(&key), 0);
    VKL_Test_SetLocalTime(&to);
    ASSERT_EQ(keep ? PIF_Track_Append(&key) : PIF_Track_StopRecording(), 0);
    VKL_Test_UseRealClock();
}

}  // namespace

class History : public InBothSkins<JourneyHarness> {
protected:
    void SetUp() override {
        InBothSkins<JourneyHarness>::SetUp();
        StandIns({2, 3, 50, 53});
        KeyboardStandIns();
        UILib_KeyBoard::Instance().ClearInputText();
    }
    void TearDown() override {
        RC_Test_HoldCalculations(0);
        CloseScreens();
        if (PIF_Track_IsRecording()) PIF_Track_StopRecording();
        UILib_KeyBoard::Instance().ClearInputText();
        InBothSkins<JourneyHarness>::TearDown();
    }
    bool Selected(uint32_t id) {
        UIComponent* c = Control(id);
        Button* b = c ? c->AsButton() : nullptr;
        return b && b->IsSelected();
    }
    std::string Rows() {
        std::string out;
        for (uint32_t i = 0; i < 5; ++i)
            if (!Text(kRow + i).empty()) out += (out.empty() ? "" : "|") + Text(kRow + i);
        return out;
    }
    void Type(const char* text) {
        UILib_KeyBoard::Instance().SetInputText(text);
        PostUI(KeyboardStandIn::GO_BACK);
        Pump();
    }
};

TEST_P(History, OpensOnTheDestinationsAndSwitchesTabs) {
    HistoryEntry e;
    std::memset(&e, 0, sizeof e);
    SetPoint(e, e2e::kOffice, "Office");
    ASSERT_EQ(PIF_DestHist_Add(&e), 0);
    ASSERT_TRUE(OpenCell(44));
    EXPECT_EQ(Rows(), "Office");
    EXPECT_TRUE(Visible(kGuide));
    EXPECT_TRUE(Pressable(kGuide));
    EXPECT_EQ(Icon(Control(kEdit)), 155);
    EXPECT_EQ(Text(kEdit), "");
    EXPECT_TRUE(Selected(kTabDest));
    EXPECT_EQ(Text(kTabRoute), Gbk(273));

    ASSERT_TRUE(Tap(kTabRoute));
    EXPECT_EQ(Rows(), "");
    EXPECT_FALSE(Visible(kGuide));
    EXPECT_EQ(Text(kEdit), Gbk(278));
    EXPECT_TRUE(Selected(kTabRoute));
    EXPECT_FALSE(Selected(kTabDest));
    EXPECT_EQ(Text(kPage), "0");
    // The notice of the destination added above may come only now: the empty list it fills
    // again is still page 0 of 0.
    PostUI(0x30127);
    EXPECT_EQ(Text(kPage), "0");
    EXPECT_EQ(Text(kPages), "0");
    ASSERT_TRUE(Tap(kTabDest));
    EXPECT_EQ(Rows(), "Office");
}

TEST_P(History, RouteRowsAreLabelledAndRenamedOnTheKeyboard) {
    RouteHistEntry r = StoredRoute("A", 2024, 3, 5, 8, 7);
    SetPoint(r.points[5], e2e::kOffice, "Office");
    ASSERT_EQ(PIF_RouteHist_Add(&r), 0);
    EXPECT_EQ(std::string(Cell_ListEditHist::RouteLabel(r).c_str()), "A-2024/03/05/08:07");
    ASSERT_TRUE(OpenCell(44));
    ASSERT_TRUE(Tap(kTabRoute));
    EXPECT_EQ(Rows(), "A-2024/03/05/08:07");
    ASSERT_TRUE(Tap(kEdit));
    EXPECT_EQ(std::string(UILib_KeyBoard::Instance().GetInputText().c_str()), "A");
    Type("B");
    ASSERT_EQ(TopCell(), 44);
    EXPECT_EQ(Rows(), "B-2024/03/05/08:07");
    ASSERT_TRUE(Tap(kEdit));
    Type("");
    EXPECT_EQ(Rows(), "B-2024/03/05/08:07");
}

// A route of the history under the name it is stored with, and its time, read whole.
TEST_P(History, ARouteRowShowsItsNameAndTimeWhole) {
    RouteHistEntry r = StoredRoute(Gbk(273).c_str(), 2026, 12, 17, 10, 39);
    SetPoint(r.points[5], e2e::kOffice, "Office");
    ASSERT_EQ(PIF_RouteHist_Add(&r), 0);
    ASSERT_TRUE(OpenCell(44));
    ASSERT_TRUE(Tap(kTabRoute));
    EXPECT_EQ(Text(kRow), Gbk(273) + "-2026/12/17/10:39");
    EXPECT_EQ(DrawnText(kRow), Text(kRow));
}

class Recalculation : public History {
protected:
    // A stored route whose only destination is point 5 (points 1 to 4 empty).
    void StoreRoute(e2e::Spot to) {
        RouteHistEntry r = StoredRoute("again", 2024, 3, 5, 8, 7);
        SetPoint(r.points[0], {1, 1}, "ignored start");
        SetPoint(r.points[5], to, "Office");
        ASSERT_EQ(PIF_RouteHist_Add(&r), 0);
        ASSERT_TRUE(FeedGps(e2e::kHome));
        ASSERT_TRUE(OpenCell(44));
        ASSERT_TRUE(Tap(kTabRoute));
    }
};

TEST_P(Recalculation, ARouteOfTheHistoryIsGuidedAgainOnTheMainMap) {
    StoreRoute(e2e::kOffice);
    const size_t from = ModelEventCount();
    ASSERT_TRUE(Tap(kRow));
    EXPECT_FALSE(UILib_Route::Instance().IsRoutePointSet(1));
    ASSERT_GE(WaitModel(258, from), 0);
    ASSERT_TRUE(PumpUntil([&] { return TopCell() == 2; }));
    EXPECT_TRUE(UILib_Route::Instance().IsGuiding());
    EXPECT_EQ(CellFW::GetMessageTextId(1), 0u);
    DEPointRec dest;
    std::memset(&dest, 0, sizeof dest);
    UILib_Route::Instance().GetRoutePoint(5, &dest);
    EXPECT_STREQ(dest.name, "Office");
}

// The history list to which the calculation's answer never comes.
TEST_P(Recalculation, WithoutAnAnswerIn120SecondsItStopsAndSaysSo) {
    StoreRoute(e2e::kOffice);
    RC_Test_HoldCalculations(1);   // the engine never answers
    ASSERT_TRUE(Tap(kRow));
    EXPECT_EQ(CellFW::GetMessageTextId(1), 105u);
    Tick(119000);
    EXPECT_EQ(CellFW::GetMessageTextId(1), 105u);
    Tick(1100);
    EXPECT_EQ(CellFW::GetMessageTextId(1), 0u);
    EXPECT_EQ(CellFW::GetMessageTextId(0), 106u);
    EXPECT_EQ(TopCell(), 44);
    EXPECT_FALSE(UILib_Route::Instance().IsGuiding());
}

TEST_P(Recalculation, AFailedCalculationSaysSoAndAnAnswerStillPendingChangesNothing) {
    StoreRoute(e2e::kOffice);
    ASSERT_TRUE(Tap(kRow));
    ASSERT_GE(WaitModel(258, 0), 0);
    Pump();
    // A late answer after the screen handled one: the destinations' status decides.
    CloseScreens();
    StoreRoute({2, 2});   // off the map: no route
    const size_t from = ModelEventCount();
    ASSERT_TRUE(Tap(kRow));
    if (CellFW::GetMessageTextId(0) == 28u) GTEST_SKIP() << "refused as too short";
    ASSERT_GE(WaitModel(258, from), 0);
    ASSERT_TRUE(PumpUntil([&] { return CellFW::GetMessageTextId(0) == 106u; }));
    EXPECT_EQ(TopCell(), 44);
    EXPECT_FALSE(UILib_Route::Instance().IsGuiding());
}

uint32_t Count(uint32_t list) {
    uint32_t n = 0;
    return EDBS_UserData_GetCount(list, &n) == EDBS_OK ? n : 9999;
}

// A notice the engine had sent for a calculation replaced since, handed on while the list
// waits for its own: the list goes on waiting, and then guides its own route.
TEST_P(Recalculation, ALateResultOfAnotherCalculationChangesNothing) {
    StoreRoute(e2e::kOffice);
    RC_Test_HoldCalculations(1);
    ASSERT_TRUE(Tap(kRow));
    ASSERT_EQ(CellFW::GetMessageTextId(1), 105u);
    PostModel(258);
    Pump();
    EXPECT_EQ(TopCell(), 44);
    EXPECT_EQ(CellFW::GetMessageTextId(1), 105u);
    EXPECT_NE(CellFW::GetMessageTextId(0), 106u);
    const size_t from = ModelEventCount();
    RC_Test_HoldCalculations(0);
    ASSERT_GE(WaitModel(258, from), 0);
    ASSERT_TRUE(PumpUntil([&] { return TopCell() == 2; }));
    EXPECT_TRUE(UILib_Route::Instance().IsGuiding());
}

// A stored route too short from where the vehicle stands is refused before it is set: it
// goes into no history, and the list says so.
TEST_P(Recalculation, ARouteTooShortIsRefusedAndWrittenToNoHistory) {
    StoreRoute(e2e::kHome);
    const uint32_t routes = Count(EDBS_LIST_ROUTE_HIST), dests = Count(EDBS_LIST_DEST_HIST);
    ASSERT_TRUE(Tap(kRow));
    EXPECT_EQ(CellFW::GetMessageTextId(0), 28u);
    EXPECT_EQ(CellFW::GetMessageTextId(1), 0u);
    EXPECT_EQ(TopCell(), 44);
    EXPECT_EQ(Count(EDBS_LIST_ROUTE_HIST), routes);
    EXPECT_EQ(Count(EDBS_LIST_DEST_HIST), dests);
}

// The course table full: guiding to a destination of the history, or a route of it again,
// says the calculation failed, stays on the list and writes no history.
TEST_P(Recalculation, ACourseThatCannotBeMadeIsToldAndWrittenToNoHistory) {
    HistoryEntry e;
    std::memset(&e, 0, sizeof e);
    SetPoint(e, e2e::kOffice, "Office");
    ASSERT_EQ(PIF_DestHist_Add(&e), 0);
    StoreRoute(e2e::kOffice);
    std::vector<CourseID> taken;
    CourseID id = EDBA_INVALID_COURSEID;
    while (EDBS_CreateCourse(&id) == EDBS_OK) taken.push_back(id);
    ASSERT_FALSE(taken.empty());
    struct Case {
        const char* what;
        uint32_t tab, control;
    } const cases[] = {{"a route again", kTabRoute, kRow}, {"a destination", kTabDest, kGuide}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const uint32_t routes = Count(EDBS_LIST_ROUTE_HIST), dests = Count(EDBS_LIST_DEST_HIST);
        ASSERT_TRUE(Tap(c.tab));
        ASSERT_TRUE(Tap(c.control));
        EXPECT_EQ(CellFW::GetMessageTextId(0), 106u);
        EXPECT_EQ(CellFW::GetMessageTextId(1), 0u);
        EXPECT_EQ(TopCell(), 44);
        EXPECT_FALSE(UILib_Route::Instance().IsGuiding());
        EXPECT_EQ(Count(EDBS_LIST_ROUTE_HIST), routes);
        EXPECT_EQ(Count(EDBS_LIST_DEST_HIST), dests);
        Tick(1100);   // the notice's second
    }
    for (CourseID c : taken) EDBS_DeleteCourse(c);
}

TEST_P(History, TheTrackBeingRecordedCanBeNeitherOpenedNorRenamedNorDeleted) {
    ASSERT_TRUE(OpenCell(44));
    ASSERT_TRUE(Tap(kTabTrack));
    EXPECT_EQ(Text(kPage), "0");
    EXPECT_EQ(Text(kPages), "0");
    EXPECT_FALSE(Pressable(kClear));
    CloseScreens();

    RecordTrack("old", {2017, 5, 3, 3, 8, 7, 0}, {2017, 5, 3, 3, 9, 15, 0});
    RecordTrack("now", {2017, 5, 4, 4, 8, 0, 0}, {2017, 5, 4, 4, 8, 30, 0}, true);
    ASSERT_TRUE(OpenCell(44));
    ASSERT_TRUE(Tap(kTabTrack));
    EXPECT_EQ(Rows(), "now|old");
    EXPECT_EQ(Text(kPage), "1");
    EXPECT_EQ(Text(kPages), "1");
    EXPECT_FALSE(Pressable(kRow));
    EXPECT_FALSE(Pressable(kEdit));
    EXPECT_FALSE(Pressable(kDelete));
    EXPECT_TRUE(Pressable(kRow + 1));
    EXPECT_TRUE(Pressable(kDelete + 1));
    EXPECT_TRUE(Pressable(kClear));

    // Clearing keeps the recording track; it alone cannot be cleared.
    ASSERT_TRUE(Tap(kClear));
    EXPECT_EQ(CellFW::GetMessageTextId(2), 285u);
    ASSERT_TRUE(Tap(kConfirm));
    EXPECT_EQ(Rows(), "now");
    EXPECT_FALSE(Pressable(kClear));
}

TEST_P(History, ATrackIsRenamedDeletedAndOpenedInItsDetail) {
    RecordTrack("a", {2017, 5, 3, 3, 8, 7, 0}, {2017, 5, 3, 3, 9, 15, 0});
    RecordTrack("b", {2018, 1, 1, 1, 10, 0, 0}, {2018, 1, 1, 1, 11, 0, 0});
    ASSERT_TRUE(OpenCell(44));
    ASSERT_TRUE(Tap(kTabTrack));
    ASSERT_EQ(Rows(), "b|a");
    ASSERT_TRUE(Tap(kEdit + 1));
    Type("commute");
    ASSERT_EQ(TopCell(), 44);
    EXPECT_EQ(Rows(), "b|commute");
    ASSERT_TRUE(Tap(kDelete));
    EXPECT_EQ(CellFW::GetMessageTextId(2), 284u);
    ASSERT_TRUE(Tap(kConfirm));
    EXPECT_EQ(Rows(), "commute");

    ASSERT_TRUE(Tap(kRow));
    ASSERT_EQ(TopCell(), 90);
    EXPECT_EQ(Text(kName), "commute");
    EXPECT_EQ(Text(kTime), "17/05/03 08:07-17/05/03 09:15");
    EXPECT_EQ(Icon(Control(kDisplay)), 128);
    EXPECT_EQ(Icon(Control(kColour0)), 130);
}

TEST_P(History, TheTrackDetailStoresEachChangeAtOnce) {
    RecordTrack("t", {2000, 1, 2, 0, 3, 4, 0}, {2001, 1, 2, 2, 3, 5, 0});
    TrackRecord track;
    ASSERT_EQ(PIF_Track_Get(0, &track), 0);
    track.value28 = 0;
    track.value32 = 0xFF123456;   // outside the table
    ASSERT_EQ(PIF_Track_Update(0, reinterpret_cast<const TrackKey*>(&track.value28)), 0);
    UILib_Route::Instance().SetCurrentTrackId(0);
    ASSERT_TRUE(OpenCell(90));
    EXPECT_EQ(Text(kTime), "00/01/02 03:04-01/01/02 03:05");
    EXPECT_EQ(Icon(Control(kDisplay)), 129);
    EXPECT_EQ(Icon(Control(kColour0)), 130);   // the index keeps its first value
    for (uint32_t i = 1; i < 5; ++i) EXPECT_EQ(Icon(Control(kColour0 + i)), 131);

    ASSERT_TRUE(Tap(kDisplay));
    ASSERT_EQ(PIF_Track_Get(0, &track), 0);
    EXPECT_EQ(track.value28, 1u);
    ASSERT_TRUE(Tap(kDisplay));
    ASSERT_EQ(PIF_Track_Get(0, &track), 0);
    EXPECT_EQ(track.value28, 0u);
    EXPECT_EQ(Icon(Control(kDisplay)), 129);

    for (uint32_t i = 0; i < 5; ++i) {
        ASSERT_TRUE(Tap(kColour0 + i));
        ASSERT_EQ(PIF_Track_Get(0, &track), 0);
        EXPECT_EQ(track.value32, Cell_LocusDetail::kColours[i]);
        for (uint32_t k = 0; k < 5; ++k) EXPECT_EQ(Icon(Control(kColour0 + k)), k == i ? 130 : 131);
    }
    EXPECT_EQ(Cell_LocusDetail::kColours[2], 0xFF7B0CB5u);
    EXPECT_STREQ(track.name, "t");
}

// The track detail over the map views, on the service booted with the view configuration.
class ViewedHarness : public JourneyHarness {
protected:
    ViewedHarness() { bootOnSetUp_ = false; }
    void SetUp() override {
        JourneyHarness::SetUp();
        if (HasFatalFailure()) return;
        std::filesystem::copy_file(NAVI_TEST_ROOT "/Data/Item2.dat", Home() + "/Data/Item2.dat");
        Boot();
    }
};

class TrackOnMap : public InBothSkins<ViewedHarness> {
protected:
    void SetUp() override {
        InBothSkins<ViewedHarness>::SetUp();
        if (HasFatalFailure()) return;
        StandIns({2, 44});
        // What the boot's completion does: the map views on their surfaces.
        ASSERT_EQ(UILib_View::Instance().CreateViews(), 0);
    }
    void TearDown() override {
        CloseScreens();
        InBothSkins<ViewedHarness>::TearDown();
    }
};

// The map under the track detail: the track drawn in its colour while its display is on, and
// not once it is switched off; another colour chosen draws it in that one.
TEST_P(TrackOnMap, TheTrackDetailsSwitchesChangeWhatTheMapDraws) {
    // A drive from home to the office, its positions recorded into the track by hand.
    TrackKey key;
    std::memset(&key, 0, sizeof key);
    key.value0 = 1, key.value4 = 0xFFFF0000;
    std::strcpy(key.name, "drive");
    ASSERT_EQ(PIF_Track_Add(&key), 0);
    for (int i = 0; i <= 8; ++i)
        ASSERT_EQ(EDBS_Track_AddPoint(e2e::kHome.x + (e2e::kOffice.x - e2e::kHome.x) * i / 8,
                                      e2e::kHome.y + (e2e::kOffice.y - e2e::kHome.y) * i / 8),
                  0);
    ASSERT_EQ(PIF_Track_StopRecording(), 0);
    TrackRecord track;
    ASSERT_EQ(PIF_Track_Get(0, &track), 0);
    ASSERT_STREQ(track.name, "drive");
    track.value28 = 0;   // switched off to begin with
    ASSERT_EQ(PIF_Track_Update(0, reinterpret_cast<const TrackKey*>(&track.value28)), 0);
    UILib_Route::Instance().SetCurrentTrackId(0);
    ASSERT_TRUE(OpenCell(90));

    // Pixels of one colour on the composed screen.
    auto count = [&](uint32_t argb) {
        const uint16_t want = static_cast<uint16_t>((((argb >> 16) & 0xFF) >> 3) << 11 |
                                                    (((argb >> 8) & 0xFF) >> 2) << 5 | ((argb & 0xFF) >> 3));
        Capture(Home() + "/track.png");
        int n = 0;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 800; ++x) {
                uint16_t p = 0;
                GFX_ReadScreenPixel(x, y, &p);
                n += p == want;
            }
        return n;
    };
    constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00;
    constexpr int kDrawn = 300;   // a track across the map is longer than that
    // With the track off, only the skin's colour buttons have these colours.
    const int redOff = count(kRed), greenOff = count(kGreen);

    ASSERT_TRUE(Tap(kDisplay));
    EXPECT_TRUE(PumpUntil([&] { return count(kRed) > redOff + kDrawn; }, std::chrono::seconds(10)))
        << "red with the display on: " << count(kRed) << ", off: " << redOff;
    ASSERT_TRUE(Tap(kColour0 + 4));
    EXPECT_TRUE(PumpUntil([&] { return count(kGreen) > greenOff + kDrawn && count(kRed) < redOff + kDrawn / 10; },
                          std::chrono::seconds(10)))
        << "green: " << count(kGreen) << " (" << greenOff << " without the track), red " << count(kRed);
    ASSERT_TRUE(Tap(kDisplay));
    EXPECT_TRUE(PumpUntil([&] { return count(kGreen) < greenOff + kDrawn / 10; }, std::chrono::seconds(10)))
        << "green with the display off again: " << count(kGreen) << ", at first " << greenOff;
}

NAVI_BOTH_SKINS(History);
NAVI_BOTH_SKINS(TrackOnMap);
NAVI_BOTH_SKINS(Recalculation);
