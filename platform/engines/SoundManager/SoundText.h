// Prompt texts as the callers compose them (GBK, with prompt numbers "#12" and prompt
// codes such as "1110*") turned into what the engine plays: words and chimes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace sound {

enum Tone { kToneNone = -1, kToneNotice = 0, kToneLeadIn = 1 };

struct PromptPart {
    Tone tone = kToneNone;   // a chime, else the words
    std::string words;       // UTF-8
};
struct PromptText {
    std::vector<PromptPart> parts;
    bool interrupt = false;  // it carries the lead-in: it cuts off what plays unless that matters more
};

// The text SoundManager_AppendText puts in for prompt `number` (0..99): "#" and two digits.
std::string PromptNumberText(int32_t number);
// False when the text cannot be read as GBK.
bool ExpandPrompt(const char* gbk, size_t bytes, int32_t languageFlag, PromptText* out);
std::vector<int16_t> ToneSamples(Tone tone);

}  // namespace sound
