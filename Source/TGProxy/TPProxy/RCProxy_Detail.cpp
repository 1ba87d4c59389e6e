// Route details and route geometry: what the engine database keeps for each section
// of a course, read back as link counts, link ends, link records with their turn
// kinds, the vehicle's place on the route and rectangles for the map view.
#include <cstring>

#include "Source/Library/SF_Assert.h"
#include "Source/Proxy/TravelPlan_Pending.h"
#include "Source/TGProxy/TPProxy/RCProxy.h"
#include "Source/TGProxy/TPProxy/TPData.h"
#include "platform/edbs/EDBS.h"
#include "platform/engines/UG.h"

namespace {

const int32_t kRectStartMin = 0x7fffffff;

CourseID CurrentCourse() {
    CourseID course = EDBA_INVALID_COURSEID;
    TPD_GetCourseID(&course);
    return course;
}

void StartRect(EDBS_Rect* rect) { *rect = {kRectStartMin, kRectStartMin, 0, 0}; }
void ZeroRect(EDBS_Rect* rect) { std::memset(rect, 0, sizeof(*rect)); }

void MergeRect(const EDBS_Rect& from, EDBS_Rect* rect) {
    rcp_ExtendRect(from.minX, from.minY, rect);
    rcp_ExtendRect(from.maxX, from.maxY, rect);
}

// One opened section result; closed when it goes out of scope, on every path.
class SectionResult {
public:
    SectionResult() = default;
    SectionResult(const SectionResult&) = delete;
    SectionResult& operator=(const SectionResult&) = delete;
    ~SectionResult() {
        if (m_header) EDBS_Result_Close(&m_pair, m_header);
    }
    // 0 opened, 1 no result, -1 the section's result could not be read.
    int Open(CourseID course, int32_t section) {
        const int ret = EDBS_GetSectionResult(course, section, &m_pair);
        if (ret == EDBS_NOT_STORED) return 1;   // no result for that section
        if (ret != EDBS_OK) {
            SF_ASSERT_FAIL();
            return -1;
        }
        return OpenPair(m_pair);
    }
    int OpenPair(const EDBS_ResultPair& pair) {
        m_pair = pair;
        if (!EDBS_Result_Open(&m_pair)) return 1;
        if (EDBS_Result_GetHeader(&m_pair, 0, &m_header) != EDBS_OK) {
            m_header = 0;
            return 1;
        }
        return 0;
    }
    EDBS_ResultHeader Header() const { return m_header; }
    const EDBS_ResultPair& Pair() const { return m_pair; }

private:
    EDBS_ResultPair m_pair = {0, 0};
    EDBS_ResultHeader m_header = 0;
};

// Link `link` of a section (list B when asked), with the list's count.
// 0, 1 when there is nothing to read, -1 when the section's result is unreadable.
int ReadLink(CourseID course, int32_t section, uint32_t link, bool listB, ResultLinkRecord* record,
             uint32_t* count) {
    SectionResult result;
    int ret = result.Open(course, section);
    if (ret != 0) return ret;
    const uint32_t n = listB ? EDBS_Result_GetCountB(result.Header()) : EDBS_Result_GetCountA(result.Header());
    if (count) *count = n;
    if (link >= n) return 1;
    int read = listB ? EDBS_Result_GetRecordB(result.Header(), link, record)
                     : EDBS_Result_GetRecord(result.Header(), link, record);
    return read == EDBS_OK ? 0 : 1;
}

int LinkCount(CourseID course, int32_t section, bool listB, uint32_t* count) {
    SectionResult result;
    int ret = result.Open(course, section);
    if (ret != 0) return ret;
    *count = listB ? EDBS_Result_GetCountB(result.Header()) : EDBS_Result_GetCountA(result.Header());
    return 0;
}

RouteLinkEnd StartOf(const ResultLinkRecord& r) { return {r.startX, r.startY, r.startAttr, 0}; }
RouteLinkEnd EndOf(const ResultLinkRecord& r) { return {r.endX, r.endY, r.endAttr, 0}; }

// Position of the point at the end of a section. 0 or -1 after the assertion lines.
int SectionEndPoint(CourseID course, int32_t section, int32_t* x, int32_t* y) {
    EDBS_ResultPair pair = {0, 0};
    CoursePoint point;
    if (EDBS_GetSectionResult(course, section, &pair) != EDBS_OK ||
        EDBS_GetCoursePoint(course, &pair, &point) != EDBS_OK) {
        SF_ASSERT_FAIL();
        return -1;
    }
    *x = point.x;
    *y = point.y;
    return 0;
}

int ExtendBySectionEnd(CourseID course, int32_t section, EDBS_Rect* rect) {
    int32_t x = 0, y = 0;
    if (SectionEndPoint(course, section, &x, &y) != 0) return -1;
    rcp_ExtendRect(x, y, rect);
    return 0;
}

void ExtendByVehicle(EDBS_Rect* rect) {
    int32_t x = 0, y = 0;
    if (MM_GetCurrentPosition(&x, &y) == 0) rcp_ExtendRect(x, y, rect);
}

// The point a section starts at: the last present point up to its number (the
// database numbers a section by the point it ends at, so sections of absent
// points hold nothing). -1 when the course cannot be read or has none.
int32_t SectionStartIndex(CourseID course, int32_t section, CoursePoint* point) {
    CoursePointList list;
    if (EDBS_GetCoursePoints(course, &list) != EDBS_OK) return -1;
    for (int32_t i = section < EDBS_COURSE_POINTS ? section : EDBS_COURSE_POINTS - 1; i >= 0; --i) {
        if (list.points[i].kind == 0) continue;
        if (point) *point = list.points[i];
        return i;
    }
    return -1;
}

// Position of the point a section starts at. 0 or -1 after the assertion lines.
int ExtendBySectionStart(CourseID course, int32_t section, EDBS_Rect* rect) {
    CoursePoint start;
    if (SectionStartIndex(course, section, &start) < 0) {
        SF_ASSERT_FAIL();
        return -1;
    }
    rcp_ExtendRect(start.x, start.y, rect);
    return 0;
}

bool ValidSection(int32_t section) { return section >= 0 && section < EDBS_COURSE_POINTS; }

int LinkEnds(int32_t section, uint32_t link, bool listB, RouteLinkEnd* start, RouteLinkEnd* end) {
    if (!start || !end) {
        SF_ASSERT_FAIL();
        return -1;
    }
    ResultLinkRecord record;
    int ret = ReadLink(CurrentCourse(), section, link, listB, &record, nullptr);
    if (ret != 0) return ret;
    *start = StartOf(record);
    *end = EndOf(record);
    return 0;
}

}  // namespace

