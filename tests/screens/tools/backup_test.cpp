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
#include "Cell/Tools/Cell_OneKeyBackup.h"
#include "Form/Components/Button.h"
#include "Lib/UILib_Status.h"
#include "Source/Proxy/UserData.h"
#include "platform/edbs/EDBS.h"
#include "platform/vkl/VKL.h"
#include "platform/vkl/VKL_Files.h"
#include "tests/screens/navi/NaviScreens.h"

namespace {

// The screen's controls are addressed by raw ids. The export and import buttons come first, and
// the four check boxes follow as one unbroken run.
constexpr uint32_t kExport = 0x7a000003, kImport = 0x7a000002;
// Loops go from kAddrBook to kCameras by adding one, so these four ids must stay consecutive and
// in this order.
constexpr uint32_t kAddrBook = 0x7a000004, kQuick = 0x7a000005, kHistories = 0x7a000006, kCameras = 0x7a000007;
// Result rows run from kFirstResult up to, but not including, kCloseResults. That makes seven
// rows, 0x7d000000 to 0x7d000006, one for each name in kFiles.
constexpr uint32_t kFirstResult = 0x7d000000, kCloseResults = 0x7d000007, kResultsForm = 125;
// The histories box stands for four of these files; the other three boxes have one each. The order
// here is not that of the result lines, where the quick points come second.
const char* const kFiles[] = {"AddrBook.tn",  "DestHist.tn", "StartHist.tn", "CourseHist.tn",
                              "LocusHist.tn", "QuickPoint.tn", "Eeye.tn"};

// The whole entry is zeroed first, so two calls with the same n give equal entries. A test can
// therefore rebuild an entry and look it up after a restore. Place(3) lies at 300003000,
// 100003000.
AddrBookEntry Place(int n) {
    AddrBookEntry e;
    std::memset(&e, 0, sizeof e);
    e.kind = 1;
    e.x = 300000000 + n * 1000;
    e.y = 100000000 + n * 1000;
    std::snprintf(e.name, sizeof e.name, "Place %d", n);
    return e;
}

// Leaves kind at 0; callers that fill the start history set it to 1 afterwards. Visit(2) has the
// values 300001554 and 100001554.
HistoryEntry Visit(int n) {
    HistoryEntry e;
    std::memset(&e, 0, sizeof e);
    e.values[0] = 300000000 + n * 777;
    e.values[1] = 100000000 + n * 777;
    std::snprintf(e.name, sizeof e.name, "Visit %d", n);
    return e;
}

// Uses EXPECT because ASSERT cannot be used in a function that returns a value. A failed call
// marks the test as failed, but the test goes on.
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
        // Takes back the card state that a test may have set to 0. Doing it here covers a test
        // that an ASSERT ended early, too.
        VKL_Test_SetStoragePresent(-1);
        NaviScreens::TearDown();
    }
    std::string CardFile(const char* name) const { return Card() + "/" + name; }
    bool Exists(const std::string& path) const {
        struct stat sb;
        return stat(path.c_str(), &sb) == 0;
    }
    // The result lines shown (GBK), each checked to be drawn whole in its row.
    std::vector<std::string> Results() {
        std::vector<std::string> lines;
        // No form gives an empty vector, so a comparison with expected lines fails instead of
        // reading rows that are not there.
        if (!FormShown(kResultsForm)) return lines;
        for (uint32_t row = kFirstResult; row < kCloseResults; ++row) {
            // Hidden rows are skipped, so an index in the returned vector need not be the row's
            // number.
            if (!Visible(row)) continue;
            const std::string text = Text(row);
            std::string drawn = DrawnText(row);
            // Line feeds are taken out of the drawn text before comparing: "ab\ncd" counts as
            // "abcd", while a missing end still shows. The row's own text must therefore contain
            // no line feed.
            for (size_t at; (at = drawn.find('\n')) != std::string::npos;) drawn.erase(at, 1);
            EXPECT_EQ(drawn, text) << "row " << row - kFirstResult << " is cut";
            lines.push_back(text);
        }
        return lines;
    }
    // A kind's line: its text on one line, then what follows it (the path, the counts).
    static std::string Line(int32_t textId, const std::string& detail = "") {
        std::string text = Gbk(textId);
        // Erasing single bytes is sound in GBK, because the second byte of a character is never as
        // low as a line feed.
        for (size_t at; (at = text.find('\n')) != std::string::npos;) text.erase(at, 1);
        return detail.empty() ? text : text + " " + detail;
    }
    static std::string LeftOut(int taken, int leftOut) {
        std::string text = Gbk(693);
        // The text must hold both marks: if one is missing, find gives npos and replace throws.
        // The digits put in for %1 cannot form a %2, so the second search still finds the right
        // place.
        text.replace(text.find("%1"), 2, std::to_string(taken));
        text.replace(text.find("%2"), 2, std::to_string(leftOut));
        return text;
    }
    // The results stay until they are closed; the boxes are reached again then.
    bool Run(uint32_t button) {
        // Results left from an earlier run are closed before the button is pressed. The return
        // value tells only that the taps worked; what the run did is read from Results or the
        // notice.
        if (FormShown(kResultsForm) && !Tap(kCloseResults)) return false;
        return Tap(button);
    }
    void Choose(std::initializer_list<uint32_t> boxes) {
        if (FormShown(kResultsForm)) {
            ASSERT_TRUE(Tap(kCloseResults));
        }
        // A tap toggles, and ticks survive a run. Naming a box that is already ticked clears it,
        // which later tests use to narrow the choice. A failed ASSERT leaves this helper, not the
        // calling test.
        for (uint32_t box : boxes) ASSERT_TRUE(Tap(box));
    }
    // Entry n of a list, distinct from every other n.
    static int AddEntry(int32_t list, int n) {
        // Each list needs its own entry type behind the untyped pointer. The status is returned so
        // that the caller can assert on it.
        switch (list) {
        case EDBS_LIST_ADDRBOOK: {
            AddrBookEntry e = Place(n);
            return EDBS_UserData_Add(list, &e, nullptr);
        }
        case EDBS_LIST_ROUTE_HIST: {
            RouteHistEntry r;
            std::memset(&r, 0, sizeof r);
            std::snprintf(r.name, sizeof r.name, "Route %d", n);
            r.points[0] = Visit(n);
            return EDBS_UserData_Add(list, &r, nullptr);
        }
        case EDBS_LIST_EEYE: {
            EEyeEntry c;
            std::memset(&c, 0, sizeof c);
            c.x = 300000000 + n * 999;
            c.y = 100000000 + n * 999;
            return EDBS_UserData_Add(list, &c, nullptr);
        }
        case EDBS_LIST_TRACK: {
            TrackRecord t;
            std::memset(&t, 0, sizeof t);
            t.flag = 2;
            std::snprintf(t.name, sizeof t.name, "Track %d", n);
            return EDBS_UserData_Add(list, &t, nullptr);
        }
        default: {
            // Serves the lists that hold a HistoryEntry. A list with another entry type needs a
            // case of its own above.
            HistoryEntry e = Visit(n);
            e.kind = list == EDBS_LIST_START_HIST ? 1 : 0;
            return EDBS_UserData_Add(list, &e, nullptr);
        }
        }
    }
    // Adds entries 0 to n-1. Everything but the address book gets a HistoryEntry, so route, track
    // and camera lists must be filled through AddEntry.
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
    // Icon 129 is the empty box and 128 the ticked one.
    for (uint32_t box = kAddrBook; box <= kCameras; ++box) EXPECT_EQ(static_cast<Button*>(Control(box))->GetIcon(), 129);
    // The cameras box is tapped twice, on and off again, so the address book and the histories
    // remain.
    Choose({kAddrBook, kHistories, kCameras, kCameras});
    auto* screen = static_cast<Cell_OneKeyBackup*>(Top());
    // 5 is 1 + 4: bits 0 and 2, for the first and third box.
    EXPECT_EQ(screen->GetSelection(), 5u);
    EXPECT_EQ(static_cast<Button*>(Control(kAddrBook))->GetIcon(), 128);
    EXPECT_EQ(static_cast<Button*>(Control(kQuick))->GetIcon(), 129);
    EXPECT_EQ(static_cast<Button*>(Control(kHistories))->GetIcon(), 128);
    EXPECT_EQ(static_cast<Button*>(Control(kCameras))->GetIcon(), 129);
    // Hiding and showing the same screen object, without closing it, must be enough to clear the
    // choice.
    screen->Hide(0);
    screen->Show(0);
    EXPECT_EQ(screen->GetSelection(), 0u);
    for (uint32_t box = kAddrBook; box <= kCameras; ++box) EXPECT_EQ(static_cast<Button*>(Control(box))->GetIcon(), 129);
    // Nothing chosen: both buttons do nothing.
    ASSERT_TRUE(Run(kExport));
    ASSERT_TRUE(Run(kImport));
    EXPECT_EQ(CellFW::GetMessageTextId(MSG_CHANNEL_NOTICE), 0u);
    EXPECT_FALSE(FormShown(kResultsForm));
    for (const char* name : kFiles) EXPECT_FALSE(Exists(CardFile(name))) << name;
}

