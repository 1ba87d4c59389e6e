// Touch rules, the key table and the two hidden M/S sequences.
#include "shell/KeyInput.h"

#include <cstring>

#include "platform/vkl/VKL.h"

namespace {

const uint32_t kTouchGapMs = 150;
// Only a pause longer than this clears a history; exactly 2000 ms does not.
const uint32_t kSequencePauseMs = 2000;
const size_t kSequenceLength = 7;

uint32_t g_lastForwardedDown = 0;
uint32_t g_lastDownMessage = 0;
bool g_captured = false;

struct KeyRow {
    uint32_t virtualKey;
    uint32_t downCode;
    // Where false, a release sends nothing: 85 and 73 share the down codes of 68 and 78, and
    // 0x9201 already contains the release bit 0x8000.
    bool hasUp;
};

const KeyRow kKeyTable[] = {
    {13, 0x363A, true},  {32, 0x3621, true},  {33, 0x3624, true},  {34, 0x3627, true},
    {35, 0x3625, true},  {36, 0x3623, true},  {37, 0x3633, true},  {38, 0x3632, true},
    {39, 0x3634, true},  {40, 0x3635, true},  {41, 0x3626, true},  {68, 0x1604, true},
    {85, 0x1604, false}, {78, 0x1605, true},  {73, 0x1605, false}, {75, 0x160A, true},
    {77, 0x1603, true},  {80, 0x160B, true},  {83, 0x1602, true},  {87, 0x9201, false},
    {96, 0x3631, true},  {97, 0x3628, true},  {98, 0x3629, true},  {99, 0x362A, true},
    {100, 0x362B, true}, {101, 0x362C, true}, {102, 0x362D, true}, {103, 0x362E, true},
    {104, 0x362F, true}, {105, 0x3630, true}, {112, 0x1606, true}, {113, 0x1607, true},
    {114, 0x160C, true}, {115, 0x160D, true}, {120, 0x3622, true}, {122, 0x3636, true},
    {123, 0x3637, true}, {124, 0x3638, true}, {125, 0x3639, true},
};

const uint32_t kKeyM = 77;
const uint32_t kKeyS = 83;

const KeyRow* FindKey(uint32_t virtualKey) {
    for (const KeyRow& row : kKeyTable) {
        if (row.virtualKey == virtualKey) return &row;
    }
    return nullptr;
}

struct Sequences {
    bool loaded = false;
    char first[kSequenceLength + 1] = "";   // "" = disabled
    char second[kSequenceLength + 1] = "";
};

Sequences g_sequences;

// Leaves `out` empty, which disables the sequence, unless the value is exactly seven capitals M or
// S. "MSMSMS" and "msmsmsm" are reported; an empty value is not.
void LoadSequence(const char* key, const char* fallback, char* out) {
    char value[20];
    VKL_Config_Get_String("COMMON", key, fallback, value, sizeof value);
    out[0] = '\0';
    if (value[0] == '\0') return;   // disabled on purpose
    bool valid = strlen(value) == kSequenceLength;
    for (size_t i = 0; valid && i < kSequenceLength; ++i) {
        valid = value[i] == 'M' || value[i] == 'S';
    }
    if (!valid) {
        VKL_Error_Report_Write_SrcFile(__FILE__, __LINE__, 0x10510200, 2,
                                       "COMMON/%s must be seven characters M or S; disabled", key);
        return;
    }
    memcpy(out, value, kSequenceLength + 1);
}

const Sequences& CurrentSequences() {
    if (!g_sequences.loaded) KeyInput_LoadSequences();
    return g_sequences;
}

void Record(KeyHistory& history, char key, char resetKey) {
    uint32_t now = VKL_Fenrik_GetTickCount();
    if (!history.used) {
        // The very first press stamps itself, so its pause counts as 0 and it is stored even when
        // it is the reset key.
        history.used = true;
        history.stamp = now;
    }
    // The unsigned difference survives a wrap of the tick counter. The clearing press is not
    // stored: after 2500 ms, M empties history 1 and all seven letters must follow it. The other
    // letter never clears, but it renews the stamp, so an M soon after it is simply appended.
    if (key == resetKey && now - history.stamp > kSequencePauseMs) {
        history.keys.clear();
        history.stamp = now;
        return;
    }
    history.stamp = now;
    history.keys.push_back(key);
    if (history.keys.size() > kSequenceLength) history.keys.pop_front();
}

// A history shorter than seven leaves zeros in the buffer, which equal neither M nor S, so it
// cannot match. A match does not empty the history: after MSMSMSM, a further S and M match again.
bool Match(const KeyHistory& history, const char* sequence) {
    if (sequence[0] == '\0') return false;
    char buffer[kSequenceLength] = {};
    size_t n = 0;
    for (char k : history.keys) {
        if (n == kSequenceLength) break;
        buffer[n++] = k;
    }
    return memcmp(buffer, sequence, kSequenceLength) == 0;
}

}  // namespace

