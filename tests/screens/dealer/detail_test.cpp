// The charging-station detail: its labels from the station record, its sharing code read
// back by a real decoder, and the destination and address-book hand-offs.
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Cell/Base/ScreenQuery.h"
#include "Cell/Tools/Cell_Detail_Power.h"
#include "Form/Components/UIComponent.h"
#include "Lib/UILib_AddrBook.h"
#include "Lib/UILib_View.h"
#include "tests/screens/dealer/DealerScreens.h"
#include "tests/screens/harness/ScreenQr.h"

namespace {

using D = Cell_Detail_Power;

// Label texts are GBK while the literals in this file are UTF-8, so a label is converted before it
// is compared with Chinese text.
std::string Utf8(const std::string& gbk) { return ScreenQuery_Utf8(gbk); }

// A charging station near the office of the demo trip.
UIListItem Station() {
    // The address outside the station part is just "A", unlike the one inside it. A detail that
    // took the wrong one would show "A" and fail the address check.
    UIListItem item;
    item.name = "\xcb\xd9\xb3\xe4\xb6\xab\xb5\xa5\xb3\xe4\xb5\xe7\xd5\xbe";   // 速充东单充电站
    item.address = "A";
    item.telephone = "010-65002002;010-65002003";
    item.x = item.x2 = 1072500000;
    item.y = item.y2 = 367820000;
    item.kindCode = 0x4060;
    // A reference into the item, so the fields set through it are part of what is returned.
    UIListItem::Station& s = item.station;
    // The literal is split before "20" because a hex escape takes in every hex digit that follows
    // it; unsplit, the 2 and the 0 would belong to \xd6.
    std::strcpy(s.address, "\xb6\xab\xb5\xa5\xb4\xf3\xbd\xd6" "20\xba\xc5");   // 东单大街20号
    std::strcpy(s.telephone, "010-65002002;010-65002003");
    std::strcpy(s.hours, "00:00-24:00");
    std::strcpy(s.operatorName, "\xcb\xd9\xb3\xe4");   // 速充
    std::strcpy(s.payment, "\xcb\xa2\xbf\xa8");        // 刷卡
    s.fast = 6;
    // Zero is a known count and is shown as "0个"; it does not mean that the count is missing.
    s.slow = 0;
    // Hundredths of a yuan: 150 is shown as 1.50. The tariff of PowerDetailRecord is ten times
    // finer, 1500 for the same price.
    s.price = 150;
    s.values[0] = 1;   // in operation
    s.values[1] = 2;   // free parking
    s.values[2] = 2;   // DC 9-pin
    return item;
}

// The QR symbol of a 32-bit picture (rows bottom-up, dark 0), read by zbar; "" when none.
std::string Decode(const uint8_t* pixels, int32_t w, int32_t h) {
    // A white border of 16 pixels is added on each side, because a QR reader needs a light margin
    // around the symbol. The copy is therefore 32 pixels wider and higher than the picture.
    const int32_t quiet = 16, W = w + 2 * quiet, H = h + 2 * quiet;
    std::vector<uint8_t> grey(static_cast<size_t>(W) * H, 255);
    // Turns the picture upright while copying. With h = 100, source row 0 lands on row 99 + 16 =
    // 115 and source row 99 on row 16. The first byte of each four-byte pixel serves as its grey
    // value.
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            grey[static_cast<size_t>(h - 1 - y + quiet) * W + x + quiet] = pixels[(static_cast<size_t>(y) * w + x) * 4];
    return ScreenQr_Decode(grey, W, H);
}

}  // namespace

// Puts the station in place as the browse point, from which the detail takes what it shows. A test
// that needs another station sets the point again before it opens cell 49.
class PowerDetail : public DealerScreens {
protected:
    void SetUp() override {
        DealerScreens::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so without this check
        // the set-up would go on with a system that did not start.
        if (HasFatalFailure()) return;
        StandIns({2, 50, 53});
        // The QR tables of the build.
        std::filesystem::create_symlink(std::string(NAVI_TEST_ROOT) + "/InputData", Home() + "/InputData");
        UILib_View::Instance().SetBrowsePoint(Station());
        ASSERT_TRUE(FeedGps(e2e::kHome));
    }
};

