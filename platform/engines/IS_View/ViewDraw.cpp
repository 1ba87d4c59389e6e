// The view's camera and renderer: our own rasteriser on an RGB565 frame (clipped polylines
// with widths, filled polygons), copied into the surface in one blit; text goes through the
// graphics library on top.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_set>

#include "platform/edbs/EDBS.h"
#include "platform/engines/IS_View/ViewEngine.h"
#include "platform/engines/MapData.h"
#include "platform/gfx/GFX.h"

namespace isview {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kMetresPerDegree = 111319.49;

inline uint16_t Rgb(unsigned r, unsigned g, unsigned b) {
    uint16_t v = (uint16_t)(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
    return v ? v : 1;
}

struct Colours {
    uint16_t land, sky, area[4], areaEdge, road[5], casing, course, vehicle, vehicleEdge, poi, mark,
        icon, highlight, rect;
    uint16_t text;          // 1-5-5-5
    uint32_t textOutline;   // 0xRRGGBB
};

uint16_t To1555(unsigned r, unsigned g, unsigned b) {
    return (uint16_t)(0x8000 | ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
}

Colours MakeColours(bool night, uint8_t scheme) {
    Colours c{};
    // The scheme tints the land a little; day and night are the main difference.
    const unsigned t = (scheme & 3) * 8;
    if (!night) {
        c.land = Rgb(238 - t, 234, 222 + t);
        c.sky = Rgb(170, 200, 235);
        c.area[0] = Rgb(226, 232, 214);
        c.area[1] = Rgb(232, 224, 226);
        c.area[2] = Rgb(222, 228, 236);
        c.area[3] = Rgb(236, 232, 210);
        c.areaEdge = Rgb(190, 180, 200);
        c.road[0] = Rgb(240, 130, 40);
        c.road[1] = Rgb(245, 190, 60);
        c.road[2] = Rgb(250, 230, 120);
        c.road[3] = Rgb(255, 255, 255);
        c.road[4] = Rgb(250, 250, 250);
        c.casing = Rgb(150, 140, 130);
        c.text = To1555(40, 40, 40);
        c.textOutline = 0xFFFFFF;
    } else {
        c.land = Rgb(40 + t, 44, 56);
        c.sky = Rgb(10, 16, 40);
        c.area[0] = Rgb(48, 54, 60);
        c.area[1] = Rgb(54, 48, 60);
        c.area[2] = Rgb(44, 52, 66);
        c.area[3] = Rgb(56, 54, 50);
        c.areaEdge = Rgb(80, 80, 100);
        c.road[0] = Rgb(200, 110, 40);
        c.road[1] = Rgb(190, 150, 60);
        c.road[2] = Rgb(150, 140, 90);
        c.road[3] = Rgb(120, 120, 130);
        c.road[4] = Rgb(100, 100, 110);
        c.casing = Rgb(20, 20, 24);
        c.text = To1555(230, 230, 230);
        c.textOutline = 0x101010;
    }
    c.course = Rgb(40, 90, 230);
    c.vehicle = Rgb(220, 30, 30);
    c.vehicleEdge = Rgb(255, 255, 255);
    c.poi = Rgb(0, 150, 120);
    c.mark = Rgb(200, 0, 160);
    c.icon = Rgb(0, 120, 220);
    c.highlight = Rgb(255, 0, 0);
    c.rect = Rgb(255, 60, 0);
    return c;
}

// ---- Rasteriser ------------------------------------------------------------------------------

class Frame {
public:
    Frame(std::vector<uint16_t>* pixels, int w, int h) : p_(*pixels), w_(w), h_(h) {
        p_.assign((size_t)w * h, 0);
    }
    void Clear(uint16_t c) { std::fill(p_.begin(), p_.end(), c); }
    void FillRect(int x0, int y0, int x1, int y1, uint16_t c) {   // exclusive right/bottom
        x0 = std::max(x0, 0), y0 = std::max(y0, 0), x1 = std::min(x1, w_), y1 = std::min(y1, h_);
        for (int y = y0; y < y1; ++y) std::fill(&p_[(size_t)y * w_ + x0], &p_[(size_t)y * w_ + x1], c);
    }
    // Even-odd scanline fill of a polygon given in doubles.
    void FillPolygon(const double* xs, const double* ys, int n, uint16_t c) {
        if (n < 3) return;
        double minY = ys[0], maxY = ys[0];
        for (int i = 1; i < n; ++i) minY = std::min(minY, ys[i]), maxY = std::max(maxY, ys[i]);
        int y0 = std::max(0, (int)std::ceil(minY - 0.5)), y1 = std::min(h_ - 1, (int)std::floor(maxY - 0.5));
        double cross[64];
        for (int y = y0; y <= y1; ++y) {
            const double sy = y + 0.5;
            int k = 0;
            for (int i = 0, j = n - 1; i < n && k < 64; j = i++) {
                if ((ys[i] <= sy) != (ys[j] <= sy))
                    cross[k++] = xs[i] + (sy - ys[i]) * (xs[j] - xs[i]) / (ys[j] - ys[i]);
            }
            std::sort(cross, cross + k);
            for (int m = 0; m + 1 < k; m += 2) {
                int a = std::max(0, (int)std::ceil(cross[m] - 0.5));
                int b = std::min(w_ - 1, (int)std::floor(cross[m + 1] - 0.5));
                if (a <= b) std::fill(&p_[(size_t)y * w_ + a], &p_[(size_t)y * w_ + b + 1], c);
            }
        }
    }
    void Disc(double x, double y, double r, uint16_t c) {
        int y0 = std::max(0, (int)(y - r)), y1 = std::min(h_ - 1, (int)(y + r));
        for (int yy = y0; yy <= y1; ++yy) {
            double dy = yy + 0.5 - y, s = r * r - dy * dy;
            if (s < 0) continue;
            s = std::sqrt(s);
            int a = std::max(0, (int)std::ceil(x - s - 0.5)), b = std::min(w_ - 1, (int)std::floor(x + s - 0.5));
            if (a <= b) std::fill(&p_[(size_t)yy * w_ + a], &p_[(size_t)yy * w_ + b + 1], c);
        }
    }
    // A segment of the given width, clipped to the frame; false when nothing was on it.
    bool Segment(double x0, double y0, double x1, double y1, double width, uint16_t c) {
        const double m = width + 2;
        if (!Clip(&x0, &y0, &x1, &y1, -m, -m, w_ + m, h_ + m)) return false;
        const double dx = x1 - x0, dy = y1 - y0, len = std::sqrt(dx * dx + dy * dy);
        if (width <= 1.5) {
            Thin(x0, y0, x1, y1, c);
            return true;
        }
        if (len < 1e-6) {
            Disc(x0, y0, width / 2, c);
            return true;
        }
        const double nx = -dy / len * width / 2, ny = dx / len * width / 2;
        const double xs[4] = {x0 + nx, x1 + nx, x1 - nx, x0 - nx};
        const double ys[4] = {y0 + ny, y1 + ny, y1 - ny, y0 - ny};
        FillPolygon(xs, ys, 4, c);
        return true;
    }
    void Polyline(const std::vector<double>& pts, double width, uint16_t c, uint32_t* drawn) {
        const size_t n = pts.size() / 2;
        for (size_t i = 0; i + 1 < n; ++i) {
            if (Segment(pts[2 * i], pts[2 * i + 1], pts[2 * i + 2], pts[2 * i + 3], width, c)) {
                if (drawn) ++*drawn;
                if (width > 2.5 && i + 2 < n) Disc(pts[2 * i + 2], pts[2 * i + 3], width / 2, c);
            }
        }
    }
    int width() const { return w_; }
    int height() const { return h_; }
    std::vector<uint16_t>& pixels() { return p_; }

private:
    void Thin(double x0, double y0, double x1, double y1, uint16_t c) {
        int steps = (int)std::max(std::fabs(x1 - x0), std::fabs(y1 - y0)) + 1;
        for (int i = 0; i <= steps; ++i) {
            int x = (int)(x0 + (x1 - x0) * i / steps), y = (int)(y0 + (y1 - y0) * i / steps);
            if (x >= 0 && y >= 0 && x < w_ && y < h_) p_[(size_t)y * w_ + x] = c;
        }
    }
    // Liang-Barsky.
    static bool Clip(double* x0, double* y0, double* x1, double* y1, double l, double t, double r, double b) {
        double u0 = 0, u1 = 1, dx = *x1 - *x0, dy = *y1 - *y0;
        const double p[4] = {-dx, dx, -dy, dy}, q[4] = {*x0 - l, r - *x0, *y0 - t, b - *y0};
        for (int i = 0; i < 4; ++i) {
            if (p[i] == 0) {
                if (q[i] < 0) return false;
                continue;
            }
            double u = q[i] / p[i];
            if (p[i] < 0) u0 = std::max(u0, u);
            else u1 = std::min(u1, u);
            if (u0 > u1) return false;
        }
        const double ax = *x0, ay = *y0;
        *x0 = ax + u0 * dx, *y0 = ay + u0 * dy, *x1 = ax + u1 * dx, *y1 = ay + u1 * dy;
        return true;
    }
    std::vector<uint16_t>& p_;
    int w_, h_;
};

double RoadWidth(int roadClass, double mpp) {
    static const double kMetres[5] = {28, 22, 16, 11, 7};
    static const double kMin[5] = {4, 3, 2, 1, 1};
    int k = std::min(std::max(roadClass, 0), 4);
    return std::min(14.0, std::max(kMin[k], kMetres[k] / mpp));
}

struct Label {
    int x, y, w, h;
};

class Labeller {
public:
    explicit Labeller(GFX_Context* context, uint32_t colour, uint32_t outline) : ctx_(context) {
        GFX_FontDescriptor font{GFX_FACE_DEFAULT, 14, {0, 0, 0}};
        GFX_GetFontAttributes(&font, &attr_);
        attr_.flags = GFX_TEXT_FLAGS_DRAW;
        attr_.color = (uint16_t)colour;
        attr_.effects = GFX_TEXT_EFFECT_OUTLINE;
        attr_.effectColor = 0xFF000000u | outline;
    }
    // Places the text centred on (x, y) unless it overlaps a placed one.
    bool Place(const char* text, double x, double y, int width, int height) {
        if (placed_.size() >= kMaxLabels || !*text) return false;
        const int len = (int)std::strlen(text);
        GFX_TextExtent e{0, 0};
        if (GFX_MeasureText(&attr_, text, len, 0, &e) != 0 || e.width <= 0) return false;
        Label l{(int)x - e.width / 2, (int)y - e.height / 2, e.width, e.height};
        if (l.x < 0 || l.y < 0 || l.x + l.w > width || l.y + l.h > height) return false;
        for (const Label& o : placed_)
            if (l.x < o.x + o.w + 4 && o.x < l.x + l.w + 4 && l.y < o.y + o.h + 2 && o.y < l.y + l.h + 2) return false;
        placed_.push_back(l);
        texts_.emplace_back(text);
        return true;
    }
    void Draw() {
        for (size_t i = 0; i < placed_.size(); ++i)
            GFX_DrawText(ctx_, &attr_, texts_[i].c_str(), (int)texts_[i].size(), placed_[i].x, placed_[i].y, 0);
    }

private:
    static constexpr size_t kMaxLabels = 48;
    GFX_Context* ctx_;
    GFX_TextAttributes attr_{};
    std::vector<Label> placed_;
    std::vector<std::string> texts_;
};

void CourseShape(int32_t course, std::vector<IS_ViewPoint>* out) {
    for (int32_t s = 0; s < 5; ++s) {
        EDBS_ResultPair pair{};
        if (EDBS_GetSectionShape(course, s, &pair) != 0) continue;
        EDBS_ResultHeader h = 0;
        if (EDBS_Result_GetHeader(&pair, 0, &h) != 0 || !h) continue;
        const uint16_t n = EDBS_Shape_GetCount(h);
        for (uint16_t i = 0; i < n; ++i) {
            ShapeRecord r{};
            if (EDBS_Shape_GetRecord(h, i, &r) == 0) out->push_back({r.x, r.y});
        }
        EDBS_Result_Close(&pair, h);
    }
}

void Arrow(Frame& f, double x, double y, double screenAngle, double size, uint16_t fill, uint16_t edge) {
    // screenAngle: radians clockwise from up.
    const double s = std::sin(screenAngle), c = std::cos(screenAngle);
    auto pt = [&](double fx, double fy, double* ox, double* oy) {   // fy forward
        *ox = x + fx * c + fy * s;
        *oy = y + fx * s - fy * c;
    };
    double xs[4], ys[4];
    pt(0, size, &xs[0], &ys[0]);
    pt(size * 0.7, -size * 0.7, &xs[1], &ys[1]);
    pt(0, -size * 0.3, &xs[2], &ys[2]);
    pt(-size * 0.7, -size * 0.7, &xs[3], &ys[3]);
    f.Disc(x, y, size + 2, edge);
    f.FillPolygon(xs, ys, 4, fill);
}

void Diamond(Frame& f, double x, double y, double r, uint16_t c) {
    const double xs[4] = {x, x + r, x, x - r}, ys[4] = {y - r, y, y + r, y};
    f.FillPolygon(xs, ys, 4, c);
}

void DrawJunction(Frame& f, const Colours& col, uint32_t distance) {
    // A simple junction picture: the road ahead and the turn to take.
    const int w = f.width(), h = f.height();
    f.Clear(col.sky);
    const double bx[4] = {0, (double)w, (double)w, 0}, by[4] = {h * 0.45, h * 0.45, (double)h, (double)h};
    f.FillPolygon(bx, by, 4, col.land);
    f.Segment(w * 0.5, h, w * 0.5, h * 0.35, w * 0.12, col.road[3]);
    f.Segment(w * 0.5, h * 0.55, w * 0.9, h * 0.5, w * 0.08, col.road[3]);
    f.Segment(w * 0.5, h * 0.95, w * 0.5, h * 0.55, w * 0.04, col.course);
    f.Segment(w * 0.5, h * 0.55, w * 0.85, h * 0.5, w * 0.04, col.course);
    // Distance bar on the left: full at 300 m and more.
    const double part = std::min(1.0, distance / 300.0);
    f.FillRect(4, (int)(h - 8 - part * (h - 16)), 12, h - 8, col.vehicle);
}

// The surface takes 1-5-5-5 blits: the frame is converted in place and copied in one call.
void BlitFrame(Frame& f, GFX_Surface* surface) {
    std::vector<uint16_t>& px = f.pixels();
    for (uint16_t& p : px) {
        const unsigned r5 = p >> 11, g5 = (p >> 6) & 31, b5 = p & 31;
        p = (uint16_t)(0x8000 | (r5 << 10) | (g5 << 5) | b5);
    }
    GFX_Blit16(GFX_GetContext(surface), px.data(), 0, 0, f.width(), f.height());
}

}  // namespace

// ---- Projection -------------------------------------------------------------------------------

Projection::Projection(const Camera& c) : c_(c) {
    const double lat = c.cy / (double)MAPDATA_UNITS_PER_DEGREE * kPi / 180.0;
    my_ = kMetresPerDegree / MAPDATA_UNITS_PER_DEGREE;
    mx_ = my_ * std::max(0.05, std::cos(lat));
    const double r = c.rotation / 65536.0 * 2 * kPi;
    cosR_ = std::cos(r), sinR_ = std::sin(r);
    cosP_ = std::cos(c.pitch), sinP_ = std::sin(c.pitch);
    depth_ = std::max(1, c.height) * 1.5;
}

bool Projection::ToScreen(int32_t x, int32_t y, double* sx, double* sy) const {
    const double e = (double)(x - c_.cx) * mx_ / c_.metresPerPixel, n = (double)(y - c_.cy) * my_ / c_.metresPerPixel;
    const double right = e * cosR_ - n * sinR_, ahead = e * sinR_ + n * cosR_;
    if (c_.mode != 3 || c_.pitch <= 0) {
        *sx = c_.anchorX + right;
        *sy = c_.anchorY - ahead;
        return true;
    }
    const double z = depth_ + ahead * sinP_;
    if (z < depth_ * 0.05) return false;
    *sx = c_.anchorX + right * depth_ / z;
    *sy = c_.anchorY - ahead * cosP_ * depth_ / z;
    return true;
}

bool Projection::ToMap(double sx, double sy, int32_t* x, int32_t* y) const {
    double right = sx - c_.anchorX, ahead = c_.anchorY - sy;
    if (c_.mode == 3 && c_.pitch > 0) {
        const double d = depth_ * cosP_ - ahead * sinP_;
        if (d <= depth_ * 0.05) return false;
        const double b = ahead;
        ahead = b * depth_ / d;
        right = right * (depth_ + ahead * sinP_) / depth_;
    }
    const double e = right * cosR_ + ahead * sinR_, n = -right * sinR_ + ahead * cosR_;
    *x = c_.cx + (int32_t)std::lround(e * c_.metresPerPixel / mx_);
    *y = c_.cy + (int32_t)std::lround(n * c_.metresPerPixel / my_);
    return true;
}

void Projection::VisibleRect(int32_t* minX, int32_t* minY, int32_t* maxX, int32_t* maxY) const {
    const double w = c_.width, h = c_.height;
    double top = 0;
    if (c_.mode == 3 && c_.pitch > 0) {
        // Above the horizon nothing lies on the ground; stop somewhat below it.
        const double horizon = c_.anchorY - depth_ * cosP_ / sinP_ * 0.8;
        top = std::max(0.0, horizon);
    }
    const double xs[4] = {0, w, w, 0}, ys[4] = {top, top, h, h};
    *minX = INT32_MAX, *minY = INT32_MAX, *maxX = INT32_MIN, *maxY = INT32_MIN;
    for (int i = 0; i < 4; ++i) {
        int32_t x, y;
        if (!ToMap(xs[i], ys[i], &x, &y)) continue;
        *minX = std::min(*minX, x), *minY = std::min(*minY, y);
        *maxX = std::max(*maxX, x), *maxY = std::max(*maxY, y);
    }
    if (*minX > *maxX) *minX = *maxX = c_.cx, *minY = *maxY = c_.cy;
}

// ---- Renderer -------------------------------------------------------------------------------------

FrameResult Render(GFX_Surface* surface, const Scene& scene, std::vector<uint16_t>* buffer) {
    FrameResult result;
    const Camera& cam = scene.camera;
    if (!surface || cam.width <= 0 || cam.height <= 0) return result;
    Frame f(buffer, cam.width, cam.height);
    const Colours col = MakeColours(scene.night, scene.scheme);
    const Projection proj(cam);
    std::vector<double> pts;
    auto project = [&](const auto* p, size_t n) {
        pts.clear();
        for (size_t i = 0; i < n; ++i) {
            double sx, sy;
            if (!proj.ToScreen(p[i].x, p[i].y, &sx, &sy)) {
                pts.clear();   // a part behind the camera: drop the piece
                return;
            }
            pts.push_back(sx), pts.push_back(sy);
        }
    };
    if (scene.junction) {
        DrawJunction(f, col, scene.junctionDistance);
    } else {
        f.Clear(col.land);
        if (cam.mode == 3 && cam.pitch > 0) {
            const double horizon = cam.anchorY - cam.height * 1.5 * std::cos(cam.pitch) / std::sin(cam.pitch) * 0.8;
            if (horizon > 0) f.FillRect(0, 0, cam.width, (int)horizon, col.sky);
        }
        int32_t minX, minY, maxX, maxY;
        proj.VisibleRect(&minX, &minY, &maxX, &maxY);
        const MapDataRect view{minX, minY, maxX, maxY};

        // Districts as tinted blocks.
        const MapDataArea* areas = nullptr;
        uint32_t areaCount = 0;
        if ((scene.hide & 0x2000000) == 0 && MapData_GetAreas(&areas, &areaCount) == 0) {
            for (uint32_t i = 0; i < areaCount; ++i) {
                const MapDataArea& a = areas[i];
                if (a.level != 3 || a.bounds.maxX < minX || a.bounds.minX > maxX || a.bounds.maxY < minY ||
                    a.bounds.minY > maxY)
                    continue;
                const IS_ViewPoint corners[5] = {{a.bounds.minX, a.bounds.minY}, {a.bounds.maxX, a.bounds.minY},
                                                 {a.bounds.maxX, a.bounds.maxY}, {a.bounds.minX, a.bounds.maxY},
                                                 {a.bounds.minX, a.bounds.minY}};
                project(corners, 5);
                if (pts.size() < 10) continue;
                double xs[4], ys[4];
                for (int k = 0; k < 4; ++k) xs[k] = pts[2 * k], ys[k] = pts[2 * k + 1];
                f.FillPolygon(xs, ys, 4, col.area[a.code % 4]);
                f.Polyline(pts, 1, col.areaEdge, nullptr);
            }
        }

        // Roads, minor classes first so that major ones lie on top.
        const MapDataGraph* graph = MapData_GetGraph();
        std::vector<uint32_t> links;
        if (graph) {
            links.resize(8192);
            int n = MapData_GetLinksInRect(&view, links.data(), (int)links.size());
            if (n > (int)links.size()) {
                links.resize((size_t)n);
                n = MapData_GetLinksInRect(&view, links.data(), n);
            }
            links.resize((size_t)std::max(0, n));
        }
        std::vector<double> shapeCache;
        std::vector<size_t> shapeAt(links.size() + 1, 0);
        for (size_t i = 0; i < links.size(); ++i) {
            const MapDataLink& l = graph->links[links[i]];
            shapeAt[i] = shapeCache.size();
            if (l.roadClass > 4 || !(scene.roadBits & (1u << l.roadClass))) continue;
            project(graph->shapePoints + l.shapeFirst, l.shapeCount);
            shapeCache.insert(shapeCache.end(), pts.begin(), pts.end());
        }
        shapeAt[links.size()] = shapeCache.size();
        auto shapeOf = [&](size_t i, std::vector<double>* out) {
            out->assign(shapeCache.begin() + shapeAt[i], shapeCache.begin() + shapeAt[i + 1]);
        };
        std::vector<double> shape;
        for (int cls = 4; cls >= 0; --cls) {
            const double w = RoadWidth(cls, cam.metresPerPixel);
            if (w >= 3)
                for (size_t i = 0; i < links.size(); ++i)
                    if (graph->links[links[i]].roadClass == cls) {
                        shapeOf(i, &shape);
                        f.Polyline(shape, w + 2, col.casing, nullptr);
                    }
            for (size_t i = 0; i < links.size(); ++i)
                if (graph->links[links[i]].roadClass == cls) {
                    shapeOf(i, &shape);
                    f.Polyline(shape, w, col.road[cls], &result.segments);
                }
        }

        // Displayed courses.
        for (int32_t id : scene.courses) {
            std::vector<IS_ViewPoint> course;
            CourseShape(id, &course);
            project(course.data(), course.size());
            f.Polyline(pts, std::max(4.0, 10.0 / cam.metresPerPixel), col.course, nullptr);
        }

        // Points of interest of the categories the mask shows.
        std::vector<MapDataPoi> pois;
        if (!scene.poiCategories.empty()) {
            MapDataPoiQuery q{};
            q.filters = MAPDATA_POI_RECT;
            q.rect = view;
            pois.resize(400);
            pois.resize((size_t)std::max(0, MapData_QueryPois(&q, pois.data(), (int)pois.size())));
            pois.erase(std::remove_if(pois.begin(), pois.end(),
                                      [&](const MapDataPoi& p) {
                                          return std::find(scene.poiCategories.begin(), scene.poiCategories.end(),
                                                           (uint16_t)(p.category & 0xFFE0)) ==
                                                 scene.poiCategories.end();
                                      }),
                       pois.end());
            for (const MapDataPoi& p : pois) {
                double sx, sy;
                if (!proj.ToScreen(p.position.x, p.position.y, &sx, &sy)) continue;
                f.FillRect((int)sx - 5, (int)sy - 5, (int)sx + 6, (int)sy + 6, col.vehicleEdge);
                f.FillRect((int)sx - 4, (int)sy - 4, (int)sx + 5, (int)sy + 5, col.poi);
            }
        }

        // Search result icons, marks, the area rectangle, the highlight.
        for (const IS_ViewIcon& icon : scene.icons) {
            double sx, sy;
            if (proj.ToScreen(icon.x, icon.y, &sx, &sy)) {
                f.Disc(sx, sy, 8, col.vehicleEdge);
                f.Disc(sx, sy, 6, col.icon);
            }
        }
        for (const MapMarkItem& m : scene.marks) {
            double sx, sy;
            if (proj.ToScreen(m.x, m.y, &sx, &sy)) {
                Diamond(f, sx, sy, 10, col.vehicleEdge);
                Diamond(f, sx, sy, 8, (uint16_t)(col.mark ^ ((m.symbol & 7) << 2)));
            }
        }
        if (scene.areaRect) {
            const IS_ViewPoint r[5] = {{scene.area[0], scene.area[1]}, {scene.area[2], scene.area[1]},
                                       {scene.area[2], scene.area[3]}, {scene.area[0], scene.area[3]},
                                       {scene.area[0], scene.area[1]}};
            project(r, 5);
            f.Polyline(pts, 3, col.rect, nullptr);
        }
        if (scene.highlight) {
            double sx, sy;
            if (proj.ToScreen(scene.highlightX, scene.highlightY, &sx, &sy)) f.Disc(sx, sy, 9, col.highlight);
        }
        if (scene.vehicleKnown) {
            double sx, sy;
            if (proj.ToScreen(scene.vehicleX, scene.vehicleY, &sx, &sy)) {
                const double a = (uint16_t)(scene.vehicleHeading - cam.rotation) / 65536.0 * 2 * kPi;
                Arrow(f, sx, sy, a, 12, col.vehicle, col.vehicleEdge);
            }
        }

        // Copy the frame, then the labels on top: road names, then place names.
        BlitFrame(f, surface);
        GFX_Context* ctx = GFX_GetContext(surface);
        Labeller labels(ctx, col.text, col.textOutline);
        if (!(scene.hide & 0x2) && graph) {
            std::unordered_set<uint32_t> named;
            char name[128];
            for (int cls = 0; cls <= 4; ++cls)
                for (size_t i = 0; i < links.size(); ++i) {
                    const MapDataLink& l = graph->links[links[i]];
                    if (l.roadClass != cls || l.nameId == 0 || named.count(l.nameId)) continue;
                    shapeOf(i, &shape);
                    if (shape.size() < 4) continue;
                    const size_t mid = (shape.size() / 4) * 2;
                    const double x = (shape[mid - 2 + 0] + shape[mid]) / 2, y = (shape[mid - 1] + shape[mid + 1]) / 2;
                    if (MapData_GetLinkName(links[i], name, sizeof name) != 0) continue;
                    if (labels.Place(name, x, y, cam.width, cam.height)) named.insert(l.nameId);
                }
        }
        if (!(scene.hide & 0x1))
            for (const MapDataPoi& p : pois) {
                double sx, sy;
                if (proj.ToScreen(p.position.x, p.position.y, &sx, &sy)) labels.Place(p.name, sx, sy - 14, cam.width, cam.height);
            }
        labels.Draw();
        return result;
    }
    BlitFrame(f, surface);
    return result;
}

}  // namespace isview
