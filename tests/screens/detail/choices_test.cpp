// The quick points, the own-camera detail, the blocked-day and quick-operation choices,
// in both skins.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "Cell/Base/CellFW.h"
#include "Cell/Base/ScreenQuery.h"
#include "Cell/Tools/Cell_DetailEEye.h"
#include "Cell/Tools/Cell_DetailEdit.h"
#include "Form/Components/Button.h"
#include "Lib/UILib_BlockedArea.h"
#include "Lib/UILib_Common.h"
#include "Lib/UILib_EEye.h"
#include "Lib/UILib_KeyBoard.h"
#include "Lib/UILib_Status.h"
#include "Lib/UILib_View.h"
#include "tests/screens/detail/DetailScreens.h"

using detail_test::Book;
using detail_test::Gbk;
using detail_test::Place;

namespace {

constexpr uint32_t kConfirm = 0x13000001;
// Both products fit a signed 32-bit integer; the first is 1,069,057,000. The tests add small
// offsets to tell one point from another.
constexpr int32_t kX = 116 * 3600 * 2560 + 1000, kY = 39 * 3600 * 2560 + 2000;

// The map-browse screen's stand-in: jumps back to the camera detail, as it does once the
// driver confirmed.
class BrowseStandIn : public CellNavi {
public:
    // Posted by a test once it has written the map's result; other events go on to CellNavi.
    enum : uint32_t { CONFIRM = 0x2FFF2 };
    int OnEvent(uint32_t id, uint32_t p1, uint32_t p2) override {
        if (id == CONFIRM) return JumpCell(51, -1), 0;
        return CellNavi::OnEvent(id, p1, p2);
    }
};

// Gives -1 for a missing control or one that is not a button, so a wrong id fails the comparison
// instead of dereferencing null.
int32_t Icon(UIComponent* c) {
    Button* b = c ? c->AsButton() : nullptr;
    return b ? b->GetIcon() : -1;
}

}  // namespace

class Choices : public DetailScreens {
protected:
    void SetUp() override {
        DetailScreens::SetUp();
        StandIns({2, 3, 11, 53});
        KeyboardStandIns();
    }
};

NAVI_BOTH_SKINS(Choices);

// ---- Quick points ---------------------------------------------------------------------------

TEST_P(Choices, QuickPointsShowWhatIsStoredAndOfferOnlyWhatFits) {
    // Row 0 is the home and row n + 1 is quick point n: quick point 2 fills row 3, whose label is
    // 0x5500001B + 3 = 0x5500001E.
    ASSERT_EQ(Book().AddHome(Place("A", kX, kY)), 0);
    ASSERT_EQ(Book().SetQuickPoint(2, Place("B", kX + 9, kY)), 0);
    ASSERT_TRUE(OpenCell(63));
    ASSERT_TRUE(FormShown(85));
    EXPECT_EQ(Text(0x5500001B), ::Gbk(175) + "(A)");
    // The same button renames a filled row (text 278) and sets an empty one (text 279).
    EXPECT_EQ(Text(0x5500000F), ::Gbk(278));
    EXPECT_EQ(Text(0x5500001C), ::Gbk(176));
    EXPECT_EQ(Text(0x55000010), ::Gbk(279));
    EXPECT_EQ(Text(0x5500001E), ::Gbk(178) + "(B)");
    for (uint32_t s = 0; s < 5; ++s) {
        const bool present = s == 0 || s == 3;
        SCOPED_TRACE(s);
        // An empty row closes its label and two of its buttons. The button at 0x5500000F + row is
        // not checked here, since an empty row is filled through it.
        EXPECT_EQ(Pressable(0x5500001B + s), present);
        EXPECT_EQ(Pressable(0x55000009 + s), present);
        EXPECT_EQ(Pressable(0x55000003 + s), present);
        EXPECT_EQ(Text(0x55000003 + s), ::Gbk(280));
    }
}

TEST_P(Choices, AQuickPointIsDeletedOnlyAfterTheQuestion) {
    ASSERT_EQ(Book().SetQuickPoint(1, Place("B", kX, kY)), 0);
    ASSERT_TRUE(OpenCell(63));
    // 0x55000009 + 2, the delete button of row 2, which is quick point 1.
    ASSERT_TRUE(Tap(0x5500000B));
    EXPECT_EQ(CellFW::GetMessageTextId(2), 449u);
    UIListItem kept;
    // GetQuickPoint returns 0 while the slot holds a point, so the tap alone must not have removed
    // it.
    EXPECT_EQ(Book().GetQuickPoint(1, &kept), 0);
    ASSERT_TRUE(Tap(kConfirm));
    EXPECT_NE(Book().GetQuickPoint(1, &kept), 0);
    EXPECT_EQ(Text(0x5500001D), ::Gbk(177));
    EXPECT_FALSE(Pressable(0x5500000B));
}

