// The place detail and the entry editor behind its save buttons, in both skins: what the
// page shows and shares, each way of keeping the place, and the editor's other callers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "Cell/Base/CellFW.h"
#include "Cell/Base/ScreenQuery.h"
#include "Cell/Tools/Cell_Detail.h"
#include "Cell/Tools/Cell_DetailEdit.h"
#include "Form/Components/UIComponent.h"
#include "Lib/UILib_BlockedArea.h"
#include "Lib/UILib_Common.h"
#include "Lib/UILib_KeyBoard.h"
#include "Lib/UILib_Status.h"
#include "Lib/UILib_View.h"
#include "Source/Proxy/UserData.h"
#include "tests/screens/detail/DetailScreens.h"
#include "tests/screens/harness/ScreenQr.h"

using detail_test::Book;
using detail_test::Gbk;
using detail_test::Place;

namespace {

// Puts a place into the browse point or a list, opens the detail page or the editor on it, and
// follows the save buttons through to what the address book holds afterwards. The detail page does
// not store by itself: its save buttons open the editor, whose Save stores, asks or refuses, and
// then reports in a notice. Which place a page works on depends on shared state (browse point,
// current library, search mode, ShowOnMap), so the tests set that before opening it. Ids starting
// 0x47 belong to the detail page, those starting 0x49 to the editor.
constexpr uint32_t kConfirm = 0x13000001, kCancel = 0x13000002;
constexpr uint32_t kSaveEntry = 0x47000007, kSaveHome = 0x47000008, kBlockArea = 0x4700000D;
constexpr uint32_t kEditSave = 0x49000008, kEditName = 0x49000004, kEditDays = 0x49000000;
constexpr int32_t kX = 116 * 3600 * 2560 + 1000, kY = 39 * 3600 * 2560 + 2000;

// Uses the program's own encoder, so the tests check that the page shows and shares this code, not
// that the encoding itself is right.
std::string MapCode(int32_t x, int32_t y) {
    UIString code;
    const VKL_MapPos p = {x, y};
    UILib_Common::Instance().EncodeLocationCode(code, &p);
    return code.c_str();
}

// The full sharing text in UTF-8. An empty field keeps its label, and the order of the fields
// matters to the test that takes the text apart again.
std::string Sharing(const std::string& name, const std::string& code, const std::string& address,
                    const std::string& telephone) {
    return "当前信息分享:\n\r" + name + "\n\r图码:" + code + "\n\r地址:" + address + "\n\r电话:" + telephone;
}

}  // namespace

class PlaceDetail : public DetailScreens {
protected:
    void SetUp() override {
        DetailScreens::SetUp();
        StandIns({2, 3});
        KeyboardStandIns();
        UseCell(11, [] { return static_cast<Cell*>(new KeyboardStandIn); });
        // With 0 the detail page takes the browse point; with 1 it takes the selected item of the
        // current list.
        UILib_Status::Instance().ShowOnMap = 0;
    }
    void Browse(const UIListItem& item) { UILib_View::Instance().SetBrowsePoint(item); }
    // Decodes the page's own pixels, before any drawing on the screen. The cast is unchecked, so
    // the detail page must be on top. Without a page or a picture the text is empty.
    std::string QrText() {
        Cell_Detail* page = static_cast<Cell_Detail*>(Top());
        return page && page->GetQrPixels()
                   ? detail_test::DecodeQr(page->GetQrPixels(), page->GetQrWidth(), page->GetQrHeight())
                   : std::string();
    }
    // The code read off the screen, as a phone reads it.
    std::string ScreenText() {
        // Each failure gives a text of its own, so a failed comparison tells whether the capture
        // or the control was missing.
        if (!Capture(Home() + "/detail.png")) return "<no capture>";
        UIComponent* qr = Control(0x47000000);
        return qr ? ScreenQr_Read(qr->GetLeft(), qr->GetTop(), qr->GetWidth(), qr->GetHeight()) : "<no code>";
    }
    CellFW* Screen() { return static_cast<CellFW*>(Top()); }
    std::string Notice() { return TextUtf8(0x12660000); }
    // From the detail page through the editor's Save.
    void SaveFromDetail(uint32_t button) {
        // Assertions in here end only the helper, so a caller goes on to its own checks even when
        // the editor did not open.
        ASSERT_TRUE(Tap(button));
        ASSERT_EQ(TopCell(), 50);
        ASSERT_TRUE(Tap(kEditSave));
    }
};

