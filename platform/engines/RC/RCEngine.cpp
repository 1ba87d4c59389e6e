#include "platform/engines/RC/RCEngine.h"

#include "platform/engines/RC.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/edbs/EDBS.h"
#include "platform/engines/MapData.h"
#include "platform/engines/RC/Router.h"
#include "platform/engines/RC/RouteResultWriter.h"
#include "platform/vkl/VKL.h"

// The vehicle's matched position, when the map-matching engine is there.
int32_t MM_GetCurrentPosition(int32_t* x, int32_t* y) __attribute__((weak));

namespace {

// Tenths: links of earlier alternatives cost 1.5 times, more when that gives the same route.
constexpr uint8_t kAlternativePenalties[] = {15, 30, 60, 120};
constexpr uint8_t kDetourPenalty = 30;        // tenths: links of the route being left cost 3 times

// A condition entry as the interface reads it: length and time first (a length of 0: not
// calculated), then the route type and the toll distance.
void FillEntry(EDBS_ConditionEntry* entry, uint32_t distance, uint32_t time, uint32_t type, uint32_t toll) {
    entry->words[0] = distance;
    entry->words[1] = time;
    entry->words[2] = type;
    entry->words[3] = toll;
}

struct Job {
    CourseID current;
    CourseID course;
    uint32_t type;
};

struct Engine {
    std::mutex m;
    std::condition_variable cv;
    std::thread worker;
    std::thread::id workerId;
    bool started = false;
    bool quit = false;
    bool mapOpen = false;
    std::unique_ptr<rc::Router> router;
    std::deque<Job> queue;
    CourseID busyCourse = EDBA_INVALID_COURSEID;
    bool computing = false;      // the worker is inside the search or the result store
    std::atomic<bool> cancel{false};
    uint8_t progress = 0;
    bool hold = false;           // tests: keep a started job from beginning
    RC_CalcFinishedCallback finished = nullptr;
    RC_NoticeCallback notices[4] = {};
    bool readyUntold = false;    // notice D (routes can be calculated) still to be given this start
    uint8_t rerouteA = 0;
    uint32_t rerouteB = 0;
};

// Never destroyed: the worker may outlive static destruction in a program that skips the stop.
Engine& E() {
    static Engine* e = new Engine;
    return *e;
}

bool Present(const CoursePoint& p) { return p.kind != 0; }

void SetPending(CourseID course, const std::vector<int>& points, uint32_t state) {
    for (int p : points) EDBS_Engine_SetPointCalcInfo(course, p, state, 0, 0);
}

// Points left waiting by a stopped calculation go back to state 0.
void ResetPending(CourseID course) {
    CoursePointList list;
    if (EDBS_GetCoursePoints(course, &list) != EDBS_OK) return;
    for (int i = 1; i < EDBS_COURSE_POINTS; ++i)
        if (Present(list.points[i]) && list.points[i].calcState == 1) EDBS_Engine_SetPointCalcInfo(course, i, 0, 0, 0);
}

// ---------------------------------------------------------------------------
// Request set-up: route type, route conditions, blocked areas, detour penalties
// ---------------------------------------------------------------------------

int ReadRouteType() {
    int32_t value = 0;
    if (EDBS_GetTravelSettingA(&value) != EDBS_OK || value < 0 || value >= rc::kRouteTypeCount) value = 0;
    return value;
}

uint16_t ReadRouteCondition() {
    uint16_t flags = 0;
    if (EDBS_GetRouteCondition(&flags) != EDBS_OK) flags = 0;
    return flags;
}

bool SegmentMeetsRect(const MapDataPoint& a, const MapDataPoint& b, const MapDataRect& r) {
    auto inside = [&](const MapDataPoint& p) {
        return p.x >= r.minX && p.x <= r.maxX && p.y >= r.minY && p.y <= r.maxY;
    };
    if (inside(a) || inside(b)) return true;
    // Liang-Barsky clip of the segment against the rectangle.
    double t0 = 0, t1 = 1;
    const double dx = static_cast<double>(b.x) - a.x, dy = static_cast<double>(b.y) - a.y;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {static_cast<double>(a.x) - r.minX, static_cast<double>(r.maxX) - a.x,
                         static_cast<double>(a.y) - r.minY, static_cast<double>(r.maxY) - a.y};
    for (int k = 0; k < 4; ++k) {
        if (p[k] == 0) {
            if (q[k] < 0) return false;
            continue;
        }
        double t = q[k] / p[k];
        if (p[k] < 0) t0 = std::max(t0, t);
        else t1 = std::min(t1, t);
        if (t0 > t1) return false;
    }
    return true;
}

// A blocked area's rectangle: the stored one, else the square around its centre.
bool BlockedAreaRect(const BlockedAreaEntry& entry, MapDataRect* out) {
    int32_t w[9];
    memcpy(w, entry.bytes, sizeof w);
    const int32_t left = w[2], bottom = w[3], right = w[4], top = w[5];
    if (left < right && bottom < top) {
        *out = {left, bottom, right, top};
        return true;
    }
    const int32_t cx = w[6], cy = w[7], half = w[8];
    if (half <= 0) return false;
    const double unitsPerMetre = MAPDATA_UNITS_PER_DEGREE / 111195.0;
    const double dy = half * unitsPerMetre;
    const double dx = dy / std::max(0.05, std::cos(cy / static_cast<double>(MAPDATA_UNITS_PER_DEGREE) * M_PI / 180));
    *out = {static_cast<int32_t>(cx - dx), static_cast<int32_t>(cy - dy), static_cast<int32_t>(cx + dx),
            static_cast<int32_t>(cy + dy)};
    return true;
}

void MarkBlockedAreas(const MapDataGraph& g, rc::LinkMods& mods) {
    uint32_t count = 0;
    if (EDBS_UserData_GetCount(EDBS_LIST_BLOCKED_AREA, &count) != EDBS_OK) return;
    std::vector<uint32_t> links;
    for (uint32_t i = 0; i < count; ++i) {
        BlockedAreaEntry entry;
        MapDataRect rect;
        if (EDBS_UserData_Get(EDBS_LIST_BLOCKED_AREA, i, &entry) != EDBS_OK || !BlockedAreaRect(entry, &rect)) continue;
        int n = MapData_GetLinksInRect(&rect, nullptr, 0);
        if (n <= 0) continue;
        links.resize(n);
        n = MapData_GetLinksInRect(&rect, links.data(), n);
        for (int k = 0; k < n; ++k) {
            const MapDataLink& l = g.Link(links[k]);
            for (uint32_t s = 0; s + 1 < l.shapeCount; ++s)
                if (SegmentMeetsRect(g.shapePoints[l.shapeFirst + s], g.shapePoints[l.shapeFirst + s + 1], rect)) {
                    mods.Avoid(links[k]);
                    break;
                }
        }
    }
}

// Roads the driver asked to avoid: the destination information of the route edit
// names each by a range of map link ids, stored one up (0 is no road).
void MarkAvoidedRoads(const MapDataGraph& g, rc::LinkMods& mods) {
    EDBS_DestInfo infos[5];
    uint32_t stored = 0;
    if (EDBS_GetDestInfos(0, 5, infos, &stored) != EDBS_OK) return;
    for (const EDBS_DestInfo& info : infos) {
        if (info.kind == 0 || info.start == 0) continue;
        const uint64_t first = info.start - 1, last = first + info.length;
        for (uint64_t l = first; l <= last && l < g.linkCount; ++l) mods.Avoid(static_cast<uint32_t>(l));
    }
}

void MarkConditions(const MapDataGraph& g, uint16_t condition, rc::LinkMods& mods) {
    // The packed classes are read where the search goes (going through the link records, or
    // through every class, would make them all resident). Without a condition nothing is read.
    if (!(condition & (RC_AVOID_HIGHWAYS | RC_AVOID_FERRIES | RC_AVOID_CLOSED_HOURS))) return;
    const bool highways = (condition & RC_AVOID_HIGHWAYS) != 0;
    const uint8_t flags = ((condition & RC_AVOID_FERRIES) ? MAPDATA_LINK_FERRY : 0) |
                          ((condition & RC_AVOID_CLOSED_HOURS) ? MAPDATA_LINK_CLOSED_HOURS : 0);
    if (const MapDataLinkClass* classes = MapData_GetLinkClasses()) {
        mods.AvoidClasses(classes, highways, flags);
        return;
    }
    for (uint32_t l = 0; l < g.linkCount; ++l) {
        const MapDataLink& link = g.Link(l);
        if ((highways && link.roadClass == MAPDATA_CLASS_HIGHWAY) || (link.flags & flags)) mods.Avoid(l);
    }
}

// The links of a course's stored route, as the link values of its section results.
void CourseLinks(CourseID course, uint32_t linkCount, std::vector<uint32_t>& out) {
    CoursePointList list;
    if (course < 0 || EDBS_GetCoursePoints(course, &list) != EDBS_OK) return;
    for (const EDBS_ResultPair& pair : list.sections) {
        if ((pair.a == 0 && pair.b == 0) || !EDBS_Result_Open(&pair)) continue;
        EDBS_ResultHeader header = 0;
        if (EDBS_Result_GetHeader(&pair, 0, &header) == EDBS_OK) {
            const uint16_t n = EDBS_Result_GetCountA(header);
            for (uint32_t k = 0; k < n; ++k) {
                int32_t value = -1;
                if (EDBS_Result_GetLinkValue(header, k, &value) == EDBS_OK && value >= 0 &&
                    static_cast<uint32_t>(value) < linkCount)
                    out.push_back(static_cast<uint32_t>(value));
            }
        }
        EDBS_Result_Close(&pair, header);
    }
}

// ---------------------------------------------------------------------------
// The calculation of one course, on the worker thread
// ---------------------------------------------------------------------------

class Calculation {
public:
    Calculation(Engine& e, const Job& job) : e_(e), job_(job), router_(*e.router) {}
    void Run();

private:
    bool Cancelled() const { return e_.cancel.load(); }
    bool Leg(const rc::RoadPoint& from, const rc::RoadPoint& to, int type, rc::LinkMods& mods,
             rc::RouteResult& out, bool& usedAvoided);
    void Notify(int point);
    void Progress(int done, int total);
    void Finish(uint32_t distance, uint32_t time, uint32_t toll);
    void Regular();
    // All four alternatives, or only alternative `only` (found as among the four) as the course's route.
    void MultiRoute(int point, int only = -1);
    void ReorderWaypoints();
    bool SnapPoint(int index, rc::RoadPoint* out);

