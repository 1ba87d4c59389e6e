/*
 * Tests the sound engine from request to heard samples, with a null sink in place of an audio
 * device. A test queues prompts or sound files, waits until the engine is idle, then takes the
 * record of what was heard: one run of samples, plus an entry per sound giving its start, the
 * samples heard and the samples handed over. Tests about cutting and waiting hold the sink first,
 * so that a second request surely meets a sound under way. The engine and the settings store are
 * shared by the process, so the fixture starts and stops both around each test.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/edbs/EDBS.h"
#include "platform/engines/SoundManager.h"
#include "platform/engines/SoundManager/SoundText.h"
#include "platform/vkl/VKL.h"

namespace {

// Samples per second of what is heard: a count divided by this gives seconds, whatever rate a
// sound file had.
constexpr int kRate = 22050;
constexpr int kWait = 10000;

// Converts a literal to the GBK bytes that prompts are made of. GBK takes at most two bytes for a
// UTF-16 unit, so u"左转" gets a 5-byte buffer and fills 4. A failed conversion gives an empty
// string.
std::string Gbk(const char16_t* text) {
    std::u16string s(text);
    std::vector<char> out(s.size() * 2 + 1);
    const int n = VKL_Fenrik_UTF16_To_GBK(reinterpret_cast<const uint16_t*>(s.data()), s.size(), out.data(), out.size());
    return n < 0 ? std::string() : std::string(out.data(), static_cast<size_t>(n));
}

// A sound is a slice of the one sample run all sounds share, so its first index counts from the
// start of the record. A sound cut before anything was heard has a count of 0 and a peak of 0.
int Peak(const SoundManager_TestHeard& heard, const SoundManager_TestSound& sound) {
    int peak = 0;
    for (size_t i = sound.first; i < sound.first + sound.count; ++i) peak = std::max(peak, std::abs(heard.samples[i]));
    return peak;
}

// A WAV file: `channels` interleaved copies of a 440 Hz sine, 16- or 8-bit PCM (format 1);
// another format tag only changes the header.
void WriteWave(const std::string& path, int rate, int channels, int ms, int bits = 16, uint16_t format = 1) {
    const uint32_t frames = static_cast<uint32_t>(rate) * ms / 1000;
    const uint32_t bytes = static_cast<uint32_t>(bits / 8);
    // Size of the sample data in bytes: 500 ms of 16-bit stereo at 44100 Hz is 22050 frames * 2 *
    // 2 = 88200.
    const uint32_t data = frames * channels * bytes;
    std::ofstream f(path, std::ios::binary);
    // Both helpers write the bytes as they lie in memory, which is the order WAV needs on a
    // little-endian host.
    auto u32 = [&f](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&f](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    // The RIFF size counts everything after itself: 4 bytes of "WAVE", 24 of the format chunk and
    // 8 of the data chunk's header make the 36.
    f.write("RIFF", 4), u32(36 + data), f.write("WAVEfmt ", 8), u32(16), u16(format), u16(static_cast<uint16_t>(channels));
    u32(static_cast<uint32_t>(rate)), u32(static_cast<uint32_t>(rate) * channels * bytes),
        u16(static_cast<uint16_t>(channels * bytes));
    u16(static_cast<uint16_t>(bits)), f.write("data", 4), u32(data);
    for (uint32_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c) {
            // The 8-bit form is unsigned with silence at 128, so the peak of 12000 becomes 12000 /
            // 256, rounded to 47, and the bytes run from 81 to 175. Scaled back by 256 that is
            // 12032, which the conversion test's tolerance allows for.
            const double v = 12000 * std::sin(i * 2 * M_PI * 440 / rate);
            if (bits == 8)
                f.put(static_cast<char>(static_cast<uint8_t>(128 + std::lround(v / 256))));
            else
                u16(static_cast<uint16_t>(static_cast<int16_t>(v)));
        }
}

// Gives each test its own program folder and a newly started engine. Say only queues a prompt,
// while HearAlone also waits for it, so tests that hold the sink must use Say: HearAlone would
// wait for a sound that cannot finish.
class Sound : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/navi-sound-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        std::filesystem::create_directories(root_ + "/card");
        // The folders are set before the services start. A sound file given by bare name is looked
        // up in this one.
        setenv("NAVI_HOME", root_.c_str(), 1);
        setenv("NAVI_CARD", (root_ + "/card").c_str(), 1);
        ASSERT_EQ(EDBS_StartService(), 0);
        // The sink is chosen before the engine starts, and TearDown gives the choice back only
        // after the engine has ended.
        SoundManager_Test_UseNullSink(0);
        ASSERT_EQ(SoundManager_Init(1), 0);
        ASSERT_EQ(SoundManager_Start(), 0);
    }
    void TearDown() override {
        // A failed ASSERT leaves the test body at once, perhaps with the sink still held, so it is
        // let go here before the engine is stopped.
        SoundManager_Test_HoldSink(0);
        SoundManager_Stop();
        SoundManager_Term();
        SoundManager_Test_UseNullSink(-1);
        EDBS_Finalize();
        unsetenv("NAVI_HOME");
        unsetenv("NAVI_CARD");
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    // Queues a prompt and returns its handle without waiting for the sound. The defaults, kind 6
    // on channel 0, make a guidance prompt; the length passed on includes the closing zero. The
    // checks are EXPECTs because ASSERT cannot be used in a function that returns a value.
    static int32_t Say(const std::string& gbk, int32_t kind = 6, int32_t channel = 0, int32_t language = 0) {
        SoundManager_TextRequest text{language, 0, static_cast<uint32_t>(gbk.size() + 1), gbk.c_str()};
        SoundManager_PromptKind k{kind, channel, 0};
        const int32_t handle = SoundManager_CreatePrompt(&text, &k, 0, 0);
        EXPECT_GT(handle, 0);
        EXPECT_EQ(SoundManager_PlayPrompt(handle), 0);
        return handle;
    }
    // Plays one prompt to its end and gives what was heard of it.
    static SoundManager_TestHeard HearAlone(const std::string& gbk, int32_t kind = 6, int32_t language = 0) {
        // Taking the record also empties it, so this drops what earlier sounds left and the one
        // returned below starts at sample 0.
        SoundManager_Test_Heard(1);
        Say(gbk, kind, 0, language);
        EXPECT_TRUE(SoundManager_Test_WaitIdle(kWait));
        return SoundManager_Test_Heard(1);
    }
    // Reads the error report afresh and keeps the lines that contain the needle. With a file's
    // path as the needle, the number of lines is the number of reports about that file.
    std::vector<std::string> ReportLines(const std::string& needle) {
        char path[1024];
        EXPECT_EQ(VKL_Error_Report_Get_Path(path, sizeof path), 0);
        std::ifstream report(path);
        std::vector<std::string> lines;
        for (std::string line; std::getline(report, line);)
            if (line.find(needle) != std::string::npos) lines.push_back(line);
        return lines;
    }
    std::string root_;
};

// Needs no engine, so it runs without the fixture: ExpandPrompt only splits text into parts.
TEST(SoundText, PromptNumbersAndCodesBecomeChimesAndWords) {
    struct Case {
        std::string text;
        int32_t language;
        std::vector<std::string> parts;   // "<notice>", "<lead-in>" or the words
        bool interrupt;
    };
    // A leading "#12" or "#13" picks a chime, and "#13" also makes the prompt interrupt. Digits
    // closed by '*' are a code looked up in the given language, so "#131110*" is "#13" followed by
    // "1110*": a lead-in, then the words for 1110.
    const std::vector<Case> cases = {
        {"#12,", 0, {"<notice>"}, false},
        {"#13" + Gbk(u"，路线中包含回避路段"), 0, {"<lead-in>", "，路线中包含回避路段"}, true},
        {"#131110*", 0, {"<lead-in>", "路径规划成功"}, true},
        {"1111*", 1, {"Route calculating failure."}, false},
        {Gbk(u"前方300米，左转"), 0, {"前方300米，左转"}, false},   // digits without '*' are said
        {"9999*", 0, {}, false},                                    // an unknown code says nothing
        {"#, ", 0, {}, false},
    };
    for (const Case& c : cases) {
        sound::PromptText out;
        ASSERT_TRUE(sound::ExpandPrompt(c.text.data(), c.text.size(), c.language, &out)) << c.text;
        // Chimes turn into marker strings so that one comparison covers kinds, words and order.
        // The input is GBK, but the words come out in the encoding of this source, so the expected
        // ones are plain literals.
        std::vector<std::string> parts;
        for (const sound::PromptPart& p : out.parts)
            parts.push_back(p.tone == sound::kToneNotice ? "<notice>" : p.tone == sound::kToneLeadIn ? "<lead-in>" : p.words);
        EXPECT_EQ(parts, c.parts) << c.text;
        EXPECT_EQ(out.interrupt, c.interrupt) << c.text;
    }
}

TEST_F(Sound, PromptsAreHeardAtAPlausibleLength) {
    struct Case {
        std::string text;
        int32_t language;
        double minSeconds, maxSeconds;
    };
    // Speech gets wide limits because its length depends on the voice. The chime has a fixed
    // length, so its limits are narrow: 0.5 to 0.6 s is 11025 to 13230 samples.
    const std::vector<Case> cases = {
        {Gbk(u"前方300米，左转"), 0, 1.0, 5.0},
        {"Route calculating success.", 1, 0.8, 4.0},
        {"#131110*", 0, 1.0, 5.0},
        {"#12,", 0, 0.5, 0.6},   // the notice chime alone
    };
    for (const Case& c : cases) {
        const SoundManager_TestHeard heard = HearAlone(c.text, 6, c.language);
        ASSERT_EQ(heard.sounds.size(), 1u) << c.text;
        const double seconds = static_cast<double>(heard.sounds[0].count) / kRate;
        EXPECT_GE(seconds, c.minSeconds) << c.text;
        EXPECT_LE(seconds, c.maxSeconds) << c.text;
        // Equal counts mean the sound was heard whole; a sound that was cut has fewer heard than
        // handed over.
        EXPECT_EQ(heard.sounds[0].count, heard.sounds[0].handed) << c.text;
        EXPECT_GT(Peak(heard, heard.sounds[0]), 4000) << c.text;
    }
    // A code is said as its words, not as its digits.
    const double code = static_cast<double>(HearAlone("1110*").samples.size());
    const double words = static_cast<double>(HearAlone(Gbk(u"路径规划成功")).samples.size());
    // Lengths stand in for content here: four digits read out would not last as long as the six
    // characters of the phrase, give or take a tenth.
    EXPECT_NEAR(code / words, 1.0, 0.1);
}

TEST_F(Sound, VolumeScalesThePeakLevel) {
    // This plays the chime twice and uses the second play's slice on the first play's samples.
    // That fits because each record starts at sample 0 and the chime is the same every time.
    const int full = Peak(HearAlone("#12,"), HearAlone("#12,").sounds[0]);
    const SoundManager_TestHeard fullSpeech = HearAlone(Gbk(u"前方300米，左转"));
    ASSERT_EQ(SoundManager_SetVolume(32767), 0);
    const SoundManager_TestHeard half = HearAlone("#12,");
    // The level runs from 0 to 65535, so 32767 is half. The chime repeats exactly and may be off
    // by one for rounding, while speech is compared as a ratio with some slack.
    EXPECT_NEAR(Peak(half, half.sounds[0]), full / 2, 1);
    const SoundManager_TestHeard halfSpeech = HearAlone(Gbk(u"前方300米，左转"));
    EXPECT_NEAR(static_cast<double>(Peak(halfSpeech, halfSpeech.sounds[0])) / Peak(fullSpeech, fullSpeech.sounds[0]), 0.5, 0.05);
    ASSERT_EQ(SoundManager_SetVolume(0), 0);
    const SoundManager_TestHeard none = HearAlone("#12,");
    EXPECT_EQ(Peak(none, none.sounds[0]), 0);
    EXPECT_EQ(SoundManager_SetVolume(65536), -1);   // refused, the level stays
}

TEST_F(Sound, StoredVolumeHoldsFromTheStart) {
    const int full = Peak(HearAlone("#12,"), HearAlone("#12,").sounds[0]);
    ASSERT_EQ(EDBS_SetVolume(50), 0);
    // The engine is restarted so that the level can only come from the store. The store's scale
    // differs from SetVolume's: 50 there halves the peak, as 32767 does here.
    SoundManager_Stop(), SoundManager_Term();
    ASSERT_EQ(SoundManager_Init(1), 0);
    ASSERT_EQ(SoundManager_Start(), 0);
    const SoundManager_TestHeard heard = HearAlone("#12,");
    EXPECT_NEAR(Peak(heard, heard.sounds[0]), full / 2, 1);
}

TEST_F(Sound, MuteSilencesAtOnceUntilTheSwitchIsStoredOff) {
    const std::string turn = Gbk(u"前方300米，左转");
    SoundManager_Test_HoldSink(1);
    Say(turn);
    // Without this wait the mute could come before the prompt has started, and the test would no
    // longer show that a sound under way is silenced.
    ASSERT_TRUE(SoundManager_Test_WaitHanded(1, kWait));
    ASSERT_EQ(EDBS_SetMute(1), 0);   // what the settings store does, then it calls the library
    // The prompt goes silent although the argument is 0, because the stored switch is already 1.
    // Storing it must therefore come before this call.
    EXPECT_EQ(SoundManager_OnMute(0), 0);
    SoundManager_Test_HoldSink(0);
    ASSERT_TRUE(SoundManager_Test_WaitIdle(kWait));
    EXPECT_TRUE(SoundManager_Test_Heard(1).samples.empty());   // the prompt under way went silent

    EXPECT_TRUE(HearAlone(turn).samples.empty());
    ASSERT_EQ(EDBS_SetMute(0), 0);   // turning mute off only stores the switch
    EXPECT_FALSE(HearAlone(turn).samples.empty());
}

TEST_F(Sound, OutputSwitchHolds) {
    EXPECT_EQ(SoundManager_EnableOutput(0), 0);
    EXPECT_TRUE(HearAlone("#12,").samples.empty());
    // Played again to show that the switch stays off and is not used up by one prompt.
    EXPECT_TRUE(HearAlone("#12,").samples.empty());
    EXPECT_EQ(SoundManager_EnableOutput(1), 0);
    EXPECT_FALSE(HearAlone("#12,").samples.empty());
}

TEST_F(Sound, PromptsComeOutInOrderWithoutOverlap) {
    SoundManager_Test_HoldSink(1);
    const int32_t a = Say(Gbk(u"前方300米，左转"));
    ASSERT_TRUE(SoundManager_Test_WaitHanded(1, kWait));
    // The waiting prompts differ in kind, 8 and 10, because a newer one of the same kind and
    // channel would replace the older.
    const int32_t b = Say("1110*", 8, 2);
    const int32_t c = Say(Gbk(u"这是当前音量"), 10, 2);
    SoundManager_Test_HoldSink(0);
    ASSERT_TRUE(SoundManager_Test_WaitIdle(kWait));
    const SoundManager_TestHeard heard = SoundManager_Test_Heard(1);
    ASSERT_EQ(heard.sounds.size(), 3u);
    const std::vector<int32_t> order = {a, b, c};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(heard.sounds[i].what, "prompt " + std::to_string(order[i]));
        EXPECT_GT(heard.sounds[i].count, static_cast<size_t>(kRate / 2));
        EXPECT_EQ(heard.sounds[i].count, heard.sounds[i].handed);   // none cut short
        if (i > 0) {
            // Each sound starts on the sample after the last of the one before, so they neither
            // overlap nor leave a gap.
            EXPECT_EQ(heard.sounds[i].first, heard.sounds[i - 1].first + heard.sounds[i - 1].count);
        }
    }
}

// The sound under way when a second one is asked for (the sink is held in between), and
// what is heard of each: a count of 0 means it was cut off.
TEST_F(Sound, PrioritiesDecideWhatIsCutAndWhatWaits) {
    const std::string turn = Gbk(u"前方300米，左转"), volume = Gbk(u"这是当前音量");
    const std::string wave = root_ + "/tone.wav";
    WriteWave(wave, kRate, 1, 800);
    // The two actions run while the sink is held. The number of sounds includes one that was cut,
    // so 2 with firstCut means an entry with nothing heard and then a whole one, while 1 means the
    // second action added no sound.
    struct Case {
        const char* name;
        std::function<void()> first, second;
        size_t sounds;
        bool firstCut;
    };
    // The lambdas capture by reference, so the texts and the path above must outlive the loop. In
    // the two rows that call SoundManager_Control, its third argument equals the channel of the
    // prompts that fall silent: 0 for the turn, 2 for the waiting "1110*", while the turn on
    // channel 0 plays on.
    const std::vector<Case> cases = {
        {"a guidance prompt is not cut by a lesser interrupting text", [&] { Say(turn); },
         [&] { Say("#13" + volume, 10, 2); }, 2, false},
        {"a guidance prompt cuts a lesser text", [&] { Say(volume, 10, 2); }, [&] { Say(turn); }, 2, true},
        {"a guidance prompt cuts a sound file", [&] { SoundManager_PlayWave(wave.c_str(), 1, 1); }, [&] { Say(turn); }, 2,
         true},
        {"an interrupting text cuts an equal one", [&] { Say(volume, 10, 2); }, [&] { Say("#13" + volume, 10, 2); }, 2,
         true},
        {"a sound file waits behind a prompt", [&] { Say(turn); }, [&] { SoundManager_PlayWave(wave.c_str(), 1, 1); }, 2,
         false},
        {"a stopped sound file is cut", [&] { SoundManager_PlayWave(wave.c_str(), 1, 1); },
         [&] { SoundManager_PlayWave(wave.c_str(), 0, 0); }, 1, true},
        {"stopping guidance silences its prompts", [&] { Say(turn); }, [&] { SoundManager_Control(2, 0, 0, 2, 0); }, 1,
         true},
        {"the route notice silences waiting route prompts only", [&] { Say(turn); },
         [&] { Say("1110*", 8, 2), SoundManager_Control(2, 0, 2, 6, 0); }, 1, false},
    };
    for (const Case& c : cases) {
        SoundManager_Test_Heard(1);
        SoundManager_Test_HoldSink(1);
        c.first();
        // The first sound must have reached the held sink before the second action, or it would
        // merely be waiting and the case would test the queue instead of cutting.
        ASSERT_TRUE(SoundManager_Test_WaitHanded(1, kWait)) << c.name;
        c.second();
        SoundManager_Test_HoldSink(0);
        ASSERT_TRUE(SoundManager_Test_WaitIdle(kWait)) << c.name;
        const SoundManager_TestHeard heard = SoundManager_Test_Heard(1);
        ASSERT_EQ(heard.sounds.size(), c.sounds) << c.name;
        EXPECT_EQ(heard.sounds[0].count == 0, c.firstCut) << c.name;
        if (!c.firstCut) {
            EXPECT_EQ(heard.sounds[0].count, heard.sounds[0].handed) << c.name;
        }
        if (c.sounds == 2) {
            EXPECT_GT(heard.sounds[1].count, 0u) << c.name;
            EXPECT_EQ(heard.sounds[1].count, heard.sounds[1].handed) << c.name;
        }
    }
}

// The prompt under way is left alone, the 200 m one is dropped while it waits, and the 100 m one
// takes its place. The last has the same kind 6 but channel 2, so both numbers together decide
// what replaces what.
TEST_F(Sound, ANewerPromptOfTheSameKindReplacesOneStillWaiting) {
    SoundManager_Test_HoldSink(1);
    const int32_t a = Say(Gbk(u"前方300米，左转"));
    ASSERT_TRUE(SoundManager_Test_WaitHanded(1, kWait));
    Say(Gbk(u"前方200米，左转"));
    const int32_t c = Say(Gbk(u"前方100米，左转"));
    const int32_t d = Say(Gbk(u"请沿当前道路行驶"), 6, 2);   // the route prompts are another kind
    SoundManager_Test_HoldSink(0);
    ASSERT_TRUE(SoundManager_Test_WaitIdle(kWait));
    const SoundManager_TestHeard heard = SoundManager_Test_Heard(1);
    std::vector<std::string> what;
    for (const SoundManager_TestSound& s : heard.sounds) what.push_back(s.what);
    EXPECT_EQ(what, (std::vector<std::string>{"prompt " + std::to_string(a), "prompt " + std::to_string(c),
                                              "prompt " + std::to_string(d)}));
}

TEST_F(Sound, SoundFilesAreReadAndConverted) {
    struct Case {
        int rate, channels, ms, bits;
    };
    // Covers the engine's own rate, halving the rate with two channels joined, and raising the
    // rate from 16-bit and 8-bit files. At 44100 Hz, 500 ms must come out as about 11025 samples,
    // within 220.
    for (const Case& c : {Case{kRate, 1, 500, 16}, Case{44100, 2, 500, 16}, Case{8000, 1, 250, 16}, Case{11025, 2, 400, 8}}) {
        // Each round overwrites the same file, so a round has to be idle before the next one
        // writes.
        const std::string path = root_ + "/t.wav";
        WriteWave(path, c.rate, c.channels, c.ms, c.bits);
        SoundManager_Test_Heard(1);
        EXPECT_EQ(SoundManager_PlayWave(path.c_str(), 1, 1), 0);
        ASSERT_TRUE(SoundManager_Test_WaitIdle(kWait));
        const SoundManager_TestHeard heard = SoundManager_Test_Heard(1);
        ASSERT_EQ(heard.sounds.size(), 1u);
        EXPECT_NEAR(static_cast<double>(heard.sounds[0].count), kRate * c.ms / 1000.0, kRate * 0.01) << c.rate;
        // Both stereo channels carry the same sine, so joining them must keep the peak near 12000;
        // a plain sum would double it.
        EXPECT_NEAR(Peak(heard, heard.sounds[0]), 12000, 400) << c.rate;
    }
}

TEST_F(Sound, TheProgramFolderSoundsPlay) {
    for (const char* name : {"welcome.wav", "GPSCome.wav"}) {
        const std::string path = std::string(NAVI_TEST_ROOT) + "/" + name;
        SoundManager_Test_Heard(1);
        EXPECT_EQ(SoundManager_PlayWave(path.c_str(), 1, 1), 0);
        ASSERT_TRUE(SoundManager_Test_WaitIdle(kWait));
        const SoundManager_TestHeard heard = SoundManager_Test_Heard(1);
        ASSERT_EQ(heard.sounds.size(), 1u) << name;
        EXPECT_GT(heard.sounds[0].count, static_cast<size_t>(kRate / 4)) << name;
        EXPECT_GT(Peak(heard, heard.sounds[0]), 4000) << name;
    }
    // A bare name is one of the program folder's.
    std::filesystem::copy_file(std::string(NAVI_TEST_ROOT) + "/GPSCome.wav", root_ + "/GPSCome.wav");
    SoundManager_Test_Heard(1);
    // Found only because the file was copied to the folder NAVI_HOME names.
    SoundManager_PlayWave("GPSCome.wav", 1, 1);
    ASSERT_TRUE(SoundManager_Test_WaitIdle(kWait));
    EXPECT_FALSE(SoundManager_Test_Heard(1).samples.empty());
}

TEST_F(Sound, AMissingOrBrokenFilePlaysNothingAndReportsOnce) {
    const std::string missing = root_ + "/nope.wav", broken = root_ + "/broken.wav", floats = root_ + "/float.wav";
    // Starts with the right four letters, so looking at those alone would not reveal that the file
    // is broken.
    std::ofstream(broken) << "RIFF not a sound at all";
    WriteWave(floats, kRate, 1, 200, 16, 3);   // a format tag other than PCM
    for (const std::string& path : {missing, broken, floats}) {
        // A path that cannot be played is still accepted with 0, and the failure shows only in the
        // report. Three requests must leave a single line there; only a null path is refused
        // outright.
        for (int i = 0; i < 3; ++i) EXPECT_EQ(SoundManager_PlayWave(path.c_str(), 1, 1), 0);
        ASSERT_TRUE(SoundManager_Test_WaitIdle(kWait));
        EXPECT_TRUE(SoundManager_Test_Heard(1).samples.empty()) << path;
        EXPECT_EQ(ReportLines(path).size(), 1u) << path;
    }
    EXPECT_EQ(SoundManager_PlayWave(nullptr, 1, 1), -1);
    EXPECT_FALSE(HearAlone("#12,").samples.empty());   // the engine goes on
}

TEST_F(Sound, BadRequestsAndLifecycle) {
    SoundManager_PromptKind kind{6, 0, 0};
    // The length decides, not the pointer: with length 0 the "x" is ignored and no prompt is made.
    // CreatePrompt answers failure with 0, which is therefore never a valid handle.
    SoundManager_TextRequest empty{0, 0, 0, "x"};
    EXPECT_EQ(SoundManager_CreatePrompt(&empty, &kind, 0, 0), 0);
    EXPECT_EQ(SoundManager_CreatePrompt(nullptr, &kind, 0, 0), 0);
    EXPECT_EQ(SoundManager_PlayPrompt(0), -1);
    EXPECT_EQ(SoundManager_PlayPrompt(99999), -1);
    // A prompt plays once.
    const int32_t handle = Say("#12,");
    ASSERT_TRUE(SoundManager_Test_WaitIdle(kWait));
    EXPECT_EQ(SoundManager_PlayPrompt(handle), -1);
    // Stopping while a sound is under way does not wait for it; nothing plays while stopped.
    SoundManager_Test_HoldSink(1);
    Say(Gbk(u"前方300米，左转"));
    ASSERT_TRUE(SoundManager_Test_WaitHanded(1, kWait));
    // The sink is still held here, so a Stop that waited for the sound could not return.
    EXPECT_EQ(SoundManager_Stop(), 0);
    EXPECT_EQ(SoundManager_Term(), 0);
    // While stopped, the engine still hands out a handle and accepts the play, as Say checks; the
    // prompt is just never heard.
    Say("#12,");
    EXPECT_TRUE(SoundManager_Test_Heard(1).samples.empty());
    ASSERT_EQ(SoundManager_Init(1), 0);
    ASSERT_EQ(SoundManager_Start(), 0);
    EXPECT_FALSE(HearAlone("#12,").samples.empty());
}

// Every start after a stop speaks again, and each stop ends (the speech library, once shut
// down, is not started again in the same image).
TEST_F(Sound, SpeechHoldsOverRepeatedRestarts) {
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        EXPECT_FALSE(HearAlone(Gbk(u"前方300米，左转")).samples.empty());
        ASSERT_EQ(SoundManager_Stop(), 0);
        ASSERT_EQ(SoundManager_Term(), 0);
        ASSERT_EQ(SoundManager_Init(1), 0);
        ASSERT_EQ(SoundManager_Start(), 0);
    }
    // The loop speaks before each restart, so the last restart is checked here.
    EXPECT_FALSE(HearAlone(Gbk(u"前方300米，左转")).samples.empty());
}

}  // namespace
