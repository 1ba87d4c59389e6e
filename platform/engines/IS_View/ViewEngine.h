// Inside of the map-view engine: the state of one view, its camera and the renderer.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/engines/IS_View.h"
#include "platform/engines/MapData.h"

namespace isview {

// What a frame is drawn from: a copy of the view's settings taken under its lock.
struct Camera {
    int32_t cx = 0, cy = 0;        // map point at the anchor
    double metresPerPixel = 5.0;
    uint16_t rotation = 0;         // compass bearing shown upwards
    uint8_t mode = 1;              // 1 north-up, 2 heading-up, 3 3D
    double pitch = 0;              // radians from straight down (3D)
    int width = 0, height = 0;     // drawing surface
    int anchorX = 0, anchorY = 0;  // screen point of (cx, cy)
};

// Projection between map units and screen pixels for one camera.
class Projection {
public:
    explicit Projection(const Camera& c);
    // Screen position of a map point; false behind the camera (3D).
    bool ToScreen(int32_t x, int32_t y, double* sx, double* sy) const;
    // Map point under a screen position; false above the horizon (3D).
    bool ToMap(double sx, double sy, int32_t* x, int32_t* y) const;
    // Bounding box of the ground that the screen shows.
    void VisibleRect(int32_t* minX, int32_t* minY, int32_t* maxX, int32_t* maxY) const;
    // The map rectangle under the screen rectangle (on the ground, below the horizon in 3D);
    // false when none of it is.
    bool RowsRect(double left, double top, double right, double bottom, MapDataRect* out) const;
    // 2D cameras (no perspective): ToScreen is the affine map below, for many points at once.
    bool Flat() const { return c_.mode != 3 || c_.pitch <= 0; }
    void ToScreenFlat(int32_t x, int32_t y, double* sx, double* sy) const {
        const double dx = (double)x - c_.cx, dy = (double)y - c_.cy;
        *sx = c_.anchorX + dx * ax_ + dy * bx_;
        *sy = c_.anchorY + dx * ay_ + dy * by_;
    }
    void FlatCoefficients(double* ax, double* bx, double* ay, double* by) const {
        *ax = ax_, *bx = bx_, *ay = ay_, *by = by_;
    }
    const Camera& camera() const { return c_; }
    double unitsPerMetreX() const { return 1.0 / mx_; }
    double unitsPerMetreY() const { return 1.0 / my_; }

private:
    Camera c_;
    double mx_, my_;   // metres per map unit
    double cosR_, sinR_, cosP_, sinP_, depth_;
    double ax_, bx_, ay_, by_;   // screen pixels per map unit of the flat map
};

// One road of the course at a junction as its prepared picture keeps it, in driving direction.
struct JunctionRoad {
    int32_t startX = 0, startY = 0, endX = 0, endY = 0;   // map units
    uint16_t heading = 0;     // degrees clockwise from north where the course leaves the road
    uint16_t roadClass = 0;
};

// A stored track as the map shows it: its positions, oldest first, in its own colour.
struct TrackLine {
    uint32_t argb = 0;   // as the track record keeps it
    MapDataRect box{};
    std::vector<IS_ViewPoint> points;
};
typedef std::shared_ptr<const std::vector<TrackLine>> TrackLines;

// The tracks of the engine database whose display is on, read again only after the user data
// changed (IS_View.cpp).
TrackLines CurrentTracks(uint32_t* serial);

// A frame's worth of settings besides the camera.
struct Scene {
    Camera camera;
    uint8_t night = 0;          // palette day/night code 3
    uint8_t scheme = 0;
    uint32_t hide = 0;          // display property 1
    uint32_t roadBits = 0x1F;   // display property 128
    uint32_t poiMask[VIEW_POI_MASK_WORDS] = {};
    std::vector<uint16_t> poiCategories;   // categories of the mask, level 2
    std::vector<int32_t> courses;
    std::vector<MapMarkItem> marks;
    std::vector<IS_ViewIcon> icons;
    TrackLines tracks;             // none when the history option hides them
    bool vehicleKnown = false;
    int32_t vehicleX = 0, vehicleY = 0;
    uint16_t vehicleHeading = 0;   // compass, 16 bits
    bool highlight = false;
    int32_t highlightX = 0, highlightY = 0;
    bool areaRect = false;
    int32_t area[4] = {};
    bool junction = false;         // draw the junction picture instead of the map
    uint32_t junctionDistance = 0;
    uint32_t junctionPoint = 0, junctionSequence = 0;   // the point the picture is drawn for
    // Its prepared picture, when the engine holds one: where it centres (0, 0 for none given),
    // the course's roads behind the junction (nearest first) and ahead of it (in driving order).
    bool junctionPrepared = false;
    int32_t junctionX = 0, junctionY = 0;
    std::vector<JunctionRoad> junctionBehind, junctionAhead;
};

struct FrameResult {
    uint32_t segments = 0;   // road segments that reached the screen
};

// What one view keeps between its frames: the frame buffer, the scratch of the link query and
// the projected shapes, the rasterised labels. Used by the view's thread only.
class RenderCache {
public:
    RenderCache();
    ~RenderCache();
    RenderCache(const RenderCache&) = delete;
    RenderCache& operator=(const RenderCache&) = delete;
    struct State;
    State& state() { return *state_; }

private:
    State* state_;
};

// Part of the junction picture in screen pixels: a line of the given width or a filled polygon,
// as x, y pairs.
struct JunctionStroke {
    enum Paint : uint8_t { kCasing, kRoad, kCourse };
    Paint paint = kRoad;
    uint8_t roadClass = 0;   // of a road and its casing
    bool filled = false;
    double width = 0;
    std::vector<double> points;
};

// The junction picture of the scene's point drawn from the map around it, in painting order
// (ViewJunction.cpp); false when there is nothing to draw it from: no prepared picture, no
// roads in it, or no map data.
bool LayoutJunction(const Scene& scene, int width, int height, std::vector<JunctionStroke>* out);

// Draws a scene into the surface (RGB565).
FrameResult Render(GFX_Surface* surface, const Scene& scene, RenderCache* cache);
void SetFrameBands(int bands);   // 1 to 4 bands of rows per frame (tests); 4 by default

}  // namespace isview
