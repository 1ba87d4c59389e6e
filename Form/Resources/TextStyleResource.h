// The text-style table object: measures and draws texts in the selected style.
#pragma once

#include "Form/Resources/Resource.h"
#include "Form/Resources/SkinRecords.h"
#include "platform/gfx/GFX.h"

// One text to draw. The length counts bytes, not characters; null text or a length of 0 or less
// draws nothing.
struct TextItem {
    const char* text;
    int32_t byteLength;
    int32_t x;
    int32_t y;
};

class TextStyleResource : public Resource {
public:
    int GetKind() const override { return RESOURCE_KIND_TEXT_STYLE; }
    int32_t GetValue() const override { return record_ ? static_cast<int32_t>(record_->id) : -1; }
    void Select(const RssTextStyle* record) { record_ = record; }
    const RssTextStyle* GetRecord() const { return record_; }
    void DrawText(GFX_Context* context, const TextItem& item) const;
    int32_t TextWidth(const char* text) const;
    int32_t TextHeight(const char* text) const;

private:
    // Common step behind TextWidth and TextHeight, which turn its false (no style or null text)
    // into 0.
    bool Measure(const char* text, GFX_TextExtent* extent) const;
    // Borrowed from whoever calls Select; it must stay valid while selected.
    const RssTextStyle* record_ = nullptr;
};
