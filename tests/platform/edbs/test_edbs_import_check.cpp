// Backup files against damage: records of a well-formed file are still checked one by one as
// they are merged (the file comes from a removable card), and a killed restore or backup
// leaves the lists and the file whole.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "tests/platform/edbs/EdbsTestCard.h"

namespace {

uint32_t Crc32(uint32_t crc, const void* data, size_t size) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    crc = ~crc;
    for (size_t i = 0; i < size; ++i) {
        crc ^= p[i];
        for (int k = 0; k < 8; ++k) crc = (crc & 1) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
    }
    return ~crc;
}

// The file's checksum made right again after an edit of its records.
void Reseal(std::string& data) {
    std::memset(&data[24], 0, 4);
    const uint32_t crc = Crc32(Crc32(0, data.data(), 32), data.data() + 32, data.size() - 32);
    std::memcpy(&data[24], &crc, 4);
}

}  // namespace

using EdbsImportCheck = EdbsTestCard;

TEST_F(EdbsImportCheck, DamagedRecordsAreLeftOutAndTheOthersMerged) {
    for (int i = 0; i < 4; ++i) {
        AddrBookEntry e = Entry("ok", 1000 + i, 2000 + i);
        ASSERT_EQ(EDBS_UserData_Add(EDBS_LIST_ADDRBOOK, &e, nullptr), 0);
    }
    const std::string path = CardFile("AddrBook.tn");
    ASSERT_EQ(EDBS_UserData_Export(EDBS_LIST_ADDRBOOK, path.c_str()), 0);
    ASSERT_EQ(EDBS_UserData_DeleteAll(EDBS_LIST_ADDRBOOK), 0);
    std::string data = ReadAll(path);
    const size_t record = sizeof(AddrBookEntry);
    // Record 1: a name without its end; record 2: a position off the earth.
    std::memset(&data[32 + record + offsetof(AddrBookEntry, name)], 'A', 128);
    const int32_t far = 0x7FFFFFFF;
    std::memcpy(&data[32 + 2 * record + offsetof(AddrBookEntry, y)], &far, 4);
    Reseal(data);
    WriteAll(path, data);

    ASSERT_EQ(EDBS_UserData_Import(EDBS_LIST_ADDRBOOK, path.c_str()), 0);
    uint32_t n = 0;
    ASSERT_EQ(EDBS_UserData_GetCount(EDBS_LIST_ADDRBOOK, &n), 0);
    ASSERT_EQ(n, 2u);
    AddrBookEntry e;
    ASSERT_EQ(EDBS_UserData_Get(EDBS_LIST_ADDRBOOK, 0, &e), 0);
    EXPECT_EQ(e.x, 1000);
    ASSERT_EQ(EDBS_UserData_Get(EDBS_LIST_ADDRBOOK, 1, &e), 0);
    EXPECT_EQ(e.x, 1003);
}

TEST_F(EdbsImportCheck, AQuickPointFileWithADamagedRecordIsRefusedWhole) {
    AddrBookEntry q = Entry("q", 7, 7);
    ASSERT_EQ(EDBS_QuickPoint_Set(1, &q), 0);
    ASSERT_EQ(EDBS_QuickPoint_Set(2, &q), 0);
    const std::string path = CardFile("QuickPoint.tn");
    ASSERT_EQ(EDBS_QuickPoint_Export(path.c_str()), 0);
    ASSERT_EQ(EDBS_QuickPoint_DeleteAll(), 0);
    std::string data = ReadAll(path);
    std::memset(&data[32 + sizeof(AddrBookEntry) + offsetof(AddrBookEntry, phone)], '9', 20);
    Reseal(data);
    WriteAll(path, data);
    EXPECT_EQ(EDBS_QuickPoint_Import(path.c_str()), EDBS_ERR_FILE);
    uint32_t n = 9;
    ASSERT_EQ(EDBS_QuickPoint_GetCount(&n), 0);
    EXPECT_EQ(n, 0u);
}

