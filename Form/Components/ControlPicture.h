// A picture that a control read from a ".bmp" file: its own bitmap record
// (id -1) and the pixels the record refers to, owned here.
#pragma once

#include "Cell/UIObject.h"
#include "Form/Resources/SkinRecords.h"

class ControlPicture : public UIObject {
public:
    ControlPicture() {}
    ~ControlPicture() override;
    ControlPicture(const ControlPicture&) = delete;
    ControlPicture& operator=(const ControlPicture&) = delete;

    // Reads the file; on success the earlier pixels are freed and true is
    // returned. A file that does not load leaves the picture as it was.
    virtual bool LoadFile(const char* path);
    virtual void Free();

    bool IsLoaded() const { return block_ != nullptr; }
    RssBitmap* GetRecord() { return block_ ? &record_ : nullptr; }

private:
    RssBitmap record_{};
    uint8_t* block_ = nullptr;
};
