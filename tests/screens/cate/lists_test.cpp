// The nearby result list (cell 29) and the category result list (cell 28) on the booted
// service, in both skins: what they search, the rows, the radius, the centres, the keyword
// filter and when they search again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Cell/Search/Cell_ListSrchByCate.h"
#include "Cell/Search/Cell_ListSrchNearby.h"
#include "Cell/Search/PowerRows.h"
#include "Form/Components/ImageBox.h"
#include "Form/Components/MultiTextButton.h"
#include "Lib/PlaceRecord.h"
#include "Lib/UILib_Route.h"
#include "Source/ISProxy/SearchProxy/SearchProxyComn.h"
#include "platform/vkl/VKL.h"
#include "tests/screens/cate/CateScreens.h"

namespace {

constexpr uint32_t kRow0 = 0x40000010, kDir0 = 0x4000000C, kRadius = 0x40000006, kKeyword = 0x40000002,
                   kClear = 0x40000001, kPopup0 = 0x4B000000;
constexpr uint16_t kFilling = 0x2080;

std::vector<PlaceRecord> Page(UILib_SearchBase* library, int32_t rows) {
    std::vector<PlaceRecord> records(static_cast<size_t>(rows));
    std::memset(records.data(), 0, records.size() * sizeof(PlaceRecord));
    int32_t n = 0;
    library->GetPageItems(records.data(), rows, &n);
    records.resize(static_cast<size_t>(n));
    return records;
}

uint32_t Metres(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    const VKL_MapPos a = {x1, y1}, b = {x2, y2};
    uint32_t m = 0;
    VKL_Fenrik_Distance(&m, &a, &b);
    return m;
}

}  // namespace

class NearbyList : public CateScreens {
protected:
    Cell_ListSrchNearby* Screen() { return static_cast<Cell_ListSrchNearby*>(Top()); }
    MultiTextButton* RowAt(int32_t i) {
        UIComponent* c = Control(kRow0 + static_cast<uint32_t>(i));
        return c ? c->AsMultiTextButton() : nullptr;
    }
    int32_t Image(int32_t i) {
        UIComponent* c = Control(kDir0 + static_cast<uint32_t>(i));
        return c && c->AsImageBox() ? c->AsImageBox()->GetImage() : -2;
    }
    // Opens the list on `category` and waits for its first page.
    void Open(uint16_t category) {
        UILib_Common::Instance().SearchCategory = category;
        ASSERT_TRUE(OpenCell(29));
        ASSERT_TRUE(FormShown(64));
        ASSERT_TRUE(Answered(7));
    }
    // The four rows against the page read from the library: empty rows past its end, else
    // the record's name, nearest first within `radius` of home, a direction picture, and
    // what `more` checks of the row (given the distance from home).
    void CheckRows(const std::vector<PlaceRecord>& page, uint32_t radius,
                   const std::function<void(size_t, MultiTextButton*, const PlaceRecord&, uint32_t)>& more) {
        uint32_t before = 0;
        for (size_t i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            MultiTextButton* row = RowAt(static_cast<int32_t>(i));
            ASSERT_NE(row, nullptr);
            if (i >= page.size()) {
                EXPECT_EQ(std::string(row->GetText1().c_str()), "");
                EXPECT_EQ(Image(static_cast<int32_t>(i)), -1);
                continue;
            }
            const uint32_t m = Metres(e2e::kHome.x, e2e::kHome.y, page[i].x, page[i].y);
            EXPECT_LE(m, radius + 1);
            EXPECT_GE(m + 1, before);
            before = m;
            EXPECT_EQ(std::string(row->GetText1().c_str()), page[i].name);
            EXPECT_GE(Image(static_cast<int32_t>(i)), 455);
            EXPECT_LE(Image(static_cast<int32_t>(i)), 462);
            more(i, row, page[i], m);
        }
    }
    size_t Count(uint32_t model, size_t from) {
        const std::vector<uint32_t> events = ModelEvents();
        return static_cast<size_t>(std::count(events.begin() + static_cast<long>(from), events.end(), model));
    }
};
NAVI_BOTH_SKINS(NearbyList);

