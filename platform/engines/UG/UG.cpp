#include "platform/engines/UG.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

#include "platform/edbs/EDBS.h"
#include "platform/engines/EngineTrace.h"
#include "platform/engines/MM.h"
#include "platform/engines/MapData.h"
#include "platform/engines/SoundManager.h"
#include "platform/engines/UG/UGRoute.h"
#include "platform/vkl/VKL.h"

// The matched position of the map-matching engine, when it offers one, and its road (with the
// vehicle's heading).
int32_t MM_GetCurrentPosition(int32_t* x, int32_t* y) __attribute__((weak));
int32_t MM_GetCurrentRoad(MM_RoadInfo* info) __attribute__((weak));

namespace {

using Notice = std::function<void()>;

struct Callbacks {
#define UG_SLOT(number, name, type) std::atomic<type> name{nullptr};
    UG_NOTICES(UG_SLOT)
#undef UG_SLOT
};

Callbacks& Cb() {
    static Callbacks* c = new Callbacks;
    return *c;
}

// A junction picture of the guided course: one junction, or two close ones that share it.
struct Picture {
    size_t first;          // into Route::manoeuvres
    int32_t second = -1;   // the junction paired with it, -1 none
    uint32_t tag = 0;      // sequence value A of its announcement
};

struct Engine {
    std::mutex m;
    std::condition_variable wake, progressed;
    bool started = false;

    // Guidance.
    bool guiding = false;
    ug::Route route;
    bool simulation = false;
    bool holding = false;   // between UG_BeginStop and UG_EndStop
    std::thread worker;
    std::thread::id workerId;
    bool quit = false;

    // Where the vehicle is.
    double progress = 0;
    int32_t road = -1;   // road-list number at the progress, -1 before the first fix
    int32_t link = -1;
    bool located = false;
    int32_t lastX = 0, lastY = 0;
    bool havePosition = false;
    int offRoute = 0;
    bool rerouteSent = false;
    std::map<CourseID, int32_t> rerouteFlags;
    bool arrived[EDBS_COURSE_POINTS] = {};
    uint32_t shownId = 0;   // the guide point on show
    int32_t laneShown = -1;   // index into route.lanes of the lanes on show
    uint32_t laneDistance = 0;
    int32_t signShown = -1;   // index into route.signs
    size_t signNext = 0;      // first sign not yet passed
    int32_t zoneInside = -1;  // index into route.zones
    size_t zoneNext = 0;      // first zone stretch not yet left
    bool nearSpoken = false;
    std::string prompt;     // the last prompt spoken, GBK
    std::vector<Picture> pictures;   // of the route, in its order
    size_t pictureNext = 0;          // first picture neither announced nor passed
    int32_t pictureShown = -1;       // index into pictures of the one announced
    uint32_t pictureSequence = 0;    // the last sequence value handed out; never reset
    // The withdrawal of every announcement delivered and not yet withdrawn, by the tag.
    std::map<uint32_t, UG_MVGuideInfo> picturesHeld;

    // Work for the guidance thread.
    bool testPosition = false;
    int32_t testX = 0, testY = 0;
    uint32_t followDelayMs = 0;   // tests: a guidance thread that gets the processor late
    uint32_t fixWanted = 0, fixDone = 0;
    bool matchPending = false;
    std::deque<std::pair<uint64_t, Notice>> work;
    uint64_t workQueued = 0, workDone = 0;

    std::map<uint32_t, uint32_t> brokenChain;
    std::map<uint64_t, uint32_t> params;
    uint32_t userCalcFlag = 0;
    // The route strip's drawing area in screen pixels (left, top, right, bottom).
    int32_t strip[4] = {0, 0, 0, 0};
    bool stripSet = false;
    std::vector<UG_GuidanceEntry> entries;   // roadside stations: only tests give them