NAVI_BOTH_SKINS(PlaceDetail);

TEST_P(PlaceDetail, ShowsThePlaceAndSharesItInItsCode) {
    Browse(Place("北京南站", kX, kY, "丰台区车站路12号", "010-51837262"));
    ASSERT_TRUE(OpenCell(48));
    ASSERT_TRUE(FormShown(71));
    // The screens hold GBK; TextUtf8 converts, so the result compares with plain literals. The map
    // code below is compared without conversion.
    EXPECT_EQ(TextUtf8(0x47000010), "北京南站");
    EXPECT_EQ(TextUtf8(0x47000011), "丰台区车站路12号");
    EXPECT_EQ(TextUtf8(0x47000012), "010-51837262");
    const std::string code = MapCode(kX, kY);
    ASSERT_FALSE(code.empty());
    EXPECT_EQ(Text(0x47000013), code);
    EXPECT_EQ(Text(0x47000018), ::Gbk(431));
    EXPECT_EQ(QrText(), Sharing("北京南站", code, "丰台区车站路12号", "010-51837262"));
    // And as the screen shows it, with a light quiet zone of four modules round it.
    EXPECT_EQ(ScreenText(), Sharing("北京南站", code, "丰台区车站路12号", "010-51837262"));
    UIComponent* qr = Control(0x47000000);
    ASSERT_NE(qr, nullptr);
    EXPECT_GE(ScreenQr_QuietModules(qr->GetLeft(), qr->GetTop(), qr->GetWidth(), qr->GetHeight(), 37), 4);
    EXPECT_TRUE(Pressable(kBlockArea));
    EXPECT_TRUE(Pressable(0x4700000E));
}

TEST_P(PlaceDetail, APlaceWithoutANameIsNamedByItsAddress) {
    Browse(Place("", kX, kY, "车站路12号"));
    ASSERT_TRUE(OpenCell(48));
    EXPECT_EQ(TextUtf8(0x47000010), "车站路12号");
    // The address stands in for the name in the shared text too and still appears in its own
    // field, while the telephone label stays with nothing behind it.
    EXPECT_EQ(QrText(), Sharing("车站路12号", MapCode(kX, kY), "车站路12号", ""));
}

