/*
 * Keeps the vehicle's position on the road network, from GPS fixes matched to the map or from a
 * simulated drive along a course. Public calls change one shared Engine under its lock and queue
 * fixes, simulator steps or notices; a single engine thread takes them up, updates the position
 * and then calls the registered callbacks with the lock released. MM_Start opens the map, takes a
 * start position and starts that thread, and MM_Stop ends it; in between, many of the calls answer
 * -1 when the engine is not started. While a drive is loaded the simulator owns the position, and
 * the real one waits in beforeDrive until MM_DS_Stop puts it back. The last real position is also
 * kept in a small checked file, so that the next start can begin from it.
 */
#include "platform/engines/MM.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cinttypes>
#include <cmath>
#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include <unistd.h>

#include "platform/engines/EngineTrace.h"
#include "platform/engines/MM/MMMatch.h"
#include "platform/engines/MapData.h"
#include "platform/vkl/VKL.h"
#include "platform/vkl/VKL_Files.h"

namespace {

using Clock = std::chrono::steady_clock;
using Notice = std::function<void()>;

constexpr double kTickSeconds = 0.1;   // the simulator's fixed tick
constexpr uint32_t kNoLink = 0xFFFFFFFFu;
// Whole degrees times a tenth of the map's units per degree, computed in double. MM_TransformPoint
// accepts a value equal to the limit and refuses one beyond it.
constexpr double kLongitudeLimit = 180.0 * MAPDATA_UNITS_PER_DEGREE / 10;   // the transformation's unit
constexpr double kLatitudeLimit = 90.0 * MAPDATA_UNITS_PER_DEGREE / 10;

// One slot per entry of the MM_NOTICES list, null while nobody is registered. The slots are atomic
// because registering does not take the engine lock, while the engine thread loads them just
// before a call.
struct Callbacks {
#define MM_SLOT(number, name, type) std::atomic<type> name{nullptr};
    MM_NOTICES(MM_SLOT)
#undef MM_SLOT
};

// Allocated once and not destroyed, so a thread still running while the process exits finds the
// slots intact. E() does the same for the engine.
Callbacks& Cb() {
    static Callbacks* c = new Callbacks;
    return *c;
}

// The engine's whole state, read and written with m held. Pairs named Wanted and Done are
// counters: a caller raises Wanted and notes the number, and the engine thread moves Done up to it
// once the work and its notices are finished. A waiter sleeps on progressed until Done reaches its
// number.
struct Engine {
    std::mutex m;
    std::condition_variable wake;       // work for the engine thread
    std::condition_variable progressed; // the engine thread finished some work
    bool initialized = false;
    bool started = false;
    bool quit = false;
    bool mapOpened = false;
    std::thread worker;

    // Current position.
    bool havePosition = false;
    int32_t x = 0, y = 0;
    uint16_t heading = 0;
    uint32_t quality = MM_QUALITY_NONE;
    uint32_t matchState = MM_MATCH_OFF_ROAD;
    // Result of the last match or snap to a road. The simulator leaves it alone, so during a drive
    // it still describes the real vehicle.
    mm::Matched matched;
    double offRoute = 0;   // metres to the right of the road (test hook)
    Clock::time_point keptAt{};   // last write of the kept position

    // The real position while the simulator drives: it comes back when the drive ends.
    struct Real {
        bool havePosition;
        int32_t x, y;
        uint16_t heading;
        uint32_t quality, matchState;
        mm::Matched matched;
    } beforeDrive{};

    // Fixes.
    bool haveFix = false;
    // Cleared by MM_Start and set by the first fix that gives a position, so Notice297 goes out
    // once per run.
    bool positionReported = false;   // Notice297 told of the run's first position
    mm::Fix lastFix{};
    // Each fix travels with its number, which becomes fixDone after it has been handled.
    std::deque<std::pair<uint32_t, mm::Fix>> fixes;
    uint32_t fixWanted = 0, fixDone = 0;
    // Asks the engine thread to run the last fix through the matching once more. It is a flag and
    // not a count, so several requests made before the thread wakes become one.
    bool rematch = false;

    // Simulator.
    int32_t ds = MM_DS_IDLE;
    std::vector<mm::Vertex> line;
    // Metres along the course line, from 0 up to the pos of the last vertex.
    double driven = 0;
    int16_t speeds[MM_DS_CHANNELS] = {30, 30, 30, 30};
    bool simMode = false;
    bool pointOn = false;
    // Simulated time over real time: at 10 a tick of 0.1 s falls due every 10 ms. At 0 the clock
    // stands, and only MM_Test_Step moves the drive.
    uint32_t scale = 1;
    uint64_t ticks = 0;
    uint64_t stepsWanted = 0, stepsDone = 0;
    Clock::time_point nextTick{};

    // Notices fired through the test hook.
    std::deque<std::pair<uint64_t, Notice>> work;
    uint64_t workWanted = 0, workDone = 0;

    // Diagnosis: the recording, the data log and the distance driven.
    std::FILE* record = nullptr;    // open while recording
    std::FILE* dataLog = nullptr;   // open from its start to the engine's stop
    bool dataLogOn = false;
    double travelled = 0;           // metres since the start

    // Trip statistics (MM_Operation3037, 3038).
    struct Trip {
        bool on = false;
        int32_t turns = 0, peak = 0, accelerations = 0, brakings = 0;
        bool haveLast = false;
        double lastSpeed = 0;
        uint16_t lastHeading = 0;
        bool accelerating = false, braking = false, turning = false;
    } trip;

    // Parallel roads (MM_Operation2024, 2025).
    int32_t parallelKind = 1, parallelFirst = 0, parallelAnswer = 0;

    // Fix counts (MM_Diag_FixCounts).
    uint32_t fixesReceived = 0, fixesWithFix = 0, fixesMatched = 0, fixesUnmatched = 0;

