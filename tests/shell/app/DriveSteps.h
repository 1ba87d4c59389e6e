// Steps and controls the driven runs share: from the warning to the main map, the
// function menu, the screens' controls by id.
#pragma once

#include <cstdint>
#include <string>

#include "tests/shell/app/DrivenNavi.h"

// The vehicle's first place: the middle of the first city of the demo map.
constexpr const char* kCityStart = "[PLATFORM]\nINIT_LONGITUDE=1072470170\nINIT_LATITUDE=367813390";

constexpr uint32_t kWarningAlways = 0x31000000, kWarningOnce = 0x31000001;
constexpr uint32_t kStartMenuClose = 0x5E000001;
constexpr uint32_t kZoomIn = 0x10000001, kZoomOut = 0x10000003, kScaleLabel = 0x10000002;
constexpr uint32_t kFunctionButton = 0x07000005, kVolumeButton = 0x0600001B, kLayoutButton = 0x0600001E,
                   kStopButton = 0x06000018, kSimStopButton = 0x05000001, kSubViewButton = 0x0600001A,
                   kNextTurnDistance = 0x06000016, kBirdMapButton = 0x0600000D;
constexpr uint32_t kBrowseDistance = 0x0F000003;
constexpr uint32_t kVolumeLouder = 0x2F000008, kVolumeQuieter = 0x2F000006, kVolumeSlider = 0x2F000003,
                   kVolumeBar = 0x2FFE0004;
constexpr uint32_t kMenu3D = 0x35000007, kMenuQuit = 0x3500000A, kQuitYes = 0x13000001;
constexpr uint32_t kMenu3DNavi = 0x64000003, kFirstPreset = 0x65000003;
constexpr uint32_t kFirstLayout = 0x4C000000;

// From the warning's end to the main map with its panels closed; the start menu of the
// first skin is closed.
bool ToMainMap(const DrivenNavi& navi, int skin);
// Boot, the warning accepted once, the main map.
bool StartToMainMap(DrivenNavi& navi, int skin);
// The main map's function menu (cell 5), opening the function panel first when needed.
bool OpenFunctionMenu(const DrivenNavi& navi);
// The map shown and drawn: its roads are there.
bool CaptureMap(const DrivenNavi& navi, const std::string& name, NaviPicture* picture);
