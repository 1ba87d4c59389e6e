// The charging-station lists over the demo map's Beijing stations (at fixed spots around
// the home of the demo trip), with stand-ins for the map and the keyboards.
#include <set>
#include <string>
#include <vector>

#include "Cell/Base/ScreenQuery.h"
#include "Cell/Search/Cell_ListSrchPower.h"
#include "Cell/Search/Cell_ListSrchPowerNearby.h"
#include "Cell/Tools/Cell_Detail_Power.h"
#include "Form/Components/Button.h"
#include "Form/Components/EditBox.h"
#include "Form/Components/ImageBox.h"
#include "Form/Components/MultiTextButton.h"
#include "Lib/UILib_AddrBook.h"
#include "Lib/UILib_KeyBoard.h"
#include "Lib/UILib_View.h"
#include "tests/screens/dealer/DealerScreens.h"

namespace {

std::string Utf8(const std::string& gbk) { return ScreenQuery_Utf8(gbk); }
std::string Gbk(const char* utf8Text);

}  // namespace

class PowerLists : public DealerScreens {
protected:
    void SetUp() override {
        DealerScreens::SetUp();
        if (HasFatalFailure()) return;
        StandIns({2, 3, 8});
        KeyboardStandIns();
        UILib_Common::Instance().NearbySource = 0;
        UILib_KeyBoard::Instance().ClearInputText();
        UILib_Status::Instance().DetailMode = 8;
        ASSERT_TRUE(FeedGps(e2e::kHome));
    }
    bool Open(int32_t cell) {
        const size_t from = ModelEventCount();
        return OpenOver(7, cell) && SearchAnswered(from);
    }
    // The names on the rows, in UTF-8.
    std::set<std::string> Rows(uint32_t first, uint32_t n) {
        std::set<std::string> names;
        for (uint32_t i = 0; i < n; ++i) {
            const std::string name = Utf8(Text(first + i));
            if (!name.empty()) names.insert(name);
        }
        return names;
    }
    std::string KeywordText() {
        UIComponent* c = Control(Cell_ListSrchPowerNearby::KEYWORD);
        EditBox* box = c ? c->AsEditBox() : nullptr;
        return box ? box->GetText().c_str() : "";
    }
    MultiTextButton* Row(uint32_t id) {
        UIComponent* c = Control(id);
        return c ? c->AsMultiTextButton() : nullptr;
    }
};

TEST_P(PowerLists, TheStationsOfTheAreaAreListedFiveAPage) {
    using P = Cell_ListSrchPower;
    ASSERT_TRUE(Open(41));
    EXPECT_EQ(UILib_Status::Instance().SearchMode, 28);
    EXPECT_EQ(UILib_SearchMgr::Instance().GetCurrentLibraryId(), 28);
    const PowerCondition& c = static_cast<Cell_ListSrchPower*>(Top())->Condition();
    EXPECT_EQ(c.searchKind, 2);
    EXPECT_EQ(c.areaCode, kBeijing);
    EXPECT_EQ(c.radius, 0);
    EXPECT_EQ(Utf8(Text(P::AREA)), "北京市");
    EXPECT_EQ(Text(P::PAGE), "1");
    EXPECT_EQ(Text(P::PAGES), "2");
    EXPECT_TRUE(Pressable(P::PAGE_DOWN));
    std::set<std::string> names = Rows(P::ROW_0, 5);
    ASSERT_TRUE(Tap(P::PAGE_DOWN));
    EXPECT_EQ(Text(P::PAGE), "2");
    for (const std::string& n : Rows(P::ROW_0, 5)) names.insert(n);
    EXPECT_EQ(names, (std::set<std::string>{"国能充电建国路充电站", "速充东单充电站", "国能充电望京充电站",
                                             "速充莲花池充电站", "国能充电顺义充电站", "速充平谷充电站"}));
    // Text 2 the station's address, text 3 its first telephone or "no telephone"; no distance.
    for (uint32_t page : {0u, 1u}) {
        if (page == 1) {
            ASSERT_TRUE(Tap(P::PAGE_UP));
        }
        for (uint32_t i = 0; i < 5; ++i) {
            MultiTextButton* r = Row(P::ROW_0 + i);
            ASSERT_NE(r, nullptr);
            const std::string name = Utf8(r->GetText1().c_str());
            if (name == "速充莲花池充电站") {
                EXPECT_EQ(std::string(r->GetText3().c_str()), Gbk(275));
            }
            if (name == "国能充电建国路充电站") {
                EXPECT_EQ(Utf8(r->GetText2().c_str()), "建国路1号");
                EXPECT_EQ(Utf8(r->GetText3().c_str()), "010-65002001");
            }
            if (!name.empty()) {
                EXPECT_TRUE(r->GetText4().empty());
            }
        }
    }
}