TEST_P(NearbyList, ACategoryWithinTwoKilometresOfTheMapCentreNearestFirst) {
    Open(kFilling);
    const NearbyCondition& c = Screen()->GetNearbyCondition();
    EXPECT_EQ(c.categoryCode, kFilling);
    EXPECT_EQ(c.wordC, 2000u);
    EXPECT_EQ(static_cast<int32_t>(c.wordA), e2e::kHome.x);
    EXPECT_EQ(static_cast<int32_t>(c.wordB), e2e::kHome.y);
    EXPECT_EQ(c.mode, 0u);
    EXPECT_EQ(c.secondCode, 150);
    EXPECT_EQ(c.wordD, 20000u);
    EXPECT_EQ(UILib_Status::Instance().SearchMode, 5);
    EXPECT_EQ(UILib_SearchMgr::Instance().GetCurrentLibraryId(), 7);
    EXPECT_EQ(Text(kRadius), ::Gbk(293) + "2 km");
    EXPECT_EQ(Text(0x40000007), "\xcd\xa3\xb3\xb5\xb3\xa1");   // the name the menus stored
    EXPECT_EQ(BoxText(kKeyword), ::Gbk(223));
    EXPECT_EQ(Control(kKeyword)->AsEditBox()->GetTextStyle(), GetParam() == 1 ? 67 : 6) << "the night skin's own style";
    EXPECT_FALSE(Pressable(kClear));

    const std::vector<PlaceRecord> page = Page(Lib(7), 4);
    ASSERT_FALSE(page.empty()) << "the demo map has filling stations near home";
    CheckRows(page, 2000, [](size_t i, MultiTextButton* row, const PlaceRecord&, uint32_t) {
        EXPECT_EQ(row->GetPicture(), 388 + static_cast<int32_t>(i));
    });
    EXPECT_EQ(Text(0x40000015), "1");
    EXPECT_EQ(Text(0x40000016), std::to_string(Lib(7)->GetPageCount()));
}

// The title bar's buttons hold their texts whole in either language.
TEST_P(NearbyList, TheTitleBarTextsStandWholeInBothLanguages) {
    for (uint8_t language : {1, 2}) {
        SCOPED_TRACE(static_cast<int>(language));
        UILib_Status::Instance().SetLanguage(language);
        Open(kFilling);
        for (uint32_t id : {0x40000004u, 0x40000005u, 0x40000007u}) EXPECT_TRUE(ShownWhole(id)) << DrawnText(id);
        CloseScreens();
    }
    UILib_Status::Instance().SetLanguage(1);
}

TEST_P(NearbyList, TheRadiusPopupMarksTheRadiusInUseAndAChoiceSearchesAgain) {
    Open(kFilling);
    uint32_t wide = 0;
    Lib(7)->GetTotalCount(&wide);
    ASSERT_TRUE(Tap(kRadius));
    ASSERT_TRUE(FormShown(75));
    const char* labels[] = {"10 km", "5 km", "2 km", "1 km", "500 m"};
    for (uint32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(Text(kPopup0 + i), labels[i]);
        EXPECT_TRUE(Pressable(kPopup0 + i));
        EXPECT_EQ(Selected(kPopup0 + i), i == 2) << i;
    }
    const size_t from = ModelEventCount();
    ASSERT_TRUE(Tap(kPopup0 + 4));
    EXPECT_FALSE(FormShown(75));
    EXPECT_EQ(Text(kRadius), ::Gbk(293) + "500 m");
    EXPECT_EQ(Screen()->GetNearbyCondition().wordC, 500u);
    ASSERT_GE(WaitModel(ME_SF_SEARCH_DONE, from), 0);
    ASSERT_TRUE(Answered(7));
    uint32_t within = 0;
    Lib(7)->GetTotalCount(&within);
    EXPECT_LE(within, wide) << "fewer places within 500 m than within 2 km";
    ASSERT_TRUE(Tap(kRadius));
    EXPECT_TRUE(Selected(kPopup0 + 4));
    EXPECT_FALSE(Selected(kPopup0 + 2));
    ASSERT_TRUE(Tap(0x4B00000B));
    EXPECT_FALSE(FormShown(75));
}

