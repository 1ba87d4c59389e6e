// The GPS device: NMEA 0183 lines from the receiver (tests) or a played log become fixes
// for the positioning engine; the receiver's lines go into the device text log.
#include "platform/vkl/VKL.h"
#include "platform/vkl/VKL_Files.h"
#include "platform/vkl/VKL_Internal.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// Turns NMEA lines into fixes and device state, and answers control queries from one shared
// Device. Lines come from the receiver call or from a player thread reading a log, and both pass
// through Take, which parses under the device mutex and calls the listeners after releasing it. A
// GGA sentence only records quality; a following valid RMC produces the fix. GSV and GSA sentences
// build the satellite picture. Each playback has a generation number, which keeps an outgoing
// player from disturbing its successor. The formatter at the end writes sentences that the parser
// can read back.
constexpr double kUnitsPerDegree = 3600.0 * 2560.0;

// Everything here is guarded by m. The mutex is not recursive, so the two callbacks must be called
// with it released.
struct Device {
    std::mutex m;
    VKL_GpsFixProc sink = nullptr;
    VKL_GpsStateProc stateProc = nullptr;
    int32_t state = VKL_GPS_STATE_NO_FIX;
    uint32_t ggaQuality = 2;   // until a GGA says otherwise
    bool haveTime = false;
    uint8_t time[8] = {};
    bool haveFix = false;   // the last fix handed over by the positioning engine
    VKL_GPS_Fix fix = {};
    // Satellites by system (0 GPS, 1 BeiDou), from GSV cycles and GSA lists.
    struct Sky {
        VKL_GPS_SatelliteInfo info = {};
        // Satellites of the GSV cycle being received; info keeps the previous complete cycle until
        // this one is finished.
        std::vector<VKL_GPS_Satellite> pending;
        uint32_t pendingInView = 0;
        std::vector<uint8_t> used;
        bool haveUsed = false;
    } sky[2];
    bool haveSky = false;
    uint32_t ggaUsed = 0;
    // Which systems are reported: 0 GPS, 1 BeiDou, 2 both.
    uint32_t mode = 2;
    FILE* log = nullptr;
    // Playback.
    std::thread player;
    // wake rouses the player for a stop, pause or resume; ended rouses those waiting for playback
    // to finish.
    std::condition_variable wake;
    std::condition_variable ended;
    int32_t playState = 0;   // 0 idle, 1 playing, 2 paused
    bool stop = false;
    int32_t interval = 100;
    // Raised at each start; a player whose own number no longer matches has been replaced.
    uint64_t generation = 0;
};

Device& D() {
    static Device* d = new Device;   // outlives the threads that may still report at exit
    return *d;
}

// The checksum is the XOR of the characters between '$' and '*', given as two hex digits: "$A*41"
// passes because 'A' is 0x41. body is set only on success, and text after the two digits is
// ignored.
bool ChecksumOk(const std::string& s, std::string* body) {
    if (s.size() < 4 || s[0] != '$') return false;
    const size_t star = s.find('*');
    if (star == std::string::npos || star + 3 > s.size()) return false;
    uint8_t sum = 0;
    for (size_t i = 1; i < star; ++i) sum ^= static_cast<uint8_t>(s[i]);
    char* end = nullptr;
    const std::string hex = s.substr(star + 1, 2);
    const long given = strtol(hex.c_str(), &end, 16);
    if (!end || *end || given != sum) return false;
    *body = s.substr(1, star - 1);
    return true;
}

// Empty fields are kept, so "a,,b" gives three and the positions stay fixed. The result has at
// least one element, which lets callers read f[0] unchecked.
std::vector<std::string> Fields(const std::string& body) {
    std::vector<std::string> f;
    size_t start = 0;
    for (;;) {
        const size_t comma = body.find(',', start);
        f.push_back(body.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) return f;
        start = comma + 1;
    }
}

// "ddmm.mmmm" / "dddmm.mmmm" with its hemisphere into map units; false when malformed.
bool Angle(const std::string& value, const std::string& hemisphere, int degreeDigits, double limit,
           int32_t* out) {
    if (value.size() < static_cast<size_t>(degreeDigits + 2)) return false;
    for (int i = 0; i < degreeDigits; ++i)
        if (value[i] < '0' || value[i] > '9') return false;
    char* end = nullptr;
    const double minutes = strtod(value.c_str() + degreeDigits, &end);
    if (!end || *end || minutes < 0 || minutes >= 60) return false;
    // "4830.00" with two degree digits is 48 + 30/60 = 48.5 degrees, or 446,976,000 units. The
    // largest allowed value, 180 degrees, gives 1,658,880,000 and still fits an int32_t.
    const double degrees = atoi(value.substr(0, degreeDigits).c_str()) + minutes / 60.0;
    if (degrees > limit) return false;
    double sign;
    if (hemisphere == "N" || hemisphere == "E") sign = 1;
    else if (hemisphere == "S" || hemisphere == "W") sign = -1;
    else return false;
    *out = static_cast<int32_t>(std::lround(sign * degrees * kUnitsPerDegree));
    return true;
}

