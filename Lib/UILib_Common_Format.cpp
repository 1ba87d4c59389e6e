// The text rules of the common services.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "Cell/UICheck.h"
#include "Lib/UIText.h"
#include "Lib/UILib_Common.h"
#include "Source/Proxy/Diag.h"
#include "Source/Proxy/UserGuide.h"

namespace {

// The attribute lets the compiler check each call's values against its format string: the format
// is parameter 2 and the values start at parameter 3, because out is parameter 1.
UIString& Printf(UIString& out, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The text is built in a 64-byte local buffer, so anything beyond 63 characters is cut off.
// Returning out lets a formatter end in a single return statement.
UIString& Printf(UIString& out, const char* format, ...) {
    char text[64];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    out = text;
    return out;
}

// Kilometres alike for both styles; `metres` is at least 975. Sums are taken in 64 bits
// so that the largest distances do not wrap round to short ones.
UIString& FormatKilometres(UIString& out, uint32_t metres) {
    const uint64_t m = metres;
    // From 9950 m on, rounding to a tenth would reach 10.0, so whole kilometres take over there:
    // 9949 gives "9.9 km" and 9950 gives "10 km".
    if (m + 50 < 10000) {
        // Within 50 m of a full kilometre the decimal is left out: 1960 gives k = 2000 and "2 km",
        // not "2.0 km". The subtraction in the next test is unsigned, so k must not be 0; the
        // lower bound on metres ensures that.
        const uint64_t k = (m + 50) / 1000 * 1000;
        if (k - 50 <= m && m < k + 50) return Printf(out, "%u km", static_cast<unsigned>((m + 50) / 1000));
        // The value is brought to a tenth in integers first, so printing has nothing left to
        // round: 1060 becomes 1100 and then "1.1 km".
        const float km = static_cast<float>((m + 50) / 100 * 100) * 0.001f;
        return Printf(out, "%.1f km", static_cast<double>(km));
    }
    uint64_t km = (m + 500) / 1000;
    // Keeps the number to four digits; the largest input, 4294967295 m, would otherwise read
    // 4294967 km.
    if (km > 9999) km = 9999;
    return Printf(out, "%u km", static_cast<unsigned>(km));
}

// The icon numbers of one row: a belongs to set 0, b to any other set, and large replaces both
// whatever the set.
struct ManeuverIcons {
    int16_t a, b, large;
};

int32_t Pick(const ManeuverIcons& icons, int set, int32_t large) {
    if (large) return icons.large;
    return set == 0 ? icons.a : icons.b;
}

bool OneOf(uint32_t kind, std::initializer_list<uint32_t> kinds) {
    for (uint32_t k : kinds) {
        if (kind == k) return true;
    }
    return false;
}

// The rows are tested in order; the first that holds decides.
int32_t ManeuverIcon(uint32_t kind, uint32_t flags, int32_t n, int32_t large, int set) {
    if (flags & 0x100000) return Pick({214, 263, 283}, set, large);
    // Any of these three flags bypasses the flag rows below and leaves the choice to kind. The
    // else branch then adds a row for kinds 1 and 4099, which the kind rows further down do not
    // cover.
    if (!(flags & (0x40000 | 0x2000 | 0x800))) {
        if (flags & 0x10000) {
            // A kind's position here is its offset into three runs of consecutive icon numbers, so
            // the order must not change: kind 16 stands at i = 3 and gives 233, 258 or 302.
            static const uint32_t kKinds[7] = {1, 4, 64, 16, 2, 32, 8};
            for (int i = 0; i < 7; ++i) {
                if (kind == kKinds[i]) {
                    // The casts are required because brace initialisation refuses to narrow an int
                    // computed at run time to int16_t.
                    return Pick({static_cast<int16_t>(230 + i), static_cast<int16_t>(255 + i),
                                 static_cast<int16_t>(299 + i)},
                                set, large);
                }
            }
            if (kind == 128 || kind == 256) return Pick({229, 254, 298}, set, large);
            return Pick({228, 253, 297}, set, large);
        }
        if (flags & 0x20000) return Pick({225, 272, 294}, set, large);
        if (flags & (32 | 128)) {
            if (kind == 4098) return Pick({216, 248, 285}, set, large);
            if (kind == 4097) return Pick({217, 249, 286}, set, large);
            return Pick({213, 251, 282}, set, large);
        }
        if (flags & (16 | 64)) return Pick({212, 250, 281}, set, large);
        if (flags & 0x100) return Pick({215, 264, 284}, set, large);
        if (flags & (0x200 | 0x400)) return Pick({239, 275, 308}, set, large);
        if (flags & (0x4000 | 0x8000)) return Pick({211, 247, 280}, set, large);
        if (flags & 0x1) return Pick({244, 246, 313}, set, large);
        // n counts from 1 and is not checked here. Values 1 to 4 give 240 to 243, 276 to 279 or
        // 309 to 312, which no other row uses; 5 would already give 244, the icon of flag 0x1.
        if (flags & 0x2) {
            return Pick({static_cast<int16_t>(240 + n - 1), static_cast<int16_t>(276 + n - 1),
                         static_cast<int16_t>(309 + n - 1)},
                        set, large);
        }
    } else if (OneOf(kind, {1, 4099})) {
        return Pick({218, 265, 287}, set, large);
    }
    // Reached when no flag row has decided, and also with a bypass flag when the kind is neither 1
    // nor 4099.
    if (kind == 4) return Pick({219, 266, 288}, set, large);
    if (kind == 64) return Pick({220, 267, 289}, set, large);
    if (kind == 16) return Pick({221, 268, 290}, set, large);
    if (kind == 256) return Pick({222, 269, 291}, set, large);
    if (OneOf(kind, {2, 4102})) return Pick({223, 270, 292}, set, large);
    if (OneOf(kind, {32, 4103})) return Pick({224, 271, 293}, set, large);
    if (OneOf(kind, {8, 4104})) return Pick({225, 272, 294}, set, large);
    if (kind == 128) return Pick({226, 274, 295}, set, large);
    if (kind == 4105) return Pick({227, 273, 296}, set, large);
    if (kind == 4101) return Pick({237, 252, 306}, set, large);
    if (kind == 4100) return Pick({238, 262, 307}, set, large);
    if (kind == 4098) return Pick({216, 248, 285}, set, large);
    if (kind == 4097) return Pick({217, 249, 286}, set, large);
    // These are the icons of flag 0x100000, but this flag is tested last, so a kind with a row of
    // its own wins over it.
    if (flags & 0x1000) return Pick({214, 263, 283}, set, large);
    return -1;
}

// count tells how many of the ten codes are in use; the unused ones stay zero and must not be read
// as codes.
struct CategoryGroup {
    uint16_t group;
    uint16_t count;
    uint16_t codes[10];
};

const CategoryGroup kCategoryGroups[] = {
    {0xF001, 2, {0x5180, 0x5280}},                                                          // banks and ATMs
    {0xF002, 5, {0x2200, 0x2280, 0x2300, 0x2480, 0x2700}},                                  // car services
    {0xF003, 4, {0x3100, 0x3180, 0x3280, 0x3300}},                                          // transport hubs
    {0xF004, 9, {0x6080, 0x6100, 0x6180, 0x6200, 0x6300, 0x6380, 0x6400, 0x6480, 0x6500}},  // food
    {0xF005, 9, {0x9080, 0x9100, 0x9180, 0x9200, 0x9280, 0x9300, 0x9380, 0x9480, 0x9580}},  // hospitals
};

}  // namespace

UIString& UILib_Common::FormatDistance(UIString& out, int32_t plain, uint32_t metres) {
    return plain ? FormatDistancePlain(out, metres) : FormatDistanceRounded(out, metres);
}

UIString& UILib_Common::FormatDistancePlain(UIString& out, uint32_t metres) {
    if (metres < 1000) return Printf(out, "%u m ", metres);
    return FormatKilometres(out, metres);
}

UIString& UILib_Common::FormatDistanceRounded(UIString& out, uint32_t metres) {
    // Compared before adding, so that the largest distances cannot wrap round to short ones.
    if (metres < 95) return Printf(out, "%u m ", (metres + 5) / 10 * 10);
    // The step widens from 10 m to 20 m here, still rounding to the nearest: 94 gives 90 in the
    // row above, while 95 gives 100 and 189 gives 180.
    if (metres < 190) return Printf(out, "%u m ", (metres + 10) / 20 * 20);
    if (metres < 975) return Printf(out, "%u m ", (metres + 25) / 25 * 25);
    return FormatKilometres(out, metres);
}

// Seconds are dropped, not rounded: 3599 gives "0:59". The hours are capped on their own and the
// minutes kept, so 4000000 seconds give "999:06".
UIString& UILib_Common::FormatDuration(UIString& out, uint32_t seconds) {
    uint32_t hours = seconds / 3600;
    if (hours > 999) hours = 999;
    uint32_t minutes = seconds % 3600 / 60;
    // A duration that has not run out never reads 0:00: 45 seconds give "0:01", and only 0 itself
    // gives "0:00".
    if (hours == 0 && minutes == 0 && seconds != 0) minutes = 1;
    return Printf(out, "%u:%02u", hours, minutes);
}

void UILib_Common::SecondsToTimeRecord(uint32_t seconds, VKL_Fenrik_Time* record) {
    if (!record) return;
    uint32_t hours = seconds / 3600;
    uint32_t minutes = seconds % 3600 / 60;
    // Unlike FormatDuration this rounds up to the next full minute, which can complete an hour:
    // 3541 seconds are 59 minutes and 1 second, become 60 minutes and are stored as 1:00.
    if (seconds % 60 != 0) ++minutes;
    if (minutes == 60) {
        ++hours;
        minutes = 0;
    }
    *record = VKL_Fenrik_Time{};
    record->hour = static_cast<uint8_t>(hours);
    record->minute = static_cast<uint8_t>(minutes);
}

// The date word holds the year in its low 16 bits, then the month and the day in one byte each;
// the time word holds the hour in bits 8 to 15 and the minute in bits 16 to 23. So 0x0F0307E8 with
// 0x001E0900 reads "2024.3.15 09:30".
UIString& UILib_Common::FormatDateTime(UIString& out, uint32_t dateWord, uint32_t timeWord) {
    return Printf(out, "%d.%d.%d %02d:%02d", static_cast<int16_t>(dateWord & 0xFFFF), (dateWord >> 16) & 0xFF,
                  dateWord >> 24, (timeWord >> 8) & 0xFF, (timeWord >> 16) & 0xFF);
}

UIString& UILib_Common::FormatDate(UIString& out, uint32_t dateWord) {
    return Printf(out, "%04d-%d-%d", static_cast<int16_t>(dateWord & 0xFFFF), (dateWord >> 16) & 0xFF,
                  dateWord >> 24);
}

UIString& UILib_Common::FormatInt(UIString& out, int32_t n) { return Printf(out, "%d", n); }

// Shows thousandths as a decimal number with two places: 2500 gives "2.50".
UIString& UILib_Common::FormatKilo(UIString& out, int32_t n) { return Printf(out, "%.2f", n * 0.001); }

UIString& UILib_Common::FormatSpeed(UIString& out, int32_t kmh) {
    // Widened first because the lowest 32-bit value has no positive counterpart to negate to. A
    // negative speed loses its sign and gets the prefix instead: -5 gives "R 5 km/h".
    const long long value = kmh;
    return Printf(out, "%s%lld km/h", value < 0 ? "R " : "", value < 0 ? -value : value);
}

int32_t UILib_Common::CurrentSpeedKmh() {
    uint32_t state = 0;
    MM_PositionRecord record = {};
    uint8_t bytes[3] = {0, 0, 0};
    // The record's speed is in tenths of km/h.
    if (PIF_DIAG_GetMatchedPosition(&state, &record, bytes) != 0) return 0;
    // The division drops the last digit, so 127 gives 12. A failed position read also ends as 0,
    // which callers cannot tell from standing still.
    return record.speed / 10;
}

UIString& UILib_Common::FormatCurrentSpeed(UIString& out) { return FormatSpeed(out, CurrentSpeedKmh()); }

UIString& UILib_Common::GetClockText(UIString& out) {
    VKL_Fenrik_Time now = {};
    VKL_Fenrik_GetLocalTime(&now);
    // Day and night switch at the times of the hour's own day, also on a drive past midnight.
    if (now.minute == 0) Instance().ComputeSunTimes();
    int32_t twelveHour = 0;
    // If the setting cannot be read, the 24-hour form is used.
    if (PIF_GetClockFormat(&twelveHour) != 0) twelveHour = 0;
    if (!twelveHour) return Printf(out, "%02d:%02d", now.hour, now.minute);
    // The half-day text goes into out first and the time is appended behind it, so these steps
    // cannot be swapped.
    UIText::GetText(out, now.hour < 12 ? 51 : 52);
    int hour = now.hour % 12;
    // Midnight and noon both leave 0 after the modulo and are shown as 12; 13:05 becomes " 1:05",
    // padded to keep its width.
    if (hour == 0) hour = 12;
    UIString clock;
    Printf(clock, "%2d:%02d", hour, now.minute);
    out.append(clock.c_str());
    return out;
}

// Conditions 2 and 3 trade places and the others pass unchanged, so applying the mapping twice
// restores the input.
int32_t UILib_Common::MapCalcCondition(int32_t condition) {
    if (condition == 2) return 3;
    if (condition == 3) return 2;
    return condition;
}

int32_t UILib_Common::GetManeuverIcon(uint32_t kind, uint32_t flags, int32_t n, int32_t large) {
    return ManeuverIcon(kind, flags, n, large, 0);
}

int32_t UILib_Common::GetManeuverIconB(uint32_t kind, uint32_t flags, int32_t n, int32_t large) {
    return ManeuverIcon(kind, flags, n, large, 1);
}

uint32_t UILib_Common::LaneBitsToIcon(uint32_t bits) {
    static const uint32_t kMap[][2] = {{0x1, 0x1},    {0x10, 0x10},  {0x40, 0x40},  {0x4, 0x20}, {0x2, 0x200},
                                       {0x8, 0x100}, {0x100, 0x80}, {0x80, 0x800}, {0x20, 0x400}};
    // Collected in a separate word because some target bits are also source bits: 0x4 becomes
    // 0x20, while an incoming 0x20 becomes 0x400. Several bits combine, so 0x6 gives 0x220; if
    // none is known the result is 0x1.
    uint32_t icon = 0;
    for (const auto& pair : kMap) {
        if (bits & pair[0]) icon |= pair[1];
    }
    return icon ? icon : 0x1;
}

// The caller must provide four characters for every started group of three bytes, plus one for the
// terminator: 5 bytes need 9. A null src or a length of 0 yields an empty string.
char* UILib_Common::Base64Encode(const uint8_t* src, int32_t length, char* dst) {
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    if (!dst) return dst;
    char* p = dst;
    for (int32_t i = 0; src && i < length; i += 3) {
        const uint32_t rest = static_cast<uint32_t>(length - i);
        // Bytes past the end are not read but count as zero, and padding marks them below: the
        // single byte 0x41 becomes "QQ==".
        const uint32_t word = (src[i] << 16) | (rest > 1 ? src[i + 1] << 8 : 0) | (rest > 2 ? src[i + 2] : 0);
        *p++ = kAlphabet[(word >> 18) & 63];
        *p++ = kAlphabet[(word >> 12) & 63];
        *p++ = rest > 1 ? kAlphabet[(word >> 6) & 63] : '=';
        *p++ = rest > 2 ? kAlphabet[word & 63] : '=';
    }
    *p = '\0';
    return dst;
}

char* UILib_Common::StrCopy(char* dst, const char* src, size_t max) {
    if (!dst || !src) return nullptr;
    return VKL_Fenrik_StrCopy(dst, src, max);
}

// size includes the terminator, so 0 is refused. A two-byte character that no longer fits is left
// out whole: two of them with size 4 leave one character and the terminator.
char* UILib_Common::CopyWholeChars(char* dst, const char* src, size_t size) {
    if (!dst || !src || size == 0) return nullptr;
    size_t n = 0;
    while (src[n]) {
        // A lead byte directly before the terminator counts as one byte, so the scan cannot step
        // over the end.
        const size_t length = static_cast<unsigned char>(src[n]) >= 0x81 && src[n + 1] ? 2 : 1;
        if (n + length > size - 1) break;
        n += length;
    }
    // The length is measured before anything is written and memmove allows overlap, so a text can
    // be shortened in place.
    std::memmove(dst, src, n);
    dst[n] = '\0';
    return dst;
}

// Appends to out without clearing it. Two-byte characters go through unchanged, and single bytes
// are widened by ToFullWidth.
UIString& UILib_Common::SplitChars(const char* text, UIString& out) {
    if (!text) return out;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p;) {
        if (*p & 0x80) {
            // A lead byte without its second byte is no character: dropped.
            if (!p[1]) break;
            const char pair[3] = {static_cast<char>(p[0]), static_cast<char>(p[1]), '\0'};
            out.append(pair);
            p += 2;
            continue;
        }
        const char single[2] = {static_cast<char>(*p), '\0'};
        ToFullWidth(single, out);
        ++p;
    }
    return out;
}