    VKL_Allocator allocator = nullptr;
    std::map<uint32_t, void*> attached;
    uint32_t nextHandle = 1;
};

Engine& E() {
    static Engine* e = new Engine;
    return *e;
}

bool OnWorker() { return std::this_thread::get_id() == E().workerId; }

void Speak(const std::string& text) {
    if (text.empty()) return;
    SoundManager_TextRequest request{0, 0, static_cast<uint32_t>(text.size() + 1), text.c_str()};
    SoundManager_PromptKind kind{6, 0, 0};
    const int32_t handle = SoundManager_CreatePrompt(&request, &kind, 0, 0);
    if (handle > 0) SoundManager_PlayPrompt(handle);
}

std::string Distance(uint32_t metres) {
    const uint32_t rounded = metres >= 100 ? (metres + 50) / 100 * 100 : std::max<uint32_t>(10, (metres + 5) / 10 * 10);
    return ug::Gbk(u"前方") + std::to_string(rounded) + ug::Gbk(u"米，");
}

std::string PromptFor(const ug::Manoeuvre& m, uint32_t distance, bool near) {
    const std::string action = ug::ActionText(m.type, m.point);
    return near ? action : Distance(distance) + action;
}

void Copy(char* dst, size_t size, const std::string& src) {
    const size_t n = std::min(size - 1, src.size());
    memcpy(dst, src.data(), n);
    dst[n] = 0;
}

bool RerouteOn(const Engine& e) {
    auto it = e.rerouteFlags.find(e.route.course);
    return it == e.rerouteFlags.end() || it->second != 0;
}

// ---- One fix on the guidance thread (under the engine lock; notices are only collected) --

UG_GuidePointNotice GuidePoint(const ug::Manoeuvre& m, uint32_t state, uint32_t distance) {
    UG_GuidePointNotice n;
    memset(&n, 0, sizeof n);
    n.id = m.id;
    n.state = state;
    n.type = m.type;
    n.distance = distance;
    n.x = m.x;
    n.y = m.y;
    n.routePosition = static_cast<uint32_t>(std::lround(m.pos));
    Copy(n.name, sizeof n.name, m.name);
    return n;
}

void GuidePointNotices(std::vector<Notice>& out, CourseID course, const UG_GuidePointNotice& n) {
    out.push_back([course, n] {
        if (auto cb = Cb().GuidePoint.load()) cb(course, &n);
    });
    const UG_ShortGuidePointNotice s{n.id, n.state, n.distance, n.x, n.y, n.routePosition};
    out.push_back([course, s] {
        if (auto cb = Cb().GuidePointShort.load()) cb(course, &s);
    });
}

// ---- Lanes, signs and zones of the map data along the course ---------------------------------

// The notice's bits of a lane of the map data.
uint8_t LaneBits(uint8_t map) {
    uint8_t bits = 0;
    if (map & MAPDATA_LANE_STRAIGHT) bits |= UG_LANE_STRAIGHT;
    if (map & MAPDATA_LANE_LEFT) bits |= UG_LANE_LEFT;
    if (map & MAPDATA_LANE_RIGHT) bits |= UG_LANE_RIGHT;
    if (map & MAPDATA_LANE_UTURN) bits |= UG_LANE_UTURN;
    return bits;
}

UG_LaneNotice LaneNotice(const ug::LaneStop& stop, uint32_t state, uint32_t distance) {
    UG_LaneNotice n;
    memset(&n, 0, sizeof n);
    n.id = stop.id;
    n.state = state;
    n.type = stop.type;
    n.value12 = distance;
    n.laneCount = static_cast<uint8_t>(std::min<uint32_t>(stop.count, 16));
    n.value36 = stop.recommended;
    for (uint32_t i = 0; i < n.laneCount; ++i) n.lanes[i].code = LaneBits(stop.lanes[i]);
    return n;
}

UG_SignNotice SignNotice(const ug::SignStop& stop, uint32_t state, uint32_t distance) {
    UG_SignNotice n;
    memset(&n, 0, sizeof n);
    n.id = stop.id;
    n.value4 = static_cast<uint16_t>(std::min<uint32_t>(distance, 0xFFFF));
    n.value8 = static_cast<uint32_t>(std::lround(stop.pos));
    n.value16 = stop.link;
    n.state = state;
    n.byte25 = static_cast<uint8_t>(stop.code);
    n.x = stop.x;
    n.y = stop.y;
    return n;
}

UG_ZoneNotice ZoneNotice(const ug::ZoneStretch& z, uint32_t kind, uint32_t progress) {
    UG_ZoneNotice n;
    memset(&n, 0, sizeof n);
    n.kind = kind;
    n.subKind = z.kind > 0 ? z.kind - 1 : 0;
    n.position = progress;
    n.end = static_cast<uint32_t>(std::lround(z.end));
    n.x = z.endX;
    n.y = z.endY;
    n.value24 = z.id;
    n.value28 = static_cast<uint16_t>(std::min(65535.0, std::max(0.0, std::round(z.end - z.start))));
    n.byte30 = static_cast<uint8_t>(z.picture);
    n.byte31 = static_cast<uint8_t>(z.speedLimit);
    return n;
}

void SendLane(std::vector<Notice>& out, CourseID course, const UG_LaneNotice& n) {
    out.push_back([course, n] {
        if (auto cb = Cb().Lane.load()) cb(course, &n);
    });
}
void SendSign(std::vector<Notice>& out, CourseID course, const UG_SignNotice& n) {
    out.push_back([course, n] {
        if (auto cb = Cb().Sign.load()) cb(course, &n);
    });
}
void SendZone(std::vector<Notice>& out, const UG_ZoneNotice& n) {
    out.push_back([n] {
        if (auto cb = Cb().Zone.load()) cb(&n);
    });
}

// The lanes of the next junction that has them, the next sign and the zone the vehicle is in,
// at the current progress.
void FollowMapRecords(Engine& e, bool moved, std::vector<Notice>& out) {
    const ug::Route& r = e.route;
    const CourseID course = r.course;
    const double at = e.progress;
    const uint32_t progress = static_cast<uint32_t>(std::lround(at));

    if (e.laneShown >= 0 && at >= r.lanes[e.laneShown].pos) {
        SendLane(out, course, LaneNotice(r.lanes[e.laneShown], UG_STATE_HIDE, 0));
        e.laneShown = -1;
    }
    for (size_t k = 0; k < r.lanes.size(); ++k) {
        const ug::LaneStop& stop = r.lanes[k];
        if (stop.pos <= at) continue;
        const uint32_t distance = static_cast<uint32_t>(std::lround(stop.pos - at));
        if (e.laneShown == static_cast<int32_t>(k)) {
            if (distance != e.laneDistance) SendLane(out, course, LaneNotice(stop, UG_STATE_UPDATE, distance));
        } else if (distance <= UG_LANE_DISTANCE) {
            e.laneShown = static_cast<int32_t>(k);
            SendLane(out, course, LaneNotice(stop, UG_STATE_SHOW, distance));
        }
        e.laneDistance = distance;
        break;
    }

    if (e.signShown >= 0 && at >= r.signs[e.signShown].pos) {
        SendSign(out, course, SignNotice(r.signs[e.signShown], 2, 0));
        e.signShown = -1;
    }
    while (e.signNext < r.signs.size() && r.signs[e.signNext].pos <= at) ++e.signNext;   // passed unseen
    if (e.signShown < 0 && e.signNext < r.signs.size()) {
        const ug::SignStop& stop = r.signs[e.signNext];
        const uint32_t distance = static_cast<uint32_t>(std::lround(stop.pos - at));
        if (distance <= UG_SIGN_DISTANCE) {
            e.signShown = static_cast<int32_t>(e.signNext++);
            SendSign(out, course, SignNotice(stop, 1, distance));
        }
    }

    if (e.zoneInside >= 0 && at >= r.zones[e.zoneInside].end) {
        SendZone(out, ZoneNotice(r.zones[e.zoneInside], 3, progress));
        e.zoneInside = -1;
    }
    while (e.zoneNext < r.zones.size() && r.zones[e.zoneNext].end <= at) ++e.zoneNext;   // driven past unseen
    if (e.zoneInside >= 0) {
        if (moved) SendZone(out, ZoneNotice(r.zones[e.zoneInside], 2, progress));
    } else if (e.zoneNext < r.zones.size() && r.zones[e.zoneNext].start <= at) {
        e.zoneInside = static_cast<int32_t>(e.zoneNext++);
        SendZone(out, ZoneNotice(r.zones[e.zoneInside], 1, progress));
    }
}

// Withdraws the lanes, sign and zone on show (the course is about to change).
void WithdrawMapRecords(Engine& e, std::vector<Notice>& out) {
    const ug::Route& r = e.route;
    if (e.laneShown >= 0) SendLane(out, r.course, LaneNotice(r.lanes[e.laneShown], UG_STATE_HIDE, 0));
    if (e.signShown >= 0) SendSign(out, r.course, SignNotice(r.signs[e.signShown], 2, 0));
    if (e.zoneInside >= 0)
        SendZone(out, ZoneNotice(r.zones[e.zoneInside], 3, static_cast<uint32_t>(std::lround(e.progress))));
    e.laneShown = e.signShown = e.zoneInside = -1;
}

// ---- Junction pictures ---------------------------------------------------------------------------

uint32_t NewAttached(Engine& e, const void* data, size_t size);

// 0 expressway, 1 city expressway, 2 other: the road that leads to the manoeuvre.
uint32_t PictureRoadClass(const ug::Route& r, const ug::Manoeuvre& m) {
    const uint16_t c = m.link >= 0 && m.link < static_cast<int32_t>(r.links.size()) ? r.links[m.link].roadClass
                                                                                    : uint16_t(MAPDATA_CLASS_LOCAL);
    return c == MAPDATA_CLASS_HIGHWAY ? 0 : c == MAPDATA_CLASS_CITY_EXPRESSWAY ? 1 : 2;
}

int32_t PictureShowDistance(uint32_t roadClass) {
    return roadClass == 0 ? UG_PICTURE_SHOW_EXPRESSWAY : roadClass == 1 ? UG_PICTURE_SHOW_URBAN : UG_PICTURE_SHOW_ORDINARY;
}

// Metres from the manoeuvre before (or the start of the course).
int32_t PictureDisplayLimit(const ug::Route& r, size_t k) {
    const double before = k > 0 ? r.manoeuvres[k - 1].pos : 0.0;
    return static_cast<int32_t>(std::lround(std::max(0.0, r.manoeuvres[k].pos - before)));
}

// How far before the junction the guide view starts preparing its picture.
int32_t PicturePrepareDistance(const ug::Route& r, size_t k) {
    const int32_t show = PictureShowDistance(PictureRoadClass(r, r.manoeuvres[k]));
    return show + std::min(show, PictureDisplayLimit(r, k));
}

// The turning junctions; one that follows the manoeuvre before it closer than its own show
// distance shares the picture of that junction.
std::vector<Picture> PlanPictures(const ug::Route& r) {
    std::vector<Picture> out;
    for (size_t k = 0; k < r.manoeuvres.size(); ++k) {
        const ug::Manoeuvre& m = r.manoeuvres[k];
        if (m.point || m.departure) continue;   // no junction to picture
        if (!out.empty() && out.back().second < 0 && out.back().first + 1 == k &&
            m.pos - r.manoeuvres[k - 1].pos < PictureShowDistance(PictureRoadClass(r, m))) {
            out.back().second = static_cast<int32_t>(k);
            continue;
        }
        out.push_back({k, -1, 0});
    }
    return out;
}

UG_MVGuideInfo PictureRecord(const ug::Route& r, size_t k, uint32_t kind, uint32_t sequence, int32_t behind) {
    const ug::Manoeuvre& m = r.manoeuvres[k];
    UG_MVGuideInfo n;
    memset(&n, 0, sizeof n);
    n.pointId = m.id;
    n.sequenceA = sequence;
    n.kind = kind;
    n.flags28 = UG_PICTURE_JUNCTION;
    n.routePosition = static_cast<int32_t>(std::lround(m.pos));
    n.displayLimit = PictureDisplayLimit(r, k);
    n.x = m.x;
    n.y = m.y;
    n.roadClassShow = n.roadClassName = PictureRoadClass(r, m);
    Copy(n.name, sizeof n.name, m.name);
    n.roadArgs[0] = static_cast<uint32_t>(std::max(0, behind));
    return n;
}

UG_MVGuideInfo WithdrawalOf(const UG_MVGuideInfo& info) {
    UG_MVGuideInfo w = info;
    w.kind = 3;
    w.paired = 0;
    w.second = 0;
    return w;
}

// Announces a picture; once delivered, its withdrawal is held under the tag (its sequence A).
void AnnouncePicture(std::vector<Notice>& out, const UG_MVGuideInfo& info, bool paired,
                     const UG_MVGuideInfo& second) {
    out.push_back([info, paired, second] {
        const auto cb = Cb().MVGuideInfo.load();
        if (!cb) return;
        Engine& e = E();
        UG_MVGuideInfo n = info;
        uint32_t handle = 0;
        if (paired) {
            std::lock_guard<std::mutex> lock(e.m);
            handle = NewAttached(e, &second, sizeof second);
        }
        n.paired = handle ? 1 : 0;   // without room for the second record: the first junction alone
        n.second = handle;
        cb(&n);
        UG_FreeAttachedBuffer(handle);
        std::lock_guard<std::mutex> lock(e.m);
        e.picturesHeld[info.sequenceA] = WithdrawalOf(handle ? second : info);
    });
}

void WithdrawPicture(std::vector<Notice>& out, uint32_t tag) {
    out.push_back([tag] {
        Engine& e = E();
        UG_MVGuideInfo w;
        {
            std::lock_guard<std::mutex> lock(e.m);
            auto it = e.picturesHeld.find(tag);
            if (it == e.picturesHeld.end()) return;   // never delivered
            w = it->second;
            e.picturesHeld.erase(it);
        }
        if (auto cb = Cb().MVGuideInfo.load()) cb(&w);
    });
}

// Withdraws every picture delivered and not withdrawn yet (without the engine lock).
void WithdrawHeldPictures() {
    std::map<uint32_t, UG_MVGuideInfo> held;
    {
        std::lock_guard<std::mutex> lock(E().m);
        held.swap(E().picturesHeld);
    }
    const auto cb = Cb().MVGuideInfo.load();
    for (const auto& h : held)
        if (cb) cb(&h.second);
}

// The picture of the next junction ahead is announced in time for its preparation, and
// withdrawn once the vehicle has reached its (last) junction; a picture whose (first) junction
// the vehicle passes before it is announced says nothing.
void FollowPictures(Engine& e, std::vector<Notice>& out) {
    const ug::Route& r = e.route;
    auto last = [&](const Picture& p) { return r.manoeuvres[p.second >= 0 ? size_t(p.second) : p.first].pos; };
    if (e.pictureShown >= 0 && e.progress >= last(e.pictures[e.pictureShown])) {
        WithdrawPicture(out, e.pictures[e.pictureShown].tag);
        e.pictureShown = -1;
    }
    while (e.pictureNext < e.pictures.size() && e.progress >= r.manoeuvres[e.pictures[e.pictureNext].first].pos)
        ++e.pictureNext;
    if (e.pictureShown >= 0 || e.pictureNext >= e.pictures.size()) return;
    Picture& p = e.pictures[e.pictureNext];
    const int32_t prepare = PicturePrepareDistance(r, p.first);
    if (r.manoeuvres[p.first].pos - e.progress > prepare + UG_PICTURE_LEAD) return;
    auto sequence = [&] {
        if (++e.pictureSequence == 0) ++e.pictureSequence;
        return e.pictureSequence;
    };
    const UG_MVGuideInfo info = PictureRecord(r, p.first, 1, sequence(), prepare);
    UG_MVGuideInfo second;
    memset(&second, 0, sizeof second);
    if (p.second >= 0) {
        const double gap = r.manoeuvres[p.second].pos - r.manoeuvres[p.first].pos;
        second = PictureRecord(r, size_t(p.second), 1, sequence(), prepare + static_cast<int32_t>(std::lround(gap)));
    }
    p.tag = info.sequenceA;
    AnnouncePicture(out, info, p.second >= 0, second);
    e.pictureShown = static_cast<int32_t>(e.pictureNext++);
}

int32_t RoadAt(const ug::Route& r, double pos);

void Follow(Engine& e, int32_t x, int32_t y, std::vector<Notice>& out) {
    const ug::Route& r = e.route;
    const CourseID course = r.course;
    e.lastX = x, e.lastY = y, e.havePosition = true;
    if (r.line.size() < 2) return;
    // Look a little behind the progress too, so that a fix that lags does not jump ahead.
    const ug::Match match = ug::MatchPosition(r, x, y, std::max(0.0, e.progress - UG_OFFROUTE_DISTANCE));
    if (match.offset > UG_OFFROUTE_DISTANCE) {
        ++e.offRoute;
        if (e.offRoute >= UG_OFFROUTE_FIXES && !e.rerouteSent && !e.simulation && RerouteOn(e)) {
            e.rerouteSent = true;
            out.push_back([course] {
                if (auto cb = Cb().AutoReroute.load()) cb(course, 0, 0, 1, 0, 0);
            });
        }
        return;
    }
    e.offRoute = 0;
    e.rerouteSent = false;
    const double before = e.progress;
    e.progress = std::max(e.progress, match.pos);
    const bool first = !e.located;
    e.located = true;
    const uint32_t progress = static_cast<uint32_t>(std::lround(e.progress));

    // Links passed.
    const int32_t now = ug::LinkAt(r, e.progress);
    const bool atEnd = e.progress >= r.Length() - UG_ARRIVAL_DISTANCE;
    const int32_t passedUpTo = atEnd ? static_cast<int32_t>(r.links.size()) : now;
    for (int32_t k = std::max(0, e.link); !first && k < passedUpTo; ++k) {
        const ug::RouteLink& l = r.links[k];
        const ug::RouteSection* sec = nullptr;
        for (const ug::RouteSection& s : r.sections)
            if (s.section == l.section) sec = &s;
        const uint32_t total = sec ? static_cast<uint32_t>(sec->linkCount) : 0;
        const uint32_t value = static_cast<uint32_t>(l.value), index = static_cast<uint32_t>(l.index);
        out.push_back([course, value, total, index] {
            if (auto cb = Cb().PassInfo.load()) cb(course, value, total, index);
        });
    }
    e.link = atEnd ? static_cast<int32_t>(r.links.size()) : now;

    // The road list follows the vehicle from road to road.
    const int32_t road = RoadAt(r, e.progress);
    if (road != e.road) {
        if (e.road >= 0)
            out.push_back([] {
                if (auto cb = Cb().Notice304.load()) cb(1);
            });
        e.road = road;
    }

    // Before the progress, which the guide view measures the pictures by.
    FollowPictures(e, out);

    if (first || progress != static_cast<uint32_t>(std::lround(before))) {
        out.push_back([course, progress] {
            if (auto cb = Cb().RouteProgress.load()) cb(course, progress);
        });
        out.push_back([course, progress] {
            if (auto cb = Cb().ListProgress.load()) cb(course, progress, 0);
        });
        // Position data A: the vehicle position; B: its (section, link).
        const ug::RouteLink& at = r.links[std::min<size_t>(now, r.links.size() - 1)];
        const std::array<uint32_t, 4> data{static_cast<uint32_t>(x), static_cast<uint32_t>(y),
                                           static_cast<uint32_t>(at.section), static_cast<uint32_t>(at.index)};
        out.push_back([course, progress, data] {
            if (auto cb = Cb().ProgressNotice.load()) cb(course, static_cast<int32_t>(progress), &data[0], &data[2], 0);
        });
    }

    // Guide points: the next manoeuvre ahead is shown, updated as it comes nearer and hidden once
    // passed; manoeuvres passed before they were shown say nothing.
    bool changed = first;
    for (const ug::Manoeuvre& m : r.manoeuvres) {
        if (m.id != e.shownId) continue;
        if (e.progress >= m.pos - (m.point ? UG_ARRIVAL_DISTANCE : 0)) {
            GuidePointNotices(out, course, GuidePoint(m, UG_STATE_HIDE, 0));
            e.shownId = 0;
            changed = true;
        }
    }
    const ug::Manoeuvre* ahead = nullptr;
    for (const ug::Manoeuvre& m : r.manoeuvres) {
        if (m.pos - (m.point ? UG_ARRIVAL_DISTANCE : 0) > e.progress && (!m.point || m.point >= r.firstPoint)) {
            ahead = &m;
            break;
        }
    }
    if (ahead) {
        const uint32_t distance = static_cast<uint32_t>(std::lround(ahead->pos - e.progress));
        if (e.shownId == ahead->id) {
            GuidePointNotices(out, course, GuidePoint(*ahead, UG_STATE_UPDATE, distance));
        } else if (distance <= UG_SHOW_DISTANCE) {
            e.shownId = ahead->id;
            e.nearSpoken = distance <= UG_PROMPT_NEAR;
            GuidePointNotices(out, course, GuidePoint(*ahead, UG_STATE_SHOW, distance));
            if (!ahead->point) {
                e.prompt = PromptFor(*ahead, distance, e.nearSpoken);
                out.push_back([text = e.prompt] { Speak(text); });
            }
        }
        if (e.shownId == ahead->id && !e.nearSpoken && distance <= UG_PROMPT_NEAR && !ahead->point) {
            e.nearSpoken = true;
            e.prompt = PromptFor(*ahead, distance, true);
            out.push_back([text = e.prompt] { Speak(text); });
        }
    }
    if (changed) {
        out.push_back([course] {
            if (auto cb = Cb().GuideUpdate.load()) cb(course);
        });
    }
    FollowMapRecords(e, first || progress != static_cast<uint32_t>(std::lround(before)), out);

    // Arrival, once per route point and in their order.
    for (const ug::RouteSection& s : r.sections) {
        if (s.point < r.firstPoint || e.arrived[s.point]) continue;
        if (e.progress < s.end - UG_ARRIVAL_DISTANCE) break;
        e.arrived[s.point] = true;
        const bool last = &s == &r.sections.back();
        const uint32_t point = static_cast<uint32_t>(s.point);
        e.prompt = last ? ug::Gbk(u"已到达目的地") : ug::Gbk(u"已到达途经地") + std::to_string(point);
        out.push_back([text = e.prompt] { Speak(text); });
        out.push_back([course, point] {
            if (auto cb = Cb().Arrival.load()) cb(course, point);
        });
    }
}

// ---- The guidance thread -------------------------------------------------------------------

void Dispatch(std::vector<Notice>& notices) {
    for (Notice& n : notices) {
        {
            std::lock_guard<std::mutex> lock(E().m);
            if (E().quit) return;
        }
        n();
    }
}

void WorkerLoop() {
    Engine& e = E();
    std::unique_lock<std::mutex> lock(e.m);
    {
        const CourseID course = e.route.course;
        lock.unlock();
        if (auto cb = Cb().GuideUpdate.load()) cb(course);
        lock.lock();
    }
    while (!e.quit) {
        const bool polling = !e.testPosition;
        auto ready = [&] { return e.quit || !e.work.empty() || e.fixWanted != e.fixDone || e.matchPending; };
        if (polling) e.wake.wait_for(lock, std::chrono::milliseconds(UG_POLL_MS), ready);
        else e.wake.wait(lock, ready);
        if (e.quit) break;
        std::vector<Notice> notices;
        uint64_t workDone = e.workDone;
        while (!e.work.empty()) {
            workDone = e.work.front().first;
            notices.push_back(std::move(e.work.front().second));
            e.work.pop_front();
        }
        const uint32_t fix = e.fixWanted;
        const bool fresh = fix != e.fixDone || e.matchPending || polling;
        e.matchPending = false;
        int32_t x = 0, y = 0;
        if (fresh && !e.holding) {
            bool have = e.testPosition;
            if (have) {
                x = e.testX, y = e.testY;
            } else {
                const uint32_t delay = e.followDelayMs;
                lock.unlock();   // the map-matching engine is asked without our lock
                if (delay) std::this_thread::sleep_for(std::chrono::milliseconds(delay));
                have = MM_GetCurrentPosition && MM_GetCurrentPosition(&x, &y) == 0;
                lock.lock();
            }
            if (have && e.guiding) Follow(e, x, y, notices);
        }
        if (e.holding) notices.clear();
        lock.unlock();
        Dispatch(notices);
        lock.lock();
        e.fixDone = fix;
        e.workDone = workDone;
        e.progressed.notify_all();
    }
    // The guide view keeps no picture of a course that is no longer guided.
    lock.unlock();
    WithdrawHeldPictures();
}

// Ends the guidance thread; waits for a notice in flight unless called from it.
void EndWorker(std::unique_lock<std::mutex>& lock) {
    Engine& e = E();
    e.guiding = false;
    if (!e.worker.joinable()) return;
    e.quit = true;
    e.wake.notify_all();
    e.progressed.notify_all();
    std::thread worker = std::move(e.worker);
    if (worker.get_id() == std::this_thread::get_id()) {
        worker.detach();
        return;
    }
    lock.unlock();
    worker.join();
    lock.lock();
    e.workerId = std::thread::id();
}

void ResetProgress(Engine& e) {
    e.progress = 0;
    e.link = -1;
    e.road = -1;
    e.located = false;
    e.offRoute = 0;
    e.rerouteSent = false;
    for (bool& a : e.arrived) a = false;
    e.shownId = 0;
    e.laneShown = e.signShown = e.zoneInside = -1;
    e.laneDistance = 0;
    e.signNext = e.zoneNext = 0;
    e.nearSpoken = false;
    e.prompt.clear();
    e.brokenChain.clear();
    e.pictures = PlanPictures(e.route);
    e.pictureNext = 0;
    e.pictureShown = -1;
}

// Runs a notice on the guidance thread and waits until it has run.
int32_t RunOnWorker(Notice notice) {
    Engine& e = E();
    std::unique_lock<std::mutex> lock(e.m);
    if (!e.guiding || !e.worker.joinable()) return -1;
    const uint64_t id = ++e.workQueued;
    e.work.emplace_back(id, std::move(notice));
    e.wake.notify_all();
    if (OnWorker()) return 0;
    const bool done = e.progressed.wait_for(lock, std::chrono::seconds(5), [&] { return e.workDone >= id || e.quit; });
    return done ? 0 : -1;
}

// ---- Guide items ------------------------------------------------------------------------------

uint32_t NewAttached(Engine& e, const void* data, size_t size) {
    if (!e.allocator) e.allocator = VKL_New_Allocator_By_Name("MODULE_ID_SF_TG", -1, 0);
    void* block = VKL_Malloc(e.allocator, size);
    if (!block) return 0;
    memcpy(block, data, size);
    const uint32_t handle = e.nextHandle++;
    if (e.nextHandle == 0) e.nextHandle = 1;
    e.attached[handle] = block;
    return handle;
}

// First link ahead of the vehicle: the walk starts there.
int32_t FirstItem(const Engine& e) {
    if (!e.guiding || e.route.links.empty()) return -1;
    const int32_t first = std::max(0, e.link);
    return first < static_cast<int32_t>(e.route.links.size()) ? first : -1;
}

const ug::Manoeuvre* ManoeuvreEnding(const ug::Route& r, int32_t link) {
    for (const ug::Manoeuvre& m : r.manoeuvres)
        if (m.link == link && !m.departure) return &m;
    return nullptr;
}

void FillItem(Engine& e, int32_t index, UG_GuideItemRecord* item) {
    const ug::Route& r = e.route;
    const ug::RouteLink& l = r.links[index];
    memset(item, 0, sizeof *item);
    item->key = static_cast<uint32_t>(index) + 1;
    item->endPosition = static_cast<uint32_t>(std::lround(l.end));
    item->section = static_cast<uint32_t>(l.section);
    const double from = std::max(l.start, std::min(l.end, e.progress));
    item->distance = static_cast<uint32_t>(std::lround(l.end - from));
    item->validity = 1;
    Copy(item->roadName, sizeof item->roadName, l.name);
    const ug::Manoeuvre* m = ManoeuvreEnding(r, index);
    if (!m) {
        item->flags = UG_ITEM_FOLDED;
    } else {
        item->type = m->type;
        item->flags = m->type == UG_TYPE_DESTINATION ? UG_ITEM_DESTINATION
                      : m->point                     ? UG_ITEM_WAYPOINT
                                                     : UG_ITEM_TURN;
        char texts[2][128] = {};
        Copy(texts[0], sizeof texts[0], m->name);
        Copy(texts[1], sizeof texts[1], ug::ActionText(m->type, m->point));
        item->attachedA = NewAttached(e, texts, sizeof texts);
    }
    const uint32_t value = static_cast<uint32_t>(l.value);
    item->attachedWord = NewAttached(e, &value, sizeof value);
}

bool GuidedCourse(const Engine& e, CourseID course) { return e.guiding && e.route.course == course; }

// The road-list rows: the named stretches of the sections in course order, each with
// its stretch of the course and its links (indexes into Route::links).
struct RoadStretch {
    const ResultLinkRecord* road;
    double start, end;
    std::vector<int32_t> links;
};

std::vector<RoadStretch> RoadStretches(const ug::Route& r) {
    std::vector<RoadStretch> out;
    for (const ug::RouteSection& s : r.sections) {
        double pos = s.start;
        int32_t link = s.firstLink;
        const int32_t last = s.firstLink + s.linkCount;
        for (size_t k = 0; k < s.roads.size(); ++k) {
            RoadStretch stretch{&s.roads[k], pos, std::min(s.end, pos + s.roads[k].opaque44), {}};
            // A stretch runs up to the link where the next one begins.
            int32_t next = last;
            if (k + 1 < s.roadLinkValues.size())
                for (int32_t j = link + 1; j < last; ++j)
                    if (r.links[j].value == s.roadLinkValues[k + 1]) {
                        next = j;
                        break;
                    }
            for (; link < next; ++link) stretch.links.push_back(link);
            pos = stretch.end;
            out.push_back(std::move(stretch));
        }
    }
    return out;
}

// The road-list number of the stretch at a route position (the last one past the end).
int32_t RoadAt(const ug::Route& r, double pos) {
    const std::vector<RoadStretch> roads = RoadStretches(r);
    for (size_t k = 0; k < roads.size(); ++k)
        if (pos < roads[k].end) return static_cast<int32_t>(k);
    return roads.empty() ? 0 : static_cast<int32_t>(roads.size() - 1);
}

// The map links of a stretch as runs of consecutive ids, the longest five, each as
// (first + 1, last + 1) so that link 0 is not taken for the end of the runs.
void LinkRuns(const ug::Route& r, const RoadStretch& stretch, int32_t pairs[5][2]) {
    std::vector<int32_t> ids;
    for (int32_t k : stretch.links) ids.push_back(r.links[k].value);
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    std::vector<std::pair<int32_t, int32_t>> runs;
    for (int32_t id : ids) {
        if (id < 0) continue;
        if (!runs.empty() && runs.back().second + 1 == id)
            runs.back().second = id;
        else
            runs.push_back({id, id});
    }
    std::stable_sort(runs.begin(), runs.end(), [](const auto& a, const auto& b) {
        return a.second - a.first > b.second - b.first;
    });
    for (size_t k = 0; k < runs.size() && k < 5; ++k) {
        pairs[k][0] = runs[k].first + 1;
        pairs[k][1] = runs[k].second + 1;
    }
}

}  // namespace

