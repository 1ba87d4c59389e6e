/*
 * Splits a GBK prompt into an ordered list of parts, each a tone or UTF-8 words, and makes the
 * samples of a tone. ExpandPrompt scans the bytes once and collects plain text, which it flushes
 * through Audible and ToUtf8 before each number or code, so the parts keep the order of the text.
 * PromptNumberText writes the "#" form that this scan recognises.
 */
#include "platform/engines/SoundManager/SoundText.h"

#include <cctype>
#include <cstdio>
#include <vector>

#include "platform/engines/SoundManager/SoundSynth.h"
#include "platform/vkl/VKL.h"
#include "platform/wince/wince.h"

namespace sound {

namespace {
// Prompt codes the service layer speaks: {code, Chinese, English}.
struct Code {
    int32_t code;
    const char* chinese;
    const char* english;
};
const Code kCodes[] = {
    {1110, "路径规划成功", "Route calculating success."},
    {1111, "路径规划失败", "Route calculating failure."},
};

bool ToUtf8(const std::string& gbk, std::string* out) {
    std::vector<uint16_t> wide(gbk.size() + 1);
    const int n = VKL_Fenrik_GBK_To_UTF16(gbk.data(), gbk.size(), wide.data(), wide.size());
    if (n < 0) return false;
    // One UTF-16 unit takes at most three UTF-8 bytes, so the result fits.
    std::string utf8(static_cast<size_t>(n) * 3 + 1, '\0');
    const int m = WideCharToMultiByte(CP_UTF8, 0, reinterpret_cast<LPCWSTR>(wide.data()), n, &utf8[0],
                                      static_cast<int>(utf8.size()), nullptr, nullptr);
    // WideCharToMultiByte reports failure as 0, which is an error only when there was something to
    // convert.
    if (m < 0 || (m == 0 && n > 0)) return false;
    utf8.resize(static_cast<size_t>(m));
    *out = utf8;
    return true;
}

// Commas and spaces between prompt pieces would only make espeak pause.
bool Audible(const std::string& gbk) {
    for (unsigned char c : gbk)
        if (c >= 0x80 || std::isalnum(c)) return true;
    return false;
}
}  // namespace

// Folds every number into two digits, negatives included: 112 gives "#12" and -1 gives "#99".
std::string PromptNumberText(int32_t number) {
    char text[8];
    snprintf(text, sizeof text, "#%02d", static_cast<int>((number % 100 + 100) % 100));
    return text;
}

// Stops at a NUL or after `bytes`, whichever comes first. On false, `out` may already hold the
// parts made before the unreadable text.
bool ExpandPrompt(const char* gbk, size_t bytes, int32_t languageFlag, PromptText* out) {
    *out = PromptText();
    std::string words;
    auto flush = [&]() {
        if (!Audible(words)) {
            words.clear();
            return true;
        }
        PromptPart part;
        if (!ToUtf8(words, &part.words)) return false;
        out->parts.push_back(part);
        words.clear();
        return true;
    };
    auto addTone = [&](Tone tone) {
        PromptPart part;
        part.tone = tone;
        out->parts.push_back(part);
    };
    size_t i = 0;
    while (i < bytes && gbk[i]) {
        const unsigned char c = static_cast<unsigned char>(gbk[i]);
        if (c >= 0x81 && i + 1 < bytes && gbk[i + 1]) {   // a two-byte character: its second byte is never a digit, '#' or '*'
            words.append(gbk + i, 2);
            i += 2;
            continue;
        }
        // "#" and two digits is a prompt number; a code ("1110*") may follow it directly.
        size_t j = i + (c == '#' ? 1 : 0);
        // At most two digits belong to a "#": "#123" is number 12, and the 3 starts the next piece
        // of text.
        size_t k = j;
        while (k < bytes && std::isdigit(static_cast<unsigned char>(gbk[k])) && (c != '#' || k < j + 2)) ++k;
        const bool number = c == '#' && k == j + 2;
        const bool code = c != '#' && k > j && k < bytes && gbk[k] == '*';
        if (number || code) {
            if (!flush()) return false;
            // Nine digits at most keep the value within int32_t and std::stol from throwing.
            const int32_t value = static_cast<int32_t>(std::stol(std::string(gbk + j, k - j).substr(0, 9)));
            if (number && value == 12) addTone(kToneNotice);
            // "#131110*" gives the lead-in tone, then the words of code 1110, with interrupt set.
            if (number && value == 13) {
                addTone(kToneLeadIn);
                out->interrupt = true;
            }
            // Table texts skip ToUtf8, so they must be UTF-8 already. A code without an entry adds
            // no part and is dropped from the speech.
            for (const Code& entry : kCodes) {
                if (!code || entry.code != value) continue;
                PromptPart part;
                part.words = languageFlag == 1 ? entry.english : entry.chinese;
                out->parts.push_back(part);
            }
            i = code ? k + 1 : k;
            continue;
        }
        // A run of digits that is no code is spoken as it stands.
        words.append(gbk + i, k > i ? k - i : 1);
        // Moves on by at least one byte, so the loop ends.
        i = k > i ? k : i + 1;
    }
    return flush();
}

std::vector<int16_t> ToneSamples(Tone tone) {
    if (tone == kToneNotice) return Chime({{988, 180}, {784, 360}});
    if (tone == kToneLeadIn) return Chime({{1319, 160}});
    return {};
}

}  // namespace sound