// An empty field counts as 0, since receivers may leave speed or course blank; negative,
// non-finite or trailing text makes it fail.
bool Number(const std::string& value, double* out) {
    if (value.empty()) {
        *out = 0;
        return true;
    }
    char* end = nullptr;
    *out = strtod(value.c_str(), &end);
    return end && !*end && std::isfinite(*out) && *out >= 0;
}

// Call with the lock held. *report is set only when the state really changes, and the caller
// invokes it after unlocking.
void SetState(int32_t state, VKL_GpsStateProc* report) {
    Device& d = D();
    if (d.state == state) return;
    d.state = state;
    *report = d.stateProc;
}

// The system of a sentence's talker (BeiDou "BD" or "GB", else GPS); GSA of "GN" names
// its system in field 18 (NMEA 4.10: 4 BeiDou).
int SystemOf(const std::vector<std::string>& f, bool gsa) {
    const std::string talker = f[0].substr(0, 2);
    if (talker == "BD" || talker == "GB") return 1;
    if (gsa && talker == "GN" && f.size() > 18 && atoi(f[18].c_str()) == 4) return 1;
    return 0;
}

// Clamps to 0..max; text that is no number gives 0.
uint32_t Small(const std::string& v, uint32_t max) {
    const long n = atol(v.c_str());
    return n < 0 ? 0 : n > static_cast<long>(max) ? max : static_cast<uint32_t>(n);
}

// Marks the satellites of a system by the list of those in use. Caller holds the lock.
void Track(Device::Sky& sky) {
    // inView may be larger than the list, as it is the receiver's own count; only the first 20
    // entries are visited.
    const uint32_t n = sky.info.inView < 20 ? sky.info.inView : 20;
    for (uint32_t i = 0; i < n; ++i) {
        VKL_GPS_Satellite& sat = sky.info.satellites[i];
        bool used = false;
        for (uint8_t prn : sky.used) used = used || (prn == sat.number && prn != 0);
        // Being in use outranks signal strength: 3 in use, 2 heard but not used, 1 no signal.
        sat.tracking = used ? 3 : sat.strength > 0 ? 2 : 1;
    }
}

// One GSV sentence of a cycle; the cycle's satellites replace the system's at its last one.
int ParseGsv(const std::vector<std::string>& f) {
    if (f.size() < 4) return -1;
    Device& d = D();
    Device::Sky& sky = d.sky[SystemOf(f, false)];
    const uint32_t total = Small(f[1], 9), number = Small(f[2], 9);
    // The first sentence of a cycle discards whatever an unfinished earlier cycle left behind.
    if (number == 1) {
        sky.pending.clear();
        sky.pendingInView = Small(f[3], 99);
    }
    // Groups of four after the count; a trailing signal id (NMEA 4.10) is no group.
    for (size_t k = 4; k + 3 < f.size() && sky.pending.size() < 20; k += 4) {
        VKL_GPS_Satellite sat = {};
        sat.number = static_cast<uint8_t>(Small(f[k], 255));
        sat.elevation = static_cast<uint8_t>(Small(f[k + 1], 90));
        sat.azimuth = static_cast<uint16_t>(Small(f[k + 2], 359));
        sat.strength = static_cast<uint8_t>(Small(f[k + 3], 99));
        if (sat.number) sky.pending.push_back(sat);
    }
    // Only the last sentence publishes the cycle, so queries never see half of one.
    if (number == total && total > 0) {
        sky.info.inView = sky.pendingInView;
        std::memset(sky.info.satellites, 0, sizeof sky.info.satellites);
        for (size_t i = 0; i < sky.pending.size(); ++i) sky.info.satellites[i] = sky.pending[i];
        // The stated count may be lower than the number of satellites listed; it is raised so that
        // none is hidden.
        if (sky.info.inView < sky.pending.size()) sky.info.inView = static_cast<uint32_t>(sky.pending.size());
        Track(sky);
        d.haveSky = true;
    }
    return 0;
}

