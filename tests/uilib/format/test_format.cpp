// The common text rules: distances, durations, dates, speeds, the clock, manoeuvre
// and lane pictures, Base64, full-width characters and category groups.
#include <climits>
#include <cstring>

#include "Lib/UILib_Common.h"
#include "Lib/UILib_Status.h"
#include "Lib/UIText.h"
#include "Source/Proxy/UserGuide.h"
#include "tests/uilib/UILibTestEnv.h"

namespace {

// Takes a non-const reference, so it accepts the string that a formatter returns by reference as
// well as a local one. The copy lets gtest compare and print the text itself.
std::string Text(UIString& s) { return s.c_str(); }

}  // namespace

class FormatTest : public UILibTest {};

// The table sits on the switching points. In style 0, 189 m still reads 180 m and 190 m reads 200
// m, and 975 m is already 1 km, while style 1 keeps the exact metre up to 999. From 1000 m both
// styles agree: one decimal rounded half up (1049 gives 1 km, 1050 gives 1.1 km), whole kilometres
// from 9950 m, and a ceiling of 9999 km. The metre texts end in a space, the kilometre texts do
// not.
TEST_F(FormatTest, DistancesInBothStyles) {
    struct Case {
        uint32_t metres;
        const char* rounded;
        const char* plain;
    };
    const Case cases[] = {
        {0, "0 m ", "0 m "},           {94, "90 m ", "94 m "},          {95, "100 m ", "95 m "},
        {189, "180 m ", "189 m "},     {190, "200 m ", "190 m "},       {200, "225 m ", "200 m "},
        {974, "975 m ", "974 m "},     {975, "1 km", "975 m "},         {999, "1 km", "999 m "},
        {1000, "1 km", "1 km"},        {1049, "1 km", "1 km"},          {1050, "1.1 km", "1.1 km"},
        {1949, "1.9 km", "1.9 km"},    {1950, "2 km", "2 km"},          {2050, "2.1 km", "2.1 km"},
        {9949, "9.9 km", "9.9 km"},    {9950, "10 km", "10 km"},        {123456, "123 km", "123 km"},
        {9999000, "9999 km", "9999 km"}, {20000000, "9999 km", "9999 km"},
        // The sums of the rules must not wrap round to a short distance.
        {UINT32_MAX, "9999 km", "9999 km"}, {UINT32_MAX - 20, "9999 km", "9999 km"},
    };
    for (const Case& c : cases) {
        // One string serves both styles, so the second call has to replace the first text and not
        // append to it.
        UIString out;
        EXPECT_EQ(Text(UILib_Common::FormatDistance(out, 0, c.metres)), c.rounded) << c.metres;
        EXPECT_EQ(Text(UILib_Common::FormatDistance(out, 1, c.metres)), c.plain) << c.metres;
    }
}

TEST_F(FormatTest, DurationsAndTimeRecords) {
    struct Case {
        uint32_t seconds;
        const char* text;
    };
    // Seconds are cut, not rounded: 119 s reads 0:01. Yet 30 s reads 0:01 too, so a short
    // remaining time does not look like none. The hours stop at 999 while the minutes go on:
    // UINT32_MAX is 1193046 h and 1695 s, which is 28 whole minutes, hence 999:28.
    const Case cases[] = {{0, "0:00"},       {30, "0:01"},       {59, "0:01"},   {119, "0:01"},
                          {120, "0:02"},     {3599, "0:59"},     {3600, "1:00"}, {3661, "1:01"},
                          {999 * 3600 + 125, "999:02"},           {1000 * 3600 + 59 * 60, "999:59"},
                          {UINT32_MAX, "999:28"}};
    for (const Case& c : cases) {
        UIString out;
        EXPECT_EQ(Text(UILib_Common::FormatDuration(out, c.seconds)), c.text) << c.seconds;
    }
    VKL_Fenrik_Time t;
    // The time record rounds to the minute where the text above cuts it: 3599 s becomes 60 minutes
    // and carries into the hour, giving 1:00 and not 0:59.
    UILib_Common::SecondsToTimeRecord(3599, &t);
    EXPECT_EQ(t.hour, 1);
    EXPECT_EQ(t.minute, 0);
    EXPECT_EQ(t.second, 0);
    // The record was never initialised by the test, so a zero year shows that the date fields are
    // written along with the time.
    EXPECT_EQ(t.year, 0);
    UILib_Common::SecondsToTimeRecord(3660, &t);
    EXPECT_EQ(t.hour, 1);
    EXPECT_EQ(t.minute, 1);
    UILib_Common::SecondsToTimeRecord(0, &t);
    // The minute was 1 after the call before, so 0 here means that a duration of zero still
    // overwrites the record.
    EXPECT_EQ(t.minute, 0);
    // Nothing to compare: the call passes by returning, as a null record has to be ignored.
    UILib_Common::SecondsToTimeRecord(10, nullptr);
}

