/*
 * Recognises handwriting with zinnia behind a table of operations that callers look up by name.
 * Init checks the model, opens zinnia and stores the permitted characters; Recognize centres the
 * strokes, classifies them and keeps only candidates found in that table. The operations share one
 * state under one mutex, so recognitions run one at a time. Recognize needs a successful Init and
 * gives -1 again after Exit, while parameters can be set at any time.
 */
#include "platform/engines/HZRecog.h"

#include <strings.h>
#include <zinnia.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

constexpr size_t kModelSize = 3326840;
constexpr size_t kHeader = 16;
constexpr int32_t kMaxEntries = 2000;
constexpr int32_t kResultUnits = 50;

struct Recognizer {
    std::mutex m;
    zinnia_recognizer_t* zinnia = nullptr;
    std::vector<uint16_t> table;
    int32_t candidates = 10;
    int32_t range = 0;
};

// Never deleted, so the mutex stays usable even while static objects are destroyed at process
// exit.
Recognizer& R() {
    static Recognizer* r = new Recognizer;
    return *r;
}

std::atomic<int32_t> g_absent{0};
std::atomic<HZRecog_TestRecognizer> g_testRecognizer{nullptr};

uint32_t U32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }

// The first character of a UTF-8 text as UTF-16; 0 for anything else.
uint16_t FirstUnit(const char* text) {
    const auto* s = reinterpret_cast<const uint8_t*>(text);
    if (!s || !s[0]) return 0;
    if (s[0] < 0x80) return s[1] ? 0 : s[0];
    if ((s[0] & 0xE0) == 0xC0 && (s[1] & 0xC0) == 0x80 && !s[2]) return static_cast<uint16_t>((s[0] & 0x1F) << 6 | (s[1] & 0x3F));
    // Bytes E4 B8 80 give 0x4000 | 0x0E00 | 0 = 0x4E00. Each test stops at a terminator, so
    // nothing behind the text's end is read.
    if ((s[0] & 0xF0) == 0xE0 && (s[1] & 0xC0) == 0x80 && (s[2] & 0xC0) == 0x80 && !s[3])
        return static_cast<uint16_t>((s[0] & 0x0F) << 12 | (s[1] & 0x3F) << 6 | (s[2] & 0x3F));
    return 0;
}

int32_t Init(const void* model) {
    const auto* p = static_cast<const uint8_t*>(model);
    if (!p || memcmp(p, "NAVIHZ01", 8) != 0 || U32(p + 8) != 1) return 0;
    const uint32_t count = U32(p + 12);
    // Only a pointer comes in, so the count is held to the fixed model size: at most (3326840 -
    // 16) / 2 = 1663412 characters.
    if (count == 0 || kHeader + 2 * static_cast<size_t>(count) > kModelSize) return 0;
    Recognizer& r = R();
    std::lock_guard<std::mutex> lock(r.m);
    // A repeated Init keeps the open zinnia and only replaces the table.
    if (!r.zinnia) {
        zinnia_recognizer_t* z = zinnia_recognizer_new();
        if (!z) return 0;
        if (!zinnia_recognizer_open(z, NAVI_ZINNIA_MODEL)) {
            zinnia_recognizer_destroy(z);
            return 0;
        }
        r.zinnia = z;
    }
    r.table.resize(count);
    for (uint32_t i = 0; i < count; ++i) r.table[i] = static_cast<uint16_t>(p[kHeader + 2 * i] | p[kHeader + 2 * i + 1] << 8);
    // Recognize looks characters up by binary search, which needs ascending order.
    std::sort(r.table.begin(), r.table.end());
    return 1;
}

// The candidate number and range survive, so they still apply after the next Init.
int32_t Exit() {
    Recognizer& r = R();
    std::lock_guard<std::mutex> lock(r.m);
    if (!r.zinnia) return 0;
    zinnia_recognizer_destroy(r.zinnia);
    r.zinnia = nullptr;
    r.table.clear();
    return 1;
}

