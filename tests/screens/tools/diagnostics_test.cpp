// The diagnostics page: log replay, the interval, the floating snapshot buttons and the
// route-calculation snapshot run, in both skins.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "Cell/Base/CellFW.h"
#include "Form/Components/Button.h"
#include "Form/FormManager.h"
#include "Lib/GpsLog.h"
#include "Lib/UILib_Common.h"
#include "Lib/UILib_Status.h"
#include "platform/vkl/VKL.h"
#include "tests/screens/navi/NaviScreens.h"

namespace {

// Drives the diagnostics page, cell 68 on form 91, by tapping its keys, and checks both the
// controls and the shared state behind them. The fixture writes an index and its logs into the log
// folder; the page takes them up when it opens, and the replay keys then move GpsLog between
// stopped, playing and paused. GpsLog, UILib_Status and form 46 outlive the page, so the fixture
// resets them around each test, and a test can reopen the page to see what persists. Files have to
// be written before the page opens or the key that needs them is tapped.
constexpr uint32_t kRcSnap = 0x5B000000, kVersion = 0x5B000003, kSnapOff = 0x5B000004, kScaleOff = 0x5B000005,
                   kSnapOn = 0x5B000006, kScaleOn = 0x5B000007, kPlay = 0x5B000008, kStop = 0x5B000009,
                   kPrev = 0x5B00000E, kNext = 0x5B00000F, kLogName = 0x5B000010, kDown = 0x5B000011,
                   kUp = 0x5B000012, kInterval = 0x5B000013;
// These two buttons are not on the page itself: the top byte of an id is its form's number, and
// 0x2E is form 46, the floating one.
constexpr uint32_t kShot = 0x2E640001, kExport = 0x2E640000;

// A fix line of the replayed log: the player waits its interval after each.
std::string Fix(int i) {
    char body[96];
    // The time advances one second per line, so i = 61 gives 080101.00 and latitude 3954.0061.
    // Within the 3000 lines written by Logs no time repeats, as the minutes only reach 49.
    std::snprintf(body, sizeof body, "GPRMC,08%02d%02d.00,A,3954.%04d,N,11623.0000,E,10.00,90,171226,,,A", i / 60 % 60,
                  i % 60, i % 10000);
    unsigned sum = 0;
    // The NMEA checksum is the XOR of the characters between the dollar sign and the asterisk, so
    // it is taken over the body before either is added.
    for (const char* c = body; *c; ++c) sum ^= static_cast<unsigned char>(*c);
    char line[112];
    std::snprintf(line, sizeof line, "$%s*%02X", body, sum);
    return line;
}

// GpsLog is a singleton, so whatever one test leaves would reach the next. A replay that is
// playing or paused is ended through StopPlaying first; only then are the fields overwritten, with
// 100 as the interval the tests start from.
void ResetLog() {
    GpsLog& log = GpsLog::Instance();
    if (log.PlayState != GpsLog::STOPPED) log.StopPlaying();
    log.PlayState = GpsLog::STOPPED;
    log.PlayInterval = 100;
    log.CurrentLog = 0;
    log.LogCount = 0;
    for (UIString& name : log.LogNames) name = UIString();
    log.SnapShotButton = 0;
    log.EveryScaleButton = 0;
}

}  // namespace

