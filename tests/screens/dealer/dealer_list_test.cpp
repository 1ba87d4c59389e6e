// The dealer, outlet and hotel lists over the demo map's Beijing, with the real brand picker.
#include <cstdio>
#include <cstring>
#include <string>

#include "Cell/Base/ScreenQuery.h"
#include "Cell/Search/Cell_ListSrchDealer.h"
#include "Cell/Search/Cell_SelectDealer.h"
#include "Form/Components/MultiTextButton.h"
#include "Lib/UILib_SearchBase.h"
#include "Lib/UILib_SearchDealer.h"
#include "Lib/UILib_SearchPower.h"
#include "tests/screens/dealer/DealerScreens.h"

namespace {

using L = Cell_ListSrchDealer;

std::string Utf8(const std::string& gbk) { return ScreenQuery_Utf8(gbk); }

}  // namespace

class DealerList : public DealerScreens {
protected:
    void SetUp() override {
        DealerScreens::SetUp();
        if (HasFatalFailure()) return;
        StandIns({2, 8, 75});
        UseCell(3, [] { return static_cast<Cell*>(new KeyboardStandIn); });
    }
    // The list of `cell` opened and its first search answered.
    void Open(int32_t cell) {
        const size_t from = ModelEventCount();
        ASSERT_TRUE(OpenOver(7, cell));
        ASSERT_TRUE(SearchAnswered(from));
    }
    size_t Searches() const {
        size_t n = 0;
        for (uint32_t id : ModelEvents()) n += id == 365;
        return n;
    }
    // Every shown row's name holds `part`; false without rows.
    bool RowsAllHold(const std::string& part) {
        int rows = 0;
        for (uint32_t i = 0; i < 5; ++i) {
            const std::string name = Utf8(Text(L::ROW_0 + i));
            if (name.empty()) continue;
            ++rows;
            if (name.find(part) == std::string::npos) return false;
        }
        return rows > 0;
    }
};

TEST_P(DealerList, TheCarDealersOfTheFirstBrandAreSearchedInTheCurrentArea) {
    Open(37);
    UILib_Status& status = UILib_Status::Instance();
    EXPECT_EQ(status.SearchMode, 16);
    EXPECT_EQ(UILib_SearchMgr::Instance().GetCurrentLibraryId(), 15);
    EXPECT_FALSE(FormShown(124));   // the searching notice is closed
    // Nothing chosen yet: the menu's first brand, kept for the next screens.
    EXPECT_EQ(UILib_Common::Instance().GetDealerCode(), 1);
    EXPECT_EQ(Utf8(Text(L::HEADING)), "星驰汽车4S店");
    EXPECT_EQ(Text(L::LINE), "");
    EXPECT_TRUE(Visible(L::BRAND));
    EXPECT_EQ(Utf8(Text(L::BRAND)), "星驰汽车");
    EXPECT_EQ(Utf8(Text(L::AREA)), "北京市");
    EXPECT_TRUE(RowsAllHold("星驰汽车"));
    EXPECT_EQ(Text(L::PAGE), "1");
    UIComponent* c = Control(L::ROW_0);
    MultiTextButton* row = c ? c->AsMultiTextButton() : nullptr;
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->GetPicture(), 388);
    EXPECT_FALSE(row->GetText2().empty());
    EXPECT_FALSE(Pressable(L::PAGE_UP));

    // The second line is the address, or the area's name without one; the third the first
    // telephone number.
    UILib_SearchBase* dealers = UILib_SearchMgr::Instance().GetLibrary(15);
    PlaceRecord records[5] = {};
    int32_t count = 0;
    dealers->GetPageItems(records, 5, &count);
    ASSERT_EQ(count, 2);
    for (int32_t i = 0; i < count; ++i) {
        MultiTextButton* r = Control(L::ROW_0 + static_cast<uint32_t>(i))->AsMultiTextButton();
        const std::string name = Utf8(records[i].name);
        UIString area;
        UILib_Common::Instance().GetAreaName(area, records[i].areaCode);
        if (name == "星驰汽车建国路4S店") {
            EXPECT_EQ(Utf8(r->GetText2().c_str()), "建国路88号");
            EXPECT_EQ(Utf8(r->GetText3().c_str()), "010-65001001");
        } else {
            EXPECT_EQ(name, "星驰汽车东单4S店");
            EXPECT_FALSE(area.empty());
            EXPECT_EQ(r->GetText2(), area);
        }
    }
}

namespace {

// A search whose service answers nine places of the capital, none with an address.
template <class Library>
class NineWithoutAddress : public Library {
public:
    NineWithoutAddress() { this->SetOps(Count, Page); }
    static int Count(int32_t, uint32_t* n) { return *n = 9, 0; }
    static int Page(int32_t, uint32_t start, uint32_t count, void* buffer) {
        auto* out = static_cast<IS_SearchDataRecord*>(buffer);
        for (uint32_t k = 0; k < count; ++k) {
            std::memset(&out[k], 0, sizeof out[k]);
            std::snprintf(out[k].name, sizeof out[k].name, "P%u", start + k);
            out[k].areaCode = 0x11000000;
            out[k].x = 1072500000;
            out[k].y = 367800000;
        }
        return 0;
    }
};

template <class Library>
void ExpectAddressAloneOffThePage(const char* what) {
    NineWithoutAddress<Library> lib;
    ASSERT_EQ(lib.RecalcPages(), 0) << what;
    ASSERT_EQ(lib.GetTotal(), 9) << what;
    UIListItem onPage, offPage;
    ASSERT_EQ(lib.GetItem(0, &onPage), 0) << what;
    ASSERT_EQ(lib.GetItem(8, &offPage), 0) << what;   // beyond the seven rows read
    EXPECT_EQ(std::string(offPage.name.c_str()), "P8") << what;
    EXPECT_EQ(Utf8(onPage.address.c_str()), "北京市") << what << ": the area's name on the page";
    EXPECT_EQ(std::string(offPage.address.c_str()), "") << what << ": the address alone off it";
}

}  // namespace

