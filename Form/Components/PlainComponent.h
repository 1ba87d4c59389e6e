// Type 3: a graphics-library object (a symbol icon) drawn at the control's corner.
#pragma once

#include "Form/Components/UIComponent.h"

class PlainComponent : public UIComponent {
public:
    PlainComponent() {}
    PlainComponent(uint32_t id, uint32_t order, UIComponent* parent, uint32_t state,
                   uint32_t drawMode, uint8_t alpha)
        : UIComponent(id, order, parent, state, drawMode, alpha) {}
    ~PlainComponent() override {}

    void Draw(GFX_Context* context) override;
    uint32_t GetType() const override { return 3; }
    PlainComponent* AsPlainComponent() override { return this; }
    int LoadAttributes(const uint8_t* data, uint32_t size) override;
    uint32_t SaveAttributes(uint8_t* buffer) override;

    uint32_t GetObjectHandle() const { return object_; }

private:
    // Zero stands for no object and makes Draw return early. Only LoadAttributes sets the handle,
    // from a 16-bit field, so it stays within 0 to 65535 and SaveAttributes can narrow it without
    // loss.
    uint32_t object_ = 0;
};
