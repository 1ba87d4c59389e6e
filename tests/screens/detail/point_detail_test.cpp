// The point detail of a dealer, opened from the dealer list as the data-update screen has
// it open, on the booted system over the demo map: the description and picture the search
// service keeps for some dealers, and the page's four ways to use the point.
#include <cstdlib>
#include <cstring>
#include <string>

#include "Cell/Base/CellFW.h"
#include "Cell/Base/ScreenQuery.h"
#include "Cell/Search/Cell_ListSrchDealer.h"
#include "Cell/Tools/Cell_DetailUpgrade.h"
#include "Form/Components/UIComponent.h"
#include "Lib/UILib_AddrBook.h"
#include "Lib/UILib_Route.h"
#include "Lib/UILib_View.h"
#include "platform/gfx/GFX.h"
#include "tests/screens/dealer/DealerScreens.h"

namespace {

using L = Cell_ListSrchDealer;
using P = Cell_DetailUpgrade;

// A screen pixel (565) within a step of 5-bit channels of the colour.
bool NearColour(uint16_t pixel, uint32_t rgb) {
    const int r = (pixel >> 11 & 31) * 255 / 31, g = (pixel >> 5 & 63) * 255 / 63, b = (pixel & 31) * 255 / 31;
    return std::abs(r - int(rgb >> 16 & 255)) <= 8 && std::abs(g - int(rgb >> 8 & 255)) <= 8 &&
           std::abs(b - int(rgb & 255)) <= 8;
}

UILib_AddrBook& Book() { return *static_cast<UILib_AddrBook*>(UILib_SearchMgr::Instance().GetLibrary(4)); }

// The page over a point whose road position lies beside its display position.
class BesideTheRoad : public Cell_DetailUpgrade {
public:
    static constexpr int32_t kShift = 2000;
    int OnCreate(int32_t mode) override {
        const int r = Cell_DetailUpgrade::OnCreate(mode);
        Item.x2 = Item.x + kShift;
        Item.y2 = Item.y + kShift;
        return r;
    }
};

}  // namespace

class PointDetail : public DealerScreens {
protected:
    void SetUp() override {
        DealerScreens::SetUp();
        if (HasFatalFailure()) return;
        StandIns({2, 3, 8, 53});
        UILib_Status::Instance().DataUpdateState = 1;
    }
    void TearDown() override {
        UILib_Status::Instance().DataUpdateState = 0;
        DealerScreens::TearDown();
    }
    // The dealer list of `brand` and, from its row named `name`, the point detail.
    void Open(uint16_t brand, const std::string& name) {
        UILib_Common::Instance().SetDealerCode(brand);
        const size_t from = ModelEventCount();
        ASSERT_TRUE(OpenOver(7, 37));
        ASSERT_TRUE(SearchAnswered(from));
        for (uint32_t i = 0; i < L::ROWS; ++i)
            if (ScreenQuery_Utf8(Text(L::ROW_0 + i)) == name) {
                ASSERT_TRUE(Tap(L::ROW_0 + i));
                ASSERT_EQ(TopCell(), 75);
                ASSERT_TRUE(FormShown(P::FORM));
                return;
            }
        FAIL() << "no row " << name;
    }
    P* Page() { return static_cast<P*>(Top()); }
    std::string Notice() { return TextUtf8(0x12660000); }
};

NAVI_BOTH_SKINS(PointDetail);

TEST_P(PointDetail, ADealerWithDescriptionAndPictureShowsBoth) {
    Open(1, "星驰汽车建国路4S店");
    EXPECT_EQ(TextUtf8(P::NAME), "星驰汽车建国路4S店");
    EXPECT_EQ(TextUtf8(P::ADDRESS), "建国路88号");   // a dealer's address alone
    EXPECT_EQ(TextUtf8(P::DESCRIPTION), "星驰汽车授权销售与维修服务；营业时间 8:00-20:00；周末不休。");
    EXPECT_FALSE(Text(P::MAP_CODE).empty());
    EXPECT_EQ(TextUtf8(0x6800000E), ScreenQuery_Utf8(Gbk(470)));
    ASSERT_TRUE(Page()->HasPicture());
    EXPECT_TRUE(Visible(P::PICTURE));
    EXPECT_EQ(Page()->GetPictureWidth(), 192);
    EXPECT_EQ(Page()->GetPictureHeight(), 144);
    EXPECT_EQ(Page()->GetPictureFormat(), 2);
    // On the screen, the frame in the data's colour F2B705 and the body in its blue 1F4E8C,
    // not a teal: where the picture is scaled to, its frame corner and a point of its body.
    UIComponent* panel = Control(P::PICTURE);
    ASSERT_NE(panel, nullptr);
    const int left = panel->GetLeft(), top = panel->GetTop(), w = panel->GetWidth(), h = panel->GetHeight();
    const struct {
        int x, y;
        uint32_t rgb;
    } points[] = {{left + 1, top + 1, 0xF2B705}, {left + w * 150 / 192, top + h * 20 / 144, 0x1F4E8C}};
    for (const auto& p : points) {
        uint16_t drawn = 0;
        ASSERT_EQ(GFX_ReadScreenPixel(p.x, p.y, &drawn), 0);
        EXPECT_TRUE(NearColour(drawn, p.rgb)) << std::hex << "drawn 0x" << drawn << " for " << p.rgb;
    }
}

