// The area choice and the map-code entry on the booted service over the small map, in
// both skins: the area tree, the recent areas, the vehicle's area, codes typed, refused
// and found.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "Cell/Search/Cell_SelectArea.h"
#include "Cell/Search/Cell_SrchMapCode.h"
#include "Form/Components/Button.h"
#include "Form/Components/EditBox.h"
#include "Lib/UILib_Common.h"
#include "Lib/UILib_KeyBoard.h"
#include "Lib/UILib_SearchBase.h"
#include "Lib/UILib_Status.h"
#include "Lib/UILib_View.h"
#include "Lib/UIText.h"
#include "platform/engines/MapData.h"
#include "platform/vkl/VKL.h"
#include "Source/Proxy/Search.h"
#include "tests/screens/harness/JourneyHarness.h"
#include "tests/screens/harness/MapPlaces.h"
#include "tests/screens/navi/NaviScreens.h"

namespace {

constexpr int32_t kGuangdong = 0x44000000, kGuangzhou = 0x44010000, kBeijing = 0x11000000;

UIString AreaName(uint32_t code) {
    UIString name;
    return UILib_Common::Instance().GetAreaNameOf(name, code);
}

constexpr uint32_t kOpen = 0x2FFF2;

// The screen that opens the one under test, as the lists open the area choice.
class Opener : public CellNavi {
public:
    int OnEvent(uint32_t id, uint32_t p1, uint32_t p2) override {
        if (id == kOpen) return PushCell(static_cast<int32_t>(p1)), 0;
        return CellNavi::OnEvent(id, p1, p2);
    }
};

}  // namespace

class AreaScreens : public InBothSkins<JourneyHarness> {
protected:
    void SetUp() override {
        InBothSkins<JourneyHarness>::SetUp();
        StandIns({2, 12});
        for (int32_t id : {3, 17, 18, 19, 20, 21}) UseCell(id, [] { return static_cast<Cell*>(new KeyboardStandIn); });
        UseCell(26, [] { return static_cast<Cell*>(new Opener); });
        UILib_Status::Instance().SearchMode = 0;
    }
    // The area choice over a screen that opened it, as the lists do.
    void OpenOver(int32_t current) {
        UILib_Common::Instance().SetCurrentAreaCode(current);
        ASSERT_TRUE(OpenCell(26));
        PostUI(kOpen, 8);
        Pump();
        ASSERT_EQ(TopCell(), 8);
    }
    // The index of the entry showing `name`, -1 when none does.
    int32_t EntryOf(const UIString& name) {
        for (uint32_t k = 0; k < SA_ITEMS; ++k)
            if (Visible(SA_ITEM_0 + k) && Text(SA_ITEM_0 + k) == name.c_str()) return static_cast<int32_t>(k);
        return -1;
    }
    Cell_SelectArea* Screen() { return static_cast<Cell_SelectArea*>(Top()); }
};

NAVI_BOTH_SKINS(AreaScreens);

