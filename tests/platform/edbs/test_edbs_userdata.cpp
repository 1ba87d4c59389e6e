// User-data lists, the change notice, backup files, path confinement and durability.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

#include "tests/platform/edbs/EdbsTestCard.h"

using EdbsUserData = EdbsTestCard;

// Takes one list through its whole cycle. Each step relies on what the earlier ones left, so an
// inserted or reordered call shifts the indexes expected below.
TEST_F(EdbsUserData, ListOperationsRoundTrip) {
    // Starts at 9, so a call that returned 0 without writing its output would fail the next check.
    uint32_t n = 9;
    ASSERT_EQ(EDBS_UserData_GetCount(EDBS_LIST_ADDRBOOK, &n), 0);
    EXPECT_EQ(n, 0u);
    AddrBookEntry e;
    EXPECT_EQ(EDBS_UserData_Get(EDBS_LIST_ADDRBOOK, 0, &e), EDBS_NOT_STORED);
    AddrBookEntry a = Entry("a", 1, 2), b = Entry("b", 3, 4);
    EDBS_EntryId id;
    ASSERT_EQ(EDBS_UserData_Add(EDBS_LIST_ADDRBOOK, &a, &id), 0);
    ASSERT_EQ(EDBS_UserData_Add(EDBS_LIST_ADDRBOOK, &b, nullptr), 0);
    // The address book keeps the order of adding: a is index 0 and b is index 1. The history lists
    // below run the other way.
    ASSERT_EQ(EDBS_UserData_Get(EDBS_LIST_ADDRBOOK, 1, &e), 0);
    EXPECT_STREQ(e.name, "b");
    uint32_t found = 0, index = 9;
    AddrBookEntry probe = Entry("b", 3, 4);
    ASSERT_EQ(EDBS_UserData_Find(EDBS_LIST_ADDRBOOK, &probe, &found, &index), 0);
    EXPECT_EQ(found, 1u);
    EXPECT_EQ(index, 1u);
    // Name and y still match b, and x alone goes from 3 to 5. That is enough for a miss, which
    // Find reports through found while still returning 0.
    probe.x = 5;
    ASSERT_EQ(EDBS_UserData_Find(EDBS_LIST_ADDRBOOK, &probe, &found, &index), 0);
    EXPECT_EQ(found, 0u);
    AddrBookEntry c = Entry("c", 5, 6);
    ASSERT_EQ(EDBS_UserData_Update(EDBS_LIST_ADDRBOOK, 0, &c), 0);
    EXPECT_EQ(EDBS_UserData_Update(EDBS_LIST_ADDRBOOK, 5, &c), EDBS_NOT_STORED);
    // Index 0 was overwritten by c and index 1 is still b, so deleting index 1 must leave c alone
    // in the list.
    ASSERT_EQ(EDBS_UserData_Delete(EDBS_LIST_ADDRBOOK, 1), 0);
    ASSERT_EQ(EDBS_UserData_Get(EDBS_LIST_ADDRBOOK, 0, &e), 0);
    EXPECT_STREQ(e.name, "c");
    ASSERT_EQ(EDBS_UserData_DeleteAll(EDBS_LIST_ADDRBOOK), 0);
    ASSERT_EQ(EDBS_UserData_GetCount(EDBS_LIST_ADDRBOOK, &n), 0);
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(EDBS_UserData_Add(EDBS_LIST_COUNT, &a, nullptr), EDBS_ERR_PARAM);
}

