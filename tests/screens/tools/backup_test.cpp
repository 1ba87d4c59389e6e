// One-key backup and restore with a temporary card, in both skins.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "Cell/Base/CellFW.h"
#include "Cell/Base/MessagePart.h"
#include "Cell/Base/MessagePartStore.h"
#include "Cell/Tools/Cell_OneKeyBackup.h"
#include "Form/Components/Button.h"
#include "Source/Proxy/UserData.h"
#include "platform/edbs/EDBS.h"
#include "platform/vkl/VKL.h"
#include "tests/screens/navi/NaviScreens.h"

namespace {

constexpr uint32_t kExport = 0x7a000003, kImport = 0x7a000002;
constexpr uint32_t kAddrBook = 0x7a000004, kQuick = 0x7a000005, kHistories = 0x7a000006, kCameras = 0x7a000007;
const char* const kFiles[] = {"AddrBook.tn",  "DestHist.tn", "StartHist.tn", "CourseHist.tn",
                              "LocusHist.tn", "QuickPoint.tn", "Eeye.tn"};

AddrBookEntry Place(int n) {
    AddrBookEntry e;
    std::memset(&e, 0, sizeof e);
    e.kind = 1;
    e.x = 300000000 + n * 1000;
    e.y = 100000000 + n * 1000;
    std::snprintf(e.name, sizeof e.name, "Place %d", n);
    return e;
}

HistoryEntry Visit(int n) {
    HistoryEntry e;
    std::memset(&e, 0, sizeof e);
    e.values[0] = 300000000 + n * 777;
    e.values[1] = 100000000 + n * 777;
    std::snprintf(e.name, sizeof e.name, "Visit %d", n);
    return e;
}

uint32_t Count(int32_t list) {
    uint32_t n = 0;
    EXPECT_EQ(EDBS_UserData_GetCount(list, &n), EDBS_OK);
    return n;
}

}  // namespace

class Backup : public NaviScreens {
protected:
    void SetUp() override {
        NaviScreens::SetUp();
        StandIns({2});
    }
    void TearDown() override {
        VKL_Test_SetStoragePresent(-1);
        NaviScreens::TearDown();
    }
    std::string CardFile(const char* name) const { return Card() + "/" + name; }
    bool Exists(const std::string& path) const {
        struct stat sb;
        return stat(path.c_str(), &sb) == 0;
    }
    // The text ids of the notice's parts, with the shown paths.
    std::vector<uint32_t> NoticeIds(std::vector<std::string>* paths = nullptr) {
        std::vector<uint32_t> ids;
        for (const MessagePart& part : MessagePartStore::Instance().Get(MSG_CHANNEL_NOTICE)) {
            if (part.textId) {
                ids.push_back(part.textId);
            } else if (paths && std::string(part.text.c_str()) != "\n") {
                paths->push_back(part.text.c_str());
            }
        }
        return ids;
    }
    bool Run(uint32_t button) {
        if (CellFW::GetMessageTextId(MSG_CHANNEL_NOTICE) != 0) Tick(1100);
        return Tap(button);
    }
    // The boxes under a notice are reached once it has closed by itself.
    void Choose(std::initializer_list<uint32_t> boxes) {
        if (CellFW::GetMessageTextId(MSG_CHANNEL_NOTICE) != 0) Tick(1100);
        for (uint32_t box : boxes) ASSERT_TRUE(Tap(box));
    }
    void Fill(int32_t list, int n) {
        for (int i = 0; i < n; ++i) {
            if (list == EDBS_LIST_ADDRBOOK) {
                AddrBookEntry e = Place(i);
                ASSERT_EQ(EDBS_UserData_Add(list, &e, nullptr), EDBS_OK);
            } else {
                HistoryEntry e = Visit(i);
                e.kind = list == EDBS_LIST_START_HIST ? 1 : 0;
                ASSERT_EQ(EDBS_UserData_Add(list, &e, nullptr), EDBS_OK);
            }
        }
    }
};

