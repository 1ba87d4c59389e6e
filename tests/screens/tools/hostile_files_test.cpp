// Hostile files where the screens read and write: every reader refuses a FIFO, a device, a
// folder, a dangling or looping link and a huge sparse file at once, with a line in the
// error report; every writer replaces a link or FIFO planted at its name and writes
// nothing outside; a backup cut off before its end leaves no temporary for ever.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "Cell/Base/CellFW.h"
#include "Cell/Tools/XmlPages.h"
#include "Lib/GpsLog.h"
#include "Lib/QrEncoder.h"
#include "Lib/UILib_Common.h"
#include "Source/Proxy/UserData.h"
#include "platform/vkl/VKL.h"
#include "platform/vkl/VKL_Files.h"
#include "tests/platform/vkl/SpecialFiles.h"
#include "tests/platform/vkl/WithinDeadline.h"
#include "tests/screens/navi/NaviScreens.h"

extern char** environ;

namespace {

// The updater's exit status on a request, or -1 when it has not ended within 3 s. It runs
// from the program folder's Tools, where it notes the request, as the navigator starts it.
int RunUpdater(const std::string& home, const std::string& request) {
    const std::string exe = home + "/Tools/DataUpdate";
    std::error_code ec;
    std::filesystem::create_directories(home + "/Tools", ec);
    if (!std::filesystem::exists(exe)) std::filesystem::create_symlink(NAVI_UPDATER, exe, ec);
    pid_t pid = 0;
    char* argv[] = {const_cast<char*>(exe.c_str()), const_cast<char*>(request.c_str()), nullptr};
    if (posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv, environ) != 0) return -2;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > until) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -3;
}

constexpr uint32_t kSearchUpdate = 0x57000003;

}  // namespace

class HostileFiles : public NaviScreens {
protected:
    void SetUp() override {
        NaviScreens::SetUp();
        StandIns({2, 38, 64});
        char folder[260];
        ASSERT_EQ(VKL_Get_Log_Dir(folder, sizeof folder), 0);
        logDir_ = folder;
        outside_ = Home() + "/../outside-" + std::to_string(getpid()) + ".txt";
        std::ofstream(outside_) << "keep me";
    }
    void TearDown() override {
        std::filesystem::remove(outside_);
        NaviScreens::TearDown();
    }
    std::string Report() const { return FileBytes(Card() + "/ErrorReport.txt"); }
    std::string logDir_, outside_;
};

NAVI_BOTH_SKINS(HostileFiles);

TEST_P(HostileFiles, EveryReaderRefusesASpecialFileAtOnceAndReportsIt) {
    const struct {
        const char* reader;
        std::string path;
        std::function<bool()> refused;
    } readers[] = {
        {"help page", Home() + "/NaviHelp.xml", [&] { return !XmlPages().Load(Home() + "/", "NaviHelp.xml"); }},
        {"GPS log index", logDir_ + "LogIndex.txt",
         [] {
             GpsLog::Instance().LoadLogIndex();
             return GpsLog::Instance().LogCount == 0;
         }},
        {"GPS log", logDir_ + "Drive.txt",
         [&] { return VKL_VDD_Start_Playing_LogFile((logDir_ + "Drive.txt").c_str(), 1000, 1) == -1; }},
        {"address book backup", Card() + "/AddrBook.tn",
         [&] { return PIF_AddrBook_Import((Card() + "/AddrBook.tn").c_str()) != 0; }},
        {"destination history backup", Card() + "/DestHist.tn",
         [&] { return PIF_DestHist_Import((Card() + "/DestHist.tn").c_str()) != 0; }},
        {"update request", Home() + "/DataUpdate.conf", [&] { return RunUpdater(Home(), Home() + "/DataUpdate.conf") == 1; }},
        {"route snapshot list", Home() + "/RcSnapShotFile.txt",
         [] {
             const bool opened = UILib_Common::Instance().OpenSnapshotFile();
             UILib_Common::Instance().CloseRouteSnapFile();
             return !opened;
         }},
    };
    for (const auto& r : readers) {
        for (const SpecialFile& s : SpecialFiles()) {
            PlaceSpecialFile(r.path, s);
            const size_t before = Report().size();
            WithinDeadline(std::string(r.reader) + " as a " + s.what,
                           [&] { EXPECT_TRUE(r.refused()) << r.reader << " as a " << s.what; });
            EXPECT_NE(Report().find(r.path, before), std::string::npos)
                << r.reader << " as a " << s.what << ": no report line\n"
                << Report().substr(before);
            std::error_code ec;
            std::filesystem::remove_all(r.path, ec);
        }
    }
}

