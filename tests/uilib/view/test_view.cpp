// The map-view facade: the screen layouts over a recording of the view calls and on
// the real map-view engine, and the scale labels.
#include <cstdarg>
#include <filesystem>
#include <string>
#include <vector>

#include "Form/FormManager.h"
#include "Form/SkinManager/SkinManager.h"
#include "Lib/UILib_Status.h"
#include "Lib/UILib_View.h"
#include "Source/ISProxy/ViewProxy/ViewProperty.h"
#include "Source/ISProxy/ViewProxy/ViewProxy.h"
#include "Source/Proxy/View.h"
#include "tests/uilib/UILibTestEnv.h"

namespace {

std::vector<std::string> g_calls;
int g_failAt = -1;   // the call number that fails, -1 none

int Record(const char* format, ...) {
    char line[160];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
    g_calls.push_back(line);
    return static_cast<int>(g_calls.size()) - 1 == g_failAt ? -1 : 0;
}

const ViewLayoutCalls kRecording = {
    [](uint32_t m) { return Record("screen %u", m); },
    [](uint32_t v, const uint16_t* r) { return Record("rect %u %u %u %u %u", v, r[0], r[1], r[2], r[3]); },
    [](uint32_t v, uint32_t w) { return Record("reset %u %u", v, w); },
    [](uint32_t v, int32_t m, int32_t s) { return Record("modescale %u %d %d", v, m, s); },
    [](uint32_t v, int32_t m) { return Record("mode %u %d", v, m); },
    [](uint32_t v, const IS_ViewPoint* p) { return Record("centre %u %d %d", v, p->x, p->y); },
    [](uint32_t v, const uint16_t* o, const uint16_t* i, int32_t* b) {
        return Record("fit %u %u %u %u %u / %u %u %u %u / %d %d %d %d", v, o[0], o[1], o[2], o[3], i[0], i[1], i[2],
                      i[3], b[0], b[1], b[2], b[3]);
    },
    [](uint32_t v, const uint16_t* r) { return Record("subrect %u %u %u %u %u", v, r[0], r[1], r[2], r[3]); },
    []() { return Record("show"); },
    []() { return Record("hide"); },
};

void LoadSkin1() {
    const std::string base = std::string(NAVI_TEST_ROOT) + "/Res800x480/Skin1/";
    const std::string rss = base + "UI.rss", fss = base + "UI.fss", pss = base + "UI.pss";
    SkinManager& skins = SkinManager::GetInstance();
    if (FormManager::GetInstance().IsLoaded())
        ASSERT_EQ(skins.ChangeSkin(rss.c_str(), fss.c_str(), pss.c_str()), 0);
    else
        ASSERT_EQ(skins.LoadSkin(rss.c_str(), fss.c_str(), pss.c_str()), 0);
}

class ViewTest : public UILibTest {
protected:
    void SetUp() override {
        UILibTest::SetUp();
        LoadSkin1();
        g_calls.clear();
        g_failAt = -1;
    }
    UILib_View& Recorded() {
        UILib_View& view = UILib_View::Instance();
        view.SetLayoutCalls(&kRecording);
        return view;
    }
    static void Browse(UILib_View& view, int32_t x, int32_t y) {
        UIListItem item;
        item.x = x;
        item.y = y;
        view.SetBrowsePoint(item);
    }
};

// What each layout asks of the views, from no layout (the skin's rectangles: full map
// 800x480, split halves 400 wide, map above the panel 336 high, the route inset on the right).
TEST_F(ViewTest, EachViewModeLaysItsViewsOut) {
    const struct {
        int32_t mode;
        std::vector<std::string> calls;
    } table[] = {
        {0, {"screen 2"}},
        {1, {"screen 0", "rect 0 0 0 800 480", "reset 0 0"}},
        {2, {"screen 1", "rect 0 0 0 400 480", "reset 0 0", "rect 1 0 0 400 480", "reset 1 0", "modescale 1 2 4"}},
        {3, {"screen 1", "rect 0 0 0 400 480", "reset 0 0", "rect 1 0 0 400 480", "reset 1 0", "modescale 1 2 4"}},
        {4, {"screen 0", "rect 0 0 0 800 336", "reset 0 0"}},
        {5, {"screen 0", "rect 0 0 0 400 480", "reset 0 0", "subrect 2 0 0 400 480", "show"}},
        {6, {"hide", "screen 0", "rect 0 0 0 800 480", "centre 0 111 222"}},
        {7, {"hide", "screen 0", "rect 0 0 0 800 336", "mode 0 1"}},
        {8, {"hide", "screen 0", "rect 0 400 0 400 480", "centre 0 111 222", "modescale 0 1 8"}},
        {9, {"hide", "screen 0", "rect 0 400 0 400 336", "modescale 0 1 8",
             "fit 0 400 0 400 336 / 20 20 20 20 / 0 0 0 0"}},
    };
    for (const auto& row : table) {
        UILib_DestroySingletons();
        LoadSkin1();
        g_calls.clear();
        UILib_View& view = Recorded();
        Browse(view, 111, 222);
        ASSERT_EQ(view.ChangeViewMode(row.mode), 0) << row.mode;
        EXPECT_EQ(g_calls, row.calls) << "mode " << row.mode;
        EXPECT_EQ(view.GetViewMode(), row.mode);
        EXPECT_EQ(FormManager::GetInstance().EffectWord() & 0x80u, row.mode == 0 ? 0u : 0x80u);
    }
}

TEST_F(ViewTest, TransitionsKeepWhatIsAlreadyLaidOut) {
    UILib_View& view = Recorded();
    ASSERT_EQ(view.ChangeViewMode(2), 0);
    g_calls.clear();
    // From the split the main half stays; with an inset the assistant map is fitted into it.
    view.SetInsetRect(500, 100, 200, 150);
    ASSERT_EQ(view.ChangeViewMode(3), 0);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"screen 1", "rect 1 0 0 400 480", "mode 1 1",
                                                 "fit 1 400 0 400 480 / 20 20 20 20 / 500 100 200 150"}));
    g_calls.clear();
    ASSERT_EQ(view.ChangeViewMode(5), 0);   // from 3 the map beside the junction stays too
    EXPECT_EQ(g_calls, (std::vector<std::string>{"screen 0", "subrect 2 0 0 400 480", "show"}));
    g_calls.clear();
    ASSERT_EQ(view.ChangeViewMode(5), 0);   // the same mode: nothing
    EXPECT_TRUE(g_calls.empty());
    Browse(view, 7, 8);
    ASSERT_EQ(view.ChangeViewMode(6), 0);
    g_calls.clear();
    Browse(view, 9, 10);
    ASSERT_EQ(view.ChangeViewMode(6), 0);   // except browsing, which centres again
    EXPECT_EQ(g_calls, std::vector<std::string>{"centre 0 9 10"});
}

