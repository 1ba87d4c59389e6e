// Guidance scenarios: a course written straight into the engine database, the vehicle
// moved along it, the notices and prompts checked in order.
//
//   A----M----B          north up, one '-' about 60 m
//             |
//             C---E---D
//
// Start A, via point E (point 1), destination D (point 2). Section 0 is A-M, M-B, B-C,
// C-E; section 1 is E-D. Route positions: M 300, B 600 (right turn), C 800 (left turn),
// E 1000, D 1200.
#include <gtest/gtest.h>

#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/edbs/EDBS.h"
#include "platform/engines/EngineTrace.h"
#include "platform/engines/SoundManager.h"
#include "platform/engines/UG.h"
#include "platform/vkl/VKL.h"

namespace {

// Builds a small course in a throwaway home directory, moves a simulated vehicle along it and
// checks what the guidance engine reports. Points and sections go into the database engine first,
// then a test starts guidance and feeds positions. The engine answers on its own thread through
// the registered handlers, which append to one global recorder guarded by a mutex. Each drive step
// waits until its fix has been worked on, so a test can compare the recorded lists straight
// afterwards. Spoken prompts are read back from the sound manager's log instead.
constexpr int32_t kLon0 = 116 * 9216000, kLat0 = 40 * 9216000;
// Coordinates count 9216000 units to a degree, and a degree of latitude is taken as 111195 m, so a
// metre is about 82.88 units. Rounding to a whole unit shifts a point by less than a centimetre.
constexpr double kLatUnitsPerMetre = 9216000.0 / 111195.0;

// A position `east` and `north` metres from A.
std::pair<int32_t, int32_t> At(double east, double north) {
    // A degree of longitude shrinks with the cosine of the latitude, so a metre east needs more
    // units than a metre north: 82.88 / 0.766, about 108.2. The cosine is taken at A's latitude
    // for the whole course, which spans just 200 m from north to south.
    const double lonUnits = kLatUnitsPerMetre / std::cos(40.0 * M_PI / 180.0);
    return {kLon0 + static_cast<int32_t>(std::lround(east * lonUnits)),
            kLat0 + static_cast<int32_t>(std::lround(north * kLatUnitsPerMetre))};
}

// The nodes of the drawing, in metres from A.
const std::map<char, std::pair<double, double>> kNodes = {
    {'A', {0, 0}}, {'M', {300, 0}}, {'B', {600, 0}}, {'C', {600, -200}}, {'E', {800, -200}}, {'D', {1000, -200}}};

// The point along the route at a route position (the course is made of straight legs).
std::pair<int32_t, int32_t> Along(double pos) {
    const char legs[] = "AMBCED";
    double start = 0;
    for (int k = 0; k + 1 < 6; ++k) {
        const auto a = kNodes.at(legs[k]), b = kNodes.at(legs[k + 1]);
        const double len = std::hypot(b.first - a.first, b.second - a.second);
        // The first leg that ends at or after pos is used. For pos 700 the legs A-M and M-B are
        // skipped, start is 600 and t is 100 / 200, which gives 100 m south of B. The last leg (k
        // == 4) also takes positions beyond the end, and t is capped at 1, so 1300 still gives D.
        if (pos <= start + len || k == 4) {
            const double t = std::min(1.0, (pos - start) / len);
            return At(a.first + (b.first - a.first) * t, a.second + (b.second - a.second) * t);
        }
        start += len;
    }
    return At(0, 0);
}

std::string Gbk(const char16_t* text) {
    size_t n = 0;
    while (text[n]) ++n;
    // The buffer starts zeroed, so a result shorter than it is ended by a zero byte when it is
    // turned into a string. The count n passed on is in UTF-16 units, not bytes.
    char out[256] = {};
    VKL_Fenrik_UTF16_To_GBK(reinterpret_cast<const uint16_t*>(text), n, out, sizeof out);
    return out;
}

// What the notices delivered, in order.
struct Recorder {
    std::mutex m;
    std::condition_variable cv;
    std::vector<std::string> events;
    std::vector<UG_GuidePointNotice> guidePoints;
    // Kept apart from events, so exact comparisons of events are not mixed with the progress
    // values.
    std::vector<uint32_t> progress;
    std::vector<uint32_t> arrivals;
    // One row per notice, in the order paramB, cancelled, announce, full, paramA.
    std::vector<std::vector<uint32_t>> reroutes;
    // Runs parallel to events: threads[i] is the thread that delivered events[i].
    std::vector<std::thread::id> threads;