// ---- Lifecycle ------------------------------------------------------------------------------

int32_t UG_Initialize(int32_t mode) {
    std::lock_guard<std::mutex> lock(E().m);
    E().rerouteFlags.clear();
    E().params.clear();
    return EngineTrace_Call("UG_Initialize", mode);
}

int32_t UG_Start() {
    std::lock_guard<std::mutex> lock(E().m);
    E().started = true;
    return EngineTrace_Call("UG_Start");
}

namespace {
void EndGuidance(bool keepStarted) {
    std::unique_lock<std::mutex> lock(E().m);
    EndWorker(lock);
    E().started = E().started && keepStarted;
}
}  // namespace

int32_t UG_Stop() {
    EndGuidance(false);
    return EngineTrace_Call("UG_Stop");
}

int32_t UG_Finalize() {
    EndGuidance(false);
#define UG_CLEAR(number, name, type) Cb().name = nullptr;
    UG_NOTICES(UG_CLEAR)
#undef UG_CLEAR
    std::lock_guard<std::mutex> lock(E().m);
    E().testPosition = false;
    E().followDelayMs = 0;
    return EngineTrace_Call("UG_Finalize");
}

#define UG_DEFINE_NOTICE(number, name, type)  \
    int32_t UG_Register##name(type callback) { \
        Cb().name = callback;                   \
        return 0;                               \
    }                                           \
    int32_t UG_Unregister##name() {             \
        Cb().name = nullptr;                    \
        return 0;                               \
    }
