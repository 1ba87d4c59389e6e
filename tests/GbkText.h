// Texts of the tests in the system's encoding and back: GBK from UTF-8 and UTF-8 from GBK,
// by iconv, so that a test never checks a conversion with the code it tests.
#pragma once

#include <iconv.h>

#include <string>

namespace gbk_text {
inline std::string Convert(const char* to, const char* from, const std::string& text, size_t growth) {
    iconv_t cd = iconv_open(to, from);
    std::string out(text.size() * growth + 4, '\0');
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size(), outLeft = out.size();
    char* dst = &out[0];
    iconv(cd, &in, &inLeft, &dst, &outLeft);
    iconv_close(cd);
    out.resize(out.size() - outLeft);
    return out;
}
}  // namespace gbk_text

inline std::string ToGbk(const std::string& utf8) { return gbk_text::Convert("GBK", "UTF-8", utf8, 2); }
inline std::string FromGbk(const std::string& gbk) { return gbk_text::Convert("UTF-8", "GBK", gbk, 3); }
