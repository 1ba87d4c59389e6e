// The built program against its surroundings: starts racing for one station,
// stop signals, slow and holding clients of the station, special files in place of
// its configuration and report, and a card it cannot use.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/shell/app/ShellTestEnv.h"

namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

const std::string kRoot = NAVI_TEST_ROOT;
const milliseconds kStartLimit(30000);
const milliseconds kStopLimit(20000);

// A program folder, card and station of its own, so that lanes run side by side.
struct Lane {
    std::string dir, home, card, station;

    explicit Lane(const std::string& name) {
        dir = ShellTestDirs().base + "/" + name;
        home = dir + "/home";
        card = dir + "/card";
        station = dir + "/station";
        for (const std::string* d : {&home, &card, &station}) fs::create_directories(*d);
        for (const char* f : {"navi.ini", "FenrikConfig.dat"})
            fs::copy_file(kRoot + "/" + f, home + "/" + f, fs::copy_options::overwrite_existing);
    }
    std::vector<std::string> Env() const {
        return {"NAVI_HOME=" + home, "NAVI_CARD=" + card, "NAVI_STATION=" + station, "NAVI_HEADLESS=1"};
    }
    pid_t Start(const std::string& log) const { return ShellTestSpawn(kRoot + "/navi", {}, dir + "/" + log, Env()); }
    std::vector<std::string> Entries(const char* suffix) const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(station)) {
            std::string name = e.path().filename().string();
            const size_t n = std::char_traits<char>::length(suffix);
            if (name.rfind("w-", 0) == 0 && name.size() > n && name.compare(name.size() - n, n, suffix) == 0)
                out.push_back(name);
        }
        return out;
    }
    // The window's record and socket are in the station once the window exists.
    bool WaitWindow() const {
        return ShellTestWaitFor([&] { return !Entries(".rec").empty() && !Entries(".sock").empty(); }, kStartLimit);
    }
    std::string Socket() const { return station + "/" + Entries(".sock").front(); }
    std::string Log(const std::string& name) const { return ShellTestReadFile(dir + "/" + name); }
};

int ConnectTo(const std::string& path) {
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr = {};
    addr.sun_family = AF_UNIX;
    snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
    if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

bool Alive(pid_t pid) { return waitpid(pid, nullptr, WNOHANG) == 0; }

}  // namespace

// Two starts at one moment (or a few milliseconds apart) leave exactly one process:
// the second shows the first and ends with 0 without starting anything.
TEST(ShellRobust, TwoStartsRacingLeaveOneProcess) {
    const int kLanes = 4, kTrialsPerLane = 5;
    std::vector<std::thread> lanes;
    std::atomic<int> trials{0};
    for (int l = 0; l < kLanes; ++l) {
        lanes.emplace_back([&, l] {
            Lane lane("race" + std::to_string(l));
            for (int t = 0; t < kTrialsPerLane; ++t) {
                const std::string tag = "lane " + std::to_string(l) + " trial " + std::to_string(t);
                pid_t a = lane.Start("a.log");
                if (t % 3) std::this_thread::sleep_for(milliseconds(10 * (t % 3)));   // gaps of 0, 10, 20 ms
                pid_t b = lane.Start("b.log");
                ASSERT_GT(a, 0);
                ASSERT_GT(b, 0);
                pid_t loser = 0;
                int status = 0;
                ASSERT_TRUE(ShellTestWaitFor(
                    [&] {
                        for (pid_t p : {a, b})
                            if (waitpid(p, &status, WNOHANG) == p) loser = p;
                        return loser != 0;
                    },
                    kStartLimit))
                    << tag << ": both still run";
                EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << tag;
                pid_t winner = loser == a ? b : a;
                EXPECT_TRUE(lane.WaitWindow()) << tag;
                EXPECT_TRUE(Alive(winner)) << tag;
                EXPECT_EQ(lane.Entries(".rec").size(), 1u) << tag;
                kill(winner, SIGTERM);
                EXPECT_EQ(ShellTestWaitExit(winner, kStopLimit), 0) << tag;
                ++trials;
            }
            std::string b = lane.Log("b.log") + lane.Log("a.log");
            // Every loser ended before its stop sequence; each winner ran one.
            size_t stops = 0;
            for (size_t at = 0; (at = b.find("[SHELL] stop: DestroyWindow", at)) != std::string::npos; ++at) ++stops;
            EXPECT_EQ(stops, static_cast<size_t>(kTrialsPerLane)) << "lane " << l;
        });
    }
    for (std::thread& t : lanes) t.join();
    EXPECT_EQ(trials, kLanes * kTrialsPerLane);
}