uint32_t rcp_GetTurnKind(uint32_t leftKind, uint32_t enteredKind) {
    if (leftKind == 1) return 4;
    if (leftKind == 4) return enteredKind == 1 ? 3 : 6;
    if (leftKind == 3) return enteredKind == 1 ? 3 : enteredKind == 4 ? 5 : 8;
    if (enteredKind == 1) return 3;
    if (enteredKind == 4) return 5;
    if (enteredKind == 3) return 7;
    SF_ASSERT_FAIL();
    return 0;
}

void rcp_ExtendRect(int32_t x, int32_t y, EDBS_Rect* rect) {
    if (!rect) return;
    // A rectangle still at its start values holds no area yet: it becomes the point.
    if (rect->minX > rect->maxX || rect->minY > rect->maxY) {
        *rect = {x, y, x, y};
        return;
    }
    if (x < rect->minX) rect->minX = x;
    if (x > rect->maxX) rect->maxX = x;
    if (y < rect->minY) rect->minY = y;
    if (y > rect->maxY) rect->maxY = y;
}

int RCP_GetCourseSummary(int32_t section, EDBS_ResultPair* pair) {
    if (!pair) {
        SF_ASSERT_FAIL();
        return -1;
    }
    if (EDBS_GetSectionResult(CurrentCourse(), section, pair) != EDBS_OK) {
        *pair = {0, 0};
        return -1;
    }
    return 0;
}

int RCP_GetCourseValue98(int32_t a, int32_t b, int32_t* value) {
    if (!value) {
        SF_ASSERT_FAIL();
        return -1;
    }
    if (EDBS_GetSectionValues(CurrentCourse(), a, b, value) != EDBS_OK) {
        *value = 0;
        return -1;
    }
    return 0;
}

int RCP_GetCourseLinks(const EDBS_ResultPair* pair, uint32_t* count, int32_t flag) {
    if (!pair || !count) {
        SF_ASSERT_FAIL();
        return -1;
    }
    SectionResult result;
    if (result.OpenPair(*pair) != 0) {
        SF_ASSERT_FAIL();
        return -1;
    }
    *count = flag ? EDBS_Result_GetCountA(result.Header()) + EDBS_Result_GetCountB(result.Header())
                  : EDBS_Shape_GetCount(result.Header());
    return 0;
}