// A text longer than the code holds keeps what a receiver needs: the labels, the map code
// and the telephone whole; the name and the address give way, the longer first, and never
// by half a character. What fits is shared whole.
TEST_P(PlaceDetail, ALongSharingTextKeepsTheMapCodeAndTelephoneWhole) {
    auto times = [](const std::string& s, int n) {
        std::string out;
        for (int i = 0; i < n; ++i) out += s;
        return out;
    };
    // Sizes count in UTF-8 bytes, three to a Chinese character. The heading and labels take 21 + 3
    // * 9 = 48 bytes, which leaves 57 of the 105 for the four values. In the last case the
    // telephones alone take 51, so even they may have to give way.
    const struct {
        std::string name, address, telephone;
    } cases[] = {
        {"北京南站", "丰台区车站路12号", "010-51837262"},
        {times("站", 30), "丰台区车站路十二号院", "010-51837262"},
        {"北京南站", "北京市北京市东城区北京市东城区胜利路293号", "010-51837262"},
        {times("站", 20), times("路", 20), "010-51837262"},
        {"北京南站", times("路", 40), "010-51837262;010-51837263;010-51837264;010-51837265"},
    };
    const std::string code = MapCode(kX, kY);
    for (const auto& c : cases) {
        // Closes the page of the case before, so that the code read is built for this place.
        CloseScreens();
        Browse(Place(c.name, kX, kY, c.address, c.telephone));
        ASSERT_TRUE(OpenCell(48));
        const std::string shared = ScreenText();
        EXPECT_EQ(shared, QrText()) << c.name;
        ASSERT_FALSE(shared.empty()) << c.name;
        EXPECT_LE(shared.size(), 105u);
        const std::string whole = Sharing(c.name, code, c.address, c.telephone);
        if (whole.size() <= 105) {
            EXPECT_EQ(shared, whole);
            continue;
        }
        // Read back field by field: each kept whole or a beginning of itself.
        const size_t codeAt = shared.find("\n\r图码:"), addressAt = shared.find("\n\r地址:"),
                     phoneAt = shared.find("\n\r电话:");
        ASSERT_NE(codeAt, std::string::npos) << c.name;
        ASSERT_NE(addressAt, std::string::npos) << c.name;
        ASSERT_NE(phoneAt, std::string::npos) << c.name;
        const std::string head = "当前信息分享:\n\r";
        ASSERT_EQ(shared.compare(0, head.size(), head), 0);
        const std::string name = shared.substr(head.size(), codeAt - head.size());
        // Nine bytes is the length of each label: line feed and return, two characters of three
        // bytes, and the colon.
        const std::string mapCode = shared.substr(codeAt + 9, addressAt - codeAt - 9);
        const std::string address = shared.substr(addressAt + 9, phoneAt - addressAt - 9);
        const std::string telephone = shared.substr(phoneAt + 9);
        EXPECT_EQ(mapCode, code) << c.name;
        // The first number is 12 characters long, so this compares it alone.
        EXPECT_EQ(c.telephone.compare(0, 12, telephone, 0, 12), 0) << "the first number whole: " << telephone;
        EXPECT_EQ(c.telephone.compare(0, telephone.size(), telephone), 0);
        // Telephones are dropped as whole numbers: a text cut to 12 or 25 characters is followed
        // by a semicolon in the original, a cut inside a number is not.
        EXPECT_TRUE(telephone.size() == c.telephone.size() || c.telephone[telephone.size()] == ';');
        EXPECT_EQ(c.name.compare(0, name.size(), name), 0) << name;
        EXPECT_EQ(c.address.compare(0, address.size(), address), 0) << address;
        // The longer of the two gave way first, a character at a time.
        const bool nameCut = name.size() < c.name.size(), addressCut = address.size() < c.address.size();
        if (nameCut && addressCut) {
            // With both cut, taking from the longer each time leaves them at most one three-byte
            // character apart.
            EXPECT_LE(std::max(name.size(), address.size()) - std::min(name.size(), address.size()), 3u) << c.name;
        } else if (nameCut) {
            // With only the name cut, it may end at most one character shorter than the address;
            // any shorter, and the address should have given way instead. The next branch is the
            // mirror case.
            EXPECT_GE(name.size() + 3, address.size()) << c.name;
        } else if (addressCut) {
            EXPECT_GE(address.size() + 3, name.size()) << c.name;
        }
        // At 102 bytes another three-byte character would still fit, so a shortened text has to
        // come to 103, 104 or 105.
        EXPECT_GT(shared.size(), 102u) << "at most one character short of full";
        EXPECT_EQ(TextUtf8(0x47000010), c.name);   // the page shows the texts whole
        EXPECT_EQ(TextUtf8(0x47000011), c.address);
    }
}

