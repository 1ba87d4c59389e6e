/*
 * Tests a compiled skin in two independent passes that append messages to the caller's vector and
 * leave the skin unchanged. CheckManifest compares forms and control types with the manifest,
 * while CheckDesign measures the controls of authored forms. For each text, CheckDesign takes
 * style and state pairs from TextStyles, finds the colours behind them through OwnBackdrop or else
 * BackdropBehind, and passes both to ContrastRatio. The lookup helpers answer a missing reference
 * with NONE or null instead of failing, so they can be chained without tests in between.
 */
#include "tools/skinc/DesignCheck.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

namespace skinc {
namespace {

// Marks an absent reference. As the largest uint32_t it also fails the index range tests in
// ListValue and Backdrop, so the result of Ref can be handed straight to them.
const uint32_t NONE = 0xFFFFFFFFu;

std::string Hex(uint32_t id) {
    char b[16];
    std::snprintf(b, sizeof(b), "0x%08X", id);
    return b;
}

// The mask drops the top byte, which keeps the output at six digits.
std::string Rgb(uint32_t c) {
    char b[16];
    std::snprintf(b, sizeof(b), "#%06X", c & 0xFFFFFF);
    return b;
}

// Turns an 8-bit sRGB channel into linear light. Very dark values use the straight segment: 10 /
// 255 is about 0.0392 and is divided by 12.92, while 11 / 255 is about 0.0431 and takes the power
// curve.
double Channel(uint32_t v) {
    const double c = v / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// The weights add up to 1, so black gives 0 and white gives 1.
double Luminance(uint32_t rgb) {
    return 0.2126 * Channel(rgb >> 16 & 255) + 0.7152 * Channel(rgb >> 8 & 255) + 0.0722 * Channel(rgb & 255);
}

// A form that is present but has no controls counts as not authored. A true result also guarantees
// that forms.at() finds the form, which both checks rely on.
bool Authored(const CompiledSkin& skin, uint32_t form) {
    auto it = skin.design.forms.find(form);
    return it != skin.design.forms.end() && !it->second.controls.empty();
}

uint32_t Ref(const ControlInfo& c, const char* name) {
    auto it = c.refs.find(name);
    return it == c.refs.end() ? NONE : it->second;
}

// A list shorter than the requested state yields NONE, so callers may ask for all states without
// knowing the list's length.
uint32_t ListValue(const CompiledSkin& skin, uint32_t list, size_t at) {
    if (list >= skin.design.lists.size() || at >= skin.design.lists[list].size()) return NONE;
    return skin.design.lists[list][at];
}

// An image without recorded colours is treated like no image at all. The pointer leads into the
// skin, so it holds only while the skin's colour lists stay unchanged.
const std::vector<uint32_t>* Backdrop(const CompiledSkin& skin, uint32_t image) {
    if (image >= skin.design.imageColors.size() || skin.design.imageColors[image].empty()) return nullptr;
    return &skin.design.imageColors[image];
}

// The backdrop a control itself draws in visual state `s` (none when it has none).
const std::vector<uint32_t>* OwnBackdrop(const CompiledSkin& skin, const ControlInfo& c, size_t s) {
    // These types pick their picture by state, whereas type 12 below uses the first list entry for
    // every state.
    if (c.type == 0 || c.type == 9) return Backdrop(skin, ListValue(skin, Ref(c, "backgrounds"), s));
    if (c.type == 12) return Backdrop(skin, ListValue(skin, Ref(c, "backgrounds"), 0));
    if (c.type == 1 || c.type == 5 || c.type == 7) return Backdrop(skin, Ref(c, "background"));
    if (c.type == 2) return Backdrop(skin, Ref(c, "image"));
    if (c.type == 11) return Backdrop(skin, Ref(c, "bubble"));   // the text is drawn on the bubble
    return nullptr;
}

// Rectangles are left, top, width, height. Shared edges still count as contained.
bool Contains(const int* outer, const int* inner) {
    return inner[0] >= outer[0] && inner[1] >= outer[1] && inner[0] + inner[2] <= outer[0] + outer[2] &&
           inner[1] + inner[3] <= outer[1] + outer[3];
}

// The comparisons are strict, so rectangles that only share an edge do not meet: a panel starting
// at x = 470 is clear of an area that starts at 330 and is 140 wide.
bool Meets(const int* a, const int* b) {
    return a[0] < b[0] + b[2] && b[0] < a[0] + a[2] && a[1] < b[1] + b[3] && b[1] < a[1] + a[3];
}

// What lies behind control `c` when it draws no backdrop of its own: the
// top-most control drawn before it that covers it with an opaque picture.
const std::vector<uint32_t>* BackdropBehind(const CompiledSkin& skin, const FormInfo& f, const ControlInfo& c) {
    const ControlInfo* best = nullptr;
    for (const ControlInfo& o : f.controls) {
        // Only a visible control with a lower drawing order that covers the whole of `c`
        // qualifies; one that covers it partly is passed over.
        if (&o == &c || o.order == 0xFFFF || o.order >= c.order || !o.visible || !Contains(o.rect, c.rect)) continue;
        if (!OwnBackdrop(skin, o, 0)) continue;
        // The highest order wins wherever the control stands in the list; on equal orders the
        // first one found stays.
        if (!best || o.order > best->order) best = &o;
    }
    return best ? OwnBackdrop(skin, *best, 0) : nullptr;
}

// The text styles a control may draw text in: per visual state 0 to 5 of each
// of its style lists (state 6 is disabled), or its one style.
std::vector<std::pair<size_t, uint32_t>> TextStyles(const CompiledSkin& skin, const ControlInfo& c) {
    // Each pair is the visual state and the style index. The state is kept because the backdrop
    // may change with it.
    std::vector<std::pair<size_t, uint32_t>> out;
    for (const char* list : {"textstyles", "textstyles2", "textstyles3", "textstyles4"}) {
        const uint32_t l = Ref(c, list);
        if (l == NONE) continue;
        const size_t states = c.type == 12 ? 1 : 6;
        for (size_t s = 0; s < states; ++s) {
            const uint32_t ts = ListValue(skin, l, s);
            if (ts != NONE) out.emplace_back(s, ts);
        }
    }
    const uint32_t one = Ref(c, "textstyle");
    // A single style is paired with state 0 and so is judged against the backdrop of that state.
    if (one != NONE && c.type != 7) out.emplace_back(0, one);
    return out;
}

// Texts of one multi-text control that are placed from the same corner with
// overlapping margins: whenever both are filled, one is drawn over the other.
void CheckTextsApart(const CompiledSkin& skin, const ControlInfo& c, const std::string& where,
                     std::vector<std::string>* errors) {
    if (c.type != 9) return;
    struct Slot {
        int n;
        const AlignInfo* a;
    };
    std::vector<Slot> slots;
    const char* const styleNames[] = {"textstyles", "textstyles2", "textstyles3", "textstyles4"};
    const char* const alignNames[] = {"textalign", "textalign2", "textalign3", "textalign4"};
    for (int i = 0; i < 4; ++i) {
        const uint32_t st = Ref(c, styleNames[i]), al = Ref(c, alignNames[i]);
        // A text takes part only if it has both a style and a valid alignment. The slot keeps its
        // number from 1 to 4 for the message, since skipped texts would shift a plain position.
        if (st == NONE || al == NONE || al >= skin.design.aligns.size()) continue;
        slots.push_back({i + 1, &skin.design.aligns[al]});
    }
    const int w = c.rect[2], h = c.rect[3];
    for (size_t i = 0; i < slots.size(); ++i)
        for (size_t k = i + 1; k < slots.size(); ++k) {
            const AlignInfo& p = *slots[i].a;
            const AlignInfo& q = *slots[k].a;
            if (p.horizontal != q.horizontal || p.vertical != q.vertical) continue;
            // Compares the strips left between the margins. In a control 200 wide, margins 0 and
            // 100 leave 0 to 100, and margins 100 and 0 leave 100 to 200; 100 < 100 is false, so
            // these two are apart.
            const bool across = std::max(p.left, q.left) < std::min(w - p.right, w - q.right);
            const bool down = std::max(p.top, q.top) < std::min(h - p.bottom, h - q.bottom);
            if (across && down)
                errors->push_back(where + ": texts " + std::to_string(slots[i].n) + " and " + std::to_string(slots[k].n) +
                                  " are placed from one corner and overlap");
        }
}

}  // namespace

double ContrastRatio(uint32_t a, uint32_t b) {
    double la = Luminance(a), lb = Luminance(b);
    // Putting the lighter colour on top makes the argument order irrelevant and keeps the result
    // at 1 or more. Black and white give 1.05 / 0.05 = 21.
    if (la < lb) std::swap(la, lb);
    return (la + 0.05) / (lb + 0.05);
}

void CheckManifest(const CompiledSkin& skin, const Manifest& manifest, std::vector<std::string>* errors) {
    for (const auto& entry : manifest.forms) {
        const ManifestForm& m = entry.second;
        const std::string where = "form " + std::to_string(m.index) + " (" + m.name + ")";
        if (!Authored(skin, m.index)) {
            // A form meant for later may be missing without a message. In both cases there are no
            // controls to compare.
            if (m.now) errors->push_back(where + " is not authored");
            continue;
        }
        const FormInfo& f = skin.design.forms.at(m.index);
        for (const ManifestControl& mc : m.controls) {
            // Controls are matched by id, not by position. Controls of the skin that the manifest
            // does not list go unreported.
            auto it = std::find_if(f.controls.begin(), f.controls.end(), [&](const ControlInfo& c) { return c.id == mc.id; });
            if (it == f.controls.end()) errors->push_back(where + " lacks control " + Hex(mc.id) + " (" + mc.type + ")");
            else if (mc.type != ControlTypeName(it->type))
                errors->push_back(where + ": control " + Hex(mc.id) + " is a " + ControlTypeName(it->type) + ", not a " + mc.type);
        }
    }
}

void CheckDesign(const CompiledSkin& skin, const Manifest& manifest, std::vector<std::string>* out) {
    // One line for each fault, however many states share it.
    std::vector<std::string> all;
    std::vector<std::string>* errors = &all;
    for (const auto& entry : manifest.forms) {
        const ManifestForm& m = entry.second;
        if (!Authored(skin, m.index)) continue;
        const FormInfo& f = skin.design.forms.at(m.index);
        const bool onMap = m.cls == FORM_MAP || m.cls == FORM_OVERMAP;
        const int minTarget = onMap ? MIN_TARGET_MAP : m.cls == FORM_KEYS ? MIN_TARGET_KEY : MIN_TARGET_SCREEN;
        const int minText = onMap ? MIN_TEXT_MAP : MIN_TEXT_SCREEN;
        for (const ControlInfo& c : f.controls) {
            const std::string where = "form " + std::to_string(m.index) + " (" + m.name + ") control " + c.name + " " + Hex(c.id);
            if (c.order == 0xFFFF) continue;
            CheckTextsApart(skin, c, where, errors);
            // Both sides must reach the minimum, so 100 x 59 is reported on a screen form, where
            // it is 60.
            if ((c.type == 0 || c.type == 9) && c.state == 2 && (c.rect[2] < minTarget || c.rect[3] < minTarget))
                errors->push_back(where + ": a touch target of " + std::to_string(c.rect[2]) + " x " + std::to_string(c.rect[3]) +
                                  " px, less than " + std::to_string(minTarget) + " each way");
            for (const auto& st : TextStyles(skin, c)) {
                if (st.second >= skin.design.styles.size()) continue;
                const TextStyleInfo& ts = skin.design.styles[st.second];
                if (ts.size < minText)
                    errors->push_back(where + ": text of " + std::to_string(ts.size) + " px, less than " + std::to_string(minText));
                const std::vector<uint32_t>* back = OwnBackdrop(skin, c, st.first);
                if (!back) back = BackdropBehind(skin, f, c);
                // Declared outside the branch because `back` may point to it until the contrast
                // loop below has finished.
                std::vector<uint32_t> halo;
                // The outline colour stands in as the background only when no picture was found; a
                // picture takes precedence over it.
                if (!back && ts.outline) {
                    halo.push_back(ts.outlineRgb);
                    back = &halo;
                }
                if (!back) {
                    errors->push_back(where + ": text with nothing opaque behind it");
                    continue;
                }
                // The text must stand out from each colour of the backdrop, so one close colour in
                // a picture is enough for a message.
                for (uint32_t bg : *back) {
                    const double r = ContrastRatio(ts.rgb, bg);
                    // The small allowance keeps a ratio of exactly 4.5 from failing through
                    // floating-point rounding.
                    if (r + 1e-9 < MIN_CONTRAST) {
                        char ratio[16];
                        std::snprintf(ratio, sizeof(ratio), "%.2f", r);
                        errors->push_back(where + ": text " + Rgb(ts.rgb) + " on " + Rgb(bg) + " has a contrast of " + ratio +
                                          ":1, less than 4.5:1");
                    }
                }
            }
            if (onMap && c.visible && OwnBackdrop(skin, c, 0)) {
                // Control rectangles are relative to their form, while ROAD_AHEAD is in screen
                // pixels. In a form at y = 300, a control at y = 10 starts at 310 and can still
                // reach the area, which ends at 320.
                const int abs[4] = {f.rect[0] + c.rect[0], f.rect[1] + c.rect[1], c.rect[2], c.rect[3]};
                if (Meets(abs, ROAD_AHEAD)) errors->push_back(where + ": an opaque panel over the road ahead of the vehicle");
            }
        }
    }
    std::set<std::string> seen;
    for (const std::string& e : all)
        if (seen.insert(e).second) out->push_back(e);
}

}  // namespace skinc
