// The parameter table object: hands out the fields of the selected record.
#pragma once

#include "Form/Resources/Resource.h"
#include <cstring>

#include "Form/Resources/SkinRecords.h"

class ParamResource : public Resource {
public:
    int GetKind() const override { return RESOURCE_KIND_PARAM; }
    int32_t GetValue() const override {
        return record_ ? static_cast<int32_t>(record_->id) : -1;
    }
    void Select(const RssParam* record) { record_ = record; }
    const RssParam* GetRecord() const { return record_; }
    // The data read as two u32 (index 0, 1) or as four i16 (index 0 to 3); 0 out of range.
    uint32_t GetU32(int index) const { return Read<uint32_t>(index); }
    int16_t GetI16(int index) const { return Read<int16_t>(index); }

private:
    template <typename T>
    T Read(int index) const {
        T value = 0;
        if (record_ && index >= 0 && static_cast<size_t>(index) < sizeof(record_->data) / sizeof(T))
            std::memcpy(&value, record_->data + index * sizeof(T), sizeof(T));
        return value;
    }
    const RssParam* record_ = nullptr;
};
