// The alignment table object: places an item inside a span.
#pragma once

#include "Form/Resources/Resource.h"
#include "Form/Resources/SkinRecords.h"

// Holds the one record that Select last set; alignment reads mode and margins from it at call
// time, so it must be set first.
class TextAlignResource : public Resource {
public:
    int GetKind() const override { return RESOURCE_KIND_TEXT_ALIGN; }
    int32_t GetValue() const override { return record_ ? static_cast<int32_t>(record_->id) : -1; }
    void Select(const RssAlign* record) { record_ = record; }
    const RssAlign* GetRecord() const { return record_; }
    int32_t AlignX(int32_t x, int32_t width, int32_t itemWidth) const;
    int32_t AlignY(int32_t y, int32_t height, int32_t itemHeight) const;

private:
    // Borrowed: not freed here, so the record must outlive its selection.
    const RssAlign* record_ = nullptr;
};