TEST_P(AreaScreens, DownTheTreeToADistrictOrAWholeCityOrProvince) {
    // Outside a municipality the cities of the current province come first.
    OpenOver(kGuangzhou);
    EXPECT_EQ(Screen()->GetLevel(), 1);
    EXPECT_EQ(Text(SA_LEVEL_TAB), AreaName(kGuangdong).c_str());
    EXPECT_EQ(Text(SA_ITEM_0), Gbk(196));
    EXPECT_EQ(Text(SA_ITEM_0 + 1), Gbk(201));
    // "Province": the province's code with its lower 24 bits cleared.
    ASSERT_TRUE(Tap(SA_ITEM_0 + 1));
    EXPECT_EQ(TopCell(), 26);
    EXPECT_EQ(UILib_Common::Instance().GetCurrentAreaCode(), kGuangdong);

    // A city with districts opens them; "All" takes the city as listed.
    OpenOver(kGuangzhou);
    const int32_t city = EntryOf(AreaName(kGuangzhou));
    ASSERT_GE(city, 2);
    ASSERT_TRUE(Tap(SA_ITEM_0 + static_cast<uint32_t>(city)));
    EXPECT_EQ(Screen()->GetLevel(), 2);
    EXPECT_EQ(Text(SA_ITEM_0 + 1), Gbk(197));
    ASSERT_TRUE(Tap(SA_ITEM_0 + 1));
    EXPECT_EQ(UILib_Common::Instance().GetCurrentAreaCode(), kGuangzhou);

    // A district is chosen at once.
    OpenOver(kGuangzhou);
    ASSERT_TRUE(Tap(SA_ITEM_0 + static_cast<uint32_t>(EntryOf(AreaName(kGuangzhou)))));
    ASSERT_TRUE(Visible(SA_ITEM_0 + 2));
    const std::string district = Text(SA_ITEM_0 + 2);
    ASSERT_TRUE(Tap(SA_ITEM_0 + 2));
    EXPECT_EQ(TopCell(), 26);
    const int32_t chosen = UILib_Common::Instance().GetCurrentAreaCode();
    EXPECT_EQ(chosen & 0xFFFF0000, kGuangzhou);
    EXPECT_NE(chosen & 0xFFFF, 0);
    EXPECT_EQ(AreaName(static_cast<uint32_t>(chosen)).c_str(), district);
}

TEST_P(AreaScreens, AMunicipalityStartsAtTheProvincesAndLeadsStraightToItsDistricts) {
    OpenOver(kBeijing | 0x05);
    EXPECT_EQ(Screen()->GetLevel(), 0);
    EXPECT_EQ(Text(SA_LEVEL_TAB), Gbk(200));
    const int32_t beijing = EntryOf(AreaName(kBeijing));
    ASSERT_GE(beijing, 0);
    ASSERT_TRUE(Tap(SA_ITEM_0 + static_cast<uint32_t>(beijing)));
    EXPECT_EQ(Screen()->GetLevel(), 2);   // no city level
    EXPECT_EQ(Text(SA_ITEM_0 + 1), Gbk(197));
    // Back up a level from a municipality's districts: the provinces again.
    ASSERT_TRUE(Tap(SA_ITEM_0));
    EXPECT_EQ(Screen()->GetLevel(), 0);
    // Paging shows the provinces page by page, the labels following.
    EXPECT_EQ(Text(SA_PAGE), "1");
}

TEST_P(AreaScreens, RecentAreasAndTheVehiclesAreaAreChosenAtOnce) {
    UILib_SearchBase::ClearSearchHistory();
    // An area the map lacks (Nanning) has no name to show: it leaves no hole among the others.
    const uint32_t recent[] = {static_cast<uint32_t>(kGuangzhou), 0x45010000u, static_cast<uint32_t>(kBeijing | 0x05)};
    for (const uint32_t& code : recent)
        UILib_SearchBase::RememberSearch(&code, nullptr, nullptr, UIString(), UIString(), UIString());
    OpenOver(kGuangzhou);
    ASSERT_TRUE(Tap(SA_RECENT_TAB));
    EXPECT_TRUE(Screen()->RecentTabShown());
    EXPECT_FALSE(Pressable(SA_PREV_PAGE));
    EXPECT_FALSE(Pressable(SA_NEXT_PAGE));
    EXPECT_FALSE(Pressable(SA_ITEM_0 + 2));   // two recent areas only
    EXPECT_TRUE(Pressable(SA_ITEM_0) && Pressable(SA_ITEM_0 + 1));
    const int32_t k = EntryOf(AreaName(kBeijing | 0x05));
    ASSERT_GE(k, 0);
    EXPECT_LT(k, 2);
    ASSERT_TRUE(Tap(SA_ITEM_0 + static_cast<uint32_t>(k)));
    EXPECT_EQ(UILib_Common::Instance().GetCurrentAreaCode(), kBeijing | 0x05);
    UILib_SearchBase::ClearSearchHistory();
}

