// Bounded strings, the replaceable clock, dates, geometry, code pages, location
// codes and the bridge into the UI framework.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>

#include "platform/vkl/VKL.h"

TEST(VklString, CopyAndAppendStayWithinTheMaximum) {
    // One call on a 16-byte buffer. The maximum counts the terminator, so "hello" fits in 6 and
    // becomes "hell" in 5, and a null source acts as an empty string.
    struct Case {
        const char* start;   // null: copy
        const char* source;
        size_t maximum;
        const char* want;
    } cases[] = {
        {nullptr, "hello", 10, "hello"},
        {nullptr, "hello", 6, "hello"},
        {nullptr, "hello", 5, "hell"},
        {nullptr, "hello", 1, ""},
        {nullptr, nullptr, 4, ""},
        {"ab", "cde", 10, "abcde"},
        {"ab", "cde", 5, "abcd"},
        {"abcd", "x", 5, "abcd"},
        {"abcdefgh", "x", 5, "abcd"},   // destination longer than the maximum
    };
    for (const Case& c : cases) {
        char buf[16];
        // The fill makes a write beyond the maximum visible, as none of the texts contains the
        // mark.
        memset(buf, '#', sizeof buf);
        if (c.start) {
            strcpy(buf, c.start);
            VKL_Fenrik_StrAppend(buf, c.source, c.maximum);
        } else {
            VKL_Fenrik_StrCopy(buf, c.source, c.maximum);
        }
        EXPECT_STREQ(buf, c.want) << (c.start ? c.start : "") << " + " << (c.source ? c.source : "(null)");
        // The bytes from the maximum on are checked when the start text lay below it. With
        // "abcdefgh" and a maximum of 5 the setup itself has already filled those places.
        if (!c.start || strlen(c.start) < c.maximum) {
            for (size_t i = c.maximum; i < sizeof buf; ++i) ASSERT_EQ(buf[i], '#') << "wrote past the maximum";
        }
    }
    // A maximum of 0 leaves no room even for a terminator, so the byte must stay as it was.
    char zero[1] = {'#'};
    VKL_Fenrik_StrCopy(zero, "x", 0);
    EXPECT_EQ(zero[0], '#');
    // The third argument limits the comparison: two characters of "abc" and "abd" are equal, the
    // third decides.
    EXPECT_EQ(VKL_Fenrik_StrCompare("abc", "abd", 2), 0);
    EXPECT_LT(VKL_Fenrik_StrCompare("abc", "abd", 3), 0);
}

namespace {
int CompareInt(const void* a, const void* b) {
    int x = *static_cast<const int*>(a), y = *static_cast<const int*>(b);
    // Gives -1, 0 or 1 by comparing. A plain x - y could overflow for values far apart and turn
    // the order round.
    return (x > y) - (x < y);
}
}  // namespace

TEST(VklString, SortAndSwap) {
    int v[] = {5, -1, 3, 3, 0};
    VKL_Fenrik_QSort(v, 5, sizeof(int), CompareInt);
    EXPECT_EQ(std::vector<int>(v, v + 5), (std::vector<int>{-1, 0, 3, 3, 5}));
    char a[] = "abc", b[] = "xyz";
    // Swaps three bytes, which leaves both terminators in place.
    VKL_Fenrik_MemSwap(a, b, 3);
    EXPECT_STREQ(a, "xyz");
    EXPECT_STREQ(b, "abc");
}

