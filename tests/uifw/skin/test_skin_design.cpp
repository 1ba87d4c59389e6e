// The authored skin against its manifest and the design rules, and the
// compiler's checks of both on small skins.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Form/Resources/SkinRecords.h"
#include "tools/skinc/DesignCheck.h"
#include "tools/skinc/Icons.h"
#include "tools/skinc/Manifest.h"
#include "tools/skinc/SkinCompiler.h"

namespace {

const std::string kSkins = std::string(NAVI_SOURCE_DIR) + "/data/skins";

// One message per line; an empty list gives an empty string, so searching it for any expected text
// fails.
std::string Join(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += l + "\n";
    return s;
}

// Looks a control up by form number and full id, giving nullptr when either is absent. The pointer
// leads into the skin's own list, so it is good only while that skin lives and its controls are
// not changed.
const skinc::ControlInfo* Find(const skinc::CompiledSkin& skin, uint32_t form, uint32_t id) {
    auto f = skin.design.forms.find(form);
    if (f == skin.design.forms.end()) return nullptr;
    // Taken by reference because its address is returned.
    for (const auto& c : f->second.controls)
        if (c.id == id) return &c;
    return nullptr;
}

// Both styles compiled once for the tests below.
class AuthoredSkin : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, since compiling both skins for each test would
    // repeat the same work. It only notes failures; SetUp turns them into a stop for each test.
    static void SetUpTestSuite() {
        std::string error;
        manifestRead_ = skinc::ReadManifest(kSkins + "/manifest.txt", &manifest_, &error);
        EXPECT_TRUE(manifestRead_) << error;
        for (int s = 0; s < 2; ++s) {
            // Index 0 is folder Skin1 and index 1 is Skin2; messages add one in the same way.
            compiled_[s] = skinc::CompileSkin(kSkins + "/Res800x480/Skin" + std::to_string(s + 1), 2457600, &skins_[s], &error);
            EXPECT_TRUE(compiled_[s]) << error;
        }
    }
    // Without this stop the tests would go on to read an empty manifest or a half-built skin.
    void SetUp() override {
        ASSERT_TRUE(manifestRead_);
        ASSERT_TRUE(compiled_[0] && compiled_[1]);
    }
    static skinc::Manifest manifest_;
    static skinc::CompiledSkin skins_[2];
    static bool manifestRead_, compiled_[2];
};
skinc::Manifest AuthoredSkin::manifest_;
skinc::CompiledSkin AuthoredSkin::skins_[2];
// False until a read or compile succeeds, so SetUp also stops the tests if the suite's set-up
// never got that far.
bool AuthoredSkin::manifestRead_ = false, AuthoredSkin::compiled_[2] = {false, false};

TEST_F(AuthoredSkin, BothStylesHoldTheManifestAndKeepTheDesignRules) {
    std::string error;
    EXPECT_TRUE(skinc::CompareSkins(skins_[0], skins_[1], &error)) << error;
    for (int s = 0; s < 2; ++s) {
        std::vector<std::string> errors;
        // Both checks add to one list, so a failing style prints all its broken rules in one run.
        skinc::CheckManifest(skins_[s], manifest_, &errors);
        skinc::CheckDesign(skins_[s], manifest_, &errors);
        EXPECT_TRUE(errors.empty()) << "Skin" << s + 1 << ":\n" << Join(errors);
    }
    // The navigation screens' forms and the framework's are all due now.
    for (uint32_t form : {1u, 2u, 4u, 5u, 6u, 7u, 8u, 9u, 15u, 16u, 17u, 18u, 19u, 20u, 21u, 23u, 24u, 25u, 26u,
                          27u, 28u, 29u, 30u, 46u, 47u, 48u, 49u, 51u, 52u, 53u, 54u, 75u, 76u, 77u, 90u, 92u,
                          93u, 94u, 95u, 96u, 97u, 98u, 99u, 100u, 101u, 113u, 121u, 123u}) {
        // Asked first because at() throws for a form that is not listed.
        ASSERT_TRUE(manifest_.forms.count(form)) << form;
        EXPECT_TRUE(manifest_.forms.at(form).now) << form;
    }
}

