// Junction pictures of the guide view: the guidance engine announces the picture of each
// junction where the course turns early enough for the guide view to prepare it, withdraws it
// once the vehicle has reached the junction, and withdraws what is announced when the course
// changes or guidance ends.
//
//   A=====...=====B        A-B highway, 60 columns (about 2520 m), north up
//                 |
//                 |        B-C local street, 8 rows (about 776 m)
//                 C---D    C-D about 168 m: too close to C for a picture of its own, so
//                     |    C and D share one
//                     E
//
// Course A -> E: right at B, left at C, right at D. The guide view prepares a picture from
// its show distance plus its display distance before the junction: at B (reached on the
// highway) 1000 + 1000 m, at C (local street, 776 m after B) 300 + 300 m.
#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/engines/UG.h"
#include "tests/support/GuideMap.h"

namespace {

const std::vector<std::string> kArt = {
    "A===========================================================B",
    "                                                            |",
    "                                                            |",
    "                                                            |",
    "                                                            |",
    "                                                            |",
    "                                                            |",
    "                                                            |",
    "                                                            C---D",
    "                                                                |",
    "                                                                |",
    "                                                                E",
};

constexpr double kStep = 25;   // metres between fixes

struct Heard {
    std::string what;   // "add", "remove", "progress"
    UG_MVGuideInfo info;
    bool hasSecond;
    UG_MVGuideInfo second;
    int32_t progress;
    std::thread::id thread;
};

std::mutex g_m;
std::vector<Heard> g_heard;

int32_t OnPicture(const UG_MVGuideInfo* info) {
    Heard h{info->kind == 1 ? "add" : info->kind == 3 ? "remove" : "kind " + std::to_string(info->kind), *info,
            false, {}, 0, std::this_thread::get_id()};
    if (info->paired) {
        const void* second = UG_AttachedBuffer(info->second);
        h.hasSecond = second != nullptr;
        if (second) memcpy(&h.second, second, sizeof h.second);
    }
    std::lock_guard<std::mutex> lock(g_m);
    g_heard.push_back(h);
    return 0;
}

int32_t OnProgress(CourseID, int32_t routePosition, const uint32_t*, const uint32_t*, int16_t) {
    Heard h{"progress", {}, false, {}, routePosition, std::this_thread::get_id()};
    std::lock_guard<std::mutex> lock(g_m);
    g_heard.push_back(h);
    return 0;
}

class GuidePictures : public GuideMap {
protected:
    void SetUp() override {
        GuideMap::SetUp();
        Draw(kArt);
        Start();
        Forget();
        UG_RegisterMVGuideInfo(OnPicture);
        UG_RegisterProgressNotice(OnProgress);
        Guide("AE");
        // The manoeuvres: B, C, D and the destination E.
        UG_GuideListRecord list[8];
        uint32_t got = 0;
        ASSERT_EQ(UG_GetGuideItemList(course_, 8, 0, &got, list), 0);
        ASSERT_EQ(got, 4u);
        for (uint32_t k = 0; k < 3; ++k) {
            ASSERT_EQ(list[k].flagsA & 0x1, 0x1u) << k;
            junctions_.push_back(list[k]);
        }
        EXPECT_NEAR(Pos('B'), Metres("AB"), 2);
        EXPECT_NEAR(Pos('C'), Metres("ABC"), 2);
        EXPECT_NEAR(Pos('D'), Metres("ABCD"), 2);
    }
    void TearDown() override {
        GuideMap::TearDown();
        Forget();
    }
    static void Forget() {
        std::lock_guard<std::mutex> lock(g_m);
        g_heard.clear();
    }
    // The picture notices heard, without the progress.
    static std::vector<Heard> Pictures() {
        std::lock_guard<std::mutex> lock(g_m);
        std::vector<Heard> out;
        for (const Heard& h : g_heard)
            if (h.what != "progress") out.push_back(h);
        return out;
    }
    // "add B", "remove D": what was heard, by junction.
    std::vector<std::string> Said() const {
        std::vector<std::string> out;
        for (const Heard& h : Pictures()) out.push_back(h.what + " " + Name(h.info.pointId));
        return out;
    }
    std::string Name(uint32_t pointId) const {
        for (size_t k = 0; k < junctions_.size(); ++k)
            if (junctions_[k].id == pointId) return std::string(1, "BCD"[k]);
        return "?" + std::to_string(pointId);
    }
    const UG_GuideListRecord& Junction(char name) const { return junctions_.at(name - 'B'); }
    double Pos(char name) const { return Junction(name).routePosition; }