    // Test answers.
    int32_t forcedMatch = -1, forcedPositioning = -1;
    uint32_t refusedChannels = 0;
};

Engine& E() {
    static Engine* e = new Engine;
    return *e;
}

std::atomic<int32_t> g_failDSStop{0};

// Two overloads, so that the macro in MM_Test_FireNotice can call both kinds of callback with the
// same words; the kind without an argument drops the value.
void Call(MM_ValueCallback cb, uint32_t value) { cb(value); }
void Call(MM_NoticeCallback cb, uint32_t) { cb(); }

void Dispatch(const std::vector<Notice>& notices) {
    for (const Notice& n : notices) n();
}

// The slot is loaded when the notice runs, not when it is made, so a callback unregistered in
// between is not called.
Notice MatchNoticeOf(uint32_t value) {
    return [value] {
        if (MM_ValueCallback cb = Cb().MatchNotice.load()) cb(value);
    };
}

bool OnRoad(uint32_t state) { return state == MM_MATCH_ON_ROAD || state == MM_MATCH_ON_ROAD_HEADING; }

// The engine's files live in the card's folder under fixed names.
bool CardPath(const char* name, char* path, size_t size) {
    char card[1024];
    if (VKL_Get_Storage_Folder(card, sizeof card) != 0) return false;
    // snprintf returns the length the full path would need, so a result of size or more means it
    // was cut, and a cut path counts as a failure. With a folder of 1023 characters, a buffer of
    // 1100 leaves room for a name of up to 75.
    return std::snprintf(path, size, "%s/%s", card, name) < static_cast<int>(size);
}

std::FILE* OpenCardFile(const char* name) {
    char path[1100];
    return CardPath(name, path, sizeof path) ? VKL_File_OpenLog(path) : nullptr;
}

// ---- The position kept across power cycles ----------------------------------------------------
constexpr uint32_t kKeptMagic = 0x504D4D4Eu;   // "NMMP"
constexpr uint32_t kKeptVersion = 1;
constexpr auto kKeepEvery = std::chrono::seconds(5);

// Written to the file as it lies in memory. Any change of layout needs a new kKeptVersion, so that
// older files are refused and not misread.
struct KeptPosition {
    uint32_t magic;
    uint32_t version;
    int32_t x, y;
    uint16_t heading;
    uint16_t reserved;
    uint32_t check;   // FNV-1a of the bytes before it
};
// The check covers raw bytes, so no hidden padding may slip in: 4 + 4 + 8 + 2 + 2 + 4 gives 24,
// with reserved filling the gap before check.
static_assert(sizeof(KeptPosition) == 24, "kept position is 24 bytes");

uint32_t KeptCheck(const KeptPosition& k) {
    const auto* b = reinterpret_cast<const uint8_t*>(&k);
    uint32_t h = 2166136261u;
    // Runs over the first 20 bytes, reserved included, which is why WriteKept sets that field to 0
    // and fills in the check last.
    for (size_t i = 0; i < offsetof(KeptPosition, check); ++i) h = (h ^ b[i]) * 16777619u;
    return h;
}

// A damaged or foreign file is ignored whole.
bool ReadKept(int32_t* x, int32_t* y, uint16_t* heading) {
    char path[1100];
    if (!CardPath(MM_POSITION_FILE, path, sizeof path)) return false;
    std::FILE* f = VKL_File_OpenStream(path, sizeof(KeptPosition));
    if (!f) return false;
    KeptPosition k{};
    // One whole record and then the end of the file: both a shorter and a longer file fail here.
    const bool whole = std::fread(&k, sizeof k, 1, f) == 1 && std::fgetc(f) == EOF;
    std::fclose(f);
    // The outputs are written only after the whole test has passed, so a caller's values stay
    // untouched on failure. The heading is tested too, because the rest of the engine counts on 0
    // to 359.
    if (!whole || k.magic != kKeptMagic || k.version != kKeptVersion || k.check != KeptCheck(k) || k.heading >= 360)
        return false;
    *x = k.x, *y = k.y, *heading = k.heading;
    return true;
}

// Written beside the file and renamed over it, so that a power cut leaves the old one whole.
void WriteKept(int32_t x, int32_t y, uint16_t heading) {
    char path[1100];
    if (!CardPath(MM_POSITION_FILE, path, sizeof path)) return;
    KeptPosition k{kKeptMagic, kKeptVersion, x, y, heading, 0, 0};
    k.check = KeptCheck(k);
    VKL_File_WriteAll(path, &k, sizeof k);
}

// The real position: the one before the drive while the simulator drives.
bool RealPosition(const Engine& e, int32_t* x, int32_t* y, uint16_t* heading) {
    // Paused and ended drives count as simulated too; only MM_DS_IDLE means that e.x and e.y are
    // the real vehicle's.
    const bool simulated = e.ds != MM_DS_IDLE;
    if (!(simulated ? e.beforeDrive.havePosition : e.havePosition)) return false;
    *x = simulated ? e.beforeDrive.x : e.x;
    *y = simulated ? e.beforeDrive.y : e.y;
    *heading = simulated ? e.beforeDrive.heading : e.heading;
    return true;
}

// Writes the real position even in the middle of a drive, so a simulated place does not reach the
// file. Without a known position the old file stays as it is.
void KeepPosition(Engine& e) {
    int32_t x = 0, y = 0;
    uint16_t heading = 0;
    if (!RealPosition(e, &x, &y, &heading)) return;
    WriteKept(x, y, heading);
    // Set whether or not the write worked, so on a failing card the next try from TakeFix also
    // comes five seconds later and not with the following fix.
    e.keptAt = Clock::now();
}

// Where the vehicle is before any fix: where it was last, else where the platform says,
// else in the middle of the map data; on the nearest road, without a fix.
void TakeStartPosition(Engine& e) {
    int32_t x = 0, y = 0;
    uint16_t heading = 0;
    if (!ReadKept(&x, &y, &heading)) {
        VKL_InitPosition init{0, 0, 0};
        VKL_Get_Init_Position(&init);
        x = init.x, y = init.y;
        // Brings any angle into 0 to 359, negative ones included: -90 % 360 is -90, plus 360 is
        // 270, and the last remainder leaves 270.
        heading = static_cast<uint16_t>(((init.angle % 360) + 360) % 360);
        MapDataRect nodes;
        // A pair of zeros from the platform stands for no position, and the middle of the map's
        // nodes takes its place.
        if (x == 0 && y == 0 && MapData_GetNodeBounds(&nodes) == 0) {
            // Added in 64 bits, because the sum of two large 32-bit coordinates could overflow
            // before it is halved.
            x = static_cast<int32_t>((int64_t{nodes.minX} + nodes.maxX) / 2);
            y = static_cast<int32_t>((int64_t{nodes.minY} + nodes.maxY) / 2);
        }
        if (x == 0 && y == 0) return;   // nothing to go by
    }
    // The snap supplies position and heading together, so the vehicle starts out lying along a
    // road when one is found. Quality stays at none until a real fix arrives.
    e.matched = mm::SnapNearest(x, y, heading);
    e.x = e.matched.x, e.y = e.matched.y;
    e.heading = e.matched.heading;
    e.havePosition = true;
    e.quality = MM_QUALITY_NONE;
    e.matchState = e.matched.onRoad ? MM_MATCH_ON_ROAD : MM_MATCH_OFF_ROAD;
}

// Takes the pointer by reference and clears it, because a null pointer is how the rest of the code
// sees that a file is not open. A second call does nothing.
void CloseFile(std::FILE*& f) {
    if (f) std::fclose(f);
    f = nullptr;
}

// The position the engine now gives, into the recording.
void RecordPosition(Engine& e) {
    if (!e.record) return;
    // During a drive e.matched still belongs to the real vehicle, so its link must not be written
    // beside a simulated position; the line then ends in -1, as it does off the road.
    const uint32_t link = e.ds == MM_DS_IDLE && e.matched.onRoad ? e.matched.link : kNoLink;
    std::fprintf(e.record, "P %" PRId32 " %" PRId32 " %u %" PRIu32 " %" PRId64 "\n", e.x, e.y,
                 static_cast<unsigned>(e.heading), e.matchState, link == kNoLink ? int64_t{-1} : int64_t{link});
}

// One observation of the vehicle for the trip statistics, `seconds` after the last one.
void ObserveTrip(Engine& e, double kmh, uint16_t heading, double seconds) {
    Engine::Trip& t = e.trip;
    if (!t.on) return;
    // Kept in tenths of km/h: 52 km/h is stored as 520.
    t.peak = std::max<int32_t>(t.peak, static_cast<int32_t>(std::lround(kmh * 10)));
    if (t.haveLast && seconds > 0) {
        // Change of speed in km/h per second. From 30 to 40 km/h between two fixes gives 10, an
        // acceleration; the same change within one tick of 0.1 s gives 100.
        const double change = (kmh - t.lastSpeed) / seconds;
        int turn = std::abs(static_cast<int>(heading % 360) - static_cast<int>(t.lastHeading % 360));
        // The shorter way round the circle: from 350 to 10 degrees the plain difference is 340,
        // which becomes 20.
        if (turn > 180) turn = 360 - turn;
        const bool accelerating = change >= 8;
        const bool braking = change <= -10;
        // At 15 km/h or more, 40 degrees per second is a turn: 40 degrees between fixes, or 4
        // degrees within a tick. Below that speed a change of heading is not counted.
        const bool turning = kmh >= 15 && turn / seconds >= 40;
        // A bool adds 0 or 1, and only where the state begins: three hard brakings in a row count
        // once, and a calm observation between them makes it two.
        t.accelerations += accelerating && !t.accelerating;
        t.brakings += braking && !t.braking;
        t.turns += turning && !t.turning;
        t.accelerating = accelerating, t.braking = braking, t.turning = turning;
    }
    t.haveLast = true;
    t.lastSpeed = kmh;
    t.lastHeading = heading;
}

// Sets the current position from a matched fix; the notices it causes go into `out`.
void TakeFix(Engine& e, const mm::Fix& fix, std::vector<Notice>& out) {
    // Read before lastFix is overwritten below; the distance driven and Notice313 both need the
    // state before this fix.
    const bool hadFix = e.haveFix && e.lastFix.quality != MM_QUALITY_NONE;
    const mm::Fix previous = e.lastFix;
    if (e.record)
        std::fprintf(e.record, "F %" PRId32 " %" PRId32 " %u %u %" PRIu32 "\n", fix.x, fix.y,
                     static_cast<unsigned>(fix.heading), static_cast<unsigned>(fix.speed), fix.quality);
    e.lastFix = fix;
    e.haveFix = true;
    const bool hasFix = fix.quality != MM_QUALITY_NONE;
    // Notice313 goes out only when the fix is gained or lost. This stands before the simulator's
    // early return, so it is told during a drive as well.
    if (hadFix != hasFix) {
        const uint32_t flag = hasFix ? 1 : 0;
        out.push_back([flag] {
            if (MM_ValueCallback cb = Cb().Notice313.load()) cb(flag);
        });
    }
    // lastFix has been stored by now, so MM_DS_Stop can match the newest fix even if it arrived in
    // the middle of the drive.
    if (e.ds != MM_DS_IDLE) return;   // the simulator owns the position
    // Distance driven: between fixes in a row, not while standing (a standing receiver wanders).
    if (hadFix && hasFix && fix.speed > 0) e.travelled += mm::Metres(previous.x, previous.y, fix.x, fix.y);
    if (hasFix) ObserveTrip(e, fix.speed, fix.heading, 1.0);
    // Taken before the state changes, for the comparison in the match notice at the end.
    const uint32_t before = e.matchState;
    e.quality = fix.quality;
    if (!hasFix) {
        // Losing the fix changes only the state and the quality; the last position and heading
        // stay, and MM_GetCurrentPosition goes on giving them.
        e.matchState = MM_MATCH_OFF_ROAD;
    } else {
        // The link of the last match goes in as a hint only if the vehicle was on a road,
        // otherwise kNoLink. The heading passed is the one from before this fix.
        e.matched = mm::MatchFix(fix, e.matched.onRoad ? e.matched.link : kNoLink, e.heading);
        if (e.offRoute != 0) {
            // Off the road on purpose: beside the road the fix was matched to.
            e.matched.onRoad = false;
            mm::Beside(e.matched.x, e.matched.y, e.matched.heading, e.offRoute, &e.x, &e.y);
        } else {
            e.x = e.matched.x, e.y = e.matched.y;
        }
        e.heading = e.matched.heading;
        e.havePosition = true;
        if (!e.positionReported) {
            e.positionReported = true;
            out.push_back([] {
                if (MM_NoticeCallback cb = Cb().Notice297.load()) cb();
            });
        }
        e.matchState = !e.matched.onRoad          ? MM_MATCH_OFF_ROAD
                       : e.matched.headingChecked ? MM_MATCH_ON_ROAD_HEADING
                                                  : MM_MATCH_ON_ROAD;
        RecordPosition(e);
        // Limits the file writes to one in five seconds however often fixes come. Fixes without a
        // position do not get here.
        if (Clock::now() - e.keptAt >= kKeepEvery) KeepPosition(e);
    }
    if (e.dataLog && e.dataLogOn) {
        if (!hasFix)
            std::fprintf(e.dataLog, "M %" PRId32 " %" PRId32 " no fix: off road\n", fix.x, fix.y);
        else if (!e.matched.onRoad)
            std::fprintf(e.dataLog, "M %" PRId32 " %" PRId32 " no road within reach: off road (%s)\n", fix.x,
                         fix.y, e.offRoute != 0 ? "moved off" : "unmatched");
        else
            std::fprintf(e.dataLog, "M %" PRId32 " %" PRId32 " link %" PRIu32 " at %.1f m, %.1f m away, %s\n",
                         fix.x, fix.y, e.matched.link, e.matched.along, e.matched.distance,
                         e.matched.headingChecked ? "heading agrees" : "too slow for a heading");
    }
    // One match notice per fix, changed or not; the value is 1 if the vehicle went on or off the
    // road and 0 otherwise. On the road with and without a checked heading count as the same.
    out.push_back(MatchNoticeOf(OnRoad(before) != OnRoad(e.matchState) ? 1 : 0));
}

// Must follow TakeFix for the same fix, because it reads the match that TakeFix left in e.matched.
// A vehicle moved off by the test hook counts as unmatched. Fixes that arrive during a drive raise
// fixesWithFix but neither of the last two counts, so those need not add up to it.
void CountFix(Engine& e, const mm::Fix& fix) {
    ++e.fixesReceived;
    if (fix.quality == MM_QUALITY_NONE) return;
    ++e.fixesWithFix;
    if (e.ds != MM_DS_IDLE) return;   // the simulator owns the position: nothing was matched
    if (e.matched.onRoad) ++e.fixesMatched;
    else ++e.fixesUnmatched;
}

// One simulator tick: the vehicle moves at the speed of channel 0.
void Tick(Engine& e, std::vector<Notice>& out) {
    // Counted before the state is tested, so steps asked for while no drive is running still count
    // as ticks.
    ++e.ticks;
    if (e.ds != MM_DS_RUNNING) return;
    const uint32_t before = e.matchState;
    // The line is not empty here: MM_DS_Start refuses an empty one, and the calls that clear it
    // also set the state to idle.
    const double length = e.line.back().pos;
    const double from = e.driven;
    // km/h over 3.6 gives metres per second: at 30 km/h a tick moves the vehicle about 0.83 m. The
    // last tick is cut at the end of the line, so from 99.5 m on a course of 100 m only 0.5 m is
    // added to the distance travelled.
    e.driven = std::min(length, e.driven + e.speeds[0] / 3.6 * kTickSeconds);
    e.travelled += e.driven - from;
    const mm::LinePoint p = mm::PointAlong(e.line, e.driven, e.offRoute);
    e.x = p.x, e.y = p.y, e.heading = p.heading;
    ObserveTrip(e, e.speeds[0], p.heading, kTickSeconds);
    e.havePosition = true;
    e.quality = MM_QUALITY_SIMULATED;
    e.matchState = e.offRoute != 0 ? MM_MATCH_OFF_ROAD : MM_MATCH_ON_ROAD_HEADING;
    RecordPosition(e);
    if (e.dataLog && e.dataLogOn)
        std::fprintf(e.dataLog, "S %.1f m along the course: %s\n", e.driven, e.offRoute != 0 ? "moved off" : "on it");
    out.push_back(MatchNoticeOf(OnRoad(before) != OnRoad(e.matchState) ? 1 : 0));
    if (e.driven >= length) {
        // The line and the vehicle's place at its end remain until MM_DS_Stop. Ticks from here on
        // find the state not running, so CourseEnd is told once per drive.
        e.ds = MM_DS_ENDED;
        out.push_back([] {
            if (MM_NoticeCallback cb = Cb().CourseEnd.load()) cb();
        });
    }
}

// The engine thread. Each round takes up what is waiting under the lock, gathers the notices,
// releases the lock to call them, and then publishes the Done counters. The order in a round is
// fixes, rematch, ticks, then notices from the test hook, and the notices go out in that order
// too.
void Worker() {
    Engine& e = E();
    std::unique_lock<std::mutex> lock(e.m);
    while (!e.quit) {
        const bool clockRuns = e.ds == MM_DS_RUNNING && e.scale > 0;
        const bool ready = !e.fixes.empty() || !e.work.empty() || e.rematch || e.stepsWanted > e.stepsDone ||
                           (clockRuns && Clock::now() >= e.nextTick);
        if (!ready) {
            // Wakes at the next tick or earlier on a notify. Either way the loop tests everything
            // again, so a wakeup without cause does no harm, and a pause or a new clock scale is
            // seen.
            if (clockRuns) e.wake.wait_until(lock, e.nextTick);
            else e.wake.wait(lock);
            continue;
        }
        std::vector<Notice> notices;
        // Held in a local until the notices have run. Publishing it at once would release
        // MM_Test_WaitFix before the callbacks of that fix had been called.
        uint32_t fixDone = e.fixDone;
        while (!e.fixes.empty()) {
            TakeFix(e, e.fixes.front().second, notices);
            CountFix(e, e.fixes.front().second);
            fixDone = e.fixes.front().first;
            e.fixes.pop_front();
        }
        // After the queue, so that the rematch works on the newest fix. Without any fix the
        // request is simply dropped.
        if (e.rematch) {
            e.rematch = false;
            if (e.haveFix) TakeFix(e, e.lastFix, notices);
        }
        uint64_t stepsDone = e.stepsDone;
        // Requested steps run in one go without looking at the clock, and a round that runs them
        // skips the clock's own tick.
        if (e.stepsWanted > e.stepsDone) {
            for (; stepsDone < e.stepsWanted; ++stepsDone) Tick(e, notices);
        } else if (clockRuns && Clock::now() >= e.nextTick) {
            Tick(e, notices);
            // Added to the planned time and not to the present, so small delays do not add up. At
            // scale 1 the step is 100000 microseconds, at scale 4 it is 25000. The scale cannot be
            // 0 here, since clockRuns requires it to be positive.
            e.nextTick += std::chrono::microseconds(static_cast<int64_t>(kTickSeconds * 1e6 / e.scale));
            // A clock that fell far behind (a slow machine) does not race to catch up.
            if (e.nextTick < Clock::now() - std::chrono::milliseconds(100)) e.nextTick = Clock::now();
        }
        uint64_t workDone = e.workDone;
        while (!e.work.empty()) {
            notices.push_back(std::move(e.work.front().second));
            workDone = e.work.front().first;
            e.work.pop_front();
        }
        lock.unlock();   // notices run without the engine's lock
        // Callbacks may call back into the engine, which takes the same non-recursive lock;
        // holding it here would block this thread on itself.
        Dispatch(notices);
        lock.lock();
        // The callbacks have returned by now, so a waiter that sees these numbers knows its
        // notices are done.
        e.fixDone = fixDone;
        e.stepsDone = stepsDone;
        e.workDone = workDone;
        e.progressed.notify_all();
    }
}

// The old coordinates stay in e.x and e.y; havePosition is what keeps MM_GetCurrentPosition from
// giving them out. The caller holds the lock.
void ResetPosition(Engine& e) {
    e.havePosition = false;
    e.haveFix = false;
    e.quality = MM_QUALITY_NONE;
    e.matchState = MM_MATCH_OFF_ROAD;
    e.matched = mm::Matched{};
    e.offRoute = 0;
}

// The caller holds the lock; the wait gives it up while sleeping and takes it again to test the
// condition. The result is the condition's last value, so work finished just at the timeout still
// counts as done. Called from a notice, it cannot see that round's work finish, because the
// counters move only after the notice returns.
bool WaitFor(std::unique_lock<std::mutex>& lock, uint32_t timeoutMs, const std::function<bool()>& done) {
    return E().progressed.wait_for(lock, std::chrono::milliseconds(timeoutMs), done);
}

}  // namespace