TEST_F(ViewTest, AFailedStepKeepsTheModeAndAnInactiveWindowOnlyStoresIt) {
    UILib_View& view = Recorded();
    ASSERT_EQ(view.ChangeViewMode(1), 0);
    g_calls.clear();
    g_failAt = 2;   // the reset of mode 4
    EXPECT_EQ(view.ChangeViewMode(4), -1);
    EXPECT_EQ(view.GetViewMode(), 1);
    g_failAt = -1;

    g_calls.clear();
    UILib_Status::Instance().WindowActive = 0;
    ASSERT_EQ(view.ChangeViewMode(7), 0);
    EXPECT_TRUE(g_calls.empty());
    EXPECT_EQ(view.GetViewMode(), 7);
    ASSERT_EQ(view.OnWindowActivate(1), 0);
    EXPECT_EQ(g_calls, std::vector<std::string>{"screen 2"});
    g_calls.clear();
    UILib_Status::Instance().WindowActive = 1;
    ASSERT_EQ(view.OnWindowActivate(0), 0);   // the stored mode is laid out whole
    EXPECT_EQ(g_calls, (std::vector<std::string>{"hide", "screen 0", "rect 0 0 0 800 336", "mode 0 1"}));
}

TEST_F(ViewTest, ScaleLabelsAndValues) {
    EXPECT_STREQ(UILib_View::ScaleLabel(2), "25m");
    EXPECT_STREQ(UILib_View::ScaleLabel(9), "");
    EXPECT_STREQ(UILib_View::ScaleLabel(28), "");
    EXPECT_STREQ(UILib_View::ScaleLabel(39), "1000km");
    EXPECT_STREQ(UILib_View::ScaleLabel(40), "");
    EXPECT_STREQ(UILib_View::ScaleValueText(15), "1000");
    EXPECT_STREQ(UILib_View::ScaleValueText(16), "");
    EXPECT_STREQ(UILib_View::ScaleValueText(34), "100000");
    EXPECT_TRUE(UILib_View::CheckBrowseMode(13));
    EXPECT_FALSE(UILib_View::CheckBrowseMode(4));
    EXPECT_FALSE(UILib_View::CheckBrowseMode(10));
    EXPECT_FALSE(UILib_View::CheckBrowseMode(14));
}