// Seven results, each on a line of its own, drawn whole and kept until the driver closes
// them, in both languages; a failure among them is one line like the others.
TEST_P(Backup, AnExportOfEverythingTellsEachKindOnALineThatStaysUntilClosed) {
    // Only the address book has entries. The other six kinds are exported empty and still expected
    // to report success with a path.
    Fill(EDBS_LIST_ADDRBOOK, 3);
    for (int32_t language : {1, 2}) {
        SCOPED_TRACE(language);
        UILib_Status::Instance().SetLanguage(language);
        ASSERT_TRUE(OpenCell(91));
        Choose({kAddrBook, kQuick, kHistories, kCameras});
        ASSERT_TRUE(Run(kExport));
        const std::vector<std::string> expected = {
            Line(288, CardFile("AddrBook.tn")),    Line(774, CardFile("QuickPoint.tn")),
            Line(299, CardFile("DestHist.tn")),    Line(303, CardFile("StartHist.tn")),
            Line(307, CardFile("CourseHist.tn")),  Line(311, CardFile("LocusHist.tn")),
            Line(778, CardFile("Eeye.tn"))};
        EXPECT_EQ(Results(), expected);
        for (const char* name : kFiles) EXPECT_TRUE(Exists(CardFile(name))) << name;
        Tick(10000);   // long after a notice would have gone
        EXPECT_EQ(Results().size(), 7u);
        ASSERT_TRUE(Tap(kCloseResults));
        EXPECT_FALSE(FormShown(kResultsForm));
        // Reopening the screen in the next round starts with clear boxes; with the old ticks kept,
        // Choose would switch them off.
        CloseScreens();
    }
    UILib_Status::Instance().SetLanguage(1);
    // A camera file that cannot be written: its failure stands among the successes.
    ASSERT_EQ(mkdir(VKL_File_TemporaryOf(CardFile("Eeye.tn")).c_str(), 0755), 0);
    ASSERT_TRUE(OpenCell(91));
    Choose({kAddrBook, kCameras});
    ASSERT_TRUE(Run(kExport));
    // A directory now occupies the temporary file's name, so the camera file cannot be written.
    // The failure line is the bare text 779, without the path that follows 778 on success.
    EXPECT_EQ(Results(), (std::vector<std::string>{Line(288, CardFile("AddrBook.tn")), Line(779)}));
}