TEST_P(Choices, RenamingTakesTheTypedNameAndIgnoresAnEmptyOne) {
    ASSERT_EQ(Book().AddHome(Place("A", kX, kY)), 0);
    ASSERT_TRUE(OpenCell(63));
    UILib_KeyBoard& keyboard = UILib_KeyBoard::Instance();
    ASSERT_TRUE(Tap(0x5500000F));
    EXPECT_EQ(TopCell(), 12 + keyboard.GetInputMode());
    EXPECT_EQ(UILib_Status::Instance().EditMode, 1);
    EXPECT_EQ(keyboard.GetInputText(), "A");
    keyboard.SetInputText("");
    PostUI(KeyboardStandIn::GO_BACK);
    EXPECT_EQ(Text(0x5500001B), ::Gbk(175) + "(A)");
    ASSERT_TRUE(Tap(0x5500000F));
    keyboard.SetInputText("Home2");
    PostUI(KeyboardStandIn::GO_BACK);
    EXPECT_EQ(Text(0x5500001B), ::Gbk(175) + "(Home2)");
    UIListItem home;
    ASSERT_EQ(Book().GetHome(&home), 0);
    EXPECT_EQ(home.name, "Home2");
    // The page empties the keyboard's text once it has taken it over; a leftover could pass for a
    // newly typed name on a later return.
    EXPECT_TRUE(keyboard.GetInputText().empty());
}

TEST_P(Choices, AnEmptySlotIsSetByAPointConfirmedOnTheMap) {
    ASSERT_TRUE(OpenCell(63));
    ASSERT_TRUE(Tap(0x55000012));   // quick point 2, empty
    UILib_Status& status = UILib_Status::Instance();
    EXPECT_EQ(status.PickForQuickPoint, 1);
    EXPECT_EQ(status.SearchMode, 0);
    EXPECT_EQ(UILib_SearchMgr::Instance().GetCurrentLibraryId(), 8);
    // Left without a confirmed point: nothing stored.
    PostUI(KeyboardStandIn::GO_BACK);
    UIListItem point;
    EXPECT_NE(Book().GetQuickPoint(2, &point), 0);
    ASSERT_TRUE(Tap(0x55000012));
    UILib_View::Instance().SetBrowsePoint(Place("C", kX + 3, kY + 4));
    // This flag is what tells a confirmed point from a plain return: the return above came without
    // it and stored nothing, although the map had been opened the same way.
    status.QuickPointState = 1;
    PostUI(KeyboardStandIn::GO_BACK);
    ASSERT_EQ(Book().GetQuickPoint(2, &point), 0);
    EXPECT_EQ(point.name, "C");
    EXPECT_EQ(point.x, kX + 3);
    // Both flags are cleared with the storing, so that a later return does not count as another
    // confirmed point.
    EXPECT_EQ(status.PickForQuickPoint, 0);
    EXPECT_EQ(status.QuickPointState, 0);
    EXPECT_EQ(Text(0x5500001E), ::Gbk(178) + "(C)");
}

TEST_P(Choices, AQuickPointIsShownOnTheMapWithItsSlot) {
    ASSERT_EQ(Book().SetQuickPoint(0, Place("O", kX, kY)), 0);
    ASSERT_TRUE(OpenCell(63));
    ASSERT_TRUE(Tap(0x5500001C));
    EXPECT_EQ(TopCell(), 3);
    // The value handed over is the row, not the quick point's index: quick point 0 gives 1.
    EXPECT_EQ(UILib_Common::Instance().BrowseValue, 1);
    EXPECT_EQ(UILib_View::Instance().GetBrowseMode(), 11);
    EXPECT_EQ(UILib_View::Instance().GetBrowseItem().name, "O");
}

// ---- The own camera ------------------------------------------------------------------------