NAVI_BOTH_SKINS(Backup);

TEST_P(Backup, TheCheckBoxesToggleAndAreClearedEachTimeTheScreenIsShown) {
    ASSERT_TRUE(OpenCell(91));
    ASSERT_TRUE(FormShown(122));
    EXPECT_EQ(Text(0x7a00000a), Gbk(763));
    EXPECT_EQ(Text(kImport), Gbk(770));
    EXPECT_EQ(Text(kExport), Gbk(771));
    EXPECT_EQ(Text(0x7a000001), Gbk(768));
    for (uint32_t box = kAddrBook; box <= kCameras; ++box) EXPECT_EQ(static_cast<Button*>(Control(box))->GetIcon(), 129);
    Choose({kAddrBook, kHistories, kCameras, kCameras});
    auto* screen = static_cast<Cell_OneKeyBackup*>(Top());
    EXPECT_EQ(screen->GetSelection(), 5u);
    EXPECT_EQ(static_cast<Button*>(Control(kAddrBook))->GetIcon(), 128);
    EXPECT_EQ(static_cast<Button*>(Control(kQuick))->GetIcon(), 129);
    EXPECT_EQ(static_cast<Button*>(Control(kHistories))->GetIcon(), 128);
    EXPECT_EQ(static_cast<Button*>(Control(kCameras))->GetIcon(), 129);
    screen->Hide(0);
    screen->Show(0);
    EXPECT_EQ(screen->GetSelection(), 0u);
    for (uint32_t box = kAddrBook; box <= kCameras; ++box) EXPECT_EQ(static_cast<Button*>(Control(box))->GetIcon(), 129);
    // Nothing chosen: both buttons do nothing.
    ASSERT_TRUE(Run(kExport));
    ASSERT_TRUE(Run(kImport));
    EXPECT_EQ(CellFW::GetMessageTextId(MSG_CHANNEL_NOTICE), 0u);
    for (const char* name : kFiles) EXPECT_FALSE(Exists(CardFile(name))) << name;
}

TEST_P(Backup, AnExportOfEverythingWritesSevenFilesAndTellsEachInOrder) {
    Fill(EDBS_LIST_ADDRBOOK, 3);
    ASSERT_TRUE(OpenCell(91));
    Choose({kAddrBook, kQuick, kHistories, kCameras});
    ASSERT_TRUE(Run(kExport));
    std::vector<std::string> paths;
    EXPECT_EQ(NoticeIds(&paths), (std::vector<uint32_t>{288, 774, 299, 303, 307, 311, 778}));
    const std::vector<std::string> expected = {CardFile("AddrBook.tn"), CardFile("QuickPoint.tn"),
                                               CardFile("DestHist.tn"), CardFile("StartHist.tn"),
                                               CardFile("CourseHist.tn"), CardFile("LocusHist.tn"),
                                               CardFile("Eeye.tn")};
    EXPECT_EQ(paths, expected);
    for (const char* name : kFiles) EXPECT_TRUE(Exists(CardFile(name))) << name;
}

TEST_P(Backup, ARestoreBringsEveryEntryBack) {
    Fill(EDBS_LIST_ADDRBOOK, 12);
    Fill(EDBS_LIST_DEST_HIST, 4);
    ASSERT_TRUE(OpenCell(91));
    Choose({kAddrBook, kHistories});
    ASSERT_TRUE(Run(kExport));
    ASSERT_EQ(EDBS_UserData_DeleteAll(EDBS_LIST_ADDRBOOK), EDBS_OK);
    ASSERT_EQ(EDBS_UserData_DeleteAll(EDBS_LIST_DEST_HIST), EDBS_OK);
    ASSERT_TRUE(Run(kImport));
    // Empty start, route and track histories were written too, and come back empty.
    EXPECT_EQ(NoticeIds(), (std::vector<uint32_t>{286, 297, 301, 305, 309}));
    EXPECT_EQ(Count(EDBS_LIST_ADDRBOOK), 12u);
    EXPECT_EQ(Count(EDBS_LIST_DEST_HIST), 4u);
    for (int i = 0; i < 12; ++i) {
        AddrBookEntry e = Place(i);
        uint32_t found = 0;
        ASSERT_EQ(EDBS_UserData_Find(EDBS_LIST_ADDRBOOK, &e, &found, nullptr), EDBS_OK);
        EXPECT_EQ(found, 1u) << i;
    }
}