void KeyInput_LoadSequences() {
    LoadSequence("HIDDEN_SEQUENCE_1", "MSMSMSM", g_sequences.first);
    LoadSequence("HIDDEN_SEQUENCE_2", "SMSMSMS", g_sequences.second);
    g_sequences.loaded = true;
}

void KeyInput_PostKey(uint32_t code, uint32_t /*ignored*/, LPARAM point) {
    // Each half of `point` is a signed 16-bit coordinate, x in the low one: 0x0064FFFF gives x =
    // -1, y = 100.
    int32_t x = static_cast<int16_t>(point & 0xFFFF);
    int32_t y = static_cast<int16_t>((point >> 16) & 0xFFFF);
    UIFW_HDKeyEvent(code, x, y);
}

// Drops a touch that follows the last forwarded one within 150 ms. Dropped touches do not move
// g_lastForwardedDown, so a quick series still gets through at intervals: of downs at 1000, 1100
// and 1200, the second is dropped (100 ms) and the third forwarded (200 ms after the first).
void KeyInput_OnTouchDown(LPARAM point, uint32_t downTime) {
    if (downTime - g_lastDownMessage > kTouchGapMs || downTime - g_lastForwardedDown > kTouchGapMs) {
        KeyInput_PostKey(KEYINPUT_TOUCH_DOWN, 0, point);
        g_lastForwardedDown = downTime;
    }
    g_lastDownMessage = downTime;
}

void KeyInput_OnTouchUp(LPARAM point) { KeyInput_PostKey(KEYINPUT_TOUCH_UP, 0, point); }

void KeyInput_OnTouchMove(HWND window, WPARAM buttons, LPARAM point) {
    RECT client = {};
    GetClientRect(window, &client);
    // An exact test: a drag with Shift, Control or another button held is ignored.
    if (buttons != MK_LBUTTON) return;
    // Read unsigned here, so a position left of or above the window turns large (-1 becomes 65535)
    // and fails the right or bottom test.
    uint32_t x = static_cast<uint32_t>(point & 0xFFFF);
    uint32_t y = static_cast<uint32_t>((point >> 16) & 0xFFFF);
    bool inside = static_cast<int64_t>(x) >= client.left && static_cast<int64_t>(x) < client.right &&
                  static_cast<int64_t>(y) >= client.top && static_cast<int64_t>(y) < client.bottom;
    if (inside) {
        if (!g_captured) {
            SetCapture(window);
            g_captured = true;
        }
        KeyInput_PostKey(KEYINPUT_TOUCH_MOVE, 0, point);
    } else if (g_captured) {
        KeyInput_PostKey(KEYINPUT_TOUCH_UP, 0, point);
        g_captured = false;
        ReleaseCapture();
    }
}

void KeyInput_OnRightButtonDown(LPARAM /*point*/) {}
void KeyInput_OnRightButtonUp(LPARAM /*point*/) {}

void KeyInput_OnClose() { KeyInput_PostKey(KEYINPUT_CLOSE, 0, 0); }

KeyHistory& KeyInput_History1() {
    static KeyHistory history;
    return history;
}

KeyHistory& KeyInput_History2() {
    static KeyHistory history;
    return history;
}

void KeyInput_RecordSequence1(char key) { Record(KeyInput_History1(), key, 'M'); }
void KeyInput_RecordSequence2(char key) { Record(KeyInput_History2(), key, 'S'); }
bool KeyInput_MatchSequence1() { return Match(KeyInput_History1(), CurrentSequences().first); }
bool KeyInput_MatchSequence2() { return Match(KeyInput_History2(), CurrentSequences().second); }

void KeyInput_OnKeyDown(uint32_t virtualKey) {
    const KeyRow* row = FindKey(virtualKey);
    if (!row) return;
    KeyInput_PostKey(row->downCode, 0, 0);
    if (virtualKey != kKeyM && virtualKey != kKeyS) return;
    char key = virtualKey == kKeyM ? 'M' : 'S';
    // Both histories take both letters, and before the tests, so that this press can be the
    // seventh. Sequence 1 is tested only on M and sequence 2 only on S.
    KeyInput_RecordSequence1(key);
    KeyInput_RecordSequence2(key);
    if (key == 'M' && KeyInput_MatchSequence1()) KeyInput_PostKey(KEYINPUT_SEQUENCE1, 0, 0);
    if (key == 'S' && KeyInput_MatchSequence2()) KeyInput_PostKey(KEYINPUT_SEQUENCE2, 0, 0);
}

void KeyInput_OnKeyUp(uint32_t virtualKey) {
    const KeyRow* row = FindKey(virtualKey);
    // Key 13, for example, releases as 0x363A | 0x8000 = 0xB63A.
    if (row && row->hasUp) KeyInput_PostKey(row->downCode | KEYINPUT_KEY_UP, 0, 0);
}

void KeyInput_OnHotKey(uint32_t modifiers, uint32_t virtualKey) {
    // Control must be the only modifier. The key then takes the whole key-down path, sequence
    // letters included.
    if (modifiers == MOD_CONTROL) KeyInput_OnKeyDown(virtualKey);
}