// Checks the labels first, then the sharing code twice: from the screen's own bitmap, and from the
// captured picture, where position, skin and drawing also count.
TEST_P(PowerDetail, TheStationIsShownWithItsSharingCode) {
    ASSERT_TRUE(OpenOver(3, 49));
    EXPECT_EQ(Text(D::HEADING), Gbk(431));
    EXPECT_EQ(Text(D::TARIFF_CAPTION), Gbk(457));
    EXPECT_EQ(Text(D::DESTINATION), Gbk(460));
    EXPECT_EQ(Utf8(Text(D::NAME)), "速充东单充电站");
    EXPECT_EQ(Utf8(Text(D::ADDRESS)), "东单大街20号");
    EXPECT_EQ(Utf8(Text(D::TARIFF)), "1.50元/度");
    EXPECT_EQ(Utf8(Text(D::FAST)), "6个");
    EXPECT_EQ(Utf8(Text(D::SLOW)), "0个");
    EXPECT_EQ(Utf8(Text(D::PLUG)), "直流电9孔插");
    EXPECT_EQ(Utf8(Text(D::PARKING)), "停车免费");
    EXPECT_EQ(Utf8(Text(D::STATE)), "已运营");
    EXPECT_EQ(Utf8(Text(D::PAYMENT)), "刷卡");
    EXPECT_EQ(Utf8(Text(D::OPERATOR)), "速充");
    EXPECT_EQ(Text(D::FURTHER), "010-65002002;010-65002003") << "the station's telephone";
    // Every value drawn whole.
    for (uint32_t id : {D::NAME, D::ADDRESS, D::TARIFF, D::FAST, D::SLOW, D::PLUG, D::PARKING, D::STATE, D::PAYMENT,
                        D::OPERATOR, D::FURTHER, D::MAP_CODE})
        EXPECT_TRUE(ShownWhole(id)) << std::hex << id << " " << DrawnText(id);
    // The parking statement and the telephone have no caption: each on a line of its own, so
    // that neither reads as the other's caption.
    UIComponent* parking = Control(D::PARKING);
    UIComponent* further = Control(D::FURTHER);
    ASSERT_TRUE(parking && further);
    // At or below the parking label's bottom edge, so the two cannot share a line.
    EXPECT_GE(further->GetTop(), parking->GetTop() + parking->GetHeight());
    EXPECT_EQ(UILib_Status::Instance().DetailMode, 8);

    int32_t w = 0, h = 0;
    const uint8_t* pixels = static_cast<Cell_Detail_Power*>(Top())->QrBitmap(&w, &h);
    ASSERT_NE(pixels, nullptr);
    UIString code;
    // The position given in Station(). The expected map code is worked out from it by the common
    // library and not written down here, so it follows the encoder.
    const VKL_MapPos at = {1072500000, 367820000};
    ASSERT_EQ(UILib_Common::Instance().EncodeLocationCode(code, &at), 0);
    // In UTF-8 the whole text is longer than the code holds: the map code and both numbers
    // stay whole, the name and the address give way by whole characters, the longer first.
    const std::string expected = std::string("当前信息分享:\n\r速充东\n\r图码:") + code.c_str() +
                                 "\n\r地址:东单大街\n\r电话:010-65002002;010-65002003";
    // In UTF-8 the name falls from 21 bytes to 9 (three characters of seven) and the address from
    // 17 to 12, its digits and last character gone. The comparison is exact, so a character cut in
    // the middle would show.
    EXPECT_EQ(Decode(pixels, w, h), expected);
    // Off the screen as a phone reads it: UTF-8, with a light quiet zone in either skin.
    ASSERT_TRUE(Capture(Home() + "/power.png"));
    UIComponent* qr = Control(D::QR);
    ASSERT_NE(qr, nullptr);
    EXPECT_EQ(ScreenQr_Read(qr->GetLeft(), qr->GetTop(), qr->GetWidth(), qr->GetHeight()), expected);
    // Four modules is the light margin that the QR standard asks for.
    EXPECT_GE(ScreenQr_QuietModules(qr->GetLeft(), qr->GetTop(), qr->GetWidth(), qr->GetHeight(), 37), 4);
    // Dark modules are drawn: pure black would be the blit's transparent colour.
    size_t dark = 0, clear = 0;
    // A pixel of 8, 8, 8 counts as dark only, while 0, 0, 0 counts as both.
    for (size_t k = 0; k < static_cast<size_t>(w) * h; ++k) {
        const uint8_t* px = pixels + k * 4;
        dark += px[0] < 16;
        clear += px[0] == 0 && px[1] == 0 && px[2] == 0;
    }
    // Without this check a bitmap with no dark modules at all would also pass the one for pure
    // black.
    EXPECT_GT(dark, 0u);
    EXPECT_EQ(clear, 0u);
}

