// Window messages through the shell's window procedure become the interface's
// input codes at the platform bridge.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/vkl/VKL.h"
#include "shell/KeyInput.h"
#include "shell/Shell.h"
#include "shell/ShellState.h"
#include "tests/shell/app/ShellTestEnv.h"

namespace {

struct Code {
    uint32_t code;
    int32_t x, y;
    bool operator==(const Code& o) const { return code == o.code && x == o.x && y == o.y; }
};

std::vector<Code> g_posted;

int KeyDouble(uint32_t code, int32_t x, int32_t y) {
    g_posted.push_back({code, x, y});
    return 0;
}

std::string Show(const std::vector<Code>& codes) {
    std::string s;
    char buf[48];
    for (const Code& c : codes) {
        snprintf(buf, sizeof buf, "%04X(%d,%d) ", c.code, c.x, c.y);
        s += buf;
    }
    return s;
}

LPARAM Point(int x, int y) { return static_cast<LPARAM>((static_cast<uint32_t>(y & 0xFFFF) << 16) | (x & 0xFFFF)); }

class InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        window_ = ShellTestWindow();
        VKL_Fenrik_UIFW_Stubs_Set(KeyDouble, nullptr, nullptr);
        tick_ = 100000;
        VKL_Test_SetTickCount(tick_);
        g_posted.clear();
    }
    void TearDown() override {
        VKL_Fenrik_UIFW_Stubs_Set(nullptr, nullptr, nullptr);
        VKL_Test_UseRealClock();
        DestroyWindow(window_);
    }
    // One message after `advanceMs`; returns what reached the bridge.
    std::vector<Code> Send(UINT message, WPARAM wParam, LPARAM lParam, uint32_t advanceMs = 10) {
        tick_ += advanceMs;
        VKL_Test_SetTickCount(tick_);
        g_posted.clear();
        SendMessageW(window_, message, wParam, lParam);
        return g_posted;
    }
    HWND window_ = nullptr;
    uint32_t tick_ = 0;
};

std::vector<Code> Keys(std::initializer_list<uint32_t> codes) {
    std::vector<Code> out;
    for (uint32_t c : codes) out.push_back({c, 0, 0});
    return out;
}

const std::vector<Code> kNone;

}  // namespace

