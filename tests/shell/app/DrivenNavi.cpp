/*
 * Runs the built program as a child process in a folder tree of its own and talks to it through
 * short-lived navi-send processes. The constructor lays out the tree; settings and stored data can
 * be written into it before Start, which spawns the program and polls Cell until it answers.
 * Questions and touches go out through Send, touches by way of Touch, which spaces them. The wait
 * functions repeat a question up to a limit. Capture pairs the picture with the controls shown, so
 * that the pixel counts can leave out what lies under a control.
 */
#include "tests/shell/app/DrivenNavi.h"

#include <algorithm>
#include <png.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "Lib/UILib_Singleton.h"
#include "Lib/UILib_Status.h"
#include "Source/ServerMain.h"
#include "platform/edbs/EDBS.h"
#include "platform/vkl/VKL.h"
#include "tests/shell/app/ShellTestEnv.h"

namespace fs = std::filesystem;

namespace {

const std::string kRoot = NAVI_TEST_ROOT;

// The program folder's entries are linked, the configuration files copied (the lane
// changes them). A left-out path gets real folders along its way, with links beside it.
void LinkTree(const fs::path& from, const fs::path& to, const fs::path& leftOut) {
    fs::create_directories(to);
    for (const auto& e : fs::directory_iterator(from)) {
        const std::string name = e.path().filename().string();
        // Both programs are run from kRoot, so the lane needs no link to them; a linked Capture
        // would mix this lane's pictures with those of the build folder.
        if (name == "navi" || name == "navi-send" || name == "Capture") continue;
        const fs::path target = to / name;
        auto first = leftOut.begin();
        // Each level takes one part off leftOut. With "Res800x480/Skin1/UI.rss" the top level
        // makes Res800x480 a real folder and passes on "Skin1/UI.rss"; in Skin1 nothing remains
        // after UI.rss, so it is skipped and its neighbours are linked.
        const bool onTheWay = !leftOut.empty() && first->string() == name;
        if (onTheWay) {
            fs::path rest;
            for (auto it = std::next(first); it != leftOut.end(); ++it) rest /= *it;
            if (!rest.empty() && e.is_directory()) LinkTree(e.path(), target, rest);
            continue;   // the left-out entry itself
        }
        // Copies overwrite, but create_symlink throws when its target exists, so a lane needs a
        // folder without links from before.
        if (e.is_regular_file() && (name.size() > 4 && (name.compare(name.size() - 4, 4, ".ini") == 0 ||
                                                         name.compare(name.size() - 4, 4, ".dat") == 0)))
            fs::copy_file(e.path(), target, fs::copy_options::overwrite_existing);
        else
            fs::create_symlink(e.path(), target);
    }
}

bool Near(const uint8_t* p, const Rgb& c, int tolerance) {
    // The limit holds for each channel by itself and is inclusive: red 41 with tolerance 24 takes
    // 17 to 65.
    return std::abs(p[0] - c.r) <= tolerance && std::abs(p[1] - c.g) <= tolerance && std::abs(p[2] - c.b) <= tolerance;
}

std::vector<NaviControl> ParseControls(const std::string& out) {
    std::vector<NaviControl> list;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        NaviControl c;
        std::istringstream fields(line);
        std::string id;
        fields >> id >> c.type >> c.x >> c.y >> c.w >> c.h >> c.state;
        // A line without all seven fields, or with a number that does not read, is no control and
        // is passed over.
        if (!fields) continue;
        c.id = static_cast<uint32_t>(std::stoul(id, nullptr, 16));
        const size_t q = line.find('"');
        // The text runs from after the first quote to before the line's last character, the
        // closing quote: "OK" with its quotes gives length 2. Quotes inside the text stay. The
        // size check keeps the length from wrapping below zero.
        if (q != std::string::npos && line.size() > q + 1) c.text = line.substr(q + 1, line.size() - q - 2);
        list.push_back(c);
    }
    return list;
}

}  // namespace

// ---- pictures ----