TEST(VklClock, TestsPinTickAndLocalTimeAndReturnToTheRealClock) {
    VKL_Test_SetTickCount(0xFFFFFFF0u);
    EXPECT_EQ(VKL_Fenrik_GetTickCount(), 0xFFFFFFF0u);
    VKL_Test_SetTickCount(5);
    // The tick is 32 bits wide and starts again at 0. Unsigned subtraction still gives the elapsed
    // time: from 0xFFFFFFF0 it is 16 steps to 0 and 5 more, 21 in all. Comparing the two ticks
    // directly would go wrong here.
    EXPECT_EQ(static_cast<uint32_t>(VKL_Fenrik_GetTickCount() - 0xFFFFFFF0u), 21u);   // wraps

    VKL_Fenrik_Time pinned = {2023, 12, 31, 0, 23, 59, 58};
    VKL_Test_SetLocalTime(&pinned);
    VKL_Fenrik_Time t{};
    VKL_Fenrik_GetLocalTime(&t);
    // The whole struct is compared, so the weekday comes back as pinned along with the date and
    // time.
    EXPECT_EQ(memcmp(&t, &pinned, sizeof t), 0);

    // Both pins must be lifted before the sleep, as a pinned tick would not move.
    VKL_Test_UseRealClock();
    uint32_t a = VKL_Fenrik_GetTickCount();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_GE(VKL_Fenrik_GetTickCount() - a, 5u);
    VKL_Fenrik_GetLocalTime(&t);
    EXPECT_GE(t.year, 2024);
    EXPECT_EQ(VKL_Fenrik_CheckDate(&t), 0);
}

TEST(VklClock, SetLocalTimeMovesTheProcessClock) {
    VKL_Test_UseRealClock();
    VKL_Fenrik_Time want = {2030, 6, 15, 0, 12, 0, 0};
    // The weekday is passed as 0 but read back as 6 below, so it is worked out from the date and
    // not taken from the caller.
    ASSERT_EQ(VKL_Fenrik_SetLocalTime(&want), 0);
    VKL_Fenrik_Time t{};
    VKL_Fenrik_GetLocalTime(&t);
    EXPECT_EQ(t.year, 2030);
    EXPECT_EQ(t.month, 6);
    EXPECT_EQ(t.day, 15);
    EXPECT_EQ(t.weekday, 6);   // a Saturday
    // 30 February is refused as a whole, although the year, the month and the time are fine by
    // themselves.
    VKL_Fenrik_Time bad = {2030, 2, 30, 0, 12, 0, 0};
    EXPECT_EQ(VKL_Fenrik_SetLocalTime(&bad), -1);
    // Gives up the moved clock so that later tests do not run in 2030.
    VKL_Test_UseRealClock();
}

// Checks the leap year rule at its edges: 1900 is divisible by 100 but not by 400 and has no 29
// February, while 2000 has one. Weekdays count from Sunday as 0, so 1 January 1970, a Thursday, is
// 4. A weekday of -1 in the table means that it is not asked.
TEST(VklClock, DatesAndWeekdays) {
    struct Case {
        uint16_t year;
        uint8_t month, day;
        int valid;
        int weekday;
    } cases[] = {
        {2024, 2, 29, 0, 4}, {2023, 2, 29, -1, -1}, {1900, 2, 29, -1, -1}, {2000, 2, 29, 0, 2},
        {2024, 13, 1, -1, -1}, {2024, 4, 31, -1, -1}, {2024, 1, 0, -1, -1}, {1970, 1, 1, 0, 4},
    };
    for (const Case& c : cases) {
        VKL_Fenrik_Time d = {c.year, c.month, c.day, 0, 0, 0, 0};
        // The unary plus widens the 8-bit month and day to int, so they print as numbers and not
        // as characters.
        EXPECT_EQ(VKL_Fenrik_CheckDate(&d), c.valid) << c.year << "-" << +c.month << "-" << +c.day;
        if (c.weekday >= 0) {
            EXPECT_EQ(VKL_Fenrik_DayOfWeek(c.year, c.month, c.day), c.weekday);
        }
    }
    EXPECT_EQ(VKL_Fenrik_CheckDate(nullptr), -1);
}