TEST_F(InputTest, MessagesBecomeInputCodes) {
    struct Step {
        const char* what;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        uint32_t advanceMs;
        std::vector<Code> expected;
    };
    const uint32_t hot = static_cast<uint32_t>(MOD_CONTROL);
    const std::vector<Step> steps = {
        {"unknown key down", WM_KEYDOWN, 65, 0, 10, kNone},
        {"unknown key up", WM_KEYUP, 65, 0, 10, kNone},
        {"left held", WM_KEYDOWN, 37, 0, 10, Keys({0x3633})},
        {"left auto-repeat", WM_KEYDOWN, 37, 0, 10, kNone},
        {"left auto-repeat again", WM_KEYDOWN, 37, 0, 10, kNone},
        {"right while left held", WM_KEYDOWN, 39, 0, 10, Keys({0xB633, 0x3634})},
        {"left released", WM_KEYUP, 37, 0, 10, Keys({0xB633})},
        {"right repeat after the release", WM_KEYDOWN, 39, 0, 10, Keys({0x3634})},
        {"right released", WM_KEYUP, 39, 0, 10, Keys({0xB634})},
        {"U down", WM_KEYDOWN, 85, 0, 10, Keys({0x1604})},
        {"U up: nothing", WM_KEYUP, 85, 0, 10, kNone},
        {"I down", WM_KEYDOWN, 73, 0, 10, Keys({0x1605})},
        {"I up: nothing", WM_KEYUP, 73, 0, 10, kNone},
        {"W down: close code", WM_KEYDOWN, 87, 0, 10, Keys({0x9201})},
        {"W up: nothing", WM_KEYUP, 87, 0, 10, kNone},
        {"middle button is S", WM_MBUTTONUP, 0, Point(5, 5), 10, Keys({0x1602})},
        {"Ctrl+S", WM_HOTKEY, 0, static_cast<LPARAM>((83u << 16) | hot), 10, Keys({0x1602})},
        {"Ctrl+Shift+S ignored", WM_HOTKEY, 0, static_cast<LPARAM>((83u << 16) | hot | 4), 10, kNone},
        {"Alt+S ignored", WM_HOTKEY, 0, static_cast<LPARAM>((83u << 16) | 1), 10, kNone},
        {"touch down", WM_LBUTTONDOWN, MK_LBUTTON, Point(100, 200), 1000, {{0x2801, 100, 200}}},
        {"second down 100 ms later dropped", WM_LBUTTONDOWN, MK_LBUTTON, Point(101, 201), 100, kNone},
        {"touch up still forwarded", WM_LBUTTONUP, 0, Point(101, 201), 10, {{0xA801, 101, 201}}},
        {"down 200 ms after the forwarded one", WM_LBUTTONDOWN, MK_LBUTTON, Point(7, 8), 90, {{0x2801, 7, 8}}},
        {"move without the left button", WM_MOUSEMOVE, 0, Point(10, 10), 10, kNone},
        {"move with right button too", WM_MOUSEMOVE, MK_LBUTTON | 2, Point(10, 10), 10, kNone},
        {"drag inside", WM_MOUSEMOVE, MK_LBUTTON, Point(10, 10), 10, {{0x2C01, 10, 10}}},
        {"drag inside again", WM_MOUSEMOVE, MK_LBUTTON, Point(799, 479), 10, {{0x2C01, 799, 479}}},
        {"drag leaves at the right edge", WM_MOUSEMOVE, MK_LBUTTON, Point(800, 10), 10, {{0xA801, 800, 10}}},
        {"outside again: nothing", WM_MOUSEMOVE, MK_LBUTTON, Point(900, 10), 10, kNone},
        {"back inside", WM_MOUSEMOVE, MK_LBUTTON, Point(20, 20), 10, {{0x2C01, 20, 20}}},
        {"left of the screen (x < 0)", WM_MOUSEMOVE, MK_LBUTTON, Point(-5, 20), 10, {{0xA801, -5, 20}}},
        {"right button down", WM_RBUTTONDOWN, 2, Point(1, 1), 10, kNone},
        {"right button up", WM_RBUTTONUP, 0, Point(1, 1), 10, kNone},
        {"close request", WM_CLOSE, 0, 0, 10, Keys({0x9201})},
    };
    for (const Step& s : steps) {
        std::vector<Code> got = Send(s.message, s.wParam, s.lParam, s.advanceMs);
        EXPECT_EQ(Show(got), Show(s.expected)) << s.what;
        if (std::string(s.what).rfind("drag leaves", 0) == 0) {
            EXPECT_EQ(GetCapture(), nullptr) << s.what;
        }
        if (std::string(s.what) == "drag inside") {
            EXPECT_EQ(GetCapture(), window_) << s.what;
        }
    }
}

// The gap is counted from when the pens went down; the rule keeps a down that follows
// the last down, or the last one taken, by more than 150 ms.
TEST_F(InputTest, TouchGapCountsFromWhenThePenWentDown) {
    const struct {
        const char* what;
        uint32_t downTime;
        bool taken;
    } downs[] = {
        {"first", 500000, true},
        {"100 ms later", 500100, false},
        {"200 ms after the one taken, 100 after the last", 500200, true},
        {"exactly 150 ms after both", 500350, false},
        {"151 ms after the one taken", 500351, true},
        {"at once after it", 500351, false},
    };
    for (const auto& d : downs) {
        g_posted.clear();
        KeyInput_OnTouchDown(Point(1, 2), d.downTime);
        EXPECT_EQ(g_posted.size(), d.taken ? 1u : 0u) << d.what;
    }
}

TEST_F(InputTest, KeyTable) {
    struct Row {
        uint32_t vk, down;
        bool up;
    };
    std::vector<Row> rows = {
        {13, 0x363A, true}, {32, 0x3621, true}, {33, 0x3624, true}, {34, 0x3627, true},
        {35, 0x3625, true}, {36, 0x3623, true}, {37, 0x3633, true}, {38, 0x3632, true},
        {39, 0x3634, true}, {40, 0x3635, true}, {41, 0x3626, true}, {68, 0x1604, true},
        {85, 0x1604, false}, {78, 0x1605, true}, {73, 0x1605, false}, {75, 0x160A, true},
        {80, 0x160B, true}, {87, 0x9201, false}, {96, 0x3631, true}, {112, 0x1606, true},
        {113, 0x1607, true}, {114, 0x160C, true}, {115, 0x160D, true}, {120, 0x3622, true},
        {122, 0x3636, true}, {123, 0x3637, true}, {124, 0x3638, true}, {125, 0x3639, true},
        {77, 0x1603, true}, {83, 0x1602, true},
        {121, 0, false}, {126, 0, false}, {106, 0, false}, {42, 0, false}, {12, 0, false},
    };
    for (uint32_t vk = 97; vk <= 105; ++vk) rows.push_back({vk, 0x3628 + (vk - 97), true});
    for (const Row& r : rows) {
        // Far apart, so M and S never complete a hidden sequence here.
        std::vector<Code> down = Send(WM_KEYDOWN, r.vk, 0, 5000);
        std::vector<Code> up = Send(WM_KEYUP, r.vk, 0, 10);
        EXPECT_EQ(Show(down), Show(r.down ? Keys({r.down}) : kNone)) << "vk " << r.vk;
        EXPECT_EQ(Show(up), Show(r.up ? Keys({r.down | 0x8000}) : kNone)) << "vk " << r.vk;
    }
}

