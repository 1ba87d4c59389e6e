// Configuration and data files that are not regular files (links to endless
// devices, FIFOs with no writer, folders) or are far too large: each read is
// refused at once with one report line and the defaults, never hangs or floods.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <future>
#include <thread>

#include "tests/platform/vkl/VklTestHome.h"
#include "tests/platform/vkl/WithinDeadline.h"

namespace {

// One kind of unusable thing that can stand at a path. make expects the path to be free, since
// symlink, mkfifo and mkdir fail on a name that exists.
struct Special {
    const char* what;
    std::function<void(const std::string& path)> make;
};

// The device links never reach an end of file, opening the FIFO for reading would block without a
// writer, and the last entry is a plain file of 2 << 20 = 2097152 bytes, which is refused for its
// size alone.
const Special kSpecials[] = {
    {"link to /dev/zero", [](const std::string& p) { ASSERT_EQ(symlink("/dev/zero", p.c_str()), 0); }},
    {"link to /dev/urandom", [](const std::string& p) { ASSERT_EQ(symlink("/dev/urandom", p.c_str()), 0); }},
    {"FIFO", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }},
    {"folder", [](const std::string& p) { ASSERT_EQ(mkdir(p.c_str(), 0700), 0); }},
    {"2 MB file", [](const std::string& p) { std::ofstream(p) << std::string(2 << 20, '#'); }},
};

}  // namespace

class VklSpecialFiles : public VklTestHome {
protected:
    // Puts s in the place of whatever is at path, creating the parent folders first. A failed
    // assertion inside make leaves just that lambda, so Replace still goes on to the reload.
    void Replace(const std::string& path, const Special& s) {
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
        // remove_all deletes a link itself and not its target, so the link left by the round
        // before goes and the device behind it is untouched.
        std::filesystem::remove_all(path, ec);
        s.make(path);
        // The reload comes after the swap so that the next setting is looked up in the new file.
        VKL_Config_Reload();
    }
};

TEST_F(VklSpecialFiles, NaviIniIsRefusedWithTheDefaults) {
    for (const Special& s : kSpecials) {
        Replace(home_ + "/navi.ini", s);
        // The report keeps growing over the loop, so the count is taken anew for each kind. Two
        // settings are read below, yet just one line may be added.
        const int before = ErrorReportLines();
        WithinDeadline(std::string("navi.ini as ") + s.what, [] {
            char buf[20];
            VKL_Config_Get_String("COMMON", "NAVI_CLASS_NAME", "Zorvane", buf, sizeof buf);
            EXPECT_STREQ(buf, "Zorvane");
            EXPECT_EQ(VKL_Config_Get_Int("COMMON", "FUNC_REMOVE_CARD_RESTART", 0), 0);
        });
        EXPECT_EQ(ErrorReportLines(), before + 1) << s.what;
    }
    // The report still holds the lines of all rounds here: the links, the FIFO and the folder give
    // the first text, the 2 MB file the second.
    EXPECT_NE(ErrorReport().find("navi.ini: not a regular file; using the defaults"), std::string::npos);
    EXPECT_NE(ErrorReport().find("navi.ini: larger than"), std::string::npos);
}

TEST_F(VklSpecialFiles, DisplayConfigIsRefusedWithTheDefaultSize) {
    const std::string path = home_ + "/FenrikConfig.dat";
    for (const Special& s : kSpecials) {
        Replace(path, s);
        const int before = ErrorReportLines();
        // The load returns its default of 800 for a refused file too, so the return value does not
        // tell a caller that the file was bad; the report line does.
        WithinDeadline(std::string("FenrikConfig.dat as ") + s.what,
                       [&] { EXPECT_EQ(VKL_Load_Display_Config(path.c_str()), 800); });
        EXPECT_EQ(VKL_Get_Display_Height(), 480);
        EXPECT_EQ(ErrorReportLines(), before + 1) << s.what;
    }
}

TEST_F(VklSpecialFiles, DataItemsAndFileCallsRefuseThem) {
    const std::string item = home_ + "/Data/Item2.dat";
    const std::string other = home_ + "/other.dat";
    for (const Special& s : kSpecials) {
        Replace(item, s);
        Replace(other, s);
        // is_regular_file follows links, so a link to a device gives false and the 2 MB file alone
        // gives true. This decides what open and copy must do, while the data item calls refuse
        // all five kinds.
        const bool large = std::filesystem::is_regular_file(other);
        WithinDeadline(std::string("data file as ") + s.what, [&] {
            EXPECT_EQ(VKL_Get_Data_Item_Size(2), 0u);
            char buf[16];
            EXPECT_EQ(VKL_Read_Data_Item(2, buf), -1);
            int32_t h = VKL_Fenrik_File_Open(other.c_str(), VKL_FILE_READ, VKL_FILE_BINARY);
            // A large regular file is the caller's to read in pieces.
            EXPECT_EQ(h > 0, large) << s.what;
            // Handles above zero are open files, so a refused open leaves nothing to close.
            if (h > 0) VKL_Fenrik_File_Close(h);
            EXPECT_EQ(VKL_Fenrik_File_Copy((home_ + "/copy.dat").c_str(), other.c_str()) == 0, large) << s.what;
        });
    }
    EXPECT_NE(ErrorReport().find("Item2.dat: not a regular file; ignored"), std::string::npos);
}

// A data item that changed after its size was asked is not copied into the smaller buffer.
TEST_F(VklSpecialFiles, DataItemThatGrewSinceItsSizeIsRefused) {
    WriteFile(home_ + "/Data/Item2.dat", "<Config></Config>");
    // The text is 8 + 9 = 17 characters. The caller then makes a buffer of 18, one more for a
    // terminator.
    ASSERT_EQ(VKL_Get_Data_Item_Size(2), 17u);
    // The new text has 35 characters. VKL_Read_Data_Item is given no buffer length, so the size
    // told earlier is the one limit it can keep to, and a longer file has to fail.
    WriteFile(home_ + "/Data/Item2.dat", "<Config>a much longer text</Config>");
    char buf[18] = {};
    EXPECT_EQ(VKL_Read_Data_Item(2, buf), -1);
}

TEST_F(VklSpecialFiles, ErrorReportThatIsNoFileGoesToStandardError) {
    for (const Special& s : kSpecials) {
        if (std::string(s.what) == "2 MB file") continue;   // a large report is still appended to
        const std::string report = card_ + "/ErrorReport.txt";
        Replace(report, s);
        // Capturing starts before the report is opened, so a complaint made while opening is
        // caught as well. Each capture must be ended in the same round, before the next one
        // starts.
        testing::internal::CaptureStderr();
        WithinDeadline(std::string("ErrorReport.txt as ") + s.what, [] {
            VKL_Error_Report_Open();
            VKL_Error_Report_Write_SrcFile("x.cpp", 7, 0x10510200, 4, "line for the report");
        });
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("x.cpp:7 0x10510200 4 line for the report"), std::string::npos) << s.what << err;
    }
}

TEST_F(VklSpecialFiles, UnusableCardIsSaidOnStandardError) {
    const std::string file = root_ + "/card-is-a-file";
    WriteFile(file, "x");
    // The card setting names an existing regular file, so the path is there but cannot serve as a
    // folder, and the start must fail with -1.
    setenv("NAVI_CARD", file.c_str(), 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(VKL_Platform_Init(), -1);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("storage card " + file + " is not a writable folder"), std::string::npos) << err;
}
