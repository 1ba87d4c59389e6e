// The data-update hand-off: the package checks, the request written byte for byte, the
// updater started from the program folder and recognised by its process, and the
// upgrade-service page, in both skins.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "Cell/Base/CellFW.h"
#include "Cell/Tools/Cell_DataUpdate.h"
#include "Lib/UILib_Status.h"
#include "platform/vkl/VKL.h"
#include "platform/wince/wince.h"
#include "tests/screens/navi/NaviScreens.h"

extern char** environ;

namespace {

constexpr uint32_t kEeye = 0x57000000, kReturn = 0x57000002, kSearch = 0x57000003, kCameraLine = 0x57000006;
constexpr uint32_t kOutlets = 0x58000002, kUpgradeText = 0x58000003;
// The demo map-data version record: bytes 17 and 18.
const std::string kMap = "DE";

std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The tool menu's stand-in: opens a page as the menu would.
constexpr uint32_t kOpen = 0x2FFF3;
class Opener : public CellNavi {
public:
    int OnEvent(uint32_t id, uint32_t p1, uint32_t p2) override {
        if (id == kOpen) return PushCell(static_cast<int32_t>(p1)), 0;
        return CellNavi::OnEvent(id, p1, p2);
    }
};

LRESULT Plain(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcW(w, m, wp, lp); }

}  // namespace

