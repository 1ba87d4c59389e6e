// Course fitting on a calculated course: the route engine stores the sections, the
// route proxy reads their rectangles, the view proxy fits the widened bounds.
#include <filesystem>

#include "Source/Proxy/View.h"
#include "platform/gfx/GFX.h"
#include "tests/service/route/RouteTestEnv.h"

namespace {

class CourseFitTest : public RouteTest {
protected:
    // The surface is created late in StartView, so a non-null pointer means that the view was
    // started as well. The view is stopped and released before the surface it was created on is
    // destroyed, and the route environment goes last.
    void TearDown() override {
        if (surface_) {
            ISP_VIEW_Stop();
            ISP_VIEW_UnInitialize();
            GFX_DestroySurface(surface_);
        }
        RouteTest::TearDown();
    }
    // The environment variable and the configuration copy must be in place before
    // ISP_VIEW_Initialize. Call it after StartMap, as both tests do.
    void StartView() {
        setenv("NAVI_HEADLESS", "1", 1);
        std::filesystem::create_directories(root_ + "/Data");
        std::filesystem::copy_file(std::string(NAVI_SOURCE_DIR) + "/data/viewcfg/ViewPreConfig.xml",
                                   root_ + "/Data/Item2.dat", std::filesystem::copy_options::overwrite_existing);
        ASSERT_EQ(ISP_VIEW_Initialize(1), ISP_VIEW_OK);
        ASSERT_EQ(ISP_VIEW_Start(), ISP_VIEW_OK);
        surface_ = GFX_CreateSurface(0, 0, 400, 240, 0);
        ASSERT_EQ(PIF_VIEW_CreateView(0, surface_), 0);
        ASSERT_EQ(PIF_VIEW_GetViewMode(0), 1);
    }
    // The centre that fitting `rect` widened from the inner into the outer rectangle gives.
    static IS_ViewPoint FittedCentre(EDBS_Rect rect) {
        int32_t b[4] = {rect.minX, rect.minY, rect.maxX, rect.maxY};
        EXPECT_EQ(SF_VIEW_ExtendBounds(0, kOuter, kInner, b), 0);
        return {b[0] + (b[2] - b[0]) / 2, b[1] + (b[3] - b[1]) / 2};
    }
    void ExpectOnScreen(MapDataPoint p) {
        // The start values of -1 fail the lower bound checks if the conversion reports success
        // without writing.
        int32_t sx = -1, sy = -1;
        ASSERT_EQ(PIF_VIEW_MapToScreen(0, p.x, p.y, &sx, &sy), 0);
        EXPECT_GE(sx, 0);
        EXPECT_LE(sx, kOuter[2]);
        EXPECT_GE(sy, 0);
        EXPECT_LE(sy, kOuter[3]);
    }
    void ExpectCentre(IS_ViewPoint want) {
        IS_ViewPoint c = {0, 0};
        ASSERT_EQ(PIF_VIEW_GetCenter(0, &c), 0);
        // One unit of difference is allowed for rounding when the centre passes through the view.
        EXPECT_NEAR(c.x, want.x, 1);
        EXPECT_NEAR(c.y, want.y, 1);
    }

    static constexpr uint16_t kOuter[4] = {0, 0, 400, 240};
    static constexpr uint16_t kInner[4] = {40, 20, 200, 100};
    GFX_Surface* surface_ = nullptr;
};

constexpr uint16_t CourseFitTest::kOuter[4];
constexpr uint16_t CourseFitTest::kInner[4];

TEST_F(CourseFitTest, CourseOfACalculationIsFittedIntoTheScreen) {
    StartMap({"A---B+++C",
              "|   |   |",
              "D===E===F"});
    Adopt("AF");
    StartView();
    const MapDataPoint a = map_.nodes.at('A'), f = map_.nodes.at('F');

    // Each fit is checked against the rectangle that the route proxy itself returns for the same
    // request, widened the same way. The expectation therefore follows the calculated course and
    // needs no fixed coordinates.
    EDBS_Rect rest;
    ASSERT_EQ(RCP_GetRouteDetail(&rest), 0);
    ASSERT_EQ(PIF_VIEW_FitCourse(0, kOuter, kInner), 0);
    ExpectCentre(FittedCentre(rest));
    ExpectOnScreen(a);
    ExpectOnScreen(f);

    EDBS_Rect shape;
    ASSERT_EQ(RCP_GetRouteShapeForView(4, &shape), 0);
    ASSERT_EQ(PIF_VIEW_FitCourseShape(0, 4, kOuter, kInner), 0);
    ExpectCentre(FittedCentre(shape));
    ExpectOnScreen(f);

    EDBS_Rect first;
    ASSERT_EQ(RCP_GetRouteOverview(4, 0, &first), 0);
    ASSERT_EQ(PIF_VIEW_FitCourseSection(0, 4, 0, kOuter, kInner, 0), 0);
    ExpectCentre(FittedCentre(first));

    // A section without a stored result: the route proxy's answer, the view left alone.
    IS_ViewPoint before = {0, 0};
    ASSERT_EQ(PIF_VIEW_GetCenter(0, &before), 0);
    EXPECT_NE(PIF_VIEW_FitCourseShape(0, 1, kOuter, kInner), 0);
    ExpectCentre(before);
}

// A map is loaded but no course is adopted, so the fit has no rectangle to work with; it must
// return -1 and leave the centre where it was.
TEST_F(CourseFitTest, NoCourseNothingFitted) {
    StartMap({"A---B"});
    StartView();
    IS_ViewPoint before = {0, 0};
    ASSERT_EQ(PIF_VIEW_GetCenter(0, &before), 0);
    EXPECT_EQ(PIF_VIEW_FitCourse(0, kOuter, kInner), -1);
    ExpectCentre(before);
}

}  // namespace