// The hit-test rules: map areas take touches and lie under everything else
// of their form; nothing over the map that is mere decoration takes them.
TEST_F(AuthoredSkin, MapAreasAreLowestAndTakeTouches) {
    for (uint32_t id : {0x06000027u, 0x0F00000Eu, 0x1A000008u, 0x19000008u}) {
        // The top byte of a control id is its form number: 0x0F00000E belongs to form 15. The form
        // is held by reference, so that the address comparison below meets the same objects Find
        // points to.
        const auto& form = skins_[0].design.forms.at(id >> 24);
        const skinc::ControlInfo* area = Find(skins_[0], id >> 24, id);
        ASSERT_NE(area, nullptr) << std::hex << id;
        // State 2 takes touches; state 1, expected of the decorations further down, lets them
        // pass.
        EXPECT_EQ(area->state, 2u);
        for (const auto& c : form.controls) {
            // The area is not compared with itself, and controls of order 0xFFFF stand outside the
            // ordering. The rest must have a strictly higher order: an equal one fails too.
            if (&c == area || c.order == 0xFFFF) continue;
            EXPECT_GT(c.order, area->order) << c.name;
        }
        // Entries 2 and 3 of a rect are width and height, so the area has the size of the whole
        // surface.
        EXPECT_EQ(area->rect[2], 800);
        EXPECT_EQ(area->rect[3], 480);
    }
    for (uint32_t id : {0x06000017u, 0x06000021u, 0x06000022u, 0x06000023u, 0x0600000Eu})
        EXPECT_EQ(Find(skins_[0], 6, id)->state, 1u) << std::hex << id;
}

// Channels 0 and 1 each have a form: opening one never takes the other's
// text, and they lie at different layers.
TEST_F(AuthoredSkin, LastingNoticeHasAFormOfItsOwn) {
    // 0x12 is 18 and 0x7C is 124, the form numbers passed beside the ids.
    const skinc::ControlInfo* ch0 = Find(skins_[0], 18, 0x12660000);
    const skinc::ControlInfo* ch1 = Find(skins_[0], 124, 0x7C660000);
    ASSERT_NE(ch0, nullptr);
    ASSERT_NE(ch1, nullptr);
    EXPECT_EQ(std::string(skinc::ControlTypeName(ch0->type)), "Label");
    EXPECT_EQ(std::string(skinc::ControlTypeName(ch1->type)), "Label");
    EXPECT_NE(manifest_.forms.at(18).layers, manifest_.forms.at(124).layers);
}

// Forms that can be open together never share a layer (a form shown at a
// taken layer replaces the one there without hiding it).
TEST_F(AuthoredSkin, FormsShownTogetherHaveLayersApart) {
    const struct {
        uint32_t a, b;
        const char* when;
    } pairs[] = {
        {52, 46, "watermark and diagnostics hot spots"},
        {113, 123, "help bubble over the trip statistics"},
        {113, 47, "help bubble over the volume panel"},
        {113, 94, "help bubble over the start menu"},
        {7, 76, "function panel opened while the layout panel is open"},
        {7, 77, "function panel and the second layout panel"},
        {18, 124, "a notice while the lasting notice is up"},
        {16, 7, "zoom panel with the function panel"},
        {90, 47, "camera warning while the volume panel is open"},
        {19, 124, "a question over the lasting notice"},
    };
    for (const auto& p : pairs) {
        const auto& la = manifest_.forms.at(p.a).layers;
        const auto& lb = manifest_.forms.at(p.b).layers;
        // True when the second form has at least one layer the first does not use: {3, 5} against
        // {3} passes by its 5, while {3} against {3, 5} fails. The order within a pair therefore
        // matters, and a second form without layers fails.
        const bool apart = std::any_of(lb.begin(), lb.end(), [&](int l) { return std::find(la.begin(), la.end(), l) == la.end(); });
        EXPECT_TRUE(apart) << p.when;
    }
}

