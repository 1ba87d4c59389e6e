/*
 * Keeps the skin's colours twice: as plain values for saving, and as entries behind the graphics
 * library's palette descriptor. SetColors fills both, and LoadFrom goes through it, so they stay
 * in step.
 */
#include "Form/Resources/ResourcePalette.h"

#include <cstring>

ResourcePalette::ResourcePalette() : descriptor_{RSS_MAX_COLORS, 0, 0, entries_} {}

void ResourcePalette::SetColors(uint32_t count, const uint32_t* colors) {
    if (count == 0 || count > RSS_MAX_COLORS || !colors) return;
    std::memcpy(colors_, colors, count * sizeof(uint32_t));
    count_ = count;
    // Entries of a larger earlier table must not outlive it.
    std::memset(entries_, 0, sizeof(entries_));
    // The descriptor is its own handle, so opening it again at a skin change
    // holds nothing new.
    GFX_PaletteDescriptor* handle = GFX_OpenPalette(&descriptor_);
    for (uint32_t i = 0; i < count; ++i) {
        // Colour value 0 marks a transparent entry.
        const int mode = colors_[i] == 0 ? GFX_PALETTE_TRANSPARENT : GFX_PALETTE_ORDINARY;
        if (GFX_SetPaletteEntry(handle, static_cast<int>(i), colors_[i], mode, 0) != 0)
            VKL_Fenrik_AssertHook(0);
    }
}

int ResourcePalette::LoadFrom(const void* block, uint32_t size) {
    if (!block || size < 4) return 0;
    uint32_t count;
    std::memcpy(&count, block, 4);
    // The count is bounded before the multiplication, which therefore cannot overflow; 3 colours
    // need (3 + 1) * 4 = 16 bytes. A refused block leaves the current colours alone.
    if (count == 0 || count > RSS_MAX_COLORS || size < (count + 1) * 4) return 0;
    uint32_t colors[RSS_MAX_COLORS];
    std::memcpy(colors, static_cast<const uint8_t*>(block) + 4, count * 4);
    SetColors(count, colors);
    return 1;
}

// With a null block only the needed size is returned, so a caller can ask before allocating.
uint32_t ResourcePalette::SaveTo(void* block) const {
    if (block) {
        std::memcpy(block, &count_, 4);
        std::memcpy(static_cast<uint8_t*>(block) + 4, colors_, count_ * 4);
    }
    return (count_ + 1) * 4;
}