// The detail hands its station on in two ways: to cell 53 as the destination, and to cell 50 as an
// entry to edit, which waits in the address-book library.
TEST_P(PowerDetail, TheStationBecomesTheDestinationOrAnAddressBookEntry) {
    ASSERT_TRUE(OpenOver(3, 49));
    ASSERT_TRUE(Tap(D::DESTINATION));
    EXPECT_EQ(TopCell(), 53);
    EXPECT_EQ(UILib_Status::Instance().CommitMode, 1);

    // The destination tap left the detail, so it is opened afresh for the second hand-off.
    ASSERT_TRUE(OpenOver(3, 49));
    ASSERT_TRUE(Tap(D::ADDRESS_BOOK));
    EXPECT_EQ(TopCell(), 50);
    UILib_Status& status = UILib_Status::Instance();
    EXPECT_EQ(status.EditMode, 1);
    EXPECT_EQ(status.DetailEditState, 1);
    EXPECT_EQ(status.DetailAction, 1);
    UIListItem edit;
    auto* book = static_cast<UILib_AddrBook*>(UILib_SearchMgr::Instance().GetLibrary(4));
    ASSERT_EQ(book->GetEditItem(&edit), 0);
    EXPECT_EQ(Utf8(edit.name.c_str()), "速充东单充电站");
    EXPECT_EQ(std::string(edit.telephone.c_str()), "010-65002002;010-65002003");
    EXPECT_EQ(edit.x, 1072500000);
    // The status library is a shared instance, and DealerScreens::SetUp does not set these three
    // fields, so they are put back by hand.
    status.EditMode = 0;
    status.DetailEditState = 0;
    status.DetailAction = 0;
}

TEST_P(PowerDetail, AStationWithoutAPositionIsNoDestination) {
    UIListItem item = Station();
    // Only x is cleared and y stays, so an x of 0 alone is enough to count as no position.
    item.x = item.x2 = 0;
    UILib_View::Instance().SetBrowsePoint(item);
    ASSERT_TRUE(OpenOver(3, 49));
    ASSERT_TRUE(Tap(D::DESTINATION));
    // The refused tap leaves the detail on top instead of opening cell 53.
    EXPECT_EQ(TopCell(), 49);
    EXPECT_TRUE(SawLine("Cell_Detail_Power"));
}

