#include "tests/support/JourneySession.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

#include "Cell/UIFW.h"
#include "Lib/UILib_Route.h"
#include "Lib/UILib_Singleton.h"
#include "Source/Proxy/SF_Common.h"
#include "Source/Proxy/SF_SysDirector.h"
#include "Source/Proxy/TravelPlan_Result.h"
#include "Source/Proxy/UserAsisit.h"
#include "Source/Proxy/UserGuide.h"
#include "Source/TGProxy/UGProxy/RGProxy.h"
#include "Source/ServerMain.h"
#include "platform/engines/UG.h"
#include "platform/vkl/VKL.h"

using namespace std::chrono_literals;

namespace {

struct ModelLog {
    mutable std::mutex mutex;
    std::vector<uint32_t> ids;
};

ModelLog& Log() {
    static ModelLog log;
    return log;
}

// The framework's own delivery first, so a recorded event is already in the queue.
int RecordModel(uint32_t id) {
    UIFW_OnModelEvent(id);
    std::lock_guard<std::mutex> lock(Log().mutex);
    Log().ids.push_back(id);
    return 0;
}

}  // namespace

UIPointRec JourneySession::TripPoint(e2e::Spot at, const char* name) {
    UIPointRec p;
    std::memset(&p, 0, sizeof p);
    std::strncpy(p.name, name, sizeof p.name - 1);
    p.x = p.roadX = at.x;
    p.y = p.roadY = at.y;
    return p;
}

// The boot starts the engine database, as the program's does.
JourneySession::JourneySession() { startDatabase_ = false; }

bool JourneySession::Start() {
    if (!ScreenSession::Start()) return false;
    const std::string& map = e2e::GeneratedMap();
    if (map.empty()) return Fail("the small map could not be generated", true), false;
    for (const char* dir : {"/MapData", "/Data"}) std::filesystem::create_directories(Home() + dir);
    // The map data is one folder: the database and the compact files made with it.
    for (const auto& file : std::filesystem::directory_iterator(std::filesystem::path(map).parent_path()))
        std::filesystem::copy_file(file.path(), Home() + "/MapData/" + file.path().filename().string());
    {
        std::lock_guard<std::mutex> lock(Log().mutex);
        Log().ids.clear();
    }
    VKL_Fenrik_UIFW_Stubs_Set(UIFW_OnHDKeyEvent, UIFW_OnUserEvent, RecordModel);
    return !bootOnSetUp_ || Boot();
}

void JourneySession::Stop() {
    // The screens go first: closing one may still ask the service.
    CloseScreens();
    UILib_DestroySingletons();
    if (booted_) Exit();
    MM_Test_SetClockScale(1);
    VKL_Fenrik_UIFW_Stubs_Set(UIFW_OnHDKeyEvent, UIFW_OnUserEvent, UIFW_OnModelEvent);
    ScreenSession::Stop();
}

bool JourneySession::Boot() {
    const size_t from = ModelEventCount();
    EDBS_Start();
    for (int32_t phase = 0; phase < 4; ++phase)
        if (SF_SysDirector_Initialize(phase) != 0) Fail("phase " + std::to_string(phase) + " failed", false);
    booted_ = true;
    if (SF_SysDirector_Start() != 0) return Fail("the start step failed", true), false;
    if (WaitModel(ME_SF_START_DONE, from) < 0) return Fail("no start announcement", true), false;
    return true;
}

void JourneySession::Exit() {
    booted_ = false;
    SF_SysDirector_ClearStarted();
    if (SF_SysDirector_Stop() != 0) Fail("the service did not stop", false);
    if (SF_SysDirector_Finalize() != 0) Fail("the service did not finalise", false);
    Pump();
}

std::vector<uint32_t> JourneySession::ModelEvents() const {
    std::lock_guard<std::mutex> lock(Log().mutex);
    return Log().ids;
}

size_t JourneySession::ModelEventCount() const {
    std::lock_guard<std::mutex> lock(Log().mutex);
    return Log().ids.size();
}

int JourneySession::WaitModel(uint32_t id, size_t from, std::chrono::milliseconds timeout) {
    int found = -1;
    PumpUntil(
        [&] {
            const std::vector<uint32_t> ids = ModelEvents();
            for (size_t k = from; k < ids.size(); ++k)
                if (ids[k] == id) return found = static_cast<int>(k), true;
            return false;
        },
        timeout);
    if (found >= 0) {
        // The handler that fired it holds "C_SF_COMMON" to its end: once the lock is
        // free, what it did after the event is done and posted too.
        SF_Common_Lock();
        SF_Common_Unlock();
        Pump();
    }
    return found;
}

bool JourneySession::PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout,
                               uint32_t tickMs) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        Pump();
        if (done()) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        if (tickMs) Tick(tickMs);
        // The engines' threads post from their own clocks: give them the processor until
        // they post, or 1 ms for what comes without a post.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_ALLINPUT);
    }
}