// ---- Lifecycle ------------------------------------------------------------------------------

int32_t MM_Initialize(int32_t mode) {
    EngineTrace_Call("MM_Initialize", mode);
    if (mode < 0 || mode > 3) return -1;
    std::lock_guard<std::mutex> lock(E().m);
    E().initialized = true;
    return 0;
}

namespace {
// Queues a fix for the engine thread; its number, 0 when the engine is not started. Caller
// holds the lock.
uint32_t QueueFix(Engine& e, int32_t x, int32_t y, uint16_t heading, uint16_t speed, uint32_t quality) {
    if (!e.started) return 0;
    // Numbers start at 1, which leaves 0 free to say that the engine is not started.
    const uint32_t number = ++e.fixWanted;
    // A heading of 360 becomes 0 and 725 becomes 5. A quality above MM_QUALITY_3D is lowered to
    // it.
    e.fixes.push_back({number, mm::Fix{x, y, static_cast<uint16_t>(heading % 360), speed,
                                       std::min<uint32_t>(quality, MM_QUALITY_3D)}});
    e.wake.notify_all();
    return number;
}

// A fix of the GPS device (receiver or log playback): the device keeps its own time and
// satellites, the engine takes the position.
void OnGpsFix(const VKL_GpsFix* fix) {
    if (!fix) return;
    Engine& e = E();
    std::lock_guard<std::mutex> lock(e.m);
    QueueFix(e, fix->longitude, fix->latitude, fix->heading, fix->speed, fix->quality);
}
}  // namespace