TEST_P(PlaceDetail, ShowsTheSelectedItemOfTheCurrentList) {
    ASSERT_EQ(Book().AddEntry(Place("天坛", kX, kY, "东城区天坛路"), nullptr), 0);
    UILib_Status::Instance().SearchMode = 9;
    UILib_SearchMgr::Instance().SetCurrentLibraryId(4);
    ASSERT_EQ(Book().ResetAndFill(), 0);
    // Replaces the 0 from the set-up; no browse point is set here, so the texts must come from the
    // list.
    UILib_Status::Instance().ShowOnMap = 1;
    ASSERT_TRUE(OpenCell(48));
    EXPECT_EQ(TextUtf8(0x47000010), "天坛");
    EXPECT_EQ(TextUtf8(0x47000011), "东城区天坛路");
}

TEST_P(PlaceDetail, SavedAsHomeTheEditorReportsAndGoesBackASecondLater) {
    Browse(Place("北京南站", kX, kY, "车站路"));
    ASSERT_TRUE(OpenCell(48));
    SaveFromDetail(kSaveHome);
    EXPECT_EQ(Notice(), "北京南站" + ScreenQuery_Utf8(::Gbk(316)));
    EXPECT_TRUE(Book().HasHome());
    // The notice stays for a second: at 900 ms the editor is still on top, at 1100 ms the detail
    // page is back.
    Tick(900);
    EXPECT_EQ(TopCell(), 50);
    Tick(200);
    EXPECT_EQ(TopCell(), 48);
    EXPECT_EQ(UILib_Status::Instance().DetailEditState, 0);
    UIListItem home;
    ASSERT_EQ(Book().GetHome(&home), 0);
    EXPECT_EQ(ScreenQuery_Utf8(home.name.c_str()), "北京南站");
}

// Each save button with an empty book, then again with the slot taken: the question,
// then the replacement.
TEST_P(PlaceDetail, EverySaveKindStoresAndAsksBeforeReplacing) {
    struct Kind {
        uint32_t button;
        uint32_t stored;
        uint32_t question;
        uint8_t tag;
        int32_t quickPoint;   // -1 entry, -2 home
    };
    // The second and third numbers are text ids: the notice after storing and the question before
    // replacing. The tag tells which kind of question is open.
    const Kind kinds[] = {
        {0x47000008, 316, 318, 7, -2}, {0x47000009, 319, 321, 8, 0}, {0x4700000A, 322, 328, 9, 1},
        {0x4700000B, 323, 329, 9, 2},  {0x4700000C, 324, 330, 9, 3},
    };
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.stored);
        Browse(Place("甲", kX, kY));
        ASSERT_TRUE(OpenCell(48));
        SaveFromDetail(k.button);
        EXPECT_EQ(Notice(), "甲" + ScreenQuery_Utf8(::Gbk(static_cast<int32_t>(k.stored))));
        // Name and position both differ from the first place, so the checks at the end show that
        // the whole point was replaced.
        Browse(Place("乙", kX + 500, kY));
        ASSERT_TRUE(OpenCell(48));
        SaveFromDetail(k.button);
        // Questions are read from message 2, notices from message 0.
        EXPECT_EQ(CellFW::GetMessageTextId(2), k.question);
        EXPECT_EQ(Screen()->GetMessageTag(2), k.tag);
        ASSERT_TRUE(Tap(kConfirm));
        EXPECT_EQ(Notice(), "乙" + ScreenQuery_Utf8(::Gbk(static_cast<int32_t>(k.stored))));
        UIListItem kept;
        if (k.quickPoint == -2) {
            ASSERT_EQ(Book().GetHome(&kept), 0);
        } else {
            ASSERT_EQ(Book().GetQuickPoint(k.quickPoint, &kept), 0);
        }
        EXPECT_EQ(ScreenQuery_Utf8(kept.name.c_str()), "乙");
        EXPECT_EQ(kept.x, kX + 500);
    }
    EXPECT_EQ(Book().GetCount(), 0);   // none of these is an address-book entry
}

