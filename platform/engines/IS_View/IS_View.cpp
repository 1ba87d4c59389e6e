// Map-view engine: views, their threads, animations, status bits and queries.
#include "platform/engines/IS_View.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>

#include "platform/edbs/EDBS.h"
#include "platform/engines/IS_View/ViewEngine.h"
#include "platform/engines/MM.h"
#include "platform/engines/MapData.h"
#include "platform/gfx/GFX.h"
#include "platform/vkl/VKL.h"
#include "platform/vkl/VKL_SpinWait.h"

using namespace isview;

namespace {

constexpr double kPi = 3.14159265358979323846;
// A map direction of north shown up (IS_View.h).
constexpr uint16_t kNorthUp = 16384;
// A scale change is spread over three frames: the first two take the geometric mean of the shown
// and the target value, the third lands exactly on the target. From 5 to 20 metres per pixel the
// frames show 10, 14.1 and 20.
constexpr int kZoomFrames = 3;
constexpr auto kFrameTime = std::chrono::milliseconds(33);
// How long the thread of a following view sleeps when nothing else wakes it, before it reads the
// matched position again: about ten looks a second.
constexpr auto kFollowTime = std::chrono::milliseconds(100);

// Animate moves the centre for kScroll and kRoute. kDrag moves nothing by itself: the drag
// requests shift the centre, and the value makes the view count as moving between them.
enum Motion { kNone, kScroll, kDrag, kRoute };

// State of one view. The lock m guards it, but the view's thread lets m go while it draws and then
// works on a copied Scene, the surface pointer and its own cache. Whoever changes a field under m
// must also raise pokes and notify cv, as WithView does, or the thread may sleep through the
// change.
struct View {
    std::mutex m;
    std::condition_variable cv;
    // Counts the changes made to the view for its thread (under m): before it sleeps on cv the
    // thread spins on it a moment, as the platform's waits do.
    std::atomic<uint64_t> pokes{0};
    std::thread thread;
    bool quit = false;
    // Not null means attached, and the thread runs just as long. Render uses the surface without
    // the lock, so it is cleared only after the thread has been joined.
    GFX_Surface* surface = nullptr;
    bool paused = false;
    IS_View_NotifyCallback callback = nullptr;
    uint32_t message = 0;

    // Map point shown at the camera's anchor, which need not be the middle of the surface (see
    // CameraOf).
    int32_t cx = 0, cy = 0;
    uint32_t scaleValue = 50000;
    double shownMpp = 5.0;   // what the last frame used (zoom animation)
    // Steps left until shownMpp reaches the target scale; above 0 the view counts as moving, which
    // keeps its thread awake without dirty.
    int zoomFramesLeft = 0;
    uint8_t mode = 1;
    // Compass bearing that points up. It is kept in mode 1 too, where CameraOf and the queries put
    // 0 in its place.
    uint16_t rotation = 0;
    // Radians from looking straight down, 0 to 60 degrees; used in mode 3 only.
    double pitch = 0;
    ViewPosition pos{};
    uint8_t palette[3] = {0, 1, 1};
    uint32_t hide = 0, roadBits = 0x1F;
    uint32_t poiMask[VIEW_POI_MASK_WORDS] = {};
    std::vector<int32_t> courses;
    std::vector<MapMarkItem> marks;
    std::vector<IS_ViewIcon> icons;
    bool highlight = false;
    int32_t hx = 0, hy = 0;
    uint16_t highlightId = 0;
    bool junction = false;
    uint32_t junctionDistance = 0;
    // Together the key of the prepared picture; TakeJunctionPicture looks it up anew for each
    // frame.
    uint32_t junctionPoint = 0, junctionSequence = 0;

    bool following = false;
    // Set with the first position read and kept when a later reading fails, so the vehicle stays
    // drawn at its last known place.
    bool vehicleKnown = false;
    int32_t vx = 0, vy = 0;
    uint16_t vheading = 0;
    // The road the followed vehicle is on, and the crossing it is at or coming to.
    bool roadKnown = false;
    // True from the moment a crossing came within reach until the vehicle is clear of it; it keeps
    // the crossing bits from being raised again at each position.
    bool nearCrossing = false;
    uint32_t crossingNode = 0;

    Motion motion = kNone;
    double scrollDx = 0, scrollDy = 0;   // pixels per second, screen axes
    int32_t dragX = 0, dragY = 0;        // map point held under the finger
    std::vector<IS_ViewPoint> route;
    // The last route point reached; the run heads for the point after it.
    size_t routeIndex = 0;
    double routeSpeed = 0;               // metres per second
    // Lies between ZoomAnimStart and ZoomAnimStop. It does not move the scale itself, but decides
    // whether a finished scale change and the stop raise status bits.
    bool zoomRunning = false;