Rgb NaviPicture::At(int x, int y) const {
    // Rows are packed, three bytes a pixel, without padding; x and y must lie inside the picture,
    // as nothing checks them here.
    const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
    return {p[0], p[1], p[2]};
}

bool NaviPicture::OnMap(int x, int y) const {
    for (const NaviControl& c : controls) {
        // Half the picture is the limit: at 800x480 a control of 400x480 is ignored as a backdrop,
        // one of 400x479 still hides the map.
        if (c.w * c.h * 2 >= width * height) continue;   // the map area and screen backdrops
        if (x >= c.x && x < c.x + c.w && y >= c.y && y < c.y + c.h) return false;
    }
    return true;
}

int NaviPicture::CountOnMap(const std::vector<Rgb>& colours, int tolerance, int x0, int y0, int x1, int y1) const {
    if (x1 < 0) x1 = width;
    if (y1 < 0) y1 = height;
    int n = 0;
    for (int y = std::max(0, y0); y < std::min(height, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(width, x1); ++x) {
            const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
            for (const Rgb& c : colours)
                if (Near(p, c, tolerance)) {
                    // The colour is compared first because OnMap walks the whole control list. The
                    // break counts a pixel once, even when several colours match it.
                    if (OnMap(x, y)) ++n;
                    break;
                }
        }
    return n;
}

bool NaviPicture::CentreOf(const Rgb& colour, int tolerance, int least, double* cx, double* cy) const {
    long sx = 0, sy = 0, n = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (Near(&rgb[(static_cast<size_t>(y) * width + x) * 3], colour, tolerance) && OnMap(x, y)) {
                sx += x;
                sy += y;
                ++n;
            }
    // The mean divides by n, so least must be 1 or more. On false cx and cy are left as they were.
    if (n < least) return false;
    *cx = static_cast<double>(sx) / n;
    *cy = static_cast<double>(sy) / n;
    return true;
}

int NaviPicture::DifferentMapPixels(const NaviPicture& other) const {
    // Pictures of unequal size cannot be compared pixel by pixel and count as wholly different.
    if (other.width != width || other.height != height) return width * height;
    int n = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const size_t i = (static_cast<size_t>(y) * width + x) * 3;
            // The pixel must be map in both pictures, so a panel that opened or closed between the
            // two captures adds nothing.
            if (std::memcmp(&rgb[i], &other.rgb[i], 3) != 0 && OnMap(x, y) && other.OnMap(x, y)) ++n;
        }
    return n;
}

// ---- the program ----

DrivenNavi::DrivenNavi(const std::string& name, const std::string& leftOut) {
    dir_ = ShellTestDirs().base + "/" + name;
    home_ = dir_ + "/home";
    card_ = dir_ + "/card";
    station_ = dir_ + "/station";
    log_ = dir_ + "/navi.log";
    LinkTree(kRoot, home_, leftOut);
    fs::create_directories(card_);
    fs::create_directories(station_);
}

