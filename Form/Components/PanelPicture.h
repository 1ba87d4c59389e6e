// A picture held at a control's size: its own bitmap record (id -1) and the
// pixels behind it, width x height x 4 bytes whatever the depth, so that a
// later picture of another depth fits in the same block. Pictures of another
// size are scaled by the graphics library.
#pragma once

#include "Cell/UIObject.h"
#include "Form/Resources/SkinRecords.h"

class ImageFile;

class PanelPicture : public UIObject {
public:
    PanelPicture() {}
    ~PanelPicture() override;
    PanelPicture(const PanelPicture&) = delete;
    PanelPicture& operator=(const PanelPicture&) = delete;

    // Raw pixels of `bitsPerPixel` (rows packed, top row first) of
    // sourceWidth x sourceHeight, copied or scaled to width x height. False
    // (the picture gone) when the block cannot be had.
    virtual bool SetPixels(int32_t width, int32_t height, uint32_t bitsPerPixel, const void* pixels,
                           int32_t sourceWidth, int32_t sourceHeight);
    // The pixels of a loaded file, copied or scaled to width x height.
    virtual bool SetFile(const ImageFile& file, int32_t width, int32_t height);
    virtual void Free();

    RssBitmap* GetRecord() { return block_ ? &record_ : nullptr; }

private:
    bool Allocate(int32_t width, int32_t height, uint32_t bitsPerPixel);
    void Scale(const void* source, int32_t sourceWidth, int32_t sourceHeight);

    RssBitmap record_{};
    uint8_t* block_ = nullptr;
};
