/*
 * Reads an uncompressed BMP into a palette block and a data block, and hands out its pixels as
 * packed rows, top row first. Load checks the headers against each other and against the real file
 * size before it allocates, so the copying code can index the data without further tests. The
 * blocks stay as they were in the file; row order, padding and colour keying are dealt with on
 * each copy. Load has to succeed before pixels can be copied, and may be called again.
 */
#include "Form/Resources/BmpFile.h"

#include <cstring>

namespace {

// A refusal names the file and the reason on one line.
int Refuse(const std::string& path, const char* why) {
    VKL_Fenrik_DebugPrintf("[UIFW] bmp refused: %s: %s\n", path.c_str(), why);
    return 0;
}

bool ReadExactly(int32_t handle, void* buffer, uint32_t size) {
    return VKL_Fenrik_File_Read(handle, buffer, size) == static_cast<int32_t>(size);
}

class FileCloser {
public:
    explicit FileCloser(int32_t handle) : handle_(handle) {}
    ~FileCloser() { VKL_Fenrik_File_Close(handle_); }
    FileCloser(const FileCloser&) = delete;
    FileCloser& operator=(const FileCloser&) = delete;

private:
    int32_t handle_;
};

// The file as named, else a file of that name in any case: skins name their
// pictures in more than one spelling ("logo.bmp", "Logo.bmp").
int32_t OpenNoCase(const std::string& path) {
    int32_t handle = VKL_Fenrik_File_Open(path.c_str(), VKL_FILE_READ, VKL_FILE_BINARY);
    // A name with wildcard characters gets no second try, as the search would take it for a
    // pattern and could open an unrelated file.
    if (handle > 0 || path.find_first_of("*?[") != std::string::npos) return handle;
    VKL_Fenrik_FindData found;
    const int32_t find = VKL_Fenrik_FindFirst(path.c_str(), &found);
    if (find < 0) return 0;
    VKL_Fenrik_FindClose(find);
    // The search result is joined to the folder of the requested path, which keeps its last slash:
    // "skin/logo.bmp" gives "skin/".
    const size_t slash = path.find_last_of("/\\");
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    return VKL_Fenrik_File_Open((folder + found.name).c_str(), VKL_FILE_READ, VKL_FILE_BINARY);
}

uint32_t Stride(uint32_t bpp, uint32_t width) {
    // Rows in the file are padded to 4 bytes: 5 pixels of 24 bits are 120 bits, so (120 + 31) / 32
    // * 4 = 16 bytes, of which 15 are pixels.
    return static_cast<uint32_t>((static_cast<uint64_t>(bpp) * width + 31) / 32 * 4);
}

}  // namespace

BmpFile::BmpFile(const char* path) : path_(path ? path : "") {}

BmpFile::~BmpFile() { Release(); }

void BmpFile::Release() {
    VKL_Allocator a = UIFW_GetAllocator();
    if (palette_) VKL_Free(a, palette_);
    if (data_) VKL_Free(a, data_);
    palette_ = data_ = nullptr;
    dataSize_ = 0;
    paletteCount_ = 0;
    loaded_ = 0;
}

int BmpFile::Load() {
    if (path_.empty()) return 0;
    Release();
    const int32_t handle = OpenNoCase(path_);
    if (handle <= 0) return 0;
    // From here on each return closes the handle, so the refusals below need no close of their
    // own.
    FileCloser closer(handle);
    const int32_t actualSize = VKL_Fenrik_File_Size(handle);
    if (!ReadExactly(handle, &file_, sizeof(file_))) return Refuse(path_, "truncated file header");
    if (file_.type != 0x4D42) return Refuse(path_, "not a BMP file");
    if (!ReadExactly(handle, &info_, sizeof(info_))) return Refuse(path_, "truncated information header");
    if (info_.compression != 0) return Refuse(path_, "compressed");
    if (info_.headerSize < sizeof(info_)) return Refuse(path_, "bad information header size");
    if (info_.width <= 0 || info_.width > kMaxSide || info_.height == 0 ||
        info_.height < -kMaxSide || info_.height > kMaxSide)
        return Refuse(path_, "bad width or height");
    bottomUp_ = info_.height < 0 ? 0 : 1;
    const uint32_t bpp = info_.bitsPerPixel;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        return Refuse(path_, "bad bits per pixel");

    uint32_t count = info_.colorsUsed;
    // Zero colours used means a full palette at low depths, such as 16 entries for 4 bits; from 16
    // bits up it means no palette.
    if (count == 0 && bpp < 16) count = 1u << bpp;
    if (count > 256 || (bpp < 16 && count > (1u << bpp))) return Refuse(path_, "bad palette size");
    // The palette follows the information header at its declared size, which may exceed the 40
    // bytes read: a size of 124 puts it at 14 + 124 = 138.
    const uint64_t paletteStart = sizeof(file_) + static_cast<uint64_t>(info_.headerSize);
    // Keeps the palette clear of the pixel data and the offset within the file, so that the size
    // subtraction below cannot wrap and both seek offsets fit a signed 32-bit value.
    if (file_.dataOffset < paletteStart + count * 4ull || actualSize < 0 ||
        file_.dataOffset > static_cast<uint32_t>(actualSize))
        return Refuse(path_, "bad data offset");

    VKL_Allocator allocator = UIFW_GetAllocator();
    if (count > 0) {
        palette_ = static_cast<uint8_t*>(VKL_Malloc(allocator, count * 4));
        if (!palette_) return 0;
        std::memset(palette_, 0, count * 4);
        if (VKL_Fenrik_File_Seek(handle, static_cast<int32_t>(paletteStart), VKL_SEEK_SET) < 0 ||
            !ReadExactly(handle, palette_, count * 4)) {
            Release();
            return Refuse(path_, "truncated palette");
        }
        paletteCount_ = count;
    }
    // The data runs to the end of the file as it really is, whatever the header says.
    const uint32_t size = static_cast<uint32_t>(actualSize) - file_.dataOffset;
    const uint64_t needed = static_cast<uint64_t>(Stride(bpp, info_.width)) * GetHeight();
    if (size < needed) {
        Release();
        return Refuse(path_, "pixel data shorter than the picture");
    }
    data_ = static_cast<uint8_t*>(VKL_Malloc(allocator, size ? size : 1));
    if (!data_) {
        Release();
        return 0;
    }
    if (VKL_Fenrik_File_Seek(handle, static_cast<int32_t>(file_.dataOffset), VKL_SEEK_SET) < 0 ||
        !ReadExactly(handle, data_, size)) {
        Release();
        return Refuse(path_, "short read");
    }
    dataSize_ = size;
    // Set only after the last read, because CopyPixels relies on this flag alone before it touches
    // the data.
    loaded_ = 1;
    return 1;
}