// The same layouts on the real map-view engine: each view takes the rectangle that the
// skin gives its entry.
class ViewEngineTest : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        setenv("NAVI_HEADLESS", "1", 1);
        std::filesystem::create_directories(Dir() + "/Data");
        std::filesystem::copy_file(std::string(NAVI_SOURCE_DIR) + "/data/viewcfg/ViewPreConfig.xml",
                                   Dir() + "/Data/Item2.dat", std::filesystem::copy_options::overwrite_existing);
        ASSERT_EQ(ISP_VIEW_Initialize(1), ISP_VIEW_OK);
        ASSERT_EQ(ISP_VIEW_Start(), ISP_VIEW_OK);
        started_ = true;
        ASSERT_EQ(UILib_View::Instance().CreateViews(), 0);
        ASSERT_EQ(UILib_View::Instance().InitGuideSubView(), 0);
    }
    void TearDown() override {
        if (started_) {
            ISP_VIEW_Stop();
            ISP_VIEW_UnInitialize();
        }
        ViewTest::TearDown();
    }
    static void ExpectRect(int32_t view, const uint16_t* rect) {
        ViewPosition at = {};
        ASSERT_EQ(ViewProp_GetPosition(view, &at), 0);
        EXPECT_EQ(at.screenX, rect[0]) << "view " << view;
        EXPECT_EQ(at.screenY, rect[1]) << "view " << view;
        EXPECT_EQ(at.screenW, rect[2]) << "view " << view;
        EXPECT_EQ(at.screenH, rect[3]) << "view " << view;
    }
    bool started_ = false;
};

TEST_F(ViewEngineTest, TheViewsTakeTheLayoutsRectangles) {
    UILib_View& view = UILib_View::Instance();
    // The layouts 5 to 9 show or hide the junction view, which guidance alone opens; the recording
    // above covers them.
    const struct {
        int32_t mode, entry;
    } modes[] = {{1, 0}, {4, 5}, {2, 1}, {3, 3}};
    for (const auto& m : modes) {
        ASSERT_EQ(view.ChangeViewMode(m.mode), 0) << m.mode;
        const UILib_View::ViewEntry& e = view.GetEntry(m.entry);
        ExpectRect(e.view, e.rect);
    }
    ASSERT_EQ(view.ChangeViewMode(2), 0);
    // The assistant map draws into a surface of its own: its rectangle starts at x 0.
    const uint16_t assist[4] = {0, 0, 400, 480};
    ExpectRect(1, assist);
    EXPECT_EQ(view.GetEntry(2).rect[0], 400);
}

}  // namespace
