// Type 6: the lanes of the road at the next manoeuvre. A strip of a left end,
// middle cells and a right end, one cell per lane, each with the arrows its
// lane code allows; lanes to be taken get the recommended arrow pictures.
//
// Lane code: one bit per arrow picture, in the order of the positions of the
// arrow value lists: 0x1, 0x10, 0x20, 0x40, 0x80, 0x100, 0x200, 0x400, 0x800,
// 0x1000, 0x2000. Recommended mask: bit 15 - i set means lane i is to be taken.
#pragma once

#include "Form/Components/UIComponent.h"

class Lane : public UIComponent {
public:
    enum { kMaxLanes = 16, kArrowBits = 11 };

    Lane() {}
    Lane(uint32_t id, uint32_t order, UIComponent* parent, uint32_t state, uint32_t drawMode,
         uint8_t alpha)
        : UIComponent(id, order, parent, state, drawMode, alpha) {}
    ~Lane() override {}

    void Draw(GFX_Context* context) override;
    uint32_t GetType() const override { return 6; }
    Lane* AsLane() override { return this; }
    int LoadAttributes(const uint8_t* data, uint32_t size) override;
    uint32_t SaveAttributes(uint8_t* buffer) override;
    virtual int SetImageMode(uint32_t value, int redrawMode) { return Change(arrowMode_, value, redrawMode); }
    virtual int SetImageAlpha(uint8_t value, int redrawMode) { return Change(arrowAlpha_, value, redrawMode); }

    // None of these three invalidates: the screen shows or invalidates the lane afterwards.
    void ClearLanes();
    void AddLane(uint16_t code);   // a seventeenth lane is ignored
    void SetValue(uint32_t mask) { mask_ = mask; }
    int Setup(int16_t x, int16_t y, int16_t width, int16_t height, uint8_t visible);

    int16_t GetLaneCount() const { return count_; }
    uint16_t GetLaneCode(int lane) const { return lane >= 0 && lane < count_ ? codes_[lane] : 0; }
    uint32_t GetValue() const { return mask_; }
    int16_t GetMaxLanes() const { return maxLanes_; }
    // The two arrow combinations that have a picture of their own.
    static uint16_t Rewrite(uint16_t code);
    // Arrow bit of a value-list position 0 to 10.
    static uint16_t ArrowBit(int position);

private:
    void DrawArrows(GFX_Context* context, int lane, int32_t x, int32_t y, int32_t width,
                    int32_t height);

    int16_t count_ = 0;
    int16_t maxLanes_ = 2;
    int32_t align_ = -1;
    int32_t arrows_ = -1;
    int32_t recommended_ = -1;
    uint32_t arrowMode_ = 0;
    uint8_t arrowAlpha_ = 0xFF;
    int32_t frames_ = -1;
    uint16_t codes_[kMaxLanes] = {};
    uint32_t mask_ = 0;
};