TEST_F(FormatTest, NumbersDatesAndSpeeds) {
    UIString out;
    // The year takes the low 16 bits, the month bits 16 to 23 and the day bits 24 to 31.
    const uint32_t date = 2026u | (12u << 16) | (16u << 24);
    // The hour takes bits 8 to 15 and the minute bits 16 to 23; the lowest byte is left at zero.
    const uint32_t time = (9u << 8) | (5u << 16);
    EXPECT_EQ(Text(UILib_Common::FormatDateTime(out, date, time)), "2026.12.16 09:05");
    EXPECT_EQ(Text(UILib_Common::FormatDate(out, date)), "2026-12-16");
    // The year is padded to four digits, while month and day stay as short as they are in this
    // form.
    EXPECT_EQ(Text(UILib_Common::FormatDate(out, 7u | (1u << 16) | (2u << 24))), "0007-1-2");
    EXPECT_EQ(Text(UILib_Common::FormatInt(out, -42)), "-42");
    // The value is divided by a thousand and shown with two decimals, so 1234 loses its last
    // digit.
    EXPECT_EQ(Text(UILib_Common::FormatKilo(out, 1234)), "1.23");
    EXPECT_EQ(Text(UILib_Common::FormatKilo(out, 0)), "0.00");
    // A negative speed is shown by its magnitude behind an R, without a minus sign.
    EXPECT_EQ(Text(UILib_Common::FormatSpeed(out, -12)), "R 12 km/h");
    EXPECT_EQ(Text(UILib_Common::FormatSpeed(out, 0)), "0 km/h");
    EXPECT_EQ(Text(UILib_Common::FormatSpeed(out, 88)), "88 km/h");
    // The magnitude of INT_MIN does not fit an int, so the formatter may not negate it as one:
    // 2147483648 is one more than INT_MAX.
    EXPECT_EQ(Text(UILib_Common::FormatSpeed(out, INT_MIN)), "R 2147483648 km/h");
    // No position yet: the speed reads 0.
    EXPECT_EQ(Text(UILib_Common::FormatCurrentSpeed(out)), "0 km/h");
}

TEST_F(FormatTest, ClockIn24And12HourForm) {
    struct Case {
        uint8_t hour, minute;
        const char* h24;
        const char* h12;   // the text-table words for AM and PM come first
        int amPmText;
    };
    // Midnight and noon are the edges of the 12-hour form: hour 0 reads 12 with text 51 and hour
    // 12 reads 12 with text 52. A single-digit hour is padded with a space there, but with a zero
    // in the 24-hour form.
    const Case cases[] = {{0, 5, "00:05", "12:05", 51},  {9, 30, "09:30", " 9:30", 51},
                          {11, 59, "11:59", "11:59", 51}, {12, 0, "12:00", "12:00", 52},
                          {13, 7, "13:07", " 1:07", 52},  {23, 59, "23:59", "11:59", 52}};
    UILib_Status::Instance().LoadSettings();
    for (int language : {1, 2}) {
        UILib_Status::Instance().SetLanguage(language);
        for (const Case& c : cases) {
            VKL_Fenrik_Time now = {2026, 12, 16, 3, c.hour, c.minute, 0};
            VKL_Test_SetLocalTime(&now);
            UIString out;
            ASSERT_EQ(PIF_SetClockFormat(0), 0);
            EXPECT_EQ(Text(UILib_Common::GetClockText(out)), c.h24);
            ASSERT_EQ(PIF_SetClockFormat(1), 0);
            UIString word;
            // Looked up after the language is set, so the expected prefix follows the language of
            // the round.
            UIText::GetText(word, c.amPmText);
            // An empty word would let the comparison below pass without showing that any AM or PM
            // text was put in front.
            ASSERT_FALSE(word.empty());
            EXPECT_EQ(Text(UILib_Common::GetClockText(out)), std::string(word.c_str()) + c.h12);
        }
    }
    VKL_Test_UseRealClock();
}

