// The cell factory's table and what the cell controller gets from it.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "Cell/Base/NaviCellFactory.h"
#include "Cell/Cell.h"
#include "tests/screens/harness/ScreenHarness.h"

// Walks the table from 0 to 91. The five ids in none still have an entry carrying their id, but
// with null class name and null create; other ids need a class name and a form of 0 or more. Just
// outside the range, at 92 and -1, there is no entry at all.
TEST(CellFactoryTable, EveryIdNamesItsClassAndForm) {
    const std::set<int32_t> none = {25, 54, 61, 62, 67};
    for (int32_t id = 0; id <= 91; ++id) {
        const CellFactoryEntry* e = NaviCellFactory::Entry(id);
        ASSERT_NE(e, nullptr) << id;
        EXPECT_EQ(e->id, id);
        if (none.count(id)) {
            EXPECT_EQ(e->className, nullptr) << id;
            EXPECT_EQ(e->create, nullptr) << id;
        } else {
            ASSERT_NE(e->className, nullptr) << id;
            EXPECT_GE(e->form, 0) << id;
        }
    }
    EXPECT_EQ(NaviCellFactory::Entry(92), nullptr);
    EXPECT_EQ(NaviCellFactory::Entry(-1), nullptr);
    // Ids may share a class and form, as 3 and 4 or 37 and 40 do, so neither identifies an id.
    struct Row {
        int32_t id;
        const char* cls;
        int32_t form;
    } rows[] = {{0, "Cell_Boot", 0},         {2, "Cell_FU", 6},          {3, "Cell_MapBrowse", 15},
                {4, "Cell_MapBrowse", 15},   {37, "Cell_ListSrchDealer", 67}, {40, "Cell_ListSrchDealer", 67},
                {53, "Cell_RouteCalc", 26},  {66, "Cell_DataUpdate", 88}, {91, "Cell_OneKeyBackup", 122}};
    for (const Row& r : rows) {
        EXPECT_EQ(std::string(NaviCellFactory::Entry(r.id)->className), r.cls) << r.id;
        EXPECT_EQ(NaviCellFactory::Entry(r.id)->form, r.form) << r.id;
    }
}

TEST(CellFactoryTable, IdsWithoutAScreenCreateNothing) {
    NaviCellFactory& f = NaviCellFactory::Instance();
    for (int32_t id : {25, 54, 61, 62, 67, 92, 1000, -1}) EXPECT_EQ(f.CreateCell(id, 0), nullptr) << id;
    // The count belongs to the one shared factory, so this also needs earlier tests to have left
    // no live cell behind.
    EXPECT_EQ(f.GetLiveCount(), 0u);
}

namespace {
class Plain : public Cell {};
}  // namespace

TEST(CellFactoryTable, DestroyingAScreenItDidNotMakeLeavesItAlone) {
    NaviCellFactory& f = NaviCellFactory::Instance();
    Plain stranger;
    // Id 3 has a class in the table, so the id alone must not make the factory take the cell for
    // its own.
    stranger.SetID(3);
    const size_t before = f.GetLiveCount();
    EXPECT_EQ(f.DestroyCell(&stranger), 0);   // not deleted: it lives on the stack here
    EXPECT_EQ(f.GetLiveCount(), before);
}

class Factory : public ScreenHarness {};

// The stack stays as it was when an id makes no screen.
TEST_F(Factory, OpeningAnIdWithoutAScreenLeavesNothingOpen) {
    UseCell(59, [] { return static_cast<Cell*>(new Plain); });
    ASSERT_TRUE(OpenCell(59));
    EXPECT_EQ(Top()->GetFormIndex(), 35);
    // Entry 25 has no class, so opening fails. TopCell then gives -1 and not 59, so the screen
    // opened before is not left on top either.
    EXPECT_FALSE(OpenCell(25));
    EXPECT_EQ(TopCell(), -1);
}
