// Screens on the whole system: the screen session with the service layer booted on
// the real engines over the small generated map, as the boot screen boots it. Model
// events reach the screens through the window's queue, as in the program; the
// session records them so that one can be waited for. Every wait pumps the queue and
// has a deadline. The engines run on their own clocks; the screens' clock (and the
// service's tick count) is the session's virtual one, moved by Tick. The journey tests
// use it through their fixture JourneyHarness, the screen benchmarks as it is.
//
// A session whose screen boots the service itself (the boot screen) clears bootOnSetUp_
// in its constructor; the program folder and the map are ready anyway.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/engines/MM.h"
#include "tests/support/ScreenSession.h"
#include "tests/support/StoryMap.h"

struct UIPointRec;

class JourneySession : public ScreenSession {
public:
    // A route-facade point at a spot: the name, the spot as position and road position.
    static UIPointRec TripPoint(e2e::Spot at, const char* name);

    JourneySession();
    // The screen session, the small map in its program folder and, unless bootOnSetUp_ was
    // cleared, the service booted.
    bool Start();
    void Stop();

    // Phases 0 to 3 and the start step, then the start announcement reaches the screens.
    bool Boot();
    // The shell's stop and tear-down after the message loop.
    void Exit();
    bool Booted() const { return booted_; }

    // Model events the service fired, in order; the index of `id` fired at or after
    // `from` once it has been handed to the screens, or -1 after the deadline.
    std::vector<uint32_t> ModelEvents() const;
    size_t ModelEventCount() const;
    int WaitModel(uint32_t id, size_t from = 0, std::chrono::milliseconds timeout = std::chrono::seconds(15));
    // Pumps the queue until `done` holds; false after the deadline. With `tickMs`
    // the virtual clock moves on that much between rounds (for screens that wait on
    // their timers); without, it stands still.
    bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(15),
                   uint32_t tickMs = 0);

    // The vehicle. A GPS fix, taken by the positioning engine before this returns.
    bool FeedGps(e2e::Spot at, uint16_t heading = 0, uint16_t speed = 0, uint32_t quality = MM_QUALITY_3D);
    // The driving simulator on the guided route; its clock then moves only by Drive.
    bool StartSimulator(uint32_t speedLevel = 6);
    // Simulator ticks of 100 ms, then the guidance has the vehicle where they left it; then pumps.
    bool Drive(uint32_t ticks);
    // The guided route, with the simulator started on it, driven to its destination by fixes
    // of the vehicle's own. A simulated
    // arrival is decided on the simulator's copy of the course, whose end gives the guided
    // course back at a moment of the service's own; so the simulator, in loop mode, first
    // drives the route to learn its way, is stopped, and the way is then fed as fixes about
    // every 25 m. `shown` runs after each change of the loop mode, which the map reads on
    // show (true: looping), the second time just before the fixes. True once the arrival
    // notice of the fixes has been handed to the screens.
    bool ArriveByFixes(const std::function<void(bool looping)>& shown);
    static bool Position(e2e::Spot* at);
    // Start and destination set through the route facade (not yet calculated).
    bool SetTrip(e2e::Spot from, e2e::Spot to);
    // SetTrip, the multi-route calculation and its result handed to the screens.
    bool CalculateTrip(e2e::Spot from = e2e::kHome, e2e::Spot to = e2e::kOffice);
    // CalculateTrip, then the first alternative kept and guided.
    bool GuideTrip(e2e::Spot from = e2e::kHome, e2e::Spot to = e2e::kOffice);

    bool bootOnSetUp_ = true;

private:
    bool booted_ = false;
};