UG_NOTICES(UG_DEFINE_NOTICE)
#undef UG_DEFINE_NOTICE

namespace {

std::atomic<int32_t> g_testHeading{-2};   // -2: map matching's

// The vehicle's heading in degrees (0 north, clockwise), -1 when unknown; asked without our lock.
int32_t VehicleHeading() {
    const int32_t test = g_testHeading.load();
    if (test != -2) return test;
    MM_RoadInfo road{};
    if (!MM_GetCurrentRoad || MM_GetCurrentRoad(&road) != 0) return -1;
    return road.heading % 360;
}

}  // namespace

// ---- Control ------------------------------------------------------------------------------------

int32_t UG_StartGuidance(CourseID course, int32_t mode, uint32_t /*value*/, int32_t simulation) {
    if (mode != 0 && mode != 1) return -1;
    ug::Route route;
    if (ug::BuildRoute(course, &route) != 0) return -1;   // the database is asked without our lock
    // The simulator drives the course from its start along it: no turn onto it.
    if (!simulation) ug::AddDeparture(&route, VehicleHeading());
    Engine& e = E();
    std::unique_lock<std::mutex> lock(e.m);
    if (!e.started) return -1;
    EndWorker(lock);
    e.route = std::move(route);
    e.simulation = simulation != 0;
    e.holding = false;
    ResetProgress(e);
    e.guiding = true;
    e.quit = false;
    e.work.clear();
    e.fixDone = e.fixWanted;
    e.workDone = e.workQueued;
    e.worker = std::thread(WorkerLoop);
    e.workerId = e.worker.get_id();
    return 0;
}