// GetPage fills the smallest of count, capacity, the records left from first on, and 7. A start at
// the end of the list is a success with 0 records, not an error.
TEST_F(EdbsUserData, PageReadsClampToTheBuffer) {
    for (int i = 0; i < 9; ++i) {
        HistoryEntry h = History("h", i, i);
        ASSERT_EQ(EDBS_UserData_Add(EDBS_LIST_DEST_HIST, &h, nullptr), 0);
    }
    struct Case {
        uint32_t first, count, capacity, filled;
    };
    // With nine records stored, {0, 9, 9} stops at the page limit of 7, {0, 9, 3} at the capacity,
    // and {7, 7, 7} at the 9 - 7 = 2 records left.
    for (const Case& c : {Case{0, 9, 9, 7}, Case{0, 9, 3, 3}, Case{7, 7, 7, 2}, Case{9, 7, 7, 0}, Case{0, 0, 7, 0}}) {
        // One record more than allowed, as a guard against writing past the buffer.
        std::vector<HistoryEntry> page(c.filled + 1);
        // The pattern makes an untouched guard record recognisable: its 32-bit kind still reads
        // 0xABABABAB after the call. When nothing is filled, page[0] is itself the guard.
        memset(page.data(), 0xAB, sizeof(HistoryEntry) * page.size());
        uint32_t filled = 99;
        ASSERT_EQ(EDBS_UserData_GetPage(EDBS_LIST_DEST_HIST, c.first, c.count, c.capacity, &filled, page.data()), 0);
        EXPECT_EQ(filled, c.filled) << c.first << "," << c.count << "," << c.capacity;
        EXPECT_EQ(page[c.filled].kind, 0xABABABABu);
        if (c.filled) {
            // The values 0 to 8 were added in that order, so first = 0 must give 8 and first = 7
            // must give 1.
            EXPECT_EQ(page[0].values[0], static_cast<int32_t>(8 - c.first));   // newest first
        }
    }
}

// Two policies for a full list: a history list makes room by dropping its oldest record, while the
// track list refuses the new one.
TEST_F(EdbsUserData, FullListsDropOldestHistoryOrRefuse) {
    for (int i = 0; i < 52; ++i) {
        HistoryEntry h = History("h", i, 0);
        ASSERT_EQ(EDBS_UserData_Add(EDBS_LIST_START_HIST, &h, nullptr), 0);
    }
    uint32_t n = 0;
    ASSERT_EQ(EDBS_UserData_GetCount(EDBS_LIST_START_HIST, &n), 0);
    EXPECT_EQ(n, 50u);
    HistoryEntry last;
    ASSERT_EQ(EDBS_UserData_Get(EDBS_LIST_START_HIST, 49, &last), 0);
    // Of the values 0 to 51 the newest 50 remain, so 0 and 1 are gone and the last index, 49,
    // holds 2.
    EXPECT_EQ(last.values[0], 2);
    for (int i = 0; i < 5; ++i) {
        TrackKey key = {1, 0xFF0030BD, "t"};
        ASSERT_EQ(EDBS_Track_Add(&key), 0);
    }
    EXPECT_EQ(EDBS_Track_IsFull(), 1);
    EXPECT_EQ(EDBS_Track_IsRecording(), 1);
    TrackKey key = {1, 2, "more"};
    // The refused add leaves the recording running, which is why StopRecording still succeeds
    // afterwards.
    EXPECT_EQ(EDBS_Track_Add(&key), EDBS_ERR_FULL);
    ASSERT_EQ(EDBS_Track_StopRecording(), 0);
    EXPECT_EQ(EDBS_Track_IsRecording(), 0);
}