uint32_t BmpFile::GetImageSize() const {
    // Must give the same row size as CopyPixels, since callers size their buffer by it. A 1-bit
    // row of 10 pixels takes (10 + 7) / 8 = 2 bytes, without the file's padding.
    return static_cast<uint32_t>((static_cast<uint64_t>(info_.bitsPerPixel) * GetWidth() + 7) / 8 *
                                 GetHeight());
}

void BmpFile::GetPalette(uint32_t* out) const {
    if (!out || !palette_) return;
    for (uint32_t i = 0; i < paletteCount_; ++i) {
        uint32_t b = palette_[i * 4], g = palette_[i * 4 + 1], r = palette_[i * 4 + 2];
        // Near-black entries are raised to 0x080808, so none comes out as 0: 0x000503 becomes
        // 0x080808. The true-colour pixels below are raised only when exactly black.
        if (r < 8 && g < 8 && b < 8) r = g = b = 8;
        out[i] = r << 16 | g << 8 | b;
    }
}

void BmpFile::CopyPixels(void* out) const {
    if (!out || !loaded_) return;
    const uint32_t bpp = info_.bitsPerPixel;
    const uint32_t width = static_cast<uint32_t>(GetWidth());
    const uint32_t height = static_cast<uint32_t>(GetHeight());
    const uint32_t stride = Stride(bpp, width);
    const uint32_t row = (bpp * width + 7) / 8;
    uint8_t* dst = static_cast<uint8_t*>(out);
    // Load made sure that stride x height bytes are there.
    for (uint32_t y = 0; y < height; ++y) {
        // Bottom-up files store the last row first: with 3 rows, output row 0 comes from stored
        // row 2.
        const uint32_t source = bottomUp_ ? height - 1 - y : y;
        std::memcpy(dst + static_cast<size_t>(y) * row, data_ + static_cast<size_t>(source) * stride, row);
    }
    const size_t total = static_cast<size_t>(row) * height;
    if (bpp == 16) {
        for (size_t i = 0; i + 1 < total; i += 2) {
            uint32_t v = dst[i] | dst[i + 1] << 8;
            uint32_t r = v >> 10 & 31, g = v >> 5 & 31, b = v & 31;
            // Zero is kept for keyed pixels, so real black must move off it first. Black 0x0000
            // becomes 0x0421 and leaves as 0x8421 with the top bit set; magenta 0x7C1F becomes 0
            // and stays 0.
            if (r == 0 && g == 0 && b == 0) r = g = b = 1;
            else if (r == 31 && g == 0 && b == 31) r = b = 0;
            v = r << 10 | g << 5 | b;
            if (v != 0) v |= 0x8000;
            dst[i] = static_cast<uint8_t>(v);
            dst[i + 1] = static_cast<uint8_t>(v >> 8);
        }
    } else if (bpp == 24 || bpp == 32) {
        const size_t step = bpp / 8;
        for (size_t i = 0; i + step <= total; i += step) {
            uint8_t b = dst[i], g = dst[i + 1], r = dst[i + 2];
            if (r == 0 && g == 0 && b == 0) r = g = b = 8;
            else if (r == 255 && g == 0 && b == 255) r = b = 0;
            // 24-bit pixels leave with red first, while 32-bit ones keep the file's blue-first
            // order and their fourth byte. Depths below 16 bits pass through as palette indices.
            if (bpp == 24) {
                dst[i] = r;
                dst[i + 1] = g;
                dst[i + 2] = b;
            } else {
                dst[i] = b;
                dst[i + 1] = g;
                dst[i + 2] = r;
            }
        }
    }
}