class DataUpdate : public NaviScreens {
protected:
    void SetUp() override {
        NaviScreens::SetUp();
        StandIns({2, 38, 64});
        UILib_Status::Instance().DataUpdateState = 0;
        std::filesystem::create_directories(Home() + "/MapData/R338");
        HoldUnitLock();
    }
    void TearDown() override {
        ReleaseUnitLock();
        CloseScreens();
        if (foreign_) DestroyWindow(foreign_);
        for (pid_t pid : started_) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        VKL_Test_SetStoragePresent(-1);
        std::ofstream(Home() + "/navi.ini") << "[COMMON]\n";
        VKL_Config_Reload();
        NaviScreens::TearDown();
    }
    void Config(const std::string& text) {
        std::ofstream(Home() + "/navi.ini") << text;
        VKL_Config_Reload();
    }
    // This process is the navigator that hands over: while a test runs it holds the card's
    // instance lock, as the program does for as long as it runs.
    std::string UnitLockPath() const { return Card() + "/" VKL_UNIT_LOCK_FILE; }
    void HoldUnitLock() {
        unitLock_ = open(UnitLockPath().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(unitLock_, 0);
        ASSERT_EQ(flock(unitLock_, LOCK_EX | LOCK_NB), 0);
    }
    void ReleaseUnitLock() {
        if (unitLock_ >= 0) close(unitLock_);
        unitLock_ = -1;
    }
    // The package header: map-data version at 3 and 4, its own version at 6 and 7.
    void Package(const std::string& map, const std::string& version) {
        std::ofstream(Card() + "/DataUpdate.dat", std::ios::binary) << "PKG" << map << "-" << version << "rest";
    }
    void Installed(const std::string& version) {
        std::ofstream(Home() + "/MapData/R338/000.DAT", std::ios::binary)
            << std::string(32, 'h') << "SEARCH" << version << "tail";
    }
    void InstallUpdater() {
        std::filesystem::create_directories(Home() + "/Tools");
        std::filesystem::create_symlink(NAVI_UPDATER, Home() + "/Tools/DataUpdate");
    }
    // An updater that starts but never shows a window.
    void InstallSilentUpdater() {
        std::filesystem::create_directories(Home() + "/Tools");
        std::ofstream(Home() + "/Tools/DataUpdate") << "#!/bin/sh\nexec sleep 30\n";
        chmod((Home() + "/Tools/DataUpdate").c_str(), 0755);
    }
    // A window of this process that merely bears the updater's title.
    void ForeignWindow() {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = Plain;
        wc.lpszClassName = u"DataUpdate";
        RegisterClassW(&wc);
        foreign_ = CreateWindowExW(0, u"DataUpdate", u"DataUpdate", WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr,
                                   nullptr, nullptr);
        ASSERT_NE(foreign_, nullptr);
    }
    // Taps and notes the updater the screen started, to end it afterwards.
    bool TapUpdate(uint32_t button) {
        auto* screen = static_cast<Cell_DataUpdate*>(Top());
        const bool tapped = Tap(button);
        if (screen && screen->GetUpdaterProcessId()) started_.push_back(static_cast<pid_t>(screen->GetUpdaterProcessId()));
        return tapped;
    }
    std::string Request() const { return Read(Home() + "/DataUpdate.conf"); }
    bool RequestWritten() const { return std::filesystem::exists(Home() + "/DataUpdate.conf"); }
    std::string UpdaterLog() const { return Read(Home() + "/Tools/DataUpdate.log"); }
    std::string Expected(bool search) const {
        const std::string exe = std::filesystem::path(std::filesystem::read_symlink("/proc/self/exe")).filename();
        const std::string map = Home() + "/MapData/";
        return std::string(search ? "DU_SEARCH_UPDATE=1\nDU_SEARCH_FILE_SRC=" + Card() + "/DataUpdate.dat\nDU_SEARCH_DIR_DST=" +
                                        map + "R338\n"
                                  : "DU_EEYE_UPDATE=1\nDU_EEYE_FILE_SRC=" + Card() + "/EeyeIncrement.dat\nDU_EEYE_FILE_DST=" +
                                        map + "EeyeIncrement.dat\n") +
               "DU_NAVI_WINDOW_TITLE=Zorvane\nDU_NAVI_WINDOW_CLASS=Zorvane\nDU_NAVI_EXE_PATH=" + Home() + "/" + exe +
               "\nDU_NAVI_AUTO_START=1\n";
    }
    uint32_t Notice() { return CellFW::GetMessageTextId(MSG_CHANNEL_NOTICE); }
    HWND foreign_ = nullptr;
    std::vector<pid_t> started_;
    int unitLock_ = -1;
};

NAVI_BOTH_SKINS(DataUpdate);

TEST_P(DataUpdate, TheRequestIsWrittenByteForByteAndTheUpdatersWindowEndsTheNavigator) {
    Package(kMap, "01");   // nothing installed: any version of this map data
    InstallUpdater();
    ForeignWindow();       // titled like the updater, it neither stops the hand-over nor counts as its window
    ASSERT_TRUE(OpenCell(65));
    ASSERT_TRUE(FormShown(87));
    EXPECT_FALSE(Visible(kCameraLine));
    auto* screen = static_cast<Cell_DataUpdate*>(Top());
    EXPECT_STREQ(screen->GetSearchDataVersion(), "XX");
    ASSERT_TRUE(TapUpdate(kSearch));
    EXPECT_EQ(Request(), Expected(true));
    EXPECT_NE(screen->GetUpdaterProcessId(), 0u);
    EXPECT_TRUE(screen->HandedOver());
    EXPECT_EQ(UpdaterLog(), "request " + Home() + "/DataUpdate.conf 7\nwould install " + Card() +
                                "/DataUpdate.dat to " + Home() + "/MapData/R338\n");
}

// The round trip: the navigator hands over and ends; the updater then starts the program the
// request names, once, so that the driver is back on the map: also when the navigator has
// ended before the updater's first instruction. A request naming a program outside the
// navigator's folder starts nothing.
TEST_P(DataUpdate, OnceTheNavigatorHasEndedTheUpdaterStartsItAgain) {
    Package(kMap, "01");
    InstallUpdater();
    ASSERT_TRUE(OpenCell(65));
    ASSERT_TRUE(TapUpdate(kSearch));
    ASSERT_TRUE(static_cast<Cell_DataUpdate*>(Top())->HandedOver());
    // This process stays; the updater it started goes, and a navigator of our own hands over.
    for (pid_t pid : started_) kill(pid, SIGKILL), waitpid(pid, nullptr, 0);
    started_.clear();
    ReleaseUnitLock();
    const std::string request = Home() + "/DataUpdate.conf", marker = Home() + "/restarted";
    const std::string exe = Home() + "/" + std::filesystem::path(std::filesystem::read_symlink("/proc/self/exe")).filename().string();
    std::ofstream(exe) << "#!/bin/sh\necho \"$0 $NAVI_CARD\" >> " << marker << "\n";
    chmod(exe.c_str(), 0755);
    const std::string outside = Home() + "/elsewhere.conf", stray = Home() + "/../stray";
    std::ofstream(outside) << Request().replace(Request().find("DU_NAVI_EXE_PATH=") + 17,
                                                exe.size(), stray);
    const std::string updater = Home() + "/Tools/DataUpdate", lockPath = UnitLockPath();
    const char* const sh = "/bin/sh";
    // The updater begins only after the navigator that started it has gone (and been reaped).
    const char* const late = "while kill -0 $PPID 2>/dev/null; do sleep 0.02; done; exec \"$0\" \"$1\"";
    const struct {
        std::string request;
        bool endsFirst;   // the navigator ends before the updater's first instruction
        const char* logged;
        bool restarted;
    } cases[] = {{outside, false, "not started: ", false}, {request, false, "started ", true}, {request, true, "started ", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request + (c.endsFirst ? ", ended first" : ""));
        std::filesystem::remove(Home() + "/Tools/DataUpdate.log");
        std::filesystem::remove(marker);
        // Close-on-exec: a program another thread of this process starts meanwhile must not keep
        // the write end open, or the stand-in navigator would never see it close.
        int fds[2];
        ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
        const pid_t navigator = fork();
        ASSERT_GE(navigator, 0);
        if (navigator == 0) {
            close(fds[1]);
            // As the program does for as long as it runs: the card's instance lock.
            const int lock = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            if (lock < 0 || flock(lock, LOCK_EX | LOCK_NB) != 0) _exit(3);
            pid_t pid = 0;
            if (c.endsFirst) {
                char* args[] = {const_cast<char*>(sh), const_cast<char*>("-c"), const_cast<char*>(late),
                                const_cast<char*>(updater.c_str()), const_cast<char*>(c.request.c_str()), nullptr};
                _exit(posix_spawn(&pid, sh, nullptr, nullptr, args, environ) == 0 ? 0 : 2);
            }
            char* args[] = {const_cast<char*>(updater.c_str()), const_cast<char*>(c.request.c_str()), nullptr};
            if (posix_spawn(&pid, updater.c_str(), nullptr, nullptr, args, environ) != 0) _exit(2);
            char byte;
            while (read(fds[0], &byte, 1) > 0) {
            }
            _exit(0);   // handed over: the navigator ends
        }
        close(fds[0]);
        const auto logged = [&](const std::string& part) { return UpdaterLog().find(part) != std::string::npos; };
        if (c.endsFirst) {
            int status = -1;
            ASSERT_EQ(waitpid(navigator, &status, 0), navigator);
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!logged("request " + c.request) && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_TRUE(logged("request " + c.request)) << UpdaterLog();
        close(fds[1]);
        if (!c.endsFirst) waitpid(navigator, nullptr, 0);
        // Past the updater's own 30 s wait for the navigator's end.
        until = std::chrono::steady_clock::now() + std::chrono::seconds(40);
        while (!logged(c.logged) && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_TRUE(logged(c.logged)) << UpdaterLog();
        if (c.restarted) {
            until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (Read(marker).empty() && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            EXPECT_EQ(Read(marker), exe + " " + Card() + "\n");   // started once, on the same card
        } else {
            EXPECT_EQ(Read(marker), "");
        }
    }
}

TEST_P(DataUpdate, OnlyANewerPackageOfTheInstalledMapDataIsHandedOver) {
    const struct {
        const char* installed;
        const char* map;
        const char* package;
        bool accepted;
    } cases[] = {{"29", "DE", "31", true},  {"29", "DE", "2A", true},  {"29", "DE", "29", false},
                 {"31", "DE", "29", false}, {"29", "DF", "31", false}, {"29", "DE", "30", true}};
    for (const auto& c : cases) {
        std::filesystem::remove(Home() + "/DataUpdate.conf");
        Installed(c.installed);
        Package(c.map, c.package);
        ASSERT_TRUE(OpenCell(65));
        if (Notice()) Tick(1100);
        ASSERT_TRUE(TapUpdate(kSearch));
        EXPECT_EQ(RequestWritten(), c.accepted) << c.installed << " " << c.map << c.package;
        EXPECT_EQ(Notice(), c.accepted ? 0u : 34u) << c.installed << " " << c.map << c.package;
        // No updater installed: nothing started, the navigator goes on.
        EXPECT_FALSE(static_cast<Cell_DataUpdate*>(Top())->HandedOver());
        Tick(1100);
    }
    std::filesystem::remove(Card() + "/DataUpdate.dat");
    ASSERT_TRUE(OpenCell(65));
    ASSERT_TRUE(TapUpdate(kSearch));
    EXPECT_EQ(Notice(), 34u);
    // The refusal tells the driver what to check.
    EXPECT_EQ(TextUtf8(0x12660000), "未找到可用的增量更新包, 请确认操作过程是否正确。");
}

TEST_P(DataUpdate, TheCameraUpdateNeedsOnlyItsFileAndShowsTheInstalledVersion) {
    std::ofstream(Home() + "/MapData/EeyeIncrement.dat", std::ios::binary) << std::string(32, 'e') << "A1B2C3D4";
    ASSERT_TRUE(OpenCell(65));
    EXPECT_TRUE(Visible(kCameraLine));
    EXPECT_EQ(TextUtf8(kCameraLine), "注 : 当前电子眼数据版本为1B23D版。");
    ASSERT_TRUE(TapUpdate(kEeye));
    EXPECT_EQ(Notice(), 34u);
    EXPECT_FALSE(RequestWritten());
    Tick(1100);
    std::ofstream(Card() + "/EeyeIncrement.dat") << "x";
    ASSERT_TRUE(TapUpdate(kEeye));
    EXPECT_EQ(Request(), Expected(false));
}

TEST_P(DataUpdate, WithoutACardOrAWritableRequestNothingIsStarted) {
    Package(kMap, "01");
    InstallUpdater();
    VKL_Test_SetStoragePresent(0);
    ASSERT_TRUE(OpenCell(65));
    ASSERT_TRUE(TapUpdate(kSearch));
    EXPECT_EQ(Notice(), 11u);
    ASSERT_TRUE(TapUpdate(kEeye));
    EXPECT_FALSE(RequestWritten());
    VKL_Test_SetStoragePresent(-1);
    Tick(1100);

    // A request that cannot be written is not handed over.
    std::filesystem::create_directories(Home() + "/DataUpdate.conf");
    ASSERT_TRUE(TapUpdate(kSearch));
    EXPECT_EQ(Notice(), 31u);
    std::filesystem::remove(Home() + "/DataUpdate.conf");
    Tick(1100);

    // A value with a control character would add lines of its own: refused whole.
    Config("[COMMON]\nNAVI_WINDOW_NAME=Zor\tvane\n");
    ASSERT_TRUE(TapUpdate(kSearch));
    EXPECT_EQ(Notice(), 31u);
    EXPECT_FALSE(RequestWritten());
    UIString text;
    auto* screen = static_cast<Cell_DataUpdate*>(Top());
    EXPECT_FALSE(screen->BuildRequest(Cell_DataUpdate::SEARCH_DATA, "/card\nDU_NAVI_EXE_PATH=/bin/sh", text));
    EXPECT_FALSE(std::filesystem::exists(Home() + "/Tools/DataUpdate.log"));
    EXPECT_FALSE(screen->HandedOver());
}

TEST_P(DataUpdate, ARunningUpdaterIsNotStartedAgainAndOneThatNeverShowsLeavesTheNavigatorRunning) {
    InstallUpdater();
    std::ofstream(Home() + "/old.conf") << "DU_EEYE_UPDATE=1\n";
    PROCESS_INFORMATION running = {};
    std::u16string line = u"\"";
    for (char c : Home() + "/old.conf") line += static_cast<char16_t>(c);
    line += u"\"";
    std::u16string app;
    for (char c : Home() + "/Tools/DataUpdate") app += static_cast<char16_t>(c);
    ASSERT_TRUE(CreateProcessW(app.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &running));
    started_.push_back(static_cast<pid_t>(running.dwProcessId));
    CloseHandle(running.hProcess);
    CloseHandle(running.hThread);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!FindProcessWindowW(running.dwProcessId, nullptr, u"DataUpdate") && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_NE(FindProcessWindowW(running.dwProcessId, nullptr, u"DataUpdate"), nullptr);

    Package(kMap, "01");
    ASSERT_TRUE(OpenCell(65));
    ASSERT_TRUE(TapUpdate(kSearch));
    auto* screen = static_cast<Cell_DataUpdate*>(Top());
    EXPECT_EQ(screen->GetUpdaterProcessId(), 0u);
    EXPECT_FALSE(screen->HandedOver());
    EXPECT_EQ(UpdaterLog(), "request " + Home() + "/old.conf 1\n");

    // One that never shows its window: the navigator waits its two seconds and goes on.
    for (pid_t pid : started_) kill(pid, SIGKILL), waitpid(pid, nullptr, 0);
    started_.clear();
    std::filesystem::remove(Home() + "/Tools/DataUpdate");
    InstallSilentUpdater();
    ForeignWindow();
    const auto before = std::chrono::steady_clock::now();
    ASSERT_TRUE(TapUpdate(kSearch));
    EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(1900));
    EXPECT_NE(screen->GetUpdaterProcessId(), 0u);
    EXPECT_FALSE(screen->HandedOver());
    EXPECT_EQ(TopCell(), 65);
}

TEST_P(DataUpdate, AnUnreadableMapDataVersionStillShowsThePageWithItsButtonsOff) {
    Config("[PLATFORM]\nMAPDATA_VERSION=SHORT\n");
    Package(kMap, "01");
    UseCell(64, [] { return static_cast<Cell*>(new Opener); });
    ASSERT_TRUE(OpenCell(64));
    PostUI(kOpen, 65);
    Pump();
    ASSERT_EQ(TopCell(), 65);
    ASSERT_TRUE(FormShown(87));
    EXPECT_FALSE(static_cast<Cell_DataUpdate*>(Top())->HasMapDataVersion());
    EXPECT_FALSE(Pressable(kSearch));
    EXPECT_FALSE(Pressable(kEeye));
    ASSERT_TRUE(Tap(kReturn));
    EXPECT_EQ(TopCell(), 64);
}

TEST_P(DataUpdate, TheUpgradePageShowsUpgradeIniAndOpensTheOutlets) {
    std::ofstream(Home() + "/Upgrade.ini", std::ios::binary) << "\xc9\xfd\xbc\xb6";   // "升级"
    ASSERT_TRUE(OpenCell(66));
    ASSERT_TRUE(FormShown(88));
    EXPECT_EQ(Text(kUpgradeText), "\xc9\xfd\xbc\xb6");
    EXPECT_EQ(Text(0x58000004), Gbk(168));
    ASSERT_TRUE(Tap(kOutlets));
    EXPECT_EQ(TopCell(), 38);
    EXPECT_EQ(UILib_Status::Instance().SearchMode, 16);
    EXPECT_EQ(UILib_Status::Instance().DataUpdateState, 1);
    CloseScreens();
    EXPECT_EQ(UILib_Status::Instance().DataUpdateState, 0);
}