// Each text of a station's item is the field it names: the telephone is the station's
// telephone (not its opening hours), on the page and read off it alike.
// A district of Guangzhou holds no charging station: the empty page and the no-result notice.
TEST_P(PowerLists, AnAreaWithoutStationsSaysSo) {
    UILib_Common::Instance().SetCurrentAreaCode(0x44010003);
    ASSERT_TRUE(Open(41));
    uint32_t total = 1;
    UILib_SearchMgr::Instance().GetLibrary(28)->GetTotalCount(&total);
    ASSERT_EQ(total, 0u);
    EXPECT_EQ(CellFW::GetMessageTextId(0), 18u);
    EXPECT_EQ(Text(0x4400000C), "0");
}

TEST_P(PowerLists, AStationsItemCarriesItsOwnTelephone) {
    ASSERT_TRUE(Open(41));
    UILib_SearchBase* stations = UILib_SearchMgr::Instance().GetLibrary(28);
    struct {
        const char* name;
        const char* telephone;
        const char* address;
    } const cases[] = {{"国能充电建国路充电站", "010-65002001", "建国路1号"},
                       {"速充东单充电站", "010-65002002", "东单大街20号"},
                       {"速充莲花池充电站", "", "莲花池东路118号"}};
    int found = 0;
    for (int32_t index = 0; index < stations->GetTotal(); ++index) {
        UIListItem item;
        ASSERT_EQ(stations->GetItem(index, &item), 0);
        for (const auto& c : cases) {
            if (Utf8(item.name.c_str()) != c.name) continue;
            ++found;
            EXPECT_EQ(std::string(item.telephone.c_str()), c.telephone) << c.name << " at " << index;
            EXPECT_EQ(std::string(item.station.telephone), c.telephone) << c.name;
            EXPECT_EQ(Utf8(item.station.address), c.address) << c.name;
        }
    }
    EXPECT_EQ(found, 3);

    // From a row through the station's detail to the address-book entry made from it.
    UseCell(3, [] { return static_cast<Cell*>(new Opener); });
    UseCell(50, [] { return static_cast<Cell*>(new StandIn); });
    uint32_t row = 0;
    while (row < 5 && Utf8(Text(Cell_ListSrchPower::ROW_0 + row)) != "速充东单充电站") ++row;
    ASSERT_LT(row, 5u);
    ASSERT_TRUE(Tap(Cell_ListSrchPower::ROW_0 + row));
    ASSERT_EQ(TopCell(), 3);
    PostUI(Opener::OPEN, 49);
    Pump();
    ASSERT_EQ(TopCell(), 49);
    ASSERT_TRUE(Tap(Cell_Detail_Power::ADDRESS_BOOK));
    ASSERT_EQ(TopCell(), 50);
    UIListItem edit;
    ASSERT_EQ(static_cast<UILib_AddrBook*>(UILib_SearchMgr::Instance().GetLibrary(4))->GetEditItem(&edit), 0);
    EXPECT_EQ(Utf8(edit.name.c_str()), "速充东单充电站");
    EXPECT_EQ(std::string(edit.telephone.c_str()), "010-65002002");
    UILib_Status& status = UILib_Status::Instance();
    status.EditMode = status.DetailEditState = status.DetailAction = 0;
}

