// The route calculation screen's countdown starts guidance by itself: a tap meant for one of
// its buttons at that moment does nothing on the main map that replaces it; both skins.
#include <gtest/gtest.h>

#include "Cell/Navi/Cell_RouteCalc.h"
#include "Form/Components/UIComponent.h"
#include "Lib/UILib_AddrBook.h"
#include "Lib/UILib_SearchMgr.h"
#include "tests/screens/mainmap/MapFixture.h"

class CountdownTap : public MapFixture {
protected:
    bool Own(int32_t id) const override { return id == 53; }
};

TEST_P(CountdownTap, ATapAsGuidanceStartsByItselfLandsNowhere) {
    ToMap(false);
    auto* book = dynamic_cast<UILib_AddrBook*>(UILib_SearchMgr::Instance().GetLibrary(4));
    ASSERT_NE(book, nullptr);
    UIListItem home;
    home.name = "Home";
    home.x = home.x2 = e2e::kOffice.x;
    home.y = home.y2 = e2e::kOffice.y;
    book->DeleteHome();
    ASSERT_EQ(book->AddHome(home), 0);
    Click(0x6000004);
    ASSERT_TRUE(PumpUntil([&] { return TopCell() == 53 && Visible(RC_SIMULATE); }, std::chrono::seconds(15), 100));
    UIComponent* simulate = Control(RC_SIMULATE);
    const int x = simulate->GetLeft() + simulate->GetWidth() / 2, y = simulate->GetTop() + simulate->GetHeight() / 2;
    // The result comes from the route engine's thread; the countdown runs from it.
    ASSERT_TRUE(PumpUntil([&] { return TopCell() != 53; }, std::chrono::seconds(30), 100));
    ASSERT_EQ(TopCell(), 2);
    const std::string forms = ShownMapForms();
    PenDownAtOnce(x, y);
    PenUp(x, y);
    EXPECT_EQ(TopCell(), 2);
    EXPECT_EQ(Depth(), 1u);
    EXPECT_EQ(ShownMapForms(), forms);
}

MAP_BOTH_SKINS(CountdownTap);