namespace {

// Presses in a row: 'M', 'S' as key down and up, 'B' the middle button (S);
// a '.' before a key makes a pause of 2500 ms. Returns the sequence codes seen
// with the index of the press that raised them.
std::vector<std::pair<int, uint32_t>> Press(InputTest* t, const std::string& keys,
                                            std::vector<Code> (InputTest::*send)(UINT, WPARAM, LPARAM, uint32_t)) {
    std::vector<std::pair<int, uint32_t>> matches;
    uint32_t gap = 100;
    int index = 0;
    for (char k : keys) {
        if (k == '.') {
            gap = 2500;
            continue;
        }
        std::vector<Code> got;
        if (k == 'B') {
            got = (t->*send)(WM_MBUTTONUP, 0, 0, gap);
        } else {
            WPARAM vk = k == 'M' ? 77 : 83;
            got = (t->*send)(WM_KEYDOWN, vk, 0, gap);
            (t->*send)(WM_KEYUP, vk, 0, 10);
        }
        for (const Code& c : got) {
            if (c.code == 0x1609 || c.code == 0x160E) matches.push_back({index, c.code});
        }
        gap = 100;
        ++index;
    }
    return matches;
}

}  // namespace

class SequenceTest : public InputTest {
public:
    using InputTest::Send;
    std::vector<std::pair<int, uint32_t>> Run(const std::string& keys) {
        // ".M.M.S" leaves history 1 as [S] and history 2 empty whatever came before
        // (a history's first press is recorded whatever the pause).
        Press(this, ".M.M.S", &SequenceTest::Send);
        return Press(this, keys, &SequenceTest::Send);
    }
};

TEST_F(SequenceTest, HiddenSequences) {
    struct Row {
        const char* what;
        const char* keys;
        std::vector<std::pair<int, uint32_t>> expected;
    };
    const std::vector<Row> rows = {
        {"sequence 1 right after another press", "MSMSMSM", {{6, 0x1609}}},
        {"sequence 1 after a pause: the first M only empties", ".MSMSMSM", {}},
        {"sequence 1 after a pause with an extra M", ".MMSMSMSM", {{7, 0x1609}}},
        {"sequence 2 right after another press", "SMSMSMS", {{6, 0x160E}}},
        {"sequence 2 after a pause: the first S only empties", ".SMSMSMS", {}},
        {"sequence 2 after a pause with an extra S", ".SSMSMSMS", {{7, 0x160E}}},
        {"eight presses: the oldest is dropped", "MSMSMSMS", {{6, 0x1609}, {7, 0x160E}}},
        {"the middle button counts as S", "SMSMSMB", {{6, 0x160E}}},
        {"a pause before an M breaks sequence 1", "MSMS.MSM", {}},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(Run(r.keys), r.expected) << r.what;
    }
}

TEST_F(SequenceTest, SequencesAreSettings) {
    const int before = ShellTestReportLines("HIDDEN_SEQUENCE_2");
    ShellTestWriteHome("navi.ini", "[COMMON]\nHIDDEN_SEQUENCE_1=\nHIDDEN_SEQUENCE_2=MSMX\n");
    KeyInput_LoadSequences();
    EXPECT_TRUE(Run("MSMSMSM").empty()) << "empty: disabled";
    EXPECT_TRUE(Run("SMSMSMS").empty()) << "malformed: disabled";
    EXPECT_EQ(ShellTestReportLines("HIDDEN_SEQUENCE_2"), before + 1);

    ShellTestWriteHome("navi.ini", "[COMMON]\nHIDDEN_SEQUENCE_1=SSSSSSS\n");
    KeyInput_LoadSequences();
    EXPECT_EQ(Run("SSSSSSS"), (std::vector<std::pair<int, uint32_t>>{}))
        << "sequence 1 is tested on M presses only";
    EXPECT_EQ(Run("SSSSSSM"), (std::vector<std::pair<int, uint32_t>>{}));
    ShellTestWriteHome("navi.ini", "[COMMON]\nHIDDEN_SEQUENCE_1=SSSSSSM\n");
    KeyInput_LoadSequences();
    EXPECT_EQ(Run("SSSSSSM"), (std::vector<std::pair<int, uint32_t>>{{6, 0x1609}}));
    ShellTestWriteHome("navi.ini", "");
    KeyInput_LoadSequences();
}

