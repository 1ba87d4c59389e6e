// The search handed to a phone: its text and link within their bounds, the map-data
// version read from its two characters, and the QR code on the screen read back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Cell/Search/SearchOnPhone.h"
#include "Form/Components/UIComponent.h"
#include "Lib/QrEncoder.h"
#include "platform/gfx/GFX.h"
#include "platform/vkl/VKL.h"
#include "tests/screens/harness/ScreenHarness.h"
#include "tests/screens/harness/ScreenQr.h"
#include "tests/screens/namesearch/NameSearchFixture.h"

namespace {

// The output has four bytes for each input byte, while UTF-16 needs at most two, so the buffer
// can't run out. A false result therefore means malformed input, and that includes a character cut
// off at the end.
bool ValidUtf8(const std::string& s) {
    iconv_t cd = iconv_open("UTF-16LE", "UTF-8");
    std::string out(s.size() * 4 + 4, '\0');
    char* in = const_cast<char*>(s.data());
    char* o = &out[0];
    size_t inLeft = s.size(), outLeft = out.size();
    const bool ok = iconv(cd, &in, &inLeft, &o, &outLeft) != static_cast<size_t>(-1) && inLeft == 0;
    iconv_close(cd);
    return ok;
}

// Every three bytes started take four characters, plus one for the terminator: the 15 bytes of
// "1,1105,abc,,H,7" need 20 + 1. The vector starts zeroed, and the result is read up to the first
// zero.
std::string Base64(const std::string& s) {
    std::vector<char> out(4 * ((s.size() + 2) / 3) + 1);
    UILib_Common::Base64Encode(reinterpret_cast<const uint8_t*>(s.data()), static_cast<int32_t>(s.size()), out.data());
    return out.data();
}

// Each call replaces the whole navi.ini, so settings of an earlier call are gone. The temporary
// stream closes at the end of its statement, which puts the lines on disk before the reload reads
// them.
void Configure(const std::string& home, const std::string& lines) {
    std::ofstream(home + "/navi.ini") << lines;
    VKL_Config_Reload();
}

}  // namespace

class PhoneText : public ScreenHarness {};

TEST_F(PhoneText, TheExampleAndItsLink) {
    EXPECT_EQ(SearchOnPhone::Address(), "http://srch.invalid:80/s?k=");
    EXPECT_EQ(SearchOnPhone::Address().size(), 27u);
    // The bytes 11 and 05 of the area code remain and the 01 between them drops out; the text
    // below carries the result in hex digits.
    EXPECT_EQ(SearchOnPhone::AreaField(0x00110105), 0x1105u);
    EXPECT_EQ(SearchOnPhone::Text(0x00110105, "abc", "", 7), "1,1105,abc,,H,7");
    EXPECT_EQ(SearchOnPhone::Link(0x00110105, "abc", "", 7), "http://srch.invalid:80/s?k=MSwxMTA1LGFiYywsSCw3");
    // Only printable addresses are taken, with the path added when it lacks it.
    Configure(Home(), "[COMMON]\nSEARCH_ON_PHONE_ADDRESS=https://phone.example.invalid:8443\n");
    EXPECT_EQ(SearchOnPhone::Address(), "https://phone.example.invalid:8443/s?k=");
    Configure(Home(), "[COMMON]\nSEARCH_ON_PHONE_ADDRESS=http://a b/s?k=\n");
    EXPECT_EQ(SearchOnPhone::Address(), "http://srch.invalid:80/s?k=");
}