TEST_P(PlaceDetail, CancellingAReplacementKeepsTheStoredPoint) {
    ASSERT_EQ(Book().SetQuickPoint0(Place("旧", kX, kY)), 0);
    Browse(Place("新", kX + 10, kY));
    ASSERT_TRUE(OpenCell(48));
    SaveFromDetail(0x47000009);
    // Refusing leaves the editor open with the place unsaved, rather than going back to the detail
    // page.
    ASSERT_TRUE(Tap(kCancel));
    UIListItem office;
    ASSERT_EQ(Book().GetQuickPoint0(&office), 0);
    EXPECT_EQ(ScreenQuery_Utf8(office.name.c_str()), "旧");
    EXPECT_EQ(TopCell(), 50);
}

TEST_P(PlaceDetail, AnUnnamedPlaceIsStoredAsUnnamed) {
    // With no address either, there is nothing to name the place by, unlike the place that has an
    // address.
    Browse(Place("", kX, kY));
    ASSERT_TRUE(OpenCell(48));
    SaveFromDetail(kSaveEntry);
    EXPECT_EQ(Book().GetCount(), 1);
    ASSERT_EQ(Book().ResetAndFill(), 0);
    UIListItem entry;
    UILib_Status::Instance().SearchMode = 9;
    ASSERT_EQ(Book().GetItem(0, &entry), 0);
    EXPECT_EQ(ScreenQuery_Utf8(entry.name.c_str()), "未命名");
}

TEST_P(PlaceDetail, AnEntryAlreadyThereIsReportedAndTheEditorStays) {
    ASSERT_EQ(Book().AddEntry(Place("故宫", kX, kY), nullptr), 0);
    // Same name and same position as the stored entry, which makes it a duplicate.
    Browse(Place("故宫", kX, kY));
    ASSERT_TRUE(OpenCell(48));
    SaveFromDetail(kSaveEntry);
    EXPECT_EQ(Notice(), "故宫" + ScreenQuery_Utf8(::Gbk(314)));
    // Longer than the second after which a successful save leaves: the notice is gone by then, but
    // the editor is still there.
    Tick(1200);
    EXPECT_EQ(TopCell(), 50);
    EXPECT_EQ(CellFW::GetMessageTextId(0), 0u);
    EXPECT_EQ(Book().GetCount(), 1);
}

TEST_P(PlaceDetail, BlockingAnAreaHandsThePlaceToTheMapOnlyWhileThereIsRoom) {
    Browse(Place("北京南站", kX, kY));
    UILib_Status& status = UILib_Status::Instance();
    // A pick for a blocked area already under way closes the button, so a second one cannot start
    // from here.
    status.PickForBlockedArea = 1;
    ASSERT_TRUE(OpenCell(48));
    EXPECT_FALSE(Pressable(kBlockArea));
    status.PickForBlockedArea = 0;
    status.MapBrowseReturn = 0;
    ASSERT_TRUE(OpenCell(48));
    ASSERT_TRUE(Tap(kBlockArea));
    EXPECT_EQ(TopCell(), 3);
    EXPECT_EQ(status.PickForBlockedArea, 1);
    // Tells the map to come back to this page afterwards.
    EXPECT_EQ(status.MapBrowseReturn, 1);
    EXPECT_EQ(UILib_View::Instance().GetBrowseMode(), 8);
    status.PickForBlockedArea = status.MapBrowseReturn = 0;
    UILib_BlockedArea* areas = static_cast<UILib_BlockedArea*>(UILib_SearchMgr::Instance().GetLibrary(14));
    // Ten areas fill the list. They lie 10000 units apart so that each is a place of its own.
    for (int i = 0; i < 10; ++i) {
        areas->SetNewArea(UIString("a"), kX + i * 10000, kY, 500);
        ASSERT_EQ(areas->AddArea(), 0);
    }
    ASSERT_TRUE(OpenCell(48));
    EXPECT_FALSE(Pressable(kBlockArea));
}

