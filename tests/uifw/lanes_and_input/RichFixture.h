// The form of the lane, sky plot, edit box and handwriting tests.
#pragma once

#include "tests/support/FormsFixture.h"

namespace richtest {

class RichTest : public formtest::FormsTest {
protected:
    template <typename T>
    T* Rich(uint32_t id) {
        return Control<T>(SKIN_FORM_Rich, id);
    }
};

}  // namespace richtest
