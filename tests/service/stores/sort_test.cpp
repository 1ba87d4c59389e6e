// The service library's record sort, its comparisons and the week count.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Source/Library/SF_Library.h"
#include "platform/vkl/VKL.h"

namespace {

struct Date {
    uint16_t year;
    uint8_t month;
    uint8_t day;
};

struct KindKey {
    uint16_t key;
    uint16_t pad;
    uint32_t kind;
};

uint32_t Asserts() { return VKL_Fenrik_AssertHookCount(); }

}  // namespace

TEST(WeekNumber, CountsWeeksFrom1901StartingOnSundays) {
    const struct {
        int32_t year, month, day;
        int32_t week;
    } cases[] = {
        {1901, 1, 1, 1},     // a Tuesday: week 1
        {1901, 1, 5, 1},     // Saturday, still week 1
        {1901, 1, 6, 2},     // the first Sunday
        {1901, 12, 31, 53},  // a year's last days reach week 53 of the count
        {1902, 1, 1, 53},    // the new year does not start a new week
        {1902, 1, 5, 54},    // its first Sunday does
        {1904, 2, 27, 165},  // Saturday
        {1904, 2, 28, 166},
        {1904, 2, 29, 166},  // leap day
        {1904, 3, 1, 166},
        {1904, 3, 6, 167},   // the Sunday after it
        {2000, 2, 29, 5175}, // leap by the 400-year rule
        {2000, 3, 5, 5176},
        {2099, 12, 31, 10384},
    };
    for (const auto& c : cases) {
        const uint32_t before = Asserts();
        EXPECT_EQ(SF_LIB_WeekNumber(c.year, c.month, c.day), c.week) << c.year << "-" << c.month << "-" << c.day;
        EXPECT_EQ(Asserts(), before);
    }
}

// Every day from the first to the last the platform accepts: the count goes up by one on
// each Sunday and on no other day.
TEST(WeekNumber, GoesUpOnEverySundayAndNoOtherDay) {
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int32_t last = 0;
    for (int32_t y = 1901; y <= 2099; ++y) {
        const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
        for (int32_t m = 1; m <= 12; ++m) {
            const int n = kDays[m - 1] + (m == 2 && leap ? 1 : 0);
            for (int32_t d = 1; d <= n; ++d) {
                const int32_t week = SF_LIB_WeekNumber(y, m, d);
                const int32_t expected = last == 0 ? 1 : last + (VKL_Fenrik_DayOfWeek(y, m, d) == 0 ? 1 : 0);
                ASSERT_EQ(week, expected) << y << "-" << m << "-" << d;
                last = week;
            }
        }
    }
}

TEST(WeekNumber, RefusesDatesThePlatformRejectsAndThoseBeforeTheCount) {
    const struct {
        int32_t year, month, day;
    } cases[] = {{1901, 2, 29}, {1900, 3, 1}, {1900, 12, 10}, {2100, 1, 1}, {2024, 13, 1}, {2024, 0, 1},
                 {2024, 4, 31}, {2024, 1, 0}, {-1, 1, 1}, {2024, 256 + 1, 1}};
    for (const auto& c : cases) {
        const uint32_t before = Asserts();
        EXPECT_EQ(SF_LIB_WeekNumber(c.year, c.month, c.day), -1) << c.year << "-" << c.month << "-" << c.day;
        EXPECT_EQ(Asserts(), before + 1);
    }
}