// A search that finds nothing says so on the notice channel besides the empty page; one that
// finds places does not. Filling stations lie near home, none within 500 m; none is named by
// a keyword of Latin letters; without guidance there is no route to search along.
TEST_P(NearbyList, ASearchThatFindsNothingSaysSo) {
    Open(kFilling);
    uint32_t total = 0;
    Lib(7)->GetTotalCount(&total);
    ASSERT_GT(total, 0u);
    EXPECT_NE(CellFW::GetMessageTextId(0), 18u);
    ASSERT_TRUE(Tap(kKeyword));
    UILib_KeyBoard::Instance().SetInputText("zq");
    size_t from = ModelEventCount();
    PostUI(KeyboardStandIn::GO_BACK);
    ASSERT_GE(WaitModel(ME_SF_FILTER_DONE, from), 0);
    ASSERT_TRUE(Answered(7));
    EXPECT_EQ(std::string(RowAt(0)->GetText1().c_str()), "");
    EXPECT_EQ(CellFW::GetMessageTextId(0), 18u);
    EXPECT_TRUE(Pressable(kClear));
    from = ModelEventCount();
    ASSERT_TRUE(Tap(kClear));
    ASSERT_GE(WaitModel(ME_SF_SEARCH_DONE, from), 0);
    ASSERT_TRUE(Answered(7));

    ASSERT_TRUE(Tap(kRadius));
    from = ModelEventCount();
    ASSERT_TRUE(Tap(kPopup0 + 4));   // 500 m
    ASSERT_GE(WaitModel(ME_SF_SEARCH_DONE, from), 0);
    ASSERT_TRUE(Answered(7));
    Lib(7)->GetTotalCount(&total);
    ASSERT_EQ(total, 0u);
    EXPECT_EQ(CellFW::GetMessageTextId(0), 18u);
    EXPECT_EQ(Text(0x40000015), "0");
    EXPECT_EQ(Text(0x40000016), "0");
    CloseScreens();

    ASSERT_FALSE(UILib_Route::Instance().IsGuiding());
    UILib_Common::Instance().NearbySource = 3;
    Open(0xF004);
    EXPECT_EQ(Screen()->GetNearbyCondition().mode, 1u);
    Lib(7)->GetTotalCount(&total);
    ASSERT_EQ(total, 0u);
    EXPECT_EQ(CellFW::GetMessageTextId(0), 18u);
    EXPECT_EQ(std::string(RowAt(0)->GetText1().c_str()), "");
}

TEST_P(NearbyList, AlongTheRouteRowsComeInTheOrderDrivenWithTheirSide) {
    ASSERT_TRUE(FeedGps(e2e::kHome));
    ASSERT_TRUE(GuideTrip());
    UILib_Common::Instance().NearbySource = 3;
    Open(0xF004);   // food and drink: places close to any road
    const NearbyCondition& c = Screen()->GetNearbyCondition();
    EXPECT_EQ(c.mode, 1u);
    EXPECT_EQ(c.wordC, 150u);
    EXPECT_EQ(UILib_Status::Instance().SearchMode, 6);
    for (uint32_t id : {kRadius, kKeyword, kClear}) EXPECT_FALSE(Visible(id)) << std::hex << id;
    EXPECT_TRUE(Selected(0x4000000B));
    const std::vector<PlaceRecord> page = Page(Lib(7), 4);
    ASSERT_FALSE(page.empty()) << "places to eat along the demo trip";
    uint32_t before = 0;
    for (size_t i = 0; i < page.size(); ++i) {
        SCOPED_TRACE(page[i].name);
        uint32_t along = 0, side = 0;
        std::memcpy(&along, page[i].tail, 4);
        std::memcpy(&side, page[i].tail + 4, 4);
        EXPECT_GE(along, before);
        before = along;
        EXPECT_EQ(std::string(RowAt(static_cast<int32_t>(i))->GetText1().c_str()), page[i].name);
        EXPECT_EQ(Image(static_cast<int32_t>(i)), side == 1 ? 463 : 464);
    }
}

