// The manifest of the skin: every form and control that a screen names, with
// the form's layer, its design class and, per control, its type, the text ids
// it shows and a sample as long as the longest of them (for the previews).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace skinc {

enum FormClass {
    FORM_MAP,       // a map-bearing screen: targets 64 px, the road ahead left clear
    FORM_OVERMAP,   // a panel over the map: the same rules
    FORM_SCREEN,    // menus, lists, questions: targets and rows 60 px
    FORM_KEYS,      // keyboards: keys 56 px
};

struct ManifestControl {
    uint32_t id = 0;
    std::string type;             // "Button", "Label", ... as in the skin
    std::vector<int> texts;       // text ids
    std::string sample;           // UTF-8
};

struct ManifestForm {
    uint32_t index = 0;
    std::vector<int> layers;
    FormClass cls = FORM_SCREEN;
    bool now = false;             // must be authored
    std::string name;
    int over = -1;                // the form it is previewed over, -1 none
    std::vector<ManifestControl> controls;
};

struct Manifest {
    std::map<uint32_t, ManifestForm> forms;
};

// Reads the manifest; false with "FILE: line N: ..." in `error`.
bool ReadManifest(const std::string& path, Manifest* out, std::string* error);

}  // namespace skinc
