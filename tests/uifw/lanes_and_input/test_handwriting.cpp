// The handwriting pad (20..420 x 200..400, capacity 100, dark ink of width 3)
// fed through the platform's input call; the immediate ink is read from the
// window system's line hook, the redrawn ink from the composed screen.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "RichFixture.h"
#include "Form/Components/HandwritingPad.h"

using namespace formtest;
using namespace richtest;

namespace {

constexpr uint32_t kDown = 0x2801, kMove = 0x2C01, kUp = 0xA801;
constexpr uint16_t E = HandwritingPad::kStrokeEnd;

struct Line {
    int x0, y0, x1, y1, width;
    COLORREF color;
};
std::vector<Line>& Lines2() {
    static std::vector<Line> lines;
    return lines;
}
void RecordLine(int x0, int y0, int x1, int y1, int width, COLORREF color) {
    Lines2().push_back({x0, y0, x1, y1, width, color});
}

class PadTest : public RichTest {
protected:
    void SetUp() override {
        RichTest::SetUp();
        Show(SKIN_FORM_Rich, 301);
        pad = Rich<UIComponent>(SKIN_CTRL_Rich_Pad)->AsHandwritingPad();
        ASSERT_NE(pad, nullptr);
        Lines2().clear();
        WinCE_SetLineHandler(RecordLine);
        pad->Open();
        ASSERT_TRUE(pad->IsOpen());
    }
    void TearDown() override {
        pad->Close();
        WinCE_SetLineHandler(nullptr);
        RichTest::TearDown();
    }
    static std::vector<StrokePoint> Points() {
        std::vector<StrokePoint> p(200);
        p.resize(HandwritingPad::CopyStrokes(p.data(), 200));
        return p;
    }
    // Ink on the pad's own surface (0 is transparent there).
    bool Dark(int x, int y) {
        uint16_t p = 0;
        return GFX_ReadPixel(pad->GetSurface(), x, y, &p) == 0 && p != 0 && Near(p, 0x000000, 16);
    }
    HandwritingPad* pad = nullptr;
};

bool Same(const std::vector<StrokePoint>& a, std::initializer_list<StrokePoint> b) {
    if (a.size() != b.size()) return false;
    size_t i = 0;
    for (const StrokePoint& p : b) {
        if (a[i].x != p.x || a[i].y != p.y) return false;
        ++i;
    }
    return true;
}

}  // namespace

TEST_F(PadTest, StrokeIsRecordedInkedAtOnceAndDrawnAgainAfterAnUpdate) {
    Touch(kDown, 50, 250);
    Touch(kMove, 80, 250);
    Touch(kMove, 80, 280);
    Touch(kUp, 80, 280);
    EXPECT_TRUE(Same(Points(), {{50, 250}, {80, 250}, {80, 280}, {E, E}}));
    ASSERT_EQ(Lines2().size(), 2u);
    EXPECT_EQ(Lines2()[0].x0, 50);
    EXPECT_EQ(Lines2()[0].x1, 80);
    EXPECT_EQ(Lines2()[1].y1, 280);
    EXPECT_EQ(Lines2()[0].width, 3);
    EXPECT_EQ(Lines2()[0].color, RGB(0, 0, 0));
    EXPECT_EQ(HandwritingPad::GetDrawPosition(), 0u);
    fm().RedrawAll();   // a screen update: both segments go onto the pad's surface
    EXPECT_EQ(HandwritingPad::GetDrawPosition(), 4u);   // the last point goes with its stroke end
    EXPECT_TRUE(Dark(65, 250));
    EXPECT_TRUE(Dark(80, 265));
    EXPECT_FALSE(Dark(65, 270));
}

TEST_F(PadTest, MovesOutsideThePadOrAfterAPenUpAddNothing) {
    Touch(kDown, 50, 250);
    Touch(kMove, 500, 250);   // outside
    Touch(kMove, 60, 250);
    Touch(kUp, 60, 250);
    Touch(kMove, 70, 250);    // no pen down since the pen up
    Touch(kUp, 70, 250);
    EXPECT_TRUE(Same(Points(), {{50, 250}, {60, 250}, {E, E}}));
    EXPECT_EQ(Lines2().size(), 1u);
}

TEST_F(PadTest, PenUpOutsideThePadStillEndsTheStroke) {
    Touch(kDown, 50, 250);
    Touch(kMove, 60, 250);
    Touch(kUp, 500, 250);     // lands on no control of the pad
    Touch(kDown, 100, 300);
    Touch(kUp, 100, 300);
    EXPECT_TRUE(Same(Points(), {{50, 250}, {60, 250}, {E, E}, {100, 300}, {E, E}}));
}

