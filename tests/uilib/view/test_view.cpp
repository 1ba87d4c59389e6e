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
#include "Source/Proxy/SF_Common.h"
#include "Source/Proxy/View.h"
#include "platform/engines/MapData.h"
#include "platform/gfx/GFX.h"
#include "tools/mapgen/MapGen.h"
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
// 800x480, split halves 400 wide, map above the panel 336 high, the route overview left of its
// panel and above its buttons, the route inset on the right).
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
        {7, {"hide", "screen 0", "rect 0 0 0 480 408", "mode 0 1"}},
        {8, {"hide", "screen 0", "rect 0 400 0 400 480", "centre 0 111 222", "modescale 0 1 8"}},
        {9, {"hide", "screen 0", "rect 0 400 0 400 336", "modescale 0 1 8",
             "fit 0 400 0 400 336 / 420 20 360 296 / 0 0 0 0"}},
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
        // The form manager knows when no map is drawn.
        EXPECT_EQ(FormManager::GetInstance().EffectWord() & 0x8000u, row.mode == 0 ? 0x8000u : 0u);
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
                                                 "fit 1 400 0 400 480 / 420 20 360 440 / 500 100 200 150"}));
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
    EXPECT_EQ(g_calls, (std::vector<std::string>{"hide", "screen 0", "rect 0 0 0 480 408", "mode 0 1"}));

    g_calls.clear();
    g_failAt = 0;   // no junction view to hide: browsing is laid out all the same
    ASSERT_EQ(view.ChangeViewMode(6), 0);
    EXPECT_EQ(view.GetViewMode(), 6);
    EXPECT_EQ(g_calls.size(), 4u);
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

// The small demo map, generated once per process; each engine test copies it into its folder.
const std::string& DemoMap() {
    static std::string path;
    if (path.empty()) {
        static std::string dir = (std::filesystem::temp_directory_path() / "navi-view-map-XXXXXX").string();
        if (!mkdtemp(&dir[0])) return path;
        static struct Remover {
            ~Remover() {
                std::error_code ignored;
                std::filesystem::remove_all(dir, ignored);
            }
        } remover;
        MapGenOptions options;
        options.dataDir = NAVI_SOURCE_DIR "/data/map";
        options.outPath = dir + "/navi_map.db";
        options.gridLines = 7;
        std::string error;
        if (MapGen_Generate(options, &error) == 0) path = options.outPath;
    }
    return path;
}

// The same layouts on the real map-view engine over the demo map: each view takes the
// rectangle that the skin gives its entry.
class ViewEngineTest : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        setenv("NAVI_HEADLESS", "1", 1);
        ASSERT_FALSE(DemoMap().empty());
        std::filesystem::create_directories(Dir() + "/MapData");
        // The map data is one folder: the database and the compact files made with it.
        for (const auto& file : std::filesystem::directory_iterator(std::filesystem::path(DemoMap()).parent_path()))
            std::filesystem::copy_file(file.path(), Dir() + "/MapData/" + file.path().filename().string());
        std::filesystem::create_directories(Dir() + "/Data");
        std::filesystem::copy_file(std::string(NAVI_SOURCE_DIR) + "/data/viewcfg/ViewPreConfig.xml",
                                   Dir() + "/Data/Item2.dat", std::filesystem::copy_options::overwrite_existing);
        // The service's allocators come first, as at boot: without them the view service cannot
        // read its pre-configuration and has no scale table at all.
        ASSERT_EQ(SF_Common_Initialize(), 0);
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
        SF_Common_Finalize();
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
    // Browsing opens on a point of the map. Layout 5 shows the junction view, which guidance
    // alone opens; the recording above covers it. The others hide it, shown or not.
    IS_ViewPoint centre = {};
    ASSERT_EQ(PIF_VIEW_GetCenter(0, &centre), 0);
    Browse(view, centre.x, centre.y);
    EXPECT_EQ(view.ChangeViewMode(5), -1);
    const struct {
        int32_t mode, entry;
    } modes[] = {{1, 0}, {4, 5}, {2, 1}, {3, 3}, {6, 8}, {7, 9}, {8, 10}, {9, 11}, {1, 0}};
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