// A child restores and clears, or backs up, as fast as it can and is killed in the middle:
// the list is then as it was before a restore or as it is after it, never in between, and
// the backup file is an old or a new one, whole.
TEST_F(EdbsImportCheck, AKilledRestoreOrBackupLeavesListsAndFilesWhole) {
    for (int i = 0; i < 150; ++i) {
        AddrBookEntry e = Entry("r", 5000 + i, 7000 + i);
        ASSERT_EQ(EDBS_UserData_Add(EDBS_LIST_ADDRBOOK, &e, nullptr), 0);
    }
    const std::string path = CardFile("AddrBook.tn");
    ASSERT_EQ(EDBS_UserData_Export(EDBS_LIST_ADDRBOOK, path.c_str()), 0);
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        const bool restore = round % 2 == 0;
        ASSERT_EQ(EDBS_Stop(), 0);
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            if (EDBS_StartService() != 0) _exit(2);
            for (int32_t i = 0;; ++i) {
                const int rc = restore ? (EDBS_UserData_DeleteAll(EDBS_LIST_ADDRBOOK) == 0
                                              ? EDBS_UserData_Import(EDBS_LIST_ADDRBOOK, path.c_str())
                                              : -1)
                                       : EDBS_UserData_Export(EDBS_LIST_ADDRBOOK, path.c_str());
                if (rc != 0) _exit(3);
                if (write(fds[1], &i, sizeof i) != sizeof i) _exit(4);
            }
        }
        close(fds[1]);
        int32_t v = 0;
        for (int k = 0; k < 2 + round; ++k) ASSERT_EQ(read(fds[0], &v, sizeof v), static_cast<ssize_t>(sizeof v));
        // Into the middle of the next run, at a different point each round.
        std::this_thread::sleep_for(std::chrono::microseconds(300 + 700 * round));
        kill(child, SIGKILL);
        close(fds[0]);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "child ended by itself: " << WEXITSTATUS(status);
        ASSERT_EQ(EDBS_StartService(), 0);
        uint32_t n = 0;
        ASSERT_EQ(EDBS_UserData_GetCount(EDBS_LIST_ADDRBOOK, &n), 0);
        EXPECT_TRUE(n == 0 || n == 150) << n;
        // The file reads back whole into an empty list.
        ASSERT_EQ(EDBS_UserData_DeleteAll(EDBS_LIST_ADDRBOOK), 0);
        ASSERT_EQ(EDBS_UserData_Import(EDBS_LIST_ADDRBOOK, path.c_str()), 0);
        ASSERT_EQ(EDBS_UserData_GetCount(EDBS_LIST_ADDRBOOK, &n), 0);
        EXPECT_EQ(n, 150u);
    }
}

// ---- Restores of several kinds ----------------------------------------------------------------

namespace {

// Where a restore is killed: a named point, reached `after` times before.
struct Cut {
    const char* point;
    int after;
};
Cut g_cut = {nullptr, 0};
int g_cutPipe = -1;

// In the child: at the chosen point it says so and waits to be killed.
void StopAtCut(const char* point) {
    if (!g_cut.point || std::strcmp(point, g_cut.point) != 0 || g_cut.after-- > 0) return;
    const char c = 'k';
    if (write(g_cutPipe, &c, 1) != 1) _exit(5);
    for (;;) pause();
}

}  // namespace