int32_t UG_StopGuidance(CourseID /*course*/) {
    EndGuidance(true);
    return 0;
}

int32_t UG_UpdateCourse(const CourseID* course) {
    if (!course) return -1;
    ug::Route route;
    if (ug::BuildRoute(*course, &route) != 0) return -1;
    const int32_t heading = VehicleHeading();
    Engine& e = E();
    std::lock_guard<std::mutex> lock(e.m);
    if (!e.guiding) return -1;
    if (!e.simulation) ug::AddDeparture(&route, heading);
    std::vector<Notice> withdraw;
    WithdrawMapRecords(e, withdraw);
    withdraw.push_back([] { WithdrawHeldPictures(); });
    withdraw.push_back([] {
        if (auto cb = Cb().Notice304.load()) cb(0);   // a new road list
    });
    for (Notice& n : withdraw) e.work.emplace_back(++e.workQueued, std::move(n));
    e.route = std::move(route);
    ResetProgress(e);
    e.matchPending = true;
    e.wake.notify_all();
    return 0;
}

int32_t UG_SetRerouteFlag(CourseID course, int32_t flag) {
    std::lock_guard<std::mutex> lock(E().m);
    E().rerouteFlags[course] = flag != 0;
    return 0;
}

int32_t UG_SetSimulationMode(int32_t on) {
    Engine& e = E();
    std::lock_guard<std::mutex> lock(e.m);
    e.simulation = on != 0;
    // The simulator drives the course from its start along it: no turn onto it is left to make.
    std::vector<ug::Manoeuvre>& ms = e.route.manoeuvres;
    for (auto it = ms.begin(); on && it != ms.end();) {
        if (!it->departure) {
            ++it;
            continue;
        }
        if (e.shownId == it->id) {
            std::vector<Notice> hide;
            GuidePointNotices(hide, e.route.course, GuidePoint(*it, UG_STATE_HIDE, 0));
            for (Notice& n : hide) e.work.emplace_back(++e.workQueued, std::move(n));
            e.shownId = 0;
            e.wake.notify_all();
        }
        it = ms.erase(it);
    }
    return 0;
}

int32_t UG_SetUserCalcFlag(int32_t flag) {
    std::lock_guard<std::mutex> lock(E().m);
    E().userCalcFlag = static_cast<uint32_t>(flag);
    return 0;
}

int32_t UG_TouchSound() {
    std::string text;
    {
        Engine& e = E();
        std::lock_guard<std::mutex> lock(e.m);
        if (!e.guiding) return -1;
        text = e.prompt;
        for (const ug::Manoeuvre& m : e.route.manoeuvres) {
            if (m.id != e.shownId) continue;
            text = PromptFor(m, static_cast<uint32_t>(std::lround(std::max(0.0, m.pos - e.progress))), false);
        }
        if (text.empty()) text = ug::Gbk(u"请沿当前道路行驶");
    }
    Speak(text);
    return 0;
}

int32_t UG_BeginStop() {
    std::lock_guard<std::mutex> lock(E().m);
    E().holding = true;
    return 0;
}

int32_t UG_EndStop() {
    std::lock_guard<std::mutex> lock(E().m);
    E().holding = false;
    return 0;
}

