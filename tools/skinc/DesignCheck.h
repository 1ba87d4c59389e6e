// The checks of a compiled skin against its manifest and the design rules
// for a driver: touch targets, text size, contrast and the road ahead.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/skinc/Manifest.h"
#include "tools/skinc/SkinCompiler.h"

namespace skinc {

// Figures of the design (pixels on the 800 x 480 screen).
enum {
    MIN_TARGET_MAP = 64,
    MIN_TARGET_SCREEN = 60,
    MIN_TARGET_KEY = 56,
    MIN_TEXT_MAP = 20,
    MIN_TEXT_SCREEN = 16,
};
constexpr double MIN_CONTRAST = 4.5;
// Where the road ahead of the vehicle runs on a map screen: no opaque panel here.
constexpr int ROAD_AHEAD[4] = {330, 150, 140, 170};

// WCAG contrast ratio of two 0xRRGGBB colours (1 to 21).
double ContrastRatio(uint32_t a, uint32_t b);

// Every form of the manifest marked "now" is authored; every authored form of
// the manifest has each of its controls with the manifest's type.
void CheckManifest(const CompiledSkin& skin, const Manifest& manifest, std::vector<std::string>* errors);

// On the authored forms of the manifest: touch targets, text sizes, contrast
// of every text against what lies behind it, map screens' road ahead, and the
// texts of one multi-text control placed apart.
void CheckDesign(const CompiledSkin& skin, const Manifest& manifest, std::vector<std::string>* errors);

}  // namespace skinc