// While the vehicle's position lies in no area (no district to take), both vehicle buttons
// are empty and cannot be pressed: an area 0 would make every search find nothing. In a
// district the button chooses the whole area of the position.
TEST_P(AreaScreens, TheVehiclesDistrictIsChosenOnlyWhileItHasOne) {
    ASSERT_TRUE(FeedGps(e2e::kHome));   // outside the small map's areas
    uint32_t car = 1;
    ASSERT_EQ(PIF_SRH_SetAreaFromCarPosition(&car), 0);
    ASSERT_EQ(car, 0u);
    OpenOver(kGuangzhou);
    for (uint32_t id : {SA_CAR_CITY, SA_CAR_DISTRICT}) {
        EXPECT_EQ(Text(id), "") << std::hex << id;
        EXPECT_FALSE(Pressable(id)) << std::hex << id;
    }
    ASSERT_TRUE(Tap(SA_CAR_DISTRICT));
    EXPECT_EQ(TopCell(), 8);
    EXPECT_EQ(UILib_Common::Instance().GetCurrentAreaCode(), kGuangzhou);

    MapDataArea district{};
    ASSERT_EQ(MapData_GetAreaByCode(110105, &district), 0);
    const e2e::Spot inside = {static_cast<int32_t>((int64_t{district.bounds.minX} + district.bounds.maxX) / 2),
                              static_cast<int32_t>((int64_t{district.bounds.minY} + district.bounds.maxY) / 2)};
    ASSERT_TRUE(FeedGps(inside));
    ASSERT_EQ(PIF_SRH_SetAreaFromCarPosition(&car), 0);
    ASSERT_EQ(car, static_cast<uint32_t>(kBeijing | 0x05));
    OpenOver(kGuangzhou);
    EXPECT_EQ(Text(SA_CAR_DISTRICT), AreaName(car).c_str());
    EXPECT_TRUE(Pressable(SA_CAR_CITY));
    EXPECT_TRUE(Pressable(SA_CAR_DISTRICT));
    ASSERT_TRUE(Tap(SA_CAR_DISTRICT));
    EXPECT_EQ(UILib_Common::Instance().GetCurrentAreaCode(), static_cast<int32_t>(car));
}

// Asked for, the current area is taken once from the vehicle's position: the area choice then
// opens on the vehicle's province, and a later choice is not overridden.
TEST_P(AreaScreens, AnAskedRefreshTakesTheVehiclesAreaOnce) {
    // The vehicle in the middle of a district of the capital.
    MapDataArea district{};
    ASSERT_EQ(MapData_GetAreaByCode(110105, &district), 0);
    const e2e::Spot inside = {static_cast<int32_t>((int64_t{district.bounds.minX} + district.bounds.maxX) / 2),
                              static_cast<int32_t>((int64_t{district.bounds.minY} + district.bounds.maxY) / 2)};
    ASSERT_TRUE(FeedGps(inside));
    uint32_t car = 0;
    ASSERT_EQ(PIF_SRH_SetAreaFromCarPosition(&car), 0);
    ASSERT_EQ(car, static_cast<uint32_t>(kBeijing | 0x05));
    UILib_Common::Instance().SetCurrentAreaCode(kGuangzhou);
    UILib_Common::Instance().AreaRefresh = 1;
    ASSERT_TRUE(OpenCell(26));
    PostUI(kOpen, 8);
    Pump();
    ASSERT_EQ(TopCell(), 8);
    // The choice opened on the vehicle's area: a municipality shows the provinces.
    EXPECT_EQ(UILib_Common::Instance().AreaRefresh, 0);
    EXPECT_EQ(UILib_Common::Instance().GetCurrentAreaCode(), kBeijing | 0x05);
    EXPECT_EQ(Screen()->GetLevel(), 0);
    // Asked once: a later choice stands.
    UILib_Common::Instance().SetCurrentAreaCode(kGuangzhou);
    EXPECT_EQ(UILib_Common::Instance().GetCurrentAreaCode(), kGuangzhou);
}

