/*
 * Measures, cuts, wraps and searches text character by character, then works out where its lines
 * go in a rectangle. Layout splits the text at '\n' and passes each line to WrapLine or CutLine,
 * which step with CharLength and measure with Width. The result still separates lines with '\n',
 * which is what TextBlock counts when it places the block.
 */
#include "Form/Components/TextLayout.h"

#include <vector>

#include "Form/Resources/TextAlignResource.h"
#include "Form/Resources/TextStyleResource.h"

size_t TextLayout::CharLength(const char* text, size_t at, size_t length) {
    if (at >= length) return 0;
    const unsigned char c = static_cast<unsigned char>(text[at]);
    if (c >= 0x20 && c <= 0x7e) return 1;
    return at + 1 < length ? 2 : 1;
}

int32_t TextLayout::Width(const TextStyleResource& style, const char* text, size_t length) {
    if (length == 0) return 0;
    UIPlainText part(text, length);
    return style.TextWidth(part.c_str());
}

UIPlainText TextLayout::CutLine(const TextStyleResource& style, const UIPlainText& line, int32_t width, Cut cut) {
    // A line stays whole only when there is room for ".." beside it: with dots 10 and width 100, a
    // line of 95 is cut.
    const int32_t dots = style.TextWidth("..");
    const char* s = line.data();
    const size_t n = line.size();
    // A prefix is never wider than a longer one (advances and spacings are not negative), so
    // the longest prefix that fits with ".." is found by halving over the character starts
    // rather than by measuring every prefix: a whole line that fits takes one measure.
    if (n == 0 || Width(style, s, n) + dots <= width) return line;
    std::vector<size_t> ends;   // the end of each character
    for (size_t at = 0; at < n;) ends.push_back(at += CharLength(s, at, n));
    size_t fit = 0, over = ends.size();   // ends[fit - 1] fits (none when 0), ends[over - 1] does not
    // With five characters of which three fit, mid goes 2, 3, 4 and the loop stops at fit 3, over
    // 4.
    while (over - fit > 1) {
        const size_t mid = fit + (over - fit) / 2;
        if (Width(style, s, ends[mid - 1]) + dots > width) {
            over = mid;
        } else {
            fit = mid;
        }
    }
    const size_t taken = fit ? ends[fit - 1] : 0;
    if (dots > width) return UIPlainText("..");
    if (cut == kKeepTaken) return UIPlainText(s, taken) + "..";
    // Not all of it fits: the last character taken makes room for "..".
    size_t keep = 0;
    // Stops one character short of taken: three one-byte characters taken leave keep at 2, and a
    // single one leaves just "..".
    for (size_t at = 0; at < taken;) {
        const size_t next = at + CharLength(s, at, n);
        if (next >= taken) break;
        keep = at = next;
    }
    UIPlainText out(s, keep);
    out += "..";
    return out;
}

UIPlainText TextLayout::WrapLine(const TextStyleResource& style, const UIPlainText& line, int32_t width) {
    UIPlainText out;
    const char* s = line.data();
    const size_t n = line.size();
    size_t start = 0;
    for (size_t at = 0; at < n;) {
        const size_t next = at + CharLength(s, at, n);
        // Without at > start, a character wider than the whole width would get an empty line
        // before it. With characters of 12 and width 30, the break falls before the third.
        if (at > start && Width(style, s + start, next - start) > width) {
            out += '\n';
            start = at;
        }
        out.append(s + at, next - at);
        at = next;
    }
    return out;
}

UIPlainText TextLayout::Layout(const TextStyleResource& style, const UIPlainText& text, int32_t width, bool wrap, Cut cut) {
    UIPlainText out;
    size_t start = 0;
    for (;;) {
        // Splitting has to come first, because CharLength would take '\n' as the lead of a
        // two-byte character. A GBK trail byte is at least 0x40, so this search does not hit half
        // a character.
        const size_t end = text.find('\n', start);
        const UIPlainText line = text.substr(start, end == UIPlainText::npos ? UIPlainText::npos : end - start);
        out += wrap ? WrapLine(style, line, width) : CutLine(style, line, width, cut);
        if (end == UIPlainText::npos) break;
        out += '\n';
        start = end + 1;
    }
    return out;
}

namespace {

// The text with full-width lower-case Latin letters turned into capitals.
UIPlainText Fold(const UIPlainText& text) {
    UIPlainText out(text);
    for (size_t i = 0; i + 1 < out.size(); i += 2) {
        const unsigned char a = static_cast<unsigned char>(out[i]);
        const unsigned char b = static_cast<unsigned char>(out[i + 1]);
        if (a == 0xA3 && b >= 0xE1 && b <= 0xFA) out[i + 1] = static_cast<char>(b - 0x20);
    }
    return out;
}

}  // namespace

size_t TextLayout::FindFolded(const UIPlainText& line, const UIPlainText& needle) {
    if (needle.empty() || needle.size() > line.size()) return UIPlainText::npos;
    // Folding keeps the byte count, so a position in hay is also a position in line.
    const UIPlainText hay = Fold(line), key = Fold(needle);
    for (size_t at = 0; at + key.size() <= hay.size();) {
        if (hay.compare(at, key.size(), key) == 0) return at;
        // Steps over whole characters, so that a trail byte is not tried as the start of a match.
        at += static_cast<unsigned char>(hay[at]) < 0x80 ? 1 : 2;
    }
    return UIPlainText::npos;
}

int32_t TextBlock::LineStep(const TextStyleResource& style) {
    const RssTextStyle* r = style.GetRecord();
    return style.TextHeight("A") + (r ? static_cast<uint8_t>(r->lineSpacing) : 0);
}

int32_t TextBlock::BlockTop(const TextStyleResource& style, const TextAlignResource& align,
                            const UIPlainText& text, int32_t y, int32_t height) {
    int32_t lines = 1;
    for (char c : text) lines += c == '\n';
    const RssTextStyle* r = style.GetRecord();
    const int32_t spacing = r ? static_cast<uint8_t>(r->lineSpacing) : 0;
    // Spacing counts between lines only, so the last one is taken off: three lines of height 16
    // with spacing 4 give 3 * 20 - 4 = 56.
    const int32_t total = lines * LineStep(style) - spacing;
    return align.AlignY(y, height, total);
}

int32_t TextBlock::LineX(const TextStyleResource& style, const TextAlignResource& align,
                         const char* text, size_t length, int32_t x, int32_t width) {
    return align.AlignX(x, width, TextLayout::Width(style, text, length));
}
