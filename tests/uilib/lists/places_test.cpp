// Own cameras, blocked areas and saved routes over the engine database.
#include "Lib/UILib_BlockedArea.h"
#include "Lib/UILib_EEye.h"
#include "Lib/UILib_SavedRoute.h"
#include "platform/vkl/VKL.h"
#include "tests/uilib/lists/ListsTestEnv.h"

namespace {

using Places = ListsTest;

// Only the first position is given. A row read back from the page shows it in x2 and y2 too, which
// the camera test checks.
UIListItem Camera(const char* name, int32_t x, int32_t y) {
    UIListItem item;
    item.name = name;
    item.address = "north side";
    item.x = x;
    item.y = y;
    item.tail[0] = 0x34;   // camera value 0x1234, then its two bytes
    item.tail[1] = 0x12;
    item.tail[2] = 5;
    item.tail[3] = 60;
    return item;
}

// The square of half side h metres around (x, y), as the area library computes it.
void Square(int32_t x, int32_t y, int32_t h, int32_t out[4]) {
    int32_t dx = 0, dy = 0;
    VKL_Fenrik_MetersToLatitude(&dy, h, y);
    // The length of a degree of longitude shrinks away from the equator, so the conversion needs
    // the latitude y as well as the metres.
    VKL_Fenrik_MetersToLongitude(&dx, h, y);
    // The order is left, bottom, right, top; ExpectSquare reads the array by these positions.
    out[0] = x - dx;
    out[1] = y - dy;
    out[2] = x + dx;
    out[3] = y + dy;
}

// Compares the edges together with the centre and half side, so a resize that changes the size but
// leaves old edges behind is caught.
void ExpectSquare(const BlockedAreaRecord& r, int32_t x, int32_t y, int32_t h) {
    int32_t s[4];
    Square(x, y, h, s);
    EXPECT_EQ(r.centreX, x);
    EXPECT_EQ(r.centreY, y);
    EXPECT_EQ(r.halfSide, h);
    EXPECT_EQ(r.left, s[0]);
    EXPECT_EQ(r.bottom, s[1]);
    EXPECT_EQ(r.right, s[2]);
    EXPECT_EQ(r.top, s[3]);
}

TEST_F(Places, CamerasAddedEditedAndReadOnAndOffThePage) {
    auto* cams = Library<UILib_EEye>(24);
    // Cameras keep the order in which they were added, unlike the histories: index k is cam k.
    for (int k = 0; k < 9; ++k) cams->AddCamera(Camera(("cam " + std::to_string(k)).c_str(), 1000 + k, 2000 + k));
    Load(cams, 5);
    EXPECT_EQ(cams->GetTotal(), 9);
    UIListItem row;
    // Values set beforehand show which fields GetItem writes. On the page these two are cleared;
    // off the page, below, the same values survive.
    row.telephone = "before";
    row.kindCode = 9;
    ASSERT_EQ(cams->GetItem(1, &row), 0);   // on the page: every field written
    EXPECT_STREQ(row.name.c_str(), "cam 1");
    EXPECT_STREQ(row.address.c_str(), "north side");
    EXPECT_TRUE(row.telephone.empty());
    EXPECT_EQ(row.kindCode, 0);
    EXPECT_EQ(row.x2, 1001);
    EXPECT_EQ(row.itemKind, 7u);
    EXPECT_EQ(row.tail[0], 0x34);
    EXPECT_EQ(row.tail[1], 0x12);
    EXPECT_EQ(row.tail[3], 60);
    UIListItem off;
    off.telephone = "before";
    off.kindCode = 9;
    off.extraWord = 99;
    // The page size is 5, so row 7 is not on the page. A caller that reuses one item for several
    // rows has to reset the telephone, kind code and extra word itself.
    ASSERT_EQ(cams->GetItem(7, &off), 0);   // read on its own: these stay
    EXPECT_STREQ(off.name.c_str(), "cam 7");
    EXPECT_STREQ(off.telephone.c_str(), "before");
    EXPECT_EQ(off.kindCode, 9);
    EXPECT_EQ(off.extraWord, 99u);

    // UpdateCamera replaces every field, the second text too; UpdateItem writes one back.
    UIListItem replacement = Camera("moved", 5, 6);
    // An empty address must replace the stored "north side" and not be taken as no change.
    replacement.address = "";
    replacement.tail[2] = 9;
    cams->UpdateCamera(2, replacement);
    EEyeEntry e;
    ASSERT_EQ(PIF_EEye_Get(2, &e), 0);
    EXPECT_STREQ(e.name, "moved");
    EXPECT_STREQ(e.text2, "");
    EXPECT_EQ(e.x, 5);
    // The third tail byte of the item arrives in value10 of the stored entry.
    EXPECT_EQ(e.value10, 9);
    // The row still holds cam 1 as read from the page, so writing it back changes the name and
    // leaves x at 1001.
    row.name = "renamed";
    ASSERT_EQ(cams->UpdateItem(1, &row), 0);
    ASSERT_EQ(PIF_EEye_Get(1, &e), 0);
    EXPECT_STREQ(e.name, "renamed");
    EXPECT_EQ(e.x, 1001);

    PlaceRecord places[5];
    int32_t count = 0;
    cams->GetPageItems(places, 5, &count);
    EXPECT_EQ(count, 5);
    EXPECT_STREQ(places[0].name, "cam 0");
    EXPECT_EQ(places[0].tail[1], 0x12);
    cams->SetCurrentIndex(0);
    cams->DeleteCurrentAndRefresh();
    EXPECT_EQ(cams->GetTotal(), 8);
    // Starts at 1, so the 0 checked below must have been written by the search itself.
    uint32_t found = 1;
    EEyeEntry probe;
    memset(&probe, 0, sizeof probe);
    // The probe carries nothing but the position of cam 0, the entry just deleted.
    probe.x = 1000;
    probe.y = 2000;
    ASSERT_EQ(PIF_EEye_Find(&probe, &found), 0);
    EXPECT_EQ(found, 0u);
}

TEST_F(Places, BlockedAreaGrowsAndShrinksAroundItsCentre) {
    auto* areas = Library<UILib_BlockedArea>(14);
    const int32_t x = 1072541385, y = 367779521;
    areas->SetNewArea("school", x, y, 500);
    ExpectSquare(areas->GetEditRecord(), x, y, 500);
    areas->Grow(100);
    areas->Grow(100);
    areas->Shrink(100);
    // 500 + 100 + 100 - 100 = 600, and the edges must follow the final size, not one of the steps
    // between.
    EXPECT_EQ(areas->GetHalfSide(), 600);
    ExpectSquare(areas->GetEditRecord(), x, y, 600);
    ASSERT_EQ(areas->AddArea(), 0);
    EXPECT_EQ(areas->GetCount(), 1);
    BlockedAreaRecord stored;
    // The cast needs BlockedAreaRecord and BlockedAreaEntry to have the same layout; a field moved
    // in only one of them would break this read.
    ASSERT_EQ(PIF_BlockedArea_Get(0, reinterpret_cast<BlockedAreaEntry*>(&stored)), 0);
    // The test never sets the two markers or byte172; the library supplies these values when the
    // area is added.
    EXPECT_EQ(stored.marker0, 1);
    EXPECT_EQ(stored.marker4, 0);
    EXPECT_EQ(stored.byte172, 127);
    EXPECT_STREQ(stored.name, "school");
    ExpectSquare(stored, x, y, 600);

    // Editing: resize, undo, and the stored size is back without a new square.
    Load(areas, 6);
    // The selection comes before BeginEdit, because the edit works on the selected area.
    areas->SetCurrentIndex(0);
    areas->BeginEdit();
    areas->Grow(1000);
    areas->Shrink(5000);   // never below 0
    // 600 + 1000 - 5000 would be -3400; the half side stops at 0.
    EXPECT_EQ(areas->GetHalfSide(), 0);
    areas->RestoreEdit();
    ExpectSquare(areas->GetEditRecord(), x, y, 600);
    // Starts again from the restored 600, so 650 is what gets saved.
    areas->Grow(50);
    ASSERT_EQ(areas->SaveEdit(), 0);
    UIListItem row;
    ASSERT_EQ(areas->GetItem(0, &row), 0);   // the page still holds the old size
    EXPECT_EQ(row.secondCode, 600u);
    // SaveEdit changes the store but not the page, so a caller has to refill before the rows show
    // 650.
    areas->Refill();
    ASSERT_EQ(areas->GetItem(0, &row), 0);
    EXPECT_EQ(row.secondCode, 650u);
    EXPECT_EQ(row.secondByte, 127);
    EXPECT_EQ(row.x, x);
    EXPECT_EQ(row.y2, y);
    EXPECT_EQ(row.itemKind, 5u);

    row.name = "kindergarten";
    // For an area row secondCode is the half side in metres, and UpdateItem writes it back with
    // the name. No Refill is needed after it: the next GetItem already gives 300.
    row.secondCode = 300;
    ASSERT_EQ(areas->UpdateItem(0, &row), 0);
    UIListItem again;
    ASSERT_EQ(areas->GetItem(0, &again), 0);
    EXPECT_STREQ(again.name.c_str(), "kindergarten");
    EXPECT_EQ(again.secondCode, 300u);
    PlaceRecord place;
    int32_t count = 0;
    areas->GetPageItems(&place, 1, &count);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(place.secondCode, 300u);
    areas->GetPageItems(nullptr, 1, &count);   // traced, nothing written
    areas->HideArea();
    areas->DeleteCurrentAndRefresh();
    // The only area is gone, so the delete has to cope with a list that becomes empty.
    EXPECT_EQ(areas->GetCount(), 0);
}

TEST_F(Places, SavedRoutesAreAddedReadRenamedAndDeleted) {
    auto* saved = Library<UILib_SavedRoute>(23);
    RouteHistEntry r;
    // Cleared once and then reused: the three saved routes differ only in their name and in one
    // value of the last point.
    memset(&r, 0, sizeof r);
    for (int k = 0; k < 3; ++k) {
        snprintf(r.name, sizeof r.name, "saved %d", k);
        r.points[5].values[0] = k;
        ASSERT_EQ(saved->Add(&r), 0);
    }
    Load(saved, 6);
    EXPECT_EQ(saved->GetTotal(), 3);
    RouteHistEntry out;
    // Saved routes keep the order in which they were added, so index 2 is "saved 2", where the
    // route history would give the oldest.
    ASSERT_EQ(saved->Get(2, &out), 0);
    EXPECT_STREQ(out.name, "saved 2");
    snprintf(out.name, sizeof out.name, "weekend");
    ASSERT_EQ(saved->Update(2, &out), 0);
    // Three routes have indexes 0 to 2; 3 is refused with -1.
    EXPECT_EQ(saved->Get(3, &out), -1);
    saved->Refill();
    RouteHistEntry page[3];
    int32_t count = 0;
    saved->GetPageItems(page, 3, &count);
    EXPECT_STREQ(page[2].name, "weekend");
    EXPECT_EQ(page[2].points[5].values[0], 2);
    UIListItem row;
    EXPECT_EQ(saved->GetItem(0, &row), 0);   // no rows of its own
    EXPECT_TRUE(row.name.empty());
    saved->SetCurrentIndex(1);
    saved->DeleteCurrentAndRefresh();
    EXPECT_EQ(saved->GetTotal(), 2);
    // Asks the database as well, since the total of the list alone would not prove that the route
    // was really deleted.
    uint32_t stored = 0;
    ASSERT_EQ(PIF_SavedRoute_GetCount(&stored), 0);
    EXPECT_EQ(stored, 2u);
}

}  // namespace