TEST_P(NearbyList, TheRouteCentreNeedsACategoryAndNoKeyword) {
    ASSERT_TRUE(FeedGps(e2e::kHome));
    ASSERT_TRUE(GuideTrip());
    Open(kFilling);
    ASSERT_TRUE(Tap(0x40000003));
    ASSERT_TRUE(FormShown(76));
    EXPECT_TRUE(Pressable(0x4C000003));
    EXPECT_TRUE(Pressable(0x4C000002));   // the destination is set
    ASSERT_TRUE(Tap(0x4C000009));
    // A keyword search (category 0).
    CloseScreens();
    UILib_Common::Instance().SetNearbyCategoryName(UIString("x"));
    UILib_KeyBoard::Instance().SetInputText(std::string(1, 'a').c_str());
    UILib_Status::Instance().DetailMode = 4;
    Open(0);
    EXPECT_EQ(Gbk(Screen()->GetKeyword()), "a");
    EXPECT_EQ(std::string(Screen()->GetNearbyCondition().text), "a");
    ASSERT_TRUE(Tap(0x40000003));
    EXPECT_FALSE(Pressable(0x4C000003));
}

TEST_P(NearbyList, ACentreTabSearchesAroundTheVehicleWithoutChangingTheCommonCentre) {
    ASSERT_TRUE(FeedGps(e2e::kOffice));
    Open(kFilling);
    const size_t from = ModelEventCount();
    ASSERT_TRUE(Tap(0x40000009));
    ASSERT_GE(WaitModel(ME_SF_SEARCH_DONE, from), 0);
    ASSERT_TRUE(Answered(7));
    EXPECT_TRUE(Selected(0x40000009));
    EXPECT_FALSE(Selected(0x40000008));
    EXPECT_EQ(Screen()->GetCentreKind(), 1);
    EXPECT_EQ(UILib_Common::Instance().NearbySource, 0);
    const NearbyCondition& c = Screen()->GetNearbyCondition();
    EXPECT_LT(Metres(static_cast<int32_t>(c.wordA), static_cast<int32_t>(c.wordB), e2e::kOffice.x, e2e::kOffice.y), 100u);
}

class CategoryList : public CateScreens {
protected:
    Cell_ListSrchByCate* Screen() { return static_cast<Cell_ListSrchByCate*>(Top()); }
    MultiTextButton* RowAt(int32_t i) {
        UIComponent* c = Control(0x4200000B + static_cast<uint32_t>(i));
        return c ? c->AsMultiTextButton() : nullptr;
    }
};
NAVI_BOTH_SKINS(CategoryList);

TEST_P(CategoryList, ListsTheCategoryFiveAPageAndGuidesToARow) {
    ASSERT_TRUE(FeedGps(e2e::kHome));
    UILib_Common::Instance().SearchCategory = kFilling;
    ASSERT_TRUE(OpenCell(28));
    ASSERT_TRUE(FormShown(66));
    EXPECT_EQ(UILib_Status::Instance().SearchMode, 7);
    ASSERT_TRUE(Answered(6));
    EXPECT_EQ(Screen()->GetConditionCategory(), kFilling);
    EXPECT_EQ(Text(0x42000010), ::Gbk(257));
    EXPECT_TRUE(ShownWhole(0x42000010)) << DrawnText(0x42000010);
    const std::vector<PlaceRecord> page = Page(Lib(6), 5);
    ASSERT_FALSE(page.empty());
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const uint32_t guide = 0x42000001 + static_cast<uint32_t>(i);
        if (i >= page.size()) {
            EXPECT_FALSE(Visible(guide));
            continue;
        }
        EXPECT_EQ(std::string(RowAt(static_cast<int32_t>(i))->GetText1().c_str()), page[i].name);
        EXPECT_TRUE(Visible(guide));
        EXPECT_TRUE(Pressable(guide));
        EXPECT_EQ(Text(guide), ::Gbk(280));
    }
    // The farthest of the page, so that it is not at the start.
    size_t far = 0;
    for (size_t i = 0; i < page.size(); ++i)
        if (Metres(e2e::kHome.x, e2e::kHome.y, page[i].x, page[i].y) >
            Metres(e2e::kHome.x, e2e::kHome.y, page[far].x, page[far].y))
            far = i;
    ASSERT_GT(Metres(e2e::kHome.x, e2e::kHome.y, page[far].x, page[far].y), 200u);
    ASSERT_TRUE(Tap(0x42000001 + static_cast<uint32_t>(far)));
    EXPECT_EQ(TopCell(), 53);
    DEPointRec dest;
    std::memset(&dest, 0, sizeof dest);
    ASSERT_EQ(UILib_Route::Instance().GetRoutePoint(5, &dest), 0);
    EXPECT_EQ(dest.x, page[far].x);
    EXPECT_EQ(dest.y, page[far].y);
    EXPECT_EQ(UILib_Status::Instance().CommitMode, 1);
}

