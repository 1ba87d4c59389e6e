// The search handed over to a phone: the text "1,<area>,<keyword>,<device>,H,<version>",
// its Base64 form after the configured web address, and the QR picture of that link.
// The text is bounded so that the link stays within 127 bytes whatever the keyword.
#pragma once

#include <cstdint>
#include <string>

#include "Cell/UIString.h"

namespace SearchOnPhone {

enum { TEXT_SIZE = 128, UTF8_MAX = 75, LINK_SIZE = 128 };

// The address the Base64 text follows (configuration COMMON SEARCH_ON_PHONE_ADDRESS); it
// ends in "/s?k=". The default names no real host.
std::string Address();
// The map-data version: the two characters at 17 and 18 of the platform's record as a
// decimal number, 0 when they do not begin with a digit.
int32_t MapDataVersion();
// The area code without its second byte, as the text carries it.
uint32_t AreaField(int32_t areaCode);
// The text in UTF-8, at most `maxBytes` bytes: the keyword (GBK) is cut at a character
// so that the fields after it stay whole.
std::string Text(int32_t areaCode, const char* keyword, const char* deviceCode, int32_t version,
                 size_t maxBytes = UTF8_MAX);
// Address + Base64 of the text, within LINK_SIZE - 1 bytes.
std::string Link(int32_t areaCode, const char* keyword, const char* deviceCode, int32_t version);

}  // namespace SearchOnPhone