// ---- The editor's other callers ----------------------------------------------------------

class EntryEditor : public PlaceDetail {
protected:
    // The address book full: 200 entries, written in one go.
    void FillBook() {
        // Each entry lies one unit further along x, since an entry with the same name and position
        // would be refused as a duplicate.
        for (int i = 0; i < Cell_DetailEdit::MAX_ENTRIES; ++i)
            ASSERT_EQ(Book().AddEntry(Place("满", kX + i, kY), nullptr), 0);
    }
    void SelectHistoryEntry(const std::string& name) {
        // The braces zero the fields not set here. The position is written twice, as Place does
        // with x, y and x2, y2. The name is copied without a length check, so it has to fit the
        // record with its terminating zero.
        HistoryEntry e{};
        e.values[0] = e.values[2] = kX;
        e.values[1] = e.values[3] = kY;
        std::strcpy(e.name, Gbk(name).c_str());
        ASSERT_EQ(PIF_DestHist_Add(&e), 0);
        UILib_SearchBase* history = UILib_SearchMgr::Instance().GetLibrary(2);
        ASSERT_NE(history, nullptr);
        // The refill has to follow the adding, or the list would not hold the new entry when the
        // editor asks for the selected one.
        ASSERT_EQ(history->ResetAndFill(), 0);
        UILib_SearchMgr::Instance().SetCurrentLibraryId(2);
        UILib_Status::Instance().SearchMode = 10;
    }
};

NAVI_BOTH_SKINS(EntryEditor);

TEST_P(EntryEditor, TheTwoHundredthEntryIsTheLast) {
    // One short of the limit, so the first save below must still succeed and the second must not.
    for (int i = 0; i < Cell_DetailEdit::MAX_ENTRIES - 1; ++i)
        ASSERT_EQ(Book().AddEntry(Place("满", kX + i, kY), nullptr), 0);
    Browse(Place("新", kX, kY + 5));
    ASSERT_TRUE(OpenCell(48));
    SaveFromDetail(kSaveEntry);
    EXPECT_EQ(Book().GetCount(), 200);
    Browse(Place("再", kX, kY + 9));
    ASSERT_TRUE(OpenCell(48));
    SaveFromDetail(kSaveEntry);
    EXPECT_EQ(CellFW::GetMessageTextId(0), 315u);
    // The tag marks a message after which the editor stays open, so the user does not lose what
    // was entered.
    EXPECT_EQ(Screen()->GetMessageTag(0), Cell_DetailEdit::STAY_TAG);
    Tick(1200);
    EXPECT_EQ(TopCell(), 50);
    EXPECT_EQ(Book().GetCount(), 200);
}

TEST_P(EntryEditor, AHistoryEntryGoesIntoTheBookAndTheHistoryStaysAsItWas) {
    SelectHistoryEntry("西单");
    ASSERT_TRUE(OpenCell(50));
    EXPECT_EQ(TextUtf8(kEditName), "西单");
    ASSERT_TRUE(Tap(kEditSave));
    EXPECT_EQ(Notice(), "西单" + ScreenQuery_Utf8(::Gbk(313)));
    EXPECT_EQ(Book().GetCount(), 1);
    uint32_t count = 0;
    ASSERT_EQ(PIF_DestHist_GetCount(&count), 0);
    EXPECT_EQ(count, 1u);
    Tick(1100);
    // The editor was opened directly, with no detail page below it.
    EXPECT_EQ(TopCell(), -1);   // back below the editor
}

// The history path checks the limit too, as the detail pages do.
TEST_P(EntryEditor, AHistoryEntryIsRefusedByAFullBook) {
    FillBook();
    SelectHistoryEntry("西单");
    ASSERT_TRUE(OpenCell(50));
    ASSERT_TRUE(Tap(kEditSave));
    EXPECT_EQ(CellFW::GetMessageTextId(0), 315u);
    EXPECT_EQ(Book().GetCount(), 200);
}

