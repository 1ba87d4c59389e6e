// The driver's data through the libraries: kept when the program is killed, carried
// whole through the backup files, and never lost when a list is full.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#include "Lib/UILib_AddrBook.h"
#include "Lib/UILib_BlockedArea.h"
#include "Lib/UILib_DestHist.h"
#include "Lib/UILib_EEye.h"
#include "Lib/UILib_RouteHist.h"
#include "Lib/UILib_SavedRoute.h"
#include "Lib/UILib_StartHist.h"
#include "Lib/UILib_Status.h"
#include "Source/Proxy/SF_SysDirector.h"
#include "platform/vkl/VKL.h"
#include "tests/uilib/lists/ListsTestEnv.h"

// POSIX leaves this declaration to the program. The child gets its card and marker paths through
// this environment.
extern char** environ;

namespace {

using Durability = ListsTest;

// Builds an item whose two positions are equal and which differs for each n: n = 1 gives x =
// 1072541485 and y = 367779621. The low byte of n also goes into tail[0], which shows whether a
// list carries that field.
UIListItem Place(const char* name, int32_t n) {
    UIListItem item;
    item.name = name;
    item.address = "address";
    item.telephone = "555";
    item.kindCode = 0x3080;
    item.x = item.x2 = 1072541385 + n * 100;
    item.y = item.y2 = 367779521 + n * 100;
    item.tail[0] = static_cast<uint8_t>(n);
    return item;
}

// The entry is zeroed first, so everything but the name and the first point's first value is 0 and
// no stray stack bytes are stored. A name too long for its field is cut.
RouteHistEntry Route(const char* name) {
    RouteHistEntry r;
    memset(&r, 0, sizeof r);
    snprintf(r.name, sizeof r.name, "%s", name);
    r.points[0].values[0] = 1072541385;
    return r;
}

// Every row of a list, read through its library from the first page on.
std::vector<std::string> Rows(UILib_SearchBase* list) {
    // Pages hold seven rows while GetItem takes an index into the whole list, so a longer list
    // also tests reads beyond the first page. Each row becomes name|address|x,y|tail[0], which
    // lets two states of a list be compared as plain strings.
    ListsTest::Load(list, 7);
    std::vector<std::string> rows;
    for (int32_t i = 0; i < list->GetTotal(); ++i) {
        UIListItem item;
        EXPECT_EQ(list->GetItem(i, &item), 0);
        rows.push_back(std::string(item.name.c_str()) + "|" + item.address.c_str() + "|" +
                       std::to_string(item.x) + "," + std::to_string(item.y) + "|" + std::to_string(item.tail[0]));
    }
    return rows;
}

// Routes are read by page and not by item. With nine routes the loop scrolls to 0 and takes seven
// names, then to 7 and takes two; the total bounds the inner loop so that the unused places of the
// last page are not read.
std::vector<std::string> RouteNames(UILib_RouteList* list) {
    ListsTest::Load(list, 7);
    std::vector<std::string> names;
    for (int32_t first = 0; first < list->GetTotal(); first += 7) {
        list->ScrollTo(first);
        RouteHistEntry page[7];
        int32_t count = 0;
        list->GetPageItems(page, 7, &count);
        for (int32_t k = 0; k < 7 && first + k < list->GetTotal(); ++k) names.push_back(page[k].name);
    }
    return names;
}

// What the child adds before it is killed, and what the parent finds afterwards.
void AddTheDriversData() {
    // The assertions below return only from this function, so a caller must check for a fatal
    // failure before it goes on.
    UILib_Status::Instance().SearchMode = UILib_AddrBook::MODE_LIST;
    auto* book = static_cast<UILib_AddrBook*>(UILib_SearchMgr::Instance().GetLibrary(4));
    ASSERT_EQ(book->AddEntry(Place("Dentist", 1), nullptr), 0);
    ASSERT_EQ(book->AddHome(Place("Home", 2)), 0);
    ASSERT_EQ(book->SetQuickPoint(1, Place("Work", 3)), 0);
    // AddCamera returns nothing, so a failure here shows only when the parent reads the list.
    static_cast<UILib_EEye*>(UILib_SearchMgr::Instance().GetLibrary(24))->AddCamera(Place("Camera", 4));
    auto* areas = static_cast<UILib_BlockedArea*>(UILib_SearchMgr::Instance().GetLibrary(14));
    areas->SetNewArea("Roadworks", 1072541385, 367779521, 300);
    ASSERT_EQ(areas->AddArea(), 0);
    RouteHistEntry saved = Route("Sunday trip");
    ASSERT_EQ(static_cast<UILib_SavedRoute*>(UILib_SearchMgr::Instance().GetLibrary(23))->Add(&saved), 0);
    RouteHistEntry driven = Route("Yesterday");
    ASSERT_EQ(static_cast<UILib_RouteHist*>(UILib_SearchMgr::Instance().GetLibrary(22))->Add(&driven), 0);
    HistoryEntry dest = ListsTest::History(5);
    ASSERT_EQ(PIF_DestHist_Add(&dest), 0);
    auto* dests = static_cast<UILib_DestHist*>(UILib_SearchMgr::Instance().GetLibrary(2));
    // The destination was added beneath the library, so the page is filled before row 0 is
    // renamed. The parent must then find the new name, which shows that edits are kept as well as
    // additions.
    ASSERT_EQ(dests->ResetAndFill(), 0);
    UIListItem renamed = Place("Beach", 5);
    ASSERT_EQ(dests->UpdateItem(0, &renamed), 0);
}

// The child boots the service layer on its parent's program folder and card (so that it
// leaves nothing behind when it is killed), adds, and waits.
TEST(DurabilityChild, AddsAndWaitsToBeKilled) {
    // Both variables are set only by the parent test, so an ordinary run of the whole suite skips
    // this one. It is a plain TEST because the fixture would start its own environment first.
    const char* done = getenv("NAVI_UILIB_DONE");
    const char* card = getenv("NAVI_UILIB_CARD");
    if (!done || !card) GTEST_SKIP() << "runs only as the child of EntriesSurviveAKilledProgram";
    UIFW_Init();
    setenv("NAVI_CARD", card, 1);
    // The home and station folders are taken as neighbours of the card folder, under the same
    // root. All three variables must be set before the configuration is reloaded and the services
    // start.
    const std::filesystem::path root = std::filesystem::path(card).parent_path();
    setenv("NAVI_HOME", (root / "home").c_str(), 1);
    setenv("NAVI_STATION", (root / "station").c_str(), 1);
    VKL_Config_Reload();
    EDBS_Start();
    // The four phases run in order, and each must succeed before the start call.
    for (int32_t phase = 0; phase < 4; ++phase) ASSERT_EQ(SF_SysDirector_Initialize(phase), 0);
    ASSERT_EQ(SF_SysDirector_Start(), 0);
    AddTheDriversData();
    // Without this check the marker would be written even after a failed add, and the parent would
    // take the data as complete.
    if (::testing::Test::HasFatalFailure()) return;
    // The empty file is the signal to the parent, so it is created only after the last add has
    // returned.
    FILE* f = fopen(done, "w");
    ASSERT_NE(f, nullptr);
    fclose(f);
    // A handled signal makes pause return; the loop keeps the process from ever reaching the
    // normal end of the test.
    for (;;) pause();   // killed here, with no stop of any kind
}

TEST_F(Durability, EntriesSurviveAKilledProgram) {
    // The variable is set only in a child, which must not start another child.
    if (getenv("NAVI_UILIB_DONE")) GTEST_SKIP();
    Exit();   // the child owns the store while it runs
    const std::string done = Card() + "/child.done";
    // Both variables must be in place before the spawn, as the child receives the environment as
    // it stands at that moment.
    setenv("NAVI_UILIB_CARD", Card().c_str(), 1);
    setenv("NAVI_UILIB_DONE", done.c_str(), 1);
    char self[4096];
    // readlink adds no terminator, so one byte is held back and the zero is written at the
    // returned length.
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(n, 0);
    self[n] = '\0';
    char filter[] = "--gtest_filter=DurabilityChild.AddsAndWaitsToBeKilled";
    char* argv[] = {self, filter, nullptr};
    pid_t pid = 0;
    int spawned = posix_spawn(&pid, self, nullptr, nullptr, argv, environ);
    // The variables are removed before the spawn result is checked. A failed assertion would
    // otherwise leave them set, and the fixture would put later tests on this card.
    unsetenv("NAVI_UILIB_CARD");
    unsetenv("NAVI_UILIB_DONE");
    ASSERT_EQ(spawned, 0);
    // The wait also ends when the child exits early, so a failing child does not cost the full 30
    // seconds.
    bool added = WaitUntil([&] {
        int status = 0;
        return std::filesystem::exists(done) || waitpid(pid, &status, WNOHANG) == pid;
    }, std::chrono::seconds(30));
    kill(pid, SIGKILL);
    int status = 0;
    // This wait blocks until the child is gone, so two processes never have the store open when
    // the parent boots again.
    waitpid(pid, &status, 0);
    // An early exit also makes the wait succeed, so the marker is checked once more. The signal
    // check after it proves that the child did not leave by a normal exit.
    ASSERT_TRUE(added && std::filesystem::exists(done)) << "the child did not finish adding";
    ASSERT_TRUE(WIFSIGNALED(status));

    Boot();
    UILib_Status::Instance().SearchMode = UILib_AddrBook::MODE_LIST;
    auto* book = Library<UILib_AddrBook>(4);
    // Dentist was added with tail[0] = 1 but reads back with 0, as the address book does not
    // return that field. The camera below does: n = 4 ends in |4.
    EXPECT_EQ(Rows(book), std::vector<std::string>{"Dentist|address|1072541485,367779621|0"});
    UIListItem item;
    ASSERT_EQ(book->GetHome(&item), 0);
    EXPECT_STREQ(item.name.c_str(), "Home");
    ASSERT_EQ(book->GetQuickPoint(1, &item), 0);
    EXPECT_STREQ(item.name.c_str(), "Work");
    EXPECT_EQ(Rows(Library<UILib_EEye>(24)), std::vector<std::string>{"Camera|address|1072541785,367779921|4"});
    std::vector<std::string> areas = Rows(Library<UILib_BlockedArea>(14));
    ASSERT_EQ(areas.size(), 1u);
    // Only the name and its separator are compared, ten characters. For the destination below it
    // is the name and address, fourteen.
    EXPECT_EQ(areas[0].substr(0, 10), "Roadworks|");
    EXPECT_EQ(RouteNames(Library<UILib_SavedRoute>(23)), std::vector<std::string>{"Sunday trip"});
    EXPECT_EQ(RouteNames(Library<UILib_RouteHist>(22)), std::vector<std::string>{"Yesterday"});
    std::vector<std::string> dests = Rows(Library<UILib_DestHist>(2));
    ASSERT_EQ(dests.size(), 1u);
    EXPECT_EQ(dests[0].substr(0, 14), "Beach|address|");
}

// Export, empty the list, import: the same rows in the same order, for every backup file.
TEST_F(Durability, EveryBackupFileGivesTheSameListsBack) {
    UILib_Status::Instance().SearchMode = UILib_AddrBook::MODE_LIST;
    auto* book = Library<UILib_AddrBook>(4);
    auto* cams = Library<UILib_EEye>(24);
    auto* dests = Library<UILib_DestHist>(2);
    auto* starts = Library<UILib_StartHist>(3);
    auto* routes = Library<UILib_RouteHist>(22);
    for (int k = 0; k < 9; ++k) {   // more than a page each
        std::string name = "entry " + std::to_string(k);
        ASSERT_EQ(book->AddEntry(Place(name.c_str(), k), nullptr), 0);
        cams->AddCamera(Place(name.c_str(), k));
        HistoryEntry h = History(k);
        ASSERT_EQ(PIF_DestHist_Add(&h), 0);
        // The same entry serves both histories; only its kind changes before it goes to the start
        // points.
        h.kind = 1;
        ASSERT_EQ(PIF_StartHist_Add(&h), 0);
        RouteHistEntry r = Route(name.c_str());
        ASSERT_EQ(routes->Add(&r), 0);
    }
    // Slots 0 and 2 are filled and slot 1 is left empty, so the gap can be checked after the
    // import.
    for (int slot = 0; slot < 4; slot += 2) ASSERT_EQ(book->SetQuickPoint(slot, Place("quick", slot)), 0);

    // Export and Import are called on the concrete classes, so each row of the table pairs a list
    // with two small functions that cast the base pointer back. The cast is unchecked: list and
    // functions in a row must belong to the same class.
    struct Backup {
        const char* file;
        UILib_SearchBase* list;
        int (*exportFile)(UILib_SearchBase*, const char*);
        int (*importFile)(UILib_SearchBase*, const char*);
    };
    const std::vector<Backup> backups = {
        {"AddrBook.tn", book, [](UILib_SearchBase* l, const char* p) { return static_cast<UILib_AddrBook*>(l)->Export(p); },
         [](UILib_SearchBase* l, const char* p) { return static_cast<UILib_AddrBook*>(l)->Import(p); }},
        {"Eeye.tn", cams, [](UILib_SearchBase* l, const char* p) { return static_cast<UILib_EEye*>(l)->Export(p); },
         [](UILib_SearchBase* l, const char* p) { return static_cast<UILib_EEye*>(l)->Import(p); }},
        {"DestHist.tn", dests, [](UILib_SearchBase* l, const char* p) { return static_cast<UILib_DestHist*>(l)->Export(p); },
         [](UILib_SearchBase* l, const char* p) { return static_cast<UILib_DestHist*>(l)->Import(p); }},
        {"StartHist.tn", starts,
         [](UILib_SearchBase* l, const char* p) { return static_cast<UILib_StartHist*>(l)->Export(p); },
         [](UILib_SearchBase* l, const char* p) { return static_cast<UILib_StartHist*>(l)->Import(p); }},
    };
    for (const Backup& b : backups) {
        SCOPED_TRACE(b.file);
        const std::string path = CardFile(b.file);
        std::vector<std::string> before = Rows(b.list);
        // The size check keeps the comparison below from passing on two empty lists.
        ASSERT_EQ(before.size(), 9u);
        ASSERT_EQ(b.exportFile(b.list, path.c_str()), 0);
        // The list is emptied and seen to be empty, so the rows found after the import can only
        // come from the file.
        b.list->DeleteAll();
        EXPECT_TRUE(Rows(b.list).empty());
        ASSERT_EQ(b.importFile(b.list, path.c_str()), 0);
        EXPECT_EQ(Rows(b.list), before);
    }

    // Route history stands outside the table because its rows are read by page, through
    // RouteNames.
    const std::string courses = CardFile("CourseHist.tn");
    std::vector<std::string> before = RouteNames(routes);
    ASSERT_EQ(before.size(), 9u);
    ASSERT_EQ(routes->Export(courses.c_str()), 0);
    routes->DeleteAll();
    ASSERT_EQ(routes->Import(courses.c_str()), 0);
    EXPECT_EQ(RouteNames(routes), before);

    const std::string quick = CardFile("QuickPoint.tn");
    ASSERT_EQ(book->ExportQuickPoints(quick.c_str()), 0);
    ASSERT_EQ(book->DeleteAllQuickPoints(), 0);
    ASSERT_EQ(book->ImportQuickPoints(quick.c_str()), 0);
    EXPECT_EQ(book->GetQuickPointCount(), 2);
    UIListItem item;
    // The point must return to its own slot: slot 2 holds x = 1072541585 and slot 1 is still
    // empty, so the import does not close gaps.
    ASSERT_EQ(book->GetQuickPoint(2, &item), 0);
    EXPECT_EQ(item.x, Place("quick", 2).x);
    EXPECT_EQ(book->GetQuickPoint(1, &item), -1);

    // A damaged file is refused whole and the list stays as it is.
    FILE* f = fopen(CardFile("AddrBook.tn").c_str(), "r+b");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(fseek(f, 40, SEEK_SET), 0);
    int byte = fgetc(f);
    ASSERT_NE(byte, EOF);
    // Reading moved the position on by one, so it is set back to the same byte. C also requires a
    // positioning call between a read and a write on an update stream.
    ASSERT_EQ(fseek(f, 40, SEEK_SET), 0);
    // XOR with a value other than zero changes the byte whatever it held. Closing the file then
    // flushes the change before the import reads it.
    fputc(byte ^ 0x5A, f);
    fclose(f);
    book->DeleteAll();
    // One entry that is not in the file shows that a refused import neither clears the list nor
    // adds to it.
    ASSERT_EQ(book->AddEntry(Place("kept", 1), nullptr), 0);
    EXPECT_EQ(book->Import(CardFile("AddrBook.tn").c_str()), -1);
    EXPECT_EQ(Rows(book), std::vector<std::string>{"kept|address|1072541485,367779621|0"});
}

// A full list refuses the next entry with the library's failure and keeps every entry.
TEST_F(Durability, FullListsRefuseTheNextEntryAndKeepTheirs) {
    UILib_Status::Instance().SearchMode = UILib_AddrBook::MODE_LIST;
    auto* book = Library<UILib_AddrBook>(4);
    auto* cams = Library<UILib_EEye>(24);
    auto* areas = Library<UILib_BlockedArea>(14);
    auto* saved = Library<UILib_SavedRoute>(23);
    // The limits are asked of the store, so the loops fill each list exactly to its capacity.
    const int bookCap = EDBS_UserData_Capacity(EDBS_LIST_ADDRBOOK);
    const int camCap = EDBS_UserData_Capacity(EDBS_LIST_EEYE);
    const int areaCap = EDBS_UserData_Capacity(EDBS_LIST_BLOCKED_AREA);
    const int savedCap = EDBS_UserData_Capacity(EDBS_LIST_SAVED_ROUTE);
    for (int k = 0; k < bookCap; ++k) ASSERT_EQ(book->AddEntry(Place(("b" + std::to_string(k)).c_str(), k), nullptr), 0);
    for (int k = 0; k < camCap; ++k) cams->AddCamera(Place(("c" + std::to_string(k)).c_str(), k));
    for (int k = 0; k < areaCap; ++k) {
        areas->SetNewArea(("a" + std::to_string(k)).c_str(), 1072541385 + k, 367779521, 100);
        ASSERT_EQ(areas->AddArea(), 0);
    }
    for (int k = 0; k < savedCap; ++k) {
        RouteHistEntry r = Route(("s" + std::to_string(k)).c_str());
        ASSERT_EQ(saved->Add(&r), 0);
    }

    EXPECT_EQ(book->AddEntry(Place("one too many", 999), nullptr), -1);
    cams->AddCamera(Place("one too many", 999));   // traced, nothing returned
    areas->SetNewArea("one too many", 1, 2, 100);
    EXPECT_EQ(areas->AddArea(), -1);
    RouteHistEntry extra = Route("one too many");
    EXPECT_EQ(saved->Add(&extra), -1);
    // The home entry is accepted although the book is full, and the count below still equals the
    // capacity: it takes no place in the list.
    EXPECT_EQ(book->AddHome(Place("home", 1)), 0);
    EXPECT_EQ(book->AddHome(Place("second home", 2)), -1);   // one home entry only

    EXPECT_EQ(book->GetCount(), bookCap);
    EXPECT_EQ(cams->GetCount(), camCap);
    EXPECT_EQ(areas->GetCount(), areaCap);
    EXPECT_EQ(saved->GetCount(), savedCap);
    std::vector<std::string> rows = Rows(book);
    // First and last names together show that nothing was pushed out to make room. The prefix
    // lengths fit the present capacities: five characters need a three-digit last index, and the
    // four used for areas need two digits.
    EXPECT_EQ(rows.front().substr(0, 3), "b0|");
    EXPECT_EQ(rows.back().substr(0, 5), "b" + std::to_string(bookCap - 1) + "|");
    rows = Rows(cams);
    EXPECT_EQ(rows.back().substr(0, 5), "c" + std::to_string(camCap - 1) + "|");
    rows = Rows(areas);
    EXPECT_EQ(rows.back().substr(0, 4), "a" + std::to_string(areaCap - 1) + "|");
    EXPECT_EQ(RouteNames(saved).back(), "s" + std::to_string(savedCap - 1));
    UIListItem home;
    // The refused second home must not have replaced the first.
    ASSERT_EQ(book->GetHome(&home), 0);
    EXPECT_STREQ(home.name.c_str(), "home");
}

}  // namespace