    // Takes the mutex itself, and the mutex is not recursive. A caller must not hold m, which is
    // why the handlers store their details in an inner block that ends before they call this.
    void Add(const std::string& e) {
        std::lock_guard<std::mutex> lock(m);
        events.push_back(e);
        threads.push_back(std::this_thread::get_id());
        cv.notify_all();
    }
    void Clear() {
        std::lock_guard<std::mutex> lock(m);
        events.clear();
        guidePoints.clear();
        progress.clear();
        arrivals.clear();
        reroutes.clear();
        threads.clear();
    }
};
// Global because the handlers are plain functions whose parameters carry no context pointer. It
// outlives each test, so SetUp has to clear it.
Recorder g_rec;

int32_t OnArrival(CourseID, uint32_t point) {
    {
        std::lock_guard<std::mutex> lock(g_rec.m);
        g_rec.arrivals.push_back(point);
    }
    g_rec.Add("arrival " + std::to_string(point));
    return 0;
}
int32_t OnGuidePoint(CourseID, const UG_GuidePointNotice* n) {
    {
        std::lock_guard<std::mutex> lock(g_rec.m);
        // Stores a copy of the record, so the tests don't depend on the engine's storage after the
        // handler has returned.
        g_rec.guidePoints.push_back(*n);
    }
    g_rec.Add("guide point");
    return 0;
}
int32_t OnRouteProgress(CourseID, uint32_t value) {
    std::lock_guard<std::mutex> lock(g_rec.m);
    g_rec.progress.push_back(value);
    return 0;
}
int32_t OnReroute(CourseID, uint32_t paramB, uint32_t cancelled, uint32_t announce, uint32_t full, uint32_t paramA) {
    {
        std::lock_guard<std::mutex> lock(g_rec.m);
        g_rec.reroutes.push_back({paramB, cancelled, announce, full, paramA});
    }
    g_rec.Add("reroute");
    return 0;
}
int32_t OnITS(CourseID, uint32_t, uint32_t, uint32_t, uint32_t) {
    g_rec.Add("its");
    return 0;
}
int32_t OnRotary(CourseID) {
    g_rec.Add("rotary");
    return 0;
}
int32_t OnCircuity(CourseID, uint32_t flag) {
    g_rec.Add("circuity " + std::to_string(flag));
    return 0;
}
int32_t OnPassInfo(CourseID, uint32_t, uint32_t total, uint32_t passed) {
    // The text is total/passed, so "pass 4/1" means one of four links was already passed.
    g_rec.Add("pass " + std::to_string(total) + "/" + std::to_string(passed));
    return 0;
}

ResultLinkRecord Link(char from, char to) {
    ResultLinkRecord r{};
    r.kind = 4;
    const auto a = At(kNodes.at(from).first, kNodes.at(from).second);
    const auto b = At(kNodes.at(to).first, kNodes.at(to).second);
    r.startX = a.first, r.startY = a.second, r.endX = b.first, r.endY = b.second;
    // The rectangle needs its lower corner first, while a leg may run southwards: B-C starts at
    // north 0 and ends at -200, so start and end can't be used as they are.
    r.rect = {std::min(a.first, b.first), std::min(a.second, b.second), std::max(a.first, b.first),
              std::max(a.second, b.second)};
    return r;
}

// Every link of the scenario is calculated at this drive time.
const int32_t kLinkSeconds = 20;

// Stores one section: its links drawn through the named nodes.
void PutSection(CourseID course, int32_t slot, const std::string& nodes) {
    std::vector<ResultLinkRecord> links;
    std::vector<ShapeRecord> shapes;
    std::vector<int32_t> values, seconds;
    for (size_t k = 0; k < nodes.size(); ++k) {
        ShapeRecord s{};
        const auto p = At(kNodes.at(nodes[k]).first, kNodes.at(nodes[k]).second);
        s.x = p.first, s.y = p.second;
        shapes.push_back(s);
        // The last node closes the shape but starts no link. "AMBCE" gives five shape points, four
        // links and the link values 100 to 103; "ED" in slot 1 gives two points, one link and the
        // value 200.
        if (k + 1 < nodes.size()) {
            links.push_back(Link(nodes[k], nodes[k + 1]));
            values.push_back(100 * (slot + 1) + static_cast<int32_t>(k));
            seconds.push_back(kLinkSeconds);
        }
    }
    EDBS_SectionResultData data{};
    // The pointers are taken once the vectors have stopped growing, since a push_back could move
    // their storage. The vectors stay alive until after the call that stores the section.
    data.linksA = links.data();
    data.countA = static_cast<uint16_t>(links.size());
    data.linkValues = values.data();
    data.valuesA = seconds.data();
    data.valueCountA = static_cast<uint16_t>(seconds.size());
    data.shapes = shapes.data();
    data.shapeCount = static_cast<uint16_t>(shapes.size());
    data.summary.count = data.countA;
    // Section k ends at route point k + 1: section 0 at the via point E, section 1 at the
    // destination D.
    data.pointInfo.pointIndex = static_cast<uint32_t>(slot + 1);
    // A failed ASSERT leaves just this helper, not SetUp. The failure still counts as fatal for
    // the test, so its body is not run.
    ASSERT_EQ(EDBS_Engine_PutSectionResult(course, slot, &data, nullptr), 0);
}

CoursePoint Point(uint32_t kind, char node, const char* name) {
    CoursePoint p;
    memset(&p, 0, sizeof p);
    p.kind = kind;
    const auto xy = At(kNodes.at(node).first, kNodes.at(node).second);
    p.x = xy.first, p.y = xy.second;
    // Copies at most one byte less than the field holds. The memset above has zeroed the last
    // byte, so a name that is too long is cut but still terminated.
    strncpy(p.name, name, sizeof p.name - 1);
    return p;
}

class Guidance : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the generated name over the X characters, so this must be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/navi-ug-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        std::filesystem::create_directories(root_ + "/card");
        // Both variables point into the temporary directory before the first engine call is made.
        setenv("NAVI_HOME", root_.c_str(), 1);
        setenv("NAVI_CARD", (root_ + "/card").c_str(), 1);
        ASSERT_EQ(EDBS_Prepare(1), 0);
        ASSERT_EQ(EDBS_StartService(), 0);
        g_rec.Clear();
        EngineTrace_Clear();
        ASSERT_EQ(UG_Initialize(1), 0);
        ASSERT_EQ(UG_Start(), 0);
        // The handlers are in place before a test starts guidance, so the first notices of a
        // course are recorded too.
        UG_RegisterArrival(OnArrival);
        UG_RegisterGuidePoint(OnGuidePoint);
        UG_RegisterRouteProgress(OnRouteProgress);
        UG_RegisterAutoReroute(OnReroute);
        UG_RegisterITSCircuity(OnITS);
        UG_RegisterAutoRotary(OnRotary);
        UG_RegisterAutoCircuity(OnCircuity);
        UG_RegisterPassInfo(OnPassInfo);

