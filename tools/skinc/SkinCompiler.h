// The skin compiler: reads a skin folder's "skin.xml" (with the pictures it
// names) and produces UI.rss, UI.fss and UI.pss, the numbers of everything the
// code refers to by name, and the extra files the skin ships (logos, icons).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace skinc {

// What the design checks read of a compiled skin.
struct ControlInfo {
    uint32_t id = 0, type = 0, state = 2, order = 0;
    int rect[4] = {};             // relative to the form
    bool visible = true, pressable = true;
    std::string name, text;
    std::map<std::string, uint32_t> refs;   // attribute -> resolved index (-1 none)
};
struct FormInfo {
    std::string name;
    int rect[4] = {};
    std::vector<ControlInfo> controls;      // in source order
};
struct TextStyleInfo {
    uint32_t rgb = 0;
    int size = 0;
    bool outline = false;
    uint32_t outlineRgb = 0;
};
struct AlignInfo {
    int horizontal = 0, vertical = 0;   // 0 left/top, 1 centre, 2 right/bottom
    int left = 0, top = 0, right = 0, bottom = 0;
};
struct DesignInfo {
    std::map<uint32_t, FormInfo> forms;
    std::vector<TextStyleInfo> styles;
    std::vector<AlignInfo> aligns;
    std::vector<std::vector<uint32_t>> lists;     // value lists (0xFFFFFFFF none)
    // Per image index: the opaque colours a text may lie on; empty when the
    // image is not an opaque backdrop (icons, run-time bitmaps).
    std::vector<std::vector<uint32_t>> imageColors;
};

struct CompiledSkin {
    std::vector<uint8_t> rss, fss, pss;
    int32_t surface[4] = {};
    // Header symbols in definition order: name, value.
    std::vector<std::pair<std::string, uint32_t>> symbols;
    // Per form: control id -> type.
    std::map<uint32_t, std::map<uint32_t, uint32_t>> controls;
    std::vector<std::pair<std::string, std::vector<uint8_t>>> extraFiles;
    DesignInfo design;
};

// Compiles `folder`/skin.xml. On failure: false and one line naming the element.
bool CompileSkin(const std::string& folder, uint32_t cacheSize, CompiledSkin* out,
                 std::string* error);
// Two styles of one design: same surface, same forms, control ids and types,
// and the same numbers for every name.
bool CompareSkins(const CompiledSkin& a, const CompiledSkin& b, std::string* error);
std::string GenerateHeader(const CompiledSkin& skin);
// "Button", "Label", ... for control types 0 to 12; "" for others.
const char* ControlTypeName(uint32_t type);

}  // namespace skinc
