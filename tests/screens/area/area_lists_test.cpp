// The area list and the view-point list on the booted service over the small map, in
// both skins: areas found by name and chosen, view points narrowed by grade.
#include <gtest/gtest.h>

#include <string>

#include "Cell/Search/Cell_ListSrchArea.h"
#include "Cell/Search/Cell_ListSrchViewpoint.h"
#include "Form/Components/Button.h"
#include "Form/Components/MultiTextButton.h"
#include "Lib/UILib_Common.h"
#include "Lib/UILib_KeyBoard.h"
#include "Lib/UILib_Status.h"
#include "tests/screens/harness/JourneyHarness.h"
#include "tests/screens/navi/NaviScreens.h"

namespace {

constexpr uint32_t kOpen = 0x2FFF3;
constexpr int32_t kGuangzhou = 0x44010000;

// The screen that asked for an area: it opens the list as the keyboard would.
class Asker : public CellNavi {
public:
    int OnEvent(uint32_t id, uint32_t p1, uint32_t p2) override {
        if (id == kOpen) return PushCell(static_cast<int32_t>(p1)), 0;
        return CellNavi::OnEvent(id, p1, p2);
    }
};

// The first two characters of an area's name, as a driver would type them.
std::string Typed(int32_t area) {
    UIString name;
    UILib_Common::Instance().GetAreaNameOf(name, static_cast<uint32_t>(area));
    return std::string(name.c_str()).substr(0, 4);
}

}  // namespace

class AreaLists : public InBothSkins<JourneyHarness> {
protected:
    void SetUp() override {
        InBothSkins<JourneyHarness>::SetUp();
        StandIns({2, 3, 8});
        UseCell(29, [] { return static_cast<Cell*>(new Asker); });
    }
    // Opens `cell` over the asking screen 29 with `keyword` typed, and waits for its rows.
    bool OpenList(int32_t cell, const char* keyword, bool picking) {
        UILib_KeyBoard::Instance().NameText = keyword;
        UILib_Status::Instance().AreaPickMode = picking ? 1 : 0;
        UILib_Common::Instance().SetReturnCell(29);
        if (!OpenCell(29)) return false;
        PostUI(kOpen, static_cast<uint32_t>(cell));
        Pump();
        return TopCell() == cell;
    }
    bool RowsShown(uint32_t firstRow) {
        return PumpUntil([&] { return Visible(firstRow) && !Text(firstRow).empty(); });
    }
};

NAVI_BOTH_SKINS(AreaLists);

TEST_P(AreaLists, AnAreaFoundByNameIsChosenAndTheAskingScreenComesBack) {
    ASSERT_TRUE(OpenList(35, Typed(kGuangzhou).c_str(), false));
    ASSERT_TRUE(RowsShown(LSA_ROW_0));
    UIString full;
    UILib_Common::Instance().GetAreaFullName(full, kGuangzhou, "->");
    EXPECT_EQ(Text(LSA_ROW_0), full.c_str());
    EXPECT_TRUE(Visible(LSA_SIDE_0));
    EXPECT_EQ(Text(LSA_SIDE_0), Gbk(294));
    EXPECT_EQ(UILib_Status::Instance().SearchMode, 20);
    // The side button: the area becomes the current one, the asker is back.
    ASSERT_TRUE(Tap(LSA_SIDE_0));
    EXPECT_EQ(TopCell(), 29);
    EXPECT_EQ(UILib_Common::Instance().GetCurrentAreaCode(), kGuangzhou);
    EXPECT_EQ(UILib_Common::Instance().GetReturnCell(), -1);
    EXPECT_EQ(UILib_Status::Instance().SearchMode, 0);
}

// The longest full names of the map ("广东省->广州市->荔湾区") stand whole in their rows.
TEST_P(AreaLists, TheLongestFullNamesFitTheirRows) {
    ASSERT_TRUE(OpenList(35, "\xc0\xf3\xcd\xe5", false));   // 荔湾
    ASSERT_TRUE(RowsShown(LSA_ROW_0));
    UIString full;
    UILib_Common::Instance().GetAreaFullName(full, 0x44010003, "->");
    EXPECT_EQ(Text(LSA_ROW_0), full.c_str());
    EXPECT_TRUE(ShownWhole(LSA_ROW_0)) << DrawnText(LSA_ROW_0);
    EXPECT_TRUE(ShownWhole(LSA_SIDE_0)) << DrawnText(LSA_SIDE_0);
}

TEST_P(AreaLists, WhilePickingARowChoosesTheAreaAndWithoutAnAskerTheMapComes) {
    ASSERT_TRUE(OpenList(35, Typed(kGuangzhou).c_str(), true));
    ASSERT_TRUE(RowsShown(LSA_ROW_0));
    EXPECT_FALSE(Visible(LSA_SIDE_0));
    UILib_Common::Instance().SetReturnCell(-1);
    ASSERT_TRUE(Tap(LSA_ROW_0));
    EXPECT_EQ(TopCell(), 2);
    EXPECT_EQ(UILib_Status::Instance().AreaPickMode, 0);
    EXPECT_EQ(UILib_Common::Instance().GetCurrentAreaCode(), kGuangzhou);
}

TEST_P(AreaLists, ViewPointsOfTheAreaAreNarrowedByGrade) {
    UILib_Common::Instance().SetCurrentAreaCode(kGuangzhou);
    ASSERT_TRUE(OpenList(33, "", false));
    ASSERT_TRUE(RowsShown(LSV_ROW_0)) << "no view points in the area";
    UIString area;
    EXPECT_EQ(Text(LSV_AREA), UILib_Common::Instance().GetAreaNameOf(area, kGuangzhou).c_str());
    auto shown = [&] {
        std::string rows;
        for (uint32_t i = 0; i < LSV_ROWS; ++i)
            if (Visible(LSV_ROW_0 + i) && Pressable(LSV_ROW_0 + i)) rows += Text(LSV_ROW_0 + i) + "|";
        return rows;
    };
    const std::string all = shown();
    // Each grade shows a part of the places; "all" afterwards shows them all again.
    std::string graded;
    for (uint32_t tab = 1; tab < LSV_TABS; ++tab) {
        ASSERT_TRUE(Tap(LSV_TAB_0 + tab));
        PumpUntil([&] { return !FormShown(124); });
        EXPECT_TRUE(static_cast<Button*>(Control(LSV_TAB_0 + tab))->IsSelected()) << tab;
        graded += shown();
    }
    EXPECT_NE(graded, "");
    ASSERT_TRUE(Tap(LSV_TAB_0));
    ASSERT_TRUE(PumpUntil([&] { return shown() == all; }));
}