        ASSERT_EQ(EDBS_CreateCourse(&course_), 0);
        CoursePoint start = Point(0x1, 'A', "A"), via = Point(0x1, 'E', "E"), dest = Point(0x2, 'D', "D");
        ASSERT_EQ(EDBS_PutCoursePoint(course_, 0, &start), 0);
        ASSERT_EQ(EDBS_PutCoursePoint(course_, 1, &via), 0);
        ASSERT_EQ(EDBS_PutCoursePoint(course_, 2, &dest), 0);
        PutSection(course_, 0, "AMBCE");
        PutSection(course_, 1, "ED");
    }
    void TearDown() override {
        // Shuts down in the reverse order of SetUp: guidance, then the guidance engine, then the
        // database. The result is ignored because some tests have already stopped guidance or
        // never started it.
        UG_StopGuidance(course_);
        UG_Finalize();
        EDBS_Finalize();
        unsetenv("NAVI_HOME");
        unsetenv("NAVI_CARD");
        std::error_code ec;
        // The overload with an error code doesn't throw, so a failed clean-up can't end the test
        // with an exception.
        std::filesystem::remove_all(root_, ec);
    }
    // Moves the vehicle and waits until the guidance thread has worked on the fix.
    void DriveTo(std::pair<int32_t, int32_t> p) {
        // The value returned for the new position is what the wait takes, so it waits for this fix
        // and not an earlier one. The tests rely on this when they read the recorder right after a
        // drive.
        ASSERT_EQ(UG_Test_WaitFix(UG_Test_SetPosition(p.first, p.second), 5000), 0);
    }
    void Drive(double from, double to, double step) {
        // The small tolerance keeps the end position in the run when the repeated additions land
        // slightly above it. Both ends are driven: 0 to 850 in steps of 50 makes 18 fixes.
        for (double pos = from; pos <= to + 1e-9; pos += step) DriveTo(Along(pos));
    }
    std::vector<std::string> Prompts() {
        std::vector<std::string> out;
        for (const std::string& line : SoundManager_Test_Log()) {
            const std::string head = "SoundManager_CreatePrompt(6,0,0,0,";
            // The text runs from the end of head to the closing ",0,0)". The head contains ",0,0,"
            // but never that closing form, so the search can't stop inside it.
            if (line.rfind(head, 0) == 0) out.push_back(line.substr(head.size(), line.find(",0,0)") - head.size()));
        }
        return out;
    }

    std::string root_;
    CourseID course_ = -1;
};

