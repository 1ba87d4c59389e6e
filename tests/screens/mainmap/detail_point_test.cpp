// The main map's detail shows the place the map shows: its point text and the vehicle's
// position, whatever a list or an editor left behind for the detail pages (a row shown on
// the map, a search without result); both skins, on the real detail page.
#include <gtest/gtest.h>

#include "Cell/Tools/Cell_Detail.h"
#include "Lib/UILib_AddrBook.h"
#include "Lib/UILib_Route.h"
#include "Lib/UILib_SearchMgr.h"
#include "Lib/UILib_Status.h"
#include "tests/screens/mainmap/MapFixture.h"

class MapDetailPoint : public MapFixture {
protected:
    bool Own(int32_t id) const override { return id == 48; }
};

TEST_P(MapDetailPoint, ShowsTheMapsPointTextNotWhatAListLeft) {
    ToMap(false);
    UILib_SearchMgr& libraries = UILib_SearchMgr::Instance();
    auto* book = dynamic_cast<UILib_AddrBook*>(libraries.GetLibrary(4));
    ASSERT_NE(book, nullptr);
    UIListItem elsewhere;
    elsewhere.name = "Elsewhere";
    elsewhere.x = elsewhere.x2 = e2e::kOffice.x;
    elsewhere.y = elsewhere.y2 = e2e::kOffice.y;
    EDBS_EntryId entry = {};
    ASSERT_EQ(book->AddEntry(elsewhere, &entry), 0);
    CurrentRoadInfo road = {};
    UILib_Route::Instance().GetCurrentRoadInfo(&road);

    struct Case {
        const char* left;
        int32_t library;   // the current library a list left
    } cases[] = {{"a row of the address book shown on the map", 4}, {"a name search without result", 8}};
    for (const Case& c : cases) {
        for (uint32_t detail : {0x7000004u, 0x6000013u}) {
            UILib_Status::Instance().ShowOnMap = 1;
            libraries.SetCurrentLibraryId(c.library);
            if (c.library == 4) book->ResetAndFill();
            // The function panel's place text, or the status strip's road with the panel closed.
            if (detail == 0x6000013u && FormShown(FU_FUNC_FORM)) ASSERT_TRUE(Tap(0x7000003)) << c.left;
            if (detail == 0x7000004u && !FormShown(FU_FUNC_FORM)) map().GoNormalMap(), Pump();
            ASSERT_TRUE(Visible(detail)) << c.left << std::hex << " " << detail;
            const std::string shown = Text(detail);
            ASSERT_TRUE(Tap(detail)) << c.left;
            ASSERT_EQ(TopCell(), 48) << c.left;
            const UIListItem& item = static_cast<Cell_Detail*>(Top())->GetItem();
            EXPECT_EQ(std::string(item.name.c_str()), shown) << c.left << std::hex << " " << detail;
            EXPECT_NE(std::string(item.name.c_str()), "Elsewhere") << c.left;
            EXPECT_EQ(item.x, road.x) << c.left;
            EXPECT_EQ(item.y, road.y) << c.left;
            ASSERT_TRUE(Tap(0x47000006)) << c.left;
            ASSERT_TRUE(Reached(2)) << c.left;
        }
    }
}

MAP_BOTH_SKINS(MapDetailPoint);