class EdbsRestore : public EdbsTestCard {
protected:
    // The lists and quick points a restore touches, and their backup files.
    static constexpr int32_t kLists[] = {EDBS_LIST_ADDRBOOK, EDBS_LIST_DEST_HIST, EDBS_LIST_EEYE};
    void SetUp() override {
        EdbsTestCard::SetUp();
        if (HasFatalFailure()) return;
        // The backup: 8 places, 6 destinations, 5 cameras, 2 quick points.
        for (int i = 0; i < 8; ++i) {
            AddrBookEntry e = Entry("backup", 1000 + i, 2000);
            ASSERT_EQ(EDBS_UserData_Add(EDBS_LIST_ADDRBOOK, &e, nullptr), 0);
        }
        for (int i = 0; i < 6; ++i) {
            HistoryEntry h = History("backup", 3000 + i, 4000);
            ASSERT_EQ(EDBS_UserData_Add(EDBS_LIST_DEST_HIST, &h, nullptr), 0);
        }
        for (int i = 0; i < 5; ++i) {
            EEyeEntry c;
            std::memset(&c, 0, sizeof c);
            c.x = 5000 + i;
            c.y = 6000;
            ASSERT_EQ(EDBS_UserData_Add(EDBS_LIST_EEYE, &c, nullptr), 0);
        }
        AddrBookEntry q = Entry("quick", 7, 7);
        ASSERT_EQ(EDBS_QuickPoint_Set(0, &q), 0);
        ASSERT_EQ(EDBS_QuickPoint_Set(3, &q), 0);
        ASSERT_EQ(EDBS_UserData_Export(EDBS_LIST_ADDRBOOK, CardFile("AddrBook.tn").c_str()), 0);
        ASSERT_EQ(EDBS_UserData_Export(EDBS_LIST_DEST_HIST, CardFile("DestHist.tn").c_str()), 0);
        ASSERT_EQ(EDBS_UserData_Export(EDBS_LIST_EEYE, CardFile("Eeye.tn").c_str()), 0);
        ASSERT_EQ(EDBS_QuickPoint_Export(CardFile("QuickPoint.tn").c_str()), 0);
        ASSERT_NO_FATAL_FAILURE(Before());
    }
    // What the card holds before the restore: one entry of each list, no quick point.
    void Before() {
        for (int32_t list : kLists) ASSERT_EQ(EDBS_UserData_DeleteAll(list), 0);
        ASSERT_EQ(EDBS_QuickPoint_DeleteAll(), 0);
        AddrBookEntry e = Entry("before", 1, 1);
        ASSERT_EQ(EDBS_UserData_Add(EDBS_LIST_ADDRBOOK, &e, nullptr), 0);
        HistoryEntry h = History("before", 1, 1);
        ASSERT_EQ(EDBS_UserData_Add(EDBS_LIST_DEST_HIST, &h, nullptr), 0);
        EEyeEntry c;
        std::memset(&c, 0, sizeof c);
        c.x = c.y = 1;
        ASSERT_EQ(EDBS_UserData_Add(EDBS_LIST_EEYE, &c, nullptr), 0);
    }
    void TearDown() override {
        EDBS_Test_SetPointHook(nullptr);
        EdbsTestCard::TearDown();
    }
    std::vector<EDBS_RestoreFile> Files() {
        paths_ = {CardFile("AddrBook.tn"), CardFile("QuickPoint.tn"), CardFile("DestHist.tn"), CardFile("Eeye.tn")};
        return {{EDBS_LIST_ADDRBOOK, paths_[0].c_str(), -1, 0, 0},
                {EDBS_RESTORE_QUICKPOINTS, paths_[1].c_str(), -1, 0, 0},
                {EDBS_LIST_DEST_HIST, paths_[2].c_str(), -1, 0, 0},
                {EDBS_LIST_EEYE, paths_[3].c_str(), -1, 0, 0}};
    }
    // The counts of the four kinds: address book, quick points, destinations, cameras.
    std::vector<uint32_t> Counts() {
        std::vector<uint32_t> counts;
        for (int32_t list : {int32_t{EDBS_LIST_ADDRBOOK}, int32_t{-1}, int32_t{EDBS_LIST_DEST_HIST}, int32_t{EDBS_LIST_EEYE}}) {
            uint32_t n = 99;
            EXPECT_EQ(list < 0 ? EDBS_QuickPoint_GetCount(&n) : EDBS_UserData_GetCount(list, &n), 0);
            counts.push_back(n);
        }
        return counts;
    }
    const std::vector<uint32_t> kBefore = {1, 0, 1, 1}, kAfter = {9, 2, 7, 6};
    // "ok" when the database file passes its integrity check.
    std::string Integrity() {
        sqlite3* db = nullptr;
        std::string answer = "cannot open";
        if (sqlite3_open_v2(DbPath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK &&
                sqlite3_step(st) == SQLITE_ROW)
                answer = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            sqlite3_finalize(st);
        }
        sqlite3_close(db);
        return answer;
    }
    // A child restores the four files and is killed at `cut`, or at a moment `delay` after it
    // began when cut has no point; false when it ended before the kill.
    bool KilledRestore(Cut cut, std::chrono::microseconds delay) {
        EXPECT_EQ(EDBS_Stop(), 0);
        int fds[2];
        EXPECT_EQ(pipe(fds), 0);
        const pid_t child = fork();
        if (child == 0) {
            close(fds[0]);
            g_cut = cut;
            g_cutPipe = fds[1];
            EDBS_Test_SetPointHook(StopAtCut);
            if (EDBS_StartService() != 0) _exit(2);
            const char c = 's';
            if (write(fds[1], &c, 1) != 1) _exit(4);
            std::vector<EDBS_RestoreFile> files = Files();
            _exit(EDBS_UserData_Restore(files.data(), static_cast<uint32_t>(files.size())) == 0 ? 0 : 3);
        }
        close(fds[1]);
        char c = 0;
        EXPECT_EQ(read(fds[0], &c, 1), 1);   // started
        if (cut.point) {
            EXPECT_EQ(read(fds[0], &c, 1), 1);   // at the point
        } else {
            std::this_thread::sleep_for(delay);
        }
        kill(child, SIGKILL);
        close(fds[0]);
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_EQ(EDBS_StartService(), 0);
        return WIFSIGNALED(status);
    }
    std::vector<std::string> paths_;
};