// The recording track takes the vehicle's positions: its length grows by the way between
// them, its rectangle holds them; a finished track takes none, and its positions stay.
TEST_F(EdbsUserData, TheRecordingTrackTakesPositionsAndMeasuresItsLength) {
    // Coordinates are degrees times 3600 times 2560. 116 degrees gives 1,069,056,000, which still
    // fits a signed 32-bit integer.
    const int32_t x = 116 * 3600 * 2560, y = 40 * 3600 * 2560;
    // The LL is needed: 1000 * 3600 * 2560 is 9,216,000,000, too large for 32 bits before the
    // division brings it down to 82,881.
    const int32_t km = static_cast<int32_t>(1000LL * 3600 * 2560 / 111195);   // about one kilometre of latitude
    EXPECT_EQ(EDBS_Track_AddPoint(x, y), EDBS_NOT_STORED);
    TrackKey key = {1, 0xFF0030BD, "t"};
    ASSERT_EQ(EDBS_Track_Add(&key), 0);
    ASSERT_EQ(EDBS_Track_AddPoint(x, y), 0);
    ASSERT_EQ(EDBS_Track_AddPoint(x, y + km), 0);
    ASSERT_EQ(EDBS_Track_AddPoint(x, y + 3 * km), 0);
    TrackRecord t;
    ASSERT_EQ(EDBS_UserData_Get(EDBS_LIST_TRACK, 0, &t), 0);
    // The legs are one and two kilometres, 3000 m together. The 15 m allowance covers rounding and
    // a slightly different earth model.
    EXPECT_NEAR(static_cast<double>(t.value24), 3000.0, 15.0);
    // values164 holds the low corner in [0] and [1]; [3] is the high y. The track runs straight
    // north, so x never changes.
    EXPECT_EQ(static_cast<int32_t>(t.values164[0]), x);
    EXPECT_EQ(static_cast<int32_t>(t.values164[1]), y);
    EXPECT_EQ(static_cast<int32_t>(t.values164[3]), y + 3 * km);
    ASSERT_EQ(EDBS_Track_StopRecording(), 0);
    EXPECT_EQ(EDBS_Track_AddPoint(x, y), EDBS_NOT_STORED);
    int32_t points[8] = {};
    uint32_t n = 0;
    // Room for 4 points means 8 integers, as each point is an x, y pair. The third point's y is
    // therefore points[5].
    ASSERT_EQ(EDBS_Track_GetPoints(0, points, 4, &n), 0);
    ASSERT_EQ(n, 3u);
    EXPECT_EQ(points[5], y + 3 * km);
    // A new recording starts at 0 m.
    ASSERT_EQ(EDBS_Track_Add(&key), 0);
    ASSERT_EQ(EDBS_Track_AddPoint(x + km, y), 0);
    // Index 0 now gives the new recording, ahead of the finished one. Its single point makes no
    // leg, and the way from the old track's last point must not count.
    ASSERT_EQ(EDBS_UserData_Get(EDBS_LIST_TRACK, 0, &t), 0);
    EXPECT_EQ(t.flag, 1);
    EXPECT_EQ(t.value24, 0u);
}

// These stores have fixed slots: Home holds one entry and refuses a second instead of replacing
// it, and quick points accept slot 3 but not 4.
TEST_F(EdbsUserData, SlotsForHomeQuickPointsAndSavedPlace) {
    AddrBookEntry home = Entry("home", 1, 1), e;
    uint32_t flag = 9;
    ASSERT_EQ(EDBS_Home_Has(&flag), 0);
    EXPECT_EQ(flag, 0u);
    EXPECT_EQ(EDBS_Home_Get(&e), EDBS_NOT_STORED);
    ASSERT_EQ(EDBS_Home_Add(&home), 0);
    EXPECT_EQ(EDBS_Home_Add(&home), EDBS_ERR_FULL);
    ASSERT_EQ(EDBS_QuickPoint_Set(3, &home), 0);
    EXPECT_EQ(EDBS_QuickPoint_Set(4, &home), EDBS_ERR_PARAM);
    // Update only changes a filled slot. Only slot 3 has been set, so slot 1 is refused; the count
    // below is of filled slots, not the highest number.
    EXPECT_EQ(EDBS_QuickPoint_Update(1, &home), EDBS_NOT_STORED);
    uint32_t n = 0;
    ASSERT_EQ(EDBS_QuickPoint_GetCount(&n), 0);
    EXPECT_EQ(n, 1u);
    ASSERT_EQ(EDBS_SavedPlace_Store(&home), 0);
    ASSERT_EQ(EDBS_SavedPlace_Update(42), 0);
    ASSERT_EQ(EDBS_SavedPlace_Get(&e), 0);
    EXPECT_EQ(e.value16, 42u);
    ASSERT_EQ(EDBS_SavedPlace_Clear(), 0);
    ASSERT_EQ(EDBS_SavedPlace_Exists(&flag), 0);
    EXPECT_EQ(flag, 0u);
}

// ---- change notice ----------------------------------------------------------------------

struct Notices {
    // Guards the fields below, which the notice thread writes in OnChanged while the test thread
    // waits on cv and reads them.
    std::mutex m;
    std::condition_variable cv;
    int calls = 0;
    uint32_t countSeen = 0;
    std::thread::id thread;
};

