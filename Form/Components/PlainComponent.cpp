/*
 * Draws one graphics-library object and keeps its handle and visibility in a 12-byte attribute
 * record, which LoadAttributes reads and SaveAttributes writes at the same offsets.
 */
#include "Form/Components/PlainComponent.h"

void PlainComponent::Draw(GFX_Context* context) {
    if (!IsVisible() || object_ == 0) return;
    int width = 0, height = 0;
    if (GFX_DrawObject(context, object_, GetLeft(), GetTop(), 0, &width, &height) != 0)
        VKL_Fenrik_AssertHook(0);
}

int PlainComponent::LoadAttributes(const uint8_t* data, uint32_t size) {
    if (!LoadRect(data, size, 12)) return 0;
    object_ = ReadField<uint16_t>(data, 8);
    SetVisibleFlag(data[10]);
    return 0;
}

uint32_t PlainComponent::SaveAttributes(uint8_t* buffer) {
    // With a null buffer only the record size is returned.
    if (buffer) {
        __builtin_memset(buffer, 0, 12);
        SaveRect(buffer);
        WriteField<uint16_t>(buffer, 8, static_cast<uint16_t>(object_));
        buffer[10] = IsVisible() ? 1 : 0;
    }
    return 12;
}
