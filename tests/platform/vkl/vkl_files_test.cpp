// Files we read and files we own: no special file hangs or floods a reader, and no link,
// FIFO or file planted at a name we write makes the write land anywhere else.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/vkl/VKL_Files.h"
#include "tests/platform/vkl/SpecialFiles.h"
#include "tests/platform/vkl/VklTestHome.h"
#include "tests/platform/vkl/WithinDeadline.h"

class VklFiles : public VklTestHome {};

TEST_F(VklFiles, EveryReadCallRefusesASpecialFileAtOnceWithOneReportLineEach) {
    const std::string path = home_ + "/read.txt";
    for (const SpecialFile& s : SpecialFiles()) {
        PlaceSpecialFile(path, s);
        const int before = ErrorReportLines();
        WithinDeadline(std::string("reading a ") + s.what, [&] {
            EXPECT_EQ(VKL_File_OpenRead(path.c_str(), VKL_FILE_LIMIT_TEXT), -1) << s.what;
            EXPECT_EQ(VKL_File_OpenStream(path.c_str(), VKL_FILE_LIMIT_TEXT), nullptr) << s.what;
            std::string out = "old";
            EXPECT_EQ(VKL_File_ReadAll(path.c_str(), VKL_FILE_LIMIT_TEXT, &out), -1) << s.what;
            EXPECT_EQ(out, "") << s.what;
            EXPECT_EQ(VKL_File_IsReadable(path.c_str()), s.what == std::string("1 GiB sparse file")) << s.what;
        });
        EXPECT_EQ(ErrorReportLines(), before + 3) << s.what << "\n" << ErrorReport();
    }
    const std::string report = ErrorReport();
    for (const char* why : {"not a regular file", "a link to nothing", "unreadable", "larger than 1048576 bytes"})
        EXPECT_NE(report.find(path + ": " + why), std::string::npos) << why << "\n" << report;
}

TEST_F(VklFiles, AMissingFileIsRefusedWithoutAReportAndARegularOneIsReadWithinItsLimit) {
    const std::string path = home_ + "/read.txt";
    std::string out;
    EXPECT_EQ(VKL_File_ReadAll(path.c_str(), 16, &out), -1);
    EXPECT_EQ(ErrorReportLines(), 0);
    WriteFile(path, "sixteen bytes...");
    EXPECT_EQ(VKL_File_ReadAll(path.c_str(), 16, &out), 0);
    EXPECT_EQ(out, "sixteen bytes...");
    EXPECT_EQ(VKL_File_ReadAll(path.c_str(), 15, &out), -1);
    // A link to a regular file is read as the file (the device's folders hold such links).
    ASSERT_EQ(symlink(path.c_str(), (home_ + "/link.txt").c_str()), 0);
    EXPECT_EQ(VKL_File_ReadAll((home_ + "/link.txt").c_str(), 16, &out), 0);
    // Device-style separators.
    EXPECT_EQ(VKL_File_ReadAll((root_ + "\\home\\read.txt").c_str(), 16, &out), 0);
}

// Whatever was planted at the name (or at its temporary name) is replaced by the file
// written; nothing outside is touched, nothing waits.
TEST_F(VklFiles, AWrittenFileReplacesWhatWasPlantedAndNeverWritesThroughIt) {
    const std::string outside = root_ + "/outside.txt";
    const std::string name = card_ + "/Owned.tn";
    const struct {
        const char* what;
        std::string at;
        bool link;   // a link to the outside file, else a FIFO
    } cases[] = {
        {"link at the name", name, true},
        {"FIFO at the name", name, false},
        {"link at the temporary name", VKL_File_TemporaryOf(name), true},
        {"FIFO at the temporary name", VKL_File_TemporaryOf(name), false},
    };
    for (const auto& c : cases) {
        std::filesystem::create_directories(card_);
        WriteFile(outside, "keep me");
        std::filesystem::remove(name);
        std::filesystem::remove(VKL_File_TemporaryOf(name));
        if (c.link) {
            ASSERT_EQ(symlink(outside.c_str(), c.at.c_str()), 0);
        } else {
            ASSERT_EQ(mkfifo(c.at.c_str(), 0600), 0);
        }
        WithinDeadline(c.what, [&] { EXPECT_EQ(VKL_File_WriteAll(name.c_str(), "new", 3), 0) << c.what; });
        EXPECT_EQ(FileBytes(outside), "keep me") << c.what;
        EXPECT_TRUE(IsRegularName(name)) << c.what;
        EXPECT_EQ(FileBytes(name), "new") << c.what;
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(VKL_File_TemporaryOf(name)))) << c.what;
    }
}

