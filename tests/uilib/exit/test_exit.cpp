// The libraries' single objects are gone before the interface's stop deletes the UI
// allocator, so that a normal stop leaves no bytes in use and nothing in the error report.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Cell/Base/NaviApp.h"
#include "Cell/TimerManager.h"
#include "Cell/UIString.h"
#include "Lib/GpsLog.h"
#include "Lib/UILib_KeyBoard.h"
#include "Lib/UILib_Status.h"
#include "tests/uilib/UILibTestEnv.h"

namespace {

// A library object that keeps its text on the UI allocator, as most of them do.
class TextHolder : public UIObject {
public:
    TextHolder() : text("a text long enough to live on the UI allocator, not inside the string") {}
    UIString text;
};

int ReportLines(const char* containing) {
    char path[512];
    if (VKL_Error_Report_Get_Path(path, sizeof path) != 0) return -1;
    std::ifstream in(path);
    std::string line;
    int n = 0;
    while (std::getline(in, line)) n += line.find(containing) != std::string::npos;
    return n;
}

}  // namespace

class ExitTest : public UILibTest {};

TEST_F(ExitTest, TheStopDestroysTheLibrariesBeforeTheAllocatorGoes) {
    // What the framework itself holds after a start, a tick and a program-wide timer.
    UIFW_RunCellFactory(nullptr, 0);
    UIFW_OnTimer();
    TimerManager::GetInstance().SetTimer(-1, 0x10002, 3000, -1, 0);
    const size_t before = VKL_Allocator_BytesInUse("MODULE_ID_UI");
    UILib_Status::Instance().LoadSettings();
    UILib_Singleton<TextHolder>::Get();
    // The keyboards' dictionary and handwriting model, and the replay's log names.
    std::filesystem::create_directories(Dir() + "/InputData");
    for (const char* name : {"HZ.dat", "Dictionary.Dat"})
        std::filesystem::create_symlink(NAVI_TEST_ROOT "/InputData/" + std::string(name),
                                        Dir() + "/InputData/" + name);
    UILib_KeyBoard& keyboard = UILib_KeyBoard::Instance();
    const size_t bare = VKL_Allocator_BytesInUse("MODULE_ID_UI");
    const size_t transient = VKL_Allocator_BytesInUse("MODULE_ID_UI2");
    keyboard.LoadPinyinIndex();
    keyboard.OpenRecognizerFile();
    keyboard.LoadRecognizerData();
    ASSERT_EQ(keyboard.DictionaryLoaded, 1);
    ASSERT_GT(VKL_Allocator_BytesInUse("MODULE_ID_UI"), bare);
    ASSERT_GE(VKL_Allocator_BytesInUse("MODULE_ID_UI2"), transient + UILib_KeyBoard::MODEL_SIZE);
    GpsLog::Instance().SetLogName("a replayed log with a name too long to sit inside its string.log", 0);
    ASSERT_GT(VKL_Allocator_BytesInUse("MODULE_ID_UI"), before);

    NaviApp_StopUI(0);
    EXPECT_FALSE(UILib_Singleton<TextHolder>::Exists());
    EXPECT_FALSE(UILib_Singleton<UILib_KeyBoard>::Exists());
    EXPECT_FALSE(UILib_Singleton<GpsLog>::Exists());
    EXPECT_EQ(VKL_Allocator_BytesInUse("MODULE_ID_UI"), before);
    EXPECT_EQ(VKL_Allocator_BytesInUse("MODULE_ID_UI2"), transient);
    NaviApp_Final(0);
    EXPECT_EQ(VKL_Allocator_BytesInUse("MODULE_ID_UI"), 0u);
    EXPECT_EQ(ReportLines("MODULE_ID_UI deleted with"), 0);

    // A library used again afterwards is simply built anew.
    UIFW_Init();
    EXPECT_EQ(UILib_Status::Instance().SearchMode, UISTATUS_SEARCH_NONE);
}

TEST_F(ExitTest, AnObjectLeftToTheProcessExitIsReported) {
    UILib_Singleton<TextHolder>::Get();
    NaviApp_Final(0);
    EXPECT_EQ(ReportLines("MODULE_ID_UI deleted with"), 1);
    UIFW_Init();
}