TEST_P(Backup, ARestoreBringsEveryEntryBack) {
    Fill(EDBS_LIST_ADDRBOOK, 12);
    Fill(EDBS_LIST_DEST_HIST, 4);
    ASSERT_TRUE(OpenCell(91));
    Choose({kAddrBook, kHistories});
    ASSERT_TRUE(Run(kExport));
    // Both lists are emptied after the export, so what is counted later can only come from the
    // files.
    ASSERT_EQ(EDBS_UserData_DeleteAll(EDBS_LIST_ADDRBOOK), EDBS_OK);
    ASSERT_EQ(EDBS_UserData_DeleteAll(EDBS_LIST_DEST_HIST), EDBS_OK);
    // The boxes are still ticked from the export, so the same kinds are restored.
    ASSERT_TRUE(Run(kImport));
    // Empty start, route and track histories were written too, and come back empty.
    EXPECT_EQ(Results(), (std::vector<std::string>{Line(286), Line(297), Line(301), Line(305), Line(309)}));
    EXPECT_EQ(Count(EDBS_LIST_ADDRBOOK), 12u);
    EXPECT_EQ(Count(EDBS_LIST_DEST_HIST), 4u);
    for (int i = 0; i < 12; ++i) {
        AddrBookEntry e = Place(i);
        uint32_t found = 0;
        // Twelve distinct entries found in a list of twelve leave no room for duplicates or
        // strangers.
        ASSERT_EQ(EDBS_UserData_Find(EDBS_LIST_ADDRBOOK, &e, &found, nullptr), EDBS_OK);
        EXPECT_EQ(found, 1u) << i;
    }
}