// SIGTERM ends the program as "navi-send close" does: the stop sequence runs, the
// database is closed with its log checkpointed, the station's entries go, exit 0.
// Meanwhile a client trickling bytes and one holding connections do not keep a
// capture from being served within a second. The configured class name is empty
// here: the default is taken and said.
TEST(ShellRobust, StopSignalRunsTheStopSequenceWhileClientsMisbehave) {
    Lane lane("sigterm");
    std::ofstream(lane.home + "/navi.ini") << "[COMMON]\nNAVI_CLASS_NAME=\n";
    pid_t navi = lane.Start("navi.log");
    ASSERT_GT(navi, 0);
    ASSERT_TRUE(lane.WaitWindow()) << lane.Log("navi.log");
    // The database is started right after the window.
    EXPECT_TRUE(ShellTestWaitFor([&] { return fs::exists(lane.card + "/navi_edbs.db-wal"); }, kStartLimit));

    const std::string socketPath = lane.Socket();
    int trickle = ConnectTo(socketPath);
    ASSERT_GE(trickle, 0);
    std::atomic<bool> stop{false};
    std::thread trickler([&] {
        char zero = 0;
        while (!stop && send(trickle, &zero, 1, MSG_NOSIGNAL) == 1) std::this_thread::sleep_for(milliseconds(100));
    });
    std::vector<int> held;
    for (int i = 0; i < 40; ++i) held.push_back(ConnectTo(socketPath));
    std::this_thread::sleep_for(milliseconds(300));

    // A station stalled by the trickle or the held connections answers only after they stop
    // (never, here) or after about 0.15 s for each held one; a served capture comes well
    // within the bound, which leaves room for a starting navi-send on a busy machine.
    const auto bound = milliseconds(3000);
    auto asked = std::chrono::steady_clock::now();
    pid_t sender = ShellTestSpawn(kRoot + "/navi-send", {"capture", "robust.png"}, lane.dir + "/send.log", lane.Env());
    ASSERT_GT(sender, 0);
    EXPECT_EQ(ShellTestWaitExit(sender, kStopLimit), 0) << lane.Log("send.log");
    EXPECT_TRUE(ShellTestWaitFor([&] { return fs::exists(lane.home + "/Capture/robust.png"); },
                                 bound))
        << "no capture in time";
    EXPECT_LT(std::chrono::steady_clock::now() - asked, bound);
    stop = true;
    trickler.join();

    kill(navi, SIGTERM);
    EXPECT_EQ(ShellTestWaitExit(navi, kStopLimit), 0) << lane.Log("navi.log");
    close(trickle);
    for (int fd : held)
        if (fd >= 0) close(fd);
    const std::string log = lane.Log("navi.log");
    // The database stops with the service layer the boot started, or alone when it has not.
    EXPECT_TRUE(log.find("[SHELL] stop: SF_SysDirector_Stop") != std::string::npos ||
                log.find("[SHELL] stop: EDBS_Stop") != std::string::npos)
        << log;
    EXPECT_NE(log.find("[SHELL] stop: DestroyWindow"), std::string::npos) << log;
    EXPECT_FALSE(fs::exists(lane.card + "/navi_edbs.db-wal")) << "the database log was not checkpointed";
    EXPECT_FALSE(fs::exists(lane.card + "/navi_edbs.db-shm"));
    EXPECT_TRUE(lane.Entries(".rec").empty());
    EXPECT_TRUE(lane.Entries(".sock").empty());
    EXPECT_NE(ShellTestReadFile(lane.card + "/ErrorReport.txt").find("COMMON/NAVI_CLASS_NAME is empty"),
              std::string::npos);
}

// SIGINT and SIGHUP take the same way out.
TEST(ShellRobust, InterruptAndHangUpStopTheSameWay) {
    for (int sig : {SIGINT, SIGHUP}) {
        Lane lane("signal" + std::to_string(sig));
        pid_t navi = lane.Start("navi.log");
        ASSERT_GT(navi, 0);
        ASSERT_TRUE(lane.WaitWindow());
        kill(navi, sig);
        EXPECT_EQ(ShellTestWaitExit(navi, kStopLimit), 0) << sig << lane.Log("navi.log");
        EXPECT_NE(lane.Log("navi.log").find("[SHELL] stop: DestroyWindow"), std::string::npos) << sig;
    }
}