TEST_P(CategoryList, SearchesAgainOnlyForAnotherCategoryOrAfterAnotherList) {
    UseCell(3, [] { return static_cast<Cell*>(new KeyboardStandIn); });
    UILib_Common::Instance().SearchCategory = kFilling;
    const size_t opened = ModelEventCount();
    ASSERT_TRUE(OpenCell(28));
    ASSERT_TRUE(Answered(6));
    // The search service's own notices since `from`; the route and guidance services post
    // theirs beside them at any time.
    const auto searchNotices = [this](size_t from) {
        const std::vector<uint32_t> ids = ModelEvents();
        return std::count_if(ids.begin() + static_cast<std::ptrdiff_t>(std::min(from, ids.size())), ids.end(),
                             [](uint32_t id) { return id >= ME_SF_SEARCH_DONE && id <= ME_SF_PICKUP_SEARCH_DONE; });
    };
    // The list takes its rows before the search has posted its last notice: counting starts
    // after the opening search is done.
    ASSERT_GE(WaitModel(ME_SF_SEARCH_DONE, opened), 0);
    // The same category chosen again: no search.
    size_t from = ModelEventCount();
    ASSERT_TRUE(Tap(0x4200000A));
    ASSERT_EQ(TopCell(), 9);
    ASSERT_TRUE(Tap(0x20020002));   // filling stations again
    ASSERT_EQ(TopCell(), 28);
    Pump();
    EXPECT_FALSE(Lib(6)->IsDeferredPending());
    EXPECT_EQ(searchNotices(from), 0);
    // Another one: a new search.
    ASSERT_TRUE(Tap(0x4200000A));
    ASSERT_TRUE(Tap(0x20020006));   // rated hotels
    ASSERT_EQ(TopCell(), 28);
    ASSERT_GE(WaitModel(ME_SF_SEARCH_DONE, from), 0);
    ASSERT_TRUE(Answered(6));
    EXPECT_EQ(Screen()->GetConditionCategory(), 0x7080u);
    EXPECT_EQ(Text(0x4200000A), "\xd0\xc7\xbc\xb6\xb1\xf6\xb9\xdd");
    // Back from the map: the results stay; after another list used the manager: a search.
    ASSERT_TRUE(Tap(0x4200000B));
    ASSERT_EQ(TopCell(), 3);
    from = ModelEventCount();
    PostUI(KeyboardStandIn::GO_BACK);
    ASSERT_EQ(TopCell(), 28);
    Pump();
    EXPECT_EQ(searchNotices(from), 0);
    ASSERT_TRUE(Tap(0x4200000B));
    UILib_SearchMgr::Instance().SetCurrentLibraryId(7);
    PostUI(KeyboardStandIn::GO_BACK);
    ASSERT_GE(WaitModel(ME_SF_SEARCH_DONE, from), 0);
    ASSERT_TRUE(Answered(6));
    EXPECT_EQ(UILib_SearchMgr::Instance().GetCurrentLibraryId(), 6);
}

// With the charging data files present, charging stations are searched by their own library
// with their own radius table.
namespace {

// The charging data files in the map data folder while it lives.
struct ChargingData {
    std::string poi, map;
    bool made = false;
    ChargingData() {
        char folder[260] = {};
        if (VKL_Get_MapData_Dir(folder, sizeof folder) != 0) return;
        poi = std::string(folder) + "power.poi", map = std::string(folder) + "power.map";
        made = true;
        for (const std::string& f : {poi, map}) {
            FILE* out = std::fopen(f.c_str(), "wb");
            made = made && out;
            if (out) std::fclose(out);
        }
    }
    ~ChargingData() {
        std::remove(poi.c_str());
        std::remove(map.c_str());
    }
};

}  // namespace