TEST_P(AreaScreens, SearchingAnAreaByNameOpensTheAreaKeyboardAndTheModeComesBack) {
    OpenOver(kGuangzhou);
    UILib_Status::Instance().SearchMode = 3;
    ASSERT_TRUE(Tap(SA_BY_NAME));
    EXPECT_EQ(TopCell(), 17 + UILib_KeyBoard::Instance().GetInputMode());
    EXPECT_EQ(UILib_Status::Instance().AreaPickMode, 1);
    EXPECT_EQ(UILib_Status::Instance().SearchMode, 20);
    // Back on the area choice the mode stays the area search's until the screen goes.
    PostUI(KeyboardStandIn::GO_BACK);
    Pump();
    ASSERT_EQ(TopCell(), 8);
    EXPECT_EQ(UILib_Status::Instance().SearchMode, 20);
    ASSERT_TRUE(Tap(SA_RETURN));
    EXPECT_EQ(TopCell(), 26);
    EXPECT_EQ(UILib_Status::Instance().SearchMode, 3);
    UILib_Status::Instance().AreaPickMode = 0;
}

// ---- The map code ---------------------------------------------------------------------------

class MapCodeEntry : public AreaScreens {
protected:
    void Type(const char* code) {
        for (const char* p = code; *p; ++p) {
            const char* caps = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
            Tap(SMC_KEY_0 + static_cast<uint32_t>(std::strchr(caps, *p) - caps));
        }
    }
    Cell_SrchMapCode* Screen() { return static_cast<Cell_SrchMapCode*>(Top()); }
    std::string Shown() { return static_cast<EditBox*>(Control(SMC_EDIT))->GetText().c_str(); }
};

NAVI_BOTH_SKINS(MapCodeEntry);

TEST_P(MapCodeEntry, TypingIsHeldToNineCharactersOfTheCodeAlphabet) {
    ASSERT_TRUE(OpenCell(24));
    EXPECT_FALSE(Pressable(SMC_DELETE));
    EXPECT_FALSE(Pressable(SMC_SEARCH));
    // The keys of I and O are off; their hardware keys type nothing either.
    EXPECT_FALSE(Pressable(SMC_KEY_0 + 18));
    EXPECT_FALSE(Pressable(SMC_KEY_0 + 24));
    EXPECT_TRUE(Pressable(SMC_KEY_0 + 17));
    PostUI(0x811646 + 18);
    PostUI(0x811646 + 24);
    Pump();
    EXPECT_EQ(Screen()->GetCode(), "");

    const struct {
        const char* typed;
        const char* shown;
    } cases[] = {{"AB", "AB"}, {"C", "ABC"}, {"D", "ABC-D"}, {"EF", "ABC-DEF"}, {"G", "ABC-DEF-G"}, {"HJ", "ABC-DEF-GHJ"},
                 {"K", "ABC-DEF-GHJ"}};
    for (const auto& c : cases) {
        Type(c.typed);
        EXPECT_EQ(Shown(), c.shown) << c.typed;
    }
    EXPECT_TRUE(Pressable(SMC_SEARCH));
    EXPECT_FALSE(static_cast<EditBox*>(Control(SMC_EDIT))->IsCaretShown());
    ASSERT_TRUE(Tap(SMC_DELETE));
    EXPECT_EQ(Shown(), "ABC-DEF-GH");
    EXPECT_FALSE(Pressable(SMC_SEARCH));
    EXPECT_TRUE(static_cast<EditBox*>(Control(SMC_EDIT))->IsCaretShown());
    for (int i = 0; i < 9; ++i) PostUI(0x811641);
    Pump();
    EXPECT_EQ(Shown(), "");
    EXPECT_FALSE(Pressable(SMC_DELETE));
}