// A row read off the current page (one at a time from the service) carries the address
// alone; on the page a place without an address shows its area's name instead.
TEST_P(DealerList, ARowReadOffThePageCarriesItsAddressAlone) {
    ExpectAddressAloneOffThePage<UILib_SearchDealer>("dealers");
    ExpectAddressAloneOffThePage<UILib_SearchPower>("charging stations");
}

TEST_P(DealerList, AnotherBrandReloadsTheListAndTheSameBrandKeepsIt) {
    Open(37);
    ASSERT_TRUE(Tap(L::BRAND));
    ASSERT_EQ(TopCell(), 10);
    size_t from = ModelEventCount();
    ASSERT_TRUE(Tap(Cell_SelectDealer::ROW_0 + 1));
    ASSERT_EQ(TopCell(), 37);
    ASSERT_TRUE(SearchAnswered(from));
    EXPECT_EQ(Utf8(Text(L::BRAND)), "远航汽车");
    EXPECT_EQ(Utf8(Text(L::HEADING)), "远航汽车4S店");
    EXPECT_TRUE(RowsAllHold("远航汽车"));

    // The same brand again, and a visit to the map: the page stays, no search.
    const std::string first = Text(L::ROW_0);
    const size_t searches = Searches();
    ASSERT_TRUE(Tap(L::BRAND));
    ASSERT_TRUE(Tap(Cell_SelectDealer::ROW_0 + 1));
    ASSERT_TRUE(Tap(L::ROW_0));
    ASSERT_EQ(TopCell(), 3);
    PostUI(KeyboardStandIn::GO_BACK);
    Pump();
    ASSERT_EQ(TopCell(), 37);
    EXPECT_FALSE(FormShown(124));
    EXPECT_FALSE(UILib_SearchMgr::Instance().GetLibrary(15)->IsDeferredPending());
    EXPECT_EQ(Searches(), searches);
    EXPECT_EQ(Text(L::ROW_0), first);
}

TEST_P(DealerList, EachCellHasItsHeadingLineAndBrand) {
    struct {
        int32_t cell;
        int32_t heading, line;   // text ids, -1 none
        bool brand;
    } const cases[] = {{38, 263, 206, false}, {39, 264, 207, false}, {40, 742, -1, true}};
    for (const auto& c : cases) {
        Open(c.cell);
        EXPECT_EQ(Text(L::HEADING), Gbk(c.heading)) << c.cell;
        EXPECT_EQ(Text(L::LINE), c.line < 0 ? "" : Gbk(c.line)) << c.cell;
        EXPECT_EQ(Visible(L::BRAND), c.brand) << c.cell;
        if (c.line < 0) continue;
        // The line goes on from the area button on its row ("北京市" "的升级网点"), whole.
        UIComponent* area = Control(L::AREA);
        UIComponent* line = Control(L::LINE);
        ASSERT_TRUE(area && line);
        EXPECT_EQ(line->GetTop(), area->GetTop()) << c.cell;
        EXPECT_GE(line->GetLeft(), area->GetLeft() + area->GetWidth()) << c.cell;
        EXPECT_LE(line->GetLeft(), area->GetLeft() + area->GetWidth() + 8) << c.cell;
        EXPECT_TRUE(ShownWhole(L::LINE)) << c.cell;
    }
    // The hotels of the first hotel brand, the hotel brand kept apart from the car brand.
    EXPECT_EQ(UILib_Common::Instance().GetHotelBrandCode(), 31);
    EXPECT_EQ(Utf8(Text(L::BRAND)), "锦悦酒店");
    EXPECT_EQ(UILib_Common::Instance().GetDealerCode(), 0xFFFF);
}

// The outlets of an area that has none: the empty page and the no-result notice; Beijing's
// are found without it.
TEST_P(DealerList, AnAreaWithoutOutletsSaysSo) {
    struct {
        int32_t area;
        bool found;
    } const cases[] = {{kBeijing, true}, {0x44010000, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.area);
        UILib_Common::Instance().SetCurrentAreaCode(c.area);
        Open(38);
        uint32_t total = 0;
        UILib_SearchMgr::Instance().GetLibrary(15)->GetTotalCount(&total);
        ASSERT_EQ(total > 0, c.found);
        EXPECT_EQ(CellFW::GetMessageTextId(0) == 18u, !c.found);
        if (!c.found) EXPECT_EQ(Text(L::PAGES), "0");
        CloseScreens();
    }
}

TEST_P(DealerList, WithThePointDetailModeARowOpensThePointDetail) {
    Open(37);
    ASSERT_TRUE(Pressable(L::ROW_0 + 1));
    UILib_Status::Instance().DataUpdateState = 1;
    ASSERT_TRUE(Tap(L::ROW_0 + 1));
    EXPECT_EQ(TopCell(), 75);
    UILib_SearchBase* dealers = UILib_SearchMgr::Instance().GetLibrary(15);
    EXPECT_EQ(dealers->GetCurrentIndex(), dealers->GetFirstIndex() + 1);
    UILib_Status::Instance().DataUpdateState = 0;
}

NAVI_BOTH_SKINS(DealerList);