TEST(VklGeometry, ConversionsAndDistanceAgree) {
    // Angles are counted in 1/2560 of a second of arc, so a degree is 3600 * 2560 = 9216000 units.
    // 40 degrees make 368640000, and even 180 degrees still fit in an int32_t.
    const int32_t lat40 = 40 * 3600 * 2560;
    int32_t dLat = 0, dLon = 0;
    VKL_Fenrik_MetersToLatitude(&dLat, 1000, lat40);
    VKL_Fenrik_MetersToLongitude(&dLon, 1000, lat40);
    EXPECT_NEAR(dLat, 82790, 100);    // about 82.8 units a metre
    EXPECT_GT(dLon, dLat);            // a degree of longitude is shorter away from the equator
    int32_t fine = 0;
    // Fine metres are 1/256 of a metre, so 1000 * 256 of them must give the same angle as 1000
    // metres.
    VKL_Fenrik_FineMetersToLatitude(&fine, 1000 * 256, lat40);
    EXPECT_EQ(fine, dLat);

    // The converted offsets are added to one place and measured back. This holds the conversions
    // and the distance to the same scale: either way about 1000 m must come out, with 2 m allowed
    // for rounding.
    VKL_MapPos a = {116 * 3600 * 2560, lat40}, north = {a.longitude, a.latitude + dLat},
               east = {a.longitude + dLon, a.latitude};
    uint32_t m = 0;
    VKL_Fenrik_Distance(&m, &a, &north);
    EXPECT_NEAR(m, 1000u, 2u);
    VKL_Fenrik_Distance(&m, &a, &east);
    EXPECT_NEAR(m, 1000u, 2u);
    VKL_Fenrik_Distance(&m, &a, &a);
    EXPECT_EQ(m, 0u);

    // A full turn is 65536, counted from the positive x axis towards positive y: a quarter turn is
    // 16384 and the diagonal (10, 10) is 8192. A vector without length gives 0.
    struct Dir {
        int32_t dx, dy;
        uint32_t want;
    } dirs[] = {{0, 0, 0}, {10, 0, 0}, {0, 10, 16384}, {-10, 0, 32768}, {0, -10, 49152}, {10, 10, 8192}, {-10, 10, 24576}};
    for (const Dir& d : dirs) EXPECT_EQ(VKL_Fenrik_VectorDirection(d.dx, d.dy), d.want) << d.dx << "," << d.dy;
}

TEST(VklCodePage, GbkRoundTripAndBounds) {
    // Two characters of two bytes and four of one byte make 8 bytes. The results leave the
    // terminator out: 6 units going to UTF-16 and 8 bytes coming back, although sizeof gbk is 9.
    const char gbk[] = "\xB5\xBC\xBA\xBD abc";   // "导航 abc"
    uint16_t wide[16];
    ASSERT_EQ(VKL_Fenrik_GBK_To_UTF16(gbk, sizeof gbk, wide, 16), 6);
    EXPECT_EQ(wide[0], 0x5BFC);
    EXPECT_EQ(wide[1], 0x822A);
    EXPECT_EQ(wide[6], 0);
    char back[16];
    ASSERT_EQ(VKL_Fenrik_UTF16_To_GBK(wide, 16, back, sizeof back), 8);
    EXPECT_STREQ(back, gbk);
    // A short output buffer is filled as far as it goes and terminated.
    EXPECT_EQ(VKL_Fenrik_GBK_To_UTF16(gbk, sizeof gbk, wide, 2), 1);
    // Room for two units takes one character and the terminator, and the return value counts just
    // the character.
    EXPECT_EQ(wide[1], 0);
}

