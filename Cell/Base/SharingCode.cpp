/*
 * Builds the texts and pictures of the sharing codes. PlaceText and LocationText list GBK pieces,
 * each with its rule for giving way, and Compose converts and shortens them until they fit the
 * capacity. Picture then encodes such a text and copies the symbol into a larger light bitmap.
 */
#include "Cell/Base/SharingCode.h"

#include <cstring>

#include "Cell/Base/ScreenQuery.h"
#include "Cell/UIFW.h"
#include "Lib/QrEncoder.h"
#include "platform/vkl/VKL.h"

namespace SharingCode {

namespace {

const char kLineBreak[] = "\x0a\x0d";
const char kShareHeading[] = "\xb5\xb1\xc7\xb0\xd0\xc5\xcf\xa2\xb7\xd6\xcf\xed:";   // "当前信息分享:"
const char kLocatedAt[] = "\xb5\xb1\xc7\xb0\xce\xbb\xd3\xda:";                    // "当前位于:"
const char kMapCodeLabel[] = "\xcd\xbc\xc2\xeb:";                                 // "图码:"
const char kAddressLabel[] = "\xb5\xd8\xd6\xb7:";                                 // "地址:"
const char kTelephoneLabel[] = "\xb5\xe7\xbb\xb0:";                               // "电话:"

// In UTF-8 every byte of a character after its first has the form 10xxxxxx.
bool Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The text without its last character.
void DropLastChar(std::string& s) {
    // For a three-byte character at the end, n stops just behind its first byte, and n - 1 removes
    // all three.
    size_t n = s.size();
    while (n > 0 && Continuation(s[n - 1])) --n;
    s.resize(n > 0 ? n - 1 : 0);
}

}  // namespace

std::string Compose(const std::vector<Piece>& pieces, size_t capacity) {
    std::vector<std::string> texts;
    size_t total = 0, fixed = 0;
    for (const Piece& p : pieces) {
        // Converted before measuring, because the capacity counts UTF-8 bytes: a Chinese character
        // of two bytes in GBK usually takes three.
        texts.push_back(ScreenQuery_Utf8(p.gbk));
        total += texts.back().size();
        // The room needed even if every name and address shrank to nothing.
        if (p.fit != SHORTEN) fixed += texts.back().size();
    }
    // Numbers after the first go only when nothing else could make room.
    for (size_t k = 0; k < texts.size() && fixed > capacity; ++k) {
        if (pieces[k].fit != NUMBERS) continue;
        size_t cut;
        // Cuts from the last semicolon on: "123;456" loses four bytes and becomes "123". Without a
        // semicolon the first number stays.
        while (fixed > capacity && (cut = texts[k].rfind(';')) != std::string::npos) {
            fixed -= texts[k].size() - cut;
            total -= texts[k].size() - cut;
            texts[k].resize(cut);
        }
    }
    // Then the names and addresses, a character at a time from the longest.
    while (total > capacity) {
        size_t longest = texts.size();
        for (size_t k = 0; k < texts.size(); ++k)
            if (pieces[k].fit == SHORTEN && !texts[k].empty() &&
                (longest == texts.size() || texts[k].size() > texts[longest].size()))
                longest = k;
        // Nothing is left to shorten; without this exit the loop would not end.
        if (longest == texts.size()) break;
        const size_t before = texts[longest].size();
        DropLastChar(texts[longest]);
        total -= before - texts[longest].size();
    }
    std::string out;
    for (const std::string& t : texts) out += t;
    // Only fixed parts longer than the code get here: cut between characters.
    if (out.size() > capacity) {
        // out[n] is the first byte to go; if it continues a character, the cut moves back to that
        // character's start.
        size_t n = capacity;
        while (n > 0 && Continuation(out[n])) --n;
        out.resize(n);
    }
    return out;
}

std::string PlaceText(const UIString& name, const UIString& mapCode, const UIString& address,
                      const UIString& telephone) {
    const std::string br = kLineBreak;
    return Compose({{std::string(kShareHeading) + br, WHOLE},
                    {name.c_str(), SHORTEN},
                    {br + kMapCodeLabel + mapCode.c_str() + br + kAddressLabel, WHOLE},
                    {address.c_str(), SHORTEN},
                    {br + kTelephoneLabel, WHOLE},
                    {telephone.c_str(), NUMBERS}},
                   PLACE_CAPACITY);
}

std::string LocationText(const UIString& place, const UIString& mapCode) {
    const std::string br = kLineBreak;
    return Compose({{std::string(kLocatedAt) + br, WHOLE},
                    {place.c_str(), SHORTEN},
                    {br + kMapCodeLabel + mapCode.c_str(), WHOLE}},
                   PLACE_CAPACITY);
}

uint8_t* Picture(const std::string& text, int32_t version, int32_t* width, int32_t* height) {
    QrEncoder& encoder = QrEncoder::Instance();
    int32_t w = 0, h = 0;
    uint8_t* symbol = encoder.EncodeToPixels(text.c_str(), &w, &h, version, 'L', 'B', MODULE_PIXELS, true);
    if (!symbol) return nullptr;
    // The margin is 4 * 4 = 16 pixels a side, so a symbol 148 wide gives a picture 180 wide.
    const int32_t margin = QUIET_MODULES * MODULE_PIXELS, W = w + 2 * margin, H = h + 2 * margin;
    const size_t bytes = static_cast<size_t>(W) * static_cast<size_t>(H) * 4;
    auto* out = static_cast<uint8_t*>(VKL_Malloc(UIFW_GetAllocator(), bytes));
    if (out) {
        // Filling with 255 makes the quiet zone; the rows copied next leave the margin untouched.
        std::memset(out, 255, bytes);
        for (int32_t y = 0; y < h; ++y)
            std::memcpy(out + (static_cast<size_t>(y + margin) * W + margin) * 4, symbol + static_cast<size_t>(y) * w * 4,
                        static_cast<size_t>(w) * 4);
        // The blit keys out pure black: dark modules are drawn a step above it.
        for (size_t i = 0; i < bytes; i += 4)
            if ((out[i] | out[i + 1] | out[i + 2]) == 0) out[i] = out[i + 1] = out[i + 2] = 1;
        // The sizes are written only on success; on null the caller's values stay as they were.
        if (width) *width = W;
        if (height) *height = H;
    }
    // Reached also when the allocation failed, so the encoder's bitmap is released either way.
    encoder.FreePixels(symbol);
    return out;
}

}  // namespace SharingCode