void ParseGsa(const std::vector<std::string>& f) {
    if (f.size() < 15) return;
    Device& d = D();
    Device::Sky& sky = d.sky[SystemOf(f, true)];
    sky.used.clear();
    // Fields 3 to 14 are the twelve slots for satellites in use; empty slots are skipped.
    for (size_t k = 3; k < 15; ++k)
        if (!f[k].empty()) sky.used.push_back(static_cast<uint8_t>(Small(f[k], 255)));
    sky.haveUsed = true;
    // The list in use changed, so the satellites already known are marked again without waiting
    // for the next GSV cycle.
    Track(sky);
    d.haveSky = true;
}

// Parses one line; a fix to deliver goes to *fix. Caller holds the lock.
int Parse(const std::string& line, bool* haveFix, VKL_GpsFix* fix, VKL_GpsStateProc* report) {
    Device& d = D();
    std::string body;
    if (!ChecksumOk(line, &body)) return -1;
    const std::vector<std::string> f = Fields(body);
    // Two characters of talker and three of sentence type, such as "GP" and "RMC"; other lengths
    // are refused before the substr calls.
    if (f[0].size() != 5) return -1;
    const std::string kind = f[0].substr(2);
    if (kind == "GGA") {
        if (f.size() < 10) return -1;
        const int quality = atoi(f[6].c_str());
        const int satellites = atoi(f[7].c_str());
        // No fix gives 0, a fix with fewer than 4 satellites 1, and with 4 or more 2. It is kept
        // for the RMC sentences that follow.
        d.ggaQuality = quality <= 0 ? 0 : satellites >= 4 ? 2 : 1;
        d.ggaUsed = satellites > 0 ? static_cast<uint32_t>(satellites) : 0;
        d.haveSky = true;
        return 0;
    }
    if (kind == "GSV") return ParseGsv(f);
    if (kind == "GSA") {
        ParseGsa(f);
        return 0;
    }
    if (kind != "RMC") return 0;   // other sentences are well-formed but carry nothing we use
    if (f.size() < 10) return -1;
    // A receiver without a position sends a valid sentence with another status here; that is a
    // state change, not a parse error.
    if (f[2] != "A") {
        SetState(VKL_GPS_STATE_NO_FIX, report);
        return 0;
    }
    VKL_GpsFix out{};
    double knots = 0, course = 0;
    if (!Angle(f[3], f[4], 2, 90, &out.latitude) || !Angle(f[5], f[6], 3, 180, &out.longitude) ||
        !Number(f[7], &knots) || !Number(f[8], &course) || course >= 360.5)
        return -1;
    // Knots become km/h: 10 knots are 18.52 and round to 19. The cap keeps the value within 16
    // bits.
    out.speed = static_cast<uint16_t>(std::min(std::lround(knots * 1.852), 65535L));
    // A course of 359.6 rounds to 360, which the remainder turns into 0.
    out.heading = static_cast<uint16_t>(std::lround(course) % 360);
    out.quality = d.ggaQuality;
    // A GGA that reported no fix overrides the RMC's own status.
    if (out.quality == 0) {
        SetState(VKL_GPS_STATE_NO_FIX, report);
        return 0;
    }
    const std::string& t = f[1];
    const std::string& date = f[9];
    // Time and date are optional: when they are absent the fix is still delivered and the earlier
    // time stays.
    if (t.size() >= 6 && date.size() == 6) {
        // The date is ddmmyy, so "24" at its end gives 2024, stored low byte first as 0xE8, 0x07.
        // Month, day, hour, minute and second follow.
        const int year = 2000 + atoi(date.substr(4, 2).c_str());
        d.time[0] = static_cast<uint8_t>(year);
        d.time[1] = static_cast<uint8_t>(year >> 8);
        d.time[2] = static_cast<uint8_t>(atoi(date.substr(2, 2).c_str()));
        d.time[3] = static_cast<uint8_t>(atoi(date.substr(0, 2).c_str()));
        d.time[4] = static_cast<uint8_t>(atoi(t.substr(0, 2).c_str()));
        d.time[5] = static_cast<uint8_t>(atoi(t.substr(2, 2).c_str()));
        d.time[6] = static_cast<uint8_t>(atoi(t.substr(4, 2).c_str()));
        d.time[7] = 0;
        d.haveTime = true;
    }
    SetState(VKL_GPS_STATE_FIX, report);
    *fix = out;
    *haveFix = true;
    return 0;
}

