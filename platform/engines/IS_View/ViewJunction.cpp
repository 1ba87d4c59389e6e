// The sub-view's junction picture drawn from the map: the roads around the junction in a plain
// schematic style at a fixed close scale, turned so that the course comes in from the bottom,
// and the course through the junction on top of them with an arrowhead a short way past it.
// This lays the picture out in screen pixels; the renderer paints the strokes.
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/engines/IS_View/ViewEngine.h"
#include "platform/engines/MapData.h"

namespace isview {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kPictureMetres = 250;   // ground from the top of the picture to its bottom
constexpr double kJunctionAt = 0.4;      // height of the junction in the picture, from the top
constexpr double kAheadReach = 0.36;     // the course drawn past the junction, of the smaller side
constexpr double kEndsMatch = 1.5;       // pixels: a course road with a link's ends is drawn on its shape
// Widths in parts of the picture's height, by road class, and of the course.
constexpr double kRoadWidth[5] = {0.10, 0.095, 0.09, 0.08, 0.07};
constexpr double kCourseWidth = 0.045;

// Compass bearing (16 bits) of a step in map units.
uint16_t Bearing(const Projection& flatNorthUp, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    double ax, ay, bx, by;
    flatNorthUp.ToScreenFlat(x0, y0, &ax, &ay);
    flatNorthUp.ToScreenFlat(x1, y1, &bx, &by);
    const double a = std::atan2(bx - ax, ay - by);   // clockwise from up
    return (uint16_t)std::lround(a / (2 * kPi) * 65536.0);
}

void Append(std::vector<double>* pts, double x, double y) {
    const size_t n = pts->size();
    if (n >= 2 && std::fabs((*pts)[n - 2] - x) < 1e-6 && std::fabs((*pts)[n - 1] - y) < 1e-6) return;
    pts->push_back(x), pts->push_back(y);
}

double Length(const std::vector<double>& pts) {
    double d = 0;
    for (size_t i = 2; i + 1 < pts.size(); i += 2) d += std::hypot(pts[i] - pts[i - 2], pts[i + 1] - pts[i - 1]);
    return d;
}

// The first `length` pixels of a line.
void Cut(std::vector<double>* pts, double length) {
    double d = 0;
    for (size_t i = 2; i + 1 < pts->size(); i += 2) {
        const double dx = (*pts)[i] - (*pts)[i - 2], dy = (*pts)[i + 1] - (*pts)[i - 1], s = std::hypot(dx, dy);
        if (d + s >= length && s > 0) {
            const double t = (length - d) / s;
            (*pts)[i] = (*pts)[i - 2] + dx * t, (*pts)[i + 1] = (*pts)[i - 1] + dy * t;
            pts->resize(i + 2);
            return;
        }
        d += s;
    }
}

}  // namespace