    Engine& e_;
    Job job_;
    rc::Router& router_;
    CoursePointList list_{};
    int routeType_ = 0;
    rc::LinkMods mods_;
    int start_ = 0;
    std::vector<int> targets_;
    EDBS_MultiRouteCondition block_{};
};

void Calculation::Progress(int done, int total) {
    std::lock_guard<std::mutex> lock(e_.m);
    // 100 only once every section is stored, and so before the last finished notice.
    if (total <= 0) e_.progress = 0;
    else e_.progress = static_cast<uint8_t>(done >= total ? 100 : std::min(99, done * 100 / total));
}

// The finished notice runs without any lock of the engine; a stop that comes meanwhile does
// not wait for it.
void Calculation::Notify(int point) {
    RC_CalcFinishedCallback cb;
    {
        std::lock_guard<std::mutex> lock(e_.m);
        e_.computing = false;
        cb = e_.finished;
    }
    e_.cv.notify_all();
    if (cb) cb(job_.course, static_cast<uint32_t>(point));
    std::lock_guard<std::mutex> lock(e_.m);
    e_.computing = true;
}

bool Calculation::SnapPoint(int index, rc::RoadPoint* out) {
    const CoursePoint& p = list_.points[index];
    // The road position is where the point meets the road, when the caller knows it.
    if (p.roadX != 0 || p.roadY != 0) return router_.Snap(p.roadX, p.roadY, out);
    return router_.Snap(p.x, p.y, out);
}

bool Calculation::Leg(const rc::RoadPoint& from, const rc::RoadPoint& to, int type, rc::LinkMods& mods,
                      rc::RouteResult& out, bool& usedAvoided) {
    usedAvoided = false;
    mods.allowAvoided = false;
    out = router_.Search(from, to, type, &mods, &e_.cancel);
    if (out.status == rc::SearchStatus::kUnreachable && mods.AvoidsAny()) {
        // No way around what is to be avoided: drive it, and say so in the result.
        mods.allowAvoided = true;
        out = router_.Search(from, to, type, &mods, &e_.cancel);
        mods.allowAvoided = false;
        if (out.status == rc::SearchStatus::kFound)
            for (uint32_t edge : out.edges)
                if (mods.Avoided(router_.Graph().OutEdge(edge).link)) usedAvoided = true;
    }
    // The alternatives' searches read the tables of other route types: one search's pages
    // at a time stay resident.
    router_.DropTablePages();
    return out.status == rc::SearchStatus::kFound;
}

void Calculation::Finish(uint32_t distance, uint32_t time, uint32_t toll) {
    EDBS_Engine_SetCourseValues(job_.course, distance, time, toll);
    EDBS_Engine_SetMultiRouteCondition(job_.course, &block_);
}

void Calculation::Run() {
    if (EDBS_GetCoursePoints(job_.course, &list_) != EDBS_OK) return;
    routeType_ = ReadRouteType();
    const MapDataGraph& g = router_.Graph();
    mods_.Reset(g.linkCount);
    MarkConditions(g, ReadRouteCondition(), mods_);
    MarkBlockedAreas(g, mods_);
    MarkAvoidedRoads(g, mods_);
    if ((job_.type == RC_CALC_DETOUR || job_.type == RC_CALC_AUTO_DETOUR || job_.type == RC_CALC_TRAFFIC_DETOUR) &&
        job_.current != job_.course) {
        std::vector<uint32_t> links;
        CourseLinks(job_.current, g.linkCount, links);
        for (uint32_t l : links) mods_.SetPenalty(l, std::max(mods_.Penalty(l), kDetourPenalty));
    }

    // The leg starts at point 0, or at the last point already passed.
    start_ = -1;
    targets_.clear();
    for (int i = 0; i < EDBS_COURSE_POINTS; ++i) {
        const CoursePoint& p = list_.points[i];
        if (!Present(p)) continue;
        if (start_ < 0 || (p.passed && targets_.empty())) start_ = i;
        else if (!p.passed) targets_.push_back(i);
    }
    if (start_ < 0 || targets_.empty()) return;

    if (job_.type == RC_CALC_NO_ORDER && targets_.size() > 2) ReorderWaypoints();
    if (Cancelled()) return;
    const int dest = targets_.back();
    const bool splits = targets_.size() == 1 && !(list_.points[dest].conditionFlags & RC_AVOID_HIGHWAYS);
    // A restore calculates again the alternative that was guided, when the course names one
    // (alternative 0 is the route type of the settings).
    const uint32_t alternative = job_.type == RC_CALC_RESTORE ? list_.routeCondition : 0;
    if (alternative > 0 && alternative < static_cast<uint32_t>(rc::kRouteTypeCount)) routeType_ = alternative;
    if (job_.type == RC_CALC_MULTI_ROUTE && splits)
        MultiRoute(dest);
    else if (job_.type == RC_CALC_RESTORE && splits && routeType_ == static_cast<int>(alternative))
        MultiRoute(dest, routeType_);
    else
        Regular();
}

void Calculation::Regular() {
    rc::RoadPoint from{};
    bool fromOk = SnapPoint(start_, &from);
    // The automatic route changes happen while driving: they start where the vehicle is.
    const uint32_t t = job_.type;
    int32_t x = 0, y = 0;
    if ((t == RC_CALC_REROUTE_FULL || t == RC_CALC_REROUTE || t == RC_CALC_AUTO_DETOUR || t == RC_CALC_ROUNDABOUT ||
         t == RC_CALC_TRAFFIC_DETOUR) &&
        MM_GetCurrentPosition && MM_GetCurrentPosition(&x, &y) == 0) {
        rc::RoadPoint vehicle{};
        if (router_.Snap(x, y, &vehicle)) from = vehicle, fromOk = true;
    }
    uint32_t distance = 0, time = 0, toll = 0;
    for (size_t k = 0; k < targets_.size(); ++k) {
        if (Cancelled()) return;
        const int point = targets_[k];
        rc::RoadPoint to{};
        bool toOk = SnapPoint(point, &to);
        rc::RouteResult route;
        bool avoided = false;
        bool found = fromOk && toOk && Leg(from, to, routeType_, mods_, route, avoided);
        if (Cancelled()) return;
        rcw::SectionTotals totals{};
        if (found &&
            rcw::StoreSection(router_, job_.course, point - 1, point, from, to, route, routeType_, &totals) != 0)
            found = false;
        if (found) {
            distance += totals.distance;
            time += totals.time;
            toll += totals.toll;
            EDBS_ConditionEntry& entry = block_.entries[routeType_];
            FillEntry(&entry, distance, time, static_cast<uint32_t>(routeType_), toll);
            Finish(distance, time, toll);
        }
        EDBS_Engine_SetPointCalcInfo(job_.course, point, 2, found ? 1 : 2, avoided ? 1 : 0);
        Progress(static_cast<int>(k + 1), static_cast<int>(targets_.size()));
        Notify(point);
        // The next leg starts where this one was meant to end, reached or not.
        from = to;
        fromOk = toOk;
    }
}

// Four alternatives to one destination, one per route type; links taken by an earlier
// alternative cost more, so that the alternatives differ where the roads allow it.
void Calculation::MultiRoute(int point, int only) {
    rc::RoadPoint from{}, to{};
    const bool snapped = SnapPoint(start_, &from) && SnapPoint(point, &to);
    bool anyFound = false, anyAvoided = false;
    // The links taken by an earlier alternative, with the penalty the request gave them: they
    // are made dearer in the request's own modifiers and given it back at the end.
    std::unordered_map<uint32_t, uint8_t> used;
    struct Restore {
        rc::LinkMods& mods;
        const std::unordered_map<uint32_t, uint8_t>& used;
        ~Restore() {
            for (const auto& [link, penalty] : used) mods.SetPenalty(link, penalty);
        }
    } restore{mods_, used};
    rcw::SectionTotals first{};
    std::vector<std::vector<uint32_t>> earlier;
    const int last = only < 0 ? rc::kRouteTypeCount - 1 : only;
    for (int k = 0; k <= last; ++k) {
        if (Cancelled()) return;
        rc::RouteResult route;
        bool avoided = false, found = false;
        // Same route as an earlier alternative: make the earlier links dearer and try again.
        for (uint8_t penalty : kAlternativePenalties) {
            for (const auto& [link, own] : used) mods_.SetPenalty(link, std::max(own, penalty));
            found = snapped && Leg(from, to, k, mods_, route, avoided);
            if (!found || Cancelled() || std::find(earlier.begin(), earlier.end(), route.edges) == earlier.end()) break;
        }
        if (Cancelled()) return;
        rcw::SectionTotals totals{};
        const bool kept = only < 0 || k == only;
        const int section = only < 0 ? k : point - 1;
        if (found && kept &&
            rcw::StoreSection(router_, job_.course, section, point, from, to, route, k, &totals) != 0)
            found = false;
        if (found) {
            if (kept) {
                anyFound = true;
                anyAvoided = anyAvoided || avoided;
            }
            if (k == (only < 0 ? 0 : only)) first = totals;
            if (kept) FillEntry(&block_.entries[k], totals.distance, totals.time, static_cast<uint32_t>(k), totals.toll);
            for (uint32_t edge : route.edges) {
                const uint32_t link = router_.Graph().OutEdge(edge).link;
                used.emplace(link, mods_.Penalty(link));   // the first time only: the request's own
            }
            earlier.push_back(route.edges);
        }
        Progress(k + 1, last + 1);
    }
    if (anyFound) Finish(first.distance, first.time, first.toll);
    EDBS_Engine_SetPointCalcInfo(job_.course, point, 2, anyFound ? 1 : 2, anyAvoided ? 1 : 0);
    Notify(point);
}

// Waypoints in any order: the order of the waypoints before the last destination that makes
// the whole route cheapest; the course's points are rewritten in that order.
void Calculation::ReorderWaypoints() {
    std::vector<int> stops;   // start, waypoints, destination
    stops.push_back(start_);
    stops.insert(stops.end(), targets_.begin(), targets_.end());
    const size_t n = stops.size();
    std::vector<rc::RoadPoint> at(n);
    for (size_t i = 0; i < n; ++i)
        if (!SnapPoint(stops[i], &at[i])) return;
    std::vector<uint64_t> cost(n * n, rc::kInfinity);
    for (size_t i = 0; i + 1 < n; ++i)
        for (size_t j = 1; j < n; ++j) {
            if (i == j || Cancelled()) continue;
            rc::RouteResult route;
            bool avoided = false;
            mods_.allowAvoided = false;
            if (Leg(at[i], at[j], routeType_, mods_, route, avoided)) cost[i * n + j] = route.cost;
        }
    if (Cancelled()) return;
    std::vector<size_t> order(n - 2), bestOrder;
    for (size_t i = 0; i < order.size(); ++i) order[i] = i + 1;
    uint64_t best = rc::kInfinity;
    do {
        uint64_t total = 0;
        size_t prev = 0;
        for (size_t k = 0; k <= order.size() && total != rc::kInfinity; ++k) {
            size_t next = k < order.size() ? order[k] : n - 1;
            uint64_t c = cost[prev * n + next];
            total = c == rc::kInfinity ? rc::kInfinity : total + c;
            prev = next;
        }
        if (total < best) {
            best = total;
            bestOrder = order;
        }
    } while (std::next_permutation(order.begin(), order.end()));
    if (bestOrder.empty()) return;
    CoursePointList reordered = list_;
    for (size_t k = 0; k < bestOrder.size(); ++k) {
        const int slot = targets_[k];
        if (stops[bestOrder[k]] == slot) continue;
        reordered.points[slot] = list_.points[stops[bestOrder[k]]];
        if (EDBS_PutCoursePoint(job_.course, slot, &reordered.points[slot]) != EDBS_OK) return;
    }
    list_ = reordered;
}

void WorkerLoop() {
    Engine& e = E();
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> lock(e.m);
            const auto readyToTell = [&] { return e.readyUntold && e.notices[3]; };
            e.cv.wait(lock, [&] { return e.quit || !e.queue.empty() || readyToTell(); });
            if (e.quit) return;
            if (readyToTell()) {
                // Once a start, when the road data is loaded and the system listens: it may
                // offer the route of the last run again.
                const RC_NoticeCallback tell = e.notices[3];
                e.readyUntold = false;
                lock.unlock();
                tell(EDBA_INVALID_COURSEID, 0);
                continue;
            }
            job = e.queue.front();
            e.queue.pop_front();
            e.busyCourse = job.course;
            e.computing = true;
            e.progress = 0;
            e.cancel = false;
            e.cv.wait(lock, [&] { return !e.hold || e.cancel.load() || e.quit; });
        }
        Calculation(e, job).Run();
        e.router->ReleaseSearch();
        {
            std::lock_guard<std::mutex> lock(e.m);
            const bool requeued = std::any_of(e.queue.begin(), e.queue.end(),
                                              [&](const Job& j) { return j.course == job.course; });
            // Stopped: nothing of this course stays "calculating".
            if (e.cancel.load() && !requeued) ResetPending(job.course);
            e.busyCourse = EDBA_INVALID_COURSEID;
            e.computing = false;
            e.cancel = false;
        }
        e.cv.notify_all();
    }
}