int RCP_GetSectionLinkCount(int32_t section, uint32_t* count) {
    if (!count || !ValidSection(section)) {
        SF_ASSERT_FAIL();
        return -1;
    }
    uint32_t n = 0;
    int ret = LinkCount(CurrentCourse(), section, false, &n);
    if (ret != 0) return ret;
    if (n == 0) return 1;
    *count = n;
    return 0;
}

int RCP_GetSectionLinkValue(int32_t section, uint32_t link, int32_t* value) {
    if (!value || !ValidSection(section)) {
        SF_ASSERT_FAIL();
        return -1;
    }
    SectionResult result;
    int ret = result.Open(CurrentCourse(), section);
    if (ret != 0) return ret;
    if (link >= EDBS_Result_GetCountA(result.Header())) return 1;
    return EDBS_Result_GetLinkValue(result.Header(), link, value) == EDBS_OK ? 0 : 1;
}

int RCP_GetRouteLinksA(int32_t section, uint32_t link, RouteLinkEnd* start, RouteLinkEnd* end) {
    return LinkEnds(section, link, false, start, end);
}

int RCP_GetRouteLinksD(int32_t section, uint32_t link, RouteLinkEnd* start, RouteLinkEnd* end) {
    return LinkEnds(section, link, true, start, end);
}

int RCP_GetRouteLinksB(int32_t section, RouteLinkEnd* start, RouteLinkEnd* end) {
    if (!start || !end) {
        SF_ASSERT_FAIL();
        return -1;
    }
    const CourseID course = CurrentCourse();
    ResultLinkRecord first;
    uint32_t count = 0;
    int ret = ReadLink(course, section, 0, false, &first, &count);
    if (ret != 0) return ret;
    ResultLinkRecord last = first;
    if (count > 1 && (ret = ReadLink(course, section, count - 1, false, &last, nullptr)) != 0) return ret;
    *start = StartOf(first);
    *end = EndOf(last);
    return 0;
}

int RCP_GetRouteLinksC(int32_t section, RouteLinkEnd* start, RouteLinkEnd* end) {
    if (!start || !end) {
        SF_ASSERT_FAIL();
        return -1;
    }
    ResultLinkRecord first, last;
    {
        SectionResult result;
        int ret = result.Open(CurrentCourse(), section);
        if (ret != 0) return ret;
        const uint32_t count = EDBS_Result_GetCountB(result.Header());
        uint32_t index = 0;
        if (EDBS_Result_GetStartIndex(result.Header(), &index) != EDBS_OK || index >= count) {
            SF_ASSERT_FAIL();
            return -1;
        }
        if (EDBS_Result_GetRecordB(result.Header(), index, &first) != EDBS_OK ||
            EDBS_Result_GetRecordB(result.Header(), count - 1, &last) != EDBS_OK)
            return 1;
    }
    *start = StartOf(first);
    *end = EndOf(last);
    return 0;
}

int RCP_GetRouteValueList(const EDBS_ResultPair* pair, uint32_t index, int32_t* first, int32_t* second,
                          int32_t flag) {
    if (!pair || !first || !second) {
        SF_ASSERT_FAIL();
        return -1;
    }
    if (EDBS_GetSectionValues(CurrentCourse(), pair->a, pair->b, first) != EDBS_OK) {
        SF_ASSERT_FAIL();
        return -1;
    }
    SectionResult result;
    if (result.OpenPair(*pair) != 0) return 1;
    int read = flag ? EDBS_Result_GetValueB(result.Header(), index, second)
                    : EDBS_Result_GetValueA(result.Header(), index, second);
    return read == EDBS_OK ? 0 : 1;
}

int RCP_GetRoutePointDetail(int32_t* section, int32_t* link) {
    if (!section || !link) {
        SF_ASSERT_FAIL();
        return -1;
    }
    *section = 0;
    *link = 0;
    const CourseID course = CurrentCourse();
    if (course == EDBA_INVALID_COURSEID) return -1;
    int32_t index = 0;
    CoursePoint target;
    int ret = EDBS_GetCourseInfo(course, &index, &target);
    if (ret == EDBS_NOT_STORED) return 1;
    if (ret != EDBS_OK) {
        SF_ASSERT_FAIL();
        return -1;
    }
    if (target.calcResult != 1) return 1;
    int32_t targetSection = 0, guideSection = 0, guideLink = 0;
    if (EDBS_GetPointSection(course, index, &targetSection, 1) != EDBS_OK ||
        UG_GetRoutePosition(course, &guideSection, &guideLink, targetSection) != 0) {
        SF_ASSERT_FAIL();
        return -1;
    }
    if (guideSection < targetSection) {
        *section = targetSection;
        *link = 0;
    } else {
        *section = guideSection;
        *link = guideLink;
    }
    return 0;
}