bool LayoutJunction(const Scene& scene, int width, int height, std::vector<JunctionStroke>* out) {
    out->clear();
    const std::vector<JunctionRoad>& behind = scene.junctionBehind;
    const std::vector<JunctionRoad>& ahead = scene.junctionAhead;
    const MapDataGraph* graph = MapData_GetGraph();
    if (!scene.junctionPrepared || (behind.empty() && ahead.empty()) || !graph || width <= 0 || height <= 0)
        return false;

    // Centred on the point the picture was prepared for (or the junction where the course's
    // roads meet), the course arriving straight up from the bottom.
    Camera cam;
    if (scene.junctionX || scene.junctionY) cam.cx = scene.junctionX, cam.cy = scene.junctionY;
    else if (!behind.empty()) cam.cx = behind[0].endX, cam.cy = behind[0].endY;
    else cam.cx = ahead[0].startX, cam.cy = ahead[0].startY;
    cam.metresPerPixel = kPictureMetres / height;
    cam.mode = 2;
    cam.width = width, cam.height = height;
    cam.anchorX = width / 2;
    cam.anchorY = (int)std::lround(height * kJunctionAt);
    if (!behind.empty()) {
        cam.rotation = (uint16_t)std::lround((behind[0].heading % 360) * 65536.0 / 360.0);
    } else {
        const JunctionRoad& r = ahead[0];
        cam.rotation = Bearing(Projection(cam), r.startX, r.startY, r.endX, r.endY);
    }
    const Projection proj(cam);

    // The map's roads on the picture, each with its ends repeated: the painter rounds the joints
    // of a line, so its ends come out round and the arms of a crossing meet without notches.
    int32_t minX, minY, maxX, maxY;
    proj.VisibleRect(&minX, &minY, &maxX, &maxY);
    const MapDataRect rect{minX, minY, maxX, maxY};
    std::vector<uint32_t> links(256);
    int found = MapData_GetLinksInRect(&rect, links.data(), (int)links.size());
    if (found > (int)links.size()) {
        links.resize((size_t)found);
        found = MapData_GetLinksInRect(&rect, links.data(), (int)links.size());
    }
    links.resize((size_t)std::max(0, std::min(found, (int)links.size())));
    std::vector<JunctionStroke> roads;
    roads.reserve(links.size());
    for (uint32_t id : links) {
        if (id >= graph->linkCount) continue;
        const MapDataLink& l = graph->Link(id);
        if (l.shapeCount < 2) continue;
        JunctionStroke s;
        s.paint = JunctionStroke::kRoad;
        s.roadClass = (uint8_t)std::min<int>(l.roadClass, 4);
        s.width = std::max(4.0, height * kRoadWidth[s.roadClass]);
        const MapDataPoint* p = graph->shapePoints + l.shapeFirst;
        s.points.reserve(2 * ((size_t)l.shapeCount + 2));
        for (uint32_t k = 0; k < l.shapeCount; ++k) {
            double x, y;
            proj.ToScreenFlat(p[k].x, p[k].y, &x, &y);
            if (k == 0) s.points.push_back(x), s.points.push_back(y);
            s.points.push_back(x), s.points.push_back(y);
        }
        s.points.push_back(s.points[s.points.size() - 2]), s.points.push_back(s.points[s.points.size() - 2]);
        roads.push_back(std::move(s));
    }

    // The course's roads in driving order: on the shape of the link whose ends they share,
    // else straight from end to end.
    auto addRoad = [&](const JunctionRoad& r, std::vector<double>* pts) {
        double sx, sy, ex, ey;
        proj.ToScreenFlat(r.startX, r.startY, &sx, &sy);
        proj.ToScreenFlat(r.endX, r.endY, &ex, &ey);
        auto near = [](const double* p, double x, double y) { return std::hypot(p[0] - x, p[1] - y) < kEndsMatch; };
        for (const JunctionStroke& s : roads) {
            const size_t n = s.points.size() / 2;   // the ends are there twice
            const double* first = &s.points[2];
            const double* last = &s.points[2 * (n - 2)];
            const bool forward = near(first, sx, sy) && near(last, ex, ey);
            if (!forward && !(near(last, sx, sy) && near(first, ex, ey))) continue;
            for (size_t k = 1; k + 1 < n; ++k) {
                const size_t i = forward ? k : n - 1 - k;
                Append(pts, s.points[2 * i], s.points[2 * i + 1]);
            }
            return;
        }
        Append(pts, sx, sy);
        Append(pts, ex, ey);
    };
    std::vector<double> course, past;   // up to the junction, and from it on
    for (size_t k = behind.size(); k-- > 0;) addRoad(behind[k], &course);
    if (!course.empty()) past.assign(course.end() - 2, course.end());
    for (const JunctionRoad& r : ahead) addRoad(r, &past);
    const double reach = kAheadReach * std::min(width, height);
    Cut(&past, reach);

    // Every casing under every road, so that the roads of a crossing run into each other; minor
    // roads first, major ones on top.
    std::stable_sort(roads.begin(), roads.end(),
                     [](const JunctionStroke& a, const JunctionStroke& b) { return a.roadClass > b.roadClass; });
    for (const JunctionStroke& s : roads) {
        JunctionStroke c;
        c.paint = JunctionStroke::kCasing;
        c.roadClass = s.roadClass;
        c.width = s.width + 2;
        c.points = s.points;
        out->push_back(std::move(c));
    }
    out->insert(out->end(), roads.begin(), roads.end());

    // The course, and the arrowhead at the end of the part drawn past the junction.
    const double cw = std::max(3.0, height * kCourseWidth);
    JunctionStroke line;
    line.paint = JunctionStroke::kCourse;
    line.width = cw;
    line.points = course;
    const size_t pn = past.size();
    double tipX = 0, tipY = 0, dx = 0, dy = 0;
    if (pn >= 4) {
        tipX = past[pn - 2], tipY = past[pn - 1];
        // Direction of the last few pixels: a short last step of a bend does not turn the head.
        for (size_t i = pn - 4;; i -= 2) {
            dx = tipX - past[i], dy = tipY - past[i + 1];
            if (std::hypot(dx, dy) >= cw || i == 0) break;
        }
    }
    const double d = std::hypot(dx, dy);
    if (d > 1e-6) {
        dx /= d, dy /= d;
        const double len = cw * 2.2, half = cw * 1.5;
        // The line stops inside the head so that its square end does not show past the tip.
        std::vector<double> shaft(past);
        Cut(&shaft, std::max(0.0, Length(past) - len * 0.6));
        for (size_t i = 2; i + 1 < shaft.size(); i += 2) Append(&line.points, shaft[i], shaft[i + 1]);
        out->push_back(std::move(line));
        JunctionStroke head;
        head.paint = JunctionStroke::kCourse;
        head.filled = true;
        const double bx = tipX - dx * len, by = tipY - dy * len;
        head.points = {tipX, tipY, bx - dy * half, by + dx * half, bx + dy * half, by - dx * half};
        out->push_back(std::move(head));
    } else {
        for (size_t i = 2; i + 1 < past.size(); i += 2) Append(&line.points, past[i], past[i + 1]);
        out->push_back(std::move(line));
    }
    return true;
}

}  // namespace isview