// Records what a notice saw. The count is fetched before the lock is taken, so the mutex is not
// held during a call into the database.
static int32_t OnChanged(void* data) {
    Notices* n = static_cast<Notices*>(data);
    uint32_t count = 0;
    EDBS_UserData_GetCount(EDBS_LIST_ADDRBOOK, &count);   // the callback may call back in
    std::lock_guard<std::mutex> lock(n->m);
    ++n->calls;
    n->countSeen = count;
    n->thread = std::this_thread::get_id();
    n->cv.notify_all();
    return 0;
}

TEST_F(EdbsUserData, ChangeCallbackRunsOnItsOwnThreadAndMayCallBack) {
    // Lives on this test's stack while the notice thread holds a pointer to it, so the callback
    // must be unregistered and the thread joined before the test returns.
    Notices notices;
    ASSERT_EQ(EDBS_RegisterChangeCallback(OnChanged, &notices), 0);
    for (uint32_t expected = 1; expected <= 3; ++expected) {
        AddrBookEntry e = Entry("n", static_cast<int32_t>(expected), 0);
        ASSERT_EQ(EDBS_UserData_Add(EDBS_LIST_ADDRBOOK, &e, nullptr), 0);
        std::unique_lock<std::mutex> lock(notices.m);
        // Waiting on the count seen also works when the notice arrived before the wait began. Each
        // round finishes before the next add; otherwise the count could jump from 1 to 3 and the
        // wait for 2 would time out.
        ASSERT_TRUE(notices.cv.wait_for(lock, std::chrono::seconds(10),
                                        [&] { return notices.countSeen == expected; }));
        EXPECT_NE(notices.thread, std::this_thread::get_id());
    }
    // A failed change gives no notice.
    int before;
    {
        std::lock_guard<std::mutex> lock(notices.m);
        before = notices.calls;
    }
    EXPECT_NE(EDBS_UserData_Delete(EDBS_LIST_ADDRBOOK, 10), 0);
    ASSERT_EQ(EDBS_UnregisterChangeCallback(OnChanged, &notices), 0);
    EDBS_Stop();   // joins the notice thread: no call can still be on its way
    // Read without the lock, which is sound only because EDBS_Stop has joined the writing thread.
    EXPECT_EQ(notices.calls, before);
    ASSERT_EQ(EDBS_StartService(), 0);
}

// ---- backup files -----------------------------------------------------------------------

TEST_F(EdbsUserData, BackupExportImportRoundTripsAndMerges) {
    for (int i = 0; i < 3; ++i) {
        EEyeEntry cam;
        // Clears the fields the test doesn't set, so the entries differ only in x and y.
        memset(&cam, 0, sizeof cam);
        cam.x = i;
        cam.y = i * 2;
        ASSERT_EQ(EDBS_UserData_Add(EDBS_LIST_EEYE, &cam, nullptr), 0);
    }
    std::string path = CardFile("Eeye.tn");
    ASSERT_EQ(EDBS_UserData_Export(EDBS_LIST_EEYE, path.c_str()), 0);
    ASSERT_EQ(EDBS_UserData_Delete(EDBS_LIST_EEYE, 0), 0);
    // Two entries remain and the file brings three. Plain appending would give five; merging gives
    // back only the deleted one.
    ASSERT_EQ(EDBS_UserData_Import(EDBS_LIST_EEYE, path.c_str()), 0);
    uint32_t n = 0;
    ASSERT_EQ(EDBS_UserData_GetCount(EDBS_LIST_EEYE, &n), 0);
    EXPECT_EQ(n, 3u);   // merged: the two still stored are not doubled

    AddrBookEntry q = Entry("q", 7, 7);
    ASSERT_EQ(EDBS_QuickPoint_Set(2, &q), 0);
    std::string qp = CardFile("QuickPoint.tn");
    ASSERT_EQ(EDBS_QuickPoint_Export(qp.c_str()), 0);
    ASSERT_EQ(EDBS_QuickPoint_DeleteAll(), 0);
    ASSERT_EQ(EDBS_QuickPoint_Import(qp.c_str()), 0);
    AddrBookEntry back;
    // The entry comes back in slot 2, so the backup must carry the slot number as well as the
    // entry.
    ASSERT_EQ(EDBS_QuickPoint_Get(2, &back), 0);
    EXPECT_STREQ(back.name, "q");
}

