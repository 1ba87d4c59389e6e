// The page table object: hands out the fields of the selected record.
#pragma once

#include "Form/Resources/Resource.h"
#include "Form/Resources/SkinRecords.h"

class PageResource : public Resource {
public:
    int GetKind() const override { return RESOURCE_KIND_LIST; }
    int32_t GetValue() const override {
        return record_ ? static_cast<int32_t>(record_->placement) : -1;
    }
    void Select(const RssPage* record) { record_ = record; }
    const RssPage* GetRecord() const { return record_; }

private:
    const RssPage* record_ = nullptr;
};