namespace {

// The shell's window as the device's other programs reach it: through the window
// station, by navi-send, while the program is too busy to take its messages.
class StationInput : public ::testing::Test {
protected:
    void SetUp() override {
        VKL_Test_UseRealClock();
        window_ = ShellTestWindow();
        VKL_Fenrik_UIFW_Stubs_Set(KeyDouble, nullptr, nullptr);
        // The last touch the rules know of is long past, not the case before's.
        KeyInput_OnTouchDown(Point(0, 0), VKL_Fenrik_GetTickCount() - 10000);
        g_posted.clear();
    }
    void TearDown() override {
        VKL_Fenrik_UIFW_Stubs_Set(nullptr, nullptr, nullptr);
        DestroyWindow(window_);
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        }
    }
    int Send(const std::vector<std::string>& args) const {
        std::vector<std::string> all = {"--class", "ShellTestWindow"};
        all.insert(all.end(), args.begin(), args.end());
        pid_t sender = ShellTestSpawn(std::string(NAVI_TEST_ROOT) + "/navi-send", all,
                                      ShellTestDirs().base + "/station-input.log");
        return sender > 0 ? ShellTestWaitExit(sender, std::chrono::seconds(20)) : -1;
    }
    // Waits, without taking anything, until a message of the kind is queued.
    bool Queued(UINT message) const {
        MSG m;
        return ShellTestWaitFor([&] { return PeekMessageW(&m, window_, message, message, PM_NOREMOVE) != 0; },
                                std::chrono::seconds(10));
    }
    // The busy program's loop catches up: everything queued, one message after the other.
    void CatchUp() {
        MSG m;
        while (PeekMessageW(&m, window_, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
    }
    HWND window_ = nullptr;
};

size_t Count(const std::vector<Code>& posted, uint32_t code) {
    size_t n = 0;
    for (const Code& c : posted) n += c.code == code;
    return n;
}

}  // namespace

// Two touches 200 ms apart, handled together once the program has time: both count,
// as the gap is that of their posting.
TEST_F(StationInput, TwoTouchesApartStayApartInALoadedQueue) {
    ASSERT_EQ(Send({"tap", "100", "200"}), 0);
    ASSERT_TRUE(Queued(WM_LBUTTONUP));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));   // the finger's gap, not a wait
    // The second touch drags a little: a move queued means its down is queued (a sender's
    // messages keep their order).
    ASSERT_EQ(Send({"drag", "300", "200", "320", "200", "40"}), 0);
    ASSERT_TRUE(Queued(WM_MOUSEMOVE));
    CatchUp();
    EXPECT_EQ(Count(g_posted, 0x2801), 2u) << Show(g_posted);
}

// A drag reaches the interface in the order its sender posted it, however late it is taken.
TEST_F(StationInput, OneSendersTouchKeepsItsOrder) {
    ASSERT_EQ(Send({"drag", "100", "100", "300", "100", "200"}), 0);
    ASSERT_TRUE(Queued(WM_LBUTTONUP));
    // The up is the sender's last message: every one before it is queued by now.
    CatchUp();
    ASSERT_GE(g_posted.size(), 3u) << Show(g_posted);
    EXPECT_EQ(g_posted.front().code, 0x2801u) << Show(g_posted);
    EXPECT_EQ(g_posted.back().code, 0xA801u) << Show(g_posted);
    int lastX = g_posted.front().x;
    for (size_t i = 1; i + 1 < g_posted.size(); ++i) {
        EXPECT_EQ(g_posted[i].code, 0x2C01u) << i << ": " << Show(g_posted);
        EXPECT_GE(g_posted[i].x, lastX) << i << ": " << Show(g_posted);
        lastX = g_posted[i].x;
    }
    EXPECT_EQ(g_posted.back().x, 300);
}
