// Backup files on the storage card: export and import of every list that has one; a
// truncated, damaged or foreign file, or a path off the card, is refused whole.
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>

#include "Source/Proxy/UserData.h"
#include "platform/vkl/VKL.h"
#include "tests/service/userdata/UserDataTestEnv.h"

namespace {

// Runs the same backup tests over several lists, with one table row of functions per list. A test
// stores patterned records through its row, takes a byte snapshot of the list, exports the list to
// the card and compares snapshots after an import. The patterned bytes first pass through the Sane
// helpers, because the import drops records with unended texts or positions out of range and the
// snapshots would then differ. Tracks are recorded under a set clock instead of being copied from
// bytes.
struct BackupCase {
    const char* file;
    uint32_t size;
    std::function<int(uint32_t n, const void* record)> store;   // the n-th record
    std::function<int(uint32_t*)> count;
    std::function<int(uint32_t, void*)> get;
    std::function<int()> eraseAll;
    std::function<int(const char*)> importFile;
    std::function<int(const char*)> exportFile;
};

// The record argument is ignored, since a track is made by recording it. Both the clock and the
// name carry n, so tracks 0 to 3 differ from each other.
int StoreTrack(uint32_t n, const void*) {
    VKL_Fenrik_Time t = {2024, 8, 1, 4, 10, static_cast<uint8_t>(n), 0};
    VKL_Test_SetLocalTime(&t);
    TrackKey key;
    memset(&key, 0, sizeof key);
    key.value0 = 1;
    snprintf(key.name, sizeof key.name, "track %u", n);
    // Recording is stopped only if the add returned 0. The || turns a failure of either call into
    // 1, so callers can test for 0 but not for -1.
    int rc = PIF_Track_Add(&key) || PIF_Track_StopRecording();
    // The clock is put back before the result is returned, so a failed add does not leave the set
    // time behind for later tests.
    VKL_Test_UseRealClock();
    return rc;
}

// Gives the track count the same signature as the other lists' count functions; n starts at 0, so
// the cast has a defined value even if the call writes nothing.
int CountTracks(uint32_t* count) {
    int32_t n = 0;
    int rc = PIF_GetUserDataB(&n, 2);
    *count = static_cast<uint32_t>(n);
    return rc;
}

// The patterned records of the tests made such as a backup import takes them: texts that end
// inside their fields and positions on the earth (the import leaves out any other record).
template <class T>
void EndText(T& field) {
    // The field comes in as a reference to an array, so sizeof is the whole array and not a
    // pointer: for a char[8], index 7 is set to 0.
    field[sizeof field - 1] = 0;
}
// Clears the top byte of both coordinates, which leaves 0 to 16777215 and so no negative value.
// For example 0x160F0801 becomes 0x000F0801.
void OnEarth(int32_t& x, int32_t& y) {
    x &= 0x00FFFFFF;
    y &= 0x00FFFFFF;
}
// Works on a copy, so the caller's bytes stay as they are. The snapshots are taken from the list
// and not from the raw pattern, so these changes do not upset a comparison.
AddrBookEntry SaneAddr(const void* r) {
    AddrBookEntry e = *static_cast<const AddrBookEntry*>(r);
    EndText(e.name), EndText(e.text2), EndText(e.phone);
    OnEarth(e.x, e.y), OnEarth(e.x2, e.y2);
    return e;
}
HistoryEntry SaneHistory(HistoryEntry e) {
    EndText(e.name), EndText(e.text2);
    OnEarth(e.values[0], e.values[1]);
    return e;
}
HistoryEntry SaneHistory(const void* r) { return SaneHistory(*static_cast<const HistoryEntry*>(r)); }
RouteHistEntry SaneRoute(const void* r) {
    RouteHistEntry e = *static_cast<const RouteHistEntry*>(r);
    EndText(e.name);
    // Each point is a full history record with texts and a position of its own, so it needs the
    // same treatment as a single history entry. The loop variable is a reference, so the points of
    // e itself are changed.
    for (HistoryEntry& point : e.points) point = SaneHistory(point);
    return e;
}
EEyeEntry SaneCamera(const void* r) {
    EEyeEntry e = *static_cast<const EEyeEntry*>(r);
    EndText(e.name), EndText(e.text2);
    OnEarth(e.x, e.y);
    return e;
}

// The file name in a row also names the test, and the string "Eeye.tn" is compared in a test body,
// so a rename there has to be made in both places.
const BackupCase kBackups[] = {
    {"AddrBook.tn", sizeof(AddrBookEntry),
     [](uint32_t, const void* r) {
         // The interface hands back an id for the new entry; these tests address entries by index
         // and drop it.
         EDBS_EntryId id;
         const AddrBookEntry e = SaneAddr(r);
         return PIF_AddrBook_AddEntry(&e, &id);
     },
     PIF_AddrBook_GetCount, [](uint32_t i, void* r) { return PIF_AddrBook_GetEntry(i, static_cast<AddrBookEntry*>(r)); },
     PIF_AddrBook_DeleteAll, PIF_AddrBook_Import, PIF_AddrBook_Export},
    {"QuickPoint.tn", sizeof(AddrBookEntry),
     [](uint32_t n, const void* r) {
         // n is used as the slot as well as the pattern number. It has to stay below 4, because
         // slot 4 is refused; the tests store 0 to 3.
         AddrBookEntry e = SaneAddr(r);
         e.kind = 2;
         e.value12 = static_cast<uint16_t>(n);   // a quick point carries its slot
         return PIF_AddrBook_SetQuickPoint(n, &e);
     },
     PIF_AddrBook_GetQuickPointCount,
     [](uint32_t i, void* r) { return PIF_AddrBook_GetQuickPoint(i, static_cast<AddrBookEntry*>(r)); },
     PIF_AddrBook_DeleteAllQuickPoints, PIF_AddrBook_ImportQuickPoints, PIF_AddrBook_ExportQuickPoints},
    {"StartHist.tn", sizeof(HistoryEntry),
     [](uint32_t, const void* r) {
         const HistoryEntry e = SaneHistory(r);
         return PIF_StartHist_Add(&e);
     },
     PIF_StartHist_GetCount, [](uint32_t i, void* r) { return PIF_StartHist_Get(i, static_cast<HistoryEntry*>(r)); },
     PIF_StartHist_DeleteAll, PIF_StartHist_Import, PIF_StartHist_Export},
    {"DestHist.tn", sizeof(HistoryEntry),
     [](uint32_t, const void* r) {
         const HistoryEntry e = SaneHistory(r);
         return PIF_DestHist_Add(&e);
     },
     PIF_DestHist_GetCount, [](uint32_t i, void* r) { return PIF_DestHist_Get(i, static_cast<HistoryEntry*>(r)); },
     PIF_DestHist_DeleteAll, PIF_DestHist_Import, PIF_DestHist_Export},
    {"CourseHist.tn", sizeof(RouteHistEntry),
     [](uint32_t, const void* r) {
         const RouteHistEntry e = SaneRoute(r);
         return PIF_RouteHist_Add(&e);
     },
     PIF_RouteHist_GetCount, [](uint32_t i, void* r) { return PIF_RouteHist_Get(i, static_cast<RouteHistEntry*>(r)); },
     PIF_RouteHist_DeleteAll, PIF_RouteHist_Import, PIF_RouteHist_Export},
    {"Eeye.tn", sizeof(EEyeEntry),
     [](uint32_t, const void* r) {
         const EEyeEntry e = SaneCamera(r);
         return PIF_EEye_Add(&e);
     },
     PIF_EEye_GetCount,
     [](uint32_t i, void* r) { return PIF_EEye_Get(i, static_cast<EEyeEntry*>(r)); }, PIF_EEye_DeleteAll,
     PIF_EEye_Import, PIF_EEye_Export},
    {"LocusHist.tn", sizeof(TrackRecord), StoreTrack, CountTracks,
     [](uint32_t i, void* r) { return PIF_Track_Get(i, static_cast<TrackRecord*>(r)); }, PIF_Track_DeleteAll,
     PIF_Track_Import, PIF_Track_Export},
};

// Lets the test framework print a row as its file name; without it the framework would dump the
// bytes of the struct.
void PrintTo(const BackupCase& c, std::ostream* os) { *os << c.file; }

class BackupTest : public UserDataTest, public ::testing::WithParamInterface<BackupCase> {
protected:
    // Stores records from up to but not including to: Store(3, 4) adds just record 3. A failed
    // assertion ends this helper alone, and the calling test runs on, already marked as failed.
    void Store(uint32_t from, uint32_t to) {
        for (uint32_t n = from; n < to; ++n) ASSERT_EQ(GetParam().store(n, MakeRecord(GetParam().size, n).data()), 0);
    }
    // Everything the list holds, record after record.
    std::vector<uint8_t> Contents() const {
        std::vector<uint8_t> all, r(GetParam().size);
        uint32_t n = 0;
        EXPECT_EQ(GetParam().count(&n), 0);
        // Goes over four indices instead of n, because quick points are read by slot: after
        // Store(3, 4) the count is 1 but the point sits in slot 3. Indices that hold nothing are
        // refused and add no bytes.
        for (uint32_t i = 0; i < 4; ++i)
            if (GetParam().get(i, r.data()) == 0) all.insert(all.end(), r.begin(), r.end());
        // The count goes in last as one byte, so two snapshots also differ when only the counts
        // do. The tests store at most three records at a time, which fits.
        all.push_back(static_cast<uint8_t>(n));
        return all;
    }
    // Gives an empty vector if the file can't be opened, so a caller that needs the contents has
    // to check the size.
    static std::vector<char> ReadFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Replaces whatever the file held. The stream closes when the function returns, so the bytes
    // are written out before an import reads them.
    static void WriteFile(const std::string& path, const std::vector<char>& bytes) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
};

TEST_P(BackupTest, ExportThenImportRestoresTheList) {
    Store(0, 3);
    std::vector<uint8_t> before = Contents();
    std::string path = CardPath(GetParam().file);
    ASSERT_EQ(GetParam().exportFile(path.c_str()), 0);
    // Without this step an import that did nothing at all would still pass the comparison.
    ASSERT_EQ(GetParam().eraseAll(), 0);
    ASSERT_EQ(GetParam().importFile(path.c_str()), 0);
    EXPECT_EQ(Contents(), before);
}

TEST_P(BackupTest, BadFilesAreRefusedWholeAndChangeNothing) {
    // A foreign file: another list's good backup.
    bool isEeye = std::string(GetParam().file) == "Eeye.tn";
    // The foreign list must differ from the list under test, so cameras are used for every row but
    // the camera row, which takes the address book.
    int32_t foreignList = isEeye ? EDBS_LIST_ADDRBOOK : EDBS_LIST_EEYE;
    std::string foreignPath = CardPath("foreign.tn");
    std::vector<uint8_t> foreignRecord = MakeRecord(static_cast<uint32_t>(EDBS_UserData_RecordSize(foreignList)), 77);
    ASSERT_EQ(EDBS_UserData_Add(foreignList, foreignRecord.data(), nullptr), EDBS_OK);
    ASSERT_EQ(EDBS_UserData_Export(foreignList, foreignPath.c_str()), EDBS_OK);
    // The foreign record was needed only to get a well-formed file; the list goes back to empty
    // and the file stays on the card.
    ASSERT_EQ(EDBS_UserData_DeleteAll(foreignList), EDBS_OK);

    Store(0, 3);
    std::string path = CardPath(GetParam().file);
    ASSERT_EQ(GetParam().exportFile(path.c_str()), 0);
    std::vector<char> good = ReadFile(path);
    // Guards the cuts below, which take the first 16 bytes and drop the last one.
    ASSERT_GT(good.size(), 32u);
    ASSERT_EQ(GetParam().eraseAll(), 0);
    // The list now holds record 3 while the file holds 0 to 2, so even one record taken from a bad
    // file, or one lost from the list, shows in the snapshot.
    Store(3, 4);
    std::vector<uint8_t> before = Contents();

    std::vector<char> truncated(good.begin(), good.end() - 1);
    std::vector<char> damaged = good;
    // Flips the lowest bit of the last byte. The length stays right, so the file can be told from
    // a good one only by its contents.
    damaged.back() ^= 0x01;
    std::vector<char> headerOnly(good.begin(), good.begin() + 16);
    const std::vector<std::pair<const char*, std::vector<char>>> bad = {
        {"truncated", truncated}, {"damaged", damaged}, {"header only", headerOnly}, {"empty", {}},
        {"foreign", ReadFile(foreignPath)}};
    for (const auto& b : bad) {
        // Each bad file goes under the list's usual name on the card, so neither name nor place
        // can be the reason for the refusal.
        WriteFile(path, b.second);
        EXPECT_EQ(GetParam().importFile(path.c_str()), -1) << b.first;
        EXPECT_EQ(Contents(), before) << b.first;
    }
    EXPECT_EQ(GetParam().importFile(CardPath("missing.tn").c_str()), -1);
    EXPECT_EQ(GetParam().importFile(nullptr), -1);
    EXPECT_EQ(GetParam().exportFile(nullptr), -1);
    EXPECT_EQ(Contents(), before);
}

TEST_P(BackupTest, PathsOffTheCardAreRefused) {
    Store(0, 2);
    // mkdtemp writes the chosen name over the six X's, so this has to be a writable array and not
    // a pointer to a literal.
    char pattern[] = "/tmp/navi_userdata_off_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    std::string outside = std::string(pattern) + "/" + GetParam().file;
    EXPECT_EQ(GetParam().exportFile(outside.c_str()), -1);
    struct stat sb;
    EXPECT_NE(stat(outside.c_str(), &sb), 0);   // nothing written there

    // A good file off the card is not read either.
    std::string inside = CardPath(GetParam().file);
    ASSERT_EQ(GetParam().exportFile(inside.c_str()), 0);
    std::vector<uint8_t> before = Contents();
    // The copy is byte for byte the good export, which leaves its place as the reason for a
    // refusal.
    WriteFile(outside, ReadFile(inside));
    ASSERT_EQ(GetParam().eraseAll(), 0);
    EXPECT_EQ(GetParam().importFile(outside.c_str()), -1);
    // Starts with the card's own directory and then climbs out of it. substr(5) cuts the leading
    // "/tmp/", so "/tmp/navi_userdata_off_ab12cd" gives "navi_userdata_off_ab12cd".
    std::string climbing = Dir() + "/../" + (std::string(pattern).substr(5)) + "/" + GetParam().file;
    EXPECT_EQ(GetParam().importFile(climbing.c_str()), -1);
    EXPECT_EQ(GetParam().importFile(GetParam().file), -1);   // relative
    // Starts at 9 so that the 0 expected below must have been written by the count call.
    uint32_t n = 9;
    ASSERT_EQ(GetParam().count(&n), 0);
    EXPECT_EQ(n, 0u);
    // rmdir removes only empty directories, so the file has to go first.
    std::remove(outside.c_str());
    rmdir(pattern);
}

INSTANTIATE_TEST_SUITE_P(Backups, BackupTest, ::testing::ValuesIn(kBackups),
                         [](const ::testing::TestParamInfo<BackupCase>& info) {
                             // Test names may not contain a dot, so "AddrBook.tn" becomes
                             // "AddrBook".
                             std::string name = info.param.file;
                             return name.substr(0, name.find('.'));
                         });

}  // namespace
