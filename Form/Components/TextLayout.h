// The one text walk of the controls: GBK characters (a byte from 0x20 to 0x7e
// is a one-byte character, any other byte starts a two-byte character), lines
// cut with ".." to a pixel width, and lines wrapped at the character that
// overflows. A lead byte at the very end of a text counts as one byte, so no
// walk ever steps past the terminating 0.
#pragma once

#include <cstddef>

#include "Cell/UIString.h"

class TextStyleResource;

class TextLayout {
public:
    // Bytes of the character starting at text[at] within `length` bytes (0 at the end).
    static size_t CharLength(const char* text, size_t at, size_t length);
    // Pixel width of `length` bytes of `text` in `style`.
    static int32_t Width(const TextStyleResource& style, const char* text, size_t length);
    // What a cut line keeps of the characters taken while their width plus the
    // width of ".." fits: the button and the label drop the last one taken, the
    // richer controls keep them all.
    enum Cut { kDropLastTaken, kKeepTaken };
    // The line cut to `width` pixels by `cut`, ".." appended when not all of it
    // fits; when not even ".." fits, "..".
    static UIPlainText CutLine(const TextStyleResource& style, const UIPlainText& line, int32_t width, Cut cut);
    // The line with "\n" put before every character that would make the running
    // line wider than `width` (never before the first character of a line).
    static UIPlainText WrapLine(const TextStyleResource& style, const UIPlainText& line, int32_t width);
    // Every "\n"-separated line cut by `cut` (wrap false) or wrapped (wrap true).
    static UIPlainText Layout(const TextStyleResource& style, const UIPlainText& text, int32_t width, bool wrap, Cut cut);
    // First byte position of `needle` in `line`, comparing full-width Latin
    // lower-case letters (0xA3 0xE1..0xFA) as their capitals; npos when absent.
    static size_t FindFolded(const UIPlainText& line, const UIPlainText& needle);
};

class TextAlignResource;

// A block of "\n"-separated lines placed in a rectangle by an alignment.
class TextBlock {
public:
    struct Line {
        const char* text;
        size_t length;
        int32_t x;
        int32_t y;
    };
    // Height of one line of `style` plus its line spacing.
    static int32_t LineStep(const TextStyleResource& style);
    // Calls `each` for every line of `text` at its place in {x, y, width,
    // height}: the block aligned vertically on its total height, each line
    // horizontally on its width; returns the number of lines.
    template <typename Each>
    static int Place(const TextStyleResource& style, const TextAlignResource& align,
                     const UIPlainText& text, int32_t x, int32_t y, int32_t width, int32_t height,
                     Each each);

private:
    static int32_t BlockTop(const TextStyleResource& style, const TextAlignResource& align,
                            const UIPlainText& text, int32_t y, int32_t height);
    static int32_t LineX(const TextStyleResource& style, const TextAlignResource& align,
                         const char* text, size_t length, int32_t x, int32_t width);
};

template <typename Each>
int TextBlock::Place(const TextStyleResource& style, const TextAlignResource& align,
                     const UIPlainText& text, int32_t x, int32_t y, int32_t width, int32_t height,
                     Each each) {
    int32_t lineY = BlockTop(style, align, text, y, height);
    const int32_t step = LineStep(style);
    int count = 0;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find('\n', start);
        const size_t length = (end == UIPlainText::npos ? text.size() : end) - start;
        const char* line = text.data() + start;
        each(Line{line, length, LineX(style, align, line, length, x, width), lineY});
        ++count;
        lineY += step;
        if (end == UIPlainText::npos) break;
        start = end + 1;
    }
    return count;
}