// The order matters: the map is opened before the start position is looked for in it, and
// ResetPosition comes before TakeStartPosition, whose result it would wipe out. A second call
// while running returns 0 and changes nothing.
int32_t MM_Start() {
    EngineTrace_Call("MM_Start");
    Engine& e = E();
    std::lock_guard<std::mutex> lock(e.m);
    if (e.started) return 0;
    // Without map data the engine still runs: fixes then stay unmatched.
    e.mapOpened = MapData_Open(nullptr) == 0;
    e.quit = false;
    e.started = true;
    e.travelled = 0;
    e.trip = Engine::Trip();
    e.fixesReceived = e.fixesWithFix = e.fixesMatched = e.fixesUnmatched = 0;
    e.positionReported = false;
    ResetPosition(e);
    TakeStartPosition(e);
    e.keptAt = Clock::time_point{};   // the first fix is kept at once
    // The new thread blocks on the engine lock until this function returns, so it first sees the
    // state fully set up.
    e.worker = std::thread(Worker);
    // Fixes of the platform's GPS path (receiver or log playback) from now on.
    VKL_VDD_Set_Fix_Sink(OnGpsFix);
    return 0;
}

// Stopping an engine that is not started returns 0. The state is closed under the lock, the thread
// is joined without it, and the lock is taken once more to close the map.
int32_t MM_Stop() {
    EngineTrace_Call("MM_Stop");
    Engine& e = E();
    std::thread worker;
    {
        std::lock_guard<std::mutex> lock(e.m);
        if (!e.started) return 0;
        // Must come before ds is set to idle: during a drive RealPosition uses ds to choose the
        // position from before it, and would otherwise keep the simulated one.
        KeepPosition(e);
        VKL_VDD_Set_Fix_Sink(nullptr);
        e.started = false;
        e.quit = true;
        e.ds = MM_DS_IDLE;
        e.line.clear();
        e.fixes.clear();
        e.work.clear();
        // Counts the dropped work as done, so that callers waiting on these numbers return now and
        // not at their timeout.
        e.fixDone = e.fixWanted;
        e.stepsDone = e.stepsWanted;
        e.workDone = e.workWanted;
        // The recording and the data log end with the engine.
        CloseFile(e.record);
        CloseFile(e.dataLog);
        e.dataLogOn = false;
        // The handle is moved out so that the join can happen without the lock, which the thread
        // needs in order to see quit. If a notice calls MM_Stop, this is the engine thread itself,
        // which cannot join itself; it is detached and leaves its loop after the notice returns.
        worker = std::move(e.worker);
        e.wake.notify_all();
        e.progressed.notify_all();
    }
    // A notice in flight ends first; it never needs our lock.
    if (worker.joinable() && worker.get_id() != std::this_thread::get_id()) worker.join();
    else if (worker.joinable()) worker.detach();
    std::lock_guard<std::mutex> lock(e.m);
    // Closed only if MM_Start managed to open it, and after the join, so that a match still under
    // way has its map data.
    if (e.mapOpened) MapData_Close();
    e.mapOpened = false;
    return 0;
}

int32_t MM_Finalize() {
    EngineTrace_Call("MM_Finalize");
    // Called before the lock is taken, because MM_Stop takes the same lock. The registered
    // callbacks stay registered.
    MM_Stop();
    Engine& e = E();
    std::lock_guard<std::mutex> lock(e.m);
    e.initialized = false;
    ResetPosition(e);
    for (int16_t& s : e.speeds) s = 30;
    e.simMode = e.pointOn = false;
    return 0;
}