TEST(SortCompare, EachComparisonOnItsKeys) {
    typedef int (*Compare)(const void*, const void*);
    const Date d2024may{2024, 5, 1}, d2023dec{2023, 12, 31}, d2024apr{2024, 4, 30}, d2024may9{2024, 5, 9};
    const Date jan5{1901, 1, 5}, jan6{1901, 1, 6}, jan1{1901, 1, 1};
    const uint32_t small = 0, big = 0xFFFFFFFFu;
    const KindKey k3{9, 0, 3}, k1{1, 0, 1}, k1b{2, 0, 1}, k0{0, 0, 0}, k7{0, 0, 7};
    const struct {
        const char* name;
        Compare compare;
        const void* a;
        const void* b;
        int result;
        uint32_t asserts;
    } cases[] = {
        {"later year first", SF_LIB_CompareYearMonth, &d2024may, &d2023dec, -1, 0},
        {"later month first", SF_LIB_CompareYearMonth, &d2024apr, &d2024may, 1, 0},
        {"the day is no key", SF_LIB_CompareYearMonth, &d2024may, &d2024may9, 0, 0},
        {"unsigned order", SF_LIB_CompareU32, &small, &big, -1, 0},
        {"unsigned order reversed", SF_LIB_CompareU32, &big, &small, 1, 0},
        {"equal words", SF_LIB_CompareU32, &big, &big, 0, 0},
        {"kind 3 before kind 1", SF_LIB_CompareKindThenU16, &k3, &k1, -1, 0},
        {"same rank: key ascending", SF_LIB_CompareKindThenU16, &k1b, &k1, 1, 0},
        {"equal keys", SF_LIB_CompareKindThenU16, &k1, &k1, 0, 0},
        {"kind 0 ranks with 1 and is flagged", SF_LIB_CompareKindThenU16, &k0, &k1, -1, 1},
        {"another kind last, flagged", SF_LIB_CompareKindThenU16, &k7, &k1, 1, 1},
        {"later week first", SF_LIB_CompareDateWeek, &jan6, &jan5, -1, 0},
        {"one week", SF_LIB_CompareDateWeek, &jan1, &jan5, 0, 0},
        {"later year first", SF_LIB_CompareDateWeek, &d2023dec, &d2024apr, 1, 0},
    };
    for (const auto& c : cases) {
        const uint32_t before = Asserts();
        EXPECT_EQ(c.compare(c.a, c.b), c.result) << c.name;
        EXPECT_EQ(Asserts() - before, c.asserts) << c.name;
    }
}

// Records with their keys in arrays beside them: the keys move with the records, a tie on
// the first key is decided by the second.
TEST(SortRecords, OrdersRecordsAndMovesTheirKeysAlong) {
    struct Record {
        char name[6];
    };
    Record records[5] = {{"e"}, {"b"}, {"d"}, {"a"}, {"c"}};
    Date dates[5] = {{2020, 1, 1}, {2024, 3, 1}, {2022, 6, 1}, {2024, 3, 1}, {2023, 1, 1}};
    uint32_t order[5] = {50, 20, 40, 10, 30};
    const SF_LIB_SortKey keys[] = {{dates, sizeof(Date), SF_LIB_CompareYearMonth},
                                   {order, sizeof(uint32_t), SF_LIB_CompareU32}};
    SF_LIB_SortRecords(records, sizeof(Record), 5, keys, 2);
    const char* names[5] = {"a", "b", "c", "d", "e"};
    const uint16_t years[5] = {2024, 2024, 2023, 2022, 2020};
    for (int i = 0; i < 5; ++i) {
        EXPECT_STREQ(records[i].name, names[i]) << i;
        EXPECT_EQ(dates[i].year, years[i]) << i;
        EXPECT_EQ(order[i], static_cast<uint32_t>(10 * (i + 1))) << i;
    }
}

// A key that is a field of the records themselves: exchanged once, with its record.
TEST(SortRecords, KeysInsideTheRecordsMoveOnce) {
    struct Record {
        uint32_t value;
        char tag;
    };
    std::vector<Record> records = {{7, 'g'}, {3, 'c'}, {9, 'i'}, {1, 'a'}, {3, 'd'}};
    const SF_LIB_SortKey key{&records[0].value, sizeof(Record), SF_LIB_CompareU32};
    SF_LIB_SortRecords(records.data(), sizeof(Record), static_cast<uint32_t>(records.size()), &key, 1);
    const uint32_t values[] = {1, 3, 3, 7, 9};
    for (size_t i = 0; i < records.size(); ++i) EXPECT_EQ(records[i].value, values[i]) << i;
    EXPECT_EQ(records[0].tag, 'a');
    EXPECT_EQ(records[4].tag, 'i');
    // The equal pair keeps its records whole.
    EXPECT_TRUE((records[1].tag == 'c' && records[2].tag == 'd') || (records[1].tag == 'd' && records[2].tag == 'c'));
}

TEST(SortRecords, NothingToSortLeavesEverythingAsItIs) {
    uint32_t one[1] = {5};
    uint32_t two[2] = {9, 1};
    const SF_LIB_SortKey key{two, sizeof(uint32_t), SF_LIB_CompareU32};
    SF_LIB_SortRecords(one, sizeof(uint32_t), 1, &key, 1);
    EXPECT_EQ(one[0], 5u);
    SF_LIB_SortRecords(two, sizeof(uint32_t), 0, &key, 1);
    SF_LIB_SortRecords(two, sizeof(uint32_t), 2, &key, 0);
    SF_LIB_SortRecords(two, sizeof(uint32_t), 2, nullptr, 1);
    SF_LIB_SortRecords(nullptr, sizeof(uint32_t), 2, &key, 1);
    EXPECT_EQ(two[0], 9u);
    EXPECT_EQ(two[1], 1u);
}