// A keyword typed while a category is listed narrows the rows found without a new search,
// whatever the category: one class, a group of classes (food and drink, searched class by
// class), or the charging stations of their own library; clearing it searches again.
TEST_P(NearbyList, AKeywordNarrowsTheCategoryWithoutANewSearchAndClearingItSearchesAgain) {
    const struct {
        const char* what;
        uint16_t category;
        int32_t library;
    } kCases[] = {
        {"filling stations", kFilling, 7},
        {"food and drink, a group", 0xF004, 7},
        {"charging stations", Cell_ListSrchNearby::CHARGING_CATEGORY, 28},
    };
    ChargingData files;
    ASSERT_TRUE(files.made);
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        UILib_Common::Instance().SearchCategory = c.category;
        UILib_KeyBoard::Instance().SetInputText("");
        ASSERT_TRUE(OpenCell(29));
        ASSERT_TRUE(Answered(c.library));
        ASSERT_EQ(UILib_SearchMgr::Instance().GetCurrentLibraryId(), c.library);
        uint32_t all = 0;
        Lib(c.library)->GetTotalCount(&all);
        const std::vector<PlaceRecord> page = Page(Lib(c.library), 4);
        ASSERT_GE(page.size(), 1u);
        // A character inside the first name (its second, where it has more than one).
        const std::string name = page[0].name;
        const std::string keyword = name.substr(name.size() >= 4 ? 2 : 0, 2);
        ASSERT_TRUE(Tap(kKeyword));
        ASSERT_EQ(TopCell(), 12 + UILib_KeyBoard::Instance().GetInputMode());
        EXPECT_EQ(UILib_Status::Instance().DetailMode, 4);
        EXPECT_EQ(UILib_Status::Instance().EditMode, 1);
        UILib_KeyBoard::Instance().SetInputText(keyword.c_str());
        const size_t from = ModelEventCount();
        PostUI(KeyboardStandIn::GO_BACK);
        ASSERT_EQ(TopCell(), 29);
        ASSERT_GE(WaitModel(ME_SF_FILTER_DONE, from), 0);
        ASSERT_TRUE(Answered(c.library));
        EXPECT_EQ(Count(ME_SF_SEARCH_DONE, from), 0u) << "the results present are filtered";
        EXPECT_EQ(Gbk(Screen()->GetKeyword()), keyword);
        EXPECT_EQ(BoxText(kKeyword), keyword);
        EXPECT_TRUE(Pressable(kClear));
        ASSERT_TRUE(RowAt(0));
        EXPECT_EQ(std::string(RowAt(0)->GetText1().c_str()), name) << "the row the keyword came from stays";
        for (int32_t i = 0; i < 4; ++i) {
            const std::string shown = RowAt(i)->GetText1().c_str();
            if (!shown.empty()) {
                EXPECT_NE(shown.find(keyword), std::string::npos) << shown;
            }
        }
        EXPECT_NE(Text(0x40000016), "0");
        EXPECT_TRUE(UILib_KeyBoard::Instance().GetInputText().empty());

        const size_t cleared = ModelEventCount();
        ASSERT_TRUE(Tap(kClear));
        ASSERT_GE(WaitModel(ME_SF_SEARCH_DONE, cleared), 0);
        ASSERT_TRUE(Answered(c.library));
        uint32_t again = 0;
        Lib(c.library)->GetTotalCount(&again);
        EXPECT_EQ(again, all);
        EXPECT_EQ(BoxText(kKeyword), ::Gbk(223));
        EXPECT_FALSE(Pressable(kClear));
    }
}

TEST_P(NearbyList, ChargingStationsUseTheChargingLibraryAndItsRadii) {
    ChargingData files;
    ASSERT_TRUE(files.made);
    UILib_Common::Instance().SearchCategory = Cell_ListSrchNearby::CHARGING_CATEGORY;
    ASSERT_TRUE(OpenCell(29));
    ASSERT_TRUE(Answered(28));
    EXPECT_TRUE(Screen()->IsChargingMode());
    EXPECT_EQ(UILib_Status::Instance().SearchMode, 28);
    EXPECT_EQ(UILib_SearchMgr::Instance().GetCurrentLibraryId(), 28);
    const NearbyCondition& c = Screen()->GetChargingCondition();
    EXPECT_EQ(c.wordB, 20000u);
    EXPECT_EQ(c.wordC & 0xFFFF, 0x2120u);
    EXPECT_EQ(static_cast<int32_t>(c.wordD), e2e::kHome.x);
    EXPECT_EQ(static_cast<int32_t>(c.wordE), e2e::kHome.y);
    EXPECT_EQ(Text(kRadius), ::Gbk(293) + "20 km");
    ASSERT_TRUE(Tap(kRadius));
    const char* labels[] = {"100 km", "50 km", "20 km", "10 km", "5 km"};
    for (uint32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(Text(kPopup0 + i), labels[i]);
        EXPECT_EQ(Selected(kPopup0 + i), i == 2) << i;
    }
    ASSERT_TRUE(Tap(kPopup0));
    EXPECT_EQ(Screen()->GetChargingRadius(), 100000);
    EXPECT_EQ(Screen()->GetRadius(), 2000) << "the nearby radius keeps its value";
    ASSERT_TRUE(Answered(28));
}