TEST_P(EntryEditor, ANameTypedOnTheKeyboardIsTakenOverAndAnEmptyOneCannotBeSaved) {
    ASSERT_EQ(Book().AddEntry(Place("旧名", kX, kY), nullptr), 0);
    // Search mode 9 with library 4 opens the editor on an existing address-book entry, so Save
    // changes that entry instead of adding one.
    UILib_Status::Instance().SearchMode = 9;
    UILib_SearchMgr::Instance().SetCurrentLibraryId(4);
    ASSERT_EQ(Book().ResetAndFill(), 0);
    ASSERT_TRUE(OpenCell(50));
    EXPECT_TRUE(Visible(0x49000007));   // the icon row of an address-book entry
    EXPECT_FALSE(Visible(kEditDays));
    UILib_KeyBoard& keyboard = UILib_KeyBoard::Instance();
    ASSERT_TRUE(Tap(kEditName));
    EXPECT_EQ(TopCell(), 12 + keyboard.GetInputMode());
    EXPECT_EQ(ScreenQuery_Utf8(keyboard.GetInputText().c_str()), "旧名");
    // An empty text is taken over here, unlike in the renaming of a quick point, and Save closes
    // until a name is typed.
    keyboard.SetInputText("");
    PostUI(KeyboardStandIn::GO_BACK);
    ASSERT_EQ(TopCell(), 50);
    EXPECT_FALSE(Pressable(kEditSave));
    ASSERT_TRUE(Tap(kEditName));
    keyboard.SetInputText(Gbk("新名").c_str());
    PostUI(KeyboardStandIn::GO_BACK);
    EXPECT_EQ(TextUtf8(kEditName), "新名");
    EXPECT_TRUE(keyboard.GetInputText().empty());
    ASSERT_TRUE(Tap(kEditSave));
    EXPECT_EQ(Notice(), "新名" + ScreenQuery_Utf8(::Gbk(313)));
    UIListItem entry;
    // Read without a refill: the list already shows the new name after the save.
    ASSERT_EQ(Book().GetItem(0, &entry), 0);
    EXPECT_EQ(ScreenQuery_Utf8(entry.name.c_str()), "新名");
}

TEST_P(EntryEditor, AnIconChosenButNotStoredIsPutBack) {
    // The icon number is shared between screens and the picker writes straight into it, so the
    // editor has to remember the old value to restore it on Return.
    UILib_Common::Instance().IconId = 3;
    Browse(Place("甲", kX, kY));
    ASSERT_TRUE(OpenCell(48));
    ASSERT_TRUE(Tap(kSaveEntry));
    ASSERT_TRUE(Tap(0x49000007));
    EXPECT_EQ(TopCell(), 11);
    UILib_Common::Instance().IconId = 9;   // the picker's choice
    PostUI(KeyboardStandIn::GO_BACK);
    ASSERT_EQ(TopCell(), 50);
    ASSERT_TRUE(Tap(0x49000003));          // Return, nothing stored
    EXPECT_EQ(TopCell(), 48);
    EXPECT_EQ(UILib_Common::Instance().IconId, 3);
}

TEST(EntryEditorDays, AreListedMondayFirstAndSundayLast) {
    // Bit 0 is Sunday and bit 1 Monday, so 0x03 lists Monday (463) before Sunday (469), although
    // Sunday has the lower bit. Bit 7 is no day and adds no text.
    EXPECT_EQ(ScreenQuery_Utf8(Cell_DetailEdit::DaysText(0x03).c_str()),
              ScreenQuery_Utf8(::Gbk(463)) + "," + ScreenQuery_Utf8(::Gbk(469)));
    EXPECT_TRUE(Cell_DetailEdit::DaysText(0).empty());
    EXPECT_TRUE(Cell_DetailEdit::DaysText(0x80).empty());
}
