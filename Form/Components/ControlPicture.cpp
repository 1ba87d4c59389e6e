/*
 * Loads a bitmap file into a block owned here and registers that block with the resource manager,
 * whose reference goes into the record. The new block is complete before the old one is given up.
 */
#include "Form/Components/ControlPicture.h"

#include "Form/ResourceManager.h"
#include "Form/Resources/BmpFile.h"

ControlPicture::~ControlPicture() { Free(); }

// Failures return before Free is reached, so the earlier picture survives them.
bool ControlPicture::LoadFile(const char* path) {
    if (!path || !*path) return false;
    BmpFile* file = new BmpFile(path);
    if (!file) return false;
    file->Load();
    const uint32_t size = file->IsLoaded() ? file->GetImageSize() : 0;
    const uint32_t bpp = file->GetBitsPerPixel();
    // Every depth the file reader takes is kept (1, 4 and 8 bits too): the picture replaces the
    // one shown before even where the drawing has no blit for its depth.
    if (size == 0 || bpp == 0) {
        delete file;
        return false;
    }
    uint8_t* block = static_cast<uint8_t*>(VKL_Malloc(UIFW_GetAllocator(), size));
    ResourceManager& rm = ResourceManager::GetInstance();
    const uint32_t reference = block ? rm.RegisterPixels(block, size) : 0;
    if (reference == 0) {
        if (block) VKL_Free(UIFW_GetAllocator(), block);
        delete file;
        return false;
    }
    file->CopyPixels(block);
    // Must come before the new values are stored: Free releases whatever block_ and record_ hold
    // at that moment and clears both.
    Free();
    block_ = block;
    record_.id = 0xFFFFFFFFu;
    record_.width = static_cast<uint16_t>(file->GetWidth());
    record_.height = static_cast<uint16_t>(file->GetHeight());
    record_.bitsPerPixel = static_cast<uint16_t>(bpp);
    record_.byteSize = size;
    record_.fileOffset = 0;
    record_.pixels = reference;
    delete file;
    return true;
}

// Does nothing without a block, so repeated calls are harmless. The reference is released first,
// while the record still holds it and the pixels still exist.
void ControlPicture::Free() {
    if (!block_) return;
    ResourceManager::GetInstance().ReleasePixels(record_.pixels);
    VKL_Free(UIFW_GetAllocator(), block_);
    block_ = nullptr;
    record_ = RssBitmap{};
}
