// Where the resource manager learns which picture pages a form draws from
// (the page list of the form's record in UI.fss).
#pragma once

#include <cstdint>

class FormPageSource {
public:
    virtual ~FormPageSource() {}
    // Copies up to `max` page numbers of the form into `out`; returns how many
    // it copied (0 for a form it does not know).
    virtual uint32_t GetFormPages(uint32_t formId, uint32_t* out, uint32_t max) = 0;
};
