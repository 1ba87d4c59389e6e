// The skin's colour table, registered with the graphics library as its palette.
#pragma once

#include <cstdint>

#include "Form/Resources/Resource.h"
#include "Form/Resources/SkinRecords.h"
#include "platform/gfx/GFX.h"

class ResourcePalette : public UIObject {
public:
    ResourcePalette();
    ~ResourcePalette() override {}
    virtual int GetKind() const { return RESOURCE_KIND_PALETTE; }
    virtual int32_t GetValue() const { return 0; }
    // Block {u32 count, count colours}; `size` is the block's byte size.
    virtual int LoadFrom(const void* block, uint32_t size);
    // Writes the same block (when `block` is not null) and returns its size.
    virtual uint32_t SaveTo(void* block) const;

    // Takes `count` colours 0x00RRGGBB; a count of 0 or above 256 changes nothing.
    void SetColors(uint32_t count, const uint32_t* colors);
    uint32_t GetCount() const { return count_; }
    uint32_t GetColor(uint32_t index) const { return index < count_ ? colors_[index] : 0; }
    GFX_PaletteDescriptor* GetDescriptor() { return &descriptor_; }
    void SetKeyMode(uint8_t mode) { keyMode_ = mode; }

private:
    uint32_t colors_[RSS_MAX_COLORS] = {};
    uint32_t count_ = 0;
    uint8_t keyMode_ = 0;
    GFX_PaletteEntry entries_[RSS_MAX_COLORS] = {};
    GFX_PaletteDescriptor descriptor_;
};
