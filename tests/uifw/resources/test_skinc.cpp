// The skin compiler refuses what the run time relies on, naming the element.
#include <sys/stat.h>

#include "ResourceFixture.h"
#include "tools/skinc/FssCheck.h"
#include "tools/skinc/SkinCompiler.h"

using namespace restest;

namespace {

// Opening of a valid skin, left unclosed so that Compile can append a test's elements and the end
// tag. Its page P and bitmap B belong to each skin compiled here.
const char kHead[] = "<skin surface=\"0 0 800 480\"><color name=\"T\" value=\"#000000\"/>"
                     "<page name=\"P\"><bitmap name=\"B\" shape=\"rect\" width=\"4\" height=\"4\" fill=\"#FF0000\"/></page>";

}  // namespace

class SkincTest : public ResourceTest {
protected:
    // Writes head, body and end tag as skin.xml in a folder of the given name and compiles that
    // folder. The folder may exist already: a repeated name just overwrites the file, as the
    // refusal cases do with "bad".
    bool Compile(const std::string& name, const std::string& body, skinc::CompiledSkin* out, std::string* error) {
        const std::string folder = Path(name);
        mkdir(folder.c_str(), 0755);
        const std::string xml = kHead + body + "</skin>";
        WriteFile(folder + "/skin.xml", std::vector<uint8_t>(xml.begin(), xml.end()));
        // 2,457,600 is the pixel cache size in bytes that pages must fit.
        return skinc::CompileSkin(folder, 2457600, out, error);
    }
};

TEST_F(SkincTest, RefusesWhatTheRunTimeReliesOn) {
    struct Case {
        const char* body;
        const char* message;
    };
    // The big page needs 2048 * 700 * 2 = 2,867,200 bytes, more than the cache of 2,457,600. The
    // id 0x02000001 has 2 in its top byte while its form is number 3.
    const Case cases[] = {
        {"<form name=\"F\" rect=\"0 0 1 1\"><control name=\"A\" type=\"BmpImage\" rect=\"0 0 1 1\" index=\"1\"/>"
         "<control name=\"C\" type=\"BmpImage\" rect=\"0 0 1 1\" index=\"1\"/></form>", "control id used twice"},
        {"<form name=\"F\" rect=\"0 0 1 1\"><control name=\"A\" type=\"Label\" rect=\"0 0 1 1\" textstyle=\"Nope\"/></form>",
         "no text style named \"Nope\""},
        {"<page name=\"Big\"><bitmap name=\"H\" shape=\"rect\" width=\"2048\" height=\"700\" bpp=\"16\" fill=\"#00FF00\"/></page>"
         "<form name=\"F\" rect=\"0 0 1 1\"/>", "does not fit the pixel cache"},
        {"<form name=\"F\" index=\"3\" rect=\"0 0 1 1\"><control name=\"A\" id=\"0x02000001\" type=\"BmpImage\" rect=\"0 0 1 1\"/></form>",
         "carry the form index"},
        {"<form name=\"F\" rect=\"0 0 1 1\"><control name=\"A\" type=\"ImageBox\" rect=\"0 0 1 1\" text=\"x\"/></form>", "has no text"},
        {"<bitmap name=\"Q\" shape=\"rect\" width=\"2\" height=\"2\"/><form name=\"F\" rect=\"0 0 1 1\"/>", "outside a page"},
    };
    for (const Case& c : cases) {
        skinc::CompiledSkin out;
        std::string error;
        EXPECT_FALSE(Compile("bad", c.body, &out, &error)) << c.body;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        // The message must also give the place in the source, not just the reason.
        EXPECT_NE(error.find("line "), std::string::npos) << error;
    }
}

// Two styles must agree on the surface, the control ids and types, and the numbers.
TEST_F(SkincTest, StylesMustAgree) {
    skinc::CompiledSkin a, b;
    std::string error;
    const std::string form = "<form name=\"F\" rect=\"0 0 1 1\"><control name=\"A\" type=\"Label\" rect=\"0 0 1 1\" text=\"导航\"/></form>";
    ASSERT_TRUE(Compile("a", form, &a, &error)) << error;
    ASSERT_TRUE(skinc::CheckFss(a.fss.data(), a.fss.size(), &error)) << error;
    ASSERT_TRUE(Compile("b", form, &b, &error)) << error;
    // Two separate compiles of the same source have to agree.
    EXPECT_TRUE(skinc::CompareSkins(a, b, &error)) << error;
    const std::string other = "<form name=\"F\" rect=\"0 0 1 1\"><control name=\"A\" type=\"ImageBox\" rect=\"0 0 1 1\"/></form>";
    ASSERT_TRUE(Compile("c", other, &b, &error)) << error;
    EXPECT_FALSE(skinc::CompareSkins(a, b, &error));
    // The message names the control by id: form 0 in the top byte, first control 0.
    EXPECT_NE(error.find("0x00000000"), std::string::npos) << error;
    // Starting again from an exact copy leaves the surface width as the one difference.
    b = a;
    b.surface[2] = 640;
    EXPECT_FALSE(skinc::CompareSkins(a, b, &error));
    EXPECT_NE(skinc::GenerateHeader(a).find("SKIN_CTRL_F_A = 0x00000000u"), std::string::npos);
}