class Diagnostics : public NaviScreens {
protected:
    void SetUp() override {
        NaviScreens::SetUp();
        // Play leads to cell 2 and the route snapshot run to cell 3, the only other cells these
        // tests reach.
        StandIns({2, 3});
        ResetLog();
        UILib_Status::Instance().RouteCalcFlag = 0;
        char dir[260] = {};
        ASSERT_EQ(VKL_Get_Log_Dir(dir, sizeof dir), 0);
        // File names are appended to this path directly, so it has to end with a separator.
        logDir_ = dir;
    }
    void TearDown() override {
        // The page goes first, so that it is no longer open while the log, the fix and the flags
        // it works with are reset.
        CloseScreens();
        ResetLog();
        VKL_VDD_GPS_PutFix(nullptr);
        UILib_Status::Instance().RouteCalcFlag = 0;
        // A started snapshot run leaves its file open; it is closed here before the file is
        // deleted below.
        UILib_Common::Instance().CloseRouteSnapFile();
        // The floating form stays up after the page closes while a switch is on, so it has to be
        // hidden explicitly.
        FormManager::GetInstance().HideForm(46, 0);
        std::filesystem::remove(Home() + "/RcSnapShotFile.txt");
        NaviScreens::TearDown();
    }
    // Log files long enough to be still playing at the test's end, and the index naming them.
    void Logs(std::initializer_list<const char*> names) {
        std::ofstream index(logDir_ + "LogIndex.txt", std::ios::binary);
        for (const char* name : names) {
            index << name << "\r\n";
            std::ofstream log(logDir_ + name);
            for (int i = 0; i < 3000; ++i) log << Fix(i) << "\n";
        }
    }
    // The cast is unchecked: the id must belong to a Button. In each on/off pair icon 130 marks
    // the key in force and 131 the other one.
    int32_t Icon(uint32_t id) { return static_cast<Button*>(Control(id))->GetIcon(); }
    std::string logDir_;
};

NAVI_BOTH_SKINS(Diagnostics);

TEST_P(Diagnostics, WithoutLogsTheReplayKeysAreOffAndThePageShowsItsTexts) {
    ASSERT_TRUE(OpenCell(68));
    ASSERT_TRUE(FormShown(91));
    EXPECT_EQ(FormManager::GetInstance().GetShownLayer(91), 305);
    EXPECT_EQ(Text(0x5B00000C), Gbk(549));
    EXPECT_EQ(Text(kPlay), Gbk(554));
    EXPECT_EQ(Text(kStop), Gbk(555));
    EXPECT_EQ(Text(kRcSnap), Gbk(573));
    EXPECT_EQ(Text(kSnapOn), Gbk(49));
    EXPECT_EQ(Text(kScaleOff), Gbk(50));
    EXPECT_EQ(Text(kInterval), "100");
    EXPECT_EQ(TextUtf8(kLogName), "日志文件不存在, 请查看跟踪信息.");
    EXPECT_EQ(Text(kVersion), "1.0.V0001");
    for (uint32_t id : {kPrev, kNext, kStop, kPlay}) EXPECT_FALSE(Pressable(id)) << std::hex << id;
    // The interval can be changed without any log, so its keys stay on while the four replay keys
    // are off.
    EXPECT_TRUE(Pressable(kDown));
    EXPECT_EQ(Icon(kSnapOn), 131);
    EXPECT_EQ(Icon(kSnapOff), 130);
}