    // A frame is wanted. The thread clears it before it copies the scene, so a change made during
    // the drawing asks for another frame.
    bool dirty = false;
    bool drawing = false;   // a frame is being drawn, the lock released
    uint8_t lastReason = 0;
    uint32_t bits = 0;
    // The moving state the program was last told; a frame after which the state differs calls the
    // callback even without new status bits.
    bool movingNotified = false;
    uint16_t kind = 0, direction = 0, itemId = 0, roadKind = 0;
    uint32_t frames = 0, segments = 0;
    uint32_t trackSerial = 0;   // of the tracks the last frame showed
    std::vector<IS_ViewPickItem> picks;
    RenderCache cache;   // the view thread's own
};

// State shared by the three views. Its lock m does not cover the inside of the views, each of
// which has its own.
struct Engine {
    std::mutex m;
    bool initialized = false, started = false;
    View views[IS_VIEW_COUNT];
    // The caller's own array, kept by address. It is copied in IS_View_SetParams, so it must live
    // until then.
    const uint32_t* registeredCodes = nullptr;
    // Code i belongs to bit i of a view's POI mask. The view threads read the list without the
    // engine's lock, so it has to be set before a view is attached.
    std::vector<uint32_t> poiCodes;
    int32_t scrollRange[4] = {};
    // Bounds of the road nodes; a minimum above the maximum, as here, means there are none.
    MapDataRect coverage{1, 1, 0, 0};
    std::atomic<uint32_t> sharedOption{0};
    bool areaRect = false;
    int32_t area[4] = {};
};

// Built on first use. The views hold their threads as members, and destroying a std::thread that
// was not joined ends the program, so the views must be detached before exit.
Engine& E() {
    static Engine engine;
    return engine;
}

// Display property 1: the stored tracks are not drawn (the history option is off).
constexpr uint32_t kHideTracks = 0x4000000;
constexpr uint32_t kTracks = 5;

// What the tracks were read as, and under which user-data serial.
struct TrackStore {
    std::mutex m;
    bool loaded = false;
    uint32_t serial = 0;
    // Replaced as a whole when the tracks are read again and never edited in place: a frame still
    // being drawn keeps the old list through its own pointer.
    TrackLines lines = std::make_shared<std::vector<TrackLine>>();
};

TrackStore& Tracks() {
    static TrackStore store;
    return store;
}

// The tracks of the engine database whose display flag is set; none without a store.
std::vector<TrackLine> ReadTracks() {
    std::vector<TrackLine> out;
    TrackRecord records[kTracks];
    if (EDBS_Track_ReadLatest(records, (int32_t)kTracks, 0) != EDBS_OK) return out;
    for (uint32_t i = 0; i < kTracks; ++i) {
        const TrackRecord& r = records[i];
        if (r.flag == 0 || r.value28 == 0) continue;   // an empty slot, or a track switched off
        uint32_t count = 0;
        // Asked without a buffer first, just for the number of points. A track with fewer than two
        // makes no line.
        if (EDBS_Track_GetPoints(i, nullptr, 0, &count) != EDBS_OK || count < 2) continue;
        std::vector<int32_t> xy((size_t)count * 2);
        uint32_t got = 0;
        if (EDBS_Track_GetPoints(i, xy.data(), count, &got) != EDBS_OK) continue;
        // The track may have changed since its points were counted, so the number read is held to
        // the room of the buffer and tested again.
        got = std::min(got, count);
        if (got < 2) continue;
        TrackLine line;
        line.argb = r.value32;
        // Starts inside out, so that the first point sets all four sides.
        line.box = MapDataRect{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
        line.points.reserve(got);
        for (uint32_t k = 0; k < got; ++k) {
            const IS_ViewPoint p{xy[2 * k], xy[2 * k + 1]};
            line.points.push_back(p);
            line.box.minX = std::min(line.box.minX, p.x), line.box.minY = std::min(line.box.minY, p.y);
            line.box.maxX = std::max(line.box.maxX, p.x), line.box.maxY = std::max(line.box.maxY, p.y);
        }
        out.push_back(std::move(line));
    }
    return out;
}

// Asks every shown view whose tracks are older than the user data for a new frame.
int32_t TracksChanged(void*) {
    // Read once, so that every view is compared with the same state of the user data.
    const uint32_t serial = EDBS_GetUserDataSerial();
    for (View& v : E().views) {
        {
            std::lock_guard<std::mutex> lk(v.m);
            // Needs no frame: nothing attached, a frame with this serial already drawn, or the
            // tracks hidden.
            if (!v.surface || v.trackSerial == serial || (v.hide & kHideTracks)) continue;
            v.dirty = true;
            v.pokes.fetch_add(1, std::memory_order_release);
        }
        v.cv.notify_all();
    }
    return 0;
}

// Views are numbered from 1: 1 to 3 give slots 0 to 2, while 0 or 4 give null.
View* ViewOf(uint32_t ev) { return ev >= 1 && ev <= IS_VIEW_COUNT ? &E().views[ev - 1] : nullptr; }

// Following the vehicle does not count as moving, though the centre changes with it.
bool Moving(const View& v) { return v.motion != kNone || v.zoomFramesLeft > 0; }

// The prepared picture of the scene's junction point into the scene (Junction pictures below).
void TakeJunctionPicture(Scene* scene);

// The camera of the frame as shown now; the view's lock must be held. It takes the animated scale,
// so queries that must fit the scale the program has set put TargetMpp in its place.
Camera CameraOf(const View& v) {
    Camera c;
    c.cx = v.cx, c.cy = v.cy;
    c.metresPerPixel = v.shownMpp;
    c.mode = v.mode;
    c.rotation = v.mode == 1 ? 0 : v.rotation;
    c.pitch = v.mode == 3 ? v.pitch : 0;
    int w = 0, h = 0;
    if (v.surface) GFX_GetSurfaceSize(v.surface, &w, &h, 0);
    c.width = w, c.height = h;
    // The map's centre is that of the view's part of its surface (one half of the screen
    // in the split layouts), else that of the whole surface.
    const ViewPosition& p = v.pos;
    // The position counts only when it is not empty and lies wholly on the surface. A stale one,
    // say 800 wide on a surface of 400, falls back to the whole surface.
    const bool part = p.screenW > 0 && p.screenH > 0 && p.screenX + p.screenW <= w && p.screenY + p.screenH <= h;
    const int partH = part ? p.screenH : h;
    c.anchorX = part ? p.screenX + p.screenW / 2 : w / 2;
    // areaY moves the anchor below the middle, but only while it is less than half the height. For
    // a part 480 high at the top, an areaY of 100 gives 340, and one of 300 is ignored and gives
    // 240.
    c.anchorY = (part ? p.screenY : 0) + partH / 2 + (p.areaY < partH / 2 ? p.areaY : 0);
    return c;
}

// Centimetres per 100 pixels into metres per pixel: 50000 is 500 m on the bar, so 5 m per pixel.
double TargetMpp(const View& v) { return v.scaleValue / (100.0 * IS_VIEW_SCALE_BAR_PIXELS); }

// The vehicle as map matching gives it: the matched or simulated position and its heading
// (the receiver's own heading is noise while standing, and nothing while simulating).
void ReadVehicle(int32_t* x, int32_t* y, uint16_t* heading, bool* known) {
    MM_RoadInfo road{};
    *known = MM_GetCurrentPosition(x, y) == 0;
    // Whole degrees into 16 bits: 90 becomes 16384, and the remainder turns 360 into 0. Without a
    // matched road the heading keeps what the caller put there.
    if (*known && MM_GetCurrentRoad(&road) == 0) *heading = (uint16_t)((road.heading % 360) * 65536 / 360);
}

// Copied byte by byte because the request blocks are untyped and an offset need not be aligned for
// a 32-bit read.
uint32_t U32(const void* data, size_t offset) {
    uint32_t v;
    std::memcpy(&v, static_cast<const uint8_t*>(data) + offset, 4);
    return v;
}
uint16_t U16(const void* data, size_t offset) {
    uint16_t v;
    std::memcpy(&v, static_cast<const uint8_t*>(data) + offset, 2);
    return v;
}

// Where the vehicle is on the road network, from the map data (no lock of the view held).
struct RoadAhead {
    bool onRoad = false;
    uint8_t roadClass = 0;
    uint32_t node = 0;       // the node the vehicle drives to
    double distance = 0;     // metres along the link to it
    bool crossing = false;   // three or more links meet there
};

constexpr double kOnRoadMetres = 30;      // a position farther from every road is off the network
// On coming near a crossing, this distance chooses between "at" (up to it) and "ahead" (beyond
// it).
constexpr double kAtCrossingMetres = 30;
constexpr double kClearMetres = 50;       // past a crossing: back on the road beyond this

// Metres before a crossing at which it is reported, by road class: 1000 for class 0 down to 100
// for class 4. Higher classes are read as 4.
double CrossingReach(uint8_t roadClass) {
    static const double kReach[5] = {1000, 600, 300, 200, 100};
    return kReach[std::min<uint8_t>(roadClass, 4)];
}

// Counts different links, not edges: a two-way link shows up both leaving and entering the node. A
// two-way road that merely runs through a node has two links there and is no crossing. Counting
// stops at three.
bool IsCrossing(const MapDataGraph* g, uint32_t node) {
    uint32_t seen[3];
    int n = 0;
    auto note = [&](uint32_t link) {
        for (int i = 0; i < n; ++i)
            if (seen[i] == link) return;
        if (n < 3) seen[n++] = link;
    };
    uint32_t first, last;
    g->OutRange(node, &first, &last);
    for (uint32_t e = first; e < last && n < 3; ++e) note(g->OutEdge(e).link);
    g->InRange(node, &first, &last);
    for (uint32_t e = first; e < last && n < 3; ++e) note(g->InEdge(e).link);
    return n >= 3;
}

// Snaps the position to the nearest road and works out which end of the link the vehicle drives
// to. Whenever something is missing the result keeps onRoad false, and TrackRoad then changes
// nothing. It reads map data, so it is called without the view's lock.
RoadAhead RoadAt(int32_t x, int32_t y, uint16_t heading) {
    RoadAhead r;
    const MapDataGraph* g = MapData_GetGraph();
    MapDataSnap snap{};
    if (!g || MapData_SnapToRoad(x, y, &snap) != 0 || snap.link >= g->linkCount || snap.distance > kOnRoadMetres)
        return r;
    const MapDataLink& l = g->Link(snap.link);
    if (l.shapeCount < 2) return r;
    const MapDataPoint* p = g->shapePoints + l.shapeFirst;
    // Segment i runs from shape point i to i + 1, so the last valid one is the count less 2; the
    // clamp keeps seg + 1 inside the link's points.
    const uint32_t seg = std::min<uint32_t>(snap.segment, l.shapeCount - 2u);
    const double lat = p[seg].y / (double)MAPDATA_UNITS_PER_DEGREE * kPi / 180.0;
    // A degree of longitude shrinks with the cosine of the latitude; without this the bearing of
    // slanting roads would be wrong away from the equator.
    const double east = (double)(p[seg + 1].x - p[seg].x) * std::cos(lat), north = (double)(p[seg + 1].y - p[seg].y);
    // Compass bearing of the shape segment from the link's from node on, against the heading.
    const uint16_t bearing = (uint16_t)std::lround(std::atan2(east, north) / (2 * kPi) * 65536.0);
    // The difference is wrapped into a signed 16-bit value, so headings either side of north
    // compare rightly: 350 and 10 degrees differ by 20. Up to 90 degrees (16384) counts as driving
    // from the from node to the to node.
    const bool forward = std::abs((int16_t)(uint16_t)(heading - bearing)) <= 16384;
    r.onRoad = true;
    r.roadClass = l.roadClass;
    r.node = forward ? l.toNode : l.fromNode;
    // The snap offset counts from the from node. On a link of 400 m with an offset of 150, 250 m
    // remain when driving forward and 150 when driving back.
    r.distance = forward ? std::max(0.0, (double)l.length - snap.offset) : snap.offset;
    r.crossing = r.node < g->nodeCount && IsCrossing(g, r.node);
    return r;
}

// Status bits of the road kind and the crossings while following; the view's lock is held.
void TrackRoad(View& v, const RoadAhead& r) {
    // Off the network the last road and crossing stay as they are, so a short gap in the matching
    // raises no bits.
    if (!r.onRoad) return;
    const uint32_t before = v.bits;
    // After a redraw with reason 1 roadKnown is false, so the first road found is reported even
    // when its class is the one before.
    if (!v.roadKnown || r.roadClass != v.roadKind) {
        v.roadKnown = true;
        v.roadKind = r.roadClass;
        v.bits |= IS_VIEW_ST_ROAD_KIND;
    }
    const bool near = r.crossing && r.distance <= CrossingReach(r.roadClass);
    // One bit is raised on coming near and one on leaving. On a class 4 road a crossing 90 m ahead
    // raises CROSSING_AHEAD, 20 m before it nothing more comes, and BACK_ON_ROAD follows once it
    // lies more than 50 m away and no other crossing is in reach.
    if (!v.nearCrossing) {
        if (near) {
            v.bits |= r.distance <= kAtCrossingMetres ? IS_VIEW_ST_AT_CROSSING : IS_VIEW_ST_CROSSING_AHEAD;
            v.nearCrossing = true;
            v.crossingNode = r.node;
        }
    } else if (near) {
        v.crossingNode = r.node;   // the next crossing follows right after: still at one
    } else {
        const MapDataGraph* g = MapData_GetGraph();
        const bool known = g && v.crossingNode < g->nodeCount;
        // A crossing node that is not in the graph cannot be measured; the vehicle's own place
        // only fills the variable, and the test below then ends the crossing at once.
        const MapDataPoint c = known ? g->Node(v.crossingNode) : MapDataPoint{v.vx, v.vy};
        if (!known || MapData_Distance(v.vx, v.vy, c.x, c.y) > kClearMetres) {
            v.nearCrossing = false;
            v.bits |= IS_VIEW_ST_BACK_ON_ROAD;
        }
    }
    // Bits reach the callback only after a frame, so a new one asks for a frame.
    if (v.bits != before) v.dirty = true;
}

// Joins the shapes of up to five sections of the first displayed course that has any points and
// starts the run along them. The view's lock is held throughout. Fewer than two points leave the
// view standing.
void StartRoute(View& v, double speed) {
    v.route.clear();
    for (int32_t id : v.courses) {
        for (int32_t s = 0; s < 5; ++s) {
            EDBS_ResultPair pair{};
            EDBS_ResultHeader h = 0;
            if (EDBS_GetSectionShape(id, s, &pair) != 0 || EDBS_Result_GetHeader(&pair, 0, &h) != 0 || !h) continue;
            for (uint16_t i = 0, n = EDBS_Shape_GetCount(h); i < n; ++i) {
                ShapeRecord r{};
                if (EDBS_Shape_GetRecord(h, i, &r) == 0) v.route.push_back({r.x, r.y});
            }
            // Each result opened above is closed here, also when its shape held no points.
            EDBS_Result_Close(&pair, h);
        }
        if (!v.route.empty()) break;
    }
    v.routeIndex = 0;
    v.routeSpeed = speed;
    v.motion = v.route.size() >= 2 ? kRoute : kNone;
}

// One animation step of dt seconds; the view's lock is held.
void Animate(View& v, double dt) {
    // Projection before the step: the scroll below is measured on the screen as it was last set.
    const Projection proj(CameraOf(v));
    if (v.motion == kScroll) {
        // The map point that lies the scrolled distance from the anchor becomes the new centre, so
        // the scroll follows the screen axes however the map is turned or tilted. Where the screen
        // point meets no map, the centre stays.
        double sx = proj.camera().anchorX + v.scrollDx * dt, sy = proj.camera().anchorY + v.scrollDy * dt;
        int32_t x, y;
        if (proj.ToMap(sx, sy, &x, &y)) v.cx = x, v.cy = y;
        v.dirty = true;
    } else if (v.motion == kRoute) {
        double left = v.routeSpeed * dt;
        // One step may pass several points. With 30 m to go, the next point 10 m off and the one
        // after 40 m further, it takes the first and stops halfway to the second.
        while (left > 0 && v.routeIndex + 1 < v.route.size()) {
            const IS_ViewPoint& b = v.route[v.routeIndex + 1];
            double d = MapData_Distance(v.cx, v.cy, b.x, b.y);
            // Repeated points have distance 0 and are taken here, so the division below never gets
            // a zero.
            if (d <= left) {
                v.cx = b.x, v.cy = b.y, left -= d, ++v.routeIndex;
            } else {
                const double t = left / d;
                v.cx += (int32_t)((b.x - v.cx) * t), v.cy += (int32_t)((b.y - v.cy) * t);
                left = 0;
            }
        }
        if (v.routeIndex + 1 >= v.route.size()) {
            // The end of the course: stopped at its last route point.
            v.motion = kNone;
            v.bits |= IS_VIEW_ST_ROUTE_POINT;
            v.itemId = 0x40;
        }
        v.dirty = true;
    }
    if (v.zoomFramesLeft > 0) {
        const double target = TargetMpp(v);
        // The last step sets the target itself, since the mean only comes closer to it.
        v.shownMpp = --v.zoomFramesLeft == 0 ? target : std::sqrt(v.shownMpp * target);
        if (v.zoomFramesLeft == 0 && v.zoomRunning) v.bits |= IS_VIEW_ST_SCALE_STEP;
        v.dirty = true;
    }
}

// With v.m held by lk: lets it go and spins a moment for a change to the view before the
// caller sleeps on v.cv (which finds the change at once if there was one).
void SpinOn(View& v, std::unique_lock<std::mutex>& lk) {
    // Read while the lock is still held: a change made after the unlock then shows as another
    // value and cannot be missed.
    const uint64_t seen = v.pokes.load(std::memory_order_acquire);
    lk.unlock();
    vkl::SpinUntil([&] { return v.pokes.load(std::memory_order_acquire) != seen; });
    lk.lock();
}

// Life of a view's thread: wait for work, follow the vehicle, take one animation step, copy the
// view into a Scene under the lock, draw it without the lock, then record the frame and call the
// callback. It returns only when quit is seen, so a frame already begun is finished first.
void ThreadMain(View* vp) {
    View& v = *vp;
    auto last = std::chrono::steady_clock::now();
    for (;;) {
        std::unique_lock<std::mutex> lk(v.m);
        // A paused view wakes only to quit. Its dirty flag and motion are left as they are and go
        // on after the pause.
        auto ready = [&] { return v.quit || (!v.paused && (v.dirty || Moving(v))); };
        if (!ready()) SpinOn(v, lk);
        // A following view must look for a new position even when nobody changes it, so its sleep
        // has a time limit; a still view sleeps until it is notified.
        if (v.following && !v.paused) v.cv.wait_for(lk, Moving(v) ? kFrameTime : kFollowTime, ready);
        else if (Moving(v) && !v.paused) v.cv.wait_for(lk, kFrameTime, ready);
        else v.cv.wait(lk, ready);
        if (v.quit) return;
        auto now = std::chrono::steady_clock::now();
        // Motion goes by the time really passed, so its speed does not depend on how long a frame
        // takes. The limit of 0.2 s keeps the first step after a long sleep small: at 800 pixels a
        // second it is at most 160 pixels.
        double dt = std::min(0.2, std::chrono::duration<double>(now - last).count());
        last = now;
        // The lock was free during the wait, so the view can have been paused before a timed wait
        // ran out.
        if (v.paused) continue;
        if (v.following) {
            // The engine follows the matched position by itself.
            const bool fresh = !v.roadKnown || !v.vehicleKnown;
            const int32_t lastX = v.vx, lastY = v.vy;
            const uint16_t lastHeading = v.vheading;
            // Map matching and the road search are called without the lock, so that requests to
            // the view need not wait for them.
            lk.unlock();
            int32_t x = 0, y = 0;
            uint16_t heading = 0;
            bool known = false;
            ReadVehicle(&x, &y, &heading, &known);
            // The road is searched only for a new position or heading, or when none has been
            // reported yet; a standing vehicle costs no search.
            const bool moved = known && (fresh || x != lastX || y != lastY || heading != lastHeading);
            const RoadAhead road = moved ? RoadAt(x, y, heading) : RoadAhead{};
            lk.lock();
            // The view can have been told to stop while the lock was free.
            if (v.quit) return;
            // following is tested again because a request may have ended it meanwhile; the
            // position just read must not then pull the centre back to the vehicle. Comparing with
            // the centre also brings back a map that was moved away.
            if (v.following && known && (x != v.cx || y != v.cy || heading != v.vheading || !v.vehicleKnown)) {
                v.vehicleKnown = true, v.vx = x, v.vy = y, v.vheading = heading;
                v.cx = x, v.cy = y;
                if (v.mode != 1 && v.rotation != heading) {
                    v.rotation = heading;
                    v.direction = heading;
                    v.bits |= IS_VIEW_ST_ROTATED;
                }
                v.dirty = true;
            }
            if (v.following && moved) TrackRoad(v, road);
        }
        Animate(v, dt);
        if (!v.dirty) continue;
        // Cleared before the copy, not after the drawing, or a request that comes during the
        // drawing would be lost.
        v.dirty = false;
        if (v.zoomFramesLeft == 0) v.shownMpp = TargetMpp(v);
        // A full copy of what the frame needs, so that requests may change the view while it is
        // drawn.
        Scene scene;
        scene.camera = CameraOf(v);
        // Both low bits of the second palette byte set mean night; the next two bits are the
        // scheme. The value 7 gives night with scheme 1.
        scene.night = (v.palette[1] & 3) == 3;
        scene.scheme = (v.palette[1] >> 2) & 3;
        scene.hide = v.hide;
        scene.roadBits = v.roadBits;
        std::memcpy(scene.poiMask, v.poiMask, sizeof scene.poiMask);
        const std::vector<uint32_t>& codes = E().poiCodes;
        // Each set mask bit picks the code at the same index. The category is the code's upper
        // half with its low five bits cleared: 0x01230000 gives 0x0120.
        for (size_t i = 0; i < codes.size() && i < VIEW_POI_MASK_BITS; ++i)
            if (v.poiMask[i / 32] & (1u << (i % 32))) scene.poiCategories.push_back((uint16_t)((codes[i] >> 16) & 0xFFE0));
        scene.courses = v.courses;
        scene.marks = v.marks;
        scene.icons = v.icons;
        const bool tracks = !(v.hide & kHideTracks);
        scene.vehicleKnown = v.vehicleKnown;
        scene.vehicleX = v.vx, scene.vehicleY = v.vy, scene.vehicleHeading = v.vheading;
        scene.highlight = v.highlight, scene.highlightX = v.hx, scene.highlightY = v.hy;
        {
            // The engine's lock is taken inside the view's here. Code that holds the engine's lock
            // must therefore not take a view's lock while that view's thread runs.
            std::lock_guard<std::mutex> g(E().m);
            scene.areaRect = E().areaRect && vp == &E().views[0];
            std::memcpy(scene.area, E().area, sizeof scene.area);
        }
        scene.junction = v.junction;
        scene.junctionDistance = v.junctionDistance;
        scene.junctionPoint = v.junctionPoint, scene.junctionSequence = v.junctionSequence;
        GFX_Surface* surface = v.surface;
        // dirty is already false by now, so the waits for an idle view need this flag to see that
        // a frame is still on its way.
        v.drawing = true;
        lk.unlock();
        // With the tracks hidden the current serial is noted all the same, so trackSerial tells up
        // to which change the view is settled.
        uint32_t trackSerial = 0;
        if (tracks) scene.tracks = CurrentTracks(&trackSerial);
        else trackSerial = EDBS_GetUserDataSerial();
        if (scene.junction) TakeJunctionPicture(&scene);
        FrameResult r = Render(surface, scene, &v.cache);
        lk.lock();
        v.drawing = false;
        v.trackSerial = trackSerial;
        ++v.frames;
        v.segments = r.segments;
        v.kind = v.lastReason;
        // Taken after the drawing, so the end of a motion is noticed with the frame that ended it.
        const bool moving = Moving(v);
        // A junction picture's frame is reported too: its drawn counter tells that it is on screen.
        const bool notify = v.bits != 0 || moving != v.movingNotified || scene.junction;
        v.movingNotified = moving;
        // Copied under the lock and called without it, so the callback may call back into the
        // engine, for example IS_View_GetStatus. It runs on the view's own thread and so must not
        // detach this view: the thread would wait for itself.
        IS_View_NotifyCallback cb = v.callback;
        const uint32_t message = v.message;
        lk.unlock();
        v.cv.notify_all();   // a waiter for the frame finds the lock free
        if (notify && cb) cb(message);   // no lock held
    }
}

// The caller must not hold the view's lock, which the thread needs to see quit and to finish its
// frame.
void StopThread(View& v) {
    {
        std::lock_guard<std::mutex> lk(v.m);
        v.quit = true;
        v.pokes.fetch_add(1, std::memory_order_release);
    }
    v.cv.notify_all();
    if (v.thread.joinable()) v.thread.join();
}

// Runs fn on the view under its lock and wakes its thread; -1 for no view or one not attached.
template <typename F>
int WithView(uint32_t ev, bool needSurface, F fn) {
    View* v = ViewOf(ev);
    if (!v) return -1;
    int rc;
    {
        std::lock_guard<std::mutex> lk(v->m);
        if (needSurface && !v->surface) return -1;
        // fn runs with the view's lock held, and that lock cannot be taken twice: fn must not call
        // WithView for the same view or anything that does.
        rc = fn(*v);
        // Raised for queries and refused calls too. The thread then merely tests its condition
        // again, and draws only if dirty or a motion asks for it.
        v->pokes.fetch_add(1, std::memory_order_release);
    }
    v->cv.notify_all();
    return rc;
}

int16_t Trig(double v) { return (int16_t)std::lround(v * 8192); }

}  // namespace

namespace isview {

TrackLines CurrentTracks(uint32_t* serial) {
    TrackStore& t = Tracks();
    // The serial first: a change while the tracks are read makes the next frame read again.
    const uint32_t now = EDBS_GetUserDataSerial();
    // Held during the read as well: when two view threads find the tracks outdated, the second
    // waits and takes the list the first has read.
    std::lock_guard<std::mutex> lk(t.m);
    if (!t.loaded || t.serial != now) {
        t.lines = std::make_shared<const std::vector<TrackLine>>(ReadTracks());
        t.serial = now;
        t.loaded = true;
    }
    // The serial the returned list was read under, which the view stores to tell later whether its
    // frame is outdated.
    if (serial) *serial = t.serial;
    return t.lines;
}

}  // namespace isview

// ---- Lifecycle ------------------------------------------------------------------------------------

uint32_t IS_View_RegisterCodeList(const uint32_t* codes) {
    // Only one list is kept: a new one replaces the last, and its handle is 1, or 0 for null. The
    // array is not copied here.
    std::lock_guard<std::mutex> g(E().m);
    E().registeredCodes = codes;
    return codes ? 1 : 0;
}

int IS_View_SetParams(const ViewParamBlock* block) {
    if (!block) return -1;
    std::lock_guard<std::mutex> g(E().m);
    E().poiCodes.clear();
    // Any other handle leaves the list empty, so no POI category is chosen by the masks. At most
    // 512 codes are taken.
    if (block->poiCodeList == 1 && E().registeredCodes)
        E().poiCodes.assign(E().registeredCodes, E().registeredCodes + std::min<uint32_t>(block->poiCodeCount, 512));
    return 0;
}

int IS_View_Initialize(uint32_t /*mode*/, const int32_t* scrollRange4) {
    Engine& e = E();
    std::lock_guard<std::mutex> g(e.m);
    // A second call changes nothing and succeeds, without opening the map data again.
    if (e.initialized) return 0;
    if (scrollRange4) std::memcpy(e.scrollRange, scrollRange4, sizeof e.scrollRange);
    // Missing map data is no failure: the engine starts with empty coverage, and IS_View_HasData
    // then answers 0 everywhere.
    if (MapData_Open(nullptr) != 0) VKL_Fenrik_DebugPrintf("[IS_View] no map data\n");
    e.coverage = MapDataRect{1, 1, 0, 0};
    MapDataRect nodes;
    if (MapData_GetNodeBounds(&nodes) == 0) e.coverage = nodes;
    for (View& v : e.views) {
        v.cx = (e.coverage.minX + e.coverage.maxX) / 2;
        v.cy = (e.coverage.minY + e.coverage.maxY) / 2;
    }
    e.initialized = true;
    return 0;
}

int IS_View_Start(void) {
    {
        std::lock_guard<std::mutex> g(E().m);
        if (!E().initialized) return -1;
        E().started = true;
    }
    // A track switched on or off, or recorded further, shows without a request.
    EDBS_RegisterChangeCallback(TracksChanged, nullptr);
    return 0;
}

int IS_View_Stop(void) {
    // First of all, so that changes to the tracks no longer ask for frames from views that are
    // being detached.
    EDBS_UnregisterChangeCallback(TracksChanged, nullptr);
    // Done before the engine's lock is taken: a view's thread takes that lock while it copies its
    // scene, and joining it with the lock held would never end. Views that are not attached
    // refuse, which is ignored here.
    for (uint32_t ev = 1; ev <= IS_VIEW_COUNT; ++ev) IS_View_DetachView(ev);
    std::lock_guard<std::mutex> g(E().m);
    if (!E().initialized) return -1;
    E().started = false;
    return 0;
}

int IS_View_Uninitialize(void) {
    Engine& e = E();
    EDBS_UnregisterChangeCallback(TracksChanged, nullptr);
    for (uint32_t ev = 1; ev <= IS_VIEW_COUNT; ++ev) IS_View_DetachView(ev);
    std::lock_guard<std::mutex> g(e.m);
    if (!e.initialized) return -1;
    // Comes after the detaching, because the view threads read the map data while they draw and
    // follow.
    MapData_Close();
    e.initialized = e.started = false;
    for (View& v : e.views) {
        // The thread is gone by now. Scale, mode, palette and masks are kept for the next start;
        // what belongs to the running program is cleared.
        std::lock_guard<std::mutex> lk(v.m);
        v.callback = nullptr;
        v.courses.clear(), v.marks.clear(), v.icons.clear();
        v.bits = 0, v.frames = 0;
        v.following = v.vehicleKnown = v.highlight = v.junction = false;
        v.motion = kNone, v.zoomFramesLeft = 0, v.zoomRunning = false;
    }
    return 0;
}

int IS_View_RegisterNotify(uint32_t ev, uint32_t message, IS_View_NotifyCallback callback) {
    return WithView(ev, false, [&](View& v) {
        // Possible before a surface is attached. Each view has one callback, so a new one replaces
        // the old.
        v.callback = callback, v.message = message;
        return 0;
    });
}

int IS_View_UnregisterNotify(uint32_t ev, uint32_t message, IS_View_NotifyCallback callback) {
    return WithView(ev, false, [&](View& v) {
        // Both must be those registered last, so an old owner cannot remove the callback of its
        // successor.
        if (v.callback != callback || v.message != message) return -1;
        v.callback = nullptr;
        return 0;
    });
}

// ---- Views ------------------------------------------------------------------------------------

int IS_View_AttachSurface(uint32_t ev, GFX_Surface* surface) {
    View* v = ViewOf(ev);
    int w = 0, h = 0;
    if (!v || !surface || GFX_GetSurfaceSize(surface, &w, &h, 0) != 0 || w <= 0 || h <= 0) return -1;
    {
        std::lock_guard<std::mutex> g(E().m);
        if (!E().initialized) return -1;
    }
    std::lock_guard<std::mutex> lk(v->m);
    if (v->surface) return -1;
    v->surface = surface;
    // Starts with nothing to draw: the first frame comes with a redraw request or another change
    // that asks for one.
    v->quit = false, v->paused = false, v->dirty = false;
    v->motion = kNone, v->zoomFramesLeft = 0, v->movingNotified = false;
    // Until a position is set the view takes the whole surface.
    v->pos = ViewPosition{0, 0, (uint16_t)w, (uint16_t)h, 0, 0, (uint16_t)w, (uint16_t)h};
    v->shownMpp = TargetMpp(*v);
    // The new thread first waits for the lock held here, so it sees the view completely set up.
    v->thread = std::thread(ThreadMain, v);
    return 0;
}

int IS_View_DetachView(uint32_t ev) {
    View* v = ViewOf(ev);
    if (!v) return -1;
    {
        std::lock_guard<std::mutex> lk(v->m);
        if (!v->surface) return -1;
    }
    // Called with the lock free, since the thread needs it to come to its end.
    StopThread(*v);
    std::lock_guard<std::mutex> lk(v->m);
    // The thread has been joined, so nothing draws into the surface any more and the caller may
    // dispose of it.
    v->surface = nullptr;
    v->following = false, v->motion = kNone, v->zoomFramesLeft = 0;
    v->bits = 0;
    return 0;
}

int IS_View_Pause(uint32_t ev) {
    return WithView(ev, true, [](View& v) {
        v.paused = true;
        return 0;
    });
}

int IS_View_Resume(uint32_t ev) {
    return WithView(ev, true, [](View& v) {
        v.paused = false;
        // Changes made during the pause were not drawn, so one frame is drawn in any case.
        v.dirty = true;
        return 0;
    });
}

int IS_View_GetStatus(uint32_t ev, ViewStatus* status) {
    if (!status) return -1;
    return WithView(ev, true, [&](View& v) {
        std::memset(status, 0, sizeof *status);
        status->kind = v.kind;
        status->bits = v.bits | (Moving(v) ? (uint32_t)IS_VIEW_ST_MOVING : 0u);
        // The reader now knows whether the view moves: a frame that changes it is told
        // again, also when the reader came with the notice of an older frame.
        v.movingNotified = Moving(v);
        status->direction = v.direction;
        status->itemId = v.itemId;
        status->drawnCounter = v.frames;
        status->guideCounter = v.frames;
        status->roadKind = v.roadKind;
        // Cleared under the same lock under which they were copied: a bit raised later waits for
        // the next call, and none is lost in between.
        v.bits = 0;
        return 0;
    });
}

// Turns a reason into changes of the view's state and asks for a frame; the thread does the rest.
// Words are read from the data block at the offsets the reason uses, so the block must be that
// long. Reasons not named below just draw again.
int IS_View_Redraw(uint32_t ev, uint8_t reason, const void* data, uint32_t /*flag*/) {
    // Road along a course and the vehicle are read before the view's lock is taken.
    int32_t vx = 0, vy = 0;
    uint16_t heading = 0;
    bool known = false;
    if (reason == 1) ReadVehicle(&vx, &vy, &heading, &known);
    return WithView(ev, true, [&](View& v) {
        v.lastReason = reason;
        v.dirty = true;
        switch (reason) {
            case 1:
                // The centre is set here at once if the position is known; otherwise the thread
                // moves it as soon as it reads one.
                v.following = true;
                v.motion = kNone;
                v.roadKnown = v.nearCrossing = false;   // the road is reported afresh
                if (known) {
                    v.vehicleKnown = true, v.vx = vx, v.vy = vy, v.vheading = heading;
                    v.cx = vx, v.cy = vy;
                    if (v.mode != 1) v.rotation = heading;
                }
                break;
            case 2:
            case 23:
                if (!data) return -1;
                v.following = false;
                v.cx = (int32_t)U32(data, 0), v.cy = (int32_t)U32(data, 4);
                break;
            case 3:
            case 10: {
                if (!data) return -1;
                v.following = false;
                // The low 12 bits of the second word in steps of 8 pixels a second: 100 gives 800,
                // the largest 32760.
                const double speed = (U32(data, 4) & 0xFFF) * 8.0;
                const double d = (U32(data, 8) & 0xFFFF) / 65536.0 * 2 * kPi;
                v.scrollDx = std::cos(d) * speed, v.scrollDy = std::sin(d) * speed;   // screen axes
                v.motion = kScroll;
                break;
            }
            case 4:
            case 11:
            case 13:
            case 17:
                // Ends a scroll, drag or route run; scale steps still left run to their end.
                v.motion = kNone;
                break;
            case 5:
                if (!data) return -1;
                // A first word of 2 adds the turn, any other value subtracts it. The cast wraps
                // round the circle: 1000 less 2000 gives 64536.
                v.rotation = (uint16_t)(v.rotation + (U16(data, 0) == 2 ? U16(data, 2) : -U16(data, 2)));
                break;
            case 6:
                if (!data) return -1;
                v.following = false;
                v.cx = (int32_t)U32(data, 0), v.cy = (int32_t)U32(data, 4);
                // Direction 16384 (north up) gives rotation 0, direction 0 (east up) gives 16384.
                v.rotation = (uint16_t)(kNorthUp - U16(data, 8));   // a map direction
                break;
            case 12:
                if (!data) return -1;
                v.following = false;
                // Only a third word of 8 starts the run. The speed is in steps of 20 metres a
                // second and at least one step, so 0 gives 20 and 5 gives 100.
                if (U32(data, 8) == 8) StartRoute(v, std::max<uint32_t>(1, U32(data, 4) & 0xFFF) * 20.0);
                break;
            case 14:
            case 15:
            case 16: {
                if (!data) return -1;
                v.following = false;
                // The camera with the animated scale, because the finger points at the map as it
                // is shown now.
                const Projection proj(CameraOf(v));
                int32_t x, y;
                // A finger on a place where there is no map changes nothing.
                if (!proj.ToMap((int32_t)U32(data, 0), (int32_t)U32(data, 4), &x, &y)) break;
                if (reason == 14) {
                    v.dragX = x, v.dragY = y;
                    v.motion = kDrag;
                } else {
                    // Moves the centre by what the held point has slipped: if x 1000 was taken and
                    // the finger is now over 940, the centre goes 60 up and 1000 comes under the
                    // finger again.
                    v.cx += v.dragX - x, v.cy += v.dragY - y;
                }
                break;
            }
            case 19:
            case 20:
                v.junction = true;
                // The block: point id, sequence value, remaining distance (signed), ...
                if (data) {
                    // Without data the point, sequence and distance of the last request stay.
                    v.junctionPoint = U32(data, 0), v.junctionSequence = U32(data, 4);
                    const int32_t remaining = static_cast<int32_t>(U32(data, 8));
                    v.junctionDistance = remaining > 0 ? static_cast<uint32_t>(remaining) : 0;
                }
                break;
            default:
                break;
        }
        return 0;
    });
}

int IS_View_SetViewState(uint32_t ev, const ViewStateBlock* block) {
    if (!block) return -1;
    return WithView(ev, false, [&](View& v) {
        // A zero or unchanged scale starts no steps, so repeating the same state does not animate.
        // An attached view reaches the new scale in steps, which also wake its thread; another
        // takes it at once.
        if (block->scaleValue && block->scaleValue != v.scaleValue) {
            v.scaleValue = block->scaleValue;
            v.zoomFramesLeft = v.surface ? kZoomFrames : 0;
            if (!v.surface) v.shownMpp = TargetMpp(v);
        }
        if (block->viewMode >= 1 && block->viewMode <= 3) v.mode = block->viewMode;
        // While a heading-up or 3D view follows, its rotation comes from the vehicle, and the
        // caller's value would make the map swing back and forth.
        if (!(v.following && v.mode != 1)) v.rotation = block->rotation;
        // A tilt of 90 degrees (16384) looks straight down and gives pitch 0, and 45 degrees give
        // 45. A tilt of 0 would give 90, which is cut to 60.
        const double tiltDeg = block->tilt * 360.0 / 65536.0;
        v.pitch = std::min(60.0, std::max(0.0, 90.0 - tiltDeg)) * kPi / 180.0;
        return 0;
    });
}

int IS_View_SetPosition(uint32_t ev, const ViewPosition* position, uint32_t /*grown*/) {
    if (!position) return -1;
    return WithView(ev, false, [&](View& v) {
        // Stored as given; CameraOf tests for each use whether it fits the surface. The new place
        // shows with the next frame.
        v.pos = *position;
        return 0;
    });
}

int IS_View_SetSubViewPosition(uint32_t ev, const ViewPosition* position, uint32_t grown) {
    return IS_View_SetPosition(ev, position, grown);
}

int IS_View_SetDisplayProperty(uint32_t ev, uint32_t kind, const uint8_t* block) {
    if (!block) return -1;
    return WithView(ev, false, [&](View& v) {
        // The kind decides how many bytes of the block are read. The properties take effect with
        // the next frame asked for, and other kinds are accepted without effect.
        switch (kind) {
            case 1: v.hide = U32(block, 0); break;
            case 2: {
                // A count above the room is cut, so that no more than VIEW_COURSE_ROOM ids are
                // read.
                const uint32_t n = std::min<uint32_t>(U32(block, 0), VIEW_COURSE_ROOM);
                v.courses.clear();
                for (uint32_t i = 0; i < n; ++i) v.courses.push_back((int32_t)U32(block, 4 + 4 * i));
                break;
            }
            case 4: std::memcpy(v.poiMask, block, sizeof v.poiMask); break;
            case 128: v.roadBits = U32(block, 0) & 0x1F; break;
            default: break;
        }
        return 0;
    });
}

int IS_View_ZoomAnimStart(uint32_t ev, uint32_t direction) {
    if (direction != 1 && direction != 2) return -1;
    // The scale itself changes through IS_View_SetViewState; from here on each change that is
    // completed raises the scale step bit.
    return WithView(ev, true, [](View& v) {
        v.zoomRunning = true;
        return 0;
    });
}

int IS_View_ZoomAnimStop(uint32_t ev) {
    return WithView(ev, true, [](View& v) {
        // Stopping when no zoom was started raises nothing.
        if (v.zoomRunning) v.bits |= IS_VIEW_ST_ZOOM_END;
        v.zoomRunning = false;
        return 0;
    });
}

int IS_View_SetPalette(uint32_t ev, const uint8_t* bytes3) {
    if (!bytes3) return -1;
    return WithView(ev, false, [&](View& v) {
        std::memcpy(v.palette, bytes3, 3);
        // Day and night colours show without a redraw request, but only on an attached view.
        v.dirty = v.surface != nullptr;
        return 0;
    });
}

int IS_View_SetMarks(uint32_t ev, const MapMarkItem* items, int32_t count) {
    // No items with a count of 0 are valid and clear the marks.
    if (count < 0 || count > IS_VIEW_MAX_MARKS || (count > 0 && !items)) return -1;
    return WithView(ev, false, [&](View& v) {
        v.marks.assign(items, items + count);
        return 0;
    });
}

int IS_View_SetSharedOption(uint32_t word) {
    // Atomic, so it needs no lock.
    E().sharedOption = word;
    return 0;
}

int IS_View_GetSharedOption(uint32_t* a, uint32_t* b) {
    if (a) *a = E().sharedOption;
    if (b) *b = 0;
    return 0;
}

int IS_View_SetResultIcons(uint32_t ev, const IS_ViewIconList* list) {
    if (!list || list->count > IS_VIEW_MAX_ICONS) return -1;
    return WithView(ev, true, [&](View& v) {
        v.icons.assign(list->icons, list->icons + list->count);
        return 0;
    });
}

int IS_View_ClearResultIcons(uint32_t ev) {
    return WithView(ev, true, [](View& v) {
        v.icons.clear();
        return 0;
    });
}

int IS_View_ShowAreaRect(int32_t on, const int32_t* rect4) {
    if (on && !rect4) return -1;
    {
        std::lock_guard<std::mutex> g(E().m);
        // The rectangle is kept when it is switched off, but it is not drawn then.
        E().areaRect = on != 0;
        if (on) std::memcpy(E().area, rect4, sizeof E().area);
    }
    // Comes after the engine's lock has been let go, because the thread of view 1 takes the two in
    // the other order.
    return WithView(1, false, [](View& v) {
        v.dirty = v.surface != nullptr;
        return 0;
    });
}

int IS_View_ShowItems(int32_t on, const void* data, const void* list) {
    return on && (!data || !list) ? -1 : 0;
}

int IS_View_Highlight(uint32_t ev, const uint8_t* item32, const uint8_t* /*style8*/) {
    if (!item32) return -1;
    return WithView(ev, true, [&](View& v) {
        v.highlight = true;
        v.highlightId = U16(item32, 0);
        // The item block holds the id in its first two bytes and the position at bytes 16 and 20.
        // The id is also given out as the status item id.
        v.hx = (int32_t)U32(item32, 16), v.hy = (int32_t)U32(item32, 20);
        v.itemId = v.highlightId;
        v.dirty = true;
        return 0;
    });
}

int IS_View_HideHighlight(uint32_t ev) {
    return WithView(ev, true, [](View& v) {
        v.highlight = false;
        v.dirty = true;
        return 0;
    });
}

int IS_View_SetGuideDisplay(uint32_t /*mask*/) { return 0; }
int IS_View_SetSwitch(uint32_t ev, uint32_t /*value*/) { return ViewOf(ev) ? 0 : -1; }
int IS_View_SetOption(uint32_t ev, uint32_t value) { return ViewOf(ev) && (value == 1 || value == 2) ? 0 : -1; }
int IS_View_Probe(uint32_t, uint32_t, uint32_t, uint32_t) {
    std::lock_guard<std::mutex> g(E().m);
    return E().started ? 1 : 0;
}

// ---- Queries --------------------------------------------------------------------------------

int IS_View_GetCenter(uint32_t ev, IS_ViewPoint* point) {
    if (!point) return -1;
    return WithView(ev, false, [&](View& v) {
        *point = IS_ViewPoint{v.cx, v.cy};
        return 0;
    });
}

// In mode 1 this is 16384 whatever rotation is stored; with east up (rotation 16384) in the other
// modes it is 0.
int IS_View_GetDirection(uint32_t ev, uint16_t* direction) {
    if (!direction) return -1;
    return WithView(ev, false, [&](View& v) {
        *direction = (uint16_t)(kNorthUp - (v.mode == 1 ? 0 : v.rotation));
        return 0;
    });
}

int IS_View_ScreenToMap(uint32_t ev, int32_t x, int32_t y, IS_ViewPoint* point) {
    if (!point) return -1;
    return WithView(ev, true, [&](View& v) {
        Camera c = CameraOf(v);
        // The scale the program has set, not the one of a running zoom step, so that the answer
        // does not change from frame to frame.
        c.metresPerPixel = TargetMpp(v);
        return Projection(c).ToMap(x, y, &point->x, &point->y) ? 0 : -1;
    });
}

int IS_View_MapToScreen(uint32_t ev, const IS_ViewPoint* point, IS_ViewPoint* screen) {
    if (!point || !screen) return -1;
    return WithView(ev, true, [&](View& v) {
        Camera c = CameraOf(v);
        c.metresPerPixel = TargetMpp(v);
        double sx, sy;
        if (!Projection(c).ToScreen(point->x, point->y, &sx, &sy)) return -1;
        // In a tilted view far points can land extremely far off the screen; the limit keeps the
        // rounded values well inside 32 bits.
        if (std::fabs(sx) > 1e6 || std::fabs(sy) > 1e6) return -1;
        screen->x = (int32_t)std::lround(sx), screen->y = (int32_t)std::lround(sy);
        return 0;
    });
}

int IS_View_HasData(int32_t x, int32_t y, uint32_t scaleValue, uint32_t /*zoom*/) {
    std::lock_guard<std::mutex> g(E().m);
    const MapDataRect& c = E().coverage;
    // No roads were found at the start, so there is nothing to show anywhere.
    if (c.minX > c.maxX) return 0;
    // Data shows when the screen around the point (800 pixels wide) reaches the roads.
    const int32_t margin = (int32_t)std::min<double>(
        (double)MAPDATA_UNITS_PER_DEGREE * 4, scaleValue / 10000.0 * 400 / 111319.49 * MAPDATA_UNITS_PER_DEGREE);
    // The margin is 400 pixels at the asked scale, at most 4 degrees. At 50000 it is 2000 m, about
    // 0.018 degrees, so a point that far outside the bounds still counts.
    return x >= c.minX - margin && x <= c.maxX + margin && y >= c.minY - margin && y <= c.maxY + margin ? 1 : 0;
}

uint32_t IS_View_FitScale(const int32_t* size2, const int32_t* screen2, int32_t centreY) {
    if (!size2 || !screen2 || screen2[0] <= 0 || screen2[1] <= 0) return 0;
    const double lat = centreY / (double)MAPDATA_UNITS_PER_DEGREE * kPi / 180.0;
    const double my = 111319.49 / MAPDATA_UNITS_PER_DEGREE, mx = my * std::max(0.05, std::cos(lat));
    // The tighter of the two directions decides, so that the area fits in both width and height.
    const double mpp = std::max(std::abs((double)size2[0]) * mx / screen2[0], std::abs((double)size2[1]) * my / screen2[1]);
    // Rounded up, so the area is never cut by a fraction; 10 m per pixel gives 100000. The limit
    // keeps the value within 32 bits.
    return (uint32_t)std::min(4.0e9, std::ceil(mpp * 100.0 * IS_VIEW_SCALE_BAR_PIXELS));
}

int IS_View_AdjustFit(uint32_t /*value*/, const IS_ViewPoint* centre, int32_t* out2) {
    if (!centre || !out2) return -1;
    out2[0] = centre->x;
    out2[1] = centre->y;
    return 0;
}

int IS_View_DirectionBetween(uint16_t* direction, const IS_ViewPoint* a, const IS_ViewPoint* b) {
    if (!direction || !a || !b) return -1;
    // The longitude difference is shortened by the cosine of the first point's latitude, so that
    // the angle is the one on the ground.
    const double lat = a->y / (double)MAPDATA_UNITS_PER_DEGREE * kPi / 180.0;
    *direction = (uint16_t)VKL_Fenrik_VectorDirection((int32_t)((b->x - a->x) * std::cos(lat)), b->y - a->y);
    return 0;
}

// The angle 0 gives 8192 and 16384 gives 0; for the sine it is the other way round.
int32_t IS_View_Cos(uint16_t angle) { return Trig(std::cos(angle / 65536.0 * 2 * kPi)); }
int32_t IS_View_Sin(uint16_t angle) { return Trig(std::sin(angle / 65536.0 * 2 * kPi)); }

int IS_View_GetDirectionInfo(uint32_t ev, uint8_t* block48) {
    if (!block48) return -1;
    return WithView(ev, true, [&](View& v) {
        std::memset(block48, 0, 48);
        const int32_t words[3] = {v.vx, v.vy, (int32_t)v.vheading};
        std::memcpy(block48, words, sizeof words);
        const uint16_t shown = v.mode == 1 ? 0 : v.rotation;
        // Heading relative to what points up: a vehicle driving the way the map is turned gives
        // 16384, straight up. On a north-up map one driving east (16384) gives 0, to the right.
        const uint16_t screen = (uint16_t)(16384 - (uint16_t)(v.vheading - shown));
        std::memcpy(block48 + 14, &screen, 2);
        return 0;
    });
}

int IS_View_GetRouteItemA(uint32_t ev, int32_t* out2, uint16_t* local) {
    return WithView(ev, true, [&](View& v) {
        // Index of the last route point reached; it stays after the run has ended. Either output
        // may be null.
        if (out2) out2[0] = (int32_t)v.routeIndex, out2[1] = 0;
        if (local) *local = (uint16_t)v.routeIndex;
        return 0;
    });
}

int IS_View_GetRouteItemB(uint32_t ev, int32_t* out2, uint16_t* local) { return IS_View_GetRouteItemA(ev, out2, local); }

// Collects what lies near a screen point and keeps it in the view for IS_View_PickGet. The view is
// copied under its lock and the search runs without it, so the drawing does not wait for the map
// queries.
int IS_View_PickStart(uint32_t ev, const int32_t* block8words, uint32_t kinds) {
    if (!block8words) return -1;
    View* v = ViewOf(ev);
    if (!v) return -1;
    Camera cam;
    std::vector<MapMarkItem> marks;
    std::vector<IS_ViewIcon> icons;
    {
        std::lock_guard<std::mutex> lk(v->m);
        if (!v->surface) return -1;
        cam = CameraOf(*v);
        cam.metresPerPixel = TargetMpp(*v);
        marks = v->marks, icons = v->icons;
    }
    const Projection proj(cam);
    const double px = block8words[6], py = block8words[7];
    constexpr double kReach = 12;
    std::vector<IS_ViewPickItem> found;
    auto near = [&](int32_t x, int32_t y) {
        // Measured on the screen in a square of 12 pixels each way, so the reach is the same at
        // every scale.
        double sx, sy;
        return proj.ToScreen(x, y, &sx, &sy) && std::fabs(sx - px) <= kReach && std::fabs(sy - py) <= kReach;
    };
    int32_t x0, y0, x1, y1;
    proj.ToMap(px - kReach, py + kReach, &x0, &y0);
    proj.ToMap(px + kReach, py - kReach, &x1, &y1);
    // Sorted, since a turned map can swap which corner has the smaller coordinate.
    const MapDataRect rect{std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
    if (kinds & 1) {
        MapDataPoiQuery q{};
        q.filters = MAPDATA_POI_RECT;
        q.rect = rect;
        MapDataPoi pois[20];
        const int n = MapData_QueryPois(&q, pois, 20);
        for (int i = 0; i < n; ++i) {
            IS_ViewPickItem it{};
            it.kind = 1, it.id = pois[i].id;
            std::memcpy(it.data8, &pois[i].category, 2);
            // One byte less than the room: the last stays zero from the initializer, so the text
            // is always ended.
            std::memcpy(it.data64, pois[i].name, sizeof it.data64 - 1);
            found.push_back(it);
        }
    }
    if (kinds & 2) {
        uint32_t links[20];
        // Held to the room of the array before it serves as the loop's limit.
        const int n = std::min(MapData_GetLinksInRect(&rect, links, 20), 20);
        for (int i = 0; i < n; ++i) {
            IS_ViewPickItem it{};
            it.kind = 2, it.id = links[i];
            MapData_GetLinkName(links[i], reinterpret_cast<char*>(it.data64), sizeof it.data64);
            found.push_back(it);
        }
    }
    if (kinds & 0x80000)
        for (size_t i = 0; i < marks.size(); ++i)
            if (near(marks[i].x, marks[i].y)) {
                IS_ViewPickItem it{};
                it.kind = 0x80000, it.id = marks[i].kind;
                std::memcpy(it.data8, &marks[i].x, 8);
                std::memcpy(it.data64, marks[i].label, sizeof it.data64 - 1);
                found.push_back(it);
            }
    if (kinds & 0x200000)
        for (size_t i = 0; i < icons.size(); ++i)
            if (near(icons[i].x, icons[i].y)) {
                IS_ViewPickItem it{};
                // Index in the list given to IS_View_SetResultIcons, so it fits only as long as
                // that list is not replaced.
                it.kind = 0x200000, it.id = (uint32_t)i;
                found.push_back(it);
            }
    // Points of interest come first, then roads, marks and icons, so a cut drops the last of
    // these.
    if (found.size() > IS_VIEW_MAX_PICKS) found.resize(IS_VIEW_MAX_PICKS);
    std::lock_guard<std::mutex> lk(v->m);
    v->picks.swap(found);
    return 0;
}

int IS_View_PickGet(uint32_t ev, int32_t max, int32_t* count, IS_ViewPickItem* items) {
    if (!count || (max > 0 && !items)) return -1;
    return WithView(ev, true, [&](View& v) {
        // A negative max counts as 0. The list is not used up: a second call gives the same items
        // until IS_View_PickEnd or a new pick.
        const int32_t n = std::min<int32_t>(std::max(0, max), (int32_t)v.picks.size());
        std::copy(v.picks.begin(), v.picks.begin() + n, items);
        *count = n;
        return 0;
    });
}

int IS_View_PickEnd(uint32_t ev) {
    return WithView(ev, true, [](View& v) {
        v.picks.clear();
        return 0;
    });
}

int IS_View_GetRoadName(uint32_t ev, const IS_ViewRoadQuery* query, IS_ViewRoadName* name, uint8_t* info24) {
    if (!query || !name) return -1;
    // Only tests that the view is attached; the map search below then runs without its lock.
    if (WithView(ev, true, [](View&) { return 0; }) != 0) return -1;
    const MapDataGraph* graph = MapData_GetGraph();
    if (!graph) return -1;
    const MapDataRect rect{std::min(query->left, query->right), std::min(query->bottom, query->top),
                           std::max(query->left, query->right), std::max(query->bottom, query->top)};
    uint32_t links[256];
    const int n = std::min(MapData_GetLinksInRect(&rect, links, 256), 256);
    // The link of the kind asked for (class + 1; 0 any) that passes nearest to the point, within
    // the rectangle: its line counts, not only its bends, or a long straight street would lose
    // to the corner of another.
    double best = 1e18;
    int bestLink = -1;
    for (int i = 0; i < n; ++i) {
        const MapDataLink& l = graph->Link(links[i]);
        // The query counts classes from 1, so 3 asks for class 2.
        if (query->roadKind != 0 && l.roadClass + 1 != query->roadKind) continue;
        MapDataSnap at{};
        if (MapData_SnapToLink(links[i], query->x, query->y, &at) != 0 || at.point.x < rect.minX ||
            at.point.x > rect.maxX || at.point.y < rect.minY || at.point.y > rect.maxY)
            continue;
        if (at.distance < best) best = at.distance, bestLink = (int)links[i];
    }
    // 1 tells "no such road here" apart from the -1 of a refused call; the name is left untouched.
    if (bestLink < 0) return 1;
    char text[128] = {};
    MapData_GetLinkName((uint32_t)bestLink, text, sizeof text);
    std::memset(name, 0, sizeof *name);
    // The length says where the name ends: a text that fills all 52 bytes has no closing zero.
    name->length = (uint16_t)std::min<size_t>(std::strlen(text), sizeof name->text);
    std::memcpy(name->text, text, name->length);
    if (info24) {
        const MapDataLink& l = graph->Link(bestLink);
        // The last word turns the class round: class 0 gives 3, class 3 gives 0, and so do higher
        // ones. Together with the speed, the first 18 bytes of the block are written.
        const uint32_t words[4] = {(uint32_t)bestLink, l.length, l.areaCode,
                                   (uint32_t)(l.roadClass <= 3 ? 3 - l.roadClass : 0)};
        std::memcpy(info24, words, sizeof words);
        const uint16_t speed = l.speed;
        std::memcpy(info24 + 16, &speed, 2);
    }
    return 0;
}

int IS_View_QueryArea(uint32_t ev, const uint8_t* block36, uint32_t, uint32_t) {
    if (!block36) return -1;
    return WithView(ev, true, [](View&) { return 0; });
}

// ---- Junction pictures ------------------------------------------------------------------------
// The sub-view (engine view 3) prepares the junction pictures of several points at a time:
// each is kept under its point id and sequence value from its request (command 18) until it
// is released (command 21). Preparing is quick: the picture is ready at once and the sub-view
// reports it with status bit 0x8000. When all slots are taken, the picture prepared longest
// ago gives way (its owner then finds it failed).

namespace {

// States as GetGuideDataState gives them (1, pending, does not last here: preparing is quick).
enum : int32_t { kPictureUnknown = 0, kPictureReady = 2 };
// A request holds the roads behind from byte 32 (15 entries of 36 bytes, 540 in all), so the roads
// ahead begin at 572, and with their 180 bytes it ends at 752.
enum : size_t {
    kPictureSlots = 16,           // as many points as the overlays can hold
    kPictureRoadsBehind = 15,
    kPictureRoadsAhead = 5,
    kPictureRoadBytes = 36,       // one road entry of a request
};

struct JunctionPicture {
    uint32_t pointId = 0, sequence = 0;
    int32_t state = kPictureUnknown;   // kPictureUnknown: the slot is free
    uint64_t order = 0;                // when it was prepared
    int32_t x = 0, y = 0;              // where the picture centres
    std::vector<JunctionRoad> roadsBehind, roadsAhead;
};

struct JunctionPictures {
    std::mutex m;   // never held while a view's lock is taken
    JunctionPicture slots[kPictureSlots];
    uint64_t prepared = 0;
};

JunctionPictures& Pictures() {
    // Never destroyed, so it stays usable while other static objects are torn down at exit.
    static JunctionPictures* p = new JunctionPictures;
    return *p;
}

JunctionPicture* FindPicture(JunctionPictures& p, uint32_t pointId, uint32_t sequence) {
    // The lock of the pictures must be held, and the pointer is good only while it is: another
    // request may clear or reuse the slot.
    for (JunctionPicture& s : p.slots)
        if (s.state != kPictureUnknown && s.pointId == pointId && s.sequence == sequence) return &s;
    return nullptr;
}

// The roads of a request: where each starts and ends, then its heading where it ends and its
// road class; up to the first entry without a position.
std::vector<JunctionRoad> GuideRoadsOf(const void* request, size_t offset, size_t count) {
    std::vector<JunctionRoad> roads;
    for (size_t k = 0; k < count; ++k) {
        const size_t at = offset + k * kPictureRoadBytes;
        JunctionRoad r;
        r.startX = (int32_t)U32(request, at), r.startY = (int32_t)U32(request, at + 4);
        r.endX = (int32_t)U32(request, at + 8), r.endY = (int32_t)U32(request, at + 12);
        // An entry whose four coordinates are all zero ends the list; later entries are not looked
        // at.
        if (!r.startX && !r.startY && !r.endX && !r.endY) break;
        r.heading = U16(request, at + 24), r.roadClass = U16(request, at + 26);
        roads.push_back(r);
    }
    return roads;
}

void PreparePicture(const void* request) {
    JunctionPictures& p = Pictures();
    std::lock_guard<std::mutex> g(p.m);
    const uint32_t pointId = U32(request, 0), sequence = U32(request, 4);
    // Three choices in turn: the slot already holding this key, the first free slot, the one
    // prepared longest ago. Reusing the same key keeps a point from filling two slots.
    JunctionPicture* slot = FindPicture(p, pointId, sequence);   // asked again: prepared afresh
    for (JunctionPicture& s : p.slots)
        if (!slot && s.state == kPictureUnknown) slot = &s;
    if (!slot) {
        slot = &p.slots[0];
        // The counter only grows, so the smallest order is the oldest: with orders 5 to 20 in the
        // slots, the one with 5 gives way.
        for (JunctionPicture& s : p.slots)
            if (s.order < slot->order) slot = &s;
    }
    *slot = JunctionPicture{};
    slot->pointId = pointId, slot->sequence = sequence;
    slot->order = ++p.prepared;
    slot->x = (int32_t)U32(request, 24), slot->y = (int32_t)U32(request, 28);
    slot->roadsBehind = GuideRoadsOf(request, 32, kPictureRoadsBehind);
    slot->roadsAhead = GuideRoadsOf(request, 572, kPictureRoadsAhead);
    slot->state = kPictureReady;
}

void TakeJunctionPicture(Scene* scene) {
    JunctionPictures& p = Pictures();
    std::lock_guard<std::mutex> g(p.m);
    // Copies the roads into the scene, so the picture may be released or replaced while the frame
    // is drawn. Without a match the scene is only marked as not prepared.
    const JunctionPicture* s = FindPicture(p, scene->junctionPoint, scene->junctionSequence);
    scene->junctionPrepared = s != nullptr;
    if (!s) return;
    scene->junctionX = s->x, scene->junctionY = s->y;
    scene->junctionBehind = s->roadsBehind;
    scene->junctionAhead = s->roadsAhead;
}

}  // namespace

int IS_View_GuideDataCommand(uint32_t command, const void* request) {
    if (!request) return -1;
    if (command == 21) {
        JunctionPictures& p = Pictures();
        std::lock_guard<std::mutex> g(p.m);
        JunctionPicture* s = FindPicture(p, U32(request, 0), U32(request, 4));
        // Also the answer when the picture has already given way to a newer one.
        if (!s) return -1;
        *s = JunctionPicture{};
        return 0;
    }
    if (command != 18) return -1;
    PreparePicture(request);
    // The sub-view reports the ready picture with its next notification.
    IS_View_NotifyCallback cb = nullptr;
    uint32_t message = 0;
    // The lock of the pictures has been released by now, so a view's lock is never taken inside
    // it.
    WithView(3, false, [&](View& v) {
        v.bits |= IS_VIEW_ST_GUIDE_DATA;
        if (v.surface) cb = v.callback, message = v.message;
        return 0;
    });
    // Called on the thread that gave the command, without waiting for a frame of the sub-view.
    if (cb) cb(message);
    return 0;
}

// Sequence comes before point id here, the reverse of the order in the requests and in
// FindPicture. A released or displaced picture reads as unknown.
int IS_View_GetGuideDataState(void* /*block*/, int32_t* state, uint32_t sequence, uint32_t pointId) {
    if (!state) return -1;
    JunctionPictures& p = Pictures();
    std::lock_guard<std::mutex> g(p.m);
    const JunctionPicture* s = FindPicture(p, pointId, sequence);
    *state = s ? s->state : kPictureUnknown;
    return 0;
}

// list92: u32 roads behind (up to 15), u32 roads ahead (up to 5), 15 + 5 road ids, u32 3D flag.
// The main view draws no guide roads of its own (the junction picture draws the course), so
// the list is only checked.
int IS_View_SetGuideRoads(uint32_t ev, const void* list92, uint32_t, uint32_t) {
    if (!list92 || !ViewOf(ev)) return -1;
    const uint32_t behind = U32(list92, 0), ahead = U32(list92, 4);
    return behind > kPictureRoadsBehind || ahead > kPictureRoadsAhead ? -1 : 0;
}

int IS_View_ClearGuideRoads(uint32_t ev) { return ViewOf(ev) ? 0 : -1; }

// ---- Tests ------------------------------------------------------------------------------------

int IS_View_Test_InjectStatus(uint32_t ev, uint32_t bits, uint16_t kind, uint16_t direction, uint16_t itemId,
                              uint16_t roadKind, int32_t notify) {
    IS_View_NotifyCallback cb = nullptr;
    uint32_t message = 0;
    // Works on a view without a surface and draws nothing; the callback is called on the caller's
    // thread once the lock is free.
    const int rc = WithView(ev, false, [&](View& v) {
        v.bits |= bits;
        v.kind = kind, v.direction = direction, v.itemId = itemId, v.roadKind = roadKind;
        cb = v.callback, message = v.message;
        return 0;
    });
    if (rc == 0 && notify && cb) cb(message);
    return rc;
}

int IS_View_Test_WaitFrames(uint32_t ev, uint32_t frames, uint32_t timeoutMs) {
    View* v = ViewOf(ev);
    if (!v) return -1;
    std::unique_lock<std::mutex> lk(v->m);
    const bool ok = v->cv.wait_for(lk, std::chrono::milliseconds(timeoutMs), [&] {
        // Waits for the end of a motion too, so a scroll that goes on runs into the timeout. The
        // thread notifies after each frame, which has the condition tested again.
        return v->frames > frames && !v->dirty && !Moving(*v) && !v->drawing;
    });
    return ok ? 0 : -1;
}

int IS_View_Test_WaitDrawn(uint32_t ev, uint32_t timeoutMs) {
    View* v = ViewOf(ev);
    if (!v) return -1;
    std::unique_lock<std::mutex> lk(v->m);
    // Both are needed: dirty is cleared when a frame begins, and from then on drawing tells that
    // it is not finished.
    const bool ok =
        v->cv.wait_for(lk, std::chrono::milliseconds(timeoutMs), [&] { return !v->dirty && !v->drawing; });
    return ok ? 0 : -1;
}

int IS_View_Test_Moving(uint32_t ev) {
    int moving = 0;
    WithView(ev, false, [&](View& v) {
        moving = Moving(v) ? 1 : 0;
        return 0;
    });
    return moving;
}

uint32_t IS_View_Test_GetFrames(uint32_t ev) {
    // Also the answer for a view number that does not exist. The count runs on over detaching and
    // attaching and is reset by IS_View_Uninitialize.
    uint32_t n = 0;
    WithView(ev, false, [&](View& v) {
        n = v.frames;
        return 0;
    });
    return n;
}

void IS_View_Test_SetFrameBands(int bands) { isview::SetFrameBands(bands); }

uint32_t IS_View_Test_LastSegments(uint32_t ev) {
    uint32_t n = 0;
    WithView(ev, false, [&](View& v) {
        n = v.segments;
        return 0;
    });
    return n;
}