TEST_P(PowerLists, AroundTheVehicleTheRadiusDecidesAndTwentyKilometresComeFirst) {
    using N = Cell_ListSrchPowerNearby;
    ASSERT_TRUE(Open(42));
    auto* screen = static_cast<Cell_ListSrchPowerNearby*>(Top());
    EXPECT_EQ(screen->GetCentreKind(), 1);
    EXPECT_EQ(UILib_Common::Instance().NearbySource, 1);
    EXPECT_EQ(UILib_Status::Instance().NearbySearch, 1);
    EXPECT_EQ(screen->Condition().searchKind, 0);
    EXPECT_EQ(screen->Condition().radius, 20000);
    EXPECT_EQ(screen->Condition().word108, 50000);
    EXPECT_TRUE(Visible(N::RADIUS) && Visible(N::KEYWORD) && Visible(N::CLEAR));
    EXPECT_EQ(Text(N::RADIUS), Gbk(293) + "20 km");
    EXPECT_EQ(Text(N::CENTRE), Gbk(239));
    EXPECT_EQ(KeywordText(), Gbk(223));
    EXPECT_EQ(Text(N::PAGES), "2");   // five stations within 20 km, four a page
    MultiTextButton* first = Row(N::ROW_0);
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(first->GetText4().empty());
    // Name, address, telephone and distance are all drawn, none over another.
    for (uint32_t i = 0; i < 4; ++i) {
        if (Text(N::ROW_0 + i).empty()) continue;
        EXPECT_EQ(TextsApart(N::ROW_0 + i), 4) << "row " << i;
    }
    UIComponent* d = Control(N::DIRECTION_0);
    ASSERT_NE(d, nullptr);
    EXPECT_GE(d->AsImageBox()->GetImage(), 455);
    EXPECT_LE(d->AsImageBox()->GetImage(), 462);

    // The table: 100 km to 5 km, 20 km marked.
    ASSERT_TRUE(Tap(N::RADIUS));
    ASSERT_TRUE(FormShown(75));
    const char* labels[] = {"100 km", "50 km", "20 km", "10 km", "5 km"};
    for (uint32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(Text(N::RADIUS_0 + i), labels[i]);
        EXPECT_TRUE(Pressable(N::RADIUS_0 + i));
        EXPECT_EQ(Control(N::RADIUS_0 + i)->AsButton()->IsSelected() != 0, i == 2) << i;
    }
    const size_t from = ModelEventCount();
    ASSERT_TRUE(Tap(N::RADIUS_0 + 4));
    ASSERT_TRUE(SearchAnswered(from));
    EXPECT_FALSE(FormShown(75));
    EXPECT_EQ(Text(N::RADIUS), Gbk(293) + "5 km");
    EXPECT_EQ(Text(N::PAGES), "1");
    EXPECT_EQ(Rows(N::ROW_0, 4), (std::set<std::string>{"国能充电建国路充电站", "速充东单充电站", "国能充电望京充电站",
                                                         "速充莲花池充电站"}));
    ASSERT_TRUE(Tap(N::RADIUS));
    EXPECT_TRUE(Control(N::RADIUS_0 + 4)->AsButton()->IsSelected());
    EXPECT_FALSE(Control(N::RADIUS_0 + 2)->AsButton()->IsSelected());
    ASSERT_TRUE(Tap(N::RADIUS_CLOSE));
    EXPECT_FALSE(FormShown(75));
}