// The zoom, north-up and tilt rules on the main map of the full-screen layout.
TEST_F(ViewEngineTest, ZoomNorthUpAndTiltRulesReachTheView) {
    UILib_View& view = UILib_View::Instance();
    ASSERT_EQ(view.ChangeViewMode(1), 0);
    ASSERT_EQ(view.SetCurrentView(0), 0);
    // Fine scales need map data at the centre: the demo map's own centre has it.
    for (int32_t level : {2, 8, 15, 23}) {
        ASSERT_EQ(view.SetScaleLevel(level), 0) << level;
        EXPECT_EQ(view.QueryView(), level);
    }
    EXPECT_EQ(view.CheckScaleLevel(-1), 1);

    ASSERT_EQ(view.SetDisplayModeOf(0, 3), 0);
    ASSERT_EQ(view.SetScaleLevelAndMode(28), 0);   // above 27: north-up
    EXPECT_EQ(PIF_VIEW_GetViewMode(0), 1);
    EXPECT_EQ(view.GetDisplayModeOf(0), 1);
    EXPECT_EQ(view.GetDisplayMode2Of(0), 3);
    EXPECT_EQ(view.GetDisplayModeOf(5), 1);   // the other main-map layouts follow
    EXPECT_EQ(view.GetScaleLevelOf(6), 28);
    ASSERT_EQ(view.SetScaleLevelAndMode(20), 0);   // and back to 3D below
    EXPECT_EQ(PIF_VIEW_GetViewMode(0), 3);
    EXPECT_EQ(view.GetDisplayMode2Of(0), -1);

    // Zoom steps: out of 27 turns north-up, in to 27 returns.
    ASSERT_EQ(view.SetScaleLevelAndMode(27), 0);
    uint8_t coarser = 0;
    ASSERT_EQ(PIF_VIEW_GetNextScaleIndex(27, 1, 0, &coarser), 0);
    ASSERT_EQ(view.ZoomOutStep(), 0);
    EXPECT_EQ(view.QueryView(), coarser);
    EXPECT_EQ(PIF_VIEW_GetViewMode(0), 1);
    ASSERT_EQ(view.ZoomInStep(), 0);
    EXPECT_EQ(view.QueryView(), 27);
    EXPECT_EQ(PIF_VIEW_GetViewMode(0), 3);

    // Tilt: 76 up to 82 and no further; down from 76 leaves 3D for heading-up 2D.
    for (int32_t tilt : {76, 78, 80, 82, 82}) {
        ASSERT_EQ(view.TiltUp(), 0);
        EXPECT_EQ(view.GetViewParamOf(0), tilt);
        EXPECT_EQ(PIF_VIEW_GetTiltAngle(0), tilt);
    }
    EXPECT_EQ(view.GetViewParamOf(9), 82);   // every layout's entry takes the tilt
    for (int32_t tilt : {80, 78, 76}) {
        ASSERT_EQ(view.TiltDown(), 0);
        EXPECT_EQ(PIF_VIEW_GetTiltAngle(0), tilt);
    }
    ASSERT_EQ(view.TiltDown(), 0);
    EXPECT_EQ(PIF_VIEW_GetViewMode(0), 2);
    EXPECT_EQ(view.GetDisplayModeOf(0), 2);
    EXPECT_EQ(view.GetViewParamOf(0), -1);

    // Animated zoom starts once and is ended by the flush.
    ASSERT_EQ(view.ZoomInAnimated(), 0);
    EXPECT_EQ(UILib_Status::Instance().RedrawPending, 1);
    ASSERT_EQ(view.ZoomInAnimated(), 0);
    EXPECT_EQ(view.GetScaleLevel(), view.QueryView());
    ASSERT_EQ(view.FlushRedraw(), 0);
    EXPECT_EQ(UILib_Status::Instance().RedrawPending, 0);

    // Far from the map there is nothing to zoom into.
    const VKL_MapPos away = {60 * 3600 * 256, 10 * 3600 * 256};
    ASSERT_EQ(view.SetScaleLevel(30), 0);
    view.SetCenter(&away);
    VKL_MapPos centre = {};
    ASSERT_EQ(view.GetCenter(&centre), 0);
    if (centre.longitude == away.longitude) {
        EXPECT_EQ(view.CheckScaleLevel(-1), 0);
        EXPECT_EQ(view.SetScaleLevel(8), -1);
        EXPECT_EQ(view.GetScaleLevel(), 30);
    }
}