std::string Trimmed(const char* line) {
    std::string s = line ? line : "";
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
    return s;
}

// Parses and delivers outside the lock; the receiver's own lines are logged.
int Take(const char* line, bool fromReceiver, bool* isFix) {
    Device& d = D();
    const std::string s = Trimmed(line);
    bool haveFix = false;
    VKL_GpsFix fix{};
    VKL_GpsStateProc report = nullptr;
    VKL_GpsFixProc sink = nullptr;
    int result;
    int32_t state;
    {
        std::lock_guard<std::mutex> lock(d.m);
        result = Parse(s, &haveFix, &fix, &report);
        // Lines that fail to parse are not logged, nor are played ones.
        if (result == 0 && fromReceiver && d.log) {
            fputs(s.c_str(), d.log);
            fputs("\r\n", d.log);
            // Flushed after each line, so the lines so far survive if the process dies.
            fflush(d.log);
        }
        // Callbacks and state are copied under the lock and used after it, so a listener may call
        // back into this device without deadlock.
        sink = d.sink;
        state = d.state;
    }
    // The state goes out before the fix, so a listener learns of FIX before the first position
    // arrives.
    if (report) report(state);
    if (haveFix && sink) sink(&fix);
    if (isFix) *isFix = haveFix;
    return result;
}

void ReportError() {
    VKL_GpsStateProc report = nullptr;
    int32_t state;
    {
        std::lock_guard<std::mutex> lock(D().m);
        SetState(VKL_GPS_STATE_ERROR, &report);
        state = D().state;
    }
    if (report) report(state);
}

// Body of the player thread. It owns file and closes it on the way out.
void Play(FILE* file, uint64_t generation) {
    Device& d = D();
    char buffer[512];
    while (fgets(buffer, sizeof buffer, file)) {
        // A line longer than the buffer is not NMEA: skip its rest.
        if (!strchr(buffer, '\n') && !feof(file)) {
            int c;
            while ((c = fgetc(file)) != EOF && c != '\n') {
            }
            continue;
        }
        bool isFix = false;
        Take(buffer, false, &isFix);
        std::unique_lock<std::mutex> lock(d.m);
        if (d.stop || d.generation != generation) break;
        // Only a line that yields a fix is followed by a pause, so the sentences between two fixes
        // run through at once and the interval is the time from fix to fix.
        if (isFix) {
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(d.interval);
            // A pause request ends the timed wait early, and the next wait then holds the player
            // until it is resumed or stopped.
            d.wake.wait_until(lock, until, [&] { return d.stop || d.playState == 2; });
        }
        d.wake.wait(lock, [&] { return d.stop || d.playState != 2; });
        if (d.stop || d.generation != generation) break;
    }
    fclose(file);
    std::lock_guard<std::mutex> lock(d.m);
    // A replaced player must not mark its successor's playback as idle.
    if (d.generation == generation) d.playState = 0;
    d.ended.notify_all();
}

// Ends the player, if there is one, and returns with the lock held again. The lock is released for
// the join because the player needs it to finish, so state read before the call may have changed.
void JoinPlayer(std::unique_lock<std::mutex>& lock) {
    Device& d = D();
    // A thread that has run to its end is still joinable and must be collected before player is
    // assigned again, or std::thread terminates the process.
    if (!d.player.joinable()) return;
    d.stop = true;
    d.wake.notify_all();
    std::thread t = std::move(d.player);
    lock.unlock();
    // A listener may call this on the player thread itself; joining there would wait for itself
    // forever.
    if (t.get_id() != std::this_thread::get_id()) t.join();
    else t.detach();
    lock.lock();
    d.stop = false;
}

}  // namespace