// Links to endless devices and FIFOs in place of the configuration files and of the
// error report: the start goes on with the defaults, the report lines go to
// standard error. A card that is a plain file: the program runs without a store and
// says so there too.
TEST(ShellRobust, SpecialFilesAndAnUnusableCardDoNotStopTheStart) {
    Lane special("special");
    fs::remove(special.home + "/navi.ini");
    fs::remove(special.home + "/FenrikConfig.dat");
    ASSERT_EQ(symlink("/dev/zero", (special.home + "/navi.ini").c_str()), 0);
    ASSERT_EQ(mkfifo((special.home + "/FenrikConfig.dat").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo((special.card + "/ErrorReport.txt").c_str(), 0600), 0);
    Lane unusable("unusable");
    const std::string cardFile = unusable.dir + "/card-file";
    std::ofstream(cardFile) << "x";
    std::vector<std::string> env = unusable.Env();
    env[1] = "NAVI_CARD=" + cardFile;

    pid_t a = special.Start("navi.log");
    pid_t b = ShellTestSpawn(kRoot + "/navi", {}, unusable.dir + "/navi.log", env);
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    EXPECT_TRUE(special.WaitWindow()) << special.Log("navi.log");
    EXPECT_TRUE(unusable.WaitWindow()) << unusable.Log("navi.log");
    kill(a, SIGTERM);
    kill(b, SIGTERM);
    EXPECT_EQ(ShellTestWaitExit(a, kStopLimit), 0);
    EXPECT_EQ(ShellTestWaitExit(b, kStopLimit), 0);

    const std::string log = special.Log("navi.log");
    for (const char* said : {"navi.ini: not a regular file; using the defaults",
                             "FenrikConfig.dat not a regular file; using 800x480", "its lines go to standard error"})
        EXPECT_NE(log.find(said), std::string::npos) << said << "\n" << log;
    const std::string card = unusable.Log("navi.log");
    for (const char* said : {"is not a writable folder", "running without a store"})
        EXPECT_NE(card.find(said), std::string::npos) << said << "\n" << card;
    EXPECT_EQ(ShellTestReadFile(cardFile), "x");
}

// A FIFO at the engine database's path: the start does not wait on it, goes on without a
// store and says so; the window answers and SIGTERM ends the program cleanly.
TEST(ShellRobust, FifoAtTheDatabasePathDoesNotHangTheStart) {
    Lane lane("dbfifo");
    ASSERT_EQ(mkfifo((lane.card + "/navi_edbs.db").c_str(), 0600), 0);
    const pid_t navi = lane.Start("navi.log");
    ASSERT_GT(navi, 0);
    EXPECT_TRUE(lane.WaitWindow()) << lane.Log("navi.log");
    kill(navi, SIGTERM);
    EXPECT_EQ(ShellTestWaitExit(navi, kStopLimit), 0) << lane.Log("navi.log");
    const std::string said = ShellTestReadFile(lane.card + "/ErrorReport.txt");
    EXPECT_NE(said.find(lane.card + "/navi_edbs.db is not a regular file"), std::string::npos) << said;
    struct stat st;
    ASSERT_EQ(lstat((lane.card + "/navi_edbs.db").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the FIFO was replaced";
}

// A window station that cannot be made: the program runs unreachable, but its report
// and standard error name the station and why, and SIGTERM still ends it.
struct StationCase {
    const char* name;
    const char* why;
};

class ShellStation : public ::testing::TestWithParam<StationCase> {};

namespace {

// The lane's station made unusable in the way `kind` names; false when it cannot be.
bool MakeUnusableStation(const Lane& lane, const std::string& kind, std::string* station) {
    *station = lane.station;
    fs::remove_all(*station);
    if (kind == "symlink") {
        fs::create_directories(lane.dir + "/elsewhere");
        return symlink((lane.dir + "/elsewhere").c_str(), station->c_str()) == 0;
    }
    if (kind == "file") {
        std::ofstream(*station) << "x";
        return true;
    }
    if (kind == "otherUser") {
        fs::create_directories(*station);
        return chown(station->c_str(), 65534, 65534) == 0;
    }
    *station = lane.dir + "/" + std::string(100, 's');
    return true;
}

}  // namespace

TEST_P(ShellStation, UnusableStationIsReportedAndTheSignalStillEndsTheProgram) {
    const StationCase& c = GetParam();
    const std::string kind = c.name;
    if (kind == "otherUser" && geteuid() != 0) GTEST_SKIP() << "only the super-user can give a folder away";
    Lane lane(std::string("station-") + c.name);
    std::string station;
    ASSERT_TRUE(MakeUnusableStation(lane, kind, &station));
    std::vector<std::string> env = lane.Env();
    env[2] = "NAVI_STATION=" + station;
    const pid_t navi = ShellTestSpawn(kRoot + "/navi", {}, lane.dir + "/navi.log", env);
    ASSERT_GT(navi, 0);
    const std::string line = "window station " + station;
    const std::string report = lane.card + "/ErrorReport.txt";
    EXPECT_TRUE(ShellTestWaitFor([&] { return ShellTestReadFile(report).find(line) != std::string::npos; },
                                 kStartLimit))
        << lane.Log("navi.log");
    kill(navi, SIGTERM);
    EXPECT_EQ(ShellTestWaitExit(navi, kStopLimit), 0) << lane.Log("navi.log");
    for (const std::string& said : {ShellTestReadFile(report), lane.Log("navi.log")}) {
        EXPECT_NE(said.find(line), std::string::npos) << said;
        EXPECT_NE(said.find(c.why), std::string::npos) << said;
    }
    if (kind == "otherUser") chown(station.c_str(), 0, 0);
}

// Without a station a second start cannot find the first one's window; the card's lock keeps
// it out all the same: it ends with 0 and says what can be done, the first runs on.
TEST_P(ShellStation, ASecondStartOnTheCardEndsThoughNoWindowCanBeFound) {
    const StationCase& c = GetParam();
    const std::string kind = c.name;
    if (kind == "otherUser" && geteuid() != 0) GTEST_SKIP() << "only the super-user can give a folder away";
    Lane lane(std::string("unit-") + c.name);
    std::string station;
    ASSERT_TRUE(MakeUnusableStation(lane, kind, &station));
    std::vector<std::string> env = lane.Env();
    env[2] = "NAVI_STATION=" + station;
    const std::string report = lane.card + "/ErrorReport.txt";
    const pid_t first = ShellTestSpawn(kRoot + "/navi", {}, lane.dir + "/first.log", env);
    ASSERT_GT(first, 0);
    ASSERT_TRUE(ShellTestWaitFor(
        [&] { return ShellTestReadFile(report).find("window station " + station) != std::string::npos; }, kStartLimit))
        << lane.Log("first.log");
    const pid_t second = ShellTestSpawn(kRoot + "/navi", {}, lane.dir + "/second.log", env);
    ASSERT_GT(second, 0);
    EXPECT_EQ(ShellTestWaitExit(second, kStartLimit), 0) << lane.Log("second.log");
    EXPECT_TRUE(Alive(first));
    const std::string said = ShellTestReadFile(report);
    EXPECT_NE(said.find("another navigator runs on the card " + lane.card), std::string::npos) << said;
    EXPECT_NE(said.find("end it with a signal"), std::string::npos) << said;
    EXPECT_EQ(lane.Log("second.log").find("[SHELL] stop:"), std::string::npos) << "the second start ran";
    kill(first, SIGTERM);
    EXPECT_EQ(ShellTestWaitExit(first, kStopLimit), 0) << lane.Log("first.log");
    if (kind == "otherUser") chown(station.c_str(), 0, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, ShellStation,
                         ::testing::Values(StationCase{"symlink", "is a symbolic link"},
                                           StationCase{"file", "is not a folder"},
                                           StationCase{"otherUser", "folder of another user"},
                                           StationCase{"tooLong", "socket paths would be longer"}),
                         [](const ::testing::TestParamInfo<StationCase>& info) { return info.param.name; });

// A clean stop of the sanitizer build with leak detection on ends with 0: the speech
// library's own allocations are not taken for leaks of ours (without the sanitizers the
// options are not read and the stop ends with 0 all the same).
TEST(ShellRobust, CleanStopEndsWithZeroWithLeakDetectionOn) {
    Lane lane("leaks");
    std::vector<std::string> env = lane.Env();
    env.push_back("ASAN_OPTIONS=detect_leaks=1");
    const pid_t navi = ShellTestSpawn(kRoot + "/navi", {}, lane.dir + "/navi.log", env);
    ASSERT_GT(navi, 0);
    ASSERT_TRUE(lane.WaitWindow()) << lane.Log("navi.log");
    // The sound engine has started, with its speech library, once the start is announced.
    EXPECT_TRUE(ShellTestWaitFor([&] { return lane.Log("navi.log").find("boot start step done") != std::string::npos; },
                                 kStartLimit));
    kill(navi, SIGTERM);
    EXPECT_EQ(ShellTestWaitExit(navi, kStopLimit), 0) << lane.Log("navi.log");
    EXPECT_EQ(lane.Log("navi.log").find("LeakSanitizer"), std::string::npos) << lane.Log("navi.log");
}