DrivenNavi::~DrivenNavi() {
    // With WNOHANG a result of 0 means the child still runs. One that has already ended is reaped
    // by this same call and gets no signal.
    if (pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

void DrivenNavi::Configure(const std::string& lines) {
    // Appending keeps the shipped settings, and the leading newline guards against a last line
    // without one. The temporary stream closes with the statement, so the lines are on disk before
    // a later Start.
    std::ofstream(home_ + "/navi.ini", std::ios::app) << "\n" << lines << "\n";
}

void DrivenNavi::StoreSkin(int skin) {
    // This process opens the lane's store as the program would, writes the block, closes it.
    const std::string before = ShellTestDirs().card;
    setenv("NAVI_CARD", card_.c_str(), 1);
    // The reload follows setenv so that the changed card path is taken up before the store opens;
    // the end of the method does the same to return to the test's own card.
    VKL_Config_Reload();
    EDBS_Start();
    UILib_Status& status = UILib_Status::Instance();
    // The whole block is saved, so it starts from the defaults and differs from them in the skin
    // alone.
    status.ResetDefaults();
    status.Block.Skin = static_cast<uint8_t>(skin);
    EDBS_SaveUIStatus(&status.Block, sizeof status.Block);
    UILib_DestroySingletons();
    EDBS_Stop();
    EDBS_Finalize();
    setenv("NAVI_CARD", before.c_str(), 1);
    VKL_Config_Reload();
}

namespace {
// The runs check the map's day colours, and the program switches to its night colours in
// the evening by its own clock: its time zone is chosen so that its clock reads midday
// whatever the hour of the run. (POSIX counts the offset westwards: "NAV5" is UTC-5.)
std::string MiddayZone() {
    // At 20 h UTC the result is "NAV8", eight hours west, and at 3 h it is "NAV-9", nine hours
    // east: both clocks read 12.
    const time_t now = time(nullptr);
    tm utc{};
    gmtime_r(&now, &utc);
    return "TZ=NAV" + std::to_string(utc.tm_hour - 12);
}
}  // namespace

// ---- guidance runs ----

void DrivenNavi::StoreHome(int32_t x, int32_t y, const std::string& name) {
    const std::string before = ShellTestDirs().card;
    setenv("NAVI_CARD", card_.c_str(), 1);
    VKL_Config_Reload();
    EDBS_Start();
    AddrBookEntry home;
    std::memset(&home, 0, sizeof home);
    home.x = home.x2 = x;
    home.y = home.y2 = y;
    // Copying at most one byte less than the field leaves the last zero of the memset as
    // terminator; a longer name is cut.
    std::strncpy(home.name, name.c_str(), sizeof home.name - 1);
    EDBS_Home_Update(&home);
    EDBS_Stop();
    EDBS_Finalize();
    setenv("NAVI_CARD", before.c_str(), 1);
    VKL_Config_Reload();
}

bool DrivenNavi::Kill() {
    if (pid_ <= 0 || kill(pid_, SIGKILL) != 0) return false;
    const bool ended = waitpid(pid_, nullptr, 0) == pid_;
    // Once cleared, the pid cannot be signalled again by the destructor.
    pid_ = -1;
    return ended;
}

std::vector<std::string> DrivenNavi::Env() const {
    // Worked out once per process, so all programs started from here share one zone, also when a
    // run passes the hour.
    static const std::string zone = MiddayZone();
    return {"NAVI_HOME=" + home_, "NAVI_CARD=" + card_, "NAVI_STATION=" + station_, "NAVI_HEADLESS=1",
            "NAVI_SOUND=null", zone};
}

bool DrivenNavi::Start() {
    pid_ = ShellTestSpawn(kRoot + "/navi", {}, log_, Env());
    // Cell stays negative until navi-send brings back a number, which shows that the program
    // answers and not merely that it was spawned.
    return pid_ > 0 && WaitFor([&] { return Cell() >= 0; }, std::chrono::seconds(60));
}

int DrivenNavi::WaitExit(std::chrono::milliseconds limit) {
    const int code = ShellTestWaitExit(pid_, limit);
    pid_ = -1;
    return code;
}

int DrivenNavi::Close() {
    // When the send fails the pid is kept, so the destructor can still end the program.
    if (Send({"close"}) != 0) return -1;
    return WaitExit();
}

int DrivenNavi::Send(const std::vector<std::string>& args, std::string* out) const {
    static int serial = 0;
    // The serial gives each call its own output file, also across lanes.
    const std::string log = dir_ + "/send" + std::to_string(++serial) + ".log";
    pid_t sender = ShellTestSpawn(kRoot + "/navi-send", args, log, Env());
    if (sender <= 0) return -1;
    const int code = ShellTestWaitExit(sender, std::chrono::seconds(20));
    if (out) *out = ShellTestReadFile(log);
    fs::remove(log);
    return code;
}

int DrivenNavi::Cell() const {
    std::string out;
    if (Send({"cell"}, &out) != 0 || out.empty()) return -2;
    try {
        return std::stoi(out);
    } catch (...) {
        return -2;
    }
}

std::vector<NaviControl> DrivenNavi::Controls() const {
    std::string out;
    // An empty list can also mean that the question failed, so Find reports a control as not shown
    // in that case too.
    if (Send({"controls"}, &out) != 0) return {};
    return ParseControls(out);
}

bool DrivenNavi::Find(uint32_t id, NaviControl* control) const {
    for (const NaviControl& c : Controls())
        if (c.id == id) {
            if (control) *control = c;
            return true;
        }
    return false;
}

std::string DrivenNavi::TextOf(uint32_t id) const {
    NaviControl c;
    return Find(id, &c) ? c.text : std::string("<not shown>");
}

bool DrivenNavi::Touch(const std::vector<std::string>& args) const {
    // 200 ms leaves a margin over the 150 ms within which the program drops a pen-down.
    auto next = lastTouch_ + std::chrono::milliseconds(200);
    // A screen the program brought by itself takes no pen down in its first moments: a
    // driver's touch comes a while after a new top screen appeared.
    const int cell = Cell();
    if (cell != lastCell_) {
        lastCell_ = cell;
        cellSeen_ = std::chrono::steady_clock::now();
    }
    // The later bound wins: a touch ended at 1000 ms allows the next at 1200, but a new screen
    // first seen at 1100 moves it to 1500.
    next = std::max(next, cellSeen_ + std::chrono::milliseconds(400));
    if (std::chrono::steady_clock::now() < next) std::this_thread::sleep_until(next);
    const bool sent = Send(args) == 0;
    // Counted from the send's end: the next touch is posted well after this one.
    lastTouch_ = std::chrono::steady_clock::now();
    return sent;
}

bool DrivenNavi::Tap(int x, int y) const { return Touch({"tap", std::to_string(x), std::to_string(y)}); }

bool DrivenNavi::Tap(uint32_t id) const {
    NaviControl c;
    // Place and touch are two separate sends, so the control has to stay where it is in between.
    return Find(id, &c) && Tap(c.CentreX(), c.CentreY());
}

bool DrivenNavi::Press(int x, int y, int ms) const {
    return Touch({"press", std::to_string(x), std::to_string(y), std::to_string(ms)});
}

bool DrivenNavi::Press(uint32_t id, int ms) const {
    NaviControl c;
    return Find(id, &c) && Press(c.CentreX(), c.CentreY(), ms);
}

bool DrivenNavi::WaitCell(int cell, std::chrono::milliseconds limit) const {
    return WaitFor([&] { return Cell() == cell; }, limit);
}

bool DrivenNavi::WaitShown(uint32_t id, std::chrono::milliseconds limit) const {
    return WaitFor([&] { return Find(id); }, limit);
}

bool DrivenNavi::WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit) const {
    auto deadline = std::chrono::steady_clock::now() + limit;
    // The condition is tried before the clock is read, so it runs at least once, and a success
    // that comes after the limit still counts.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return true;
}

bool ReadPicture(const std::string& path, NaviPicture* picture) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    // The format must be set before PNG_IMAGE_SIZE, which computes the buffer from it; the row
    // stride of 0 below means packed rows, as the pixel indexing expects.
    image.format = PNG_FORMAT_RGB;
    picture->width = static_cast<int>(image.width);
    picture->height = static_cast<int>(image.height);
    picture->rgb.assign(PNG_IMAGE_SIZE(image), 0);
    const bool ok = png_image_finish_read(&image, nullptr, picture->rgb.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return ok;
}

bool DrivenNavi::Capture(const std::string& name, NaviPicture* picture) const {
    const std::string path = home_ + "/Capture/" + name;
    // An older picture of that name would end the wait below at once and be read as the new one.
    fs::remove(path);
    picture->controls = Controls();
    if (Send({"capture", name}) != 0) return false;
    if (!WaitFor([&] { return fs::exists(path); }, std::chrono::seconds(10))) return false;
    return ReadPicture(path, picture);
}

std::string DrivenNavi::Log() const { return ShellTestReadFile(log_); }

std::string DrivenNavi::Shown() const {
    std::string out;
    Send({"controls"}, &out);
    return "cell " + std::to_string(Cell()) + ", controls:\n" + out;
}