// Display settings go to the main map and, while the assistant map is on, to it as well.
TEST_F(ViewEngineTest, DisplaySettingsReachTheMainAndAssistantMaps) {
    UILib_View& view = UILib_View::Instance();
    UILib_Status& status = UILib_Status::Instance();
    ASSERT_EQ(view.ChangeViewMode(2), 0);
    status.AssistMapOn = 0;
    ASSERT_EQ(view.SetDayNightMode(2), 0);
    EXPECT_EQ(view.GetDayNightMode(), 2);
    uint32_t assist = 9;
    ASSERT_EQ(PIF_VIEW_GetDayNightMode(1, &assist), 0);
    EXPECT_NE(assist, 2u);
    status.AssistMapOn = 1;
    ASSERT_EQ(view.SetDayNightMode(1), 0);
    ASSERT_EQ(PIF_VIEW_GetDayNightMode(1, &assist), 0);
    EXPECT_EQ(assist, 1u);

    ASSERT_EQ(view.SetColorScheme(3), 0);
    EXPECT_EQ(view.GetColorScheme(), 3);
    ASSERT_EQ(view.SetDisplayFlag(0x80, 1), 0);
    EXPECT_EQ(view.CheckDisplayFlag(0x80), 1);
    EXPECT_EQ(PIF_VIEW_CheckDispFlags(1, 0x80), 1);
    ASSERT_EQ(view.SetDisplayFlag2(0x200000, 1, 0), 0);
    EXPECT_EQ(view.GetDisplayFlag(0x200000), 1);
    EXPECT_EQ(PIF_VIEW_CheckDispFlags(1, 0x200000), 0);
    ASSERT_EQ(view.SetDisplayFlag(0x80, 0), 0);
    EXPECT_EQ(view.CheckDisplayFlag(0x80), 0);

    ASSERT_EQ(view.SetPoiMarkMask(0x5A), 0);
    EXPECT_EQ(view.GetPoiMarkMask(), 0x5Au);
    ASSERT_EQ(view.SetGlobalViewOption(5), 0);
    EXPECT_EQ(view.GetGlobalViewOption(), 5u);

    ASSERT_EQ(view.SetGfxFlag168(0), 0);
    EXPECT_EQ(GFX_GetOverlayUpdates(), 0);
    ASSERT_EQ(view.SetGfxFlag168(1), 0);
    EXPECT_EQ(GFX_GetOverlayUpdates(), 1);

    ASSERT_EQ(view.SetRotation(0, view.GetRotation(0) + 0xF000), 0);   // wraps on the 16-bit circle
}

// The facade owns its views' surfaces: a second creation is refused and keeps the views, and
// the facade's end takes the views off the surfaces it frees (run under the leak check).
TEST_F(ViewEngineTest, TheFacadeFreesTheSurfacesOfItsViews) {
    GFX_Surface* main = PIF_VIEW_GetSurface(0);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(UILib_View::Instance().CreateViews(), -1);
    EXPECT_EQ(PIF_VIEW_GetSurface(0), main);
    UILib_DestroySingletons();
    for (uint32_t view = 0; view < 3; ++view) EXPECT_EQ(PIF_VIEW_GetSurface(view), nullptr) << view;
    // A new facade creates them again.
    LoadSkin1();
    EXPECT_EQ(UILib_View::Instance().CreateViews(), 0);
}

// A point on a link of the demo map that no other link shares: an inner shape point, or
// halfway along a straight link.
bool InnerPoint(bool named, VKL_MapPos* at, std::string* name) {
    const MapDataGraph* graph = MapData_GetGraph();
    if (!graph) return false;
    for (uint32_t link = 0; link < graph->linkCount; ++link) {
        const MapDataPoint* points = nullptr;
        uint32_t count = 0;
        char text[128] = {};
        if (MapData_GetLinkShape(link, &points, &count) != 0 || count < 2) continue;
        MapData_GetLinkName(link, text, sizeof text);
        if ((text[0] != 0) != named) continue;
        if (count == 2)
            *at = {points[0].x + (points[1].x - points[0].x) / 2, points[0].y + (points[1].y - points[0].y) / 2};
        else
            *at = {points[count / 2].x, points[count / 2].y};
        *name = text;
        return true;
    }
    return false;
}

TEST_F(ViewEngineTest, RoadsAreNamedAndAnUnnamedOneIsSaidToBe) {
    UILib_View& view = UILib_View::Instance();
    ASSERT_EQ(view.ChangeViewMode(1), 0);
    ASSERT_EQ(view.SetCurrentView(0), 0);
    VKL_MapPos at = {};
    std::string name;
    ASSERT_TRUE(InnerPoint(true, &at, &name));
    UIString out;
    ASSERT_EQ(view.GetRoadNameAtPoint(0, &at, out, nullptr), 0);
    EXPECT_EQ(std::string(out.c_str()), name);
    ASSERT_TRUE(InnerPoint(false, &at, &name)) << "the demo map has unnamed links";
    ASSERT_EQ(view.GetRoadNameAtPoint(0, &at, out, nullptr), 0);
    EXPECT_STREQ(out.c_str(), "\xCE\xDE\xC3\xFB\xB5\xC0\xC2\xB7");   // "no-name road"
}

TEST_F(ViewEngineTest, AScrollFromTheCentrePixelIsRefused) {
    UILib_View& view = UILib_View::Instance();
    ASSERT_EQ(view.ChangeViewMode(1), 0);
    ASSERT_EQ(view.SetCurrentView(0), 0);
    // Entry 0 covers the screen, 800 x 480: its centre pixel is (399, 239).
    EXPECT_EQ(view.ScrollStart(399, 239, 1, 1), -1);
    EXPECT_EQ(view.IsScrolling(), 0);
    ASSERT_EQ(view.ScrollStart(600, 239, 1, 1), 0);
    ASSERT_EQ(view.ScrollStop(0), 0);
    EXPECT_EQ(view.IsScrolling(), 0);
}


}  // namespace