// Each code checks its own buffer size and returns -1 with nothing written when it cannot answer.
// The lock is held throughout.
int VKL_VDD_GPS_Ioctl(uint32_t device, uint32_t subCode, const void* in, uint32_t inSize, void* out,
                      uint32_t outSize) {
    if (device != VKL_GPS_DEVICE) return -1;
    Device& d = D();
    std::lock_guard<std::mutex> lock(d.m);
    switch (subCode) {
    case 1:
        if (!out || outSize < 8 || !d.haveTime) return -1;
        memcpy(out, d.time, 8);
        return 0;
    case 3:
        // The input pointer is itself the callback, not the address of one; null removes it.
        d.stateProc = reinterpret_cast<VKL_GpsStateProc>(const_cast<void*>(in));
        return 0;
    case 4:
        if (!out || outSize < 4) return -1;
        memcpy(out, &d.state, 4);
        return 0;
    case 5:
    case 17: {
        if (!out || outSize < sizeof(VKL_GPS_SatelliteInfo) || (!d.haveFix && !d.haveSky)) return -1;
        const int system = subCode == 5 ? 0 : 1;
        VKL_GPS_SatelliteInfo info = {};
        // A system the receiver's mode leaves out is not heard.
        if (d.mode == 2 || static_cast<int>(d.mode) == system) {
            info = d.sky[system].info;
            // The GSA list gives the number in use once one has arrived. Until then GPS falls back
            // on the GGA count and BeiDou reports 0.
            info.used = d.sky[system].haveUsed ? static_cast<uint32_t>(d.sky[system].used.size())
                                               : system == 0 ? d.ggaUsed : 0;
        }
        memcpy(out, &info, sizeof info);
        return 0;
    }
    case 19:
        // With an input value this sets the mode, without one it reads the mode into out.
        if (in && inSize >= 4) {
            uint32_t mode = 0;
            memcpy(&mode, in, 4);
            if (mode > 2) return -1;
            d.mode = mode;
            return 0;
        }
        if (!out || outSize < 4) return -1;
        memcpy(out, &d.mode, 4);
        return 0;
    case 20: {
        if (!out || outSize < 4) return -1;
        const int32_t kind = VKL_Config_Get_Int("PLATFORM", "GPS_RECEIVER_KIND", 2);
        memcpy(out, &kind, 4);
        return 0;
    }
    default:
        return -1;
    }
}

// Takes a fix from the positioning engine, or null to drop the fix, time and satellites. The state
// is set directly, so the state callback is not called here.
void VKL_VDD_GPS_PutFix(const VKL_GPS_Fix* fix) {
    Device& d = D();
    std::lock_guard<std::mutex> lock(d.m);
    d.haveFix = fix != nullptr;
    if (fix) {
        d.fix = *fix;
        memcpy(d.time, fix->time, sizeof d.time);
        d.haveTime = true;
        d.state = VKL_GPS_STATE_FIX;
    } else {
        d.haveTime = false;
        d.haveSky = false;
        d.sky[0] = Device::Sky();
        d.sky[1] = Device::Sky();
        d.ggaUsed = 0;
        d.state = VKL_GPS_STATE_NO_FIX;
    }
}

// A day's drive of NMEA lines is some tens of megabytes: a log larger than this is none
// of ours, and is refused rather than played for days.
constexpr uint64_t kPlayLimit = 256u << 20;

int VKL_VDD_Start_Save_GPS_Log(const char* name) {
    if (!name || !*name) return -1;
    FILE* f = VKL_File_OpenLog(name);
    if (!f) return -1;
    Device& d = D();
    std::lock_guard<std::mutex> lock(d.m);
    // The new log is already open at this point, so a failed open leaves the old one running.
    if (d.log) fclose(d.log);
    d.log = f;
    return 0;
}

int VKL_VDD_Start_Playing_LogFile(const char* path, int32_t interval, int32_t /*mode*/) {
    if (!path || !*path || interval < 1 || interval > 10000) return -1;
    FILE* f = VKL_File_OpenStream(path, kPlayLimit);
    // The file is opened before the current player is stopped, so a failure here leaves a running
    // playback going.
    if (!f) {
        ReportError();
        return -1;
    }
    Device& d = D();
    std::unique_lock<std::mutex> lock(d.m);
    JoinPlayer(lock);
    d.interval = interval;
    d.playState = 1;
    // The number is raised before the thread starts, which also makes a detached earlier player
    // quit at its next check.
    const uint64_t generation = ++d.generation;
    // Ownership of f passes to the thread. It cannot get past its first Take until this call
    // releases the lock.
    d.player = std::thread(Play, f, generation);
    return 0;
}

int VKL_VDD_Stop_Playing_LogFile() {
    Device& d = D();
    std::unique_lock<std::mutex> lock(d.m);
    if (d.playState == 0) {
        // Playback may have ended by itself; its thread is still collected, although -1 says that
        // nothing was playing.
        JoinPlayer(lock);
        return -1;
    }
    JoinPlayer(lock);
    d.playState = 0;
    d.ended.notify_all();
    return 0;
}

int VKL_VDD_Pause_Playing_LogFile() {
    Device& d = D();
    std::lock_guard<std::mutex> lock(d.m);
    if (d.playState != 1) return -1;
    d.playState = 2;
    // Wakes the player from its interval wait so that it moves to the pause wait.
    d.wake.notify_all();
    return 0;
}