// Makes a register and an unregister function for each notice. Registering replaces the earlier
// callback and refuses null. Neither takes the engine lock, so both can be called at any time,
// also from inside a notice.
#define MM_DEFINE_NOTICE(number, name, type)   \
    int32_t MM_Register##name(type callback) { \
        if (!callback) return -1;              \
        Cb().name = callback;                  \
        return 0;                              \
    }                                          \
    int32_t MM_Unregister##name() {            \
        Cb().name = nullptr;                   \
        return 0;                              \
    }
MM_NOTICES(MM_DEFINE_NOTICE)
#undef MM_DEFINE_NOTICE

// ---- Queries --------------------------------------------------------------------------------

int32_t MM_GetCurrentPosition(int32_t* x, int32_t* y) {
    if (!x || !y) return -1;
    Engine& e = E();
    std::lock_guard<std::mutex> lock(e.m);
    if (!e.started || !e.havePosition) return -1;
    *x = e.x, *y = e.y;
    return 0;
}

// The link stays 0xFFFFFFFF with class none when the vehicle is off the road, the map is not open
// or the link lies outside the graph; the call still succeeds then. The speed is that of channel 0
// during a drive, else that of the last fix.
int32_t MM_GetCurrentRoad(MM_RoadInfo* info) {
    if (!info) return -1;
    Engine& e = E();
    std::lock_guard<std::mutex> lock(e.m);
    if (!e.started || !e.havePosition) return -1;
    const bool simulated = e.ds != MM_DS_IDLE;
    *info = MM_RoadInfo{0xFFFFFFFFu, MM_ROAD_CLASS_NONE, static_cast<uint8_t>(e.matchState), e.heading, 0, 0};
    info->speed = static_cast<uint16_t>(simulated ? e.speeds[0] : (e.haveFix ? e.lastFix.speed : 0));
    uint32_t link = 0xFFFFFFFFu;
    if (OnRoad(e.matchState)) {
        // The simulated course follows the roads: the road is the one under the vehicle.
        if (!simulated) {
            link = e.matched.link;
        } else {
            MapDataSnap snap{};
            if (MapData_SnapToRoad(e.x, e.y, &snap) == 0) link = snap.link;
        }
    }
    const MapDataGraph* g = MapData_GetGraph();
    // The comparison also sorts out 0xFFFFFFFF, which is below no 32-bit link count, and keeps the
    // lookup inside the graph.
    if (g && link < g->linkCount) info->link = link, info->roadClass = g->Link(link).roadClass;
    return 0;
}

int32_t MM_GetQuality(uint32_t* quality) {
    if (!quality) return -1;
    std::lock_guard<std::mutex> lock(E().m);
    if (!E().started) return -1;
    *quality = E().quality;
    return 0;
}

int32_t MM_GetMatchState(uint32_t* state) {
    if (!state) return -1;
    Engine& e = E();
    std::lock_guard<std::mutex> lock(e.m);
    if (!e.started) return -1;
    *state = e.forcedMatch >= 0 ? static_cast<uint32_t>(e.forcedMatch) : e.matchState;
    return 0;
}

// The state is a digit as a character: '1' without a fix, '2' for a 2D fix, '3' for anything
// better, the simulator included. The record gives the last real fix even during a drive, while
// the three bytes describe what the engine currently reports.
int32_t MM_GetPositioningState(char* state, MM_PositionRecord* record, uint8_t bytes[3]) {
    if (!state || !record || !bytes) return -1;
    Engine& e = E();
    std::lock_guard<std::mutex> lock(e.m);
    if (!e.started) return -1;
    std::memset(record, 0, sizeof *record);
    const bool simulated = e.ds != MM_DS_IDLE;
    const uint32_t quality = simulated ? uint32_t{MM_QUALITY_SIMULATED} : e.quality;
    *state = quality == MM_QUALITY_NONE ? '1' : quality == MM_QUALITY_2D ? '2' : '3';
    if (e.forcedPositioning >= 0) *state = static_cast<char>(e.forcedPositioning);
    if (e.haveFix) {
        record->x = e.lastFix.x, record->y = e.lastFix.y;
        // The positioning record gives the speed in tenths of km/h, as its readers take it.
        record->heading = e.lastFix.heading;
        // Limited to 16 bits: a speed of 7000 would give 70000 and is stored as 65535.
        record->speed = static_cast<uint16_t>(std::min<uint32_t>(e.lastFix.speed * 10u, 0xFFFF));
    }
    // The field has 16 bits and 0xFFFF means no road, so larger links are cut to 0xFFFE: link
    // 70000 is given as 65534.
    record->link = e.matched.onRoad ? static_cast<uint16_t>(std::min<uint32_t>(e.matched.link, 0xFFFE)) : 0xFFFF;
    bytes[0] = static_cast<uint8_t>(quality);
    bytes[1] = static_cast<uint8_t>(e.matchState);
    bytes[2] = simulated ? 1 : 0;
    return 0;
}

int32_t MM_GetShortRecord(MM_ShortRecord* record, int32_t /*a*/, int32_t /*b*/) {
    if (!record) return -1;
    Engine& e = E();
    std::lock_guard<std::mutex> lock(e.m);
    if (!e.started) return -1;
    const bool simulated = e.ds != MM_DS_IDLE;
    const int32_t speed = simulated ? e.speeds[0] : (e.haveFix ? e.lastFix.speed : 0);
    record->heading = e.heading;
    // Clamped and not merely cast: 300 km/h gives 255, where a plain cast would give 44.
    record->bytes[0] = static_cast<uint8_t>(std::clamp<int32_t>(speed, 0, 255));
    record->bytes[1] = static_cast<uint8_t>(simulated ? uint32_t{MM_QUALITY_SIMULATED} : e.quality);
    record->bytes[2] = static_cast<uint8_t>(e.matchState);
    record->bytes[3] = static_cast<uint8_t>(e.ds);
    record->bytes[4] = e.simMode ? 1 : 0;
    return 0;
}

int32_t MM_GetMatchValue(int32_t values[4], int32_t /*a*/, int32_t /*b*/, int32_t /*c*/) {
    if (!values) return -1;
    Engine& e = E();
    std::lock_guard<std::mutex> lock(e.m);
    if (!e.started) return -1;
    values[0] = e.matched.onRoad ? static_cast<int32_t>(e.matched.link) : -1;
    // The casts cut off the fraction, so 12.9 m is given as 12; MM_Diag_MatchedRoad rounds the
    // same values and gives 13.
    values[1] = static_cast<int32_t>(e.matched.along);
    values[2] = static_cast<int32_t>(e.matched.distance);
    values[3] = static_cast<int32_t>(e.matchState);
    return 0;
}

int32_t MM_GetMatchFlag(uint32_t* flag) {
    if (!flag) return -1;
    std::lock_guard<std::mutex> lock(E().m);
    if (!E().started) return -1;
    *flag = OnRoad(E().matchState) ? 1 : 0;
    return 0;
}

// Only asks for the match; it happens later on the engine thread, which then sends the match
// notice. Before the first fix nothing follows.
int32_t MM_MatchCommand() {
    Engine& e = E();
    std::lock_guard<std::mutex> lock(e.m);
    if (!e.started) return -1;
    e.rematch = true;
    e.wake.notify_all();
    return 0;
}

int32_t MM_DatabaseCall() {
    std::lock_guard<std::mutex> lock(E().m);
    return E().started && MapData_IsOpen() ? 0 : -1;
}

// Puts the vehicle on the nearest road to the given point and writes that to the file at once.
// Refused during a drive, when the simulator owns the position. The next usable fix moves the
// vehicle again.
int32_t MM_SetCarPosition(int32_t x, int32_t y, uint16_t heading) {
    EngineTrace_Call("MM_SetCarPosition");
    Engine& e = E();
    std::lock_guard<std::mutex> lock(e.m);
    if (!e.started || e.ds != MM_DS_IDLE || heading >= 360) return -1;
    e.matched = mm::SnapNearest(x, y, heading);
    e.x = e.matched.x, e.y = e.matched.y;
    e.heading = e.matched.heading;
    e.havePosition = true;
    KeepPosition(e);
    e.progressed.notify_all();
    return 0;
}

