// A picture file read into memory.
#pragma once

#include <cstdint>

#include "Cell/UIFW.h"

class ImageFile : public UIObject {
public:
    ~ImageFile() override {}
    virtual int Load() = 0;   // 1 when loaded
    virtual bool IsLoaded() const = 0;
    virtual int32_t GetWidth() const = 0;
    virtual int32_t GetHeight() const = 0;
    virtual bool HasPalette() const = 0;
    virtual uint32_t GetPaletteCount() const = 0;
    virtual void GetPalette(uint32_t* out) const = 0;   // GetPaletteCount() entries 0x00RRGGBB
    virtual uint32_t GetBitsPerPixel() const = 0;
    virtual uint32_t GetImageSize() const = 0;          // packed rows, top row first
    virtual void CopyPixels(void* out) const = 0;       // GetImageSize() bytes, keyed
};