// Form files have no container: the labels the Parts place "inside" a
// container are children of their form, found by id.
TEST_F(AuthoredSkin, NoContainersLabelsAreChildrenOfTheirForm) {
    // Asks for an id that must not exist; a control added under it would break the rule above.
    EXPECT_EQ(Find(skins_[0], 18, 0x12400000), nullptr);
    // Wrapping the name in a string makes this a comparison of text, not of addresses.
    EXPECT_EQ(std::string(skinc::ControlTypeName(Find(skins_[0], 6, 0x06000026)->type)), "BirdViewPanel");
    EXPECT_EQ(std::string(skinc::ControlTypeName(Find(skins_[0], 6, 0x06000000)->type)), "Button");
}

// The pictures the screens name by number exist, icons drawn from the font.
TEST_F(AuthoredSkin, NumberedPicturesAndListsExist) {
    for (const skinc::CompiledSkin& skin : skins_) {
        RssHeader header;
        // The header is copied out only once the file is known to hold it.
        ASSERT_GE(skin.rss.size(), sizeof(header));
        std::memcpy(&header, skin.rss.data(), sizeof(header));
        const RssTableEntry& t = header.tables[RSS_TABLE_BITMAPS];
        // A number past the table gives a zeroed record instead of a read beyond it, so a missing
        // picture fails the width check below under its own number.
        auto bitmap = [&](uint32_t i) {
            RssBitmap b{};
            if (i < t.count) std::memcpy(&b, skin.rss.data() + t.offset + i * sizeof(RssBitmap), sizeof(b));
            return b;
        };
        // First and last number of each run, both included: {154, 154} is a single picture.
        const uint32_t ranges[][2] = {{154, 154}, {157, 174}, {200, 207}, {211, 313}, {455, 462}, {505, 510},
                                      {515, 518}, {587, 597}, {765, 766}, {899, 900}};
        for (const auto& r : ranges)
            for (uint32_t i = r[0]; i <= r[1]; ++i) {
                // A record may exist and still be empty, so both its width and its byte size are
                // asked for.
                const RssBitmap b = bitmap(i);
                EXPECT_GT(b.width, 0u) << "picture " << i;
                EXPECT_GT(b.byteSize, 0u) << "picture " << i;
            }
        EXPECT_GE(bitmap(299).width, 96u);   // the next manoeuvre, large
    }
    for (uint32_t list : {3u, 8u, 20u, 67u, 72u, 115u, 128u, 129u, 130u, 131u, 140u, 141u, 142u, 144u, 145u, 166u,
                          209u, 210u, 233u, 234u, 235u, 241u, 244u, 262u, 268u, 269u, 275u}) {
        // Ends the test before the next line would index past the lists.
        ASSERT_LT(list, skins_[0].design.lists.size()) << list;
        EXPECT_FALSE(skins_[0].design.lists[list].empty()) << list;
    }
}

// ---- the compiler's checks on small skins --------------------------------