int32_t MM_EngineReset() {
    Engine& e = E();
    std::lock_guard<std::mutex> lock(e.m);
    if (!e.started) return -1;
    // During a drive the reset is skipped and the call still returns 0. Otherwise the last fix is
    // forgotten too, so a rematch has nothing to work on until a new one arrives.
    if (e.ds == MM_DS_IDLE) ResetPosition(e);
    return 0;
}

// ---- Diagnosis ------------------------------------------------------------------------------------

int32_t MM_StartRecord(uint32_t a, uint32_t b) {
    Engine& e = E();
    std::lock_guard<std::mutex> lock(e.m);
    // One recording at a time: a second start is refused, and the running one goes on.
    if (!e.started || e.record) return -1;
    e.record = OpenCardFile(MM_RECORD_FILE);
    if (!e.record) return -1;
    std::fprintf(e.record, "R start %" PRIu32 " %" PRIu32 "\n", a, b);
    return 0;
}

int32_t MM_StopRecord(uint32_t, uint32_t, uint32_t, uint32_t) {
    Engine& e = E();
    std::lock_guard<std::mutex> lock(e.m);
    if (!e.record) return -1;
    std::fputs("R stop\n", e.record);
    // Lines are buffered, so a full card may show only at the flush; ferror adds any failure from
    // earlier writes. The file is closed in either case, and the result tells whether the
    // recording is complete.
    const bool written = std::fflush(e.record) == 0 && !std::ferror(e.record);
    CloseFile(e.record);
    return written ? 0 : -1;
}

int32_t MM_StartDataLog(uint32_t first, uint32_t second) {
    Engine& e = E();
    std::lock_guard<std::mutex> lock(e.m);
    if (!e.started) return -1;
    // The file is opened once and stays open until MM_Stop; a further call only adds another start
    // line. Fix and tick lines are written only after MM_SetDataLog has switched them on.
    if (!e.dataLog) e.dataLog = OpenCardFile(MM_DATA_LOG_FILE);
    if (!e.dataLog) return -1;
    std::fprintf(e.dataLog, "D start %" PRIu32 " %" PRIu32 "\n", first, second);
    std::fflush(e.dataLog);
    return 0;
}

int32_t MM_SetDataLog(uint32_t on, uint32_t) {
    if (on > 1) return -1;
    Engine& e = E();
    std::lock_guard<std::mutex> lock(e.m);
    if (!e.started) return -1;
    if (on == 0) {
        if (e.dataLog && e.dataLogOn) {
            std::fputs("D off\n", e.dataLog);
            std::fflush(e.dataLog);
        }
        e.dataLogOn = false;
        return 0;   // also when it was never started
    }
    // Switching on needs a file from MM_StartDataLog. Repeating the same setting writes no second
    // line.
    if (!e.dataLog) return -1;
    if (!e.dataLogOn) {
        std::fputs("D on\n", e.dataLog);
        std::fflush(e.dataLog);
    }
    e.dataLogOn = true;
    return 0;
}

// 12.34 m is given as 1234. The 32 bits wrap after about 42950 km, and a reader that subtracts two
// values as unsigned still gets the right distance.
int32_t MM_GetTravelCounter(uint32_t* value) {
    if (!value) return -1;
    Engine& e = E();
    std::lock_guard<std::mutex> lock(e.m);
    if (!e.started) return -1;
    // Centimetres, counted round the 32 bits (differences stay right across the wrap).
    *value = static_cast<uint32_t>(static_cast<uint64_t>(std::llround(e.travelled * 100.0)));
    return 0;
}

int32_t MM_Operation3037(int32_t on) {
    Engine& e = E();
    std::lock_guard<std::mutex> lock(e.m);
    if (!e.started) return -1;
    if (on) {
        // Switching on starts from zero, even if counting was already on. Switching off leaves the
        // counts, so that MM_Operation3038 can still read them.
        e.trip = Engine::Trip();
        e.trip.on = true;
    } else {
        e.trip.on = false;
    }
    return 0;
}

int32_t MM_Operation3038(int32_t values[4]) {
    if (!values) return -1;
    Engine& e = E();
    std::lock_guard<std::mutex> lock(e.m);
    if (!e.started) return -1;
    values[0] = e.trip.turns;
    values[1] = e.trip.peak;
    values[2] = e.trip.accelerations;
    values[3] = e.trip.brakings;
    return 0;
}

int32_t MM_Operation2024(int32_t road) {
    Engine& e = E();
    std::lock_guard<std::mutex> lock(e.m);
    if (!e.started || (road != 1 && road != 2)) return -1;
    e.parallelAnswer = road;
    return 0;
}

int32_t MM_Operation2025(int32_t values[2]) {
    if (!values) return -1;
    Engine& e = E();
    std::lock_guard<std::mutex> lock(e.m);
    if (!e.started) return -1;
    values[0] = e.parallelKind;
    values[1] = e.parallelFirst;
    return 0;
}

// ---- Diagnosis reads -------------------------------------------------------------------------

namespace {

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
int32_t Rounded(double metres) { return static_cast<int32_t>(std::lround(metres)); }

// Fills values[4] from the engine's state under its lock; -1 outside Start..Stop.
int32_t DiagRead(int32_t values[4], const std::function<void(const Engine&, int32_t*)>& fill) {
    if (!values) return -1;
    Engine& e = E();
    std::lock_guard<std::mutex> lock(e.m);
    if (!e.started) return -1;
    int32_t out[4] = {0, 0, 0, 0};
    fill(e, out);
    std::memcpy(values, out, sizeof out);
    return 0;
}

}  // namespace

int32_t MM_Diag_LastFix(int32_t values[4], uint32_t* quality, int32_t, int32_t) {
    uint32_t q = MM_QUALITY_NONE;
    const int32_t ret = DiagRead(values, [&q](const Engine& e, int32_t* v) {
        if (!e.haveFix) return;
        v[0] = e.lastFix.x, v[1] = e.lastFix.y, v[2] = e.lastFix.heading, v[3] = e.lastFix.speed;
        q = e.lastFix.quality;
    });
    // The quality may be null for callers that do not want it. Before the first fix the call
    // succeeds with zeros and no quality.
    if (ret == 0 && quality) *quality = q;
    return ret;
}

int32_t MM_Diag_FixCounts(int32_t values[4], int32_t, int32_t, int32_t) {
    return DiagRead(values, [](const Engine& e, int32_t* v) {
        v[0] = static_cast<int32_t>(e.fixesReceived), v[1] = static_cast<int32_t>(e.fixesWithFix);
        v[2] = static_cast<int32_t>(e.fixesMatched), v[3] = static_cast<int32_t>(e.fixesUnmatched);
    });
}

int32_t MM_Diag_MatchedRoad(int32_t values[4], int32_t, int32_t, int32_t) {
    return DiagRead(values, [](const Engine& e, int32_t* v) {
        const MapDataGraph* g = MapData_GetGraph();
        // The graph is null without a map, and the link is checked against it before its class is
        // looked up. Off the road the first two values are -1 and the distances 0.
        const bool on = e.matched.onRoad && g && e.matched.link < g->linkCount;
        v[0] = on ? static_cast<int32_t>(e.matched.link) : -1;
        v[1] = on ? static_cast<int32_t>(g->Link(e.matched.link).roadClass) : -1;
        v[2] = on ? Rounded(e.matched.along) : 0;
        v[3] = on ? Rounded(e.matched.distance) : 0;
    });
}

int32_t MM_Diag_Heading(int32_t values[4], int32_t, int32_t, int32_t) {
    return DiagRead(values, [](const Engine& e, int32_t* v) {
        const int32_t fix = e.haveFix ? e.lastFix.heading % 360 : 0;
        int32_t difference = std::abs(static_cast<int32_t>(e.heading % 360) - fix);
        // Takes the shorter way round: 355 against 10 differs by 345, which is given as 15.
        if (difference > 180) difference = 360 - difference;
        v[0] = e.heading, v[1] = fix, v[2] = e.haveFix ? difference : 0;
        v[3] = e.matched.onRoad && e.matched.headingChecked ? 1 : 0;
    });
}

