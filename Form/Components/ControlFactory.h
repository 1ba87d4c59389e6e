// Makes the control of a form file record's type (0 to 12).
#pragma once

#include <cstdint>

class UIComponent;

class ControlFactory {
public:
    // Null for a type without a control class, with "Invalid component type!"
    // above 12.
    static UIComponent* Create(uint32_t type, uint32_t id, uint32_t order, UIComponent* parent,
                               uint32_t state, uint32_t drawMode, uint8_t alpha);
};