// Calls ValueTexts directly, with no screen open, so that values the demo station does not have
// can be tried as well.
TEST_P(PowerDetail, EveryFieldOfTheStationRecordIsInItsLabel) {
    PowerDetailRecord base;
    // Clears the whole record, so that every field a case does not set is zero and not left over
    // from the stack. The one-letter texts all differ, so two swapped labels would be noticed.
    std::memset(&base, 0, sizeof base);
    std::strcpy(base.name, "N");
    std::strcpy(base.address, "A");
    std::strcpy(base.payment, "P");
    std::strcpy(base.furtherText, "F");
    std::strcpy(base.operatorName, "O");
    base.x = 1072500000;
    base.y = 367820000;
    // Each case changes at most one field through a lambda without captures, which converts to the
    // plain function pointer. Unknown is 0xFFFF for the tariff and the counts but -1 for plug,
    // parking and state. Zero differs by field: no text for the tariff, parking and state, "0个"
    // for a count, and a real type for the plug.
    struct Case {
        const char* what;
        void (*set)(PowerDetailRecord&);
        uint32_t label;
        const char* text;   // UTF-8
    } const cases[] = {
        {"tariff 1500", [](PowerDetailRecord& r) { r.tariff = 1500; }, D::TARIFF, "1.50元/度"},
        {"tariff 0", [](PowerDetailRecord& r) { r.tariff = 0; }, D::TARIFF, ""},
        {"tariff unknown", [](PowerDetailRecord& r) { r.tariff = 0xFFFF; }, D::TARIFF, ""},
        {"fast 6", [](PowerDetailRecord& r) { r.fast = 6; }, D::FAST, "6个"},
        {"fast 0", [](PowerDetailRecord& r) { r.fast = 0; }, D::FAST, "0个"},
        {"fast unknown", [](PowerDetailRecord& r) { r.fast = 0xFFFF; }, D::FAST, ""},
        {"slow 12", [](PowerDetailRecord& r) { r.slow = 12; }, D::SLOW, "12个"},
        {"slow unknown", [](PowerDetailRecord& r) { r.slow = 0xFFFF; }, D::SLOW, ""},
        {"plug 0", [](PowerDetailRecord& r) { r.plug = 0; }, D::PLUG, "交流电3孔插"},
        {"plug 1", [](PowerDetailRecord& r) { r.plug = 1; }, D::PLUG, "交流电7孔插"},
        {"plug 2", [](PowerDetailRecord& r) { r.plug = 2; }, D::PLUG, "直流电9孔插"},
        {"plug 3", [](PowerDetailRecord& r) { r.plug = 3; }, D::PLUG, "其它插头类型"},
        {"plug unknown", [](PowerDetailRecord& r) { r.plug = -1; }, D::PLUG, ""},
        {"plug past the table", [](PowerDetailRecord& r) { r.plug = 9; }, D::PLUG, ""},
        {"parking 0", [](PowerDetailRecord& r) { r.parking = 0; }, D::PARKING, ""},
        {"parking 1", [](PowerDetailRecord& r) { r.parking = 1; }, D::PARKING, "停车收费"},
        {"parking 2", [](PowerDetailRecord& r) { r.parking = 2; }, D::PARKING, "停车免费"},
        {"parking unknown", [](PowerDetailRecord& r) { r.parking = -1; }, D::PARKING, ""},
        {"state 0", [](PowerDetailRecord& r) { r.state = 0; }, D::STATE, ""},
        {"state 1", [](PowerDetailRecord& r) { r.state = 1; }, D::STATE, "已运营"},
        {"state 2", [](PowerDetailRecord& r) { r.state = 2; }, D::STATE, "未运营"},
        {"state unknown", [](PowerDetailRecord& r) { r.state = -1; }, D::STATE, ""},
        {"name", [](PowerDetailRecord&) {}, D::NAME, "N"},
        {"address", [](PowerDetailRecord&) {}, D::ADDRESS, "A"},
        {"payment", [](PowerDetailRecord&) {}, D::PAYMENT, "P"},
        {"further text", [](PowerDetailRecord&) {}, D::FURTHER, "F"},
        {"operator", [](PowerDetailRecord&) {}, D::OPERATOR, "O"},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, so that one case's value does not reach the next.
        PowerDetailRecord r = base;
        c.set(r);
        UIString texts[13];
        uint32_t ids[13];
        D::ValueTexts(r, texts, ids);
        // Tells a label that is missing from one that is empty: "tariff 0" must still list its
        // label, with an empty text.
        std::string got = "(no label)";
        // An id of 0 ends the list early; otherwise it ends at the arrays' 13 places.
        for (int k = 0; k < 13 && ids[k]; ++k)
            if (ids[k] == c.label) got = Utf8(texts[k].c_str());
        EXPECT_EQ(got, c.text) << c.what;
    }
    // The map code of the position.
    UIString texts[13], code;
    uint32_t ids[13];
    D::ValueTexts(base, texts, ids);
    const VKL_MapPos at = {base.x, base.y};
    ASSERT_EQ(UILib_Common::Instance().EncodeLocationCode(code, &at), 0);
    bool found = false;
    // Stays false both when the label is absent and when its text differs from the encoder's.
    for (int k = 0; k < 13 && ids[k]; ++k)
        if (ids[k] == D::MAP_CODE) found = std::string(texts[k].c_str()) == code.c_str();
    EXPECT_TRUE(found);
}

NAVI_BOTH_SKINS(PowerDetail);
