// Junction pictures as the guidance engine drives them: notices from an engine thread
// through the registered handlers, the real view proxy and map-view engine below, the
// interface showing and hiding the sub-view through the view interface.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "Source/ISProxy/ViewProxy/GuideViewProxy.h"
#include "Source/Proxy/View.h"
#include "platform/engines/UG.h"
#include "platform/gfx/GFX.h"
#include "tests/service/view/ViewTestHome.h"

namespace {

// Guards the recordings below: the hooks may write them on the engine thread while the test body
// reads them on its own.
std::mutex g_lock;
std::vector<uint32_t> g_events;
std::vector<uint32_t> g_guideDisplay;
int g_roadQueries = 0;
bool g_roadsRefused = false;

// Keeps only the two picture notices, 347 for announced and 348 for withdrawn, so that a test can
// compare the whole list without other model traffic in it.
int CatchModel(uint32_t id) {
    std::lock_guard<std::mutex> g(g_lock);
    if (id == 347 || id == 348) g_events.push_back(id);
    return 0;
}

// The record is treated as raw bytes, and memcpy writes at any byte offset without an alignment
// requirement.
void PutU16(RoadDataRecord& r, size_t offset, uint16_t v) { std::memcpy(r.bytes + offset, &v, sizeof v); }
void PutU32(RoadDataRecord& r, size_t offset, uint32_t v) { std::memcpy(r.bytes + offset, &v, sizeof v); }

}  // namespace

// These names follow the GNU linker's --wrap scheme around the C++-mangled symbol: calls to it
// land in the __wrap_ function, and __real_ reaches the genuine one. extern "C" keeps the two
// names from being mangled a second time.
extern "C" int __real__Z23IS_View_SetGuideDisplayj(uint32_t mask);
extern "C" int __wrap__Z23IS_View_SetGuideDisplayj(uint32_t mask) {
    {
        // The lock covers only the push. The mutex is not recursive, so holding it across the real
        // call would deadlock if that call led back into a hook taking it.
        std::lock_guard<std::mutex> g(g_lock);
        g_guideDisplay.push_back(mask);
    }
    return __real__Z23IS_View_SetGuideDisplayj(mask);
}

// The road data service: two roads behind each point, one ahead that ends the search.
int32_t RoadDataService_GetRoadsAhead(uint32_t pointId, uint32_t, int32_t direction, uint32_t max, uint32_t* count,
                                      RoadDataRecord* records) {
    std::lock_guard<std::mutex> g(g_lock);
    ++g_roadQueries;
    // A refusal returns before count and records are written.
    if (g_roadsRefused) return -1;
    const uint32_t n = direction < 0 ? 2 : 1;
    for (uint32_t k = 0; k < n && k < max; ++k) {
        std::memset(&records[k], 0, sizeof records[k]);
        // Ids are derived from the point, so point 7 gets roads 701 and 702.
        PutU32(records[k], 68, pointId * 100 + k + 1);   // road id
        PutU16(records[k], 4, direction > 0 ? 0x1 : 0);
    }
    *count = n;
    return 0;
}