// Only the first byte is looked at: a printable one is appended in its two-byte form and the rest
// of text is ignored, while any other first byte appends text whole. 'A' (0x41) becomes A3 C1.
UIString& UILib_Common::ToFullWidth(const char* text, UIString& out) {
    if (!text) return out;
    const unsigned char c = static_cast<unsigned char>(text[0]);
    if (c < 32 || c > 126) return out.append(text);
    // The general rule would give A3 FE, which is an overline in GBK, so the tilde has its own
    // code.
    if (c == '~') return out.append("\xA1\xAB");
    const char wide[3] = {static_cast<char>(0xA3), static_cast<char>(c + 0x80), '\0'};
    return out.append(wide);
}

// Returns the group's full count even when max is smaller: 0xF004 with max 4 copies 4 codes and
// returns 9. With null codes it only counts; an unknown group returns 0 and leaves codes
// untouched.
int32_t UILib_Common::GetCategoryGroup(uint16_t group, int32_t max, uint16_t* codes) {
    for (const CategoryGroup& entry : kCategoryGroups) {
        if (entry.group != group) continue;
        int32_t n = max < 10 ? max : 10;
        if (n > entry.count) n = entry.count;
        for (int32_t i = 0; codes && i < n; ++i) codes[i] = entry.codes[i];
        return entry.count;
    }
    return 0;
}