TEST_P(MapCodeEntry, ARefusedCodeIsToldAndKeptForCorrection) {
    ASSERT_TRUE(OpenCell(24));
    Type("123456789");
    ASSERT_TRUE(Tap(SMC_SEARCH));
    EXPECT_EQ(TopCell(), 24);
    EXPECT_TRUE(FormShown(18));
    EXPECT_EQ(Text(0x12660000), Gbk(33));
    EXPECT_EQ(Screen()->GetCode(), "123456789");
}

TEST_P(MapCodeEntry, ThePlaceOfACodeOpensOnTheMapAndTheCodeIsOfferedAgain) {
    UILib_SearchBase::ClearSearchHistory();
    // A place of the map, by the code its detail would show.
    MapDataPoi place;
    ASSERT_TRUE(FirstPoiOfTheMap(&place));
    const MapDataPoint at = place.position;
    char code[15] = {};
    ASSERT_EQ(VKL_SMI_KVT_GPSID_Encode_Location(at.x, at.y, code, sizeof code), 0);
    ASSERT_TRUE(OpenCell(24));
    EXPECT_FALSE(Pressable(SMC_RECENT));
    Type(code);
    ASSERT_TRUE(Tap(SMC_SEARCH));
    ASSERT_TRUE(PumpUntil([&] { return TopCell() == 3; })) << "no map browsing after the pick-up search";
    const int32_t* point = UILib_View::Instance().GetBrowsePoint();
    EXPECT_LE(std::abs(point[0] - at.x), 320);
    EXPECT_LE(std::abs(point[1] - at.y), 320);
    UIString name;
    EXPECT_FALSE(UILib_View::Instance().GetBrowsePointName(name).empty());
    EXPECT_EQ(UILib_View::Instance().GetBrowseMode(), 7);
    EXPECT_EQ(UILib_Status::Instance().ShowOnMap, 0);

    // Back on the entry the code is still there and now offered in the recent codes.
    PostUI(KeyboardStandIn::GO_BACK);
    Pump();
    ASSERT_EQ(TopCell(), 24);
    EXPECT_EQ(Screen()->GetCode(), code);
    ASSERT_TRUE(Tap(SMC_RECENT));
    EXPECT_TRUE(FormShown(SMC_POPUP_FORM));
    EXPECT_EQ(Text(SMC_POPUP_FIRST), Cell_SrchMapCode::FormatCode(UIString(code)).c_str());
    EXPECT_FALSE(Pressable(SMC_POPUP_FIRST + 1));
    // The same code again changes nothing; the popup closes.
    ASSERT_TRUE(Tap(SMC_POPUP_FIRST));
    EXPECT_FALSE(FormShown(SMC_POPUP_FORM));
    EXPECT_EQ(Screen()->GetCode(), code);
    UILib_SearchBase::ClearSearchHistory();
}

// Every place of the map found again by the code its detail shows, within the code's cell.
class MapCodes : public JourneyHarness {};

TEST_F(MapCodes, EveryPlaceOfTheMapComesBackWithinItsCell) {
    struct Tally {
        int places = 0, wrong = 0;
    } tally;
    ASSERT_GT(MapData_ForEachPoi(
                  [](const MapDataPoi* poi, void* context) {
                      Tally& t = *static_cast<Tally*>(context);
                      ++t.places;
                      UILib_Common& common = UILib_Common::Instance();
                      const VKL_MapPos at = {poi->position.x, poi->position.y};
                      UIString code;
                      VKL_MapPos back = {0, 0};
                      if (common.EncodeLocationCode(code, &at) != 0 || code.length() != 9 ||
                          common.DecodeLocationCode(code.c_str(), &back) != 0 ||
                          std::abs(back.longitude - at.longitude) > 320 || std::abs(back.latitude - at.latitude) > 320)
                          ++t.wrong;
                      return 0;
                  },
                  &tally),
              0);
    EXPECT_GT(tally.places, 0);
    EXPECT_EQ(tally.wrong, 0);
}