namespace {

// Plays the guidance engine's notice thread.
class EngineThread {
public:
    EngineThread() : thread_([this] { Loop(); }) {}
    ~EngineThread() {
        {
            std::lock_guard<std::mutex> g(m_);
            stop_ = true;
        }
        cv_.notify_all();
        thread_.join();
    }
    // Runs fn on the engine thread and waits (with a deadline) until it has returned.
    bool Run(std::function<void()> fn) {
        // Jobs run in posting order, so a ticket is enough to recognise this one: if four were
        // posted before, the ticket is 5 and the wait ends once done_ reaches 5. False means that
        // five seconds went by; the job may then still run later, so it must not refer to the
        // caller's locals.
        std::unique_lock<std::mutex> lock(m_);
        jobs_.push_back(std::move(fn));
        const uint64_t ticket = ++posted_;
        cv_.notify_all();
        return cv_.wait_for(lock, std::chrono::seconds(5), [&] { return done_ >= ticket; });
    }

private:
    void Loop() {
        std::unique_lock<std::mutex> lock(m_);
        for (;;) {
            cv_.wait(lock, [&] { return stop_ || !jobs_.empty(); });
            // Leaves only when the queue is empty, so jobs posted before the destructor set stop_
            // are still run before the join.
            if (jobs_.empty()) return;
            std::function<void()> fn = std::move(jobs_.front());
            jobs_.pop_front();
            // The job runs unlocked so that others can post meanwhile. A job must not call Run
            // itself: this thread is the only one taking jobs, so the inner wait could only time
            // out.
            lock.unlock();
            fn();
            lock.lock();
            ++done_;
            cv_.notify_all();
        }
    }
    std::mutex m_;
    std::condition_variable cv_;
    std::deque<std::function<void()>> jobs_;
    uint64_t posted_ = 0, done_ = 0;
    bool stop_ = false;
    // Declared last, hence constructed last: Loop starts at once and needs the mutex, the queue
    // and the counters in place.
    std::thread thread_;
};

class GuideViewTest : public ViewTestHome {
protected:
    void SetUp() override {
        ViewTestHome::SetUp();
        // A fatal failure inside StartViewService leaves only that function, so it has to be
        // caught here to stop the set-up.
        ASSERT_NO_FATAL_FAILURE(StartViewService(CatchModel));
        main_ = GFX_CreateSurface(0, 0, 320, 240, 0);
        sub_ = GFX_CreateSurface(0, 0, 160, 120, 0);
        ASSERT_EQ(PIF_VIEW_CreateView(0, main_), 0);
        ASSERT_EQ(PIF_VIEW_CreateView(2, sub_), 0);
        GVP_Test_Reset();
        // The guidance engine's handlers 26, 28 and 29, as guidance control registers them.
        ASSERT_EQ(UG_RegisterProgressNotice(GVP_OnProgressNotice), 0);
        ASSERT_EQ(UG_RegisterDisplayNotice(GVP_OnDisplayNotice), 0);
        ASSERT_EQ(UG_RegisterMVGuideInfo(UG_NotifyMVGuideInfo), 0);
        // Cleared as the last step, so that notices from starting the service and creating the
        // views are not counted against a test.
        std::lock_guard<std::mutex> g(g_lock);
        g_events.clear();
        g_guideDisplay.clear();
        g_roadQueries = 0;
        g_roadsRefused = false;
    }
    void TearDown() override {
        // The handlers go first, so that no notice arrives during the shutdown; the surfaces go
        // only after the service whose views were created on them has stopped.
        UG_UnregisterProgressNotice();
        UG_UnregisterDisplayNotice();
        UG_UnregisterMVGuideInfo();
        GVP_Test_Reset();
        StopViewService();
        GFX_DestroySurface(main_);
        GFX_DestroySurface(sub_);
        ViewTestHome::TearDown();
    }

    // Kind 1 adds a point and kind 3 reports it passed. The position is measured along the route,
    // so the distance left is this value minus the vehicle's position.
    static UG_MVGuideInfo Notice(uint32_t kind, uint32_t id, uint32_t seqA, int32_t position, int32_t limit = 2000,
                                 uint32_t roadClass = 0) {
        UG_MVGuideInfo n;
        std::memset(&n, 0, sizeof n);
        n.kind = kind;
        n.pointId = id;
        n.sequenceA = seqA;
        n.sequenceB = seqA - 1;
        n.flags28 = 0x1;   // type 2
        n.routePosition = position;
        n.displayLimit = limit;
        n.roadClassShow = roadClass;
        n.roadClassName = roadClass;
        n.x = 460800000, n.y = 110592000;
        return n;
    }
    void Add(uint32_t id, uint32_t seqA, int32_t position, int32_t limit = 2000, uint32_t roadClass = 0) {
        const UG_MVGuideInfo n = Notice(1, id, seqA, position, limit, roadClass);
        // The notice is captured by value, so the job owns its copy even if the wait gives up.
        ASSERT_TRUE(engine_.Run([n] { UG_NotifyMVGuideInfo(&n); }));
    }
    void Passed(uint32_t id, uint32_t seqA) {
        const UG_MVGuideInfo n = Notice(3, id, seqA, 0);
        ASSERT_TRUE(engine_.Run([n] { UG_NotifyMVGuideInfo(&n); }));
    }
    void At(int32_t position) {
        // The two arrays live on the engine thread's stack and last just for the call.
        ASSERT_TRUE(engine_.Run([position] {
            const uint32_t a[2] = {11, 12}, b[2] = {13, 14};
            GVP_OnProgressNotice(7, position, a, b, 5);
        }));
    }
    void Lost() {
        // A lost position is reported as position 0 without the arrays.
        ASSERT_TRUE(engine_.Run([] { GVP_OnProgressNotice(7, 0, nullptr, nullptr, 0); }));
    }
    void Display(uint32_t kind, int32_t position, uint32_t type) {
        UG_GuideDisplayItem item;
        std::memset(&item, 0, sizeof item);
        item.routeId = 7;
        item.kind = kind;
        item.routePosition = position;
        item.type = type;
        ASSERT_TRUE(engine_.Run([item] { GVP_OnDisplayNotice(&item); }));
    }
    static GVP_PointView Point(int32_t i) {
        GVP_PointView v;
        std::memset(&v, 0, sizeof v);
        // A non-fatal check, because gtest's fatal ones need a function returning void.
        EXPECT_EQ(GVP_GetPoint(i, &v), 0) << i;
        return v;
    }
    static std::vector<uint32_t> Events() {
        std::lock_guard<std::mutex> g(g_lock);
        std::vector<uint32_t> out;
        // Swapping empties the recording, so each call returns just what came since the previous
        // one. A second comparison therefore also proves that nothing was repeated.
        out.swap(g_events);
        return out;
    }
    static std::vector<uint32_t> GuideDisplay() {
        std::lock_guard<std::mutex> g(g_lock);
        std::vector<uint32_t> out;
        out.swap(g_guideDisplay);
        return out;
    }
    // What the view notification handler does on bit 0x8000 and after the sub-view drew.
    static void EngineReportsData() { ViewGuideDataCHG(); }
    static void SubViewDrew() { GVP_OnRedrawComplete(); }