class SmallSkin : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the six X, so this has to be a writable array and
        // not a pointer to a literal.
        char dir[] = "/tmp/skin-design-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        // Set only after the folder exists; Write and Check build their paths from it.
        dir_ = dir;
    }
    void TearDown() override {
        std::error_code ec;
        // The error-code form does not throw on a failed removal, so cleaning up cannot fail a
        // test.
        std::filesystem::remove_all(dir_, ec);
    }
    void Write(const std::string& name, const std::string& text) {
        // The temporary stream is closed at the end of the statement, so the file is complete
        // before the compiler reads it.
        std::ofstream(dir_ + "/" + name) << text;
    }
    // A map form 6 with the given controls, and a manifest naming 0x06000001.
    std::vector<std::string> Check(const std::string& controls, const std::string& manifestLine = "0x06000001 Button",
                                   const std::string& cls = "map") {
        // The theme holds matched pairs for the rules under test: Ok and Grey lie just either side
        // of the contrast limit on white, Tiny is under the 20 px text size, Halo has an outline,
        // and TLShort and TR each keep 100 px of a 200 px button free for the other.
        Write("skin.xml",
              "<skin surface=\"0 0 800 480\"><color name=\"T\" value=\"#000000\"/><color name=\"White\" value=\"#FFFFFF\"/>"
              "<textstyle name=\"Ok\" size=\"20\" color=\"#767676\"/><textstyle name=\"Grey\" size=\"20\" color=\"#777777\"/>"
              "<textstyle name=\"Tiny\" size=\"16\" color=\"#000000\"/><textstyle name=\"Halo\" size=\"20\" color=\"#FFFFFF\" outline=\"#000000\"/>"
              "<align name=\"C\" h=\"center\" v=\"center\"/><align name=\"TL\" h=\"left\" v=\"top\"/>"
              "<align name=\"TLShort\" h=\"left\" v=\"top\" right=\"100\"/><align name=\"TR\" h=\"right\" v=\"top\" left=\"100\"/>"
              "<pattern name=\"Card\" color=\"White\"/>"
              "<valuelist name=\"Bg\" values=\"img:Card*7\"/><valuelist name=\"Txt\" values=\"ts:Ok*7\"/>"
              "<valuelist name=\"GreyTxt\" values=\"ts:Grey*7\"/>"
              "<form name=\"F\" index=\"6\" rect=\"0 0 800 480\">" + controls + "</form></skin>");
        // The class decides which limits apply to the form, as in map, screen or keys; "now" makes
        // it due at once.
        Write("manifest.txt", "form 6 301 " + cls + " now F\n  " + manifestLine + "\n");
        std::vector<std::string> errors;
        skinc::CompiledSkin skin;
        std::string error;
        // A failed compile or read comes back as a single prefixed message. An accepted case then
        // fails and shows the reason, and a refused case fails because its expected text is not in
        // it.
        if (!skinc::CompileSkin(dir_, 2457600, &skin, &error)) return {"compile: " + error};
        skinc::Manifest m;
        if (!skinc::ReadManifest(dir_ + "/manifest.txt", &m, &error)) return {"manifest: " + error};
        skinc::CheckManifest(skin, m, &errors);
        skinc::CheckDesign(skin, m, &errors);
        return errors;
    }
    std::string dir_;
};