int32_t UG_PassMatchValue(const uint32_t* value) {
    if (!value) return -1;
    std::lock_guard<std::mutex> lock(E().m);
    E().matchPending = true;
    E().wake.notify_all();
    return 0;
}

// ---- Queries ----------------------------------------------------------------------------------

int32_t UG_GetRoutePosition(CourseID course, int32_t* section, int32_t* link, int32_t fromSection) {
    if (!section || !link) return -1;
    Engine& e = E();
    std::lock_guard<std::mutex> lock(e.m);
    if (!GuidedCourse(e, course) || !e.located || e.route.links.empty()) {
        *section = fromSection;
        *link = 0;
        return 0;
    }
    const int32_t k = std::min<int32_t>(std::max(0, e.link), static_cast<int32_t>(e.route.links.size()) - 1);
    *section = e.route.links[k].section;
    *link = e.route.links[k].index;
    return 0;
}

namespace {
// Seconds of driving between two route positions, each link at its calculated time; the part
// of a link already behind counts by its share of the link's length.
double DriveSeconds(const ug::Route& r, double from, double to) {
    double seconds = 0;
    for (const ug::RouteLink& l : r.links) {
        const double length = l.end - l.start, lo = std::max(from, l.start), hi = std::min(to, l.end);
        if (length <= 0 || hi <= lo) continue;
        seconds += l.seconds * (hi - lo) / length;
    }
    return seconds;
}
}  // namespace

int32_t UG_GetPointGuidance(CourseID course, int32_t section, int32_t link, uint32_t* a, uint32_t* b) {
    if (!a || !b) return -1;
    *a = *b = 0;
    Engine& e = E();
    std::unique_lock<std::mutex> lock(e.m);
    ug::Route own;
    const ug::Route* r = &e.route;
    double from = -1;
    if (GuidedCourse(e, course)) {
        from = e.progress;
    } else {
        lock.unlock();
        if (ug::BuildRoute(course, &own) != 0) return -1;
        r = &own;
    }
    for (const ug::RouteLink& l : r->links) {
        if (l.section != section || l.index != link) continue;
        double start = from;
        if (start < 0)
            for (const ug::RouteSection& s : r->sections)
                if (s.section == section) start = s.start;
        *a = static_cast<uint32_t>(std::lround(DriveSeconds(*r, start, l.end)));
        *b = static_cast<uint32_t>(std::lround(std::max(0.0, l.end - start)));
        return 0;
    }
    return -1;
}

namespace {
int32_t AddressAt(int32_t x, int32_t y, const std::string& road, char* texts) {
    memset(texts, 0, 3 * UG_ADDRESS_TEXT);
    MapDataArea area{};
    if (!MapData_IsOpen() || MapData_GetAreaAt(x, y, &area) != 0) return -1;
    // Province and city, then the district, then the road.
    std::vector<MapDataArea> chain{area};
    while (chain.back().parent && MapData_GetAreaByCode(chain.back().parent, &area) == 0) chain.push_back(area);
    std::string upper, lower = chain.front().name ? chain.front().name : "", before;
    for (size_t k = chain.size(); k-- > 1;) {
        // A municipality's city bears the province's name: it is named once.
        const std::string name = chain[k].name ? chain[k].name : "";
        if (name != before) upper += name;
        before = name;
    }
    std::string street = road;
    if (street.empty()) {
        MapDataSnap snap{};
        char name[UG_ADDRESS_TEXT] = {};
        if (MapData_SnapToRoad(x, y, &snap) == 0 && MapData_GetLinkName(snap.link, name, sizeof name) == 0) street = name;
    }
    Copy(texts, UG_ADDRESS_TEXT, upper);
    Copy(texts + UG_ADDRESS_TEXT, UG_ADDRESS_TEXT, lower);
    Copy(texts + 2 * UG_ADDRESS_TEXT, UG_ADDRESS_TEXT, street);
    return 0;
}

// The vehicle position and the name of the road it is on.
bool Vehicle(int32_t* x, int32_t* y, std::string* road) {
    Engine& e = E();
    {
        std::lock_guard<std::mutex> lock(e.m);
        if (e.guiding && e.havePosition) {
            *x = e.lastX, *y = e.lastY;
            if (e.located && !e.route.links.empty()) {
                const int32_t k =
                    std::min<int32_t>(std::max(0, e.link), static_cast<int32_t>(e.route.links.size()) - 1);
                *road = e.route.links[k].name;
            }
            return true;
        }
        if (e.testPosition) {
            *x = e.testX, *y = e.testY;
            return true;
        }
    }
    // Without a guided route nothing follows the vehicle here: it is where map matching has
    // it, also before any fix (asked without our lock).
    return MM_GetCurrentPosition && MM_GetCurrentPosition(x, y) == 0;
}
}  // namespace

int32_t UG_GetAddress(char* texts384) {
    if (!texts384) return -1;
    memset(texts384, 0, 3 * UG_ADDRESS_TEXT);
    int32_t x = 0, y = 0;
    std::string road;
    if (!Vehicle(&x, &y, &road)) return -1;
    return AddressAt(x, y, road, texts384);
}

int32_t UG_GetPointAddress(int32_t x, int32_t y, char* texts384) {
    if (!texts384) return -1;
    return AddressAt(x, y, "", texts384);
}

int32_t UG_GetPlaceName(char* name128) {
    if (!name128) return -1;
    memset(name128, 0, UG_ADDRESS_TEXT);
    int32_t x = 0, y = 0;
    std::string road;
    if (!Vehicle(&x, &y, &road) || !MapData_IsOpen()) return -1;
    MapDataPoiQuery query{};
    query.filters = MAPDATA_POI_RADIUS;
    query.centre = {x, y};
    query.radius = UG_PLACE_RADIUS;
    MapDataPoi nearest{};
    if (MapData_QueryPois(&query, &nearest, 1) == 1) Copy(name128, UG_ADDRESS_TEXT, nearest.name);
    return 0;
}

int32_t UG_GetRoadNumbers(UG_RoadNumbers* record) {
    if (!record) return -1;
    memset(record, 0, sizeof *record);
    int32_t x = 0, y = 0;
    std::string road;
    if (!Vehicle(&x, &y, &road)) return -1;
    Copy(record->text, sizeof record->text, road);   // the demo roads carry names, no numbers
    return 0;
}

int32_t UG_GetAreaCode(uint32_t* code) {
    if (!code) return -1;
    *code = 0;
    int32_t x = 0, y = 0;
    std::string road;
    MapDataArea area{};
    if (!Vehicle(&x, &y, &road) || !MapData_IsOpen() || MapData_GetAreaAt(x, y, &area) != 0) return -1;
    // The map's division codes are six decimal digits (province, city, district); the code is
    // handed out two digits to a byte: 440305 -> 0x440305.
    uint32_t decimal = area.code, packed = 0;
    for (int shift = 0; shift < 24; shift += 8, decimal /= 100) packed |= (decimal % 100 / 10 * 16 + decimal % 10) << shift;
    if (decimal != 0) return -1;   // not a six-digit code
    *code = packed;
    return 0;
}

int32_t UG_GetParam(uint32_t* value, uint32_t key1, uint32_t key2) {
    if (!value) return -1;
    std::lock_guard<std::mutex> lock(E().m);
    auto it = E().params.find((uint64_t(key1) << 32) | key2);
    *value = it == E().params.end() ? 0 : it->second;
    return 0;
}

int32_t UG_SetParam(const uint32_t* value, uint32_t key1, uint32_t key2, uint32_t /*key3*/) {
    if (!value) return -1;
    std::lock_guard<std::mutex> lock(E().m);
    E().params[(uint64_t(key1) << 32) | key2] = *value;
    return 0;
}

int32_t UG_GetCourseData(CourseID course, uint32_t* total, uint32_t* remaining, uint32_t* points) {
    if (!total || !remaining || !points) return -1;
    Engine& e = E();
    std::lock_guard<std::mutex> lock(e.m);
    if (!GuidedCourse(e, course)) return UG_NO_DATA;
    *total = static_cast<uint32_t>(std::lround(e.route.Length()));
    *remaining = static_cast<uint32_t>(std::lround(std::max(0.0, e.route.Length() - e.progress)));
    *points = 0;
    for (const ug::RouteSection& s : e.route.sections)
        if (s.point >= e.route.firstPoint && !e.arrived[s.point]) ++*points;
    return 0;
}