TEST_P(PointDetail, ADealerWithoutDetailsShowsNeitherAndAllocatesNothing) {
    Open(1, "星驰汽车东单4S店");
    EXPECT_EQ(TextUtf8(P::NAME), "星驰汽车东单4S店");
    EXPECT_EQ(Text(P::DESCRIPTION), "");
    EXPECT_FALSE(Visible(P::PICTURE));
    EXPECT_EQ(Page()->GetDescription(), nullptr);
    EXPECT_EQ(Page()->GetPixels(), nullptr);
}

TEST_P(PointDetail, ADescriptionAlone) {
    Open(2, "远航汽车中关村4S店");
    EXPECT_EQ(TextUtf8(P::DESCRIPTION), "远航汽车销售、保养与零配件；营业时间 9:00-18:00。");
    EXPECT_FALSE(Visible(P::PICTURE));
    EXPECT_EQ(Page()->GetPixels(), nullptr);
    ASSERT_TRUE(Tap(P::RETURN));
    EXPECT_EQ(TopCell(), 37);
}

TEST_P(PointDetail, APictureTooLargeForTheBufferIsRefusedNotDecoded) {
    Open(3, "华越汽车丰台4S店");
    EXPECT_EQ(TextUtf8(P::DESCRIPTION), "华越汽车丰台店；大幅实景照片。");
    EXPECT_FALSE(Page()->HasPicture());
    EXPECT_FALSE(Visible(P::PICTURE));
    ASSERT_NE(Page()->GetPixels(), nullptr);
    const uint8_t* pixels = Page()->GetPixels();
    bool untouched = true;
    for (size_t i = 0; i < P::PIXEL_BUFFER && untouched; ++i) untouched = pixels[i] == 0;
    EXPECT_TRUE(untouched);
}

TEST_P(PointDetail, TheAddressBookKeepsThePointOnceAndRefusesWhenFull) {
    Open(1, "星驰汽车建国路4S店");
    ASSERT_TRUE(Tap(P::ADDRESS_BOOK));
    EXPECT_EQ(Notice(), "星驰汽车建国路4S店" + ScreenQuery_Utf8(Gbk(313)));
    EXPECT_EQ(Book().GetCount(), 1);
    Tick(1200);
    ASSERT_TRUE(Tap(P::ADDRESS_BOOK));
    EXPECT_EQ(Notice(), "星驰汽车建国路4S店" + ScreenQuery_Utf8(Gbk(314)));
    EXPECT_EQ(Book().GetCount(), 1);
    EXPECT_EQ(TopCell(), 75);
    Tick(1200);
    UIListItem other = Page()->GetItem();
    for (int i = 1; i < 200; ++i) {
        other.x = Page()->GetItem().x + i;
        ASSERT_EQ(Book().AddEntry(other, nullptr), 0);
    }
    ASSERT_TRUE(Tap(P::ADDRESS_BOOK));
    EXPECT_EQ(CellFW::GetMessageTextId(0), 315u);
    EXPECT_EQ(Book().GetCount(), 200);
}

TEST_P(PointDetail, OpenMapShowsThePoint) {
    Open(1, "星驰汽车建国路4S店");
    const UIListItem item = Page()->GetItem();
    EXPECT_TRUE(Pressable(P::START));   // no guidance runs
    ASSERT_TRUE(Tap(P::OPEN_MAP));
    EXPECT_EQ(TopCell(), 3);
    EXPECT_EQ(UILib_View::Instance().GetBrowseItem().x, item.x);
    EXPECT_EQ(UILib_View::Instance().GetBrowseItem().y, item.y);
    EXPECT_EQ(UILib_Status::Instance().BrowseFromList, 1);
    EXPECT_EQ(UILib_View::Instance().GetBrowseMode(), 1);
    UILib_Status::Instance().BrowseFromList = 0;
    UILib_Status::Instance().ShowOnMap = 0;
}

// The destination takes the point's display position and its road position, each as the
// record gives it, so the route ends on the point's own road.
TEST_P(PointDetail, TheDestinationStartsTheCalculation) {
    ASSERT_TRUE(FeedGps(e2e::kHome));
    UseCell(75, [] { return static_cast<Cell*>(new BesideTheRoad); });
    Open(1, "星驰汽车建国路4S店");
    const UIListItem item = Page()->GetItem();
    ASSERT_NE(item.x2, item.x);
    ASSERT_TRUE(Tap(P::DESTINATION));
    EXPECT_EQ(TopCell(), 53);
    DEPointRec dest;
    std::memset(&dest, 0, sizeof dest);
    ASSERT_EQ(UILib_Route::Instance().GetRoutePoint(5, &dest), 0);
    EXPECT_EQ(dest.x, item.x);
    EXPECT_EQ(dest.y, item.y);
    EXPECT_EQ(dest.roadX, item.x2);
    EXPECT_EQ(dest.roadY, item.y2);
}