TEST(VklLocationCode, RoundTripWithinACellAndRejectsBadCodes) {
    constexpr int32_t kDeg = 3600 * 2560;
    // The places include the south-west corner of the area, 60 degrees east on the equator, and a
    // point one unit inside 150 east and 60 north, where rounding to a cell could step over the
    // edge.
    const int32_t positions[][2] = {{116 * kDeg, 40 * kDeg}, {60 * kDeg, 0}, {150 * kDeg - 1, 60 * kDeg - 1},
                                    {121 * kDeg + 12345, 31 * kDeg + 6789}};
    for (const auto& p : positions) {
        char code[15] = {};
        ASSERT_EQ(VKL_SMI_KVT_GPSID_Encode_Location(p[0], p[1], code, sizeof code), 0);
        EXPECT_EQ(strlen(code), 9u);
        EXPECT_EQ(strpbrk(code, "IO"), nullptr);
        int32_t lon = 0, lat = 0;
        ASSERT_EQ(VKL_SMI_KVT_GPSID_Decode_Location(code, &lon, &lat), 0);
        // Within about 5 m: half a cell each way.
        EXPECT_LE(std::abs(lon - p[0]), 320);
        EXPECT_LE(std::abs(lat - p[1]), 320);
        // Any one character changed is refused.
        for (int i = 0; i < 9; ++i) {
            char bad[15];
            memcpy(bad, code, sizeof bad);
            // The replacement differs from the old character in every case: a '7' becomes '8' and
            // anything else becomes '7'.
            bad[i] = bad[i] == '7' ? '8' : '7';
            EXPECT_NE(VKL_SMI_KVT_GPSID_Decode_Location(bad, &lon, &lat), 0) << bad;
        }
    }
    // Neighbouring places 10 m apart get different codes.
    char a[15], b[15];
    ASSERT_EQ(VKL_SMI_KVT_GPSID_Encode_Location(116 * kDeg, 40 * kDeg, a, sizeof a), 0);
    // 830 units of latitude are about 10 m, more than a cell of 2 * 320 = 640 units, so the two
    // places cannot share a cell.
    ASSERT_EQ(VKL_SMI_KVT_GPSID_Encode_Location(116 * kDeg, 40 * kDeg + 830, b, sizeof b), 0);
    EXPECT_STRNE(a, b);
    int32_t lon, lat;
    // Covers an empty code, one character too few, one too many, a letter outside the alphabet,
    // and a code of the right length that still must not decode.
    for (const char* bad : {"", "12345678", "1234567890", "12345678I", "ZZZZZZZZZ"})
        EXPECT_NE(VKL_SMI_KVT_GPSID_Decode_Location(bad, &lon, &lat), 0) << bad;
    char code[15];
    EXPECT_EQ(VKL_SMI_KVT_GPSID_Encode_Location(0, 0, code, sizeof code), -1);   // outside the map area
    // A code has 9 characters and needs a tenth byte for its terminator, so 9 bytes are refused
    // and not filled with a cut code.
    char small[9];
    EXPECT_EQ(VKL_SMI_KVT_GPSID_Encode_Location(116 * kDeg, 40 * kDeg, small, sizeof small), -1);
}

namespace {
// The stubs below leave their arguments here. Each value is read right after the call, on the same
// thread, so plain variables do.
uint32_t g_model = 0, g_key = 0;
intptr_t g_lParam = 0;
int ModelStub(uint32_t id) { g_model = id; return 0; }
// Adds the three arguments into one number, so a lost coordinate would show in the sum.
int KeyStub(uint32_t code, int32_t x, int32_t y) { g_key = code + x + y; return 0; }
int UserStub(uintptr_t, intptr_t lParam) { g_lParam = lParam; return 0; }
}  // namespace

TEST(VklBridge, CallsTheInstalledStubsOnlyTheId) {
    VKL_Fenrik_UIFW_Stubs_Set(nullptr, nullptr, nullptr);
    EXPECT_EQ(UIFW_fireModelEvent(257, 0, 256), 0);   // nothing installed: nothing happens
    VKL_Fenrik_UIFW_Stubs_Set(KeyStub, UserStub, ModelStub);
    // ModelStub takes an id alone, so the other two arguments, 0 and 7, end at the bridge.
    UIFW_fireModelEvent(336, 0, 7);
    EXPECT_EQ(g_model, 336u);
    UIFW_HDKeyEvent(0x2001, 10, 20);
    EXPECT_EQ(g_key, 0x2001u + 30);
    UIFW_UserEvent(0, 1234);
    EXPECT_EQ(g_lParam, 1234);
    // The stubs are set for the whole process and are taken out again so that later tests do not
    // call into these.
    VKL_Fenrik_UIFW_Stubs_Set(nullptr, nullptr, nullptr);
}