// Without the charging data files the charging category is an ordinary nearby category.
TEST_P(NearbyList, WithoutTheChargingDataTheChargingCategoryIsSearchedAsAnyOther) {
    UILib_Common::Instance().SearchCategory = Cell_ListSrchNearby::CHARGING_CATEGORY;
    ASSERT_TRUE(OpenCell(29));
    ASSERT_TRUE(Answered(7));
    EXPECT_FALSE(Screen()->IsChargingMode());
    EXPECT_EQ(UILib_SearchMgr::Instance().GetCurrentLibraryId(), 7);
    EXPECT_NE(UILib_Status::Instance().SearchMode, 28);
    EXPECT_EQ(Text(kRadius), ::Gbk(293) + "2 km");
    ASSERT_TRUE(Tap(kRadius));
    EXPECT_EQ(Text(kPopup0), "10 km");
}

// Charging rows show the station's own address and telephone (the library's general fields
// hold other texts), with the distance from the centre, nearest first.
TEST_P(NearbyList, ChargingRowsShowTheStationsOwnTexts) {
    ChargingData files;
    ASSERT_TRUE(files.made);
    UILib_Common::Instance().SearchCategory = Cell_ListSrchNearby::CHARGING_CATEGORY;
    ASSERT_TRUE(OpenCell(29));
    ASSERT_TRUE(Answered(28));
    ASSERT_TRUE(Tap(kRadius));
    ASSERT_TRUE(Tap(kPopup0));   // 100 km: the demo stations lie around several cities
    ASSERT_TRUE(Answered(28));
    const std::vector<PlaceRecord> page = Page(Lib(28), 4);
    ASSERT_FALSE(page.empty()) << "the demo map has charging stations within 100 km of home";
    CheckRows(page, 100000, [](size_t, MultiTextButton* row, const PlaceRecord& r, uint32_t m) {
        UIString area;
        UILib_Common::Instance().GetAreaName(area, r.areaCode);
        EXPECT_EQ(std::string(row->GetText2().c_str()), std::string(area.c_str()) + PowerRows_Address(r));
        UIString phone;
        EXPECT_EQ(std::string(row->GetText3().c_str()), Cell_List::FirstPhone(phone, PowerRows_Telephone(r)).c_str());
        EXPECT_FALSE(std::string(row->GetText3().c_str()).empty()) << "every demo station has a telephone";
        UIString distance;
        EXPECT_EQ(std::string(row->GetText4().c_str()), UILib_Common::FormatDistance(distance, 1, m).c_str());
    });
    // Name, address, telephone and distance are all drawn, none over another.
    for (uint32_t i = 0; i < page.size(); ++i) EXPECT_EQ(TextsApart(0x40000010 + i), 4) << "row " << i;
}

// A category that the area does not hold: the empty page and the no-result notice.
TEST_P(CategoryList, ACategoryTheAreaDoesNotHoldSaysSo) {
    UILib_Common::Instance().SearchCategory = 0x0001;
    ASSERT_TRUE(OpenCell(28));
    ASSERT_TRUE(Answered(6));
    uint32_t total = 1;
    Lib(6)->GetTotalCount(&total);
    ASSERT_EQ(total, 0u);
    EXPECT_EQ(CellFW::GetMessageTextId(0), 18u);
    EXPECT_EQ(std::string(RowAt(0)->GetText1().c_str()), "");
    EXPECT_FALSE(Visible(0x42000001));
}