class CameraDetail : public Choices {
protected:
    // Packs the camera's own fields into the tail: bytes 0 and 1 hold the direction in the
    // machine's byte order, byte 2 the type, byte 3 the speed. The refill brings the new camera
    // into the list that the page reads. A failed assertion here ends this helper, not the test
    // that called it.
    void AddCamera(const std::string& name, int16_t direction, uint8_t type, uint8_t speed) {
        UIListItem item = Place(name, kX, kY, "东直门");
        memcpy(item.tail, &direction, 2);
        item.tail[2] = type;
        item.tail[3] = speed;
        Cameras().AddCamera(item);
        ASSERT_EQ(Cameras().ResetAndFill(), 0);
    }
    static UILib_EEye& Cameras() { return *static_cast<UILib_EEye*>(UILib_SearchMgr::Instance().GetLibrary(24)); }
    void SetUp() override {
        Choices::SetUp();
        UseCell(3, [] { return static_cast<Cell*>(new BrowseStandIn); });
    }
    // Refills the list first, so that the item read is the saved one and not an earlier copy. The
    // return codes are dropped: a failed read shows up as an item without the expected values.
    // Index 0 is enough because each test adds one camera.
    static UIListItem Stored() {
        UIListItem item;
        Cameras().ResetAndFill();
        Cameras().GetItem(0, &item);
        return item;
    }
    static int16_t DirectionOf(const UIListItem& item) {
        int16_t d = 0;
        memcpy(&d, item.tail, 2);
        return d;
    }
};

NAVI_BOTH_SKINS(CameraDetail);

TEST(CameraDirection, NinetyDegreesIsHeadingZeroAndBack) {
    // Directions count clockwise from north in degrees, headings counter-clockwise from east with
    // 65536 to the circle. East is thus direction 90 and heading 0, north direction 0 and heading
    // 16384.
    EXPECT_EQ(Cell_DetailEEye::DirectionToHeading(90), 0);
    EXPECT_EQ(Cell_DetailEEye::HeadingToDirection(0), 90);
    for (int32_t d : {0, 45, 90, 180, 270, 359}) {
        SCOPED_TRACE(d);
        // Both ways round toward zero: at most a degree off, either side of north.
        const int32_t back = Cell_DetailEEye::HeadingToDirection(Cell_DetailEEye::DirectionToHeading(d));
        // The distance is taken round the circle: for d = 0 and back = 359 the remainder is -359,
        // off becomes 1, and the smaller of 1 and 359 passes.
        const int32_t off = ((d - back) % 360 + 360) % 360;
        EXPECT_LE(std::min(off, 360 - off), 1) << back;
    }
}

TEST_P(CameraDetail, TheSpeedStaysBetweenFortyAndOneHundredTwenty) {
    // The stored 30 lies below the range, so the page opens at 40 with the lowering button closed.
    AddCamera("E", 90, 2, 30);
    ASSERT_TRUE(OpenCell(51));
    ASSERT_TRUE(FormShown(74));
    EXPECT_EQ(Text(0x4A00000B), "40km/h");
    EXPECT_FALSE(Pressable(0x4A000009));
    // Icon 130 marks the chosen type and 131 the other; 0x4A000005 stands for type 2.
    EXPECT_EQ(Icon(Control(0x4A000005)), 130);
    EXPECT_EQ(Icon(Control(0x4A000004)), 131);
    // Steps of 10 take 40 to 120 in eight taps. The check ends the loop early if the button closes
    // sooner, and the text below then fails.
    for (int i = 0; i < 8; ++i) {
        if (!Pressable(0x4A00000A)) break;
        ASSERT_TRUE(Tap(0x4A00000A));
    }
    EXPECT_EQ(Text(0x4A00000B), "120km/h");
    EXPECT_FALSE(Pressable(0x4A00000A));
    EXPECT_TRUE(Pressable(0x4A000009));
    ASSERT_TRUE(Tap(0x4A000004));   // a red-light camera has no speed to change
    EXPECT_FALSE(Pressable(0x4A000009));
    EXPECT_FALSE(Pressable(0x4A00000A));
    // Back to the type with a speed before saving; the 120 must have survived the change of type.
    ASSERT_TRUE(Tap(0x4A000005));
    ASSERT_TRUE(Tap(0x4A00000C));
    EXPECT_EQ(TopCell(), -1);
    const UIListItem stored = Stored();
    EXPECT_EQ(stored.tail[2], 2);
    EXPECT_EQ(stored.tail[3], 120);
    EXPECT_EQ(DirectionOf(stored), 90);   // no direction set on this visit: kept
}

TEST_P(CameraDetail, AllDirectionsIsStoredAsNone) {
    AddCamera("E", 90, 1, 60);
    ASSERT_TRUE(OpenCell(51));
    // Text 613 is the caption while a direction is set, 612 once the camera counts for all
    // directions.
    EXPECT_EQ(Text(0x4A000003), ::Gbk(613));
    ASSERT_TRUE(Tap(0x4A000003));
    ASSERT_TRUE(FormShown(77));
    ASSERT_TRUE(Tap(0x4D000000));
    EXPECT_FALSE(FormShown(77));
    EXPECT_EQ(Text(0x4A000003), ::Gbk(612));
    ASSERT_TRUE(Tap(0x4A00000C));
    EXPECT_EQ(DirectionOf(Stored()), Cell_DetailEEye::ALL_DIRECTIONS);
}

