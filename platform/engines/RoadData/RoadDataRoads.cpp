// The roads behind and ahead of a guide point of the guided course.
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/engines/RoadData/RoadDataCourse.h"
#include "platform/engines/UG.h"

// Lists the roads next to a guide point, walking away from it through the course in either
// direction. The point is first resolved to a course, section and link, the whole course is read,
// and the matching road becomes the anchor. Records are collected locally and copied out at the
// end, so a refused call leaves the caller's array untouched and the count at 0.
int32_t RoadDataService_GetRoadsAhead(uint32_t pointId, uint32_t value, int32_t direction, uint32_t max,
                                      uint32_t* count, RoadDataRecord* records) {
    if (count) *count = 0;
    if (!count || !records || max == 0 || (direction != -1 && direction != 1)) return -1;
    UG_GuidePointPlace place{};
    if (UG_GetGuidePointPlace(pointId, &place) != 0) return -1;
    std::vector<rds::CourseRoad> roads;
    if (rds::ReadCourse(place.course, &roads) != 0) return -1;
    // The size serves as "not found", since no road has that index.
    size_t at = roads.size();
    for (size_t k = 0; k < roads.size(); ++k)
        if (roads[k].section == place.section && roads[k].index == place.link) at = k;
    if (at == roads.size()) return -1;

    // The point lies at the end of road `at`.
    const double point = roads[at].end;
    std::vector<RoadDataRoad> out;
    // Backwards the first road is `at` itself, forwards the one after it, so both walks begin at
    // distance 0.
    for (size_t k = at + 1; out.size() < max;) {
        size_t i;
        if (direction < 0) {
            if (k == 0) break;
            i = --k;
        } else {
            if (k >= roads.size()) break;
            i = k++;
        }
        RoadDataRoad r = rds::MakeRecord(roads, i);
        const double near = direction < 0 ? point - roads[i].end : roads[i].start - point;
        r.distance = static_cast<uint32_t>(std::lround(std::max(0.0, near)));
        // The near end decides, so the last road may reach past the limit. With value 300 and
        // roads of 200, 150 and 100 m ahead, the near ends are 0, 200 and 350, and two are given.
        if (value > 0 && !out.empty() && near >= value) break;
        r.index = static_cast<uint32_t>(out.size());
        out.push_back(r);
        if (direction > 0 && (r.flags & (RDS_ROAD_ENDS_AT_JUNCTION | RDS_ROAD_ENDS_AT_POINT))) break;
    }
    // RoadDataRecord is an incomplete type here, so the records are placed by byte offset.
    uint8_t* bytes = reinterpret_cast<uint8_t*>(records);
    for (size_t k = 0; k < out.size(); ++k) std::memcpy(bytes + k * sizeof(RoadDataRoad), &out[k], sizeof(RoadDataRoad));
    *count = static_cast<uint32_t>(out.size());
    rds::LogRoads("G", pointId, direction, out.data(), *count);
    return 0;
}