struct BadFile {
    // Becomes the suffix of the test's name, so it must be unique and hold only letters, digits
    // and underscores.
    const char* name;
    // Edits the bytes of a valid export in place. A plain function pointer suffices because the
    // lambdas below capture nothing.
    void (*damage)(std::string& data);
};

class EdbsBadBackup : public EdbsTestCard, public ::testing::WithParamInterface<BadFile> {};

// Exports four entries, swaps the stored list for one different entry, then imports the damaged
// file. An import that cleared the list first, or took over the readable records, would change the
// count of 1 or the name.
TEST_P(EdbsBadBackup, IsRefusedWholeAndNothingChanges) {
    for (int i = 0; i < 4; ++i) {
        AddrBookEntry e = Entry("keep", i, i);
        ASSERT_EQ(EDBS_UserData_Add(EDBS_LIST_ADDRBOOK, &e, nullptr), 0);
    }
    std::string path = CardFile("AddrBook.tn");
    ASSERT_EQ(EDBS_UserData_Export(EDBS_LIST_ADDRBOOK, path.c_str()), 0);
    ASSERT_EQ(EDBS_UserData_DeleteAll(EDBS_LIST_ADDRBOOK), 0);
    AddrBookEntry other = Entry("other", 9, 9);
    ASSERT_EQ(EDBS_UserData_Add(EDBS_LIST_ADDRBOOK, &other, nullptr), 0);
    std::string data = ReadAll(path);
    GetParam().damage(data);
    WriteAll(path, data);

    EXPECT_EQ(EDBS_UserData_Import(EDBS_LIST_ADDRBOOK, path.c_str()), EDBS_ERR_FILE);
    uint32_t n = 0;
    ASSERT_EQ(EDBS_UserData_GetCount(EDBS_LIST_ADDRBOOK, &n), 0);
    EXPECT_EQ(n, 1u);
    AddrBookEntry e;
    ASSERT_EQ(EDBS_UserData_Get(EDBS_LIST_ADDRBOOK, 0, &e), 0);
    EXPECT_STREQ(e.name, "other");
}

// Each case damages one aspect: length, a single bit in the middle, the first 8 bytes, or the list
// id at byte 12. The truncation needs an export longer than 100 bytes, as the size is unsigned.
INSTANTIATE_TEST_SUITE_P(
    Cases, EdbsBadBackup,
    ::testing::Values(BadFile{"truncated", [](std::string& d) { d.resize(d.size() - 100); }},
                      BadFile{"header_only", [](std::string& d) { d.resize(32); }},
                      BadFile{"bit_flipped", [](std::string& d) { d[d.size() / 2] ^= 0x04; }},
                      BadFile{"foreign", [](std::string& d) { d.replace(0, 8, "FOREIGN!"); }},
                      BadFile{"other_kind", [](std::string& d) { d[12] = EDBS_LIST_EEYE; }},
                      BadFile{"empty", [](std::string& d) { d.clear(); }}),
    [](const ::testing::TestParamInfo<BadFile>& info) { return info.param.name; });

TEST_F(EdbsUserData, PathsOffTheCardAreRefused) {
    std::string outside = root_ + "/outside";
    std::filesystem::create_directories(outside);
    AddrBookEntry e = Entry("a", 1, 1);
    ASSERT_EQ(EDBS_UserData_Add(EDBS_LIST_ADDRBOOK, &e, nullptr), 0);
    ASSERT_EQ(EDBS_UserData_Export(EDBS_LIST_ADDRBOOK, CardFile("AddrBook.tn").c_str()), 0);
    // The copy outside is a valid backup, so a refused import can only be due to where the file
    // lies.
    std::filesystem::copy_file(CardFile("AddrBook.tn"), outside + "/AddrBook.tn");
    std::filesystem::create_directory_symlink(outside, card_ + "/linkdir");
    std::filesystem::create_symlink(outside + "/AddrBook.tn", card_ + "/link.tn");

    // Covers a direct path, a climb through "..", a linked directory, a linked file and a path
    // without a directory. The links lie on the card, so comparing the path's text alone would let
    // them through.
    for (const std::string& path :
         {outside + "/AddrBook.tn", card_ + "/../outside/AddrBook.tn", card_ + "/linkdir/AddrBook.tn",
          card_ + "/link.tn", std::string("AddrBook.tn"), std::string("")}) {
        EXPECT_EQ(EDBS_UserData_Import(EDBS_LIST_ADDRBOOK, path.c_str()), EDBS_ERR_FILE) << path;
        EXPECT_NE(EDBS_UserData_Export(EDBS_LIST_ADDRBOOK, path.c_str()), 0) << path;
    }
    EXPECT_EQ(ReadAll(outside + "/AddrBook.tn"), ReadAll(CardFile("AddrBook.tn")));   // not overwritten
    // Device-style separators are accepted on the card.
    EXPECT_EQ(EDBS_UserData_Export(EDBS_LIST_ADDRBOOK, (card_ + "\\AddrBook2.tn").c_str()), 0);
    std::filesystem::create_directories(card_ + "/sub");
    EXPECT_EQ(EDBS_UserData_Export(EDBS_LIST_ADDRBOOK, (card_ + "/sub/AddrBook.tn").c_str()), 0);
}

