// The category, dealer and area menus read whole from the search service over the
// generated map (data/map): what a menu screen does is condition, pager, page size, fill.
#include <cstring>
#include <string>
#include <vector>

#include "Lib/UILib_AddrMenu.h"
#include "Lib/UILib_CateMenu.h"
#include "Lib/UILib_Common.h"
#include "Lib/UILib_DealerMenu.h"
#include "Lib/UILib_Singleton.h"
#include "tests/platform/search/SearchTestMap.h"
#include "tests/uilib/lists/ListsTestEnv.h"

namespace {

// Each test has a registry of its own, and with it a search user of the booted service.
class Menus : public ListsTest {
protected:
    // The base sets up first, because the login needs the service that it boots. A failed login
    // ends the set-up with a fatal failure.
    void SetUp() override {
        ListsTest::SetUp();
        ASSERT_EQ(UILib_SearchMgr::Instance().Login(), 0);
    }
    void TearDown() override {
        // Destroys the singletons before the base tears down, the reverse of the set-up order. The
        // next test then starts with a new registry and new menu objects.
        UILib_DestroySingletons();
        ListsTest::TearDown();
    }
};

// The menu tables hold their names in GBK, while the expected strings in this file are UTF-8, so
// names are converted before they are compared.
std::string Utf8(const char* gbk) { return FromGbk(gbk); }

// Works for any entry type with a name field, and so serves the category, dealer and area menus
// alike. The caller must pass a count no larger than the rows really filled.
template <class Entry>
std::vector<std::string> Names(const Entry* rows, int32_t count) {
    std::vector<std::string> names;
    for (int32_t k = 0; k < count; ++k) names.push_back(Utf8(rows[k].name));
    return names;
}

TEST_F(Menus, TheCategoryMenuStartsOnItsBuiltInLevelWithoutAskingTheService) {
    struct {
        uint16_t code;
        const char* name;
    } const expected[] = {{0x2180, "停车场"},      {0xF001, "银行和ATM"}, {0x2080, "加油站"},
                          {0xF002, "汽车综合服务"}, {0xF003, "交通枢纽"},  {0xF004, "餐饮"},
                          {0x7080, "星级宾馆"},    {0xF005, "医院药房"},  {0x1201, "公安机关"},
                          {0x1080, "政府机关"},    {0x6580, "娱乐"},      {0xB100, "园区商务楼宇"}};
    UILib_SearchMgr::Instance().Logout();   // the built-in level needs no search user
    auto* menu = Library<UILib_CateMenu>(5);
    ASSERT_TRUE(menu->IsBuiltIn());
    Load(menu, 11);   // the nearby screen's eleven buttons
    // Twelve entries at eleven per page make two pages, the second with a single entry.
    ASSERT_EQ(menu->GetTotal(), 12);
    CateMenuEntry rows[12];
    // Starts at a value the call cannot leave as a valid result, so a count that is not written
    // shows up.
    int32_t count = -1;
    menu->GetPageItems(rows, 11, &count);
    ASSERT_EQ(count, 11);
    for (int k = 0; k < 11; ++k) {
        EXPECT_EQ(rows[k].code, expected[k].code) << k;
        EXPECT_EQ(Utf8(rows[k].name), expected[k].name) << k;
    }
    // The last page holds one entry: only that one is copied.
    menu->NextPage();
    // Rows are numbered from the start of the page, so entry 11 of the menu arrives in rows[0].
    menu->GetPageItems(rows, 11, &count);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(rows[0].code, 0xB100);
    EXPECT_EQ(Utf8(rows[0].name), expected[11].name);
    // Rows past the menu or the page copy nothing.
    for (int32_t row : {-1, 1, 11}) {
        CateMenuEntry row0;
        memset(&row0, 0x5A, sizeof row0);
        // The row is a position on the page, not in the menu. Row 11 would be a valid menu index,
        // but this page has only row 0, so the 0x5A bytes must stay.
        menu->GetItem(&row0, row);
        EXPECT_EQ(row0.code, 0x5A5A) << row;
    }
    CateMenuEntry one = {};
    menu->GetItem(&one, 0);
    EXPECT_EQ(one.code, 0xB100);
}

TEST_F(Menus, AKindWordWithoutALevelSwitchesTheCategoryMenuToTheService) {
    auto* menu = Library<UILib_CateMenu>(5);
    menu->SetCodeCondition(0, 0, 0x4000);   // the sub-categories of 4000
    // Each variable starts with a value other than the expected one, so every output has to be
    // written to pass.
    uint32_t code = 1, value = 1, kind = 0;
    uint8_t level = 9;
    menu->GetCodeCondition(&code, &value, &kind, &level);
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(value, 0u);
    EXPECT_EQ(kind, 0x4000u);
    // The level is taken from bits 16 to 23 of the kind word; in 0x4000 they are 0.
    EXPECT_EQ(level, 0);
    Load(menu, 7);
    ASSERT_EQ(menu->GetTotal(), 3);
    CateMenuEntry rows[7];
    int32_t count = 0;
    menu->GetPageItems(rows, 7, &count);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(rows[0].code, 0x4020);
    EXPECT_EQ(Names(rows, count), (std::vector<std::string>{"加油站", "停车场", "充电站"}));

    // Level 1 in bits 16 to 23 brings the built-in level back.
    menu->SetCodeCondition(0, 0, 1u << 16);
    ASSERT_EQ(menu->ResetAndFill(), 0);
    // The total goes from 3 back to 12, so the rows of the service do not linger in the built-in
    // level.
    EXPECT_EQ(menu->GetTotal(), 12);
    menu->GetItem(rows, 0);
    EXPECT_EQ(rows[0].code, 0x2180);
}

TEST_F(Menus, AFailingServiceMenuIsReportedAndLeavesNoRows) {
    auto* menu = Library<UILib_CateMenu>(5);
    // The built-in level would still fill after a logout, so a condition that needs the service is
    // set first.
    menu->SetCodeCondition(0, 0, 0x4000);
    UILib_SearchMgr::Instance().Logout();
    menu->SetPager(0);
    menu->SetPageSize(7);
    // The failed fill must reach the caller as -1 and not look like an empty menu.
    EXPECT_EQ(menu->ResetAndFill(), -1);
    CateMenuEntry rows[7];
    // Starts at 5 so that the 0 expected below has to come from the call.
    int32_t count = 5;
    menu->GetPageItems(rows, 7, &count);
    EXPECT_EQ(count, 0);
}

TEST_F(Menus, TheDealerMenuKeepsItsTwoLevelsApart) {
    auto* menu = Library<UILib_DealerMenu>(16);
    int32_t level = -1;
    menu->GetLevel(&level);
    EXPECT_EQ(level, 0);
    Load(menu, 7);
    ASSERT_EQ(menu->GetTotal(), 5);
    DealerMenuEntry rows[7];
    int32_t count = 0;
    menu->GetPageItems(rows, 7, &count);
    ASSERT_EQ(count, 5);
    EXPECT_EQ(rows[0].code, 1);
    EXPECT_EQ(Names(rows, count),
              (std::vector<std::string>{"星驰汽车", "远航汽车", "华越汽车", "东岳汽车", "蓝鲸电动"}));

    // Level 2 fills a second table, read through GetSubPageItems and GetSubItem; the first table
    // keeps its rows.
    menu->SetLevel(2);
    ASSERT_EQ(menu->ResetAndFill(), 0);
    // The total belongs to the level filled last: 2 here, where the first level had 5.
    ASSERT_EQ(menu->GetTotal(), 2);
    menu->GetSubPageItems(rows, 7, &count);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(rows[0].code, 31);   // the hotel brands
    DealerMenuEntry one = {};
    menu->GetSubItem(&one, 1);
    EXPECT_EQ(one.code, 32);
    menu->GetItem(&one, 0);   // the first level is still there
    EXPECT_EQ(one.code, 1);

    // Another level reads nothing and keeps both tables.
    menu->SetLevel(1);
    // Returns 0 although nothing is read, so a caller cannot tell from the result that the tables
    // are still the earlier ones.
    ASSERT_EQ(menu->ResetAndFill(), 0);
    menu->GetSubItem(&one, 0);
    EXPECT_EQ(one.code, 31);

    EXPECT_EQ(menu->GetLevelCode0(), 0x5020);
    EXPECT_EQ(menu->GetLevelCode1(), 0x4060);
}

TEST_F(Menus, TheCommonServicesCountTheDealerMenu) {
    // The same five dealers that the first level of the dealer menu lists in the test above.
    EXPECT_EQ(UILib_Common::Instance().DealerMenuCount, 5);
    EXPECT_EQ(UILib_Common::Instance().DealerMenuName, "");
}

TEST_F(Menus, TheAreaMenuListsTheAreasOfItsCondition) {
    auto* menu = Library<UILib_AddrMenu>(1);
    // A condition of zeros selects the top level, the provinces and municipalities.
    menu->SetCondition(0, 0, 0);
    Load(menu, 7);
    ASSERT_EQ(menu->GetTotal(), 5);
    AddrMenuEntry rows[7];
    int32_t count = 0;
    menu->GetPageItems(rows, 7, &count);
    ASSERT_EQ(count, 5);
    EXPECT_EQ(Names(rows, count), (std::vector<std::string>{"北京市", "上海市", "浙江省", "广东省", "重庆市"}));
    EXPECT_EQ(rows[3].areaCode, 0x44000000u);
    // Marks an area that can be opened further, as the next condition does with 0x44000000.
    EXPECT_EQ(rows[3].hasSubAreas, 1u);

    menu->SetCondition(0x44000000, 0, 0);
    ASSERT_EQ(menu->ResetAndFill(), 0);
    EXPECT_GT(menu->GetTotal(), 0);
    AddrMenuEntry city = {};
    menu->GetItem(&city, 0);
    // The top byte names the province and the next one the area below it. A code such as
    // 0x44030000 passes both checks, while the province's own 0x44000000 fails the second.
    EXPECT_EQ(city.areaCode & 0xFF000000u, 0x44000000u);
    EXPECT_NE(city.areaCode & 0x00FF0000u, 0u);
}

}  // namespace
