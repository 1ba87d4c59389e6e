// skinpreview: a PNG of every authored form of the manifest, drawn by the
// interface's own form manager from the compiled skin, each control showing
// the manifest's sample text, over a drawn map where the form is transparent.
//   skinpreview MANIFEST SKINFOLDER STYLE OUTFOLDER
// STYLE 1 is the day style, 2 the night style (the map's colours).
#include <iconv.h>
#include <png.h>
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Cell/UIFW.h"
#include "Form/Components/Button.h"
#include "Form/Components/Form.h"
#include "Form/Components/ImageBox.h"
#include "Form/ResourceManager.h"
#include "Form/Components/Label.h"
#include "Form/Components/MultiTextButton.h"
#include "Cell/FormHost.h"
#include "Form/FormManager.h"
#include "Form/SkinManager/SkinManager.h"
#include "platform/gfx/GFX.h"
#include "platform/wince/wince.h"
#include "shell/ShellState.h"
#include "tools/skinc/Manifest.h"

namespace {

// Three byte members and no padding: WritePng hands rows of these straight to libpng as 8-bit RGB,
// so a fourth member or a wider type would garble every picture.
struct Rgb {
    uint8_t r, g, b;
};

// Returns an empty string when no converter can be opened. A GBK character takes at most two bytes
// and a UTF-8 one at least one, hence the doubled buffer. iconv counts outLeft down, and the
// unused tail is cut off at the end: "中文" is 6 bytes in, the buffer is 16, 12 stay unused and 4
// are returned.
std::string Gbk(const std::string& utf8) {
    iconv_t cd = iconv_open("GBK//TRANSLIT", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) return "";
    std::string out(utf8.size() * 2 + 4, '\0');
    char* in = const_cast<char*>(utf8.data());
    size_t inLeft = utf8.size(), outLeft = out.size();
    char* o = &out[0];
    iconv(cd, &in, &inLeft, &o, &outLeft);
    iconv_close(cd);
    out.resize(out.size() - outLeft);
    return out;
}

// A few roads, the route and the vehicle a third up from the bottom: what
// the view engine would draw beneath a map screen.
std::vector<Rgb> MapBackdrop(int style) {
    // Any style other than 1 gets the night colours.
    const bool day = style == 1;
    const Rgb land = day ? Rgb{236, 233, 224} : Rgb{43, 52, 64};
    const Rgb road = day ? Rgb{255, 255, 255} : Rgb{78, 90, 106};
    const Rgb casing = day ? Rgb{196, 190, 178} : Rgb{30, 36, 44};
    const Rgb route = day ? Rgb{142, 36, 170} : Rgb{179, 136, 255};
    const Rgb water = day ? Rgb{170, 205, 230} : Rgb{30, 48, 70};
    std::vector<Rgb> px(800 * 480, land);
    // Pixels off the 800 by 480 picture are skipped, so shapes may start on or run past the edge,
    // as the roads do.
    auto disc = [&](double x, double y, double r, Rgb c) {
        for (int j = int(y - r); j <= int(y + r); ++j)
            for (int i = int(x - r); i <= int(x + r); ++i)
                if (i >= 0 && j >= 0 && i < 800 && j < 480 && std::hypot(i - x, j - y) <= r) px[j * 800 + i] = c;
    };
    // Stamps discs at most a pixel apart, which also rounds the ends. The + 1 keeps n above zero,
    // so a line of no length does not divide by zero. The route's first leg, 330 pixels long, gets
    // n = 331 and so 332 discs.
    auto line = [&](double x0, double y0, double x1, double y1, double w, Rgb c) {
        const int n = int(std::hypot(x1 - x0, y1 - y0)) + 1;
        for (int k = 0; k <= n; ++k) disc(x0 + (x1 - x0) * k / n, y0 + (y1 - y0) * k / n, w / 2, c);
    };
    for (int j = 0; j < 480; ++j)
        for (int i = 0; i < 800; ++i)
            if (std::hypot(i - 660, j - 90) < 70) px[j * 800 + i] = water;
    const double roads[][4] = {{0, 330, 800, 300}, {120, 0, 60, 480}, {560, 0, 640, 480}, {0, 120, 800, 160}, {250, 480, 700, 0}};
    // All casings go down before any road surface, so crossings stay open instead of being cut by
    // the edge of a later road. Width 16 under 12 leaves a 2-pixel rim on each side.
    for (auto& r : roads) line(r[0], r[1], r[2], r[3], 16, casing);
    for (auto& r : roads) line(r[0], r[1], r[2], r[3], 12, road);
    line(400, 480, 400, 315, 18, casing);
    line(400, 480, 400, 315, 14, road);
    line(400, 320, 400, 40, 18, casing);
    line(400, 320, 400, 40, 14, road);
    // Drawn after the roads so that it lies on top, 8 wide on a 14-wide road. Both legs put a disc
    // at (400, 150), which rounds the bend.
    line(400, 480, 400, 150, 8, route);
    line(400, 150, 560, 140, 8, route);
    // The vehicle.
    for (int j = 296; j <= 340; ++j)
        for (int i = 380; i <= 420; ++i) {
            // u runs from -1 to 1 across and v from 0 at the tip to 1 at the base. |u| <= v gives
            // a triangle pointing up, and the second test cuts a notch into its base: on the last
            // row, where v is 1, everything with |u| below 0.75 is left out.
            const double u = (i - 400) / 20.0, v = (j - 296) / 44.0;
            if (std::fabs(u) <= v && !(v > 0.75 && std::fabs(u) < (v - 0.75) * 3)) px[j * 800 + i] = Rgb{30, 110, 230};
        }
    return px;
}

// px must hold the full 800 * 480 pixels, as the size is fixed here and not checked.
bool WritePng(const std::string& path, const std::vector<Rgb>& px) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // A libpng call that fails jumps back to this setjmp with a non-zero value, so ok turns false
    // and control goes to the cleanup below.
    bool ok = png && info && setjmp(png_jmpbuf(png)) == 0;
    if (ok) {
        png_init_io(png, f);
        png_set_IHDR(png, info, 800, 480, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < 480; ++y) png_write_row(png, reinterpret_cast<png_const_bytep>(&px[y * 800]));
        png_write_end(png, nullptr);
    }
    // Runs on success and failure alike; libpng accepts null pointers here, so a failed create
    // needs no case of its own.
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return ok;
}

