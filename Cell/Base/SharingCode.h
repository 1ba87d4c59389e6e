// The sharing codes that the detail pages, the emergency page and the search-on-phone popup
// show: texts in UTF-8 (what a phone's reader decodes), fitted into what the code holds
// without splitting a character, and pictures with a light quiet zone of their own, so that
// they read on any background.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Cell/UIString.h"

namespace SharingCode {

enum {
    PLACE_VERSION = 5,      // the code of a place
    PLACE_CAPACITY = 105,   // bytes of text it carries
    MODULE_PIXELS = 4,
    QUIET_MODULES = 4,      // light modules round the symbol
};

// How a part of a text gives way when the whole does not fit.
enum Fit {
    WHOLE,     // labels, map codes: never cut
    SHORTEN,   // names, addresses: lose characters from their end, the longest first
    NUMBERS,   // telephone numbers (";" between them): lose whole numbers after the first
};

struct Piece {
    std::string gbk;
    Fit fit;
};

// The pieces in UTF-8, joined, in at most `capacity` bytes.
std::string Compose(const std::vector<Piece>& pieces, size_t capacity);

// "当前信息分享:", the name, "图码:" and the map code, "地址:" and the address, "电话:" and
// the telephone, a line break (LF CR) before each but the first (GBK in, UTF-8 out).
std::string PlaceText(const UIString& name, const UIString& mapCode, const UIString& address,
                      const UIString& telephone);
// "当前位于:", the place, "图码:" and the map code, the same way.
std::string LocationText(const UIString& place, const UIString& mapCode);

// The code of `text` at `version`, level L, 8-bit bytes, MODULE_PIXELS a module, rows bottom
// up, with the quiet zone; the dark modules one step above black (the blit's transparent
// colour). Null when the text cannot be encoded. Free it with QrEncoder::FreePixels.
uint8_t* Picture(const std::string& text, int32_t version, int32_t* width, int32_t* height);

}  // namespace SharingCode
