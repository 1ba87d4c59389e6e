// Tracks: key records, reads with their position, and the newest-first order.
#include "Source/ISProxy/UserDataProxy.h"
#include "Source/Proxy/UserData.h"
#include "platform/vkl/VKL.h"
#include "tests/service/userdata/UserDataTestEnv.h"

namespace {

// Checks how tracks compare, how a sorted copy of the engine's list is made, and how tracks are
// added, read, updated and deleted. Time and Track build the records that the ordering tests hand
// straight to UDP_CompareTracks. The fixture has two sources of tracks: FakeFive plants a fixed
// answer in the shared Seams() object, while the remaining tests that read tracks create their own
// through PIF_Track_Add. An added track stays in recording until it is stopped or another one is
// added, and clearing or counting the list depends on that state.
EDBS_Time Time(int year, int month, int day, int hour, int minute, int second, int weekday = 0) {
    EDBS_Time t;
    t.year = static_cast<uint16_t>(year);
    t.month = static_cast<uint8_t>(month);
    t.day = static_cast<uint8_t>(day);
    t.weekday = static_cast<uint8_t>(weekday);
    t.hour = static_cast<uint8_t>(hour);
    t.minute = static_cast<uint8_t>(minute);
    t.second = static_cast<uint8_t>(second);
    return t;
}

// Zeroing the whole record first gives position, value28, value32 and the tail of the name a
// defined value. snprintf cuts a name that is too long and still terminates it.
TrackRecord Track(const EDBS_Time& start, const EDBS_Time& end, uint8_t flag, const char* name) {
    TrackRecord r;
    memset(&r, 0, sizeof r);
    r.flag = flag;
    r.startTime = start;
    r.endTime = end;
    snprintf(r.name, sizeof r.name, "%s", name);
    return r;
}

int Sign(int v) { return (v > 0) - (v < 0); }

// One pair for the comparison, with the text that is printed when it fails. The two records must
// differ in rank, because the loop demands a strict result.
struct OrderCase {
    const char* what;
    TrackRecord first;    // expected first
    TrackRecord second;
};

TEST(TrackOrder, NewerComesFirst) {
    const EDBS_Time t = Time(2024, 5, 6, 7, 8, 9);
    // The first three cases share one end time, so the start alone decides. In the month case 1
    // June 00:00:00 has a smaller day and hour than 6 May 07:08:09 and still wins, so the fields
    // must be weighed from the year down.
    const OrderCase cases[] = {
        {"later year", Track(Time(2025, 1, 1, 0, 0, 0), t, 0, "a"), Track(t, t, 0, "b")},
        {"later second", Track(Time(2024, 5, 6, 7, 8, 10), t, 0, "a"), Track(t, t, 0, "b")},
        {"later month beats earlier day", Track(Time(2024, 6, 1, 0, 0, 0), t, 0, "a"), Track(t, t, 0, "b")},
        {"same start, later end", Track(t, Time(2024, 5, 6, 9, 0, 0), 0, "a"), Track(t, t, 0, "b")},
        {"equal times, recording first", Track(t, t, 1, "a"), Track(t, t, 0, "b")},
        {"dated before empty", Track(Time(2000, 1, 1, 0, 0, 0), t, 0, "a"), Track(Time(0, 0, 0, 0, 0, 0), Time(0, 0, 0, 0, 0, 0), 0, "")},
    };
    for (const OrderCase& c : cases) {
        // Both directions are checked because a sort needs a consistent order: a comparison that
        // answered negative whatever it was given would pass the first line alone.
        EXPECT_LT(UDP_CompareTracks(&c.first, &c.second), 0) << c.what;
        EXPECT_GT(UDP_CompareTracks(&c.second, &c.first), 0) << c.what;
    }
    // The day of the week does not count, and two equal records are equal both ways.
    TrackRecord a = Track(Time(2024, 5, 6, 7, 8, 9, 1), t, 1, "a");
    // Weekdays 1 and 4 and the names "a" and "b" are the only differences here, so a result of 0
    // shows that the name does not break ties either.
    TrackRecord b = Track(Time(2024, 5, 6, 7, 8, 9, 4), t, 1, "b");
    EXPECT_EQ(UDP_CompareTracks(&a, &b), 0);
    EXPECT_EQ(Sign(UDP_CompareTracks(&b, &a)), 0);
}

class TrackTest : public UserDataTest {
protected:
    void FakeFive() {
        Seams().fakeTracks = true;
        // Engine order: position 0..4; newest is position 3, then 1, 4, 0, and an empty one.
        Seams().tracks[0] = Track(Time(2024, 1, 1, 8, 0, 0), Time(2024, 1, 1, 9, 0, 0), 0, "jan");
        Seams().tracks[1] = Track(Time(2024, 3, 1, 8, 0, 0), Time(2024, 3, 1, 9, 0, 0), 0, "mar");
        Seams().tracks[2] = Track(Time(0, 0, 0, 0, 0, 0), Time(0, 0, 0, 0, 0, 0), 0, "");
        Seams().tracks[3] = Track(Time(2024, 4, 1, 8, 0, 0), Time(2024, 4, 1, 9, 0, 0), 0, "apr");
        Seams().tracks[4] = Track(Time(2024, 2, 1, 8, 0, 0), Time(2024, 2, 1, 9, 0, 0), 0, "feb");
        // 0xEE is no index from 0 to 4, so a position that a test later reads as 3, 1 or 2 must
        // have been written by the sorted read itself.
        for (TrackRecord& r : Seams().tracks) r.position = 0xEE;   // whatever the engine keeps there
    }
    static std::vector<std::string> Names(const TrackRecord* records, int n) {
        std::vector<std::string> names;
        for (int i = 0; i < n; ++i) names.push_back(records[i].name);
        return names;
    }
};

TEST_F(TrackTest, SortedCopiesTheNewestN) {
    FakeFive();
    TrackRecord out[6];
    // The 0x5A fill marks untouched records: a flag that still reads 0x5A afterwards was not
    // written.
    memset(out, 0x5A, sizeof out);
    ASSERT_EQ(PIF_Track_GetSorted(out, 3, 0), 0);
    EXPECT_EQ(Names(out, 3), (std::vector<std::string>{"apr", "mar", "feb"}));
    EXPECT_EQ(out[0].position, 3);   // its place in the engine's answer
    EXPECT_EQ(out[1].position, 1);
    EXPECT_EQ(out[3].flag, 0x5A);    // nothing beyond n

    memset(out, 0x5A, sizeof out);
    // Nine are asked for although the array holds six. This fits only because the call stops at
    // the five tracks there are, and the sixth record stands guard behind them.
    ASSERT_EQ(PIF_Track_GetSorted(out, 9, 0), 0);
    EXPECT_EQ(Names(out, 5), (std::vector<std::string>{"apr", "mar", "feb", "jan", ""}));
    EXPECT_EQ(out[4].position, 2);
    EXPECT_EQ(out[5].flag, 0x5A);    // five at most

    memset(out, 0x5A, sizeof out);
    // A count of zero succeeds and writes nothing, whereas a negative count or a missing buffer is
    // answered with -1.
    ASSERT_EQ(PIF_Track_GetSorted(out, 0, 0), 0);
    EXPECT_EQ(out[0].flag, 0x5A);
    EXPECT_EQ(PIF_Track_GetSorted(out, -1, 0), -1);
    EXPECT_EQ(out[0].flag, 0x5A);
    EXPECT_EQ(PIF_Track_GetSorted(nullptr, 3, 0), -1);

    // Set last, since the planted result would make the earlier reads in this test fail too. The
    // failure must leave the caller's buffer alone.
    Seams().tracksResult = EDBS_ERR_FAIL;
    EXPECT_EQ(PIF_Track_GetSorted(out, 3, 0), -1);
    EXPECT_EQ(out[0].flag, 0x5A);
}

TEST_F(TrackTest, RecordedTracksReadBackNewestFirst) {
    // The minutes are out of order on purpose. Newest first is 30, 20, 10, which neither the order
    // of adding (10, 30, 20) nor its reverse (20, 30, 10) would give.
    const int minutes[] = {10, 30, 20};
    for (int m : minutes) {
        VKL_Fenrik_Time t = {2024, 7, 15, 1, 9, static_cast<uint8_t>(m), 0};
        VKL_Test_SetLocalTime(&t);
        TrackKey key;
        memset(&key, 0xCC, sizeof key);   // the copy zeroes nothing the key defines
        key.value0 = 1;
        key.value4 = 0xFF0030BD;
        // The name repeats the date and the minute, so 10 gives "202407150910" and the names alone
        // show the order of the tracks.
        snprintf(key.name, sizeof key.name, "%04d%02d%02d%02d%02d", 2024, 7, 15, 9, m);
        ASSERT_EQ(PIF_Track_Add(&key), 0);
        EXPECT_NE(PIF_Track_IsRecording(), 0);
        // The clock moves on by 30 seconds before the stop, so the track does not end in the
        // second it began.
        t.second = 30;
        VKL_Test_SetLocalTime(&t);
        ASSERT_EQ(PIF_Track_StopRecording(), 0);
        EXPECT_EQ(PIF_Track_IsRecording(), 0);
    }
    VKL_Test_UseRealClock();

    TrackRecord out[5];
    ASSERT_EQ(PIF_Track_GetSorted(out, 3, 0), 0);
    EXPECT_EQ(Names(out, 3), (std::vector<std::string>{"202407150930", "202407150920", "202407150910"}));
    EXPECT_EQ(out[0].value28, 1u);            // drawn
    EXPECT_EQ(out[0].value32, 0xFF0030BDu);   // in the first colour
    EXPECT_EQ(out[0].flag, 2);                // finished

    // A read carries its index in byte 1.
    TrackRecord one;
    ASSERT_EQ(PIF_Track_Get(2, &one), 0);
    EXPECT_EQ(one.position, 2);
    EXPECT_STREQ(one.name, "202407150910");   // index 0 is the newest recorded

    ASSERT_EQ(PIF_Track_Delete(0), 0);
    int32_t count = 0;
    // The 2 selects the track list. Three tracks less the one deleted leaves two.
    ASSERT_EQ(PIF_GetUserDataB(&count, 2), 0);
    EXPECT_EQ(count, 2);
    ASSERT_EQ(PIF_Track_DeleteAll(), 0);
    ASSERT_EQ(PIF_GetUserDataB(&count, 2), 0);
    EXPECT_EQ(count, 0);
}

// Clearing the track list (kind 2) keeps the track being recorded; an update rewrites
// only the display flag, the colour and the name.
TEST_F(TrackTest, ClearingKeepsTheRecordingTrackAndAnUpdateKeepsTheTimes) {
    TrackKey key;
    memset(&key, 0, sizeof key);
    key.value0 = 1;
    // Nothing stops a track between the adds, yet only "c" survives the clearing below: each add
    // takes the recording over from the track before it.
    for (const char* name : {"a", "b", "c"}) {
        snprintf(key.name, sizeof key.name, "%s", name);
        ASSERT_EQ(PIF_Track_Add(&key), 0);
    }
    TrackRecord before, after;
    // Read before the update, so that the start time and the flag can be compared with what the
    // track held and not with fixed values.
    ASSERT_EQ(PIF_Track_Get(1, &before), 0);
    key.value0 = 0;
    key.value4 = 0xFF00FF00;
    snprintf(key.name, sizeof key.name, "renamed");
    ASSERT_EQ(PIF_Track_Update(1, &key), 0);
    ASSERT_EQ(PIF_Track_Get(1, &after), 0);
    EXPECT_EQ(after.value28, 0u);
    EXPECT_EQ(after.value32, 0xFF00FF00u);
    EXPECT_STREQ(after.name, "renamed");
    EXPECT_EQ(memcmp(&after.startTime, &before.startTime, sizeof before.startTime), 0);
    EXPECT_EQ(after.flag, before.flag);

    ASSERT_EQ(PIF_GetUserDataA(0, 2), 0);
    int32_t count = 0;
    ASSERT_EQ(PIF_GetUserDataB(&count, 2), 0);
    ASSERT_EQ(count, 1);
    TrackRecord left;
    ASSERT_EQ(PIF_Track_Get(0, &left), 0);
    EXPECT_STREQ(left.name, "c");
    EXPECT_EQ(left.flag, 1);
    // With the recording ended nothing protects "c" any more, and the same clearing call now
    // empties the list.
    ASSERT_EQ(PIF_Track_StopRecording(), 0);
    ASSERT_EQ(PIF_GetUserDataA(0, 2), 0);
    ASSERT_EQ(PIF_GetUserDataB(&count, 2), 0);
    EXPECT_EQ(count, 0);
}

TEST_F(TrackTest, KeyCopyTakesTheTwoWordsAndTheName) {
    TrackKey key, copy;
    memset(&key, 0, sizeof key);
    key.value0 = 7;
    key.value4 = 9;
    memset(key.name, 'x', sizeof key.name);   // a full name, no terminator
    // The 0x77 fill differs from the bytes of the key, so a byte that the copy left out shows up
    // in the comparison of the whole structure.
    memset(&copy, 0x77, sizeof copy);
    UDP_CopyTrackKey(&copy, &key);
    EXPECT_EQ(memcmp(&copy, &key, sizeof key), 0);
}

}  // namespace
