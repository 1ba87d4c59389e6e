// The brand picker on the demo map's dealer menu and the address-book icon picker.
#include <string>

#include "Cell/Base/ScreenQuery.h"
#include "Cell/Search/Cell_SelectDealer.h"
#include "Cell/Search/Cell_SelectIcon.h"
#include "Form/Components/MultiTextButton.h"
#include "Lib/UILib_DealerMenu.h"
#include "tests/screens/dealer/DealerScreens.h"

namespace {

// Screen texts come back in GBK while the literals here are UTF-8, so a text is converted before
// it is compared.
std::string Utf8(const std::string& gbk) { return ScreenQuery_Utf8(gbk); }

// The cast is unchecked: it relies on library 16 being the dealer menu.
UILib_DealerMenu& Menu() { return *static_cast<UILib_DealerMenu*>(UILib_SearchMgr::Instance().GetLibrary(16)); }

}  // namespace

class Pickers : public DealerScreens {
protected:
    void SetUp() override {
        DealerScreens::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so the failure has
        // to be tested here before going on.
        if (HasFatalFailure()) return;
        StandIns({2});
        UILib_Common::Instance().IconId = 0;
    }
    // The picker over a screen that goes on below it.
    void OpenPicker(int32_t level) {
        // The level picks the list and is set before the picker opens: 0 gives the car brands, 2
        // the hotel brands.
        Menu().SetLevel(level);
        ASSERT_TRUE(OpenOver(37, 10));
    }
};

TEST_P(Pickers, TheCarBrandsAreListedAndTheChosenOneGoesBack) {
    OpenPicker(0);
    using D = Cell_SelectDealer;
    EXPECT_EQ(Text(D::HEADING), Gbk(192));
    const char* brands[] = {"星驰汽车", "远航汽车", "华越汽车", "东岳汽车", "蓝鲸电动"};
    // Five brands on seven rows: rows 5 and 6 must be blank and refuse touches.
    for (uint32_t k = 0; k < 7; ++k) {
        EXPECT_EQ(Utf8(Text(D::ROW_0 + k)), k < 5 ? brands[k] : "") << k;
        EXPECT_EQ(Pressable(D::ROW_0 + k), k < 5) << k;
    }
    EXPECT_EQ(Text(D::PAGE), "1");
    EXPECT_EQ(Text(D::PAGES), "1");
    EXPECT_FALSE(Pressable(D::PAGE_BACK));
    EXPECT_FALSE(Pressable(D::PAGE_FORWARD));

    ASSERT_TRUE(Tap(D::ROW_0 + 2));
    EXPECT_EQ(TopCell(), 37);
    UILib_Common& common = UILib_Common::Instance();
    // The code stored is not the row index: row 2, the third brand, gives 3, and row 1 of the
    // hotel list gives 32.
    EXPECT_EQ(common.GetDealerCode(), 3);
    EXPECT_EQ(Utf8(common.GetDealerName().c_str()), "华越汽车");
    EXPECT_EQ(common.GetHotelBrandCode(), 0xFFFF);
}

TEST_P(Pickers, TheHotelBrandsChangeTheHotelBrandOnly) {
    OpenPicker(2);
    using D = Cell_SelectDealer;
    EXPECT_EQ(Text(D::HEADING), Gbk(193));
    EXPECT_EQ(Utf8(Text(D::ROW_0 + 1)), "云栖酒店");
    EXPECT_FALSE(Pressable(D::ROW_0 + 2));
    ASSERT_TRUE(Tap(D::ROW_0 + 1));
    EXPECT_EQ(TopCell(), 37);
    UILib_Common& common = UILib_Common::Instance();
    EXPECT_EQ(common.GetHotelBrandCode(), 32);
    EXPECT_EQ(Utf8(common.GetHotelBrandName().c_str()), "云栖酒店");
    // 0xFFFF is the code of a kind for which nothing was picked; a hotel choice must leave the car
    // brand at it.
    EXPECT_EQ(common.GetDealerCode(), 0xFFFF);
}

TEST_P(Pickers, BackAndTheMapLeaveTheBrandsAsTheyWere) {
    OpenPicker(0);
    ASSERT_TRUE(Tap(Cell_SelectDealer::RETURN));
    EXPECT_EQ(TopCell(), 37);
    OpenPicker(0);
    ASSERT_TRUE(Tap(Cell_SelectDealer::GO_TO_MAP));
    Pump();
    EXPECT_EQ(TopCell(), 2);
    EXPECT_EQ(UILib_Common::Instance().GetDealerCode(), 0xFFFF);
}

TEST_P(Pickers, TheIconPickerShowsTheCodeItWasGivenAndWritesBackOnLeaving) {
    using I = Cell_SelectIcon;
    UILib_Common& common = UILib_Common::Instance();
    struct {
        const char* how;
        uint32_t tap;
        uint16_t code;
    } const cases[] = {{"back", I::RETURN, 5}, {"map", I::GO_TO_MAP, 5}, {"picture", I::ICON_0 + 17, 17}};
    for (const auto& c : cases) {
        // Set again each round and before opening, since the picker marks the icon this code
        // names.
        common.IconId = 5;
        ASSERT_TRUE(OpenOver(37, 11)) << c.how;
        EXPECT_EQ(Text(I::HEADING), Gbk(202));
        for (uint32_t i = 0; i < 24; ++i) {
            // This c hides the case of the outer loop until the inner loop ends.
            UIComponent* c = Control(I::ICON_0 + i);
            MultiTextButton* b = c ? c->AsMultiTextButton() : nullptr;
            ASSERT_NE(b, nullptr);
            EXPECT_EQ(b->IsSelected() != 0, i == 5) << i;
            // Pictures run in step with the codes: icon 5 shows 345, the last one, 23, shows 363.
            EXPECT_EQ(b->GetPicture(), static_cast<int32_t>(340 + i)) << i;
        }
        ASSERT_TRUE(Tap(c.tap)) << c.how;
        Pump();
        EXPECT_NE(TopCell(), 11) << c.how;
        EXPECT_EQ(common.IconId, c.code) << c.how;
    }
}

NAVI_BOTH_SKINS(Pickers);