    // Point (7, 1) at route position 3000 on an expressway: shown, drawn and announced at 2100.
    void AnnounceFirstPoint() {
        // With road class 0 the point prepares from 2000 m and displays from 1000 m, which places
        // the positions below: 1800 m left is in the first range only, 900 m in both.
        Add(7, 1, 3000);
        At(1200);   // 1800 m: prepare range; roads fetched, the following point still awaited
        At(1210);   // no following point after the second try: the data is requested
        EXPECT_EQ(Point(0).dataRequested, 1);
        EngineReportsData();
        EXPECT_EQ(Point(0).shown, 1);
        SubViewDrew();
        At(2100);   // 900 m: display range
        // Covers all steps since set-up: one announcement, and not before the data, the drawing
        // and the distance were all there. It also leaves the list empty for the test that
        // follows.
        EXPECT_EQ(Events(), (std::vector<uint32_t>{347}));
    }

    EngineThread engine_;
    GFX_Surface* main_ = nullptr;
    GFX_Surface* sub_ = nullptr;
};

TEST_F(GuideViewTest, DistancesByRoadClassAndDisplayLimit) {
    Add(7, 1, 9000, 2000, 0);
    // The display distance ends up as the smaller of the class distance and the limit: 1000
    // against 2000 stays 1000 for the first point, 300 against 200 becomes 200 here.
    Add(7, 2, 9500, 200, 2);
    const GVP_PointView a = Point(0), b = Point(1);
    EXPECT_EQ(a.showDistance, 1000);
    EXPECT_EQ(a.displayDistance, 1000);
    EXPECT_EQ(a.prepareDistance, 2000);
    EXPECT_EQ(b.showDistance, 300);
    EXPECT_EQ(b.displayDistance, 200);
    EXPECT_EQ(b.prepareDistance, 500);
    EXPECT_STREQ(a.name, "\xB8\xDF\xCB\xD9\xB5\xC0\xC2\xB7");   // expressway
    EXPECT_STREQ(b.name, "\xD2\xBB\xB0\xE3\xB5\xC0\xC2\xB7");   // ordinary road
    EXPECT_EQ(a.type, 2u);
    At(8998);   // 2 m counts as 0
    EXPECT_EQ(Point(0).remaining, 0);
}

TEST_F(GuideViewTest, PictureShownAtItsDistanceRedrawnAsTheVehicleMovesHiddenWhenPassed) {
    EXPECT_EQ(PIF_VIEW_IsGuideViewReady(), -1);
    AnnounceFirstPoint();
    EXPECT_EQ(PIF_VIEW_IsGuideViewReady(), 0);
    EXPECT_EQ(GVP_IsGuidePictureShown(), 1);
    EXPECT_EQ(Point(0).lastRedraw, 900);

    // Not on screen: redrawn every 31 m.
    At(2110);
    // At 2110 there are 890 m left, only 10 less than at the last redraw. At 2131 there are 869,
    // and the step of 31 is reached.
    EXPECT_EQ(Point(0).lastRedraw, 900);
    At(2131);
    EXPECT_EQ(Point(0).lastRedraw, 869);
    // On screen: redrawn at every change.
    EXPECT_EQ(PIF_VIEW_ShowGuideView(), 0);
    EXPECT_EQ(Point(0).onScreen, 1);
    At(2135);
    // Just 4 m after the previous redraw, which would not have been enough off screen.
    EXPECT_EQ(Point(0).lastRedraw, 865);

    // Passed: withdrawn at once; removed when the interface hides the sub-view.
    Passed(7, 1);
    EXPECT_EQ(Events(), (std::vector<uint32_t>{348}));
    // The point outlives its withdrawal while its picture is on screen, although the view already
    // counts as not ready.
    EXPECT_EQ(GVP_GetPointCount(), 1);
    EXPECT_EQ(PIF_VIEW_IsGuideViewReady(), -1);
    EXPECT_EQ(PIF_VIEW_HideGuideView(), 0);
    EXPECT_EQ(GVP_GetPointCount(), 0);
    // A second hide finds nothing shown and must not send another 348.
    EXPECT_EQ(PIF_VIEW_HideGuideView(), -1);
    EXPECT_TRUE(Events().empty());
}

TEST_F(GuideViewTest, PassedWhileNotShownGoesAtOnce) {
    AnnounceFirstPoint();
    // The sub-view was never shown, so no hide will follow that could remove the point later.
    Passed(7, 1);
    EXPECT_EQ(Events(), (std::vector<uint32_t>{348}));
    EXPECT_EQ(GVP_GetPointCount(), 0);
}

TEST_F(GuideViewTest, OverflowDeletesTheNearestPointUnlessItIsOnScreen) {
    for (uint32_t k = 1; k <= 16; ++k) Add(7, k, 20000 + 1000 * int32_t(k));
    ASSERT_EQ(GVP_GetPointCount(), 16);
    // Created after the list is full, so it counts only what the seventeenth point causes.
    AssertCounter asserts;
    Add(7, 17, 40000);
    EXPECT_EQ(GVP_GetPointCount(), 16);
    // Sequence 1 at 21000 was the nearest and is gone; the rest move down one place and 17 takes
    // the last.
    EXPECT_EQ(Point(0).sequenceA, 2u);
    EXPECT_EQ(Point(15).sequenceA, 17u);
    EXPECT_EQ(asserts.Count(), 1u);   // point 0 went with distance left
}

TEST_F(GuideViewTest, OverflowWithThePictureOnScreenAddsNothing) {
    AnnounceFirstPoint();
    ASSERT_EQ(PIF_VIEW_ShowGuideView(), 0);
    for (uint32_t k = 2; k <= 16; ++k) Add(7, k, 20000 + 1000 * int32_t(k));
    ASSERT_EQ(GVP_GetPointCount(), 16);
    Add(7, 17, 40000);
    // The full list withdraws the picture but keeps its point, so the new one finds no room.
    EXPECT_EQ(Events(), (std::vector<uint32_t>{348}));
    EXPECT_EQ(GVP_GetPointCount(), 16);
    EXPECT_EQ(Point(0).sequenceA, 1u);
    EXPECT_EQ(Point(15).sequenceA, 16u);
}

TEST_F(GuideViewTest, LostPositionWithdrawsOnceAndAnnouncesAgain) {
    AnnounceFirstPoint();
    Lost();
    Lost();
    EXPECT_EQ(Events(), (std::vector<uint32_t>{348}));
    EXPECT_EQ(Point(0).positionLost, 1);
    EXPECT_EQ(GVP_GetPointCount(), 1);
    // 860 m left is still inside the display distance, so the kept point is announced again
    // without a new data report.
    At(2140);
    EXPECT_EQ(Point(0).positionLost, 0);
    EXPECT_EQ(Events(), (std::vector<uint32_t>{347}));
}

TEST_F(GuideViewTest, FailedPictureDataDropsThePoint) {
    Add(7, 1, 3000);
    At(1200);
    At(1210);
    // The engine has dropped the picture in between: it no longer has this point's data.
    const uint32_t ids[2] = {7, 1};
    ASSERT_EQ(IS_View_GuideDataCommand(21, ids), 0);
    EngineReportsData();
    EXPECT_EQ(GVP_GetPointCount(), 0);
    EXPECT_TRUE(Events().empty());
}

TEST_F(GuideViewTest, RoadsRefusedThreeTimesCountAsFetched) {
    g_roadsRefused = true;
    Add(7, 1, 3000);
    At(1200);
    At(1210);
    EXPECT_EQ(Point(0).roadsDone, 0);
    // The third refusal ends the attempts, and the same notice goes on to request the data.
    At(1220);
    EXPECT_EQ(Point(0).roadsDone, 1);
    EXPECT_EQ(Point(0).dataRequested, 1);
}

TEST_F(GuideViewTest, GuideDisplayItemPickedOnceWithinItsTriggerDistance) {
    Display(1, 5000, 1);   // 800 m before it
    // Exactly 800 m left is not yet inside; 799 m at the next position is.
    At(4200);
    EXPECT_TRUE(GuideDisplay().empty());
    At(4201);
    EXPECT_EQ(GuideDisplay(), (std::vector<uint32_t>{0x40000}));
    At(4300);
    EXPECT_TRUE(GuideDisplay().empty());
    Display(3, 5000, 1);   // passed: nothing left to pick
    EXPECT_EQ(GuideDisplay(), (std::vector<uint32_t>{0x80000}));
    EXPECT_EQ(GVP_OnDisplayNotice(nullptr), -1);
}

}  // namespace