TEST_P(CameraDetail, ADirectionSetOnTheMapIsStored) {
    AddCamera("E", 90, 1, 60);
    ASSERT_TRUE(OpenCell(51));
    ASSERT_TRUE(Tap(0x4A000003));
    ASSERT_TRUE(Tap(0x4D000001));
    EXPECT_EQ(TopCell(), 3);
    EXPECT_EQ(UILib_Common::Instance().PickHeading, 0);   // east, as the map counts
    EXPECT_EQ(UILib_View::Instance().GetBrowseMode(), 10);
    // A quarter turn counter-clockwise from east, which the page must turn back into direction 90
    // - 90 = 0.
    UILib_Common::Instance().PickHeading = 16384;           // the driver turned it north
    PostUI(BrowseStandIn::CONFIRM);
    ASSERT_EQ(TopCell(), 51);
    ASSERT_TRUE(Tap(0x4A00000C));
    EXPECT_EQ(DirectionOf(Stored()), 0);
}

TEST_P(CameraDetail, MovingTheCameraKeepsWhatWasChosenBefore) {
    AddCamera("E", 180, 1, 60);
    ASSERT_TRUE(OpenCell(51));
    // Type and speed are changed but not saved before the map opens. The way back is a jump to
    // cell 51, so the page has to carry these choices across it rather than read the stored camera
    // again.
    ASSERT_TRUE(Tap(0x4A000005));
    ASSERT_TRUE(Tap(0x4A00000A));
    ASSERT_TRUE(Tap(0x4A000002));
    EXPECT_EQ(TopCell(), 3);
    EXPECT_EQ(UILib_View::Instance().GetBrowseMode(), 9);
    UIListItem moved = UILib_View::Instance().GetBrowseItem();
    moved.x += 77;
    UILib_View::Instance().SetBrowsePoint(moved);
    PostUI(BrowseStandIn::CONFIRM);
    ASSERT_EQ(TopCell(), 51);
    EXPECT_EQ(Text(0x4A00000B), "70km/h");
    ASSERT_TRUE(Tap(0x4A00000C));
    const UIListItem stored = Stored();
    EXPECT_EQ(stored.x, kX + 77);
    EXPECT_EQ(stored.tail[2], 2);
    EXPECT_EQ(stored.tail[3], 70);
    EXPECT_EQ(DirectionOf(stored), 180);
}

// ---- Blocked days, through the entry editor -----------------------------------------------

TEST_P(Choices, BlockedDaysAreChosenAndStoredWithTheArea) {
    UILib_BlockedArea* areas = static_cast<UILib_BlockedArea*>(UILib_SearchMgr::Instance().GetLibrary(14));
    areas->SetNewArea(UIString("Z"), kX, kY, 500);
    ASSERT_EQ(areas->AddArea(), 0);   // every day
    ASSERT_EQ(areas->ResetAndFill(), 0);
    // Library 14 with search mode 12 makes the editor open the selected blocked area, with the row
    // of days shown and the icon row hidden.
    UILib_SearchMgr::Instance().SetCurrentLibraryId(14);
    UILib_Status::Instance().SearchMode = 12;
    UILib_Status::Instance().DetailEditState = 0;
    ASSERT_TRUE(OpenCell(50));
    EXPECT_TRUE(Visible(0x49000000));
    EXPECT_FALSE(Visible(0x49000007));
    EXPECT_FALSE(Pressable(0x49000005));
    EXPECT_EQ(Text(0x4900000B), ::Gbk(437));
    EXPECT_EQ(Text(0x49000006), "500 m ");
    ASSERT_TRUE(Tap(0x49000000));
    ASSERT_EQ(TopCell(), 77);
    for (uint32_t i = 0; i < 7; ++i) EXPECT_EQ(Icon(Control(0x6b000001 + i)), 128) << i;
    // 0x6b000001 + n stands for bit n, with Sunday as bit 0. These taps clear bits 0, 3, 4, 5 and
    // 6, which leaves Monday and Tuesday: 0x02 + 0x04 = 0x06.
    for (uint32_t id : {0x6b000001u, 0x6b000004u, 0x6b000005u, 0x6b000006u, 0x6b000007u}) ASSERT_TRUE(Tap(id));
    EXPECT_EQ(Icon(Control(0x6b000001)), 129);
    EXPECT_EQ(Icon(Control(0x6b000002)), 128);
    ASSERT_TRUE(Tap(0x6b000000));
    ASSERT_EQ(TopCell(), 50);
    EXPECT_EQ(Text(0x49000000), ::Gbk(463) + "," + ::Gbk(464));
    ASSERT_TRUE(Tap(0x49000008));
    EXPECT_EQ(CellFW::GetMessageTextId(0), 1u);
    UIListItem stored;
    ASSERT_EQ(areas->GetItem(0, &stored), 0);
    EXPECT_EQ(stored.secondByte, 0x06);
    // The editor closes about a second after its notice, so this lets it go before the area is
    // opened again.
    Tick(1100);
    // Opened again, the area shows its days.
    ASSERT_TRUE(OpenCell(50));
    EXPECT_EQ(Text(0x49000000), ::Gbk(463) + "," + ::Gbk(464));
}

