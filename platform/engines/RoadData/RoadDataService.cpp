// The course roads prepared for the course queries, and the road-data notice, which is given on
// the service's own thread.
#include "platform/engines/RoadDataService.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/engines/RoadData/RoadDataCourse.h"

namespace {

// Keeps the roads of the last successful course query and tells a listener about them from a
// separate thread. A query stores the roads and then queues a notice; the worker takes notices one
// by one and calls the listener, which can ask for the area of the stored roads. The mutex guards
// everything but the callback, which is atomic because the worker loads it without the lock.
struct Service {
    std::mutex m;
    std::condition_variable wake, idle;
    bool started = false;           // the thread runs as long as the process
    std::thread::id workerId;
    std::deque<uint32_t> notices;   // flags still to give
    bool busy = false;              // a notice is being given
    std::atomic<RoadDataService_RoadDataCallback> callback{nullptr};

    bool prepared = false;
    std::vector<rds::CourseRoad> roads;
};

Service& S() {
    static Service* s = new Service;   // lives as long as the process, with its thread
    return *s;
}

// Holds the lock except while the listener runs, so the listener may call back into the service
// without a deadlock.
void WorkerLoop() {
    Service& s = S();
    std::unique_lock<std::mutex> lock(s.m);
    for (;;) {
        s.wake.wait(lock, [&] { return !s.notices.empty(); });
        const uint32_t flag = s.notices.front();
        s.notices.pop_front();
        // Set under the same lock that took the notice, so a thread removing the listener cannot
        // miss a call about to begin.
        s.busy = true;
        lock.unlock();
        // Loaded once into a local, so a listener removed between the test and the call cannot
        // turn it into a null call.
        if (auto cb = s.callback.load()) cb(flag);
        lock.lock();
        s.busy = false;
        s.idle.notify_all();
    }
}

void Notify(uint32_t flag) {
    Service& s = S();
    std::lock_guard<std::mutex> lock(s.m);
    // The thread starts with the first notice. It blocks on the mutex held here, so workerId is
    // set before any listener runs.
    if (!s.started) {
        std::thread worker(WorkerLoop);
        s.workerId = worker.get_id();
        worker.detach();
        s.started = true;
    }
    s.notices.push_back(flag);
    s.wake.notify_all();
}

// The roads of a selection: section (-1 every one), first link, count (0: to the end).
bool Select(const std::vector<rds::CourseRoad>& roads, int32_t section, int32_t first, int32_t count,
            std::vector<const rds::CourseRoad*>* out) {
    out->clear();
    if (section < -1 || section > 5 || first < 0 || count < 0) return false;
    // Used only for section -1: with sections of 4 and 3 links, number 5 is link 1 of the second
    // section.
    int32_t index = 0;
    for (const rds::CourseRoad& r : roads) {
        if (section >= 0 && r.section != section) continue;
        // With every section the links are counted along the whole course.
        const int32_t k = section >= 0 ? r.index : index++;
        // First 2 with count 3 takes links 2, 3 and 4.
        if (k >= first && (count == 0 || k < first + count)) out->push_back(&r);
    }
    // An empty selection counts as refused, which lets QueryArea use front() and back() without a
    // check.
    return !out->empty();
}

}  // namespace

// The selection here only decides whether the query is accepted; the roads of the whole course are
// stored, and QueryArea selects again with its own arguments. A refused query leaves the earlier
// roads in place.
int32_t RoadDataService_CourseQuery(CourseID course, int32_t section, int32_t first, int32_t count) {
    std::vector<rds::CourseRoad> roads;
    if (rds::ReadCourse(course, &roads) != 0) return -1;
    std::vector<const rds::CourseRoad*> chosen;
    if (!Select(roads, section, first, count, &chosen)) return -1;
    {
        Service& s = S();
        std::lock_guard<std::mutex> lock(s.m);
        s.roads = std::move(roads);
        s.prepared = true;
    }
    // Called after the block has released the mutex, which Notify locks itself, and after the
    // roads are in place for the listener.
    Notify(0);
    return 0;
}

int32_t RoadDataService_QueryArea(int32_t section, int32_t first, int32_t max, int32_t count, int32_t* pairs,
                                  int32_t* pairCount) {
    if (pairCount) *pairCount = 0;
    if (!pairs || !pairCount || max < 1) return -1;
    Service& s = S();
    // Held to the end, because the chosen pointers lead into s.roads, which another query could
    // replace.
    std::lock_guard<std::mutex> lock(s.m);
    std::vector<const rds::CourseRoad*> chosen;
    if (!s.prepared || !Select(s.roads, section, first, count, &chosen)) return -1;
    int32_t minX = INT32_MAX, minY = INT32_MAX, maxX = INT32_MIN, maxY = INT32_MIN;
    for (const rds::CourseRoad* r : chosen) {
        minX = std::min({minX, r->sx, r->ex});
        minY = std::min({minY, r->sy, r->ey});
        maxX = std::max({maxX, r->sx, r->ex});
        maxY = std::max({maxY, r->sy, r->ey});
    }
    const int32_t all[8] = {minX, minY, maxX, maxY, chosen.front()->sx, chosen.front()->sy, chosen.back()->ex,
                            chosen.back()->ey};
    // `max` counts pairs, not numbers: max 2 writes the two corners as four integers, and anything
    // above 4 still gives four pairs.
    const int32_t n = std::min(max, 4);
    std::copy(all, all + 2 * n, pairs);
    *pairCount = n;
    return 0;
}

int32_t RoadDataService_Reset(int32_t mode) {
    if (mode != 0) return -1;
    Service& s = S();
    std::lock_guard<std::mutex> lock(s.m);
    s.prepared = false;
    s.roads.clear();
    // Drops only notices still waiting; one already taken by the worker is still given.
    s.notices.clear();
    return 0;
}

int32_t RoadDataService_RegisterRoadData(RoadDataService_RoadDataCallback callback) {
    S().callback = callback;
    return 0;
}

int32_t RoadDataService_UnregisterRoadData() {
    Service& s = S();
    // Cleared before the wait, so a notice taken from here on finds no listener, and the wait
    // covers one already under way.
    s.callback = nullptr;
    std::unique_lock<std::mutex> lock(s.m);
    // Inside the listener busy stays true until it returns, so waiting on the worker's own thread
    // would never end.
    if (std::this_thread::get_id() != s.workerId) s.idle.wait(lock, [&] { return !s.busy; });
    return 0;
}
