// Skins switched at run time, and broken skin files refused with the skin in
// use left in place.
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/FormsFixture.h"

using namespace formtest;

namespace {

std::vector<uint8_t> Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
// The stream is a temporary, closed at the end of the statement, so the bytes are in the file
// before ChangeSkin opens it.
void Write(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

}  // namespace

TEST_F(FormsTest, SkinChangesFromSkin1ToSkin2KeepingTheControls) {
    Show(SKIN_FORM_Controls, 301);
    // Kept to compare after the change: the new skin must reach the control object that is already
    // there, not a fresh one in its place.
    UIComponent* before = form(SKIN_FORM_Controls)->FindChild(SKIN_CTRL_Controls_Button);
    ASSERT_TRUE(Near(Pixel(26, 48), kButton1));
    const std::string rss = SkinFile(2, "UI.rss"), fss = SkinFile(2, "UI.fss"), pss = SkinFile(2, "UI.pss");
    ASSERT_EQ(SkinManager::GetInstance().ChangeSkin(rss.c_str(), fss.c_str(), pss.c_str()), 0);
    fm().Flush();
    EXPECT_TRUE(Near(Pixel(26, 48), kButton2));
    EXPECT_EQ(form(SKIN_FORM_Controls)->FindChild(SKIN_CTRL_Controls_Button), before);
    EXPECT_EQ(fm().GetShownLayer(SKIN_FORM_Controls), 301);
}

// One damaged file a case. A name that matches none of the test's three would leave Skin2 whole,
// and the change expected to fail would go through.
struct Broken {
    const char* which;   // the file of Skin2 that is replaced
    size_t keep;         // bytes kept (0: the file is missing)
    const char* line;
};

class BrokenSkin : public FormsTest, public ::testing::WithParamInterface<Broken> {};

TEST_P(BrokenSkin, LeavesTheRunningSkinInPlace) {
    Show(SKIN_FORM_Controls, 301);
    std::string files[3] = {SkinFile(2, "UI.rss"), SkinFile(2, "UI.fss"), SkinFile(2, "UI.pss")};
    const char* names[3] = {"UI.rss", "UI.fss", "UI.pss"};
    for (int i = 0; i < 3; ++i) {
        if (std::string(names[i]) != GetParam().which) continue;
        const std::string copy = Path(names[i]);
        if (GetParam().keep) {
            auto bytes = Read(files[i]);
            // The smaller size is taken because resize would fill a file shorter than keep with
            // zeros up to that length instead of cutting it.
            bytes.resize(std::min(bytes.size(), GetParam().keep));
            Write(copy, bytes);
        }
        // Done for keep 0 as well: nothing was written at the copy's path, and that makes the
        // missing file.
        files[i] = copy;
    }
    EXPECT_EQ(SkinManager::GetInstance().ChangeSkin(files[0].c_str(), files[1].c_str(), files[2].c_str()), -1);
    // The -1 is the same in each case; the line tells the three cut files apart, while the two
    // missing ones share theirs.
    EXPECT_TRUE(SawLine(GetParam().line)) << GetParam().line;
    // Without a fresh draw the pixels left by Show would pass the two checks even if the refused
    // change had damaged the running skin.
    fm().RedrawAll();
    EXPECT_TRUE(Near(Pixel(26, 48), kButton1));
    EXPECT_TRUE(Near(Pixel(68, 208), kAccent1));
    // The skin in use still works for a later change.
    const std::string rss = SkinFile(2, "UI.rss"), fss = SkinFile(2, "UI.fss"), pss = SkinFile(2, "UI.pss");
    EXPECT_EQ(SkinManager::GetInstance().ChangeSkin(rss.c_str(), fss.c_str(), pss.c_str()), 0);
    fm().Flush();
    EXPECT_TRUE(Near(Pixel(26, 48), kButton2));
}

INSTANTIATE_TEST_SUITE_P(Files, BrokenSkin,
                         ::testing::Values(Broken{"UI.rss", 100, "Invalid resource skin."},
                                           Broken{"UI.fss", 200, "Invalid form skin."},
                                           Broken{"UI.pss", 1000, "Invalid pattern skin."},
                                           Broken{"UI.pss", 0, "CHECK VALID FAILED"},
                                           Broken{"UI.fss", 0, "CHECK VALID FAILED"}),
                         [](const ::testing::TestParamInfo<Broken>& info) {
                             // A test name may hold only letters, digits and underscores and must
                             // be unique. UI.pss comes twice, so keep goes into the name:
                             // UI_pss_cut_to_1000 and UI_pss_missing.
                             std::string name = info.param.which;
                             name[name.find('.')] = '_';
                             const size_t keep = info.param.keep;
                             return name + (keep ? "_cut_to_" + std::to_string(keep) : std::string("_missing"));
                         });

TEST_F(FormsTest, FormFileCheckRefusesWhatLiesOutside) {
    const auto good = Read(SkinFile(1, "UI.fss"));
    std::string error;
    ASSERT_TRUE(FormManager::CheckImage(good.data(), static_cast<uint32_t>(good.size()), &error)) << error;
    struct Case {
        size_t at;
        uint32_t value;
        const char* says;
    } cases[] = {
        {16, 0, "form count"},
        {16, 100000, "form count"},
        {24, 0xFFFFFF00u, "directory"},
        {36 + 8, 0x7FFFFFF0u, "record outside"},         // offset of form 0
        {36 + 4, 0xFFFFFFF0u, "record outside"},         // size of form 0
    };
    for (const Case& c : cases) {
        auto bad = good;
        // Each case overwrites one 32-bit word. The huge size is there for wrap-around: with an
        // offset of 100, 100 + 0xFFFFFFF0 is 84 in 32 bits, which a plain sum would take as inside
        // the file.
        memcpy(&bad[c.at], &c.value, 4);
        // Some cases expect the same text, so a message left from the one before could pass for
        // this one's.
        error.clear();
        EXPECT_FALSE(FormManager::CheckImage(bad.data(), static_cast<uint32_t>(bad.size()), &error)) << c.at;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
    // 20 bytes hold the count at 16 but end before the directory word at 24; the loop below, in
    // steps of 97, misses this length.
    EXPECT_FALSE(FormManager::CheckImage(good.data(), 20, &error));
    // Every truncation is refused, never read past.
    for (size_t n = 0; n < good.size(); n += 97)
        EXPECT_FALSE(FormManager::CheckImage(good.data(), static_cast<uint32_t>(n), &error)) << n;
}

TEST_F(FormsTest, SaveWritesTheFormFileBack) {
    const auto good = Read(SkinFile(1, "UI.fss"));
    // Called with no buffer, Save gives the size needed; the second call fills the buffer and must
    // report the same size.
    std::vector<uint8_t> out(fm().Save(nullptr));
    ASSERT_EQ(fm().Save(out.data()), out.size());
    std::string error;
    EXPECT_TRUE(FormManager::CheckImage(out.data(), static_cast<uint32_t>(out.size()), &error)) << error;
    // The one control outside the drawing order (order 0xFFFF) is no child of
    // its form and is not written: 24 bytes of head and 12 of attributes.
    EXPECT_EQ(out.size(), good.size() - 36);
}