int32_t UG_GetGuidePointPlace(uint32_t pointId, UG_GuidePointPlace* place) {
    if (!place) return -1;
    memset(place, 0, sizeof *place);
    Engine& e = E();
    std::lock_guard<std::mutex> lock(e.m);
    if (!e.guiding) return -1;
    for (const ug::Manoeuvre& m : e.route.manoeuvres) {
        if (m.id != pointId || m.link < 0 || m.link >= static_cast<int32_t>(e.route.links.size())) continue;
        place->course = e.route.course;
        place->section = e.route.links[m.link].section;
        place->link = e.route.links[m.link].index;
        place->routePosition = static_cast<uint32_t>(std::lround(m.pos));
        place->x = m.x;
        place->y = m.y;
        return 0;
    }
    return -1;
}

int32_t UG_CheckGuideItem(CourseID course, int32_t /*kind*/, uint32_t key) {
    Engine& e = E();
    std::lock_guard<std::mutex> lock(e.m);
    const int32_t first = GuidedCourse(e, course) ? FirstItem(e) : -1;
    return first >= 0 && key > static_cast<uint32_t>(first) && key <= e.route.links.size() ? 1 : 0;
}

int32_t UG_GetGuideListHead(CourseID course, int32_t kind, uint32_t* value) {
    if (!value) return -1;
    *value = 0;
    Engine& e = E();
    std::lock_guard<std::mutex> lock(e.m);
    const int32_t first = GuidedCourse(e, course) ? FirstItem(e) : -1;
    if (first < 0) return UG_NO_DATA;
    *value = kind == 1 ? static_cast<uint32_t>(first) + 1 : static_cast<uint32_t>(e.route.links.size() - first);
    return 0;
}

int32_t UG_GetGuideItems(CourseID course, int32_t /*kind*/, uint32_t start, int32_t /*mode*/, uint32_t n,
                         uint32_t* count, UG_GuideItemRecord* items) {
    if (!count || (n && !items)) return -1;
    *count = 0;
    Engine& e = E();
    std::lock_guard<std::mutex> lock(e.m);
    const int32_t first = GuidedCourse(e, course) ? FirstItem(e) : -1;
    if (first < 0) return UG_NO_DATA;
    const uint32_t from = start == 0 ? static_cast<uint32_t>(first) : start - 1;
    if (from < static_cast<uint32_t>(first) || from >= e.route.links.size()) return UG_NO_DATA;
    for (uint32_t k = from; k < e.route.links.size() && *count < n; ++k) FillItem(e, static_cast<int32_t>(k), &items[(*count)++]);
    return 0;
}

int32_t UG_NextGuideItem(int32_t /*kind*/, uint32_t key, int32_t /*mode*/, uint32_t* next) {
    if (!next) return -1;
    *next = key;
    Engine& e = E();
    std::lock_guard<std::mutex> lock(e.m);
    const int32_t first = FirstItem(e);
    if (first < 0 || key <= static_cast<uint32_t>(first) || key > e.route.links.size()) return UG_NO_DATA;
    uint32_t step = key + 1;
    auto broken = e.brokenChain.find(key);
    if (broken != e.brokenChain.end()) step = broken->second;
    // The walk only ever goes forward, so it ends whatever the chain says.
    if (step <= key || step > e.route.links.size()) return step == key + 1 ? 0 : UG_NO_DATA;
    *next = step;
    return 0;
}

void* UG_AttachedBuffer(uint32_t handle) {
    std::lock_guard<std::mutex> lock(E().m);
    auto it = E().attached.find(handle);
    return it == E().attached.end() ? nullptr : it->second;
}

void UG_FreeAttachedBuffer(uint32_t handle) {
    void* block = nullptr;
    {
        std::lock_guard<std::mutex> lock(E().m);
        auto it = E().attached.find(handle);
        if (it == E().attached.end()) return;
        block = it->second;
        E().attached.erase(it);
    }
    VKL_Free(E().allocator, block);
}

int32_t UG_GetGuideItemList(CourseID course, uint32_t n, int32_t kind, uint32_t* got, UG_GuideListRecord* entries) {
    if (!got || (n && !entries) || (kind != 0 && kind != 1)) return -1;
    *got = 0;
    Engine& e = E();
    std::lock_guard<std::mutex> lock(e.m);
    if (!GuidedCourse(e, course)) return UG_NO_DATA;
    // Kind 1 is the highway facilities ahead (entrances, toll stations, service areas); the
    // road data has none, so that list stays empty rather than repeat the manoeuvres.
    if (kind == 1) return UG_NO_DATA;
    const ug::Route& r = e.route;
    for (const ug::Manoeuvre& m : r.manoeuvres) {
        if (*got >= n) break;
        if (m.pos <= e.progress || (m.point && m.point < r.firstPoint)) continue;
        UG_GuideListRecord& out = entries[(*got)++];
        memset(&out, 0, sizeof out);
        out.id = m.id;
        out.flagsA = m.point ? 0 : 0x1;
        out.routePosition = static_cast<uint32_t>(std::lround(m.pos));
        out.section = static_cast<uint32_t>(r.links[m.link].section);
        out.link = static_cast<uint32_t>(r.links[m.link].index);
        out.code = m.type == UG_TYPE_DESTINATION ? 6 : m.point ? 4 : 0;
        out.type = static_cast<uint8_t>(m.type);
        out.x = m.x;
        out.y = m.y;
        out.valid = 1;
        Copy(out.roadName, sizeof out.roadName, r.links[m.link].name);
        Copy(out.nextRoad, sizeof out.nextRoad, m.name);
        Copy(out.action, sizeof out.action, ug::ActionText(m.type, m.point));
    }
    return *got ? 0 : UG_NO_DATA;
}

namespace {

// Rows `first` on of the course's road list, at most n.
void FillRoadRows(const ug::Route& route, uint32_t first, uint32_t n, uint32_t* count, UG_RoadListRecord* rows) {
    const std::vector<RoadStretch> roads = RoadStretches(route);
    for (uint32_t index = first; index < roads.size() && *count < n; ++index) {
        const RoadStretch& stretch = roads[index];
        const ResultLinkRecord& road = *stretch.road;
        UG_RoadListRecord& row = rows[(*count)++];
        memset(&row, 0, sizeof row);
        const bool ferry = (road.endAttr & MAPDATA_LINK_FERRY) != 0;
        row.kind = ferry ? UG_ROAD_FERRY
                         : road.startAttr <= MAPDATA_CLASS_CITY_EXPRESSWAY ? UG_ROAD_EXPRESSWAY : UG_ROAD_ORDINARY;
        row.number = static_cast<uint16_t>(index);
        row.attributes = road.startAttr;
        row.length = road.opaque44;
        row.x = road.startX;
        row.y = road.startY;
        LinkRuns(route, stretch, row.pairs);
        char name[UG_ADDRESS_TEXT] = {};
        if (MapData_IsOpen()) MapData_GetLinkName(road.opaque40, name, sizeof name);
        Copy(row.name, sizeof row.name, name);
    }
}

}  // namespace

int32_t UG_GetRoadList(CourseID course, uint32_t first, uint32_t /*mode*/, uint32_t n, uint32_t* count,
                       uint32_t /*option*/, UG_RoadListRecord* rows) {
    if (!count || (n && !rows)) return -1;
    *count = 0;
    Engine& e = E();
    {
        std::lock_guard<std::mutex> lock(e.m);
        if (GuidedCourse(e, course)) {
            FillRoadRows(e.route, first, n, count, rows);
            return *count ? 0 : UG_NO_DATA;
        }
    }
    // A course calculated but not guided: its roads from the start, read from the
    // database without our lock.
    ug::Route route;
    if (course == EDBA_INVALID_COURSEID || ug::BuildRoute(course, &route) != 0) return UG_NO_DATA;
    FillRoadRows(route, first, n, count, rows);
    return *count ? 0 : UG_NO_DATA;
}

int32_t UG_GetCurrentRoad(uint32_t* number) {
    if (!number) return -1;
    *number = 0;
    Engine& e = E();
    std::lock_guard<std::mutex> lock(e.m);
    if (!e.guiding) return UG_NO_DATA;
    *number = static_cast<uint32_t>(RoadAt(e.route, e.progress));
    return 0;
}