TEST_P(PowerLists, AKeywordNarrowsTheStationsFoundAndClearingItSearchesAgain) {
    using N = Cell_ListSrchPowerNearby;
    ASSERT_TRUE(Open(42));
    EXPECT_FALSE(Pressable(N::CLEAR));
    ASSERT_TRUE(Tap(N::KEYWORD));
    ASSERT_EQ(TopCell(), 12 + UILib_KeyBoard::Instance().GetInputMode());
    EXPECT_EQ(UILib_Status::Instance().EditMode, 1);
    EXPECT_EQ(UILib_Status::Instance().DetailMode, 4);
    UILib_KeyBoard::Instance().SetInputText(Gbk("速充").c_str());
    size_t from = ModelEventCount();
    PostUI(KeyboardStandIn::GO_BACK);
    Pump();
    ASSERT_EQ(TopCell(), 42);
    ASSERT_GE(WaitModel(367, from), 0);
    EXPECT_EQ(Utf8(KeywordText()), "速充");
    EXPECT_TRUE(Pressable(N::CLEAR));
    const std::set<std::string> narrowed = Rows(N::ROW_0, 4);
    EXPECT_EQ(narrowed, (std::set<std::string>{"速充东单充电站", "速充莲花池充电站"}));

    from = ModelEventCount();
    ASSERT_TRUE(Tap(N::CLEAR));
    ASSERT_TRUE(SearchAnswered(from));
    EXPECT_EQ(KeywordText(), Gbk(223));
    EXPECT_EQ(Text(N::PAGES), "2");
}

// The keyword box opened and left without a new keyword (Back, or OK on the same text, or
// nothing handed back) keeps the rows and the page the list had, with or without a filter.
TEST_P(PowerLists, LeavingTheKeywordBoxUnchangedKeepsTheRowsAndThePage) {
    using N = Cell_ListSrchPowerNearby;
    ASSERT_TRUE(Open(42));
    ASSERT_TRUE(Tap(N::PAGE_DOWN));
    ASSERT_EQ(Text(N::PAGE), "2");
    const std::set<std::string> second = Rows(N::ROW_0, 4);
    ASSERT_FALSE(second.empty());
    auto leaveKeyboard = [&](const std::string& handedBack) {
        if (!Tap(N::KEYWORD) || TopCell() != 12 + UILib_KeyBoard::Instance().GetInputMode()) return false;
        UILib_KeyBoard::Instance().SetInputText(handedBack.c_str());
        PostUI(KeyboardStandIn::GO_BACK);
        Pump();
        return TopCell() == 42;
    };
    ASSERT_TRUE(leaveKeyboard(""));
    EXPECT_EQ(Text(N::PAGE), "2");
    EXPECT_EQ(Rows(N::ROW_0, 4), second);

    // Filtered: the narrowed rows stay whether the same keyword or nothing comes back.
    const size_t from = ModelEventCount();
    ASSERT_TRUE(leaveKeyboard(Gbk("速充")));
    ASSERT_GE(WaitModel(367, from), 0);
    const std::set<std::string> narrowed = {"速充东单充电站", "速充莲花池充电站"};
    ASSERT_EQ(Rows(N::ROW_0, 4), narrowed);
    for (const std::string& back : {Gbk("速充"), std::string()}) {
        ASSERT_TRUE(leaveKeyboard(back));
        EXPECT_EQ(Rows(N::ROW_0, 4), narrowed) << Utf8(back);
        EXPECT_EQ(Text(N::PAGE), "1");
        EXPECT_EQ(Text(N::PAGES), "1");
        EXPECT_EQ(Utf8(KeywordText()), "速充");
    }
}