TEST_F(FormatTest, CalcConditionNumberings) {
    // Only 2 and 3 change places; the other values, -1 included, pass through.
    const int32_t mapped[] = {0, 1, 3, 2, 4, -1};
    const int32_t given[] = {0, 1, 2, 3, 4, -1};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(UILib_Common::MapCalcCondition(given[i]), mapped[i]);
        // As the mapping is a plain swap, applying it twice gives the number back. One function
        // can therefore serve both directions between the two numberings.
        EXPECT_EQ(UILib_Common::MapCalcCondition(UILib_Common::MapCalcCondition(given[i])), given[i]);
    }
}

TEST_F(FormatTest, ManeuverPicturesRowByRow) {
    // Columns a and b hold the small pictures of the two icon functions; the large one is common
    // to both. A row gives -1 three times when no rule applies.
    struct Case {
        uint32_t kind, flags;
        int32_t n;
        int32_t a, b, large;
    };
    // Several rows fix the order in which the rules are tried. Kind 1 with 0x10000 gives 230, but
    // adding 0x100000 gives 214, so that flag is looked at earlier. With 0x800 and 0x1000 both set
    // the result is 218, the picture of 0x800. Kind 4098 keeps 216 even with 0x800, so there the
    // kind goes before the flag. Reordering the rules breaks these rows first.
    const Case cases[] = {
        {1, 0x100000 | 0x10000, 0, 214, 263, 283},
        {1, 0x10000, 0, 230, 255, 299},   {4, 0x10000, 0, 231, 256, 300},   {64, 0x10000, 0, 232, 257, 301},
        {16, 0x10000, 0, 233, 258, 302},  {2, 0x10000, 0, 234, 259, 303},   {32, 0x10000, 0, 235, 260, 304},
        {8, 0x10000, 0, 236, 261, 305},   {128, 0x10000, 0, 229, 254, 298}, {256, 0x10000, 0, 229, 254, 298},
        {5, 0x10000, 0, 228, 253, 297},   {5, 0x20000, 0, 225, 272, 294},   {4098, 32, 0, 216, 248, 285},
        {4097, 128, 0, 217, 249, 286},    {5, 32, 0, 213, 251, 282},        {5, 64, 0, 212, 250, 281},
        {5, 0x100, 0, 215, 264, 284},     {5, 0x400, 0, 239, 275, 308},     {5, 0x8000, 0, 211, 247, 280},
        {5, 0x1, 0, 244, 246, 313},       {5, 0x2, 3, 242, 278, 311},
        {1, 0x800, 0, 218, 265, 287},     {4099, 0x40000, 0, 218, 265, 287}, {4, 0x2000, 0, 219, 266, 288},
        {64, 0, 0, 220, 267, 289},        {16, 0, 0, 221, 268, 290},        {256, 0, 0, 222, 269, 291},
        {4102, 0, 0, 223, 270, 292},      {4103, 0, 0, 224, 271, 293},      {4104, 0, 0, 225, 272, 294},
        {128, 0, 0, 226, 274, 295},       {4105, 0, 0, 227, 273, 296},      {4101, 0, 0, 237, 252, 306},
        {4100, 0, 0, 238, 262, 307},      {4098, 0x800, 0, 216, 248, 285},  {4097, 0, 0, 217, 249, 286},
        {5, 0x1000, 0, 214, 263, 283},    {5, 0, 0, -1, -1, -1},            {1, 0x800 | 0x1000, 0, 218, 265, 287},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UILib_Common::GetManeuverIcon(c.kind, c.flags, c.n, 0), c.a) << c.kind << " " << c.flags;
        EXPECT_EQ(UILib_Common::GetManeuverIconB(c.kind, c.flags, c.n, 0), c.b) << c.kind << " " << c.flags;
        // With the last argument 1 both functions must agree on the large picture.
        EXPECT_EQ(UILib_Common::GetManeuverIcon(c.kind, c.flags, c.n, 1), c.large) << c.kind << " " << c.flags;
        EXPECT_EQ(UILib_Common::GetManeuverIconB(c.kind, c.flags, c.n, 1), c.large) << c.kind << " " << c.flags;
    }
}