TEST(VklPlatform, NoticesAreRecordedAndTheFilterHandles) {
    // Needs that no signal has been given earlier in the same run, as the last one is kept for the
    // process.
    EXPECT_EQ(VKL_Test_Get_Last_Signal(), -1);
    VKL_Platform_Signal(6);
    EXPECT_EQ(VKL_Test_Get_Last_Signal(), 6);
    int info = 0;
    VKL_SMI_Device_Watch_Set_HW_Proc_Info(&info);
    // The pointer itself is kept, not a copy of what it points to, so info has to outlive its use.
    EXPECT_EQ(VKL_Test_Get_HW_Proc_Info(), &info);
    EXPECT_EQ(VKL_VDD_GPS_Ioctl(4273, 1, nullptr, 0, nullptr, 0), -1);
}

TEST(VklGps, DeviceControlAnswersFromTheLastFixOnly) {
    // A null fix forgets the last one. After it the time and the satellites cannot be answered,
    // while the state still can and says that there is no fix.
    VKL_VDD_GPS_PutFix(nullptr);
    uint8_t time[8];
    VKL_GPS_SatelliteInfo info;
    int32_t state = 0;
    EXPECT_EQ(VKL_VDD_GPS_Ioctl(4273, 1, nullptr, 0, time, sizeof time), -1);
    EXPECT_EQ(VKL_VDD_GPS_Ioctl(4273, 5, nullptr, 0, &info, sizeof info), -1);
    ASSERT_EQ(VKL_VDD_GPS_Ioctl(4273, 4, nullptr, 0, &state, sizeof state), 0);
    EXPECT_EQ(state, VKL_GPS_STATE_NO_FIX);
    VKL_GPS_Fix fix = {116 * 3600 * 2560, 40 * 3600 * 2560, 90, 50, 3, {0xEA, 0x07, 12, 16, 3, 9, 30, 5}};
    VKL_VDD_GPS_PutFix(&fix);
    ASSERT_EQ(VKL_VDD_GPS_Ioctl(4273, 1, nullptr, 0, time, sizeof time), 0);
    // The eight time bytes of the fix must come out unchanged.
    EXPECT_EQ(memcmp(time, fix.time, 8), 0);
    ASSERT_EQ(VKL_VDD_GPS_Ioctl(4273, 17, nullptr, 0, &info, sizeof info), 0);
    ASSERT_EQ(VKL_VDD_GPS_Ioctl(4273, 4, nullptr, 0, &state, sizeof state), 0);
    EXPECT_EQ(state, 2);
    EXPECT_EQ(VKL_VDD_GPS_Ioctl(4273, 5, nullptr, 0, &info, 100), -1);   // short buffer
    EXPECT_EQ(VKL_VDD_GPS_Ioctl(4274, 1, nullptr, 0, time, sizeof time), -1);
    VKL_VDD_GPS_PutFix(nullptr);
}

namespace {
std::string g_debug;
// Appends and does not replace, so a text that arrives in several calls still compares as one.
void Sink(const char* text) { g_debug += text; }
}  // namespace

TEST(VklDebug, SinkSeesEveryTextAndTheHookCounts) {
    VKL_Test_SetDebugSink(Sink);
    VKL_Fenrik_DebugPrintf("[%s] %d\n", "UIFW", 7);
    VKL_Test_SetDebugSink(nullptr);
    EXPECT_EQ(g_debug, "[UIFW] 7\n");
    // The count runs on for the whole process, so the test looks at the difference and not at a
    // fixed number.
    uint32_t before = VKL_Fenrik_AssertHookCount();
    EXPECT_EQ(VKL_Fenrik_AssertHook(0), 0);
    EXPECT_EQ(VKL_Fenrik_AssertHookCount(), before + 1);
}
