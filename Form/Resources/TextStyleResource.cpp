/*
 * Measures and draws text by turning the selected style record into the graphics library's text
 * attributes. Both paths start from the attributes of the record's font and then lay the record's
 * size and spacing over them. Width and height queries share one measuring step, while drawing
 * also adds colour and effects. A record has to be selected before either path.
 */
#include "Form/Resources/TextStyleResource.h"

#include <cstring>

namespace {

bool Attributes(const RssTextStyle& style, GFX_TextAttributes* attributes) {
    GFX_FontDescriptor font;
    static_assert(sizeof(font) == sizeof(style.font), "font descriptor size");
    // The record holds the descriptor as raw bytes; copying them gives a properly aligned and
    // typed object.
    std::memcpy(&font, style.font, sizeof(font));
    std::memset(attributes, 0, sizeof(*attributes));
    if (GFX_GetFontAttributes(&font, attributes) != 0) VKL_Fenrik_AssertHook(0);
    return true;
}

// Forces full opacity: 0x00123456 becomes 0xFF123456.
uint32_t Argb(uint32_t rgb) { return (rgb & 0x00FFFFFFu) | 0xFF000000u; }

}  // namespace

bool TextStyleResource::Measure(const char* text, GFX_TextExtent* extent) const {
    // Cleared before the checks, so a failed measurement still leaves a defined extent.
    extent->width = extent->height = 0;
    if (!record_) {
        VKL_Fenrik_AssertHook(0);
        return false;
    }
    if (!text) return false;
    GFX_TextAttributes attributes;
    Attributes(*record_, &attributes);
    attributes.fontSize = static_cast<uint8_t>(record_->fontSize);
    // A spacing of 0 keeps the value that the font lookup supplied.
    if (static_cast<uint8_t>(record_->charSpacing) > 0)
        attributes.charSpacing = static_cast<uint8_t>(record_->charSpacing);
    if (static_cast<uint8_t>(record_->lineSpacing) > 0)
        attributes.lineSpacing = static_cast<uint8_t>(record_->lineSpacing);
    GFX_MeasureText(&attributes, text, static_cast<int>(std::strlen(text)), 0, extent);
    return true;
}

int32_t TextStyleResource::TextWidth(const char* text) const {
    GFX_TextExtent extent;
    return Measure(text, &extent) ? extent.width : 0;
}

int32_t TextStyleResource::TextHeight(const char* text) const {
    GFX_TextExtent extent;
    return Measure(text, &extent) ? extent.height : 0;
}

void TextStyleResource::DrawText(GFX_Context* context, const TextItem& item) const {
    if (!record_) {
        VKL_Fenrik_AssertHook(0);
        return;
    }
    if (!item.text || item.byteLength <= 0) return;
    GFX_TextAttributes attributes;
    Attributes(*record_, &attributes);
    // Narrowing keeps the low 16 bits, the part of the field that carries the colour.
    attributes.color = static_cast<uint16_t>(record_->textColor);
    attributes.flags = GFX_TEXT_FLAGS_DRAW;
    attributes.charSpacing = static_cast<uint8_t>(record_->charSpacing);
    attributes.lineSpacing = static_cast<uint8_t>(record_->lineSpacing);
    attributes.fontSize = static_cast<uint8_t>(record_->fontSize);
    if (record_->effect1On) {
        attributes.effects |= GFX_TEXT_EFFECT_OUTLINE;
        attributes.effectColor = Argb(record_->effectColor1);
    }
    if (record_->effect2On) {
        attributes.effects |= GFX_TEXT_EFFECT_SHADOW;
        // Both effects share one colour field, so with both on this later write decides it.
        attributes.effectColor = Argb(record_->effectColor2);
    }
    if (GFX_DrawText(context, &attributes, item.text, item.byteLength, item.x, item.y, 1) != 0)
        VKL_Fenrik_AssertHook(0);
}