TEST_F(EdbsRestore, SeveralKindsAreRestoredTogetherWithWhatEachTookAndLeftOut) {
    std::vector<EDBS_RestoreFile> files = Files();
    // A damaged file is refused whole; the others are restored.
    std::string data = ReadAll(CardFile("Eeye.tn"));
    data[40] ^= 1;
    WriteAll(CardFile("Eeye.tn"), data);
    ASSERT_EQ(EDBS_UserData_Restore(files.data(), static_cast<uint32_t>(files.size())), 0);
    const struct {
        int result;
        uint32_t taken, leftOut;
    } expected[] = {{EDBS_OK, 8, 0}, {EDBS_OK, 2, 0}, {EDBS_OK, 6, 0}, {EDBS_ERR_FILE, 0, 0}};
    for (size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(files[i].result, expected[i].result);
        EXPECT_EQ(files[i].taken, expected[i].taken);
        EXPECT_EQ(files[i].leftOut, expected[i].leftOut);
    }
    EXPECT_EQ(Counts(), (std::vector<uint32_t>{9, 2, 7, 1}));
    // Again: everything is stored already; nothing is taken and nothing left out.
    files = Files();
    ASSERT_EQ(EDBS_UserData_Restore(files.data(), 1), 0);
    EXPECT_EQ(files[0].taken, 0u);
    EXPECT_EQ(files[0].leftOut, 0u);
    // An address book of 199: one is taken, the other seven are counted as left out.
    ASSERT_EQ(EDBS_UserData_DeleteAll(EDBS_LIST_ADDRBOOK), 0);
    for (int i = 0; i < 199; ++i) {
        AddrBookEntry e = Entry("mine", 10 + i, 10);
        ASSERT_EQ(EDBS_UserData_Add(EDBS_LIST_ADDRBOOK, &e, nullptr), 0);
    }
    ASSERT_EQ(EDBS_UserData_Restore(files.data(), 1), 0);
    EXPECT_EQ(files[0].taken, 1u);
    EXPECT_EQ(files[0].leftOut, 7u);
    EXPECT_EQ(Counts()[0], 200u);
}

// Killed between two kinds or just before its commit, the restore has changed nothing; let
// through, it has restored every kind.
TEST_F(EdbsRestore, AKilledRestoreLeavesEveryKindAsItWas) {
    const Cut cuts[] = {{"restore:between-kinds", 0}, {"restore:between-kinds", 2}, {"restore:before-commit", 0}};
    for (const Cut& cut : cuts) {
        SCOPED_TRACE(std::string(cut.point) + " " + std::to_string(cut.after));
        ASSERT_TRUE(KilledRestore(cut, {}));
        EXPECT_EQ(Integrity(), "ok");
        EXPECT_EQ(Counts(), kBefore);
    }
    std::vector<EDBS_RestoreFile> files = Files();
    ASSERT_EQ(EDBS_UserData_Restore(files.data(), static_cast<uint32_t>(files.size())), 0);
    EXPECT_EQ(Counts(), kAfter);
}

// Kills at moments spread over the restore's run (NAVI_RESTORE_KILLS of them, 20 unless
// set): each time the database is whole and the data all as before or all restored.
TEST_F(EdbsRestore, KillsAtAnyMomentLeaveTheDataAllBeforeOrAllAfter) {
    const char* env = std::getenv("NAVI_RESTORE_KILLS");
    const int kills = env ? std::atoi(env) : 20;
    // How long a restore runs here, to spread the kills over it and a little beyond.
    const auto start = std::chrono::steady_clock::now();
    {
        std::vector<EDBS_RestoreFile> files = Files();
        ASSERT_EQ(EDBS_UserData_Restore(files.data(), static_cast<uint32_t>(files.size())), 0);
    }
    const auto took = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
    int before = 0, after = 0, killed = 0;
    for (int k = 0; k < kills; ++k) {
        SCOPED_TRACE(k);
        ASSERT_NO_FATAL_FAILURE(Before());
        killed += KilledRestore({nullptr, 0}, took * (k % 13) / 10) ? 1 : 0;
        ASSERT_EQ(Integrity(), "ok");
        const std::vector<uint32_t> counts = Counts();
        ASSERT_TRUE(counts == kBefore || counts == kAfter)
            << counts[0] << " " << counts[1] << " " << counts[2] << " " << counts[3];
        (counts == kBefore ? before : after)++;
    }
    std::printf("restores: %d, killed: %d, data as before: %d, restored: %d (a restore takes %lld us)\n", kills, killed,
                before, after, static_cast<long long>(took.count()));
}
