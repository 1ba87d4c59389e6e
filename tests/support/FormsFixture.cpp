#include "tests/support/FormsFixture.h"

namespace formtest {

std::vector<Seen> RecordingCell::seen;
std::function<void(uint32_t)> RecordingCell::during;

namespace {

LRESULT MainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == UIFW_USER_MESSAGE) {
        UIFW_UserEvent(wParam, lParam);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

void Sink(const char* text) { Lines().push_back(text ? text : ""); }

}  // namespace

std::vector<std::string>& Lines() {
    static std::vector<std::string> lines;
    return lines;
}

bool SawLine(const std::string& part) {
    for (const auto& l : Lines())
        if (l.find(part) != std::string::npos) return true;
    return false;
}

std::string SkinFile(int style, const char* name) {
    return std::string(NAVI_TEST_ROOT) + "/Res800x480/Skin" + std::to_string(style) + "/" + name;
}

void FormsTest::SetUp() {
    char dir[] = "/tmp/uifw-forms-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    dir_ = dir;
    setenv("NAVI_STATION", dir_.c_str(), 1);
    setenv("NAVI_HOME", dir_.c_str(), 1);
    setenv("NAVI_CARD", dir_.c_str(), 1);
    setenv("NAVI_HEADLESS", "1", 1);
    WNDCLASSW wc = {};
    wc.lpfnWndProc = MainProc;
    wc.lpszClassName = u"FormsMain";
    RegisterClassW(&wc);
    window_ = CreateWindowExW(0, u"FormsMain", u"forms", 0, 0, 0, 800, 480, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window_, nullptr);
    Shell_SetMainWindow(window_);
    UIFW_Init();
    Lines().clear();
    VKL_Test_SetDebugSink(Sink);
    SkinManager& skins = SkinManager::GetInstance();
    const std::string rss = SkinFile(1, "UI.rss"), fss = SkinFile(1, "UI.fss"), pss = SkinFile(1, "UI.pss");
    if (!fm().IsLoaded()) {
        ASSERT_EQ(skins.LoadSkin(rss.c_str(), fss.c_str(), pss.c_str()), 0);
    } else {
        ASSERT_EQ(skins.ChangeSkin(rss.c_str(), fss.c_str(), pss.c_str()), 0);
        // The forms live for the whole process and a skin change keeps the controls' press:
        // what an earlier test pressed is let go, so each test starts on released controls.
        for (uint32_t i = 0; i < fm().GetFormCount(); ++i)
            if (Form* f = form(i))
                for (size_t k = 0; k < f->GetChildCount(); ++k) f->GetChildAt(k)->SetPressed(0, 0);
    }
    FormHost::Install(&fm());
    UIFW_SetTouchLock(0);
    static OneCellFactory factory;   // outlives every test of the process
    UIFW_RunCellFactory(&factory, 7);
    // The tests touch a settled screen, as a driver does: the start's own screen change
    // (and the last test's close) must not hold back their first press.
    EventManager::GetInstance().ForgetScreenChange();
    RecordingCell::seen.clear();
    RecordingCell::during = nullptr;
}

void FormsTest::TearDown() {
    for (int32_t index : fm().GetShownForms()) fm().HideForm(index, 0);
    fm().SetUpdatesEnabled(1);
    fm().Flush();
    if (CellController::GetInstance().GetStackSize() > 0)
        EventManager::GetInstance().DispatchEvent(UIEvent(kCloseEvent, 0, 0, UIEVENT_KIND_INPUT, -1));
    VKL_Test_SetDebugSink(nullptr);
    Shell_SetMainWindow(nullptr);
    DestroyWindow(window_);
    UnregisterClassW(u"FormsMain", nullptr);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
}

bool FormsTest::Inked(int x0, int x1, int y0, int y1, uint16_t ground) {
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (Pixel(x, y) != ground) return true;
    return false;
}

}  // namespace formtest
