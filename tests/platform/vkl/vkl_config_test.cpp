// Configuration, data items, display configuration, folders, error report.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/platform/vkl/VklTestHome.h"

// Writes small files into the test's folders, reads them back through the VKL calls and checks
// both the values and the lines added to the error report. Configuration is read once and cached,
// so a file changed after the first read counts only after VKL_Config_Reload. Bad input is
// expected to give the caller's default or a fixed fallback, with a report line that is not
// repeated on every read. The later tests cover folder paths, the format of a report line and the
// file calls.
class VklConfig : public VklTestHome {};

TEST_F(VklConfig, ReadsKeysAndFallsBackToDefaults) {
    WriteFile(home_ + "/navi.ini",
              "; comment\n"
              "# another\n"
              "[COMMON]\n"
              "  NAVI_WINDOW_NAME =  Navigator  \r\n"
              "FUNC_REMOVE_CARD_RESTART=1\n"
              "HEX=0x10\n"
              "EMPTY=\n"
              "NOT_A_NUMBER=12abc\n"
              "[ VIEW ]\n"
              "POIMARK_DRIVERSERVICE_DISP_DEF=-3\n"
              "LONG=abcdefghijklmnopqrstuvwxyz\n");
    // Each row is a lookup with its default and the expected result. Where the two differ the
    // value came from the file; the other rows have a wrong-case key, an unknown key or section,
    // an empty value or trailing letters, and must return the default.
    struct Case {
        const char* section;
        const char* key;
        int32_t def;
        int32_t want;
    } ints[] = {
        {"COMMON", "FUNC_REMOVE_CARD_RESTART", 0, 1},
        {"COMMON", "HEX", 0, 16},
        {"VIEW", "POIMARK_DRIVERSERVICE_DISP_DEF", 0, -3},
        {"COMMON", "func_remove_card_restart", 7, 7},   // keys are case-sensitive
        {"COMMON", "MISSING", 5, 5},
        {"NOSECTION", "HEX", 9, 9},
        {"COMMON", "EMPTY", 4, 4},
        {"COMMON", "NOT_A_NUMBER", 2, 2},
    };
    for (const Case& c : ints)
        EXPECT_EQ(VKL_Config_Get_Int(c.section, c.key, c.def), c.want) << c.section << "/" << c.key;

    // Holds 19 characters and the terminator, which is why the 26 letters of LONG come back ending
    // in s.
    char buf[20];
    EXPECT_EQ(VKL_Config_Get_String("COMMON", "NAVI_WINDOW_NAME", "Zorvane", buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "Navigator");
    VKL_Config_Get_String("COMMON", "NAVI_CLASS_NAME", "Zorvane", buf, sizeof buf);
    EXPECT_STREQ(buf, "Zorvane");
    VKL_Config_Get_String("VIEW", "LONG", "", buf, sizeof buf);
    EXPECT_STREQ(buf, "abcdefghijklmnopqrs");   // cut to the buffer, terminated

    // The bad number is reported once, however often it is read.
    VKL_Config_Get_Int("COMMON", "NOT_A_NUMBER", 2);
    EXPECT_EQ(ErrorReportLines(), 1);
}

TEST_F(VklConfig, MissingOrEmptyFileGivesDefaultsWithOneReportLine) {
    for (const char* content : {static_cast<const char*>(nullptr), "", "\n"}) {
        std::remove((home_ + "/navi.ini").c_str());
        if (content) WriteFile(home_ + "/navi.ini", content);
        // Drops what the previous round cached; otherwise the second and third contents would
        // never be read.
        VKL_Config_Reload();
        // Report lines accumulate over the rounds, so each round is judged by its increase.
        const int before = ErrorReportLines();
        EXPECT_EQ(VKL_Config_Get_Int("COMMON", "FUNC_REMOVE_CARD_RESTART", 0), 0);
        char buf[20];
        VKL_Config_Get_String("COMMON", "NAVI_WINDOW_NAME", "Zorvane", buf, sizeof buf);
        EXPECT_STREQ(buf, "Zorvane");
        // "\n" has no malformed line and no key: it is not reported.
        EXPECT_EQ(ErrorReportLines(), before + (content && *content ? 0 : 1)) << (content ? content : "missing");
    }
    EXPECT_NE(ErrorReport().find("navi.ini: missing; using the defaults"), std::string::npos);
    EXPECT_NE(ErrorReport().find("navi.ini: empty; using the defaults"), std::string::npos);
}

TEST_F(VklConfig, MalformedLinesAreSkippedWithOneReportLine) {
    WriteFile(home_ + "/navi.ini",
              "[COMMON\n"
              "garbage line\n"
              "=value without key\n"
              "[COMMON]\n"
              "GOOD=3\n");
    // Three reads of a file with three malformed lines still leave one report line. GOOD is found
    // because the later, closed [COMMON] header starts the section.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(VKL_Config_Get_Int("COMMON", "GOOD", 0), 3);
    EXPECT_EQ(VKL_Config_Get_Int("COMMON", "garbage line", 8), 8);
    EXPECT_EQ(ErrorReportLines(), 1);
    EXPECT_NE(ErrorReport().find("navi.ini"), std::string::npos);
}

TEST_F(VklConfig, ReloadPicksUpANewFile) {
    // There is no file yet, and this read caches that state too: the file written next stays
    // unseen until the reload.
    EXPECT_EQ(VKL_Config_Get_Int("COMMON", "X", 1), 1);
    WriteFile(home_ + "/navi.ini", "[COMMON]\nX=2\n");
    EXPECT_EQ(VKL_Config_Get_Int("COMMON", "X", 1), 1);   // cached
    VKL_Config_Reload();
    EXPECT_EQ(VKL_Config_Get_Int("COMMON", "X", 1), 2);
}

TEST_F(VklConfig, DataItemIsAFileOfTheProgramFolder) {
    EXPECT_EQ(VKL_Get_Data_Item_Size(2), 0u);
    WriteFile(home_ + "/Data/Item2.dat", "<Config></Config>");
    ASSERT_EQ(VKL_Get_Data_Item_Size(2), 17u);
    // One byte more than the 17 of the item. The zero fill supplies the terminator, so the
    // comparison does not depend on the read adding one.
    char buf[18] = {};
    ASSERT_EQ(VKL_Read_Data_Item(2, buf), 0);
    EXPECT_STREQ(buf, "<Config></Config>");
}

TEST_F(VklConfig, DisplayConfig) {
    // A row with one bad or absent dimension falls back to 800 x 480 as a whole: height=600 is
    // dropped when width is wide, 0 or missing. 4096 is accepted in both directions, while 8000 x
    // 4800 is refused.
    struct Case {
        const char* text;   // null: no file
        int32_t width, height;
        int reportLines;
    } cases[] = {
        {"width=1024\nheight=600\n", 1024, 600, 0},
        {" width = 480 \n# note\nheight=272\n", 480, 272, 0},
        {nullptr, 800, 480, 1},
        {"width=wide\nheight=600\n", 800, 480, 1},
        {"width=1024\n", 800, 480, 1},
        {"width=0\nheight=600\n", 800, 480, 1},
        {"width=8000\nheight=4800\n", 800, 480, 1},
        {"width=4096\nheight=4096\n", 4096, 4096, 0},
    };
    int expectedLines = 0;
    for (const Case& c : cases) {
        std::string path = home_ + "/FenrikConfig.dat";
        std::remove(path.c_str());
        if (c.text) WriteFile(path, c.text);
        EXPECT_EQ(VKL_Load_Display_Config(path.c_str()), c.width) << (c.text ? c.text : "(none)");
        EXPECT_EQ(VKL_Get_Display_Height(), c.height);
        EXPECT_EQ(VKL_Get_Screen_Width(), c.width);
        // The report is not cleared between rows, so the expected count is a running total.
        expectedLines += c.reportLines;
        EXPECT_EQ(ErrorReportLines(), expectedLines);
    }
}

TEST_F(VklConfig, FoldersFollowTheEnvironmentAndAreBounded) {
    char buf[260];
    ASSERT_EQ(VKL_Get_Program_Dir(buf, sizeof buf), 0);
    EXPECT_EQ(std::string(buf), home_ + "/");
    VKL_Fenrik_Get_Program_Dir(buf, sizeof buf);
    EXPECT_EQ(std::string(buf), home_);
    VKL_Get_MapData_Dir(buf, sizeof buf);
    EXPECT_EQ(std::string(buf), home_ + "/MapData/");
    VKL_Get_Storage_Root(buf, sizeof buf);
    EXPECT_EQ(std::string(buf), card_);
    // SetUp only names the card folder, so it exists here because a VKL call made it.
    EXPECT_TRUE(std::filesystem::is_directory(card_));
    VKL_Get_Log_Dir(buf, sizeof buf);
    EXPECT_EQ(std::string(buf), card_ + "/Log/");

    char tiny[8];
    EXPECT_EQ(VKL_Get_Program_Dir(tiny, sizeof tiny), -1);
    EXPECT_STREQ(tiny, "");
    // The parts are joined without a separator: abcdefgh needs 9 bytes with its terminator and
    // does not fit in 8, while abcdef needs 7.
    EXPECT_EQ(VKL_Path_Join(tiny, sizeof tiny, "abc", "defgh"), -1);
    EXPECT_EQ(VKL_Path_Join(tiny, sizeof tiny, "abc", "def"), 0);
    EXPECT_STREQ(tiny, "abcdef");
    EXPECT_EQ(VKL_Get_Module_Path(buf, sizeof buf), 0);
    EXPECT_NE(std::strstr(buf, "navi_vkl_tests"), nullptr);
}

TEST_F(VklConfig, ErrorReportLineCarriesSourceLineCategoryLevelAndText) {
    // Fixes the clock so that the whole line can be compared. The fourth value, 1, does not show
    // up in the line; TearDown returns to the real clock.
    VKL_Fenrik_Time t = {2024, 5, 6, 1, 7, 8, 9};
    VKL_Test_SetLocalTime(&t);
    VKL_Error_Report_Open();
    VKL_Error_Report_Write_SrcFile("/src/Source/Proxy/SF_ProxyThread.cpp", 448, 0x10510200, 4,
                                   "[SF]-[RCP]:iRet[%d]!! \n", -206);
    VKL_Error_Report_Close();
    // The source path is cut to its file name, the category is printed in hexadecimal, and the
    // text's own newline ends the line without a second one.
    EXPECT_EQ(ErrorReport(), "2024-05-06 07:08:09 SF_ProxyThread.cpp:448 0x10510200 4 [SF]-[RCP]:iRet[-206]!! \n");
}

TEST_F(VklConfig, FileCallsAcceptDeviceSeparators) {
    WriteFile(home_ + "/a.txt", "hello");
    std::string devicePath = home_ + "\\a.txt";
    EXPECT_EQ(VKL_OS::file_or_dir_is_exist(devicePath.c_str()), 0);
    EXPECT_EQ(VKL_OS::file_or_dir_is_exist((home_ + "/none").c_str()), -1);
    int32_t h = VKL_Fenrik_File_Open(devicePath.c_str(), VKL_FILE_READ, VKL_FILE_BINARY);
    ASSERT_GT(h, 0);
    EXPECT_EQ(VKL_Fenrik_File_Size(h), 5);
    char buf[8] = {};
    EXPECT_EQ(VKL_Fenrik_File_Seek(h, 1, VKL_SEEK_SET), 1);
    // Asks for 8 bytes but gets the 4 that remain after the seek to offset 1 of 5.
    EXPECT_EQ(VKL_Fenrik_File_Read(h, buf, sizeof buf), 4);
    EXPECT_STREQ(buf, "ello");
    EXPECT_EQ(VKL_Fenrik_File_Close(h), 0);
    // A handle that is already closed is refused with -1.
    EXPECT_EQ(VKL_Fenrik_File_Close(h), -1);

    // The destination comes first and the source second.
    EXPECT_EQ(VKL_Fenrik_File_Copy((home_ + "/b.txt").c_str(), devicePath.c_str()), 0);
    EXPECT_NE(VKL_Fenrik_File_Copy((home_ + "/c.txt").c_str(), (home_ + "/none").c_str()), 0);
    VKL_Fenrik_FindData fd;
    int32_t f = VKL_Fenrik_FindFirst((home_ + "\\*.txt").c_str(), &fd);
    ASSERT_NE(f, -1);
    EXPECT_STREQ(fd.name, "a.txt");
    // FindNext returns nonzero while it delivers an entry and 0 at the end, whereas FindFirst
    // signals no match with -1. The end after b.txt also shows that the failed copy left no c.txt
    // behind.
    EXPECT_NE(VKL_Fenrik_FindNext(f, &fd), 0);
    EXPECT_STREQ(fd.name, "b.txt");
    EXPECT_EQ(VKL_Fenrik_FindNext(f, &fd), 0);
    VKL_Fenrik_FindClose(f);
    EXPECT_EQ(VKL_Fenrik_FindFirst((home_ + "/*.bmp").c_str(), &fd), -1);
}