int RCP_GetRouteLinkRecord(int32_t section, uint32_t link, RouteLinkRecord* record) {
    if (!record || !ValidSection(section)) {
        SF_ASSERT_FAIL();
        return -1;
    }
    std::memset(record, 0, sizeof(*record));
    const CourseID course = CurrentCourse();
    ResultLinkRecord here;
    uint32_t count = 0;
    int ret = ReadLink(course, section, link, false, &here, &count);
    if (ret != 0) return ret == -1 ? -1 : 1;

    int32_t vehicleSection = 0, vehicleLink = 0;
    ret = RCP_GetRoutePointDetail(&vehicleSection, &vehicleLink);
    if (ret != 0) {
        SF_ASSERT_FAIL();
        return ret;
    }
    if (section < vehicleSection) return 1;
    RouteLinkRecord out;
    std::memset(&out, 0, sizeof out);
    if (section == vehicleSection && static_cast<int32_t>(link) < vehicleLink) {
        SF_ASSERT_FAIL();
        return 1;
    }
    if (section == vehicleSection && static_cast<int32_t>(link) == vehicleLink) {
        out.entryKind = 1;
    } else if (link > 0) {
        ResultLinkRecord previous;
        if (ReadLink(course, section, link - 1, false, &previous, nullptr) != 0) return 1;
        out.entryKind = rcp_GetTurnKind(previous.kind, here.kind);
    } else {
        // The information of the section that ends where this one starts; none
        // before the first section.
        out.entryKind = 2;
        const int32_t start = SectionStartIndex(course, section, nullptr);
        if (start > 0 && EDBS_GetSectionPointOfLink(course, start - 1, &out.entryInfo) != EDBS_OK) {
            SF_ASSERT_FAIL();
            return -1;
        }
    }
    if (link + 1 == count) {
        out.exitKind = 2;
        if (EDBS_GetSectionPointOfLink(course, section, &out.exitInfo) != EDBS_OK) {
            SF_ASSERT_FAIL();
            return -1;
        }
    } else {
        ResultLinkRecord next;
        if (ReadLink(course, section, link + 1, false, &next, nullptr) != 0) return 1;
        out.exitKind = rcp_GetTurnKind(here.kind, next.kind);
    }
    *record = out;
    return 0;
}

int RCP_GetRouteShapeForView(int32_t section, EDBS_Rect* rect) {
    if (!rect || !ValidSection(section)) {
        SF_ASSERT_FAIL();
        return -1;
    }
    StartRect(rect);
    const CourseID course = CurrentCourse();
    int32_t vehicleSection = 0, vehicleLink = 0;
    {
        SectionResult result;
        int ret = result.Open(course, section);
        if (ret != 0) return ret;
        if (UG_GetRoutePosition(course, &vehicleSection, &vehicleLink, section) != 0) return 1;
        if (vehicleSection > section) {
            SF_ASSERT_FAIL();
            return 1;
        }
        if (vehicleSection == section) {
            if (EDBS_Result_GetRect(result.Header(), rect) != EDBS_OK) return 1;
        } else if (EDBS_Result_GetRectAhead(result.Header(), rect) != EDBS_OK) {
            ZeroRect(rect);
            return 1;
        }
    }
    if (vehicleSection == section) {
        // The drawn part starts at the road position of the section's start point,
        // else at the vehicle.
        CoursePoint start;
        int32_t x = 0, y = 0;
        if (SectionStartIndex(course, section, &start) >= 0 && start.roadX != 0) {
            rcp_ExtendRect(start.roadX, start.roadY, rect);
        } else if (MM_GetCurrentPosition(&x, &y) == 0) {
            rcp_ExtendRect(x, y, rect);
        }
    } else {
        if (section == 0) {
            SF_ASSERT_FAIL();
            return 1;
        }
        if (ExtendBySectionStart(course, section, rect) != 0) return -1;
    }
    return ExtendBySectionEnd(course, section, rect);
}

namespace {
// The rectangle of one link and whether it is the last of its list.
int LinkRect(int32_t section, uint32_t link, bool listB, EDBS_Rect* rect, bool* last) {
    if (!rect || !ValidSection(section)) {
        SF_ASSERT_FAIL();
        return -1;
    }
    ResultLinkRecord record;
    uint32_t count = 0;
    int ret = ReadLink(CurrentCourse(), section, link, listB, &record, &count);
    if (ret != 0) return ret;
    *rect = record.rect;
    *last = link + 1 == count;
    return 0;
}
}  // namespace

