// Root of the pagers that move a paged list's page.
#pragma once

#include <cstdint>

#include "Cell/UIObject.h"

class PagerBase : public UIObject {
public:
    ~PagerBase() override {}
    virtual int32_t GetKind() = 0;
    virtual int32_t ReadsFullPages() = 0;
};