TEST_P(HostileFiles, EveryWriterReplacesALinkOrFifoPlantedAtItsNameAndWritesNothingOutside) {
    std::ofstream(Home() + "/logo-source.bmp") << "BM picture";
    const uint8_t pixels[4 * 4 * 3] = {};
    const struct {
        const char* writer;
        std::string path;
        std::function<bool()> write;   // true when it wrote the file
        bool refuses;                  // a name that is not a plain file is refused instead of replaced
    } writers[] = {
        {"logo copy", Home() + "/Logo.bmp",
         [&] {
             return VKL_Fenrik_File_Copy((Home() + "/Logo.bmp").c_str(), (Home() + "/logo-source.bmp").c_str()) == 0;
         },
         false},
        {"sharing code picture", Home() + "/QR.bmp",
         [&] { return QrCode_WriteBmp(nullptr, (Home() + "/QR.bmp").c_str(), pixels, 4, 4, 24) == 1; }, false},
        {"address book backup", Card() + "/AddrBook.tn",
         [&] { return PIF_AddrBook_Export((Card() + "/AddrBook.tn").c_str()) == 0; }, true},
        {"GPS device log", logDir_ + "Device.txt",
         [&] { return VKL_VDD_Start_Save_GPS_Log((logDir_ + "Device.txt").c_str()) == 0; }, true},
    };
    for (const auto& w : writers) {
        for (const bool link : {true, false}) {
            const std::string what = std::string(w.writer) + (link ? " at a link" : " at a FIFO");
            std::error_code ec;
            std::filesystem::remove(w.path, ec);
            if (link) {
                ASSERT_EQ(symlink(outside_.c_str(), w.path.c_str()), 0);
            } else {
                ASSERT_EQ(mkfifo(w.path.c_str(), 0600), 0);
            }
            bool wrote = false;
            WithinDeadline(what, [&] { wrote = w.write(); });
            EXPECT_EQ(FileBytes(outside_), "keep me") << what;
            EXPECT_EQ(wrote, !w.refuses) << what;
            if (!w.refuses) {
                EXPECT_TRUE(IsRegularName(w.path)) << what;
            }
            std::filesystem::remove(w.path, ec);
        }
    }
}

// The update request is the file the updater is started on: a link planted at its name
// is replaced by the request, never written through.
TEST_P(HostileFiles, TheUpdateRequestReplacesALinkPlantedAtItsName) {
    std::ofstream(Card() + "/DataUpdate.dat", std::ios::binary) << "PKGDE-01rest";
    std::filesystem::create_directories(Home() + "/MapData/R338");
    const std::string request = Home() + "/DataUpdate.conf";
    for (const bool link : {true, false}) {
        std::error_code ec;
        std::filesystem::remove(request, ec);
        if (link) {
            ASSERT_EQ(symlink(outside_.c_str(), request.c_str()), 0);
        } else {
            ASSERT_EQ(mkfifo(request.c_str(), 0600), 0);
        }
        ASSERT_TRUE(OpenCell(65));
        // The tap runs on this thread: a write that waited on the FIFO would hang it, so a
        // reader is opened after the deadline to set it free and fail the case.
        bool done = false;
        std::thread guard([&] {
            for (int i = 0; i < 300 && !__atomic_load_n(&done, __ATOMIC_ACQUIRE); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (!__atomic_load_n(&done, __ATOMIC_ACQUIRE) && !link) {
                ADD_FAILURE() << "the request's write waited on a FIFO";
                const int fd = open(request.c_str(), O_RDONLY | O_NONBLOCK);
                if (fd >= 0) close(fd);
            }
        });
        ASSERT_TRUE(Tap(kSearchUpdate));
        __atomic_store_n(&done, true, __ATOMIC_RELEASE);
        guard.join();
        EXPECT_EQ(FileBytes(outside_), "keep me") << (link ? "link" : "FIFO");
        EXPECT_TRUE(IsRegularName(request)) << (link ? "link" : "FIFO");
        EXPECT_EQ(FileBytes(request).compare(0, 19, "DU_SEARCH_UPDATE=1\n"), 0) << FileBytes(request);
        if (CellFW::GetMessageTextId(MSG_CHANNEL_NOTICE) != 0) Tick(1100);
    }
}

// Backups cut off while being written (a kill, a power cut) leave their temporaries; the
// next backup takes them away, and a restore never reads one.
TEST_P(HostileFiles, TheNextBackupRemovesWhatCutOffBackupsLeft) {
    const std::vector<std::string> stale = {"AddrBook.tn.tmp", "AddrBook.tn.part", "DestHist.tn.part",
                                            "Eeye.tn.part"};
    for (const std::string& name : stale) std::ofstream(Card() + "/" + name) << "half a backup";
    EXPECT_NE(PIF_AddrBook_Import((Card() + "/AddrBook.tn").c_str()), 0) << "no backup yet, only its leftovers";
    ASSERT_EQ(PIF_AddrBook_Export((Card() + "/AddrBook.tn").c_str()), 0);
    for (const std::string& name : stale) EXPECT_FALSE(std::filesystem::exists(Card() + "/" + name)) << name;
    EXPECT_TRUE(IsRegularName(Card() + "/AddrBook.tn"));
    EXPECT_EQ(PIF_AddrBook_Import((Card() + "/AddrBook.tn").c_str()), 0);
}