TEST_F(SmallSkin, RefusesWhatTheManifestAndTheRulesForbid) {
    // At 64 x 64 this button is exactly the smallest target a map screen allows.
    const std::string ok = "<control name=\"A\" id=\"0x06000001\" type=\"Button\" rect=\"0 0 64 64\" backgrounds=\"Bg\" textstyles=\"Txt\" textalign=\"C\"/>";
    // Most limits are tried close to the edge: 63 px is refused on a map where 64 passes, 59 on a
    // list screen where 60 passes, and keys may be 56. The label and panel cases come in pairs
    // that differ in one point, such as a card drawn before the label or the class of the form, so
    // a change in the result points to one rule.
    const struct {
        const char* what;
        std::string controls, manifestLine, cls;
        const char* expected;   // nullptr: accepted
    } cases[] = {
        {"a sound skin", ok, "0x06000001 Button", "map", nullptr},
        {"a control of the manifest missing", ok, "0x06000002 Button", "map", "lacks control 0x06000002"},
        {"another type", ok, "0x06000001 Label", "map", "is a Button, not a Label"},
        {"a 63 px target on a map screen", "<control name=\"A\" id=\"0x06000001\" type=\"Button\" rect=\"0 0 120 63\" backgrounds=\"Bg\"/>",
         "0x06000001 Button", "map", "less than 64 each way"},
        {"60 px on a list screen", "<control name=\"A\" id=\"0x06000001\" type=\"Button\" rect=\"0 0 300 60\" backgrounds=\"Bg\"/>",
         "0x06000001 Button", "screen", nullptr},
        {"59 px on a list screen", "<control name=\"A\" id=\"0x06000001\" type=\"Button\" rect=\"0 0 300 59\" backgrounds=\"Bg\"/>",
         "0x06000001 Button", "screen", "less than 60 each way"},
        {"56 px keys", "<control name=\"A\" id=\"0x06000001\" type=\"Button\" rect=\"0 0 56 56\" backgrounds=\"Bg\"/>",
         "0x06000001 Button", "keys", nullptr},
        {"a target that passes touches on is no target", "<control name=\"A\" id=\"0x06000001\" type=\"Button\" rect=\"0 0 10 10\" state=\"1\"/>",
         "0x06000001 Button", "map", nullptr},
        {"grey text on white below 4.5:1", "<control name=\"A\" id=\"0x06000001\" type=\"Button\" rect=\"0 0 64 64\" backgrounds=\"Bg\" textstyles=\"GreyTxt\" textalign=\"C\"/>",
         "0x06000001 Button", "map", "less than 4.5:1"},
        {"16 px text on a map screen", "<control name=\"A\" id=\"0x06000001\" type=\"Label\" rect=\"0 0 64 64\" textstyle=\"Tiny\" background=\"Card\"/>",
         "0x06000001 Label", "map", "text of 16 px, less than 20"},
        {"a label over the bare map", "<control name=\"A\" id=\"0x06000001\" type=\"Label\" rect=\"0 0 100 40\" textstyle=\"Ok\"/>",
         "0x06000001 Label", "map", "nothing opaque behind it"},
        {"a label on a card drawn before it",
         "<control name=\"B\" type=\"ImageBox\" rect=\"0 0 200 60\" image=\"Card\" state=\"1\"/><control name=\"A\" id=\"0x06000001\" type=\"Label\" rect=\"10 10 100 40\" textstyle=\"Ok\"/>",
         "0x06000001 Label", "map", nullptr},
        {"a ringed text over the map", "<control name=\"A\" id=\"0x06000001\" type=\"Label\" rect=\"0 0 100 40\" textstyle=\"Halo\"/>",
         "0x06000001 Label", "map", nullptr},
        {"an opaque panel over the road ahead", "<control name=\"A\" id=\"0x06000001\" type=\"ImageBox\" rect=\"300 200 200 100\" image=\"Card\"/>",
         "0x06000001 ImageBox", "map", "over the road ahead"},
        {"two texts of a row placed from one corner",
         "<control name=\"A\" id=\"0x06000001\" type=\"MultiTextButton\" rect=\"0 0 200 64\" backgrounds=\"Bg\" textstyles=\"Txt\" textalign=\"TL\" textstyles2=\"Txt\" textalign2=\"TL\"/>",
         "0x06000001 MultiTextButton", "map", "texts 1 and 2 are placed from one corner"},
        {"two texts from one corner, each kept to its half",
         "<control name=\"A\" id=\"0x06000001\" type=\"MultiTextButton\" rect=\"0 0 200 64\" backgrounds=\"Bg\" textstyles=\"Txt\" textalign=\"TLShort\" textstyles4=\"Txt\" textalign4=\"TR\"/>",
         "0x06000001 MultiTextButton", "map", nullptr},
        {"the same panel on a list screen", "<control name=\"A\" id=\"0x06000001\" type=\"ImageBox\" rect=\"300 200 200 100\" image=\"Card\"/>",
         "0x06000001 ImageBox", "screen", nullptr},
    };
    for (const auto& c : cases) {
        const std::vector<std::string> errors = Check(c.controls, c.manifestLine, c.cls);
        if (!c.expected) {
            EXPECT_TRUE(errors.empty()) << c.what << ":\n" << Join(errors);
        } else {
            // Other messages may stand beside the expected one: a refused case asks only that its
            // own rule is reported, whereas an accepted case must have no message at all.
            EXPECT_NE(Join(errors).find(c.expected), std::string::npos) << c.what << ":\n" << Join(errors);
        }
    }
}

TEST_F(SmallSkin, AFormNotYetAuthoredIsRefusedOnlyWhenDue) {
    // The skin authors form 1 alone, while the manifest below lists form 9.
    Write("skin.xml", "<skin surface=\"0 0 800 480\"><color name=\"T\" value=\"#000000\"/><form name=\"F\" index=\"1\" rect=\"0 0 8 8\">"
                      "<control name=\"A\" type=\"ImageBox\" rect=\"0 0 8 8\"/></form></skin>");
    skinc::CompiledSkin skin;
    std::string error;
    ASSERT_TRUE(skinc::CompileSkin(dir_, 2457600, &skin, &error)) << error;
    for (const char* when : {"now", "later"}) {
        Write("manifest.txt", std::string("form 9 301 screen ") + when + " Later\n  0x09000000 Button\n");
        skinc::Manifest m;
        ASSERT_TRUE(skinc::ReadManifest(dir_ + "/manifest.txt", &m, &error)) << error;
        std::vector<std::string> errors;
        skinc::CheckManifest(skin, m, &errors);
        // A missing form that is due counts as one error, with none added for the control listed
        // under it; marked "later" it gives none.
        EXPECT_EQ(errors.size(), std::string(when) == "now" ? 1u : 0u) << when << Join(errors);
    }
}