int32_t UG_GetCourseGuidance(uint32_t, CourseID, uint32_t, uint32_t, uint32_t left, uint32_t top, uint32_t right,
                             uint32_t bottom, uint32_t) {
    Engine& e = E();
    std::lock_guard<std::mutex> lock(e.m);
    const int32_t r[4] = {static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(right),
                          static_cast<int32_t>(bottom)};
    e.stripSet = r[2] > r[0] && r[3] > r[1];
    if (e.stripSet) memcpy(e.strip, r, sizeof r);
    return 0;
}

// Up to `max` entries; the demo data has none of its own.
int32_t UG_GetGuidanceEntries(uint32_t max, uint32_t* count, UG_GuidanceEntry* entries, uint32_t /*option*/) {
    if (!count) return -1;
    *count = 0;
    Engine& e = E();
    std::lock_guard<std::mutex> lock(e.m);
    if (!entries) return 0;
    for (const UG_GuidanceEntry& entry : e.entries) {
        if (*count >= max) break;
        entries[(*count)++] = entry;
    }
    return 0;
}

void UG_Test_SetGuidanceEntries(const UG_GuidanceEntry* entries, uint32_t n) {
    Engine& e = E();
    std::lock_guard<std::mutex> lock(e.m);
    e.entries.assign(entries, entries + (entries ? n : 0));
}

namespace {

constexpr uint32_t kStripPoints = 240;
constexpr size_t kStripMax = 64;

// The course's line fitted into the strip area, keeping its proportions; false when
// there is no area or nothing guided.
struct StripFit {
    double scale = 0, originX = 0, originY = 0;
    int32_t minX = 0, maxY = 0;
};
bool FitStrip(const Engine& e, StripFit* fit) {
    if (!e.guiding || !e.stripSet || e.route.line.size() < 2) return false;
    int32_t minX = e.route.line[0].x, maxX = minX, minY = e.route.line[0].y, maxY = minY;
    for (const ug::Vertex& v : e.route.line) {
        minX = std::min(minX, v.x), maxX = std::max(maxX, v.x);
        minY = std::min(minY, v.y), maxY = std::max(maxY, v.y);
    }
    const double w = e.strip[2] - e.strip[0], h = e.strip[3] - e.strip[1];
    const double spanX = std::max(1, maxX - minX), spanY = std::max(1, maxY - minY);
    fit->scale = std::min(w / spanX, h / spanY);
    fit->originX = e.strip[0] + (w - spanX * fit->scale) / 2;
    fit->originY = e.strip[1] + (h - spanY * fit->scale) / 2;
    fit->minX = minX;
    fit->maxY = maxY;
    return true;
}
// Map y grows northwards, the screen's downwards.
void StripPoint(const StripFit& f, int32_t x, int32_t y, uint32_t* out) {
    out[0] = static_cast<uint32_t>(std::lround(f.originX + (x - f.minX) * f.scale));
    out[1] = static_cast<uint32_t>(std::lround(f.originY + (f.maxY - y) * f.scale));
}
size_t StripCount(const Engine& e) {
    StripFit f;
    return FitStrip(e, &f) ? std::min(e.route.line.size(), kStripMax) : 0;
}

// The road-list row the vehicle is on, numbered as UG_GetRoadList numbers them.
}  // namespace

int32_t UG_GetGuidanceValueA(uint32_t* value, uint32_t key) {
    if (!value) return -1;
    Engine& e = E();
    {
        std::lock_guard<std::mutex> lock(e.m);
        if (key == kStripPoints) return *value = static_cast<uint32_t>(StripCount(e)), 0;
    }
    return UG_GetParam(value, 0xA, key);
}

// Point `index` of the strip: the course line sampled evenly, first and last kept.
int32_t UG_GetGuidancePair(uint32_t index, uint32_t* pair2) {
    if (!pair2) return -1;
    pair2[0] = pair2[1] = 0;
    Engine& e = E();
    std::lock_guard<std::mutex> lock(e.m);
    StripFit f;
    const size_t n = StripCount(e);
    if (!FitStrip(e, &f) || index >= n) return UG_NO_DATA;
    const size_t last = e.route.line.size() - 1;
    const size_t at = n < 2 ? 0 : index * last / (n - 1);
    StripPoint(f, e.route.line[at].x, e.route.line[at].y, pair2);
    return 0;
}

// A map position (a, b) in strip pixels; other positions read the stored parameters.
int32_t UG_GetGuidanceValueB(uint32_t a, uint32_t b, uint32_t* out, uint32_t /*d*/) {
    if (!out) return -1;
    Engine& e = E();
    {
        std::lock_guard<std::mutex> lock(e.m);
        StripFit f;
        if (FitStrip(e, &f)) return StripPoint(f, static_cast<int32_t>(a), static_cast<int32_t>(b), out), 0;
    }
    return UG_GetParam(out, 0xB0000 | a, b);
}

int32_t UG_GuidanceCommandC(uint32_t /*command*/) { return 0; }

int32_t UG_GuidanceQueryD(uint32_t* out, uint32_t /*b*/, uint32_t /*c*/, uint32_t /*d*/) {
    if (!out) return -1;
    *out = 0;
    return 0;
}

// ---- Tests -------------------------------------------------------------------------------------

namespace {
CourseID RouteCourse() {
    std::lock_guard<std::mutex> lock(E().m);
    return E().route.course;
}
}  // namespace

uint32_t UG_Test_SetPosition(int32_t x, int32_t y) {
    Engine& e = E();
    std::lock_guard<std::mutex> lock(e.m);
    e.testPosition = true;
    e.testX = x, e.testY = y;
    ++e.fixWanted;
    e.wake.notify_all();
    return e.fixWanted;
}

void UG_Test_SetHeading(int32_t degrees) { g_testHeading = degrees; }

void UG_Test_ClearPosition() {
    std::lock_guard<std::mutex> lock(E().m);
    E().testPosition = false;
    E().wake.notify_all();
}

int32_t UG_Test_WaitFix(uint32_t fix, uint32_t timeoutMs) {
    Engine& e = E();
    std::unique_lock<std::mutex> lock(e.m);
    const bool done = e.progressed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
        return !e.guiding || static_cast<int32_t>(e.fixDone - fix) >= 0;
    });
    return done && e.guiding ? 0 : -1;
}

int32_t UG_Test_WaitFollowed(uint32_t timeoutMs) {
    Engine& e = E();
    std::unique_lock<std::mutex> lock(e.m);
    if (!e.guiding || !e.worker.joinable() || OnWorker()) return 0;
    // A round of its own: one the thread is in the middle of may have read the position before.
    const uint32_t round = ++e.fixWanted;
    e.wake.notify_all();
    const bool done = e.progressed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
        return !e.guiding || static_cast<int32_t>(e.fixDone - round) >= 0;
    });
    return done ? 0 : -1;
}

void UG_Test_SetFollowDelay(uint32_t ms) {
    std::lock_guard<std::mutex> lock(E().m);
    E().followDelayMs = ms;
}

int32_t UG_Test_FireAutoReroute(uint32_t paramB, uint32_t cancelled, uint32_t announce, uint32_t fullRequest,
                                uint32_t paramA) {
    const CourseID course = RouteCourse();
    return RunOnWorker([=] {
        if (auto cb = Cb().AutoReroute.load()) cb(course, paramB, cancelled, announce, fullRequest, paramA);
    });
}

int32_t UG_Test_FireITSCircuity(uint32_t cancelled, uint32_t announce, uint32_t fullRequest, uint32_t paramA) {
    const CourseID course = RouteCourse();
    return RunOnWorker([=] {
        if (auto cb = Cb().ITSCircuity.load()) cb(course, cancelled, announce, fullRequest, paramA);
    });
}

int32_t UG_Test_FireAutoRotary() {
    const CourseID course = RouteCourse();
    return RunOnWorker([=] {
        if (auto cb = Cb().AutoRotary.load()) cb(course);
    });
}

int32_t UG_Test_FireAutoCircuity(uint32_t flag) {
    const CourseID course = RouteCourse();
    return RunOnWorker([=] {
        if (auto cb = Cb().AutoCircuity.load()) cb(course, flag);
    });
}

void UG_Test_BreakGuideChain(uint32_t key, uint32_t next) {
    std::lock_guard<std::mutex> lock(E().m);
    E().brokenChain[key] = next;
}

int32_t UG_Test_IsThreadRunning() {
    std::lock_guard<std::mutex> lock(E().m);
    return E().worker.joinable() ? 1 : 0;
}