TEST_F(Guidance, ProgressAndVehicleLinkFollowThePosition) {
    ASSERT_EQ(UG_StartGuidance(course_, 0, 0, 0), 0);
    // The way left to E (the end of link 3 of section 0): metres, and seconds at 20 s a link
    // (A-M and M-B are 300 m, B-C and C-E 200 m).
    const struct {
        double pos;
        int32_t section, link;
        // Time is shared out by distance within a link. At 100 there are 200 of 300 m left on A-M,
        // which is 13.3 s, plus three whole links of 20 s: 73.3 s. At 700 half of B-C (10 s) and
        // C-E (20 s) remain: 30 s. Beyond E both values are 0.
        double toE, secondsToE;
    } table[] = {{100, 0, 0, 900, 73.3}, {400, 0, 1, 600, 53.3}, {700, 0, 2, 300, 30},
                 {900, 0, 3, 100, 10},   {1100, 1, 0, 0, 0}};
    uint32_t last = 0;
    for (const auto& row : table) {
        DriveTo(Along(row.pos));
        int32_t section = -1, link = -1;
        ASSERT_EQ(UG_GetRoutePosition(course_, &section, &link, 0), 0);
        EXPECT_EQ(section, row.section) << row.pos;
        EXPECT_EQ(link, row.link) << row.pos;
        uint32_t seconds = 0, metres = 0;
        ASSERT_EQ(UG_GetPointGuidance(course_, 0, 3, &seconds, &metres), 0);
        EXPECT_NEAR(metres, row.toE, 3) << row.pos;
        EXPECT_NEAR(seconds, row.secondsToE, 1.2) << row.pos;
        // The lock ends with each pass of the loop. Held across the next DriveTo, it would block
        // the handlers on the guidance thread and the wait would run out.
        std::lock_guard<std::mutex> lock(g_rec.m);
        ASSERT_FALSE(g_rec.progress.empty());
        EXPECT_NEAR(g_rec.progress.back(), row.pos, 2);
        EXPECT_GT(g_rec.progress.back(), last);
        last = g_rec.progress.back();
    }
    // Every link left says so; the last link of section 0 completes its point (total = passed + 1).
    std::vector<std::string> passes;
    for (const std::string& e : g_rec.events)
        if (e.rfind("pass", 0) == 0) passes.push_back(e);
    // The five positions lie on five successive links, so four links are left behind. The link E-D
    // is still being driven at 1100 and gives no entry.
    EXPECT_EQ(passes, (std::vector<std::string>{"pass 4/0", "pass 4/1", "pass 4/2", "pass 4/3"}));
}

