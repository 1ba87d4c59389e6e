/*
 * Reads the manifest text line by line into forms and their controls. A form line opens a form,
 * and the control lines after it are added to that form until the next one, so order in the file
 * matters. The first bad line ends the reading with a message that names its row, and `out` then
 * holds what was read up to there.
 */
#include "tools/skinc/Manifest.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace skinc {
namespace {

// Base 0 accepts decimal, 0x hexadecimal and octal with a leading 0. The whole word must be used
// up, so "12a" is refused.
bool Number(const std::string& t, long* out) {
    if (t.empty()) return false;
    char* end = nullptr;
    *out = std::strtol(t.c_str(), &end, 0);
    return *end == 0;
}

}  // namespace

// form INDEX LAYER[,LAYER] CLASS now|later NAME [over INDEX]
//   ID TYPE [tN ...] ["sample"]
// '#' starts a comment outside a sample.
bool ReadManifest(const std::string& path, Manifest* out, std::string* error) {
    std::ifstream in(path);
    if (!in) {
        *error = "cannot read " + path;
        return false;
    }
    *out = Manifest();
    ManifestForm* form = nullptr;
    std::string line;
    int row = 0;
    // Always returns false, so a caller can report and leave in one statement.
    auto fail = [&](const std::string& what) {
        *error = path + ": line " + std::to_string(row) + ": " + what;
        return false;
    };
    while (std::getline(in, line)) {
        ++row;
        std::string sample;
        const size_t q = line.find('"');
        // The sample is cut out before comments are removed and words are split, so a '#' or
        // spaces inside the quotes survive.
        if (q != std::string::npos) {
            const size_t q2 = line.find('"', q + 1);
            if (q2 == std::string::npos) return fail("sample without its closing quote");
            sample = line.substr(q + 1, q2 - q - 1);
            line = line.substr(0, q) + line.substr(q2 + 1);
        }
        const size_t hash = line.find('#');
        if (hash != std::string::npos) line.resize(hash);
        std::istringstream s(line);
        std::vector<std::string> w;
        std::string t;
        while (s >> t) w.push_back(t);
        if (w.empty()) continue;
        long n = 0;
        if (w[0] == "form") {
            // Six words make a plain form line; "over INDEX" brings it to eight.
            if (w.size() != 6 && w.size() != 8) return fail("form INDEX LAYERS CLASS now|later NAME [over INDEX]");
            ManifestForm f;
            if (!Number(w[1], &n) || n < 0 || n > 255) return fail("form index 0..255");
            f.index = static_cast<uint32_t>(n);
            std::istringstream layers(w[2]);
            std::string l;
            while (std::getline(layers, l, ','))
                if (Number(l, &n)) f.layers.push_back(static_cast<int>(n));
                else return fail("layers are numbers separated by commas");
            if (w[3] == "map") f.cls = FORM_MAP;
            else if (w[3] == "overmap") f.cls = FORM_OVERMAP;
            else if (w[3] == "screen") f.cls = FORM_SCREEN;
            else if (w[3] == "keys") f.cls = FORM_KEYS;
            else return fail("class is map, overmap, screen or keys");
            if (w[4] != "now" && w[4] != "later") return fail("now or later");
            f.now = w[4] == "now";
            f.name = w[5];
            if (w.size() == 8) {
                if (w[6] != "over" || !Number(w[7], &n)) return fail("over INDEX");
                f.over = static_cast<int>(n);
            }
            // Must come before the assignment below, which would silently replace the earlier form
            // and its controls.
            if (out->forms.count(f.index)) return fail("form listed twice");
            form = &(out->forms[f.index] = f);
            continue;
        }
        if (!form) return fail("a control before any form");
        if (w.size() < 2 || !Number(w[0], &n)) return fail("ID TYPE [tN ...] [\"sample\"]");
        ManifestControl c;
        // Number only proves that the word is numeric. The id is read again as unsigned because
        // one of 0x80000000 or more does not fit a signed long of 32 bits.
        c.id = static_cast<uint32_t>(std::strtoul(w[0].c_str(), nullptr, 0));
        // The top byte of an id is its form: 0x05000012 can stand only under form 5.
        if ((c.id >> 24) != form->index) return fail("the control id does not carry the form index");
        for (const ManifestControl& o : form->controls)
            if (o.id == c.id) return fail("control listed twice");
        c.type = w[1];
        for (size_t i = 2; i < w.size(); ++i) {
            // "t12" gives 12; a lone "t" is refused because Number rejects the empty rest.
            if (w[i][0] != 't' || !Number(w[i].substr(1), &n)) return fail("text ids are written tN");
            c.texts.push_back(static_cast<int>(n));
        }
        // Stays empty when the line has no quoted part.
        c.sample = sample;
        form->controls.push_back(c);
    }
    return true;
}

}  // namespace skinc
