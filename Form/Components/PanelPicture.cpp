/*
 * Keeps one bitmap whose pixel block is registered with the resource manager, the reference going
 * into the record. Both setters start with Allocate, which drops the former picture and leaves a
 * zeroed block, then copy the source into it or let Scale fit it. Free undoes registration and
 * allocation together, so a null block_ means that there is no picture.
 */
#include "Form/Components/PanelPicture.h"

#include <cstring>

#include "Cell/UIFW.h"
#include "Form/ResourceManager.h"
#include "Form/Resources/ImageFile.h"

PanelPicture::~PanelPicture() { Free(); }

void PanelPicture::Free() {
    if (!block_) return;
    // Released before the memory goes back, so that the manager holds no reference to a freed
    // block.
    ResourceManager::GetInstance().ReleasePixels(record_.pixels);
    VKL_Free(UIFW_GetAllocator(), block_);
    block_ = nullptr;
    record_ = RssBitmap{};
}

bool PanelPicture::Allocate(int32_t width, int32_t height, uint32_t bitsPerPixel) {
    Free();
    // The record keeps both sides in 16 bits. The size below is computed in 64 bits because 65535
    // x 65535 x 4 does not fit in 32.
    if (width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF) return false;
    const uint64_t size = static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 4;
    if (size > ResourceManager::kMaxRegionSize) return false;
    uint8_t* block = static_cast<uint8_t*>(VKL_Malloc(UIFW_GetAllocator(), static_cast<uint32_t>(size)));
    if (!block) return false;
    const uint32_t reference = ResourceManager::GetInstance().RegisterPixels(block, static_cast<uint32_t>(size));
    // block_ is not set yet, so Free would not return this block; it has to go back here.
    if (reference == 0) {
        VKL_Free(UIFW_GetAllocator(), block);
        return false;
    }
    std::memset(block, 0, static_cast<size_t>(size));
    block_ = block;
    record_.id = 0xFFFFFFFFu;
    record_.width = static_cast<uint16_t>(width);
    record_.height = static_cast<uint16_t>(height);
    record_.bitsPerPixel = static_cast<uint16_t>(bitsPerPixel);
    // Follows the depth, unlike the block: 100 x 50 at 16 bits still has a block of 20000 bytes.
    record_.byteSize = RssPackedSize(bitsPerPixel, static_cast<uint32_t>(width), static_cast<uint32_t>(height));
    record_.fileOffset = 0;
    record_.pixels = reference;
    return true;
}

// Depths other than 16, 24 and 32 leave the block as allocated (empty).
void PanelPicture::Scale(const void* source, int32_t sourceWidth, int32_t sourceHeight) {
    const int w = record_.width, h = record_.height;
    switch (record_.bitsPerPixel) {
    case 16: GFX_ScaleImage16(source, sourceWidth, sourceHeight, block_, w, h); break;
    case 24: GFX_ScaleImage24(source, sourceWidth, sourceHeight, block_, w, h); break;
    case 32: GFX_ScaleImage32(source, sourceWidth, sourceHeight, block_, w, h); break;
    default: break;
    }
}

bool PanelPicture::SetPixels(int32_t width, int32_t height, uint32_t bitsPerPixel, const void* pixels,
                             int32_t sourceWidth, int32_t sourceHeight) {
    if (!Allocate(width, height, bitsPerPixel)) return false;
    // No source still counts as success: the picture exists at the asked size with zeroed pixels.
    if (!pixels || sourceWidth <= 0 || sourceHeight <= 0) return true;
    if (sourceWidth == width && sourceHeight == height) {
        // At most the block: a depth above 32 bits cannot be held.
        const uint64_t bytes = static_cast<uint64_t>(width) * height * (bitsPerPixel / 8);
        const uint64_t room = static_cast<uint64_t>(width) * height * 4;
        std::memcpy(block_, pixels, static_cast<size_t>(bytes < room ? bytes : room));
    } else {
        Scale(pixels, sourceWidth, sourceHeight);
    }
    return true;
}

bool PanelPicture::SetFile(const ImageFile& file, int32_t width, int32_t height) {
    const uint32_t bpp = file.GetBitsPerPixel();
    if (!Allocate(width, height, bpp)) return false;
    if (file.GetWidth() == width && file.GetHeight() == height) {
        if (file.GetImageSize() <= static_cast<uint64_t>(width) * height * 4) file.CopyPixels(block_);
        return true;
    }
    const uint32_t size = file.GetImageSize();
    if (size == 0) return true;
    uint8_t* buffer = static_cast<uint8_t*>(VKL_Malloc(UIFW_GetAllocator(), size));
    if (!buffer) {
        // Drops the block just allocated, so that GetRecord gives null instead of an empty
        // picture.
        Free();
        return false;
    }
    file.CopyPixels(buffer);
    Scale(buffer, file.GetWidth(), file.GetHeight());
    VKL_Free(UIFW_GetAllocator(), buffer);
    return true;
}