TEST_F(PhoneText, LongKeywordsAreCutAtACharacterAndTheLinkStaysInBounds) {
    const std::string han = ToGbk("停");   // two bytes
    std::string allHan, oddHan = "a";
    // Both keywords come to 63 * 2 + 1 = 127 bytes, but the two-byte characters start at even
    // offsets in one and at odd offsets in the other. A cut at a fixed byte count would split a
    // character in one of them.
    for (int i = 0; i < 63; ++i) allHan += han, oddHan += han;
    allHan += "x";
    struct Case {
        const char* what;
        std::string keyword, device, config;
    };
    const Case cases[] = {
        {"127 single bytes", std::string(127, 'k'), "", "[COMMON]\n"},
        {"63 characters and a letter", allHan, "", "[COMMON]\n"},
        {"a letter first", oddHan, "", "[COMMON]\n"},
        {"a long device code", oddHan, std::string(60, 'D'), "[COMMON]\n"},
        {"a longer address", allHan, "SN42",
         "[COMMON]\nSEARCH_ON_PHONE_ADDRESS=https://phone-search.example.invalid:8443/s?k=\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(c.keyword.size(), 127u);
        Configure(Home(), c.config);
        const std::string text = SearchOnPhone::Text(0x00110105, c.keyword.c_str(), c.device.c_str(), 7);
        // With the default address of 27 characters, 75 bytes become 100 Base64 characters and the
        // link is exactly 127 long. The longer address has 46 characters and leaves 81, enough for
        // 20 groups of four, so only 60 bytes of text.
        EXPECT_LE(text.size(), 75u);
        EXPECT_TRUE(ValidUtf8(text));
        EXPECT_EQ(text.rfind("1,1105,", 0), 0u);
        // The keyword gives way, not what follows it: for "SN42" the last 5 + 4 characters are
        // still ",SN42,H,7".
        if (c.device.size() < 40) {
            EXPECT_EQ(text.substr(text.size() - 5 - c.device.size()), "," + c.device + ",H,7");
        }
        const std::string link = SearchOnPhone::Link(0x00110105, c.keyword.c_str(), c.device.c_str(), 7);
        EXPECT_LE(link.size(), 127u);
        EXPECT_EQ(link.rfind(SearchOnPhone::Address(), 0), 0u);
    }
}

// Reading stops at the first character that is no digit, so "5X" gives 5 and "DE" gives 0. Digits
// after the second character are ignored ("0789" gives 7), and a record too short to reach the
// version gives 0.
TEST_F(PhoneText, TheMapDataVersionIsItsTwoCharacters) {
    struct Case {
        const char* record;
        int32_t version;
    };
    // 17 characters before the version.
    const Case cases[] = {{"NAVI-MAPDATA-V01-07", 7}, {"NAVI-MAPDATA-V01-0789", 7}, {"NAVI-MAPDATA-V01-42", 42},
                          {"NAVI-MAPDATA-V01-5X9", 5}, {"NAVI-MAPDATA-V01-DEMO", 0}, {"SHORT", 0}};
    for (const Case& c : cases) {
        Configure(Home(), std::string("[PLATFORM]\nMAPDATA_VERSION=") + c.record + "\n");
        EXPECT_EQ(SearchOnPhone::MapDataVersion(), c.version) << c.record;
    }
}

class PhoneForm : public NameSearchFixture {
protected:
    void SetUp() override {
        NameSearchFixture::SetUp();
        // A failed assertion in the base SetUp returns only from that function, so this one has to
        // stop by itself.
        if (HasFatalFailure()) return;
        // The QR tables of the program folder.
        const std::string input = Home() + "/InputData";
        // Creating the link throws if the name is already there, hence the check.
        if (!std::filesystem::exists(input)) std::filesystem::create_directory_symlink(NAVI_TEST_ROOT "/InputData", input);
        // Written before the list opens, because the expected link takes its device code and its
        // version 7 from these lines. No address is set, so the default one applies.
        Configure(Home(), "[COMMON]\nDEVICE_CODE=SN0042\n[PLATFORM]\nMAPDATA_VERSION=NAVI-MAPDATA-V01-07\n");
    }
};

TEST_P(PhoneForm, ShowsTheLinkAsAQrCodeAndHidesWithTheList) {
    SpyNameList& list = Open("停车场", kBeijing);
    ASSERT_TRUE(Tap(kCloud));
    ASSERT_TRUE(FormShown(22));
    // The text is encoded as UTF-8, although the keyword was handed to the list in GBK.
    const std::string expected = SearchOnPhone::Address() +
                                 Base64("1,110000,停车场,SN0042,H,7");
    EXPECT_EQ(list.GetPhoneLink(), expected);
    EXPECT_EQ(TextUtf8(0x16660001), "1 . 扫一扫 , 搜图码");
    ASSERT_TRUE(Capture(Home() + "/phone.png"));
    UIComponent* qr = Control(kPhoneQr);
    ASSERT_NE(qr, nullptr);
    // Off the screen as it is, on the popup's own background in either skin.
    EXPECT_EQ(ScreenQr_Read(qr->GetLeft(), qr->GetTop(), qr->GetWidth(), qr->GetHeight()), expected);
    // Four light modules around the code are the margin that the QR standard asks for.
    EXPECT_GE(ScreenQr_QuietModules(qr->GetLeft(), qr->GetTop(), qr->GetWidth(), qr->GetHeight(), 57), 4);
    // The map-code entry comes over the list: the form goes with it.
    ASSERT_TRUE(Tap(kPhoneMapCode));
    EXPECT_EQ(TopCell(), 24);
    EXPECT_FALSE(FormShown(22));
    EXPECT_FALSE(list.PhoneFormShown());
    // Coming back must show the list alone; the phone form stays closed until the cloud button is
    // tapped again.
    GoBack();
    EXPECT_TRUE(FormShown(63));
    EXPECT_FALSE(FormShown(22));
    ASSERT_TRUE(Tap(kCloud));
    ASSERT_TRUE(Tap(kPhoneClose));
    EXPECT_FALSE(FormShown(22));
    EXPECT_FALSE(list.PhoneFormShown());
}

NAVI_BOTH_SKINS(PhoneForm);