TEST_P(Backup, OnlyThePresentFilesAreImportedAndFullListsAreLeftAlone) {
    Fill(EDBS_LIST_START_HIST, 2);
    ASSERT_TRUE(OpenCell(91));
    Choose({kHistories});
    ASSERT_TRUE(Run(kExport));
    // Leaves StartHist.tn as the one history file. A chosen kind without a file gives no line at
    // all, not a failure.
    for (const char* name : {"DestHist.tn", "CourseHist.tn", "LocusHist.tn"}) ASSERT_EQ(unlink(CardFile(name).c_str()), 0);
    ASSERT_TRUE(Run(kImport));
    EXPECT_EQ(Results(), (std::vector<std::string>{Line(301)}));

    // A full address book is not touched, whatever the file holds.
    Fill(EDBS_LIST_ADDRBOOK, 5);
    // The histories are still ticked, so this tap clears them and the address book alone stays
    // chosen.
    Choose({kHistories, kAddrBook});
    ASSERT_TRUE(Run(kExport));
    ASSERT_EQ(EDBS_UserData_DeleteAll(EDBS_LIST_ADDRBOOK), EDBS_OK);
    // Entries 100 to 299 fill the book to its limit of 200, and none equals the backed-up entries
    // 0 to 4. All five are then left out, told with the failure text 287 plus the counts 0 and 5.
    for (int i = 100; i < 300; ++i) {
        AddrBookEntry e = Place(i);
        ASSERT_EQ(EDBS_UserData_Add(EDBS_LIST_ADDRBOOK, &e, nullptr), EDBS_OK);
    }
    ASSERT_TRUE(Run(kImport));
    EXPECT_EQ(Results(), (std::vector<std::string>{Line(287, LeftOut(0, 5))}));
    EXPECT_EQ(Count(EDBS_LIST_ADDRBOOK), 200u);
    AddrBookEntry first = Place(0);
    // Starts at 1 so that the expected 0 has to come from the search itself.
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
        // Opening for both reading and writing keeps the content, so one byte is replaced and the
        // length stays the same. The inner block closes the file, and so flushes it, before the
        // import reads it.
        std::fstream f(CardFile("AddrBook.tn"), std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(40);
        f.put('#');
    }
    // With one of the three entries gone, a count of 2 after the import proves that nothing was
    // taken from the damaged file. The line is 287 without counts, unlike that for a full list.
    ASSERT_EQ(EDBS_UserData_Delete(EDBS_LIST_ADDRBOOK, 0), EDBS_OK);
    ASSERT_TRUE(Run(kImport));
    EXPECT_EQ(Results(), (std::vector<std::string>{Line(287)}));
    EXPECT_EQ(Count(EDBS_LIST_ADDRBOOK), 2u);
}