int32_t MM_Diag_Simulator(int32_t values[4], int32_t, int32_t, int32_t) {
    return DiagRead(values, [](const Engine& e, int32_t* v) {
        v[0] = e.ds, v[1] = Rounded(e.driven), v[2] = e.line.empty() ? 0 : Rounded(e.line.back().pos);
        v[3] = e.speeds[0];
    });
}

int32_t MM_Diag_Channels(int32_t values[4], int32_t, int32_t, int32_t) {
    return DiagRead(values, [](const Engine& e, int32_t* v) {
        // fill has room for four values, and the speeds are initialised with four, so this holds
        // only while MM_DS_CHANNELS is 4.
        for (int i = 0; i < MM_DS_CHANNELS; ++i) v[i] = e.speeds[i];
    });
}

int32_t MM_Diag_RealPosition(int32_t values[4], int32_t, int32_t, int32_t) {
    bool known = false;
    int32_t out[4] = {0, 0, 0, 0};
    // Reads into a local array first, because an unknown position must fail without touching the
    // caller's values, and that is only known after fill has run.
    const int32_t ret = DiagRead(out, [&known](const Engine& e, int32_t* v) {
        int32_t x = 0, y = 0;
        uint16_t heading = 0;
        known = RealPosition(e, &x, &y, &heading);
        v[0] = x, v[1] = y, v[2] = heading;
        v[3] = static_cast<int32_t>(e.ds != MM_DS_IDLE ? e.beforeDrive.quality : e.quality);
    });
    if (ret != 0 || !values || !known) return -1;
    std::memcpy(values, out, sizeof out);
    return 0;
}

int32_t MM_Diag_KeptPosition(int32_t values[4], int32_t, int32_t, int32_t) {
    // The empty fill checks the pointer and that the engine runs, and sets the values to zero. The
    // file is then read without the lock; a last value of 0 means there was no valid file.
    if (DiagRead(values, [](const Engine&, int32_t*) {}) != 0) return -1;
    int32_t x = 0, y = 0;
    uint16_t heading = 0;
    if (ReadKept(&x, &y, &heading)) values[0] = x, values[1] = y, values[2] = heading, values[3] = 1;
    return 0;
}

int32_t MM_Diag_Logs(int32_t values[4], int32_t, int32_t, int32_t) {
    return DiagRead(values, [](const Engine& e, int32_t* v) {
        v[0] = e.record ? 1 : 0, v[1] = e.dataLog ? 1 : 0, v[2] = e.dataLog && e.dataLogOn ? 1 : 0;
        v[3] = e.trip.on ? 1 : 0;
    });
}

int32_t MM_Diag_Clock(int32_t values[4], int32_t, int32_t, int32_t) {
    return DiagRead(values, [](const Engine& e, int32_t* v) {
        // The 64-bit count in two halves, low one first: 4294967301 ticks give 5 and 1. A reader
        // must take both as unsigned to join them.
        v[0] = static_cast<int32_t>(static_cast<uint32_t>(e.ticks));
        v[1] = static_cast<int32_t>(static_cast<uint32_t>(e.ticks >> 32));
        v[2] = static_cast<int32_t>(e.scale), v[3] = e.simMode ? 1 : 0;
    });
}

int32_t MM_Diag_Engine(int32_t values[4], int32_t, int32_t, int32_t) {
    return DiagRead(values, [](const Engine& e, int32_t* v) {
        v[0] = e.mapOpened ? 1 : 0, v[1] = Rounded(e.offRoute), v[2] = e.pointOn ? 1 : 0;
        v[3] = e.havePosition ? 1 : 0;
    });
}

int32_t MM_Diag_Command(int32_t command, int32_t, int32_t, int32_t) {
    Engine& e = E();
    std::lock_guard<std::mutex> lock(e.m);
    if (!e.started) return -1;
    switch (command) {
    case MM_DIAG_CLEAR_COUNTS:
        e.fixesReceived = e.fixesWithFix = e.fixesMatched = e.fixesUnmatched = 0;
        return 0;
    case MM_DIAG_KEEP_POSITION: {
        int32_t x = 0, y = 0;
        uint16_t heading = 0;
        // Asked here first because KeepPosition returns nothing; without a known position the
        // command fails and the file is left alone.
        if (!RealPosition(e, &x, &y, &heading)) return -1;
        KeepPosition(e);
        return 0;
    }
    default:
        return -1;
    }
}

int32_t MM_TransformPoint(int32_t* pair, int32_t /*datum*/) {
    if (!pair) return -1;
    // Converted to double before fabs, since the absolute value of the smallest 32-bit integer
    // does not fit in 32 bits. The pair is longitude, then latitude.
    if (std::fabs(static_cast<double>(pair[0])) > kLongitudeLimit ||
        std::fabs(static_cast<double>(pair[1])) > kLatitudeLimit)
        return -1;
    return 0;   // the map data are in the GPS datum: the position stays as it is
}

// ---- Driving simulator ----------------------------------------------------------------------

int32_t MM_DS_Start(CourseID course) {
    std::vector<mm::Vertex> line = mm::ReadCourseLine(course);   // the database without our lock
    Engine& e = E();
    std::lock_guard<std::mutex> lock(e.m);
    if (!e.started || line.empty()) return -1;
    e.line = std::move(line);
    e.driven = 0;
    // Saved only when coming from idle. If a second course starts over a first one, e.x and e.y
    // are simulated already, and saving them would lose the real position.
    if (e.ds == MM_DS_IDLE)
        e.beforeDrive = {e.havePosition, e.x, e.y, e.heading, e.quality, e.matchState, e.matched};
    e.offRoute = 0;
    e.ds = MM_DS_RUNNING;
    const mm::LinePoint p = mm::PointAlong(e.line, 0, 0);
    e.x = p.x, e.y = p.y, e.heading = p.heading;
    e.havePosition = true;
    e.quality = MM_QUALITY_SIMULATED;
    e.matchState = MM_MATCH_ON_ROAD_HEADING;
    // The first tick is due at once, so the vehicle does not wait a tick length before moving.
    e.nextTick = Clock::now();
    e.wake.notify_all();
    return 0;
}

int32_t MM_DS_Stop() {
    EngineTrace_Call("MM_DS_Stop");
    // The test hook refuses before anything is changed, so the drive goes on as if the call had
    // not come.
    if (g_failDSStop) return -1;
    Engine& e = E();
    std::lock_guard<std::mutex> lock(e.m);
    const bool drove = e.ds != MM_DS_IDLE;
    e.ds = MM_DS_IDLE;
    e.line.clear();
    e.driven = 0;
    e.offRoute = 0;
    // The simulated vehicle goes away with the drive: the vehicle is where it really was
    // (else the guidance would take the end of the drive for real), and the GPS's fix moves
    // it from there.
    if (drove) {
        const Engine::Real& r = e.beforeDrive;
        e.havePosition = r.havePosition;
        e.x = r.x, e.y = r.y, e.heading = r.heading;
        e.quality = r.quality;
        e.matchState = r.matchState;
        e.matched = r.matched;
    }
    // Brings the restored position up to date from the last fix, which may have arrived during the
    // drive.
    if (e.haveFix) {
        e.rematch = true;
        e.wake.notify_all();
    }
    return 0;
}

int32_t MM_DS_Pause() {
    std::lock_guard<std::mutex> lock(E().m);
    if (E().ds != MM_DS_RUNNING) return -1;
    // No wakeup is needed: the thread wakes at its planned tick at the latest, finds the drive not
    // running and goes back to sleep.
    E().ds = MM_DS_PAUSED;
    return 0;
}

int32_t MM_DS_Continue() {
    Engine& e = E();
    std::lock_guard<std::mutex> lock(e.m);
    if (e.ds != MM_DS_PAUSED) return -1;
    e.ds = MM_DS_RUNNING;
    // Starts the clock afresh, so the time spent in the pause is not driven afterwards.
    e.nextTick = Clock::now();
    e.wake.notify_all();
    return 0;
}