int VKL_VDD_Continue_Playing_LogFile() {
    Device& d = D();
    std::lock_guard<std::mutex> lock(d.m);
    if (d.playState != 2) return -1;
    d.playState = 1;
    d.wake.notify_all();
    return 0;
}

int VKL_VDD_Set_Playing_Interval(int32_t interval) {
    if (interval < 1 || interval > 10000) return -1;
    Device& d = D();
    std::lock_guard<std::mutex> lock(d.m);
    // Takes effect after the next fix; a wait already under way keeps the end time it worked out.
    d.interval = interval;
    d.wake.notify_all();
    return 0;
}

// Null stops delivery. A line being handled at this moment may still reach the old sink, because
// Take has already copied it.
void VKL_VDD_Set_Fix_Sink(VKL_GpsFixProc sink) {
    std::lock_guard<std::mutex> lock(D().m);
    D().sink = sink;
}

int VKL_VDD_Receive_NMEA(const char* line) { return Take(line, true, nullptr); }

namespace {
// Returns the length without the terminator, or -1 if the sentence does not fit whole.
int Sentence(char* out, size_t size, const char* body) {
    uint8_t sum = 0;
    for (const char* p = body; *p; ++p) sum ^= static_cast<uint8_t>(*p);
    const int n = snprintf(out, size, "$%s*%02X\r\n", body, sum);
    return n > 0 && static_cast<size_t>(n) < size ? n : -1;
}

// Reverse of Angle: 446,976,000 units with two degree digits give "4830.00000,N".
std::string AngleText(int32_t units, int degreeDigits, char positive, char negative) {
    const double value = std::fabs(units / kUnitsPerDegree);
    int degrees = static_cast<int>(value);
    double minutes = (value - degrees) * 60.0;
    // Five decimals would round these minutes to "60.00000", which Angle refuses, so they carry
    // into the degrees.
    if (minutes >= 59.999995) {
        ++degrees;
        minutes = 0;
    }
    char text[32];
    snprintf(text, sizeof text, "%0*d%08.5f,%c", degreeDigits, degrees, minutes, units < 0 ? negative : positive);
    return text;
}
}  // namespace

// Writes a GGA and then an RMC. The order matters when they are read back, because the parser
// takes the RMC's quality from the latest GGA. The satellite counts 8 and 3 lie on either side of
// its limit of 4, so qualities 2 and 1 survive the round trip.
int VKL_VDD_Format_NMEA(const VKL_GpsFix* fix, const VKL_Fenrik_Time* utc, char* out, size_t size) {
    if (!fix || !utc || !out || size == 0) return -1;
    out[0] = '\0';
    const std::string lat = AngleText(fix->latitude, 2, 'N', 'S');
    const std::string lon = AngleText(fix->longitude, 3, 'E', 'W');
    char body[160];
    snprintf(body, sizeof body, "GPGGA,%02u%02u%02u.00,%s,%s,%u,%02u,1.0,50.0,M,0.0,M,,", utc->hour, utc->minute,
             utc->second, lat.c_str(), lon.c_str(), fix->quality ? 1u : 0u, fix->quality >= 2 ? 8u : 3u);
    const int a = Sentence(out, size, body);
    if (a < 0) return -1;
    // Speed goes back to knots: 50 km/h is written as 27.00, which the parser turns into 50.004
    // and rounds to 50.
    snprintf(body, sizeof body, "GPRMC,%02u%02u%02u.00,%c,%s,%s,%.2f,%u,%02u%02u%02u,,,A", utc->hour,
             utc->minute, utc->second, fix->quality ? 'A' : 'V', lat.c_str(), lon.c_str(), fix->speed / 1.852,
             static_cast<unsigned>(fix->heading % 360), utc->day, utc->month, utc->year % 100);
    // Starts on the first sentence's terminator, so both end up in one string.
    return Sentence(out + a, size - static_cast<size_t>(a), body) < 0 ? -1 : 0;
}

int32_t VKL_VDD_Get_Playing_State() {
    std::lock_guard<std::mutex> lock(D().m);
    return D().playState;
}

// Returns 0 as soon as nothing is playing, at once if that is already so, and -1 on timeout. A
// paused playback has not ended.
int VKL_Test_Wait_Playing_End(uint32_t timeoutMs) {
    Device& d = D();
    std::unique_lock<std::mutex> lock(d.m);
    return d.ended.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return d.playState == 0; }) ? 0 : -1;
}
