// The UI status singleton (stand-in): only the list mode that the address book reads.
#pragma once

#include <cstdint>

#include "Cell/UIObject.h"

class UILib_Status : public UIObject {
public:
    static UILib_Status& Instance();

    int32_t SearchMode = 29;   // which search produced the current result (29: none)
};