// The manoeuvres ahead are list kind 0; kind 1, the highway facilities, has none to give.
TEST_F(Guidance, TheGuideListHoldsTheManoeuvresAndNoFacilities) {
    ASSERT_EQ(UG_StartGuidance(course_, 0, 0, 0), 0);
    UG_GuideListRecord list[8];
    uint32_t got = 0;
    ASSERT_EQ(UG_GetGuideItemList(course_, 8, 0, &got, list), 0);
    EXPECT_GT(got, 0u);
    EXPECT_EQ(UG_GetGuideItemList(course_, 8, 1, &got, list), UG_NO_DATA);
    // got was above zero after the first call, so this also shows that the count is reset when
    // there is no data.
    EXPECT_EQ(got, 0u);
}

TEST_F(Guidance, EachTurnIsShownUpdatedAndHidden) {
    ASSERT_EQ(UG_StartGuidance(course_, 0, 0, 0), 0);
    // Ends 50 m after the left turn at C, so both turns have been passed and hidden, and before
    // the via point E.
    Drive(0, 850, 50);
    // Holds pointers into the recorder's vector. They stay valid because no further fix is sent in
    // this test.
    std::map<uint16_t, std::vector<const UG_GuidePointNotice*>> byType;
    for (const UG_GuidePointNotice& n : g_rec.guidePoints) byType[n.type].push_back(&n);
    for (uint16_t type : {uint16_t(UG_TYPE_RIGHT), uint16_t(UG_TYPE_LEFT)}) {
        const auto& seen = byType[type];
        // Must stay an ASSERT ahead of front() and back(), which need a non-empty list. Three is
        // the least that covers show, update and hide.
        ASSERT_GE(seen.size(), 3u) << type;
        EXPECT_EQ(seen.front()->state, uint32_t(UG_STATE_SHOW));
        EXPECT_EQ(seen.back()->state, uint32_t(UG_STATE_HIDE));
        for (size_t k = 1; k + 1 < seen.size(); ++k) {
            EXPECT_EQ(seen[k]->state, uint32_t(UG_STATE_UPDATE));
            EXPECT_LT(seen[k]->distance, seen[k - 1]->distance);
        }
        EXPECT_LE(seen.front()->distance, uint32_t(UG_SHOW_DISTANCE));
    }
    EXPECT_EQ(byType[UG_TYPE_RIGHT].front()->routePosition, 600u);
    EXPECT_EQ(byType[UG_TYPE_LEFT].front()->routePosition, 800u);
    // The straight join at M is no manoeuvre, and the right turn is hidden before the left one shows.
    EXPECT_EQ(byType.count(UG_TYPE_SLIGHT_LEFT) + byType.count(UG_TYPE_SLIGHT_RIGHT), 0u);
    size_t hideRight = 0, showLeft = 0;
    for (size_t k = 0; k < g_rec.guidePoints.size(); ++k) {
        if (g_rec.guidePoints[k].type == UG_TYPE_RIGHT && g_rec.guidePoints[k].state == UG_STATE_HIDE) hideRight = k;
        if (g_rec.guidePoints[k].type == UG_TYPE_LEFT && g_rec.guidePoints[k].state == UG_STATE_SHOW) showLeft = k;
    }
    EXPECT_LT(hideRight, showLeft);
}

TEST_F(Guidance, ArrivalOncePerRoutePointAndPromptsInOrder) {
    ASSERT_EQ(UG_StartGuidance(course_, 0, 0, 0), 0);
    Drive(0, 1200, 50);
    DriveTo(Along(1200));
    // A second fix at the destination and a step back to 10 m before it must not bring another
    // arrival.
    DriveTo(Along(1190));
    EXPECT_EQ(g_rec.arrivals, (std::vector<uint32_t>{1, 2}));
    // In order: right turn in 300 m, turn right, left turn in 200 m, turn left, arrived at via
    // point 1, arrived at the destination. The left turn is announced at 200 m because C lies just
    // 200 m after B. E and M are straight, so no turn is spoken there.
    EXPECT_EQ(Prompts(), (std::vector<std::string>{Gbk(u"前方300米，右转"), Gbk(u"右转"), Gbk(u"前方200米，左转"),
                                                   Gbk(u"左转"), Gbk(u"已到达途经地1"), Gbk(u"已到达目的地")}));
    // A touch repeats what is current, through the sound manager too.
    EXPECT_EQ(UG_TouchSound(), 0);
    EXPECT_EQ(Prompts().back(), Gbk(u"已到达目的地"));
}