TEST_P(PowerLists, WhileGuidingTheStationsAlongTheRouteAreListed) {
    using N = Cell_ListSrchPowerNearby;
    ASSERT_TRUE(GuideTrip());
    ASSERT_TRUE(Open(42));
    auto* screen = static_cast<Cell_ListSrchPowerNearby*>(Top());
    EXPECT_EQ(screen->GetCentreKind(), 3);
    EXPECT_EQ(UILib_Status::Instance().SearchMode, 6);
    EXPECT_EQ(screen->Condition().searchKind, 1);
    EXPECT_EQ(screen->Condition().radius, 150);
    EXPECT_FALSE(Visible(N::RADIUS));
    EXPECT_FALSE(Visible(N::KEYWORD));
    EXPECT_FALSE(Visible(N::CLEAR));
    EXPECT_EQ(Text(N::CENTRE), Gbk(241));
    // The centre menu: the route entry while guiding; choosing the vehicle searches around it.
    ASSERT_TRUE(Tap(N::CENTRE));
    ASSERT_TRUE(FormShown(76));
    EXPECT_TRUE(Pressable(N::CENTRE_0 + 3));
    const size_t from = ModelEventCount();
    ASSERT_TRUE(Tap(N::CENTRE_0 + 1));
    ASSERT_TRUE(SearchAnswered(from));
    EXPECT_EQ(screen->GetCentreKind(), 1);
    EXPECT_EQ(UILib_Common::Instance().NearbySource, 1);
    EXPECT_TRUE(Visible(N::RADIUS));
    EXPECT_EQ(UILib_Status::Instance().SearchMode, 28);
}

TEST_P(PowerLists, AlongTheRouteTheStationsOfEveryAreaItCrossesAreListedInTheOrderItPassesThem) {
    using N = Cell_ListSrchPowerNearby;
    ASSERT_TRUE(GuideTrip());
    // A place found in another district (the category list's area picker) leaves that district
    // as the search area; the stations by the route lie elsewhere in the city.
    constexpr int32_t kHaidian = 0x11000008;
    UILib_Common::Instance().SetCurrentAreaCode(kHaidian);
    ASSERT_TRUE(Open(42));
    ASSERT_EQ(static_cast<Cell_ListSrchPowerNearby*>(Top())->GetCentreKind(), 3);
    std::vector<std::string> names;
    std::vector<std::string> distances;
    for (uint32_t i = 0; i < 4; ++i) {
        MultiTextButton* row = Row(N::ROW_0 + i);
        ASSERT_NE(row, nullptr);
        names.push_back(Utf8(row->GetText1().c_str()));
        distances.push_back(row->GetText4().c_str());
    }
    EXPECT_EQ(Text(N::PAGES), "1");
    // Those within reach behind the start first, the one by the start before the farther one,
    // then as the course passes them; the far stations of the city are not along it.
    EXPECT_EQ(names, (std::vector<std::string>{"国能充电建国路充电站", "国能充电望京充电站", "速充东单充电站",
                                                "速充莲花池充电站"}));
    EXPECT_EQ(distances[0], "0 m ");
    EXPECT_EQ(distances[1], "0 m ");
    EXPECT_NE(distances[2], "0 m ");
    EXPECT_NE(distances[3], "0 m ");
}

// Shanghai holds no charging station: a route there has none along it, and the list says so.
TEST_P(PowerLists, AlongARouteWithoutStationsTheListSaysSo) {
    const e2e::Spot from = {1119469653 - 30000, 287784583}, to = {1119469653 + 30000, 287784583 + 20000};
    ASSERT_TRUE(FeedGps(from));
    ASSERT_TRUE(GuideTrip(from, to));
    ASSERT_TRUE(Open(42));
    ASSERT_EQ(static_cast<Cell_ListSrchPowerNearby*>(Top())->GetCentreKind(), 3);
    uint32_t total = 1;
    UILib_SearchMgr::Instance().GetLibrary(28)->GetTotalCount(&total);
    EXPECT_EQ(total, 0u);
    EXPECT_EQ(CellFW::GetMessageTextId(0), 18u);
    EXPECT_TRUE(FormShown(18));
    EXPECT_TRUE(ShownWhole(0x12660000));
    EXPECT_EQ(Text(Cell_ListSrchPowerNearby::PAGES), "0");
}

NAVI_BOTH_SKINS(PowerLists);

namespace {

std::string Gbk(const char* utf8Text) {
    // The few texts the tests type, in GBK.
    const std::string s = utf8Text;
    if (s == "速充") return "\xcb\xd9\xb3\xe4";
    return s;
}

}  // namespace