TEST_F(SmallSkin, ManifestErrorsNameTheirLine) {
    // Lines are counted from 1 and the message names the line at fault, so a form listed twice is
    // reported at its second place. In the third case the id has 2 in its top byte but stands
    // under form 1.
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"  0x01000000 Button\n", "line 1: a control before any form"},
        {"form 1 301 screen soon X\n", "line 1: now or later"},
        {"form 1 301 screen now X\n  0x02000000 Button\n", "line 2: the control id does not carry the form index"},
        {"form 1 301 screen now X\n  0x01000000 Button \"open\n", "line 2: sample without its closing quote"},
        {"form 1 301 screen now X\nform 1 301 screen now X\n", "line 2: form listed twice"},
    };
    for (const auto& c : cases) {
        Write("manifest.txt", c.text);
        skinc::Manifest m;
        std::string error;
        // Each text has to be refused by the reader itself, before any skin is looked at.
        EXPECT_FALSE(skinc::ReadManifest(dir_ + "/manifest.txt", &m, &error)) << c.text;
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }
}

// The source format: includes, styles, pictures of the icon font, pages in
// cache order.
TEST_F(SmallSkin, SourceIncludesStylesAndIcons) {
    // The theme adjusts one control of the layout.
    Write("theme.xml", "<theme><color name=\"T\" value=\"#000000\"/><color name=\"Ink\" value=\"#102030\"/>"
                       "<adjust form=\"F\" control=\"A\" rect=\"0 0 72 64\"/></theme>");
    // The style gives 64 x 64 and not pressable, the control overrides the second and the theme
    // the size. The tilde asks for the mirrored icon as a further picture.
    Write("layout.xml",
          "<layout><page name=\"P\" key=\"1\"><icons prefix=\"I_\" size=\"24\" color=\"Ink\" names=\"turn_left ~turn_left\"/></page>"
          "<style name=\"Big\" type=\"Button\" rect=\"0 0 64 64\" pressable=\"0\"/>"
          "<form name=\"F\" index=\"3\" rect=\"0 0 800 480\" pages=\"P\"><control name=\"A\" style=\"Big\" pressable=\"1\"/></form></layout>");
    // The theme comes first although it adjusts a control of the layout, so an adjustment must
    // find its target whichever file is read first.
    Write("skin.xml", "<skin surface=\"0 0 800 480\"><include file=\"theme.xml\"/><include file=\"layout.xml\"/></skin>");
    skinc::CompiledSkin skin;
    std::string error;
    ASSERT_TRUE(skinc::CompileSkin(dir_, 2457600, &skin, &error)) << error;
    // The control gives no id and gets one from its form and place: 3 in the top byte, then 0 for
    // the first.
    const skinc::ControlInfo* a = Find(skin, 3, 0x03000000);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->type, 0u);         // from the style
    EXPECT_EQ(a->rect[2], 72);      // the theme's adjustment over the style
    EXPECT_TRUE(a->pressable);      // its own attribute wins
    // Picture 0 is the plain icon and 1 its mirror image, told apart by the m_ in the name.
    EXPECT_NE(skinc::GenerateHeader(skin).find("SKIN_IMG_I_m_turn_left = 1"), std::string::npos);

    // Each layout breaks one rule of the source format. Pages P and Q are listed by their form
    // with keys 2 and 1, against the ascending order that stacking in the cache needs. A misspelt
    // target of an adjustment, such as Mop for Map, is an error and not passed over in silence.
    const struct {
        const char* layout;
        const char* expected;
    } bad[] = {
        {"<layout><page name=\"P\"><bitmap name=\"X\" icon=\"no_such_icon\" size=\"24\" color=\"Ink\"/></page></layout>", "no icon named \"no_such_icon\""},
        {"<layout><form name=\"F\" index=\"3\" rect=\"0 0 8 8\"><control name=\"A\" style=\"Nope\" rect=\"0 0 8 8\"/></form></layout>", "no style named \"Nope\""},
        {"<layout><page name=\"P\" key=\"2\"><bitmap name=\"X\" shape=\"rect\" width=\"2\" height=\"2\" fill=\"Ink\"/></page>"
         "<page name=\"Q\" key=\"1\"><bitmap name=\"Y\" shape=\"rect\" width=\"2\" height=\"2\" fill=\"Ink\"/></page>"
         "<form name=\"F\" index=\"3\" rect=\"0 0 8 8\" pages=\"P Q\"/></layout>", "ascending key"},
        {"<layout><include file=\"/etc/passwd\"/></layout>", "include needs a relative file"},
        {"<layout><form name=\"F\" index=\"3\" rect=\"0 0 8 8\"><control name=\"A\" type=\"ImageBox\" rect=\"0 0 8 8\"/></form>"
         "<adjust form=\"F\" control=\"B\" rect=\"0 0 4 4\"/></layout>", "no control to adjust"},
        {"<layout><param name=\"Map\" index=\"2\" i16=\"0 0 8 8\"/><adjust param=\"Mop\" i16=\"0 0 4 4\"/></layout>",
         "no parameter record to adjust"},
        {"<layout><param name=\"Map\" index=\"2\" i16=\"0 0 8 8\"/><adjust param=\"Map\" index=\"3\"/></layout>",
         "keeps the record's index"},
        {"<layout><include file=\"missing.xml\"/></layout>", "missing.xml"},
    };
    // Written again without the adjustment: the layouts below have no fitting control A of their
    // own for it, and would be refused for that instead of for the rule each one is meant to
    // break.
    Write("theme.xml", "<theme><color name=\"T\" value=\"#000000\"/><color name=\"Ink\" value=\"#102030\"/></theme>");
    for (const auto& b : bad) {
        Write("layout.xml", b.layout);
        EXPECT_FALSE(skinc::CompileSkin(dir_, 2457600, &skin, &error)) << b.layout;
        // The message must name the offending thing, so that an early failure for another reason
        // does not count as a pass.
        EXPECT_NE(error.find(b.expected), std::string::npos) << error;
    }
}