// An index emptied (or cut) since the page was last shown takes the old log's name and its
// keys with it; Play must not offer a log that is gone.
TEST_P(Diagnostics, AnEmptiedIndexLeavesNoLogToPlay) {
    Logs({"a.txt", "b.txt"});
    ASSERT_TRUE(OpenCell(68));
    // Moves the selection to index 1, which the shorter index written next no longer has; the page
    // must then fall back to the log that remains.
    ASSERT_TRUE(Tap(kNext));
    EXPECT_EQ(Text(kLogName), "b.txt");
    CloseScreens();
    const struct {
        const char* index;
        const char* shown;
        bool playable;
    } cases[] = {{"a.txt\r\n", "a.txt", true}, {"", "日志文件不存在, 请查看跟踪信息.", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        // Opening the stream truncates the old index, so the second case leaves an empty file
        // rather than a missing one.
        std::ofstream(logDir_ + "LogIndex.txt", std::ios::binary) << c.index;
        ASSERT_TRUE(OpenCell(68));
        EXPECT_EQ(TextUtf8(kLogName), c.shown);
        for (uint32_t id : {kPrev, kNext, kStop, kPlay}) EXPECT_EQ(Pressable(id), c.playable) << std::hex << id;
        CloseScreens();
    }
    EXPECT_EQ(GpsLog::Instance().GetCurrentLogName(), "");
}

TEST_P(Diagnostics, LogsAreSteppedOnlyWhileStoppedAndTheIntervalStaysWithin10And300) {
    Logs({"a.txt", "b.txt"});
    ASSERT_TRUE(OpenCell(68));
    EXPECT_EQ(Text(kLogName), "a.txt");
    for (uint32_t id : {kPrev, kNext, kStop, kPlay}) EXPECT_TRUE(Pressable(id)) << std::hex << id;
    ASSERT_TRUE(Tap(kNext));
    EXPECT_EQ(Text(kLogName), "b.txt");
    // Stepping wraps at both ends: with two logs, Next on the last returns to the first, and Prev
    // on the first goes to the last.
    ASSERT_TRUE(Tap(kNext));
    EXPECT_EQ(Text(kLogName), "a.txt");
    ASSERT_TRUE(Tap(kPrev));
    EXPECT_EQ(Text(kLogName), "b.txt");
    // While a log is paused (or playing) the keys do nothing.
    GpsLog::Instance().PlayState = GpsLog::PAUSED;
    ASSERT_TRUE(Tap(kPrev));
    EXPECT_EQ(Text(kLogName), "b.txt");
    EXPECT_EQ(GpsLog::Instance().CurrentLog, 1);
    GpsLog::Instance().PlayState = GpsLog::STOPPED;

    const struct {
        uint32_t key;
        // Each press changes the interval by 10 and the steps build on one another: 100 less 8
        // presses is 20, one more gives 10, and a further one stays there. Then 29 presses up give
        // 10 + 290 = 300, where it stays.
        int presses;
        const char* shown;
    } steps[] = {{kDown, 8, "20"}, {kDown, 1, "10"}, {kDown, 1, "10"}, {kUp, 29, "300"}, {kUp, 1, "300"}};
    for (const auto& s : steps) {
        for (int i = 0; i < s.presses; ++i) ASSERT_TRUE(Tap(s.key));
        EXPECT_EQ(Text(kInterval), s.shown);
    }
    EXPECT_EQ(GpsLog::Instance().PlayInterval, 300);
}

TEST_P(Diagnostics, PlayGoesToTheMapThenPausesResumesAndStops) {
    Logs({"drive.txt"});
    ASSERT_TRUE(OpenCell(68));
    ASSERT_TRUE(Tap(kPlay));
    EXPECT_EQ(TopCell(), 2);
    EXPECT_EQ(GpsLog::Instance().PlayState, GpsLog::PLAYING);

    ASSERT_TRUE(OpenCell(68));
    // The label names what the key will do or has done: 556 while the log plays, 557 just after
    // pausing. A page opened on a paused log shows 554, as for a stopped one, yet the key resumes
    // the replay.
    EXPECT_EQ(Text(kPlay), Gbk(556));
    ASSERT_TRUE(Tap(kPlay));
    EXPECT_EQ(GpsLog::Instance().PlayState, GpsLog::PAUSED);
    EXPECT_EQ(Text(kPlay), Gbk(557));
    // Shown again, the paused replay reads "play".
    ASSERT_TRUE(OpenCell(68));
    EXPECT_EQ(Text(kPlay), Gbk(554));
    ASSERT_TRUE(Tap(kPlay));
    EXPECT_EQ(GpsLog::Instance().PlayState, GpsLog::PLAYING);
    EXPECT_EQ(Text(kPlay), Gbk(556));
    ASSERT_TRUE(Tap(kStop));
    EXPECT_EQ(GpsLog::Instance().PlayState, GpsLog::STOPPED);
    EXPECT_EQ(Text(kPlay), Gbk(554));
    ASSERT_TRUE(Tap(kStop));   // stopped already: nothing
    EXPECT_EQ(GpsLog::Instance().PlayState, GpsLog::STOPPED);
}

TEST_P(Diagnostics, AMissingOrUnsafeLogStillReturnsToTheMapAndPlaysNothing) {
    // The first index names a log that was never written, the second a path leading out of the log
    // folder. Play goes to cell 2 in both cases, so only PlayState tells that no replay began.
    for (const char* index : {"gone.txt\n", "../secret.txt\n"}) {
        std::ofstream(logDir_ + "LogIndex.txt", std::ios::binary) << index;
        std::ofstream(Card() + "/secret.txt") << "$GPGGA\n";
        ASSERT_TRUE(OpenCell(68));
        ASSERT_TRUE(Tap(kPlay));
        EXPECT_EQ(TopCell(), 2) << index;
        EXPECT_EQ(GpsLog::Instance().PlayState, GpsLog::STOPPED) << index;
    }
}

// Both switches share form 46, each owning one button on it. Turning one off hides just its button
// while the other is on; the form itself goes only with the last switch.
TEST_P(Diagnostics, TheHotSpotFormIsShownWhileEitherSwitchIsOn) {
    ASSERT_TRUE(OpenCell(68));
    ASSERT_TRUE(Tap(kSnapOn));
    EXPECT_TRUE(FormShown(46));
    EXPECT_TRUE(Visible(kShot));
    EXPECT_EQ(Text(kShot), Gbk(569));
    EXPECT_EQ(Icon(kSnapOn), 130);
    EXPECT_EQ(Icon(kSnapOff), 131);
    EXPECT_EQ(GpsLog::Instance().SnapShotButton, 1);
    // A repeated press must not act as a toggle: the icons checked further down would come out
    // reversed if it did.
    ASSERT_TRUE(Tap(kSnapOn));   // on already: nothing
    ASSERT_TRUE(Tap(kScaleOn));
    EXPECT_TRUE(Visible(kExport));
    EXPECT_EQ(Text(kExport), Gbk(570));
    EXPECT_EQ(Icon(kScaleOn), 130);
    ASSERT_TRUE(Tap(kSnapOff));
    EXPECT_FALSE(Visible(kShot));
    EXPECT_TRUE(FormShown(46));
    EXPECT_TRUE(Visible(kExport));
    EXPECT_EQ(Icon(kSnapOn), 131);
    EXPECT_EQ(Icon(kSnapOff), 130);
    // The switches outlast the page.
    ASSERT_TRUE(OpenCell(68));
    EXPECT_EQ(Icon(kScaleOn), 130);
    EXPECT_EQ(Icon(kSnapOn), 131);
    ASSERT_TRUE(Tap(kScaleOff));
    EXPECT_FALSE(FormShown(46));
    EXPECT_EQ(GpsLog::Instance().EveryScaleButton, 0);
    EXPECT_EQ(Icon(kScaleOff), 130);
}

TEST_P(Diagnostics, TheRouteSnapshotRunNeedsItsFileAndStartsOnce) {
    ASSERT_TRUE(OpenCell(68));
    ASSERT_TRUE(Tap(kRcSnap));
    // Without RcSnapShotFile.txt the key only raises notice 574: the flag stays 0 and the page
    // stays on top.
    EXPECT_EQ(CellFW::GetMessageTextId(MSG_CHANNEL_NOTICE), 574u);
    EXPECT_EQ(UILib_Status::Instance().RouteCalcFlag, 0);
    EXPECT_EQ(TopCell(), 68);
    // Lets the notice run out, so that the check for no notice at the end of the test cannot meet
    // this one.
    Tick(1100);

    std::ofstream(Home() + "/RcSnapShotFile.txt") << "1 A B\n";
    ASSERT_TRUE(Tap(kRcSnap));
    EXPECT_EQ(UILib_Status::Instance().RouteCalcFlag, 1);
    EXPECT_EQ(TopCell(), 3);
    EXPECT_EQ(Depth(), 2u);
    EXPECT_NE(UILib_Common::Instance().GetSnapshotFile(), nullptr);

    // While the run is active a second start does nothing.
    ASSERT_TRUE(OpenCell(68));
    // RouteCalcFlag is still 1 from the first start, so the key neither leaves the page nor raises
    // a notice, although the file is there.
    ASSERT_TRUE(Tap(kRcSnap));
    EXPECT_EQ(TopCell(), 68);
    EXPECT_EQ(CellFW::GetMessageTextId(MSG_CHANNEL_NOTICE), 0u);
}