TEST_F(Guidance, JumpingPastAViaPointStillArrivesThereFirst) {
    ASSERT_EQ(UG_StartGuidance(course_, 0, 0, 0), 0);
    DriveTo(Along(900));
    // Leaps over E at 1000 and lands 5 m short of D in a single fix. Both arrivals must come, the
    // via point first.
    DriveTo(Along(1195));
    EXPECT_EQ(g_rec.arrivals, (std::vector<uint32_t>{1, 2}));
}

TEST_F(Guidance, StopGuidanceEndsTheNoticesAndTheThread) {
    ASSERT_EQ(UG_StartGuidance(course_, 0, 0, 0), 0);
    EXPECT_EQ(UG_Test_IsThreadRunning(), 1);
    DriveTo(Along(100));
    EXPECT_EQ(UG_StopGuidance(course_), 0);
    EXPECT_EQ(UG_Test_IsThreadRunning(), 0);
    const size_t before = g_rec.progress.size();
    // With the thread stopped nobody works on the fix, so the wait is expected to run out; hence
    // the short limit.
    EXPECT_EQ(UG_Test_WaitFix(UG_Test_SetPosition(Along(700).first, Along(700).second), 100), -1);
    EXPECT_EQ(g_rec.progress.size(), before);
    EXPECT_EQ(UG_Test_FireAutoRotary(), -1);
    uint32_t key = 0;
    EXPECT_EQ(UG_GetGuideListHead(course_, 1, &key), UG_NO_DATA);
}

TEST_F(Guidance, GuideItemWalkEndsAlsoWithABrokenChain) {
    ASSERT_EQ(UG_StartGuidance(course_, 0, 0, 0), 0);
    DriveTo(Along(100));
    // Follows the guide items from the head and returns the number of steps. The end is recognised
    // by a next key equal to the current one. The cap of 50 turns a chain that never ends into a
    // failed check instead of a hanging test.
    auto walk = [&](std::vector<uint32_t>* flags) {
        uint32_t key = 0;
        if (UG_GetGuideListHead(course_, 1, &key) != 0) return 0;
        int steps = 0;
        for (; steps < 50; ++steps) {
            UG_GuideItemRecord item;
            uint32_t count = 0;
            if (UG_GetGuideItems(course_, 1, key, 2, 1, &count, &item) == 0 && count == 1) {
                flags->push_back(item.flags);
                EXPECT_EQ(item.validity, 1u);
                // The handles belong to the caller once the item has been fetched. The check of
                // the allocator's bytes in use further down fails if one is left unfreed.
                for (uint32_t h : {item.attachedWord, item.attachedA, item.attachedB}) UG_FreeAttachedBuffer(h);
            }
            uint32_t next = 0;
            UG_NextGuideItem(1, key, 2, &next);
            if (next == key) break;
            key = next;
        }
        return steps;
    };
    std::vector<uint32_t> flags;
    EXPECT_LT(walk(&flags), 50);
    // From position 100 the items ahead are the folded one, the turns at B and C, the via point E
    // and the destination D.
    EXPECT_EQ(flags, (std::vector<uint32_t>{UG_ITEM_FOLDED, UG_ITEM_TURN, UG_ITEM_TURN, UG_ITEM_WAYPOINT,
                                            UG_ITEM_DESTINATION}));
    EXPECT_EQ(VKL_Allocator_BytesInUse("MODULE_ID_SF_TG"), 0u);

    // The values stand for a chain that leads back, one that points at itself and one that points
    // at no item. The walk must end after two items each time.
    for (uint32_t next : {1u, 2u, 999u}) {
        UG_Test_BreakGuideChain(2, next);
        flags.clear();
        EXPECT_LT(walk(&flags), 50) << next;
        EXPECT_EQ(flags.size(), 2u) << next;
    }
    uint32_t next = 0;
    EXPECT_EQ(UG_NextGuideItem(1, 777, 2, &next), UG_NO_DATA);
    // An unknown key is handed back as its own successor, the same sign that ends the walk above.
    EXPECT_EQ(next, 777u);
}