TEST_F(FormatTest, LaneBits) {
    // Each known input bit moves to a bit of its own and the results are joined: 0x6 is 0x4 and
    // 0x2, giving 0x20 | 0x200 = 0x220. Input without a known bit, such as 0 or 0x200, falls back
    // to 0x1.
    const uint32_t cases[][2] = {{0x1, 0x1},   {0x10, 0x10},   {0x40, 0x40},  {0x4, 0x20},  {0x2, 0x200},
                                 {0x8, 0x100}, {0x100, 0x80},  {0x80, 0x800}, {0x20, 0x400}, {0, 0x1},
                                 {0x200, 0x1}, {0x6, 0x220},   {0x1FF, 0xFF1}};
    for (const auto& c : cases) EXPECT_EQ(UILib_Common::LaneBitsToIcon(c[0]), c[1]) << c[0];
}

TEST_F(FormatTest, Base64Padding) {
    struct Case {
        const char* bytes;
        int32_t length;
        const char* text;
    };
    // The bytes 0xFF 0xFE catch sign extension: taken as unsigned they split into 63, 63 and 56,
    // which are the characters //4 and one pad. A negative length counts as empty input.
    const Case cases[] = {{"", 0, ""},         {"f", 1, "Zg=="},       {"fo", 2, "Zm8="},
                          {"foo", 3, "Zm9v"},  {"foob", 4, "Zm9vYg=="}, {"foobar", 6, "Zm9vYmFy"},
                          {"\xff\xfe", 2, "//4="}, {"x", -3, ""}};
    for (const Case& c : cases) {
        char out[16];
        // The filler makes a missing terminator visible, as a # would follow the encoded text.
        std::memset(out, '#', sizeof out);
        UILib_Common::Base64Encode(reinterpret_cast<const uint8_t*>(c.bytes), c.length, out);
        EXPECT_STREQ(out, c.text) << c.bytes;
    }
}

TEST_F(FormatTest, FullWidthCharacters) {
    UIString out;
    UILib_Common::SplitChars("Ab~1", out);
    // An ASCII character becomes the lead byte 0xA3 and its own code plus 0x80, so A (0x41) gives
    // A3 C1. The tilde is an exception with the pair A1 AB.
    EXPECT_EQ(Text(out), "\xA3\xC1\xA3\xE2\xA1\xAB\xA3\xB1");
    out = "";
    // The literal is split in two because a hex escape swallows every hex digit after it, and A is
    // one.
    UILib_Common::SplitChars("\xB1\xB1" "A", out);   // a two-byte character stays as it is
    EXPECT_EQ(Text(out), "\xB1\xB1\xA3\xC1");
    out = "";
    UILib_Common::SplitChars("A\xB1", out);   // a lead byte at the end is no character
    EXPECT_EQ(Text(out), "\xA3\xC1");
    out = "";
    UILib_Common::SplitChars(" ", out);
    EXPECT_EQ(Text(out), "\xA3\xA0");

    out = "x";
    UILib_Common::ToFullWidth("Z rest", out);
    // Unlike SplitChars, this converts just the first character of the source; the result is
    // appended, so the x stays in front.
    EXPECT_EQ(Text(out), "x\xA3\xDA");
    out = "";
    UILib_Common::ToFullWidth("\x7f", out);
    // 0x7F has no full-width form and is passed on unchanged.
    EXPECT_EQ(Text(out), "\x7f");
    out = "";
    UILib_Common::ToFullWidth("\xB1\xB1", out);
    EXPECT_EQ(Text(out), "\xB1\xB1");

    char dst[4] = "abc";
    EXPECT_EQ(UILib_Common::StrCopy(dst, nullptr, 4), nullptr);
    EXPECT_EQ(UILib_Common::StrCopy(nullptr, "x", 4), nullptr);
    // The size counts the terminator, so four bytes hold three characters.
    EXPECT_STREQ(UILib_Common::StrCopy(dst, "wxyz", 4), "wxy");
}

