// Backup files against damage: records of a well-formed file are still checked one by one as
// they are merged (the file comes from a removable card), and a killed restore or backup
// leaves the lists and the file whole.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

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