// Takes effect with the next tick, and only channel 0 moves the vehicle. A value outside 1 to
// MM_DS_SPEED_LIMIT is refused and not clamped, so the speed cannot become zero; standing still is
// what MM_DS_Pause is for.
int32_t MM_DS_SetSpeed(int32_t channel, int16_t value) {
    if (channel < 0 || channel >= MM_DS_CHANNELS || value < 1 || value > MM_DS_SPEED_LIMIT) return -1;
    std::lock_guard<std::mutex> lock(E().m);
    if (E().refusedChannels & (1u << channel)) return -1;
    E().speeds[channel] = value;
    return 0;
}

int32_t MM_DS_GetSpeed(int32_t channel, int16_t* value) {
    if (channel < 0 || channel >= MM_DS_CHANNELS || !value) return -1;
    std::lock_guard<std::mutex> lock(E().m);
    *value = E().speeds[channel];
    return 0;
}

int32_t MM_DS_GetInfo(MM_DSInfo* info) {
    if (!info) return -1;
    std::memset(info, 0, sizeof *info);
    std::lock_guard<std::mutex> lock(E().m);
    const int32_t ds = E().ds;
    info->loaded = ds != MM_DS_IDLE ? 1 : 0;
    // An ended drive and no drive both give 2; loaded tells them apart, being 1 for the ended one.
    info->state = ds == MM_DS_RUNNING ? 0 : ds == MM_DS_PAUSED ? 1 : 2;
    return 0;
}

int32_t MM_DS_PointOn() {
    std::lock_guard<std::mutex> lock(E().m);
    E().pointOn = true;
    return 0;
}

int32_t MM_DS_PointOff() {
    std::lock_guard<std::mutex> lock(E().m);
    E().pointOn = false;
    return 0;
}

// Sets a flag that the short record and MM_Diag_Clock report; it neither starts nor stops a drive.
int32_t MM_DS_SimModeOn() {
    std::lock_guard<std::mutex> lock(E().m);
    E().simMode = true;
    return 0;
}

int32_t MM_DS_SimModeOff() {
    std::lock_guard<std::mutex> lock(E().m);
    E().simMode = false;
    return 0;
}

int32_t MM_DS_GetState() {
    std::lock_guard<std::mutex> lock(E().m);
    return E().ds;
}

// ---- Tests ------------------------------------------------------------------------------------

uint32_t MM_Test_FeedFix(int32_t x, int32_t y, uint16_t heading, uint16_t speed, uint32_t quality) {
    Engine& e = E();
    std::lock_guard<std::mutex> lock(e.m);
    if (!e.started) return 0;
    // The GPS device hears of the fix too, as the receiver's driver would.
    VKL_GPS_Fix device = {x, y, static_cast<uint16_t>(heading % 360), speed, quality, {}};
    VKL_Fenrik_Time now = {};
    VKL_Fenrik_GetLocalTime(&now);
    // The year is split low byte first: 2024 is 0x07E8 and gives 0xE8, 0x07. The copy below takes
    // as many bytes as device.time has, so that field must not be longer than these eight.
    const uint8_t time[8] = {static_cast<uint8_t>(now.year), static_cast<uint8_t>(now.year >> 8), now.month, now.day,
                             now.hour, now.minute, now.second, 0};
    memcpy(device.time, time, sizeof device.time);
    VKL_VDD_GPS_PutFix(&device);
    return QueueFix(e, x, y, heading, speed, quality);
}

int32_t MM_Test_WaitFix(uint32_t fix, uint32_t timeoutMs) {
    Engine& e = E();
    std::unique_lock<std::mutex> lock(e.m);
    // Compares with at least and not equal, because one round may handle several fixes and fixDone
    // then jumps past this number. A fix number of 0 returns at once.
    return WaitFor(lock, timeoutMs, [&] { return e.fixDone >= fix; }) ? 0 : -1;
}

void MM_Test_SetClockScale(uint32_t scale) {
    Engine& e = E();
    std::lock_guard<std::mutex> lock(e.m);
    e.scale = scale;
    // Without this a tick planned at the old scale would still have to be waited for.
    e.nextTick = Clock::now();
    e.wake.notify_all();
}

int32_t MM_Test_Step(uint32_t ticks, uint32_t timeoutMs) {
    Engine& e = E();
    std::unique_lock<std::mutex> lock(e.m);
    if (!e.started) return -1;
    // The sum includes steps still waiting from other callers: with 5 wanted so far, asking for 3
    // waits for 8. Steps run whatever the clock scale is, and move the vehicle only while a drive
    // is running.
    const uint64_t target = (e.stepsWanted += ticks);
    e.wake.notify_all();
    return WaitFor(lock, timeoutMs, [&] { return e.stepsDone >= target; }) ? 0 : -1;
}

uint64_t MM_Test_GetTicks() {
    std::lock_guard<std::mutex> lock(E().m);
    return E().ticks;
}

double MM_Test_GetDriven() {
    std::lock_guard<std::mutex> lock(E().m);
    return E().driven;
}

// Positive values lie to the right of the road and 0 puts the vehicle back on it. Without a drive
// the last fix is matched again, so before any fix the offset shows only once one arrives.
int32_t MM_Test_MoveOffRoute(int32_t metres) {
    Engine& e = E();
    std::lock_guard<std::mutex> lock(e.m);
    if (!e.started) return -1;
    e.offRoute = metres;
    if (e.ds == MM_DS_IDLE) e.rematch = true;
    else if (e.ds != MM_DS_RUNNING) {
        // A paused drive moves at once; a running one with its next tick.
        const mm::LinePoint p = mm::PointAlong(e.line, e.driven, e.offRoute);
        e.x = p.x, e.y = p.y;
        e.matchState = metres != 0 ? MM_MATCH_OFF_ROAD : MM_MATCH_ON_ROAD_HEADING;
    }
    e.wake.notify_all();
    return 0;
}

// A new question clears the answer, so that 0 means MM_Operation2024 has not been called since.
void MM_Test_SetParallelRoads(int32_t kind, int32_t first) {
    Engine& e = E();
    std::lock_guard<std::mutex> lock(e.m);
    e.parallelKind = kind;
    e.parallelFirst = first;
    e.parallelAnswer = 0;
}

int32_t MM_Test_GetParallelAnswer() {
    Engine& e = E();
    std::lock_guard<std::mutex> lock(e.m);
    return e.parallelAnswer;
}

// Sends the notice through the engine thread's queue, so the callback runs on the same thread as
// real ones, and waits for it to return. An unknown number gives -1. With nobody registered the
// work still counts as done and the call succeeds.
int32_t MM_Test_FireNotice(int32_t notice, uint32_t value, uint32_t timeoutMs) {
    Notice n;
    switch (notice) {
#define MM_FIRE_CASE(number, name, type)                     \
    case number:                                             \
        n = [value] {                                        \
            if (type cb = Cb().name.load()) Call(cb, value); \
        };                                                   \
        break;
        MM_NOTICES(MM_FIRE_CASE)
#undef MM_FIRE_CASE
    default:
        return -1;
    }
    Engine& e = E();
    std::unique_lock<std::mutex> lock(e.m);
    if (!e.started) return -1;
    const uint64_t number = ++e.workWanted;
    // The number is taken and the notice queued under one hold of the lock, so numbers rise along
    // the queue and workDone can be compared with them.
    e.work.push_back({number, std::move(n)});
    e.wake.notify_all();
    return WaitFor(lock, timeoutMs, [&] { return e.workDone >= number; }) ? 0 : -1;
}

void MM_Test_ForceAnswers(int32_t matchState, int32_t positioningState) {
    std::lock_guard<std::mutex> lock(E().m);
    E().forcedMatch = matchState;
    E().forcedPositioning = positioningState;
}

void MM_Test_FailDSStop(int32_t fail) { g_failDSStop = fail; }

// One bit per channel, the lowest for channel 0: a mask of 5 refuses channels 0 and 2. Refused
// channels keep their speed, and MM_DS_GetSpeed still reads it.
void MM_Test_RefuseSpeedChannels(uint32_t mask) {
    std::lock_guard<std::mutex> lock(E().m);
    E().refusedChannels = mask;
}
