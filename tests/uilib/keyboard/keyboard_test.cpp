/*
 * Tests the on-screen keyboard's library: handwriting recognition, pinyin lookup, the stroke
 * buffer and the text passed between screens. For handwriting the model file is opened, loaded and
 * initialised in that order; points are then added, each stroke is ended, and recognising returns
 * candidates and empties the buffer. Pinyin lookup depends on a dictionary that is checked as it
 * loads. The keyboard is a single object and the recogniser behind it belongs to the process, so
 * the teardown has to take both back. Each test starts with an empty input folder and links in
 * just the files it needs, which allows for missing and damaged ones.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "Cell/UIFW.h"
#include "Lib/UILib_KeyBoard.h"
#include "Lib/UILib_Singleton.h"
#include "Lib/UILib_Status.h"
#include "platform/engines/HZRecog.h"
#include "platform/vkl/VKL.h"

namespace {

// Holds the model and dictionary as built; tests link to them and do not write here.
const std::string kBuiltInput = NAVI_TEST_ROOT "/InputData/";

class KeyBoardTest : public ::testing::Test {
protected:
    // The home folder is set before a test first asks for the keyboard, so its files are looked
    // for in the temporary tree.
    void SetUp() override {
        char dir[] = "/tmp/navi-keyboard-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        root_ = dir;
        input_ = root_ + "/InputData/";
        std::filesystem::create_directories(input_);
        setenv("NAVI_HOME", root_.c_str(), 1);
        UIFW_Init();
    }
    void TearDown() override {
        // The engine outlives the test: the next one starts without a recogniser.
        UILib_KeyBoard& kb = UILib_KeyBoard::Instance();
        kb.ExitRecognizer();
        kb.UnloadRecognizer();
        // Undoes the switch that one test sets, as it would otherwise hold for the following tests
        // too.
        HZRecog_Test_SetAbsent(0);
        // Both buffers come from the UI allocator and must go back to the same one.
        VKL_Free(UIFW_GetAllocator(), kb.Syllables);
        VKL_Free(UIFW_GetAllocator(), kb.CandidateText);
        // Cleared so that nothing later, such as the destruction of the object below, reaches
        // memory that was just freed. The loaded flag has to agree with the missing buffers.
        kb.Syllables = nullptr;
        kb.CandidateText = nullptr;
        kb.DictionaryLoaded = 0;
        // Built anew by the next test: the recogniser's library is looked up when it is built.
        UILib_DestroySingletons();
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    // A link is enough, because the files are only read and the model is large.
    void UseBuilt(const char* name) { std::filesystem::create_symlink(kBuiltInput + name, input_ + name); }
    // A model file of `size` bytes without blocks on the disk.
    void SparseModel(long size) {
        std::ofstream(input_ + "HZ.dat").close();
        // Growing an empty file leaves a hole that reads as zeros, so the size is right or wrong
        // as wanted while the content is never a valid model.
        std::filesystem::resize_file(input_ + "HZ.dat", static_cast<uintmax_t>(size));
    }
    // Runs the three steps in the order they need: the load reads the opened file, and the
    // initialisation uses the loaded model. It does not check the outcome, since some tests expect
    // a failure; callers look at RecognizerReady.
    static UILib_KeyBoard& Ready() {
        UILib_KeyBoard& kb = UILib_KeyBoard::Instance();
        kb.OpenRecognizerFile();
        kb.LoadRecognizerData();
        kb.InitRecognizer(0x3F00);
        return kb;
    }
    std::string root_, input_;
};

// One stroke as its corner points, x before y; a segment is the line between two neighbours.
typedef std::vector<std::pair<int, int>> Polyline;

// Draws the strokes as a finger would: a point every few pixels along each line.
void Draw(UILib_KeyBoard& kb, const std::vector<Polyline>& strokes) {
    for (const Polyline& s : strokes) {
        // Each segment adds its start but not its end, so a corner shared by two segments is
        // entered once. The last point of the stroke follows after the loop.
        for (size_t i = 0; i + 1 < s.size(); ++i) {
            const double dx = s[i + 1].first - s[i].first, dy = s[i + 1].second - s[i].second;
            const int steps = std::max(1, static_cast<int>(std::hypot(dx, dy) / 8));
            for (int k = 0; k < steps; ++k)
                kb.AddStrokePoint(static_cast<int>(s[i].first + dx * k / steps), static_cast<int>(s[i].second + dy * k / steps));
        }
        kb.AddStrokePoint(s.back().first, s.back().second);
        // Without the end mark the next stroke would be joined to this one. The stroke list passed
        // in must not contain an empty stroke, as its last point is read just above.
        kb.EndStroke();
    }
}

TEST_F(KeyBoardTest, WrittenCharactersComeBackAmongTheFirstFive) {
    UseBuilt("HZ.dat");
    UILib_KeyBoard& kb = Ready();
    ASSERT_TRUE(kb.RecognizerReady);
    struct { const char* gbk; std::vector<Polyline> strokes; } cases[] = {
        {"\xCA\xAE", {{{30, 100}, {170, 100}}, {{100, 30}, {100, 170}}}},                             // 十
        {"\xBF\xDA", {{{50, 50}, {50, 150}}, {{50, 50}, {150, 50}, {150, 150}}, {{50, 150}, {150, 150}}}},   // 口
        {"\xC8\xFD", {{{50, 40}, {150, 40}}, {{60, 100}, {140, 100}}, {{30, 160}, {170, 160}}}},         // 三
        {"\xB4\xF3", {{{30, 70}, {170, 70}}, {{100, 20}, {100, 70}, {85, 120}, {40, 170}}, {{92, 100}, {170, 170}}}},   // 大
        {"\xD6\xD0", {{{50, 60}, {50, 130}}, {{50, 60}, {150, 60}, {150, 130}}, {{50, 130}, {150, 130}},
                      {{100, 20}, {100, 180}}}},                                                      // 中
    };
    // All characters go through the same object, so strokes left over from one would spoil the
    // next.
    for (const auto& c : cases) {
        Draw(kb, c.strokes);
        UIString candidates;
        kb.Recognize(candidates);
        // Five candidates of two bytes each; the check protects the ten-byte copy below.
        ASSERT_GE(candidates.length(), 10u);
        EXPECT_EQ(kb.StrokeCount, 0);
        const std::string firstFive(candidates.c_str(), 10);
        bool found = false;
        // Looks at even offsets alone, so the second byte of one character and the first of its
        // neighbour cannot pass for a match.
        for (size_t i = 0; i < 10; i += 2) found |= firstFive.compare(i, 2, c.gbk) == 0;
        EXPECT_TRUE(found) << "candidates " << candidates.c_str();
        // Twenty candidates of two bytes each, never a split character.
        EXPECT_LE(candidates.length(), 50u);
        EXPECT_EQ(candidates.length() % 2, 0u);
    }
}

// Characters common in place names, each written in its standard stroke order at the
// pad's size: each must come back on the first candidate page (ten buttons), most of
// them first.
TEST_F(KeyBoardTest, PlaceNameCharactersComeBackOnTheFirstCandidatePage) {
    UseBuilt("HZ.dat");
    UILib_KeyBoard& kb = Ready();
    ASSERT_TRUE(kb.RecognizerReady);
    // The recogniser answers in GBK, which is what gets compared; the second text is there for
    // readable failure messages.
    struct { const char* gbk; const char* shown; std::vector<Polyline> strokes; } cases[] = {
        {"\xC9\xCF", "上", {{{100, 30}, {100, 160}}, {{100, 95}, {150, 95}}, {{30, 165}, {170, 165}}}},
        {"\xC8\xCB", "人", {{{100, 20}, {95, 90}, {30, 180}}, {{100, 85}, {175, 180}}}},
        {"\xCE\xE5", "五", {{{40, 40}, {160, 40}}, {{95, 40}, {75, 160}}, {{60, 95}, {145, 95}, {140, 160}}, {{30, 160}, {170, 160}}}},
        {"\xC3\xC5", "门", {{{50, 30}, {65, 50}}, {{45, 70}, {45, 180}}, {{75, 50}, {160, 50}, {160, 180}, {145, 170}}}},
        {"\xB9\xA4", "工", {{{40, 40}, {160, 40}}, {{100, 40}, {100, 160}}, {{30, 160}, {170, 160}}}},
        {"\xC8\xD5", "日", {{{60, 30}, {60, 170}}, {{60, 30}, {140, 30}, {140, 170}}, {{60, 100}, {140, 100}},
                             {{60, 170}, {140, 170}}}},
        {"\xC4\xBE", "木", {{{30, 70}, {170, 70}}, {{100, 20}, {100, 180}}, {{100, 70}, {30, 150}}, {{100, 70}, {170, 150}}}},
        {"\xCD\xF5", "王", {{{50, 40}, {150, 40}}, {{60, 100}, {140, 100}}, {{100, 40}, {100, 160}}, {{30, 160}, {170, 160}}}},
        {"\xD0\xA1", "小", {{{100, 20}, {100, 170}, {85, 160}}, {{60, 70}, {35, 130}}, {{140, 70}, {165, 130}}}},
        {"\xB6\xAB", "东", {{{40, 50}, {160, 50}}, {{90, 20}, {60, 100}, {150, 100}}, {{100, 100}, {100, 180}, {85, 170}},
                             {{70, 130}, {45, 160}}, {{130, 130}, {160, 160}}}},
        {"\xCE\xF7", "西", {{{30, 30}, {170, 30}}, {{45, 70}, {45, 170}}, {{45, 70}, {155, 70}, {155, 170}},
                             {{80, 30}, {80, 100}, {65, 120}}, {{120, 30}, {120, 110}, {150, 110}}, {{45, 165}, {155, 165}}}},
        {"\xB4\xA8", "川", {{{50, 30}, {50, 110}, {30, 170}}, {{100, 40}, {100, 150}}, {{150, 20}, {150, 180}}}},
        {"\xBE\xAE", "井", {{{40, 60}, {160, 60}}, {{30, 120}, {170, 120}}, {{80, 20}, {80, 110}, {50, 180}}, {{130, 20}, {130, 180}}}},
        {"\xCA\xD0", "市", {{{100, 15}, {110, 35}}, {{30, 50}, {170, 50}}, {{55, 80}, {55, 160}},
                             {{55, 80}, {145, 80}, {145, 150}, {130, 140}}, {{100, 50}, {100, 190}}}},
        {"\xB9\xE3", "广", {{{100, 15}, {110, 35}}, {{50, 50}, {170, 50}}, {{50, 50}, {50, 120}, {25, 180}}}},
        {"\xCD\xC1", "土", {{{50, 80}, {150, 80}}, {{100, 30}, {100, 165}}, {{30, 165}, {170, 165}}}},
        {"\xBD\xAD", "江", {{{30, 40}, {45, 55}}, {{30, 90}, {45, 105}}, {{25, 170}, {50, 130}}, {{80, 45}, {160, 45}},
                             {{120, 45}, {120, 160}}, {{70, 160}, {170, 160}}}},
        {"\xC2\xED", "马", {{{40, 40}, {140, 40}, {140, 100}}, {{80, 40}, {60, 110}, {170, 110}, {160, 170}, {140, 165}}, {{30, 150}, {130, 150}}}},
        {"\xBF\xAA", "开", {{{40, 40}, {160, 40}}, {{30, 100}, {170, 100}}, {{80, 40}, {80, 110}, {45, 180}}, {{125, 40}, {125, 180}}}},
        {"\xB7\xBD", "方", {{{100, 15}, {110, 40}}, {{30, 60}, {170, 60}}, {{80, 60}, {75, 130}, {40, 180}}, {{80, 100}, {145, 100}, {140, 170}, {120, 165}}}},
    };
    int first = 0, total = 0;
    for (const auto& c : cases) {
        Draw(kb, c.strokes);
        UIString candidates;
        kb.Recognize(candidates);
        // Ten buttons of two bytes make 20 bytes; a shorter list is taken as it is.
        const std::string page(candidates.c_str(), std::min<size_t>(candidates.length(), 20));
        // Stays -1 when the character is not on the page. The search ends at the first hit, and
        // half the byte offset is the button's position.
        int rank = -1;
        for (size_t i = 0; i + 1 < page.size() && rank < 0; i += 2)
            if (page.compare(i, 2, c.gbk) == 0) rank = static_cast<int>(i / 2);
        // A miss does not end the test, so the rate printed below covers all characters.
        EXPECT_GE(rank, 0) << c.shown << ": not on the first page";
        ++total;
        first += rank == 0;
    }
    std::printf("handwriting: %d of %d written characters came back first (%.0f%%)\n", first, total, 100.0 * first / total);
    // More than half must come first: with these 20 characters that means at least 11.
    EXPECT_GT(first * 2, total);
}

// The recogniser may fill its whole result: the text keeps 50 bytes, whole characters only.
TEST_F(KeyBoardTest, LongCandidateListIsCutBetweenCharacters) {
    UseBuilt("HZ.dat");
    UILib_KeyBoard& kb = Ready();
    ASSERT_TRUE(kb.RecognizerReady);
    auto setParam = reinterpret_cast<HZSetParamProc>(
        HZRecog_GetProc(HZRecog_LoadLibrary("TT_HZRecog.dll"), "HZSetParam"));
    ASSERT_NE(setParam, nullptr);
    // Changed after Ready has set up the recogniser and before the strokes are recognised.
    setParam(0, 49);
    Draw(kb, {{{30, 100}, {170, 100}}, {{100, 30}, {100, 170}}});
    UIString candidates;
    kb.Recognize(candidates);
    EXPECT_EQ(candidates.length(), 50u);
    // Steps through the text as a screen would. Fifty bytes in exactly 25 steps mean that no
    // character was cut in half at the limit.
    size_t at = 0;
    int characters = 0;
    while (!UILib_KeyBoard::NextChar(candidates.c_str(), &at).empty()) ++characters;
    EXPECT_EQ(characters, 25);
}

TEST_F(KeyBoardTest, ModelOfAnyOtherSizeIsNotLoaded) {
    // One byte short and one byte long are both refused, so the load compares for equality and not
    // for a minimum.
    for (long size : {static_cast<long>(UILib_KeyBoard::MODEL_SIZE) - 1, static_cast<long>(UILib_KeyBoard::MODEL_SIZE) + 1}) {
        SparseModel(size);
        UILib_KeyBoard& kb = UILib_KeyBoard::Instance();
        // Taken before the load, to show that a wrong size is reported through the assert hook as
        // well as refused.
        const uint32_t hooks = VKL_Fenrik_AssertHookCount();
        kb.OpenRecognizerFile();
        // Opening does not look at the size; the refusal comes with the load.
        ASSERT_TRUE(kb.ModelOpen);
        kb.LoadRecognizerData();
        EXPECT_FALSE(kb.ModelLoaded) << size;
        EXPECT_GT(VKL_Fenrik_AssertHookCount(), hooks);
        // Initialising without a loaded model has to leave the recogniser unready.
        kb.InitRecognizer(0x3F00);
        EXPECT_FALSE(kb.RecognizerReady);
        // Starts with a text, to show that a failed recognition clears the result and does not
        // leave old candidates standing.
        UIString out = "x";
        kb.Recognize(out);
        EXPECT_EQ(out, "");
        // Lets go of this file, so the next round opens the one of the other size.
        kb.UnloadRecognizer();
    }
    // The right size with a content the recogniser does not know: loaded, never initialised.
    SparseModel(UILib_KeyBoard::MODEL_SIZE);
    UILib_KeyBoard& kb = UILib_KeyBoard::Instance();
    kb.OpenRecognizerFile();
    kb.LoadRecognizerData();
    EXPECT_TRUE(kb.ModelLoaded);
    // The load accepts the zeros because their number is right; the content is judged here.
    kb.InitRecognizer(0x3F00);
    EXPECT_FALSE(kb.RecognizerReady);
}

TEST_F(KeyBoardTest, AbsentRecognizerGivesEmptyCandidates) {
    // Has to come before the keyboard is first asked for, because the library is looked up while
    // the object is being built.
    HZRecog_Test_SetAbsent(1);
    UseBuilt("HZ.dat");
    UILib_KeyBoard& kb = Ready();   // built without the library
    EXPECT_TRUE(kb.ModelLoaded);
    EXPECT_FALSE(kb.RecognizerReady);
    // Points are dropped while no recogniser is ready, so the buffer does not fill with strokes
    // that nothing will consume.
    kb.AddStrokePoint(1, 1);
    EXPECT_EQ(kb.StrokeCount, 0);
    UIString out = "x";
    kb.Recognize(out);
    EXPECT_EQ(out, "");
}

TEST_F(KeyBoardTest, StrokeBufferLimitsAndTheCharacterStillEnds) {
    UseBuilt("HZ.dat");
    UILib_KeyBoard& kb = Ready();
    ASSERT_TRUE(kb.RecognizerReady);
    // A point takes two entries, so 1200 points would need 2400. Adding stops at 1996, that is
    // after 998 points.
    for (int i = 0; i < 1200; ++i) kb.AddStrokePoint(20 + i % 150, 100);   // one long stroke
    EXPECT_EQ(kb.StrokeCount, 1996);
    // An end mark takes two entries as well. The four kept free by the point limit are room to end
    // the stroke and then the character, even when the writer has filled the buffer.
    kb.EndStroke();
    EXPECT_EQ(kb.StrokeCount, 1998);
    kb.EndStroke();
    EXPECT_EQ(kb.StrokeCount, 2000);
    kb.EndStroke();   // full: refused
    EXPECT_EQ(kb.StrokeCount, 2000);
    UIString out;
    kb.Recognize(out);   // capped at 1,998 entries and ended there
    EXPECT_EQ(kb.StrokeCount, 0);
    // The first entry is cleared too, so the old strokes do not show through at the start of the
    // buffer.
    EXPECT_EQ(kb.Strokes[0], 0);
}

TEST_F(KeyBoardTest, InitExitCyclesKeepTheMemory) {
    UseBuilt("HZ.dat");
    VKL_Set_Toplevel_Allocator_Quota(1, 9);   // the transient quota the shell sets
    UILib_KeyBoard& kb = Ready();
    ASSERT_TRUE(kb.RecognizerReady);
    // The level with the model loaded, against which each cycle is compared.
    const size_t inUse = VKL_Allocator_BytesInUse("MODULE_ID_UI2");
    EXPECT_GE(inUse, static_cast<size_t>(UILib_KeyBoard::MODEL_SIZE));
    for (int cycle = 0; cycle < 5; ++cycle) {
        // Leaving the recogniser gives back the model's memory but keeps the file usable: the loop
        // loads again without opening it.
        kb.ExitRecognizer();
        EXPECT_FALSE(kb.RecognizerReady);
        EXPECT_FALSE(kb.ModelLoaded);
        EXPECT_LT(VKL_Allocator_BytesInUse("MODULE_ID_UI2"), static_cast<size_t>(UILib_KeyBoard::MODEL_SIZE));
        kb.LoadRecognizerData();
        kb.InitRecognizer(0x3F00);
        ASSERT_TRUE(kb.RecognizerReady) << cycle;
        // Equality, not a limit: even a small block left behind by one cycle would show.
        EXPECT_EQ(VKL_Allocator_BytesInUse("MODULE_ID_UI2"), inUse);
    }
    kb.InitRecognizer(0x3F00);   // same range: nothing to do
    EXPECT_TRUE(kb.RecognizerReady);
}

TEST_F(KeyBoardTest, InputModeReadsPinyinForInitialsWhileEditing) {
    UILib_KeyBoard& kb = UILib_KeyBoard::Instance();
    kb.SetInputMode(3);
    // The mode is kept in the shared status block and not in the keyboard, so other users of the
    // status see it.
    EXPECT_EQ(UILib_Status::Instance().Block.InputMode, 3);
    EXPECT_EQ(kb.GetInputMode(), 3);
    UILib_Status::Instance().EditMode = 1;
    // While editing, a stored 3 reads as 1; the 2 set below reads as itself.
    EXPECT_EQ(kb.GetInputMode(), 1);
    kb.SetInputMode(2);
    EXPECT_EQ(kb.GetInputMode(), 2);
    UILib_Status::Instance().EditMode = 0;
}

TEST_F(KeyBoardTest, PinyinLettersAndCandidatesFromTheDictionary) {
    UseBuilt("Dictionary.Dat");
    UILib_KeyBoard& kb = UILib_KeyBoard::Instance();
    // Without a dictionary a fixed list is offered: the alphabet without i, u and v, which is 23
    // letters.
    EXPECT_EQ(kb.GetNextLetters("", nullptr), "abcdefghjklmnopqrstwxyz");
    kb.LoadPinyinIndex();
    ASSERT_TRUE(kb.DictionaryLoaded);
    // The entry behind the last letter holds the total of 405 syllables. The syllables of a letter
    // thus run from its own entry up to the next one, z included.
    EXPECT_EQ(kb.LetterStart[26], 405);
    // An empty range is expressed by two equal starts.
    EXPECT_EQ(kb.LetterStart['i' - 'a'], kb.LetterStart['j' - 'a']);   // no syllable starts with i
    EXPECT_EQ(kb.GetNextLetters("", nullptr).length(), 23u);

    UIStringList syllables;
    const UIString s = kb.GetNextLetters("s", &syllables);
    ASSERT_FALSE(syllables.empty());
    EXPECT_EQ(syllables.front(), "sa");
    EXPECT_EQ(syllables.back(), "suo");
    // One letter is returned for each matching syllable, repeats included, so several syllables in
    // sh give several h. A caller that lights up keys has to accept duplicates.
    EXPECT_EQ(s.length(), syllables.size());   // every s syllable is longer than "s"
    EXPECT_NE(s.find("h"), UIString::npos);

    syllables.clear();
    const UIString sh = kb.GetNextLetters("sh", &syllables);
    EXPECT_EQ(syllables.front(), "sha");
    EXPECT_EQ(syllables.back(), "shuo");
    for (const UIString& syl : syllables) EXPECT_EQ(syl.find("sh"), 0u);
    // No syllable goes on with b after sh, so that letter must not be offered.
    EXPECT_EQ(sh.find("b"), UIString::npos);
    EXPECT_NE(sh.find("a"), UIString::npos);
    EXPECT_NE(sh.find("u"), UIString::npos);

    syllables.clear();
    // A complete syllable has no next letter and adds none to the text, but it is still listed as
    // a match.
    EXPECT_EQ(kb.GetNextLetters("shang", &syllables), "");
    ASSERT_EQ(syllables.size(), 1u);
    EXPECT_EQ(kb.GetNextLetters("zh", nullptr).length(), 20u);   // zha .. zhuo
    // A prefix that no syllable has gives an empty text, not the full list of letters.
    EXPECT_EQ(kb.GetNextLetters("qx", nullptr), "");

    // The common character on the first page (上 for "shang"); "zh" runs through every zh
    // syllable, and "s" holds every run of "sh".
    const UIString shang = kb.GetPinyinCandidates("shang");
    // Six characters of two bytes make the first page. A character that is not found fails as
    // well, because npos is larger than any offset.
    EXPECT_LT(shang.find("\xC9\xCF"), 12u);   // 上
    const UIString zh = kb.GetPinyinCandidates("zh");
    EXPECT_NE(zh.find("\xD6\xD0"), UIString::npos);   // 中
    const UIString shRun = kb.GetPinyinCandidates("sh");
    const UIString sRun = kb.GetPinyinCandidates("s");
    // Candidates are joined in syllable order, so the whole run of the longer prefix appears
    // unbroken within that of the shorter one.
    EXPECT_NE(sRun.find(shRun.c_str()), UIString::npos);
    EXPECT_GT(sRun.length(), shRun.length());
    EXPECT_NE(shRun.find(shang.c_str()), UIString::npos);
    // An empty prefix would match every syllable; it gives no candidates at all.
    EXPECT_EQ(kb.GetPinyinCandidates(""), "");
}

// The characters of the map's place names come on a syllable's first page of six, read as
// the names read them: 重 of 重庆 under "chong", 长 of 长沙 under "chang".
TEST_F(KeyBoardTest, PlaceNameCharactersComeOnTheFirstCandidatePage) {
    UseBuilt("Dictionary.Dat");
    UILib_KeyBoard& kb = UILib_KeyBoard::Instance();
    kb.LoadPinyinIndex();
    ASSERT_TRUE(kb.DictionaryLoaded);
    // One syllable may appear twice with different characters, as chang does; both then have to
    // fit on the same page.
    const struct {
        const char* syllable;
        const char* gbk;   // the character
    } cases[] = {
        {"lu", "\xC2\xB7"},     {"jie", "\xBD\xD6"},    {"dao", "\xB5\xC0"},    {"qu", "\xC7\xF8"},
        {"shi", "\xCA\xD0"},    {"bei", "\xB1\xB1"},    {"jing", "\xBE\xA9"},   {"shang", "\xC9\xCF"},
        {"hai", "\xBA\xA3"},    {"ren", "\xC8\xCB"},    {"min", "\xC3\xF1"},    {"zhong", "\xD6\xD0"},
        {"shan", "\xC9\xBD"},   {"dong", "\xB6\xAB"},   {"xi", "\xCE\xF7"},     {"nan", "\xC4\xCF"},
        {"guang", "\xB9\xE3"},  {"chang", "\xB3\xA1"},  {"da", "\xB4\xF3"},     {"men", "\xC3\xC5"},
        {"chong", "\xD6\xD8"},  {"chang", "\xB3\xA4"},  {"zhou", "\xD6\xDD"},   {"hu", "\xBA\xFE"},
    };
    for (const auto& c : cases) {
        const UIString page = kb.GetPinyinCandidates(c.syllable).substr(0, 12);
        size_t at = page.find(c.gbk);
        // An odd offset would be a match across two neighbouring characters, so only an even one
        // counts.
        EXPECT_TRUE(at != UIString::npos && at % 2 == 0) << c.syllable << ": " << page.c_str();
    }
    // Only where the name reads it so: 重 is not a place name's "zhong" before 中.
    EXPECT_EQ(kb.GetPinyinCandidates("zhong").substr(0, 2), "\xD6\xD0");
}

TEST_F(KeyBoardTest, BrokenDictionaryLoadsNothing) {
    UILib_KeyBoard& kb = UILib_KeyBoard::Instance();
    kb.LoadPinyinIndex();   // missing
    EXPECT_FALSE(kb.DictionaryLoaded);
    std::ifstream in(kBuiltInput + "Dictionary.Dat", std::ios::binary);
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // 405 records of 16 bytes take 6480 bytes, and the candidates' text has to follow them.
    ASSERT_GT(data.size(), 6480u);
    // Each case damages its own copy of the good file in one place. The offset case sets byte 11
    // of record 100, which throws its offset far past the text; the order case lets the first
    // syllable start with z; the name case fills the first eight bytes of record 1 and leaves no
    // room for a terminator.
    struct { const char* what; std::string file; } cases[] = {
        {"short text", data.substr(0, data.size() - 1)},
        {"records only", data.substr(0, 6480)},
        {"offset past the text", [&] { std::string d = data; d[100 * 16 + 11] = '\x7F'; return d; }()},
        {"out of letter order", [&] { std::string d = data; d[0] = 'z'; return d; }()},
        {"unterminated name", [&] { std::string d = data; memset(&d[16], 'a', 8); return d; }()},
    };
    for (const auto& c : cases) {
        std::ofstream(input_ + "Dictionary.Dat", std::ios::binary | std::ios::trunc) << c.file;
        // The same object loads one bad file after another, so a refused load must leave nothing
        // behind that makes the next one pass.
        kb.LoadPinyinIndex();
        EXPECT_FALSE(kb.DictionaryLoaded) << c.what;
    }
    // A lookup after the refused loads answers with nothing, without reading through missing
    // buffers.
    EXPECT_EQ(kb.GetPinyinCandidates("a"), "");
}

TEST_F(KeyBoardTest, NextCharStepsOverOneAndTwoByteCharacters) {
    // Split before the b, which is a hex digit and would otherwise be read as part of the escape.
    const char text[] = "a\xD6\xD0" "b\xD6";
    size_t at = 0;
    EXPECT_EQ(UILib_KeyBoard::NextChar(text, &at), "a");
    EXPECT_EQ(at, 1u);
    EXPECT_EQ(UILib_KeyBoard::NextChar(text, &at), "\xD6\xD0");
    EXPECT_EQ(at, 3u);
    EXPECT_EQ(UILib_KeyBoard::NextChar(text, &at), "b");
    EXPECT_EQ(UILib_KeyBoard::NextChar(text, &at), "\xD6");   // a lead byte at the end alone
    EXPECT_EQ(at, 5u);
    // At the end the result is empty and the position stays put, which is what ends a loop that
    // calls this until nothing comes back.
    EXPECT_EQ(UILib_KeyBoard::NextChar(text, &at), "");
    EXPECT_EQ(at, 5u);
}

TEST_F(KeyBoardTest, InputTextIsHandedBetweenScreens) {
    UILib_KeyBoard& kb = UILib_KeyBoard::Instance();
    // Two-byte characters around a plain hyphen: the text has to come back byte for byte.
    kb.SetInputText("\xC6\xF0\xB5\xE3-\xD6\xD5\xB5\xE3");
    EXPECT_EQ(kb.GetInputText(), "\xC6\xF0\xB5\xE3-\xD6\xD5\xB5\xE3");
    kb.ClearInputText();
    EXPECT_EQ(kb.GetInputText(), "");
}

}  // namespace