// ---- durability -----------------------------------------------------------------------------

// A child writes as fast as it can and reports each acknowledged write; it is killed in the
// middle. Every acknowledged write must be there after reopening.
TEST_F(EdbsUserData, KilledWriterLosesNoAcknowledgedWrite) {
    // The service must be stopped before the fork: a child gets only the forking thread, so the
    // notice thread would be missing there, and an open database would be shared by both
    // processes.
    ASSERT_EQ(EDBS_Stop(), 0);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(fds[0]);
        // _exit ends the child without running the parent's test framework or exit handlers. The
        // codes 2, 3 and 4 tell which step failed.
        if (EDBS_StartService() != 0) _exit(2);
        for (int32_t i = 0;; ++i) {
            AddrBookEntry e = Entry("w", i, 0);
            int rc = EDBS_UserData_Add(EDBS_LIST_ADDRBOOK, &e, nullptr);
            // A full list is no failure here. The child idles until it is killed, so the parent
            // still sees an end by signal.
            if (rc == EDBS_ERR_FULL)
                for (;;) pause();
            // Both writes must have returned before i goes into the pipe, so each number the
            // parent reads vouches for an entry and a volume.
            if (rc != 0 || EDBS_SetVolume(i) != 0) _exit(3);
            if (write(fds[1], &i, sizeof i) != sizeof i) _exit(4);
        }
    }
    // Without this the parent would itself hold a write end open, and the second read loop would
    // never reach end of file.
    close(fds[1]);
    std::vector<int32_t> acked;
    int32_t v;
    while (acked.size() < 40 && read(fds[0], &v, sizeof v) == sizeof v) acked.push_back(v);
    // Numbers already in the pipe outlive the child and count as acknowledged, so the loop below
    // drains them after the kill.
    kill(child, SIGKILL);
    while (read(fds[0], &v, sizeof v) == sizeof v) acked.push_back(v);
    close(fds[0]);
    int status = 0;
    // Waits until the child is really gone before the parent opens the same database.
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "child ended by itself: " << WEXITSTATUS(status);
    ASSERT_GE(acked.size(), 40u);

    ASSERT_EQ(EDBS_StartService(), 0);
    std::set<int32_t> stored;
    uint32_t n = 0;
    ASSERT_EQ(EDBS_UserData_GetCount(EDBS_LIST_ADDRBOOK, &n), 0);
    for (uint32_t i = 0; i < n; ++i) {
        AddrBookEntry e;
        ASSERT_EQ(EDBS_UserData_Get(EDBS_LIST_ADDRBOOK, i, &e), 0);
        stored.insert(e.x);
    }
    // Checked in one direction only: the kill may fall between a write and its report, so the
    // store may hold more than was acknowledged.
    for (int32_t i : acked) EXPECT_TRUE(stored.count(i)) << "acknowledged write " << i << " lost";
    int32_t volume = -1;
    ASSERT_EQ(EDBS_GetVolume(&volume), 0);
    // For the same reason the volume may be ahead of the last reported number, but never behind
    // it.
    EXPECT_GE(volume, acked.back());
}