TEST_F(VklFiles, AWriteThatFailsOrIsAbandonedLeavesTheOldFileAndNoTemporary) {
    const std::string name = home_ + "/Owned.txt";
    WriteFile(name, "old");
    {
        VKL_OwnedFile file;
        ASSERT_TRUE(file.Open(name.c_str()));
        ASSERT_TRUE(file.Write("half", 4));
    }   // cut off before its commit
    EXPECT_EQ(FileBytes(name), "old");
    EXPECT_FALSE(std::filesystem::exists(VKL_File_TemporaryOf(name)));
    // The name is a folder now: the rename fails, and says so.
    std::filesystem::remove(name);
    std::filesystem::create_directories(name + "/inside");
    EXPECT_EQ(VKL_File_WriteAll(name.c_str(), "new", 3), -1);
    EXPECT_TRUE(std::filesystem::is_directory(name + "/inside"));
    EXPECT_FALSE(std::filesystem::exists(VKL_File_TemporaryOf(name)));
    EXPECT_NE(ErrorReport().find(name + ": cannot be replaced"), std::string::npos) << ErrorReport();
    // No folder: nothing is made.
    EXPECT_EQ(VKL_File_WriteAll((home_ + "/none/x.txt").c_str(), "x", 1), -1);
}

TEST_F(VklFiles, ALogIsAppendedToOnlyAsARegularFileOfOurOwn) {
    const std::string outside = root_ + "/outside.txt";
    const std::string log = card_ + "/Drive.log";
    std::filesystem::create_directories(card_);
    WriteFile(outside, "keep me");
    ASSERT_EQ(symlink(outside.c_str(), log.c_str()), 0);
    WithinDeadline("log at a link", [&] { EXPECT_EQ(VKL_File_OpenLog(log.c_str()), nullptr); });
    EXPECT_EQ(FileBytes(outside), "keep me");
    std::filesystem::remove(log);
    ASSERT_EQ(mkfifo(log.c_str(), 0600), 0);
    WithinDeadline("log at a FIFO", [&] { EXPECT_EQ(VKL_File_OpenLog(log.c_str()), nullptr); });
    std::filesystem::remove(log);
    for (const char* line : {"one\n", "two\n"}) {
        FILE* f = VKL_File_OpenLog(log.c_str());
        ASSERT_NE(f, nullptr);
        std::fputs(line, f);
        std::fclose(f);
    }
    EXPECT_EQ(FileBytes(log), "one\ntwo\n");
    EXPECT_NE(ErrorReport().find(log + ": "), std::string::npos);
}

TEST_F(VklFiles, StaleTemporariesOfOneKindGoAndNothingElse) {
    std::filesystem::create_directories(card_ + "/AddrBook.tn.part.d");   // a folder is never ours
    for (const char* name : {"AddrBook.tn", "AddrBook.tn.part", "DestHist.tn.tmp", "Eeye.tn.part", "navi.db",
                             "navi.db.part", "notes.tmp"})
        WriteFile(card_ + "/" + name, "x");
    ASSERT_EQ(symlink("/nowhere", (card_ + "/StartHist.tn.part").c_str()), 0);
    VKL_OwnedFile writing;
    ASSERT_TRUE(writing.Open((card_ + "/QuickPoint.tn").c_str()));   // being written now: kept
    EXPECT_EQ(VKL_File_RemoveStaleTemporaries(card_.c_str(), ".tn"), 4);
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(card_)) left.push_back(e.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"AddrBook.tn", "AddrBook.tn.part.d", "QuickPoint.tn.part", "navi.db",
                                              "navi.db.part", "notes.tmp"}));
    EXPECT_TRUE(writing.Write("x", 1));
    EXPECT_TRUE(writing.Commit());
    EXPECT_TRUE(IsRegularName(card_ + "/QuickPoint.tn"));
}

// The error report is a log of ours too: a link planted at its name is not written through
// (its lines go to standard error, the place of last resort).
TEST_F(VklFiles, TheErrorReportIsNeverWrittenThroughAPlantedLink) {
    const std::string outside = root_ + "/outside.txt";
    std::filesystem::create_directories(card_);
    WriteFile(outside, "keep me");
    ASSERT_EQ(symlink(outside.c_str(), (card_ + "/ErrorReport.txt").c_str()), 0);
    testing::internal::CaptureStderr();
    VKL_Error_Report_Write_SrcFile("x.cpp", 7, 0, 2, "a line for the report");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(FileBytes(outside), "keep me");
    EXPECT_NE(err.find("a line for the report"), std::string::npos) << err;
}
