// The value-list table object: hands out the fields of the selected record.
#pragma once

#include "Form/Resources/Resource.h"
#include "Form/Resources/SkinRecords.h"

class ValueListResource : public Resource {
public:
    int GetKind() const override { return RESOURCE_KIND_LIST; }
    int32_t GetValue() const override {
        return record_ ? static_cast<int32_t>(record_->id) : -1;
    }
    void Select(const RssValueList* record) { record_ = record; }
    const RssValueList* GetRecord() const { return record_; }
    // Value at a position 0 to 15; 0xFFFFFFFF (none) out of range or with nothing selected.
    uint32_t GetAt(int position) const {
        return record_ && position >= 0 && position < RSS_VALUE_LIST_SIZE ? record_->values[position]
                                                                         : 0xFFFFFFFFu;
    }

private:
    const RssValueList* record_ = nullptr;
};
