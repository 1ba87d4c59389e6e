// Every form the manifest lists as authored, in both skins: each control id the screens
// name is on its form with the type the manifest gives it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Form/Components/Form.h"
#include "Form/Components/UIComponent.h"
#include "Form/FormManager.h"
#include "tests/screens/navi/NaviScreens.h"

namespace {

struct ManifestControl {
    uint32_t id;
    std::string type;
};
struct ManifestForm {
    int32_t index;
    std::string name;
    std::vector<ManifestControl> controls;
};

// The "now" forms of the manifest with their controls.
std::vector<ManifestForm> ReadAuthoredForms() {
    std::vector<ManifestForm> forms;
    std::ifstream in(NAVI_MANIFEST);
    std::string line;
    bool authored = false;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string first;
        if (!(words >> first) || first[0] == '#') continue;
        if (first == "form") {
            ManifestForm f;
            std::string layers, kind, state;
            words >> f.index >> layers >> kind >> state >> f.name;
            authored = state == "now";
            if (authored) forms.push_back(f);
        } else if (authored && first.rfind("0x", 0) == 0) {
            ManifestControl c;
            c.id = static_cast<uint32_t>(std::strtoul(first.c_str(), nullptr, 16));
            words >> c.type;
            forms.back().controls.push_back(c);
        }
    }
    return forms;
}

// The framework's own fixture forms, which the control and form tests show: the layout's
// fixture file, beside the manifest. They are no screen of the navigator's.
std::set<uint32_t> ReadFixtureForms() {
    std::string path = NAVI_MANIFEST;
    path = path.substr(0, path.find_last_of('/') + 1) + "Res800x480/layout/fixtures.xml";
    std::ifstream in(path);
    std::set<uint32_t> fixtures;
    std::string line;
    const std::string key = "index=\"";
    while (std::getline(in, line)) {
        const size_t form = line.find("<form ");
        const size_t at = line.find(key, form == std::string::npos ? line.size() : form);
        if (at != std::string::npos)
            fixtures.insert(static_cast<uint32_t>(std::strtoul(line.c_str() + at + key.size(), nullptr, 10)));
    }
    return fixtures;
}

const std::map<std::string, uint32_t> kTypes = {
    {"Button", 0},         {"Label", 1},        {"ImageBox", 2},      {"PlainComponent", 3}, {"HandwritingPad", 4},
    {"EditBox", 5},        {"Lane", 6},         {"SkyPlot", 7},      {"MultiTextButton", 9}, {"PicturePanel", 11}, {"BirdViewPanel", 12},
};

}  // namespace

class AuthoredForms : public NaviScreens {};

NAVI_BOTH_SKINS(AuthoredForms);

TEST_P(AuthoredForms, EveryControlTheScreensNameIsOnItsFormWithItsType) {
    const std::vector<ManifestForm> forms = ReadAuthoredForms();
    ASSERT_FALSE(forms.empty());
    for (const ManifestForm& f : forms) {
        for (const ManifestControl& c : f.controls) {
            UIComponent* control = Control(c.id);
            ASSERT_NE(control, nullptr) << "form " << f.index << " " << f.name << ": no control 0x" << std::hex << c.id;
            auto type = kTypes.find(c.type);
            if (type == kTypes.end()) continue;   // a type the table does not know: its presence is enough
            EXPECT_EQ(control->GetType(), type->second)
                << "form " << f.index << " " << f.name << ": control 0x" << std::hex << c.id << " is not a " << c.type;
        }
    }
}

// A form the skin authors but the manifest leaves out (or keeps for later) has its controls
// checked by nothing: every authored form must be listed as authored.
TEST_P(AuthoredForms, EveryFormTheSkinAuthorsIsListed) {
    std::set<uint32_t> listed;
    for (const ManifestForm& f : ReadAuthoredForms()) listed.insert(static_cast<uint32_t>(f.index));
    const std::set<uint32_t> fixtures = ReadFixtureForms();
    ASSERT_FALSE(fixtures.empty()) << "the layout's fixture forms were not found";
    FormManager& forms = FormManager::GetInstance();
    size_t authored = 0;
    for (uint32_t i = 0; i < forms.GetFormCount(); ++i) {
        Form* form = forms.GetForm(static_cast<int32_t>(i));
        if (!form || form->GetChildCount() == 0 || fixtures.count(i)) continue;
        ++authored;
        EXPECT_TRUE(listed.count(i)) << "form " << i << " is authored but not listed as authored in the manifest";
    }
    EXPECT_GE(authored, listed.size());
}