TEST_P(Choices, TheBlockedDayChoiceLeavesTheMaskAloneOnReturn) {
    UILib_Common::Instance().SetBlockedDays(0x81);
    ASSERT_TRUE(OpenCell(77));
    // Sets bit 2 in the page's own copy; 0x6b000009 then leaves without writing it back, so 0x81
    // stands.
    ASSERT_TRUE(Tap(0x6b000003));
    ASSERT_TRUE(Tap(0x6b000009));
    EXPECT_EQ(UILib_Common::Instance().GetBlockedDays(), 0x81);
    ASSERT_TRUE(OpenCell(77));
    ASSERT_TRUE(Tap(0x6b000001));   // none left but bit 7, which is not a day
    ASSERT_TRUE(Tap(0x6b000000));
    EXPECT_EQ(UILib_Common::Instance().GetBlockedDays(), 0x80);
}

// ---- Quick operations -----------------------------------------------------------------------

TEST_P(Choices, AtMostSevenQuickOperationsCanBeChosen) {
    UILib_Status& status = UILib_Status::Instance();
    status.Block.QuickMenuMask = 63;
    // Cleared after the mask is written, so a flag found set later comes from the page.
    status.QuickMenuDirty = 0;
    ASSERT_TRUE(OpenCell(79));
    ASSERT_TRUE(FormShown(114));
    EXPECT_EQ(Text(0x72000009), ::Gbk(739));
    // 0x72000003 + n stands for bit n. The mask 63 holds bits 0 to 5 and this tap adds bit 6. At
    // seven the unchosen ones close, while the chosen stay open so that one can be given up.
    ASSERT_TRUE(Tap(0x72000009));   // the seventh
    for (uint32_t i = 0; i < 11; ++i) {
        SCOPED_TRACE(i);
        const bool chosen = i < 7;
        EXPECT_EQ(Icon(Control(0x72000003 + i)), chosen ? 128 : 129);
        EXPECT_EQ(Pressable(0x72000003 + i), chosen);
    }
    ASSERT_TRUE(Tap(0x72000003));   // one cleared: all open again
    for (uint32_t i = 0; i < 11; ++i) EXPECT_TRUE(Pressable(0x72000003 + i)) << i;
    // Bit 10, worth 1024. With bit 0 cleared the saved mask is 62 + 64 + 1024 = 1150.
    ASSERT_TRUE(Tap(0x7200000d));
    ASSERT_TRUE(Tap(0x72000001));
    EXPECT_EQ(status.GetQuickMenuMask(), 62u | 64u | 1024u);
    EXPECT_EQ(status.QuickMenuDirty, 1);
    EXPECT_EQ(TopCell(), -1);
}

TEST_P(Choices, DefaultStoresSixAndCancelNothing) {
    UILib_Status& status = UILib_Status::Instance();
    status.Block.QuickMenuMask = 0x7F0;   // more than seven: all shown, only those open
    status.QuickMenuDirty = 0;
    ASSERT_TRUE(OpenCell(79));
    // 0x7F0 sets bits 4 to 10, which reaches the limit: bit 4 is ticked and can be cleared, bit 0
    // is closed.
    EXPECT_EQ(Icon(Control(0x72000007)), 128);
    EXPECT_FALSE(Pressable(0x72000003));
    // Clears bit 4 on the page, so that the cancel after it has a change to drop.
    ASSERT_TRUE(Tap(0x72000007));
    ASSERT_TRUE(Tap(0x72000002));
    EXPECT_EQ(status.GetQuickMenuMask(), 0x7F0u);
    EXPECT_EQ(status.QuickMenuDirty, 0);
    ASSERT_TRUE(OpenCell(79));
    ASSERT_TRUE(Tap(0x72000000));
    EXPECT_EQ(status.GetQuickMenuMask(), 63u);
    EXPECT_EQ(status.QuickMenuDirty, 1);
    EXPECT_EQ(TopCell(), -1);
}