int RCP_GetRouteOverview(int32_t section, uint32_t link, EDBS_Rect* rect) {
    const CourseID course = CurrentCourse();
    EDBS_Rect out;
    bool last = false;
    int ret = LinkRect(section, link, false, &out, &last);
    if (ret != 0) return ret;
    if (link == 0) {
        if (section > 0) {
            if (ExtendBySectionStart(course, section, &out) != 0) return -1;
        } else {
            ExtendByVehicle(&out);
        }
    }
    if (last && ExtendBySectionEnd(course, section, &out) != 0) return -1;
    *rect = out;
    return 0;
}

int RCP_GetRouteOverviewB(int32_t section, uint32_t link, EDBS_Rect* rect) {
    const CourseID course = CurrentCourse();
    EDBS_Rect out;
    bool last = false;
    int ret = LinkRect(section, link, true, &out, &last);
    if (ret != 0) return ret;
    if (last && ExtendBySectionEnd(course, section, &out) != 0) return -1;
    ExtendByVehicle(&out);
    *rect = out;
    return 0;
}

int RCP_GetRouteDetail(EDBS_Rect* rect) {
    if (!rect) {
        SF_ASSERT_FAIL();
        return -1;
    }
    CourseID course = EDBA_INVALID_COURSEID;
    RCP_GetActiveCourseID(&course);
    CoursePointList list;
    if (course == EDBA_INVALID_COURSEID || EDBS_GetCoursePoints(course, &list) != EDBS_OK) {
        ZeroRect(rect);
        return -1;
    }
    // Map positions may be negative: the start point is taken as it is. Without a
    // road position the point's own position stands in.
    const CoursePoint& start = list.points[0];
    const int32_t x = start.roadX != 0 ? start.roadX : start.x;
    const int32_t y = start.roadX != 0 ? start.roadY : start.y;
    EDBS_Rect out = {x, y, x, y};
    uint32_t type = 0;
    if (RCP_GetCalcType(course, &type) != 0) return -1;
    for (int32_t i = 1; i < EDBS_COURSE_POINTS; ++i) {
        const CoursePoint& point = list.points[i];
        if (point.kind == 0 || point.passed) continue;
        if (point.calcResult == 2) break;
        if (point.calcResult == 1) {
            int32_t section = 0;
            EDBS_Rect sectionRect;
            SectionResult result;
            if (EDBS_GetPointSection(course, i, &section, 1) != EDBS_OK || result.Open(course, section) != 0 ||
                EDBS_Result_GetRect(result.Header(), &sectionRect) != EDBS_OK) {
                ZeroRect(rect);
                return 1;
            }
            MergeRect(sectionRect, &out);
        }
        rcp_ExtendRect(point.x, point.y, &out);
    }
    *rect = out;
    return 0;
}

int RCP_GetSectionRect(int32_t section, EDBS_Rect* rect) {
    if (!rect || !ValidSection(section)) {
        SF_ASSERT_FAIL();
        return -1;
    }
    StartRect(rect);
    const CourseID course = CurrentCourse();
    EDBS_ResultPair pair;
    {
        SectionResult result;
        int ret = result.Open(course, section);
        if (ret != 0) return ret;
        if (EDBS_Result_GetRect(result.Header(), rect) != EDBS_OK) {
            ZeroRect(rect);
            return 1;
        }
        pair = result.Pair();
    }
    CoursePoint end;
    if (EDBS_GetCoursePoint(course, &pair, &end) != EDBS_OK) {
        SF_ASSERT_FAIL();
        return -1;
    }
    rcp_ExtendRect(end.x, end.y, rect);
    ExtendByVehicle(rect);
    return 0;
}

int RCP_GetCourseArea(int32_t a, int32_t b, int32_t c, int32_t out[9]) {
    if (!out) {
        SF_ASSERT_FAIL();
        return -1;
    }
    int32_t pairs[8] = {0};
    int32_t count = 0;
    if (RoadDataService_QueryArea(a, b, 4, c, pairs, &count) != 0) return -1;
    if (count < 0) count = 0;
    if (count > 4) count = 4;
    out[0] = count;
    std::memcpy(&out[1], pairs, sizeof pairs);
    return 0;
}

int RCP_GetCourseRoadData(int32_t a, int32_t b, int32_t c) {
    return RoadDataService_CourseQuery(CurrentCourse(), a, b, c) == 0 ? 0 : -1;
}