int32_t SetNotice(int k, RC_NoticeCallback cb) {
    {
        std::lock_guard<std::mutex> lock(E().m);
        E().notices[k] = cb;
    }
    E().cv.notify_all();
    return 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// Lifecycle
// ---------------------------------------------------------------------------

int32_t RCEngine_Initialize(int32_t /*mode*/) { return 0; }

int32_t RCEngine_Start() {
    Engine& e = E();
    std::lock_guard<std::mutex> lock(e.m);
    if (e.started) return 0;
    e.mapOpen = MapData_Open(nullptr) == 0;
    const MapDataGraph* g = e.mapOpen ? MapData_GetGraph() : nullptr;
    char reason[256] = "";
    if (g && g->nodeCount > 0 && g->linkCount > 0) {
        e.router = std::make_unique<rc::Router>(g);
        if (!e.router->Ready()) {
            snprintf(reason, sizeof reason, "%s", e.router->Error().c_str());
            e.router.reset();
        }
    } else {
        MapData_GetLastError(reason, sizeof reason);
        if (!reason[0]) snprintf(reason, sizeof reason, "empty road graph");
    }
    if (!e.router)
        VKL_Error_Report_Write_SrcFile(__FILE__, __LINE__, 0, 2,
                                       "route calculation: no usable road data (%s), routes cannot be calculated",
                                       reason);
    e.quit = false;
    e.started = true;
    e.readyUntold = e.router != nullptr;
    e.worker = std::thread(WorkerLoop);
    e.workerId = e.worker.get_id();
    return 0;
}

int32_t RCEngine_Stop() {
    Engine& e = E();
    std::thread worker;
    {
        std::lock_guard<std::mutex> lock(e.m);
        if (!e.started) return 0;
        e.quit = true;
        e.cancel = true;
        e.hold = false;
        for (const Job& job : e.queue) ResetPending(job.course);
        e.queue.clear();
        worker = std::move(e.worker);
    }
    e.cv.notify_all();
    if (worker.joinable()) {
        if (worker.get_id() == std::this_thread::get_id()) worker.detach();
        else worker.join();
    }
    std::lock_guard<std::mutex> lock(e.m);
    e.router.reset();
    if (e.mapOpen) MapData_Close();
    e.mapOpen = false;
    e.started = false;
    return 0;
}

int32_t RCEngine_Finalize() {
    RCEngine_Stop();
    std::lock_guard<std::mutex> lock(E().m);
    E().finished = nullptr;
    for (auto& n : E().notices) n = nullptr;
    E().rerouteA = 0;
    E().rerouteB = 0;
    return 0;
}

int32_t RC_IsRoutingAvailable() {
    std::lock_guard<std::mutex> lock(E().m);
    return E().started && E().router ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Callbacks
// ---------------------------------------------------------------------------

int32_t RC_RegisterCalcFinished(RC_CalcFinishedCallback callback) {
    std::lock_guard<std::mutex> lock(E().m);
    E().finished = callback;
    return 0;
}
int32_t RC_UnregisterCalcFinished() { return RC_RegisterCalcFinished(nullptr); }
int32_t RC_RegisterNoticeA(RC_NoticeCallback callback) { return SetNotice(0, callback); }
int32_t RC_RegisterNoticeB(RC_NoticeCallback callback) { return SetNotice(1, callback); }
int32_t RC_RegisterNoticeC(RC_NoticeCallback callback) { return SetNotice(2, callback); }
int32_t RC_RegisterNoticeD(RC_NoticeCallback callback) { return SetNotice(3, callback); }
int32_t RC_UnregisterNoticeA() { return SetNotice(0, nullptr); }
int32_t RC_UnregisterNoticeB() { return SetNotice(1, nullptr); }
int32_t RC_UnregisterNoticeC() { return SetNotice(2, nullptr); }

// ---------------------------------------------------------------------------
// Calculation control
// ---------------------------------------------------------------------------

int32_t RC_StartCalculate(CourseID current, CourseID course, uint32_t calcType) {
    if (course < 0 || calcType < RC_CALC_REGULAR || calcType > RC_CALC_TRAFFIC_DETOUR) return -1;
    CoursePointList list;
    if (EDBS_GetCoursePoints(course, &list) != EDBS_OK) return -1;
    // Only a present, not passed point after the start is something to calculate.
    std::vector<int> pending;
    int first = -1;
    for (int i = 0; i < EDBS_COURSE_POINTS; ++i) {
        if (!Present(list.points[i])) continue;
        if (first < 0) first = i;
        else if (!list.points[i].passed) pending.push_back(i);
    }
    if (pending.empty()) return -1;
    Engine& e = E();
    {
        std::lock_guard<std::mutex> lock(e.m);
        if (!e.started || !e.router) return -1;
        // A new request for a course replaces the one still waiting for it.
        e.queue.erase(std::remove_if(e.queue.begin(), e.queue.end(), [&](const Job& j) { return j.course == course; }),
                      e.queue.end());
        if (e.busyCourse == course) e.cancel = true;
        SetPending(course, pending, 1);
        e.queue.push_back({current, course, calcType});
    }
    e.cv.notify_all();
    return 0;
}

int32_t RC_StopCalculate(CourseID course) {
    if (course < 0) return 0;
    Engine& e = E();
    std::unique_lock<std::mutex> lock(e.m);
    const size_t before = e.queue.size();
    e.queue.erase(std::remove_if(e.queue.begin(), e.queue.end(), [&](const Job& j) { return j.course == course; }),
                  e.queue.end());
    if (e.queue.size() != before) ResetPending(course);
    if (e.busyCourse == course) {
        e.cancel = true;
        e.cv.notify_all();
        // Wait until the search has let go of the course, unless this is the engine's own
        // thread (a stop from the finished callback) or the worker is in that callback.
        if (std::this_thread::get_id() != e.workerId)
            e.cv.wait_for(lock, std::chrono::seconds(10), [&] { return e.busyCourse != course || !e.computing; });
    }
    return 0;
}

uint8_t RC_GetCalcProgress(CourseID course) {
    Engine& e = E();
    std::lock_guard<std::mutex> lock(e.m);
    if (course >= 0 && e.busyCourse == course) return e.progress;
    for (const Job& j : e.queue)
        if (j.course == course) return 0;
    return 100;
}

int32_t RC_GetMultiRouteCondition(CourseID course, EDBS_MultiRouteCondition* block) {
    if (!block || course < 0) return -1;
    int rc = EDBS_GetMultiRouteCondition(course, block);
    if (rc == EDBS_OK) return 0;
    // A course made from one alternative of another: its own entry from its summaries.
    CoursePointList list;
    if (EDBS_GetCoursePoints(course, &list) != EDBS_OK) return -1;
    memset(block, 0, sizeof *block);
    if (list.routeCondition >= 20) return 0;
    uint32_t distance = 0, time = 0, toll = 0;
    for (int s = 0; s < EDBS_COURSE_SECTIONS; ++s) {
        EDBS_SectionSummary summary;
        if (EDBS_GetSectionSummary(course, s, &summary) != EDBS_OK) continue;
        distance += summary.distance;
        time += summary.time;
        toll += summary.toll;
    }
    FillEntry(&block->entries[list.routeCondition], distance, time, list.routeCondition, toll);
    return 0;
}

int32_t RC_SetRerouteParamA(uint8_t value) {
    std::lock_guard<std::mutex> lock(E().m);
    E().rerouteA = value;
    return 0;
}

int32_t RC_SetRerouteParamB(uint32_t value) {
    std::lock_guard<std::mutex> lock(E().m);
    E().rerouteB = value;
    return 0;
}

int32_t RC_TakeOverCourse(CourseID from, CourseID to) {
    if (from < 0 || to < 0) return -1;
    return EDBS_Engine_CopyResults(from, to) == EDBS_OK ? 0 : -1;
}

void RC_Test_HoldCalculations(int32_t hold) {
    {
        std::lock_guard<std::mutex> lock(E().m);
        E().hold = hold != 0;
    }
    E().cv.notify_all();
}
