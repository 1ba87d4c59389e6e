// skinc: compiles the skins of one screen size.
//   skinc --cache BYTES --header OUT.h [--manifest FILE] SRC1 OUT1 [SRC2 OUT2 ...]
// Each SRC folder holds skin.xml; OUT receives UI.rss, UI.fss, UI.pss and the
// exported pictures. Every skin is checked against the first, and nothing is
// written unless all of them compile and, with a manifest, hold its forms and
// keep the design rules.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "tools/skinc/DesignCheck.h"
#include "tools/skinc/Manifest.h"
#include "tools/skinc/SkinCompiler.h"

namespace {

bool WriteFile(const std::string& path, const void* data, size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    uint32_t cache = 2457600;
    std::string header, manifestPath;
    std::vector<std::string> folders;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--cache") && i + 1 < argc) cache = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 0));
        else if (!std::strcmp(argv[i], "--header") && i + 1 < argc) header = argv[++i];
        else if (!std::strcmp(argv[i], "--manifest") && i + 1 < argc) manifestPath = argv[++i];
        else folders.push_back(argv[i]);
    }
    if (folders.empty() || folders.size() % 2 != 0) {
        std::fprintf(stderr, "usage: skinc [--cache BYTES] [--header OUT.h] SRC OUT [SRC OUT ...]\n");
        return 2;
    }
    std::vector<skinc::CompiledSkin> skins(folders.size() / 2);
    for (size_t i = 0; i < skins.size(); ++i) {
        std::string error;
        if (!skinc::CompileSkin(folders[2 * i], cache, &skins[i], &error) ||
            (i > 0 && !skinc::CompareSkins(skins[0], skins[i], &error))) {
            std::fprintf(stderr, "skinc: %s: %s\n", folders[2 * i].c_str(), error.c_str());
            return 1;
        }
    }
    if (!manifestPath.empty()) {
        skinc::Manifest manifest;
        std::string error;
        if (!skinc::ReadManifest(manifestPath, &manifest, &error)) {
            std::fprintf(stderr, "skinc: %s\n", error.c_str());
            return 1;
        }
        bool ok = true;
        for (size_t i = 0; i < skins.size(); ++i) {
            std::vector<std::string> errors;
            skinc::CheckManifest(skins[i], manifest, &errors);
            skinc::CheckDesign(skins[i], manifest, &errors);
            for (const std::string& e : errors) std::fprintf(stderr, "skinc: %s: %s\n", folders[2 * i].c_str(), e.c_str());
            ok = ok && errors.empty();
        }
        if (!ok) return 1;
    }
    for (size_t i = 0; i < skins.size(); ++i) {
        const std::string& out = folders[2 * i + 1];
        const skinc::CompiledSkin& s = skins[i];
        bool ok = WriteFile(out + "/UI.rss", s.rss.data(), s.rss.size()) &&
                  WriteFile(out + "/UI.fss", s.fss.data(), s.fss.size()) &&
                  WriteFile(out + "/UI.pss", s.pss.data(), s.pss.size());
        for (const auto& f : s.extraFiles) ok = ok && WriteFile(out + "/" + f.first, f.second.data(), f.second.size());
        if (!ok) {
            std::fprintf(stderr, "skinc: cannot write into %s\n", out.c_str());
            return 1;
        }
    }
    if (!header.empty()) {
        const std::string text = skinc::GenerateHeader(skins[0]);
        // Left alone when unchanged, so that nothing recompiles for nothing.
        std::ifstream old(header, std::ios::binary);
        std::string before((std::istreambuf_iterator<char>(old)), std::istreambuf_iterator<char>());
        if (before != text && !WriteFile(header, text.data(), text.size())) {
            std::fprintf(stderr, "skinc: cannot write %s\n", header.c_str());
            return 1;
        }
    }
    return 0;
}
