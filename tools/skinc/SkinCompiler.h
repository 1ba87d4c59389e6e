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

struct CompiledSkin {
    std::vector<uint8_t> rss, fss, pss;
    int32_t surface[4] = {};
    // Header symbols in definition order: name, value.
    std::vector<std::pair<std::string, uint32_t>> symbols;
    // Per form: control id -> type.
    std::map<uint32_t, std::map<uint32_t, uint32_t>> controls;
    std::vector<std::pair<std::string, std::vector<uint8_t>>> extraFiles;
};

// Compiles `folder`/skin.xml. On failure: false and one line naming the element.
bool CompileSkin(const std::string& folder, uint32_t cacheSize, CompiledSkin* out,
                 std::string* error);
// Two styles of one design: same surface, same forms, control ids and types,
// and the same numbers for every name.
bool CompareSkins(const CompiledSkin& a, const CompiledSkin& b, std::string* error);
std::string GenerateHeader(const CompiledSkin& skin);

}  // namespace skinc
