/*
 * Walks a form file image from header to directory to form records to controls, and stops at the
 * first disagreement with a message from Fail. Each step proves the bounds that the next read
 * depends on, so the order of the tests matters. Offsets are added in 64 bits so that large stored
 * values cannot wrap around and pass. A record is accepted only if its controls end exactly at its
 * size.
 */
#include "tools/skinc/FssCheck.h"

#include <cstring>

#include "Form/Resources/SkinRecords.h"

namespace skinc {
namespace {

// Returns false so that a caller can report and leave in one statement.
bool Fail(std::string* error, const std::string& text) {
    *error = "UI.fss refused: " + text;
    return false;
}

// Copies the bytes because a record may start at an address not aligned for T. The caller must
// have checked that sizeof(T) bytes are there.
template <typename T>
T At(const uint8_t* p) {
    T v;
    std::memcpy(&v, p, sizeof(v));
    return v;
}

// Smallest attribute block of each control type (texts come after it).
constexpr uint32_t kMinAttr[CONTROL_TYPE_COUNT] = {48, 28, 28, 12, 16, 36, 32, 40, 12, 84, 36, 32, 52};
constexpr bool kHasText[CONTROL_TYPE_COUNT] = {true, true, false, false, false, false, false,
                                               false, false, true, false, false, true};
// Offset of the text within the attribute block, used only where kHasText is true. There it lies 4
// bytes before the minimum size, as in 48 - 44.
constexpr uint32_t kTextAt[CONTROL_TYPE_COUNT] = {44, 24, 0, 0, 0, 0, 0, 0, 0, 80, 0, 0, 48};

}  // namespace

bool CheckFss(const uint8_t* image, size_t size, std::string* error) {
    if (!image || size < sizeof(FssHeader)) return Fail(error, "shorter than its header");
    FssHeader h;
    std::memcpy(&h, image, sizeof(h));
    if (h.width <= 0 || h.height <= 0) return Fail(error, "empty surface rectangle");
    // The form index must fit the top byte of a control id, which leaves room for 256 forms.
    if (h.formCount == 0 || h.formCount > 256) return Fail(error, "form count out of range");
    if (h.directoryOffset != 20 || h.directorySize != 12 * h.formCount)
        return Fail(error, "bad form directory");
    // Stored offsets count from byte 16, so the directory starts at 36; with two forms it ends at
    // 36 + 24 = 60.
    const uint64_t dirEnd = 16 + uint64_t(h.directoryOffset) + h.directorySize;
    if (dirEnd > size) return Fail(error, "form directory runs past the end");
    for (uint32_t i = 0; i < h.formCount; ++i) {
        const FssDirectoryEntry e = At<FssDirectoryEntry>(image + 36 + 12 * i);
        const std::string form = "form " + std::to_string(i) + ": ";
        if (e.index != i) return Fail(error, form + "directory index out of order");
        const uint64_t start = 16 + uint64_t(e.offset);
        if (e.size < sizeof(FssFormHead) + 12 + 4 || start < dirEnd || start + e.size > size)
            return Fail(error, form + "record outside the file");
        const uint8_t* rec = image + start;
        const FssFormHead fh = At<FssFormHead>(rec);
        if (fh.type != FSS_FORM_TYPE) return Fail(error, form + "not a form record");
        if (uint64_t(fh.sizeFrom4) + 4 != e.size) return Fail(error, form + "record size disagrees");
        // Keeps the page count at byte 28 and the control count at 4 + countOffset inside the
        // record before either is read.
        if (fh.countOffset < 16 + 12 || uint64_t(fh.countOffset) + 4 + 4 > e.size)
            return Fail(error, form + "bad attribute size");
        const uint32_t attrSize = fh.countOffset - 16;
        const uint32_t pageCount = At<uint32_t>(rec + 20 + 8);
        // For a countOffset of 32 the attributes take 16 bytes, which fits exactly one page: 12 +
        // 4. The 64-bit factor stops a huge page count from wrapping.
        if (attrSize != 12 + 4ull * pageCount) return Fail(error, form + "page list disagrees with its size");
        if (uint64_t(fh.controlPartSize) + 4 + fh.countOffset != e.size)
            return Fail(error, form + "control part size disagrees");
        const uint32_t controls = At<uint32_t>(rec + 4 + fh.countOffset);
        uint64_t at = 4 + uint64_t(fh.countOffset) + 4;
        for (uint32_t c = 0; c < controls; ++c) {
            const std::string ctl = form + "control " + std::to_string(c) + ": ";
            if (at + sizeof(FssControlHead) > e.size) return Fail(error, ctl + "runs past the record");
            const FssControlHead ch = At<FssControlHead>(rec + at);
            // Must come before the tables below are indexed by type.
            if (ch.type >= CONTROL_TYPE_COUNT) return Fail(error, ctl + "unknown control type");
            if (ch.attrSize < kMinAttr[ch.type] || ch.attrSize % 4 != 0)
                return Fail(error, ctl + "attribute block too small");
            // Must precede the text search, which reads through the whole attribute block.
            if (at + sizeof(FssControlHead) + ch.attrSize > e.size)
                return Fail(error, ctl + "attributes run past the record");
            if ((ch.id >> 24) != i) return Fail(error, ctl + "id does not carry the form index");
            if (kHasText[ch.type]) {
                const uint8_t* attr = rec + at + sizeof(FssControlHead);
                // The first test also keeps the length given to memchr above zero.
                if (ch.attrSize <= kTextAt[ch.type] ||
                    !std::memchr(attr + kTextAt[ch.type], 0, ch.attrSize - kTextAt[ch.type]))
                    return Fail(error, ctl + "text not terminated inside its block");
            }
            at += sizeof(FssControlHead) + ch.attrSize;
        }
        if (at != e.size) return Fail(error, form + "bytes left after the controls");
    }
    return true;
}

}  // namespace skinc