TEST(SkinIcons, RenderedWithCoverageAndMirrored) {
    skinc::IconRequest r;
    r.name = "turn_left";
    r.size = 48;
    r.color = skinc::Rgba{10, 20, 30, 255};
    std::string error;
    const skinc::Picture left = skinc::RenderIcon(r, &error);
    ASSERT_TRUE(error.empty()) << error;
    ASSERT_EQ(left.width, 48);
    size_t ink = 0, partial = 0;
    for (const auto& p : left.pixels) {
        // Counts fully opaque pixels here and partly covered ones below; an icon drawn without
        // smoothing would have none of the second kind.
        ink += p.a == 255;
        partial += p.a > 0 && p.a < 255;
    }
    EXPECT_GT(ink, 100u);
    EXPECT_GT(partial, 10u);   // smoothed edges
    // The corner lies outside the shape and must stay fully transparent.
    EXPECT_EQ(left.pixels[0].a, 0);
    r.mirror = true;
    const skinc::Picture right = skinc::RenderIcon(r, &error);
    // Column x on the left has to match column 47 - x on the right, so 0 pairs with 47. Only
    // coverage is compared, exactly, which means mirroring may not smooth the edges afresh.
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 48; ++x) ASSERT_EQ(left.pixels[y * 48 + x].a, right.pixels[y * 48 + 47 - x].a);
}

TEST(SkinContrast, Ratios) {
    // White on black is (1 + 0.05) / (0 + 0.05) = 21, the highest ratio there is.
    EXPECT_NEAR(skinc::ContrastRatio(0x000000, 0xFFFFFF), 21.0, 1e-6);
    // These neighbouring greys lie either side of the 4.5:1 limit, which is why the small skins
    // use #777777 for refused text and #767676 for accepted text.
    EXPECT_NEAR(skinc::ContrastRatio(0x777777, 0xFFFFFF), 4.48, 0.01);
    EXPECT_NEAR(skinc::ContrastRatio(0x767676, 0xFFFFFF), 4.54, 0.01);
    // A colour against itself gives 1, the lowest ratio.
    EXPECT_DOUBLE_EQ(skinc::ContrastRatio(0x336699, 0x336699), 1.0);
}

}  // namespace