// "中文 / English": the wider of the two, a CJK character counted as two
// Latin ones.
std::string Wider(const std::string& sample) {
    const size_t slash = sample.find(" / ");
    if (slash == std::string::npos) return sample;
    auto width = [](const std::string& t) {
        size_t w = 0;
        // An ASCII byte adds 2, the lead byte of a longer UTF-8 character adds 4, and its
        // continuation bytes add nothing. "中文" makes 8 and "Map" 6, so the Chinese text is taken;
        // on a tie the first one wins.
        for (unsigned char c : t) w += c < 0x80 ? 2 : (c >= 0xC0 ? 4 : 0);
        return w;
    };
    const std::string a = sample.substr(0, slash), b = sample.substr(slash + 3);
    return width(a) >= width(b) ? a : b;
}

// Controls with no sample, or missing from the form, keep the text they have, and types other than
// the three below are passed over. The manifest's type picks the cast, so it must agree with the
// class of the control that the skin holds under that id.
void FillSamples(FormManager& fm, const skinc::ManifestForm& m) {
    Form* form = fm.GetForm(static_cast<int32_t>(m.index));
    if (!form) return;
    for (const skinc::ManifestControl& c : m.controls) {
        if (c.sample.empty()) continue;
        const std::string sample = Wider(c.sample);
        UIComponent* ui = form->FindChild(c.id);
        if (!ui) continue;
        if (c.type == "Button") static_cast<Button*>(ui)->SetText(UIString(Gbk(sample).c_str()), 1);
        else if (c.type == "Label") static_cast<Label*>(ui)->SetText(UIString(Gbk(sample).c_str()), 1);
        else if (c.type == "MultiTextButton") {
            // "first|second|third" fills the texts in turn ("a  |  b" is one text).
            std::string rest = sample;
            // At most four texts are set; anything after the fourth is dropped. An empty piece
            // still uses up its slot: "a||c" sets the second text to nothing and the third to "c".
            for (int slot = 0; slot < 4 && !rest.empty(); ++slot) {
                size_t bar = rest.find('|');
                // Steps over a bar with a space on both sides, so "a  |  b|c" splits into "a  |
                // b" and "c".
                while (bar != std::string::npos && bar > 0 && rest[bar - 1] == ' ' && bar + 1 < rest.size() && rest[bar + 1] == ' ')
                    bar = rest.find('|', bar + 1);
                MultiTextButton* b = static_cast<MultiTextButton*>(ui);
                const UIString text(Gbk(rest.substr(0, bar)).c_str());
                if (slot == 0) b->SetText1(text, 1);
                else if (slot == 1) b->SetText2(text, 1);
                else if (slot == 2) b->SetText3(text, 1);
                else b->SetText4(text, 1);
                // Without a further bar the substr above took all that was left, and the empty
                // string ends the loop.
                rest = bar == std::string::npos ? "" : rest.substr(bar + 1);
            }
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: skinpreview MANIFEST SKINFOLDER STYLE OUTFOLDER\n");
        return 2;
    }
    skinc::Manifest manifest;
    std::string error;
    if (!skinc::ReadManifest(argv[1], &manifest, &error)) {
        std::fprintf(stderr, "skinpreview: %s\n", error.c_str());
        return 1;
    }
    const std::string skin = argv[2], out = argv[4];
    const int style = std::atoi(argv[3]);
    // mkdtemp writes the final name into this array. All the folder variables then point at that
    // one folder, and they are set before the interface starts, so that start-up code reading them
    // sees it.
    char dir[] = "/tmp/skinpreview-XXXXXX";
    if (!mkdtemp(dir)) return 1;
    setenv("NAVI_STATION", dir, 1);
    setenv("NAVI_HOME", dir, 1);
    setenv("NAVI_CARD", dir, 1);
    setenv("NAVI_HEADLESS", "1", 1);
    WNDCLASSW wc = {};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"SkinPreview";
    RegisterClassW(&wc);
    HWND window = CreateWindowExW(0, u"SkinPreview", u"preview", 0, 0, 0, 800, 480, nullptr, nullptr, nullptr, nullptr);
    // The class must be registered before the window is created, and the shell gets the window
    // before UIFW_Init runs.
    Shell_SetMainWindow(window);
    UIFW_Init();
    const std::string rss = skin + "/UI.rss", fss = skin + "/UI.fss", pss = skin + "/UI.pss";
    // From here on failures are kept in status instead of returned at once, so that the teardown
    // at the end still runs.
    int status = 0;
    if (SkinManager::GetInstance().LoadSkin(rss.c_str(), fss.c_str(), pss.c_str()) != 0) {
        std::fprintf(stderr, "skinpreview: cannot load the skin in %s\n", skin.c_str());
        status = 1;
    }
    FormManager& fm = FormManager::GetInstance();
    FormHost::Install(&fm);
    std::filesystem::create_directories(out);
    const std::vector<Rgb> map = MapBackdrop(style);
    // The boot form's pictures are read from the skin folder at run time.
    if (Form* boot = status == 0 ? fm.GetForm(1) : nullptr) {
        const struct {
            uint32_t id;
            const char* file;
        } pictures[] = {{0x01000001u, "/logo.bmp"}, {0x01000000u, "/step.bmp"}};
        for (const auto& p : pictures)
            if (UIComponent* c = boot->FindChild(p.id))
                if (c->GetType() == 2)
                    ResourceManager::GetInstance().LoadBitmapFile(static_cast<uint32_t>(static_cast<ImageBox*>(c)->GetImage()),
                                                                  (skin + p.file).c_str());
    }
    for (const auto& entry : manifest.forms) {
        const skinc::ManifestForm& m = entry.second;
        if (status != 0) break;
        Form* form = fm.GetForm(static_cast<int32_t>(m.index));
        // A form counts as authored when the skin has it and it holds the first control the
        // manifest lists; with no controls listed, its presence is enough. Others are skipped
        // without an error.
        const bool authored = form && (m.controls.empty() || form->FindChild(m.controls.front().id));
        if (!authored) continue;
        // Clears what the previous round left showing, which would otherwise end up in this
        // picture.
        for (int32_t shown : fm.GetShownForms()) fm.HideForm(shown, 0);
        // A form meant to lie over another is drawn with that one shown first, its samples filled
        // in too. A negative number, or one the manifest lacks, means nothing beneath.
        if (m.over >= 0 && manifest.forms.count(static_cast<uint32_t>(m.over))) {
            fm.ShowForm(m.over, 301, 0);
            FillSamples(fm, manifest.forms.at(static_cast<uint32_t>(m.over)));
        }
        fm.ShowForm(static_cast<int32_t>(m.index), m.layers.empty() ? 301 : m.layers.front(), 0);
        FillSamples(fm, m);
        // Must follow the last sample text and precede the pixel reads, so that the surface is up
        // to date.
        fm.Flush();
        std::vector<Rgb> px = map;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 800; ++x) {
                uint16_t p = 0;
                // A pixel of value 0 counts as not drawn, so the copy of the map stays visible
                // there.
                if (GFX_ReadPixel(fm.GetSurface(), x, y, &p) != 0 || p == 0) continue;
                // Widens 5-6-5 bits to 8 each, with full scale mapped to 255: 0xF800 becomes (255,
                // 0, 0), and a green of 32 becomes 32 * 255 / 63 = 129.
                px[y * 800 + x] = Rgb{uint8_t((p >> 11 & 31) * 255 / 31), uint8_t((p >> 5 & 63) * 255 / 63), uint8_t((p & 31) * 255 / 31)};
            }
        char name[64];
        // Index 7 with the name Map gives "/007-Map.png".
        std::snprintf(name, sizeof(name), "/%03u-%s.png", m.index, m.name.c_str());
        if (!WritePng(out + name, px)) {
            std::fprintf(stderr, "skinpreview: cannot write %s%s\n", out.c_str(), name);
            status = 1;
        }
    }
    for (int32_t shown : fm.GetShownForms()) fm.HideForm(shown, 0);
    // The shell lets go of the window before it is destroyed. Removing the folder uses the
    // overload that does not throw, and a failure there leaves the exit status as it is.
    Shell_SetMainWindow(nullptr);
    DestroyWindow(window);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return status;
}