TEST_F(Guidance, ForcedNoticesReachTheirHandlersOnTheGuidanceThread) {
    ASSERT_EQ(UG_StartGuidance(course_, 0, 0, 0), 0);
    const struct {
        // Lambdas without captures convert to a plain function pointer, so calls with different
        // arguments fit into one table.
        int32_t (*fire)();
        const char* event;
    } table[] = {
        {[] { return UG_Test_FireAutoRotary(); }, "rotary"},
        {[] { return UG_Test_FireAutoCircuity(1); }, "circuity 1"},
        {[] { return UG_Test_FireITSCircuity(0, 1, 0, 0); }, "its"},
        {[] { return UG_Test_FireAutoReroute(0, 1, 0, 0, 0); }, "reroute"},
    };
    for (const auto& row : table) {
        g_rec.Clear();
        EXPECT_EQ(row.fire(), 0);
        std::lock_guard<std::mutex> lock(g_rec.m);
        // The events are compared straight after the call, with no wait, so the call must not
        // return before the handler has run.
        ASSERT_EQ(g_rec.events, std::vector<std::string>{row.event});
        EXPECT_NE(g_rec.threads[0], std::this_thread::get_id());
    }
}

TEST_F(Guidance, OffRouteGivesOneRerouteNoticeOnlyWithTheFlagSet) {
    for (int32_t flag : {1, 0}) {
        g_rec.Clear();
        ASSERT_EQ(UG_SetRerouteFlag(course_, flag), 0);
        ASSERT_EQ(UG_StartGuidance(course_, 0, 0, 0), 0);
        DriveTo(Along(200));
        // These fixes lie 150 m north of the route and go on for three more than
        // UG_OFFROUTE_FIXES, so a repeated notice would be caught as well.
        for (int k = 0; k < UG_OFFROUTE_FIXES + 3; ++k) DriveTo(At(200 + 10 * k, 150));   // a parallel street
        std::lock_guard<std::mutex> lock(g_rec.m);
        if (flag) {
            ASSERT_EQ(g_rec.reroutes.size(), 1u);
            // Of the five values just announce, the third, is set.
            EXPECT_EQ(g_rec.reroutes[0], (std::vector<uint32_t>{0, 0, 1, 0, 0}));
        } else {
            EXPECT_TRUE(g_rec.reroutes.empty());
        }
    }
}

TEST_F(Guidance, BadInputGetsClearAnswers) {
    EXPECT_EQ(UG_StartGuidance(4711, 0, 0, 0), -1);
    int32_t section = -1, link = -1;
    EXPECT_EQ(UG_GetRoutePosition(4711, &section, &link, 3), 0);
    // For an unknown course the call still succeeds and gives back the section passed in as the
    // last argument, with link 0.
    EXPECT_EQ(section, 3);
    EXPECT_EQ(link, 0);
    uint32_t a = 0, b = 0;
    EXPECT_EQ(UG_GetPointGuidance(course_, 0, 3, &a, &b), 0);
    EXPECT_EQ(a, 4u * kLinkSeconds) << "not guided: the seconds from the section's start";
    // The four links of section 0 add up to 300 + 300 + 200 + 200 m.
    EXPECT_EQ(b, 1000u);
    // Section 0 has the links 0 to 3, so link 9 is out of range.
    EXPECT_EQ(UG_GetPointGuidance(course_, 0, 9, &a, &b), -1);
    uint32_t value = 0, count = 0;
    EXPECT_EQ(UG_GetGuideListHead(course_, 1, &value), UG_NO_DATA);
    EXPECT_EQ(UG_GetGuideItems(course_, 1, 0, 0, 1, &count, nullptr), -1);
    EXPECT_EQ(UG_CheckGuideItem(course_, 1, 1), 0);
    EXPECT_EQ(UG_TouchSound(), -1);
}

}  // namespace