    std::vector<UG_GuideListRecord> junctions_;
};

TEST_F(GuidePictures, DriveAnnouncesEachPictureInTimeOnceAndWithdrawsItWhenPassed) {
    Drive(0, Metres("ABCDE"), kStep);
    ASSERT_EQ(Said(), (std::vector<std::string>{"add B", "remove B", "add C", "remove D"}));

    std::vector<Heard> all;
    {
        std::lock_guard<std::mutex> lock(g_m);
        all = g_heard;
    }
    // Each announcement comes before the progress of its own fix, which the guide view measures
    // the picture by: at least the prepare distance ahead, and not much more.
    const struct {
        char junction;
        double prepare;
    } due[] = {{'B', 2000}, {'C', 600}};
    size_t k = 0;
    for (const auto& row : due) {
        SCOPED_TRACE(row.junction);
        while (k < all.size() && all[k].what != "add") ++k;
        ASSERT_LT(k + 1, all.size());
        ASSERT_EQ(all[k + 1].what, "progress");
        const double ahead = Pos(row.junction) - all[k + 1].progress;
        EXPECT_GE(ahead, row.prepare);
        EXPECT_LE(ahead, row.prepare + UG_PICTURE_LEAD + 1);
        EXPECT_NE(all[k].thread, std::this_thread::get_id());
        ++k;
    }

    const std::vector<Heard> seen = Pictures();
    // B: a picture of its own, on the highway, where the guide list has it.
    const UG_MVGuideInfo& b = seen[0].info;
    EXPECT_EQ(b.paired, 0u);
    EXPECT_EQ(b.pointId, Junction('B').id);
    EXPECT_EQ(b.routePosition, int32_t(Junction('B').routePosition));
    EXPECT_EQ(b.x, Junction('B').x);
    EXPECT_EQ(b.y, Junction('B').y);
    EXPECT_EQ(b.flags28, uint32_t(UG_PICTURE_JUNCTION));
    EXPECT_EQ(b.roadClassShow, 0u);
    EXPECT_NEAR(b.displayLimit, Metres("AB"), 2);
    EXPECT_NE(b.sequenceA, 0u);
    // Withdrawn at the first fix at or past the junction, by its ids.
    EXPECT_EQ(seen[1].info.pointId, b.pointId);
    EXPECT_EQ(seen[1].info.sequenceA, b.sequenceA);

    // C and D: one picture for both, on the local street; withdrawn by D's ids once D is reached.
    ASSERT_TRUE(seen[2].hasSecond);
    const UG_MVGuideInfo &c = seen[2].info, &d = seen[2].second;
    EXPECT_EQ(c.paired, 1u);
    EXPECT_EQ(c.routePosition, int32_t(Junction('C').routePosition));
    EXPECT_EQ(c.roadClassShow, 2u);
    EXPECT_NEAR(c.displayLimit, Metres("BC"), 2);
    EXPECT_EQ(d.pointId, Junction('D').id);
    EXPECT_EQ(d.routePosition, int32_t(Junction('D').routePosition));
    EXPECT_NEAR(d.displayLimit, Metres("CD"), 2);
    EXPECT_EQ(d.paired, 0u);
    std::vector<uint32_t> sequences{b.sequenceA, c.sequenceA, d.sequenceA};
    EXPECT_TRUE(sequences[0] < sequences[1] && sequences[1] < sequences[2]);
    EXPECT_EQ(seen[3].info.pointId, d.pointId);
    EXPECT_EQ(seen[3].info.sequenceA, d.sequenceA);
    EXPECT_EQ(seen[3].info.paired, 0u);
    // The second record lives only during the announcement.
    EXPECT_EQ(UG_AttachedBuffer(c.second), nullptr);

    // The withdrawals come at the first fix at or past the junction.
    for (size_t w : {size_t(1), size_t(3)}) {
        const char junction = w == 1 ? 'B' : 'D';
        std::lock_guard<std::mutex> lock(g_m);
        for (size_t i = 0; i < g_heard.size(); ++i) {
            if (g_heard[i].what != "remove" || g_heard[i].info.pointId != Junction(junction).id) continue;
            ASSERT_LT(i + 1, g_heard.size());
            EXPECT_GE(g_heard[i + 1].progress, Pos(junction) - 1) << junction;
            EXPECT_LT(g_heard[i + 1].progress, Pos(junction) + kStep) << junction;
        }
    }
}

TEST_F(GuidePictures, CourseChangeRestartAndStopWithdrawTheAnnouncedPicture) {
    const double announced = Pos('B') - 2000;   // B's picture is announced here
    const struct {
        const char* what;
        bool again;   // guidance goes on, and B is announced anew
    } table[] = {{"update course", true}, {"start again", true}, {"stop", false}, {"stop while held", false}};
    for (const auto& row : table) {
        SCOPED_TRACE(row.what);
        ASSERT_EQ(UG_StartGuidance(course_, 0, 0, 1), 0);
        Forget();
        DriveTo(announced);
        std::vector<Heard> seen = Pictures();
        ASSERT_EQ(Said(), std::vector<std::string>{"add B"});
        const uint32_t first = seen[0].info.sequenceA;

        const std::string what = row.what;
        if (what == "update course") {
            ASSERT_EQ(UG_UpdateCourse(&course_), 0);
        } else if (what == "start again") {
            ASSERT_EQ(UG_StartGuidance(course_, 0, 0, 1), 0);
        } else if (what == "stop") {
            ASSERT_EQ(UG_StopGuidance(course_), 0);
        } else {
            ASSERT_EQ(UG_BeginStop(), 0);
            ASSERT_EQ(UG_StopGuidance(course_), 0);
            ASSERT_EQ(UG_EndStop(), 0);
        }
        if (row.again) DriveTo(announced + kStep);

        seen = Pictures();
        ASSERT_EQ(Said(), row.again ? (std::vector<std::string>{"add B", "remove B", "add B"})
                                    : (std::vector<std::string>{"add B", "remove B"}));
        EXPECT_EQ(seen[1].info.sequenceA, first);
        EXPECT_NE(seen[1].thread, std::this_thread::get_id());
        if (row.again) {
            EXPECT_GT(seen[2].info.sequenceA, first);
        }
    }
}

TEST_F(GuidePictures, JumpingPastAJunctionNeitherAnnouncesItNorLeavesItAnnounced) {
    const double b = Pos('B'), c = Pos('C'), d = Pos('D');
    const struct {
        std::vector<double> fixes;
        std::vector<std::string> said;
    } table[] = {
        // Past B before its picture was due, then past C and D.
        {{0, b + 50, d + 50}, {}},
        // Past B while its picture is announced, and on past C and D.
        {{b - 2000, d + 50}, {"add B", "remove B"}},
        // Past B and into the middle of C and D: the picture of both is not due any more.
        {{b - 2000, c + 50, c + 100}, {"add B", "remove B"}},
    };
    for (const auto& row : table) {
        ASSERT_EQ(UG_StartGuidance(course_, 0, 0, 1), 0);
        Forget();
        for (double pos : row.fixes) DriveTo(pos);
        EXPECT_EQ(Said(), row.said) << row.fixes.size() << " fixes, the last at " << row.fixes.back();
        ASSERT_EQ(UG_StopGuidance(course_), 0);
        EXPECT_EQ(Said(), row.said) << "nothing was left to withdraw";
    }
}

}  // namespace
