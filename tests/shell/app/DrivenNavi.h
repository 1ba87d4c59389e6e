// The built program as a driver meets it: started in a program folder, card and window
// station of its own (the folder's data linked from the build), driven by navi-send
// alone (taps, presses, questions, captures) and read from its debug output.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// One line of "navi-send controls".
struct NaviControl {
    uint32_t id = 0;
    std::string type;
    int x = 0, y = 0, w = 0, h = 0, state = 0;
    std::string text;
    int CentreX() const { return x + w / 2; }
    int CentreY() const { return y + h / 2; }
};

struct Rgb {
    int r, g, b;
};

// A capture and the controls that were shown when it was taken.
struct NaviPicture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    std::vector<NaviControl> controls;

    Rgb At(int x, int y) const;
    // The map's own pixels: under no control but the screen-wide ones.
    bool OnMap(int x, int y) const;
    // Map pixels within `tolerance` of one of the colours, in the box (whole picture by default).
    int CountOnMap(const std::vector<Rgb>& colours, int tolerance, int x0 = 0, int y0 = 0, int x1 = -1,
                   int y1 = -1) const;
    // Centre of the map pixels of that colour; false when there are fewer than `least`.
    bool CentreOf(const Rgb& colour, int tolerance, int least, double* x, double* y) const;
    // Map pixels that differ from the other picture's at the same place.
    int DifferentMapPixels(const NaviPicture& other) const;
};

// A PNG file read into `picture` (its pixels only: no controls).
bool ReadPicture(const std::string& path, NaviPicture* picture);

// The map renderer's day colours as a capture holds them.
namespace map_colours {
const Rgb kLand = {231, 235, 231}, kRoadCasing = {148, 142, 132}, kExpressway = {247, 130, 41},
          kArterial = {247, 190, 57}, kMainRoad = {255, 231, 123}, kCourse = {41, 89, 231},
          kVehicle = {222, 28, 24}, kLabel = {41, 40, 41};
}

class DrivenNavi {
public:
    // `name` is the lane's folder under the test's base; `leftOut` a path of the program
    // folder's data (e.g. "Res800x480/Skin1/UI.rss") that this lane goes without.
    explicit DrivenNavi(const std::string& name, const std::string& leftOut = "");
    ~DrivenNavi();

    // Lines added to the lane's navi.ini before the start.
    void Configure(const std::string& lines);
    // The card as an earlier run in that skin (0 first, 1 second) left it.
    void StoreSkin(int skin);

    // Guidance runs: a home stored on the card (a driver's own destination), and the
    // program killed as a power cut would end it.
    void StoreHome(int32_t x, int32_t y, const std::string& name);
    bool Kill();

    // Starts the program and waits until it answers; false (with the log) when it does not.
    bool Start();
    // Waits for the end of the program: its exit code, -1 when it did not end in time.
    int WaitExit(std::chrono::milliseconds limit = std::chrono::seconds(60));
    // "navi-send close", then the exit code.
    int Close();

    int Send(const std::vector<std::string>& args, std::string* out = nullptr) const;
    int Cell() const;
    std::vector<NaviControl> Controls() const;
    // The control as shown now; false when it is not.
    bool Find(uint32_t id, NaviControl* control = nullptr) const;
    std::string TextOf(uint32_t id) const;
    bool Tap(int x, int y) const;
    // Taps the centre of the shown control; false when it is not shown.
    bool Tap(uint32_t id) const;
    bool Press(int x, int y, int ms) const;
    bool Press(uint32_t id, int ms) const;
    bool WaitCell(int cell, std::chrono::milliseconds limit = std::chrono::seconds(30)) const;
    bool WaitShown(uint32_t id, std::chrono::milliseconds limit = std::chrono::seconds(20)) const;
    bool WaitFor(const std::function<bool()>& condition,
                 std::chrono::milliseconds limit = std::chrono::seconds(20)) const;
    // Captures the screen into the lane's Capture/NAME.png and reads it back.
    bool Capture(const std::string& name, NaviPicture* picture) const;

    std::string Log() const;
    // The controls shown now, one a line, for failure messages.
    std::string Shown() const;
    const std::string& Home() const { return home_; }
    const std::string& Card() const { return card_; }

private:
    std::vector<std::string> Env() const;
    // The program drops a pen-down that follows the last one within 150 ms: each touch
    // is sent once that much has passed since the one before.
    bool Touch(const std::vector<std::string>& args) const;
    std::string dir_, home_, card_, station_, log_;
    pid_t pid_ = -1;
    mutable std::chrono::steady_clock::time_point lastTouch_{};
    mutable int lastCell_ = -1;   // the top screen last seen before a touch, and when
    mutable std::chrono::steady_clock::time_point cellSeen_{};
};