// A list near its limit takes what fits and says how many entries it left out, for every
// kind with a limit; a kind with room for all says nothing more.
TEST_P(Backup, AnImportNearALimitTellsHowManyEntriesWereLeftOut) {
    // The rows stand in the order in which the result lines are expected.
    const struct {
        uint32_t box;
        int32_t list;
        uint32_t limit;
        int32_t ok;
    } kinds[] = {{kAddrBook, EDBS_LIST_ADDRBOOK, 200, 286}, {kHistories, EDBS_LIST_DEST_HIST, 50, 297},
                 {kHistories, EDBS_LIST_START_HIST, 50, 301}, {kHistories, EDBS_LIST_ROUTE_HIST, 10, 305},
                 {kHistories, EDBS_LIST_TRACK, 5, 309},      {kCameras, EDBS_LIST_EEYE, 200, 776}};
    // A backup of five entries of every kind.
    for (const auto& k : kinds)
        for (int i = 0; i < 5; ++i) ASSERT_EQ(AddEntry(k.list, i), EDBS_OK) << k.list;
    ASSERT_TRUE(OpenCell(91));
    Choose({kAddrBook, kHistories, kCameras});
    ASSERT_TRUE(Run(kExport));
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.list);
        // For the limit 200 the loop adds entries 1000 to 1198, which makes 199 and leaves one
        // place. Of the five in the file one is taken and four are left out. For the tracks, with
        // limit 5, four entries are added.
        ASSERT_EQ(EDBS_UserData_DeleteAll(k.list), EDBS_OK);
        // One short of the limit with other entries: one of the five is taken.
        for (uint32_t i = 0; i + 1 < k.limit; ++i) ASSERT_EQ(AddEntry(k.list, 1000 + static_cast<int>(i)), EDBS_OK);
    }
    ASSERT_TRUE(Run(kImport));
    // A partly taken file counts as a success: the text is the kind's success text, followed by
    // the counts.
    EXPECT_EQ(Results(), (std::vector<std::string>{Line(286, LeftOut(1, 4)), Line(297, LeftOut(1, 4)),
                                                   Line(301, LeftOut(1, 4)), Line(305, LeftOut(1, 4)),
                                                   Line(309, LeftOut(1, 4)), Line(776, LeftOut(1, 4))}));
    for (const auto& k : kinds) EXPECT_EQ(Count(k.list), k.limit) << k.list;
    // Room for all five: the plain success.
    ASSERT_EQ(EDBS_UserData_DeleteAll(EDBS_LIST_ADDRBOOK), EDBS_OK);
    // Clears these two boxes again, so the last import covers the address book alone.
    Choose({kHistories, kCameras});
    ASSERT_TRUE(Run(kImport));
    EXPECT_EQ(Results(), (std::vector<std::string>{Line(286)}));
    EXPECT_EQ(Count(EDBS_LIST_ADDRBOOK), 5u);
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
        // Also looks in the root directory, where a path built from an empty card directory would
        // end up.
        EXPECT_FALSE(Exists(std::string("/") + name)) << name;
    }
    // Lets time pass after the export's notice, so that the next check is about the import's own.
    Tick(1100);
    ASSERT_TRUE(Run(kImport));
    EXPECT_EQ(CellFW::GetMessageTextId(MSG_CHANNEL_NOTICE), 11u);
    EXPECT_EQ(Count(EDBS_LIST_ADDRBOOK), 2u);
}
