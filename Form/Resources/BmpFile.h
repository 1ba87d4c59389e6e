// A ".bmp" file (uncompressed, 1 to 32 bits a pixel) read whole, with the
// interface's colour keying applied when its pixels are copied out.
#pragma once

#include <string>

#include "Form/Resources/ImageFile.h"

#pragma pack(push, 2)
struct BmpFileHeader {
    uint16_t type;   // 0x4D42 "BM"
    uint32_t fileSize;
    uint16_t reserved1;
    uint16_t reserved2;
    uint32_t dataOffset;
};
#pragma pack(pop)
static_assert(sizeof(BmpFileHeader) == 14, "BMP file header");
static_assert(offsetof(BmpFileHeader, dataOffset) == 10, "BMP file header");

struct BmpInfoHeader {
    uint32_t headerSize;
    int32_t width;
    int32_t height;   // negative: top row first
    uint16_t planes;
    uint16_t bitsPerPixel;
    uint32_t compression;
    uint32_t imageSize;
    int32_t xResolution;
    int32_t yResolution;
    uint32_t colorsUsed;
    uint32_t colorsImportant;
};
static_assert(sizeof(BmpInfoHeader) == 40, "BMP information header");

class BmpFile : public ImageFile {
public:
    // Largest width or height accepted; bigger files are refused.
    static constexpr int32_t kMaxSide = 4096;

    explicit BmpFile(const char* path);
    ~BmpFile() override;
    int Load() override;
    bool IsLoaded() const override { return loaded_ != 0; }
    int32_t GetWidth() const override { return info_.width; }
    int32_t GetHeight() const override { return info_.height < 0 ? -info_.height : info_.height; }
    bool HasPalette() const override { return paletteCount_ > 0; }
    uint32_t GetPaletteCount() const override { return paletteCount_; }
    void GetPalette(uint32_t* out) const override;
    uint32_t GetBitsPerPixel() const override { return info_.bitsPerPixel; }
    uint32_t GetImageSize() const override;
    void CopyPixels(void* out) const override;
    bool IsBottomUp() const { return bottomUp_ != 0; }

private:
    void Release();
    std::string path_;
    uint8_t loaded_ = 0;
    uint8_t bottomUp_ = 1;
    uint32_t paletteCount_ = 0;
    BmpFileHeader file_{};
    BmpInfoHeader info_{};
    uint8_t* palette_ = nullptr;   // 4-byte entries blue, green, red, reserved
    uint8_t* data_ = nullptr;
    uint32_t dataSize_ = 0;
};