int32_t Recognize(const uint16_t* strokes, uint16_t* result) {
    if (!strokes || !result) return -1;
    Recognizer& r = R();
    std::lock_guard<std::mutex> lock(r.m);
    if (!r.zinnia) return -1;
    memset(result, 0, kResultUnits * sizeof(uint16_t));
    // The test's function runs with the mutex held, so it must not call the recogniser's
    // operations. The candidate parameter does not limit its answer.
    if (HZRecog_TestRecognizer answer = g_testRecognizer.load()) {
        const int32_t n = std::max(0, std::min(answer(strokes, result), kResultUnits - 1));
        result[n] = 0;
        return n;
    }
    // The points of each stroke, and their bounding box.
    std::vector<std::vector<std::pair<int, int>>> lines(1);
    int minX = 0xFFFF, minY = 0xFFFF, maxX = 0, maxY = 0;
    // Reads at most 1000 pairs, so input without an end mark also stops here.
    for (int32_t i = 0; i + 1 < kMaxEntries; i += 2) {
        const uint16_t x = strokes[i], y = strokes[i + 1];
        if (x == 0xFFFF && y == 0xFFFF) break;
        if (x == 0xFFFF) {
            // Repeated stroke ends add no empty stroke.
            if (!lines.back().empty()) lines.emplace_back();
            continue;
        }
        lines.back().push_back({x, y});
        minX = std::min<int>(minX, x), maxX = std::max<int>(maxX, x);
        minY = std::min<int>(minY, y), maxY = std::max<int>(maxY, y);
    }
    // A stroke end before the end mark leaves an empty last stroke; without any points the list
    // becomes empty.
    if (lines.back().empty()) lines.pop_back();
    if (lines.empty()) return 0;
    // Centred in a square with a margin, as the model's samples were written.
    const int side = std::max(std::max(maxX - minX, maxY - minY), 1);
    // Strokes 100 wide and 40 high give a box of 100 + 40 + 2 = 142; x then runs from 21 to 121
    // and y from 51 to 91. A single dot has side 1 and box 3, and lands at (1, 1).
    const int box = side + side / 5 * 2 + 2;
    const int offsetX = (box - (maxX - minX)) / 2 - minX, offsetY = (box - (maxY - minY)) / 2 - minY;
    zinnia_character_t* c = zinnia_character_new();
    zinnia_character_set_width(c, static_cast<size_t>(box));
    zinnia_character_set_height(c, static_cast<size_t>(box));
    for (size_t s = 0; s < lines.size(); ++s)
        for (const auto& p : lines[s]) zinnia_character_add(c, s, p.first + offsetX, p.second + offsetY);
    // Asks for more than the 49 that fit in the result, because the table drops some below.
    zinnia_result_t* found = zinnia_recognizer_classify(r.zinnia, c, 100);
    int32_t n = 0;
    const int32_t wanted = std::min(r.candidates, kResultUnits - 1);
    if (found) {
        for (size_t i = 0; i < zinnia_result_size(found) && n < wanted; ++i) {
            const uint16_t u = FirstUnit(zinnia_result_value(found, i));
            if (u && std::binary_search(r.table.begin(), r.table.end(), u)) result[n++] = u;
        }
        zinnia_result_destroy(found);
    }
    zinnia_character_destroy(c);
    result[n] = 0;
    return n;
}

int32_t SetParam(int32_t index, int32_t value) {
    Recognizer& r = R();
    std::lock_guard<std::mutex> lock(r.m);
    if (index == 0) {
        // Out-of-range values are clamped, not refused: 0 becomes 1 and 60 becomes 49.
        r.candidates = std::max(1, std::min(value, kResultUnits - 1));
        return 0;
    }
    if (index == 1) {
        r.range = value;
        return 0;
    }
    return -1;
}

int32_t GetParam(int32_t index) {
    Recognizer& r = R();
    std::lock_guard<std::mutex> lock(r.m);
    return index == 0 ? r.candidates : index == 1 ? r.range : -1;
}

struct Export {
    const char* name;
    void* proc;
};

}  // namespace

struct HZRecog_Library {
    const Export* exports;
    size_t count;
};

namespace {
// The static_cast makes the compiler check each function against its published type before the
// cast to void* drops it.
const Export kExports[] = {
    {"HZInitCharacterRecognition", reinterpret_cast<void*>(static_cast<HZInitCharacterRecognitionProc>(Init))},
    {"HZExitCharacterRecognition", reinterpret_cast<void*>(static_cast<HZExitCharacterRecognitionProc>(Exit))},
    {"HZCharacterRecognize", reinterpret_cast<void*>(static_cast<HZCharacterRecognizeProc>(Recognize))},
    {"HZSetParam", reinterpret_cast<void*>(static_cast<HZSetParamProc>(SetParam))},
    {"HZGetParam", reinterpret_cast<void*>(static_cast<HZGetParamProc>(GetParam))},
};
HZRecog_Library g_library = {kExports, sizeof kExports / sizeof kExports[0]};
}  // namespace

HZRecog_Library* HZRecog_LoadLibrary(const char* fileName) {
    if (!fileName || g_absent.load() || strcasecmp(fileName, "TT_HZRecog.dll") != 0) return nullptr;
    return &g_library;
}

void* HZRecog_GetProc(HZRecog_Library* library, const char* name) {
    if (!library || !name) return nullptr;
    for (size_t i = 0; i < library->count; ++i)
        if (!strcmp(library->exports[i].name, name)) return library->exports[i].proc;
    return nullptr;
}

// The library is a static object, so there is nothing to release; zinnia stays open until the exit
// operation is called.
void HZRecog_FreeLibrary(HZRecog_Library*) {}

// Affects later loads only; a library already handed out keeps working.
void HZRecog_Test_SetAbsent(int32_t absent) { g_absent = absent; }

void HZRecog_Test_SetRecognizer(HZRecog_TestRecognizer recognizer) { g_testRecognizer = recognizer; }