TEST_P(Backup, OnlyThePresentFilesAreImportedAndFullListsAreLeftAlone) {
    Fill(EDBS_LIST_START_HIST, 2);
    ASSERT_TRUE(OpenCell(91));
    Choose({kHistories});
    ASSERT_TRUE(Run(kExport));
    for (const char* name : {"DestHist.tn", "CourseHist.tn", "LocusHist.tn"}) ASSERT_EQ(unlink(CardFile(name).c_str()), 0);
    ASSERT_TRUE(Run(kImport));
    EXPECT_EQ(NoticeIds(), (std::vector<uint32_t>{301}));

    // A full address book is not touched, whatever the file holds.
    Fill(EDBS_LIST_ADDRBOOK, 5);
    Choose({kHistories, kAddrBook});
    ASSERT_TRUE(Run(kExport));
    ASSERT_EQ(EDBS_UserData_DeleteAll(EDBS_LIST_ADDRBOOK), EDBS_OK);
    for (int i = 100; i < 300; ++i) {
        AddrBookEntry e = Place(i);
        ASSERT_EQ(EDBS_UserData_Add(EDBS_LIST_ADDRBOOK, &e, nullptr), EDBS_OK);
    }
    ASSERT_TRUE(Run(kImport));
    EXPECT_EQ(NoticeIds(), (std::vector<uint32_t>{287}));
    EXPECT_EQ(Count(EDBS_LIST_ADDRBOOK), 200u);
    AddrBookEntry first = Place(0);
    uint32_t found = 1;
    ASSERT_EQ(EDBS_UserData_Find(EDBS_LIST_ADDRBOOK, &first, &found, nullptr), EDBS_OK);
    EXPECT_EQ(found, 0u);
}

TEST_P(Backup, ADamagedFileChangesNothingAndIsToldAsAFailure) {
    Fill(EDBS_LIST_ADDRBOOK, 3);
    ASSERT_TRUE(OpenCell(91));
    Choose({kAddrBook});
    ASSERT_TRUE(Run(kExport));
    {
        std::fstream f(CardFile("AddrBook.tn"), std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(40);
        f.put('#');
    }
    ASSERT_EQ(EDBS_UserData_Delete(EDBS_LIST_ADDRBOOK, 0), EDBS_OK);
    ASSERT_TRUE(Run(kImport));
    EXPECT_EQ(NoticeIds(), (std::vector<uint32_t>{287}));
    EXPECT_EQ(Count(EDBS_LIST_ADDRBOOK), 2u);
}

TEST_P(Backup, WithoutACardNothingIsWrittenAndTheDriverIsTold) {
    Fill(EDBS_LIST_ADDRBOOK, 2);
    VKL_Test_SetStoragePresent(0);
    ASSERT_TRUE(OpenCell(91));
    Choose({kAddrBook, kQuick, kHistories, kCameras});
    ASSERT_TRUE(Run(kExport));
    EXPECT_EQ(CellFW::GetMessageTextId(MSG_CHANNEL_NOTICE), 11u);
    for (const char* name : kFiles) {
        EXPECT_FALSE(Exists(CardFile(name))) << name;
        EXPECT_FALSE(Exists(std::string("/") + name)) << name;
    }
    Tick(1100);
    ASSERT_TRUE(Run(kImport));
    EXPECT_EQ(CellFW::GetMessageTextId(MSG_CHANNEL_NOTICE), 11u);
    EXPECT_EQ(Count(EDBS_LIST_ADDRBOOK), 2u);
}