bool JourneySession::FeedGps(e2e::Spot at, uint16_t heading, uint16_t speed, uint32_t quality) {
    const bool taken = MM_Test_WaitFix(MM_Test_FeedFix(at.x, at.y, heading, speed, quality), 5000) == 0;
    Pump();
    return taken;
}

bool JourneySession::StartSimulator(uint32_t speedLevel) {
    MM_Test_SetClockScale(0);
    UILib_Route& route = UILib_Route::Instance();
    const bool started = route.StartDrivingSimulator() == 0 && route.SetSimulatorSpeed(speedLevel) == 0;
    Pump();
    return started;
}

bool JourneySession::Drive(uint32_t ticks) {
    // The guidance takes the vehicle from map matching on its own thread: what the screens
    // read of the way ahead (distance left, arrival, zones passed) is that of the new place
    // only once it has.
    const bool driven = MM_Test_Step(ticks, 5000) == 0 && UG_Test_WaitFollowed(5000) == 0;
    Pump();
    return driven;
}

bool JourneySession::ArriveByFixes(const std::function<void(bool looping)>& shown) {
    UILib_Route& route = UILib_Route::Instance();
    if (PIF_SetDSLoop(1) != 0) return false;   // the drive repeats: the loop shows the way again
    shown(true);
    size_t from = ModelEventCount();
    auto seen = [&](uint32_t event) {
        const std::vector<uint32_t> ids = ModelEvents();
        for (size_t k = from; k < ids.size(); ++k)
            if (ids[k] == event) return true;
        return false;
    };
    std::vector<e2e::Spot> trail;
    bool repeated = false;   // the loop took the vehicle back to the start
    for (int i = 0; i < 4000 && !seen(ME_SF_DEST_ARRIVED); ++i) {
        if (!Drive(5)) return false;
        e2e::Spot at{};
        if (repeated || !Position(&at)) continue;
        if (!trail.empty() && std::abs(at.x - trail.back().x) + std::abs(at.y - trail.back().y) > 20000)
            repeated = true;
        else if (trail.empty() || at.x != trail.back().x || at.y != trail.back().y)
            trail.push_back(at);
    }
    if (!seen(ME_SF_DEST_ARRIVED) || trail.size() < 3) return false;
    from = ModelEventCount();
    if (route.StopDrivingSimulator() != 0 || WaitModel(ME_SF_DS_STOPPED, from) < 0) return false;
    if (PIF_SetDSLoop(0) != 0) return false;
    shown(false);

    auto feed = [&](size_t k) {
        const e2e::Spot a = trail[k - 1], b = trail[k];
        const double east = (double(b.x) - a.x) * std::cos(a.y / 2560.0 / 3600.0 * M_PI / 180.0);
        const double heading = std::fmod(std::atan2(east, double(b.y) - a.y) * 180.0 / M_PI + 360.0, 360.0);
        return FeedGps(b, static_cast<uint16_t>(std::lround(heading)) % 360, 30);
    };
    // The guidance counts the roads passed from its second located fix on, and takes up the
    // guided course again on its own thread: it has the vehicle before the way goes on.
    from = ModelEventCount();
    bool located = false;
    for (int attempt = 0; attempt < 10 && !located; ++attempt) {
        const size_t mark = ModelEventCount();
        if (!feed(1)) return false;
        located = WaitModel(ME_SF_LIST_PROGRESS, mark, std::chrono::seconds(2)) >= 0;
    }
    if (!located) return false;
    for (size_t k = 4; k + 3 < trail.size(); k += 3)
        if (!feed(k)) return false;
    for (size_t k = trail.size() - 3; k < trail.size(); ++k)
        if (!feed(k)) return false;
    return WaitModel(ME_SF_DEST_ARRIVED, from) >= 0;
}

bool JourneySession::Position(e2e::Spot* at) { return MM_GetCurrentPosition(&at->x, &at->y) == 0; }

bool JourneySession::SetTrip(e2e::Spot from, e2e::Spot to) {
    const UIPointRec start = TripPoint(from, "Home"), dest = TripPoint(to, "Office");
    UILib_Route::Instance().SetStartPoint(&start);
    return UILib_Route::Instance().SetDestination(&dest, 0) == 1;
}

bool JourneySession::CalculateTrip(e2e::Spot from, e2e::Spot to) {
    if (!SetTrip(from, to)) return false;
    const size_t before = ModelEventCount();
    return UILib_Route::Instance().MultiRouteCalculate() == 0 && WaitModel(ME_SF_CALC_RESULT, before) >= 0;
}

bool JourneySession::GuideTrip(e2e::Spot from, e2e::Spot to) {
    UILib_Route& route = UILib_Route::Instance();
    const bool guided = CalculateTrip(from, to) && route.SelectMultiRoute(0) == 0 &&
                        route.SelectCourseID(0, 1) == 0 && route.StartGuide(0) == 0 && route.IsGuiding();
    Pump();
    return guided;
}
