// The area list and the view-point list on the booted service over the small map, in
// both skins: areas found by name and chosen, view points narrowed by grade.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "Cell/Search/Cell_ListSrchArea.h"
#include "Cell/Search/Cell_ListSrchViewpoint.h"
#include "Form/Components/Button.h"
#include "Form/Components/MultiTextButton.h"
#include "Form/ResourceManager.h"
#include "Form/Resources/ImageResource.h"
#include "Form/Resources/ValueListResource.h"
#include "platform/gfx/GFX.h"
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

// A row lies on the base picture of its purpose: one while it shows its area on the map,
// another while it chooses the area, each with its pressed look while the pen is down.
TEST_P(AreaLists, ARowIsDrawnOnTheBasePictureOfItsPurposeAndPressedOnItsPressedOne) {
    ResourceManager& rm = ResourceManager::GetInstance();
    // The picture of `list` in `state`, drawn alone at the row's size, against the screen's
    // pixels of the row along its left and top edges (away from its number and text).
    auto drawnOn = [&](UIComponent* row, int32_t list, int state) {
        ValueListResource* values = rm.GetRecord72(list);
        ImageResource* image = values ? rm.GetImage(static_cast<int32_t>(values->GetAt(state))) : nullptr;
        if (!image) return testing::AssertionFailure() << "no picture in list " << list;
        const int w = row->GetWidth(), h = row->GetHeight();
        GFX_Surface* alone = GFX_CreateSurface(0, 0, w, h, 0);
        image->Draw(GFX_GetContext(alone), ResourceRect{0, 0, static_cast<int16_t>(w), static_cast<int16_t>(h)},
                    row->GetDrawMode(), row->GetAlpha(), 0);
        int differ = 0;
        for (int k = 0; k < 8; ++k)
            for (const auto& at : {std::make_pair(k, h / 2), std::make_pair(w / 2, k), std::make_pair(w - 1 - k, h / 2)}) {
                uint16_t want = 0, got = 0;
                GFX_ReadPixel(alone, at.first, at.second, &want);
                GFX_ReadScreenPixel(row->GetLeft() + at.first, row->GetTop() + at.second, &got);
                differ += want != got;
            }
        GFX_DestroySurface(alone);
        if (differ) return testing::AssertionFailure() << differ << " pixels differ from list " << list << " state " << state;
        return testing::AssertionSuccess();
    };
    for (bool picking : {false, true}) {
        SCOPED_TRACE(picking);
        ASSERT_TRUE(OpenList(35, Typed(kGuangzhou).c_str(), picking));
        ASSERT_TRUE(RowsShown(LSA_ROW_0));
        UIComponent* row = Control(LSA_ROW_0);
        const int32_t base = picking ? 9 : 7;
        EXPECT_TRUE(drawnOn(row, base, 0));
        PenDown(row->GetLeft() + row->GetWidth() / 2, row->GetTop() + row->GetHeight() / 2);
        Pump();
        EXPECT_TRUE(drawnOn(row, base, 1));
        PenUp(row->GetLeft() + row->GetWidth() / 2, row->GetTop() + row->GetHeight() / 2);
        Pump();
        CloseScreens();
    }
    // The two looks differ.
    EXPECT_NE(rm.GetRecord72(7)->GetAt(0), rm.GetRecord72(9)->GetAt(0));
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