TEST_F(PadTest, FullBufferTakesNoMorePoints) {
    Touch(kDown, 30, 210);
    for (int i = 1; i < 150; ++i) Touch(kMove, 30 + i % 300, 210 + i / 2);
    Touch(kUp, 40, 210);
    Touch(kDown, 50, 250);
    std::vector<StrokePoint> p = Points();
    ASSERT_EQ(p.size(), 100u);   // 99 points and the stroke end in the last entry
    EXPECT_EQ(HandwritingPad::GetStrokeCount(), 100u);
    EXPECT_EQ(p[98].x, 30 + 98);
    EXPECT_EQ(p[99].x, E);
    EXPECT_EQ(p[99].y, E);
    EXPECT_EQ(Lines2().size(), 98u);
    // Cleared: the next strokes are drawn again from their first segment.
    pad->ClearStrokes(1);
    EXPECT_EQ(HandwritingPad::GetStrokeCount(), 0u);
    EXPECT_EQ(HandwritingPad::GetDrawPosition(), 0u);
    Touch(kDown, 200, 350);
    Touch(kMove, 240, 350);
    Touch(kUp, 240, 350);
    EXPECT_TRUE(Same(Points(), {{200, 350}, {240, 350}, {E, E}}));
    fm().RedrawAll();
    EXPECT_EQ(HandwritingPad::GetDrawPosition(), 3u);
    EXPECT_TRUE(Dark(220, 350));
}

TEST_F(PadTest, OpenTwiceKeepsTheBuffer) {
    Touch(kDown, 50, 250);
    pad->Open();
    EXPECT_EQ(HandwritingPad::GetStrokeCount(), 1u);
}

TEST_F(PadTest, ZeroCapacityTakesNothing) {
    this->pad->Close();
    uint8_t block[16] = {};
    block[4] = 100;   // width 100
    block[6] = 100;   // height 100
    block[12] = 0x02;
    block[13] = 0x08;   // 0x802
    block[14] = 1;
    block[15] = 1;
    const uint32_t saved = HandwritingPad::GetCapacity();
    HandwritingPad pad;
    pad.Load(block, sizeof(block));   // capacity 0
    pad.Open();
    for (uint32_t id : {HandwritingPad::kPenDown, HandwritingPad::kPenMove, HandwritingPad::kPenUp})
        for (int i = 0; i < 5; ++i) pad.AcceptsEvent(UIEventRecord{id, 0, 10u | 10u << 16});
    EXPECT_EQ(HandwritingPad::GetStrokeCount(), 0u);
    pad.Close();
    __builtin_memcpy(block + 8, &saved, 4);
    pad.Load(block, sizeof(block));
    pad.Load(nullptr, 0);   // refused
    EXPECT_EQ(HandwritingPad::GetCapacity(), saved);
    this->pad->Open();
}

// The graphics library may call the completion callback on a thread of its
// own: closing the pad meanwhile neither frees the points under the walk nor
// draws on a surface that is gone.
TEST_F(PadTest, CloseWhileAnUpdateRunsOnAnotherThread) {
    std::mutex m;
    std::condition_variable cv;
    int updates = 0;
    std::atomic<bool> stop{false};
    GFX_Surface* screen = fm().GetSurface();
    std::thread updater([&] {
        while (!stop) {
            GFX_UpdateScreen(screen, nullptr, 0);
            std::lock_guard<std::mutex> g(m);
            ++updates;
            cv.notify_all();
        }
    });
    auto waitUpdates = [&](int n) {
        std::unique_lock<std::mutex> g(m);
        return cv.wait_for(g, std::chrono::seconds(10), [&] { return updates >= n; });
    };
    for (int round = 0; round < 20; ++round) {
        pad->Open();
        for (int i = 0; i < 30; ++i) {
            const uint32_t id = i == 0 ? HandwritingPad::kPenDown : HandwritingPad::kPenMove;
            pad->AcceptsEvent(UIEventRecord{id, 0, uint32_t(30 + i * 5) | uint32_t(220 + round) << 16});
        }
        int seen;
        {
            std::lock_guard<std::mutex> g(m);
            seen = updates;
        }
        ASSERT_TRUE(waitUpdates(seen + 1));
        pad->Close();
        EXPECT_FALSE(pad->IsOpen());
        EXPECT_EQ(HandwritingPad::GetStrokeCount(), 0u);
    }
    stop = true;
    updater.join();
    pad->Open();   // for TearDown
}
