// Type 8: a picture read from a ".bmp" file, drawn at the control's corner.
#pragma once

#include "Cell/UIString.h"
#include "Form/Components/ControlPicture.h"
#include "Form/Components/UIComponent.h"
#include "Form/Resources/BitmapResource.h"
#include "platform/vkl/VKL.h"

class BmpImage : public UIComponent {
public:
    BmpImage() {}
    BmpImage(uint32_t id, uint32_t order, UIComponent* parent, uint32_t state, uint32_t drawMode,
             uint8_t alpha)
        : UIComponent(id, order, parent, state, drawMode, alpha) {}
    ~BmpImage() override {}

    void Draw(GFX_Context* context) override;
    uint32_t GetType() const override { return 8; }
    BmpImage* AsBmpImage() override { return this; }
    int LoadAttributes(const uint8_t* data, uint32_t size) override;
    uint32_t SaveAttributes(uint8_t* buffer) override;

    // 0; a file that does not load leaves the picture as it was.
    int SetImageFile(const UIString& path, int redrawMode);

private:
    UIString path_;
    ControlPicture picture_;
    BitmapResource bitmap_;
    VKL_Thread_Mutex lock_;
};
