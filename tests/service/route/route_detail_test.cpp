// Route details read back against the geometry the route engine stored.
#include <vector>

#include "RouteTestEnv.h"

namespace {

bool Inside(const EDBS_Rect& r, int32_t x, int32_t y) {
    return r.minX <= x && x <= r.maxX && r.minY <= y && y <= r.maxY;
}

class RouteDetailTest : public RouteTest {
protected:
    // Copies the records out one by one, so they stay usable after the result is closed. The
    // checks are EXPECT because gtest's ASSERT macros can't be used in a function that returns a
    // value; a failed read is reported and the loop goes on.
    std::vector<ResultLinkRecord> Links(CourseID course, int32_t section) {
        std::vector<ResultLinkRecord> links;
        EDBS_ResultPair pair;
        EXPECT_EQ(EDBS_GetSectionResult(course, section, &pair), 0);
        EDBS_ResultHeader h = 0;
        EXPECT_EQ(EDBS_Result_GetHeader(&pair, 0, &h), 0);
        for (uint32_t k = 0; k < EDBS_Result_GetCountA(h); ++k) {
            ResultLinkRecord r;
            EXPECT_EQ(EDBS_Result_GetRecord(h, k, &r), 0);
            links.push_back(r);
        }
        EDBS_Result_Close(&pair, h);
        return links;
    }
};

TEST_F(RouteDetailTest, LinkRecordsFollowTheStoredLinks) {
    StartMap({"A---B+++C",
              "|   |   |",
              "D===E===F"});
    const CourseID course = Adopt("AF");
    const std::vector<ResultLinkRecord> links = Links(course, 4);
    // Two links or more make the loop below take both the path that looks back at the previous
    // link and the one that looks ahead.
    ASSERT_GE(links.size(), 2u);
    uint32_t count = 0;
    ASSERT_EQ(RCP_GetSectionLinkCount(4, &count), 0);
    ASSERT_EQ(count, links.size());

    // Nobody guides: the vehicle is on the first link of the section to the target.
    int32_t section = -1, link = -1;
    ASSERT_EQ(RCP_GetRoutePointDetail(&section, &link), 0);
    EXPECT_EQ(section, 4);
    EXPECT_EQ(link, 0);

    SectionPointInfo end;
    ASSERT_EQ(EDBS_GetSectionPointOfLink(course, 4, &end), 0);
    for (uint32_t l = 0; l < count; ++l) {
        RouteLinkRecord record;
        ASSERT_EQ(RCP_GetRouteLinkRecord(4, l, &record), 0) << l;
        // The first link is entered from the vehicle, kind 1. Later links take the turn kind from
        // the previous link's kind to their own, the same pair that the previous record's exit is
        // checked with, so neighbouring records must agree about their junction.
        const uint32_t entry = l == 0 ? 1 : rcp_GetTurnKind(links[l - 1].kind, links[l].kind);
        EXPECT_EQ(record.entryKind, entry) << l;
        if (l + 1 == count) {
            EXPECT_EQ(record.exitKind, 2u);
            // The last link leaves into the section's end point, whose info must match the stored
            // point info byte for byte.
            EXPECT_EQ(std::memcmp(&record.exitInfo, &end, sizeof end), 0);
        } else {
            EXPECT_EQ(record.exitKind, rcp_GetTurnKind(links[l].kind, links[l + 1].kind)) << l;
        }
    }
    RouteLinkRecord none;
    EXPECT_EQ(RCP_GetRouteLinkRecord(4, count, &none), 1);
    EXPECT_EQ(RCP_GetRouteLinkRecord(0, 0, &none), 1);   // no result there

    RouteLinkEnd first, last;
    ASSERT_EQ(RCP_GetRouteLinksB(4, &first, &last), 0);
    EXPECT_EQ(first.x, links.front().startX);
    EXPECT_EQ(first.y, links.front().startY);
    EXPECT_EQ(last.x, links.back().endX);
    EXPECT_EQ(last.y, links.back().endY);

    uint8_t halves[2][PIF_LINK_HALF_SIZE];
    ASSERT_EQ(PIF_GetSectionEndLinksB(4, halves[0], halves[1]), 0);
    uint32_t entryKind = 0, exitKind = 0;
    // The kind is the first four bytes of a half. It is copied out because a byte array need not
    // be aligned for a uint32_t.
    std::memcpy(&entryKind, halves[0], 4);
    std::memcpy(&exitKind, halves[1], 4);
    EXPECT_EQ(entryKind, 1u);
    EXPECT_EQ(exitKind, 2u);
}

TEST_F(RouteDetailTest, RectanglesHoldTheRoute) {
    StartMap({"A---B+++C",
              "|   |   |",
              "D===E===F"});
    const CourseID course = Adopt("AF");
    const std::vector<ResultLinkRecord> links = Links(course, 4);
    const MapDataPoint a = map_.nodes.at('A'), f = map_.nodes.at('F');
    EDBS_Rect section, remaining, view, first;
    ASSERT_EQ(RCP_GetSectionRect(4, &section), 0);
    ASSERT_EQ(RCP_GetRouteDetail(&remaining), 0);
    ASSERT_EQ(RCP_GetRouteShapeForView(4, &view), 0);
    ASSERT_EQ(RCP_GetRouteOverview(4, 0, &first), 0);
    for (const EDBS_Rect& r : {section, remaining, view}) {
        EXPECT_TRUE(Inside(r, f.x, f.y));
        for (const ResultLinkRecord& l : links) {
            EXPECT_TRUE(Inside(r, l.startX, l.startY));
            EXPECT_TRUE(Inside(r, l.endX, l.endY));
        }
    }
    EXPECT_TRUE(Inside(remaining, a.x, a.y));
    EXPECT_TRUE(Inside(view, a.x, a.y));
    EXPECT_TRUE(Inside(first, links[0].startX, links[0].startY));
    EXPECT_TRUE(Inside(first, links[0].endX, links[0].endY));
}

TEST_F(RouteDetailTest, SummarySumsSectionsUntilOneIsMissing) {
    StartMap({"A-------B+++++++C",
              "|       |       /",
              "D=======E=======F"});
    Adopt("ABCF");   // sections 0, 1 and 4; 2 and 3 hold nothing
    RouteSummary s0, s1, s4, sum, one;
    ASSERT_EQ(RCP_GetSectionSummary(Current(), 0, &s0), 0);
    ASSERT_EQ(RCP_GetSectionSummary(Current(), 1, &s1), 0);
    ASSERT_EQ(RCP_GetSectionSummary(Current(), 4, &s4), 0);
    // The sum starts at section 0 and ends at the empty section 2, so section 4 is left out
    // although it has a result: the expected total is s0 + s1, not s0 + s1 + s4.
    ASSERT_EQ(PIF_GetRouteSummary(2, 0, 0, &sum), 0);
    EXPECT_EQ(sum.distance, s0.distance + s1.distance);
    EXPECT_EQ(sum.time, s0.time + s1.time);
    ASSERT_EQ(PIF_GetRouteSummary(4, 1, 4, &one), 0);
    EXPECT_EQ(one.distance, s4.distance);
    // Section 3 is empty, yet the call succeeds with distance 0. The variable still holds section
    // 4's figures from the call before, so the 0 must have been written by this call.
    ASSERT_EQ(PIF_GetRouteSummary(4, 1, 3, &one), 0);
    EXPECT_EQ(one.distance, 0u);
    EXPECT_EQ(PIF_GetRouteSummary(5, 0, 0, &one), -1);
}

TEST_F(RouteDetailTest, LaterSectionsStartWithThePreviousSectionsPoint) {
    StartMap({"A-------B+++++++C",
              "|       |       /",
              "D=======E=======F"});
    const CourseID course = Adopt("ABCF");   // sections 0, 1 and 4
    RouteLinkRecord record;
    ASSERT_EQ(RCP_GetRouteLinkRecord(0, 0, &record), 0);
    EXPECT_EQ(record.entryKind, 1u);   // the vehicle, before point 1
    for (int32_t s : {1, 4}) {
        SectionPointInfo previous;
        // The previous section is the last one in use, not s - 1: section 1 follows 0, but section
        // 4 follows 1, since 2 and 3 are empty.
        ASSERT_EQ(EDBS_GetSectionPointOfLink(course, s == 1 ? 0 : 1, &previous), 0);
        ASSERT_EQ(RCP_GetRouteLinkRecord(s, 0, &record), 0) << s;
        // Kind 2 stands for a section point, as it does at the exit of a section's last link.
        EXPECT_EQ(record.entryKind, 2u);
        EXPECT_EQ(std::memcmp(&record.entryInfo, &previous, sizeof previous), 0) << s;
    }
    EDBS_Rect view;
    ASSERT_EQ(RCP_GetRouteShapeForView(4, &view), 0);
    const MapDataPoint c = map_.nodes.at('C'), f = map_.nodes.at('F');
    EXPECT_TRUE(Inside(view, c.x, c.y));
    EXPECT_TRUE(Inside(view, f.x, f.y));
}

// A row gives the kind of link left, the kind entered and the turn kind expected. The direction
// matters: 4 to 3 gives 6 while 3 to 4 gives 5. In these rows entering kind 1 gives 3 whatever was
// left, and 2 to 2 gives 0.
TEST(RouteDetail, TurnKinds) {
    struct Case {
        uint32_t left, entered, kind;
    } cases[] = {{1, 7, 4}, {4, 1, 3}, {4, 3, 6}, {3, 1, 3}, {3, 4, 5}, {3, 2, 8},
                 {2, 1, 3}, {2, 4, 5}, {2, 3, 7}, {2, 2, 0}};
    for (const Case& c : cases) EXPECT_EQ(rcp_GetTurnKind(c.left, c.entered), c.kind) << c.left << "->" << c.entered;
}

TEST(RouteDetail, ExtendRectStartsFromTheFirstPoint) {
    // Minimums at the largest int32_t and maximums at 0 mark a rectangle that holds no point yet.
    // The first point must replace all four sides.
    EDBS_Rect r = {0x7fffffff, 0x7fffffff, 0, 0};
    rcp_ExtendRect(500, 700, &r);
    EXPECT_EQ(r.minX, 500);
    EXPECT_EQ(r.maxX, 500);
    EXPECT_EQ(r.minY, 700);
    EXPECT_EQ(r.maxY, 700);
    rcp_ExtendRect(-300, 900, &r);   // west of the meridian
    EXPECT_EQ(r.minX, -300);
    EXPECT_EQ(r.maxX, 500);
    EXPECT_EQ(r.maxY, 900);
    // With a plain maximum the starting 0 would survive here, being greater than -10 and -20. The
    // first point has to set the maximums outright, even when it is negative.
    EDBS_Rect negative = {0x7fffffff, 0x7fffffff, 0, 0};
    rcp_ExtendRect(-10, -20, &negative);
    EXPECT_EQ(negative.maxX, -10);
    EXPECT_EQ(negative.maxY, -20);
}

}  // namespace