// A bounded copy keeps whole characters: a two-byte character that does not fit is left out.
TEST_F(FormatTest, BoundedCopiesNeverCutACharacter) {
    // The size counts the terminator here as well. Two letters and a two-byte character need five
    // bytes, so a size of four ends after the letters.
    const struct {
        const char* source;
        size_t size;
        const char* copied;
    } cases[] = {
        {"abc", 4, "abc"},
        {"abcd", 4, "abc"},
        {"a\xD6\xD0", 4, "a\xD6\xD0"},        // fits exactly
        {"ab\xD6\xD0", 4, "ab"},                // the character would need the terminator's byte
        {"\xD6\xD0\xCE\xC4", 4, "\xD6\xD0"},
        {"x\xD6", 4, "x\xD6"},                  // a lead byte at the end stands alone
        {"", 4, ""},
        {"abc", 1, ""},
    };
    for (const auto& c : cases) {
        char dst[8];
        std::memset(dst, 'z', sizeof dst);
        ASSERT_EQ(UILib_Common::CopyWholeChars(dst, c.source, c.size), dst);
        EXPECT_STREQ(dst, c.copied) << c.source << " in " << c.size;
    }
    char dst[4] = "abc";
    EXPECT_EQ(UILib_Common::CopyWholeChars(dst, nullptr, 4), nullptr);
    EXPECT_EQ(UILib_Common::CopyWholeChars(nullptr, "x", 4), nullptr);
    // A size of zero leaves no room even for the terminator, so it is refused like a null pointer.
    EXPECT_EQ(UILib_Common::CopyWholeChars(dst, "x", 0), nullptr);
    // The refused calls must not have touched the destination.
    EXPECT_STREQ(dst, "abc");
}

TEST_F(FormatTest, CategoryGroups) {
    uint16_t codes[12];
    std::memset(codes, 0, sizeof codes);
    EXPECT_EQ(UILib_Common::GetCategoryGroup(0xF001, 10, codes), 2);
    EXPECT_EQ(codes[0], 0x5180);
    EXPECT_EQ(codes[1], 0x5280);
    // The group has two codes, and the entry behind them keeps the zero set beforehand.
    EXPECT_EQ(codes[2], 0);
    std::memset(codes, 0, sizeof codes);
    // The return value is the size of the group, not the number of codes written: with room for
    // three it still says 9. A caller with a small array must limit its own loop.
    EXPECT_EQ(UILib_Common::GetCategoryGroup(0xF004, 3, codes), 9);
    EXPECT_EQ(codes[2], 0x6180);
    EXPECT_EQ(codes[3], 0) << "at most max codes";
    // With a maximum of 0 the array may be null, which makes the call a plain query for the size.
    EXPECT_EQ(UILib_Common::GetCategoryGroup(0xF005, 0, nullptr), 9);
    EXPECT_EQ(UILib_Common::GetCategoryGroup(0xF005, 12, codes), 9);
    EXPECT_EQ(codes[8], 0x9580);
    EXPECT_EQ(UILib_Common::GetCategoryGroup(0xF003, 10, codes), 4);
    EXPECT_EQ(UILib_Common::GetCategoryGroup(0xF002, 10, codes), 5);
    // An unknown group has no codes to use.
    EXPECT_EQ(UILib_Common::GetCategoryGroup(0x2080, 10, codes), 0);
}
