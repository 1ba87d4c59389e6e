// Type 4: the writing area of the handwriting keyboard. The pen path goes into
// one stroke buffer shared by the whole program, each new segment is inked at
// once on the screen, and every pen event is passed on to the form so that the
// keyboard screen can start and time the recognition. The pad's own surface
// gets the recorded segments drawn again when a screen update is done.
//
// Stroke buffer: `capacity` points {x, y} in screen pixels; {0xFFFF, 0xFFFF}
// ends a stroke, {0, 0} is a point not written yet. Points go into the first
// capacity - 1 entries; the last one can only take a stroke end, so a full
// buffer always ends in one and nothing is ever written past it.
#pragma once

#include "Form/Components/UIComponent.h"
#include "platform/vkl/VKL.h"

class LineDrawer;

struct StrokePoint {
    uint16_t x, y;
};

class HandwritingPad : public UIComponent {
public:
    enum : uint16_t { kStrokeEnd = 0xFFFF };
    enum : uint16_t { kDarkInk = 0x802, kLightInk = 0x803 };
    enum : uint32_t { kPenDown = 0x42801, kPenMove = 0x42c01, kPenUp = 0x4a801 };

    HandwritingPad();
    HandwritingPad(uint32_t id, uint32_t order, UIComponent* parent, uint32_t state,
                   uint32_t drawMode, uint8_t alpha);
    ~HandwritingPad() override;

    void Draw(GFX_Context*) override {}   // the ink is drawn by the pen and the update callback
    // The pen handler: {id, param1, x | y << 16}; always 0.
    int AcceptsEvent(const UIEventRecord& record) override;
    uint32_t GetType() const override { return 4; }
    HandwritingPad* AsHandwritingPad() override { return this; }
    int LoadAttributes(const uint8_t* data, uint32_t size) override;
    uint32_t SaveAttributes(uint8_t* buffer) override;

    void Open();    // nothing when the stroke buffer exists
    void Close();   // nothing without one
    int ClearStrokes(int redrawMode);
    // Ends an open stroke (a pen up that landed outside the pad); 1 when it did.
    int EndStroke();
    bool IsOpen() const;
    GFX_Surface* GetSurface() const { return surface_; }
    LineDrawer* GetLineDrawer() const { return drawer_; }

    // The program-wide stroke buffer, for the recogniser. The copy is taken
    // under the buffer's lock; it is empty while no pad is open.
    static uint32_t GetStrokeCount();
    static uint32_t CopyStrokes(StrokePoint* into, uint32_t max);
    static uint32_t GetDrawPosition();
    static uint32_t GetCapacity();
    static uint16_t GetPenStyle();
    static uint8_t GetPenWidth();

    // The graphics library's completion callback of the pad's surface.
    static int OnUpdateDone(GFX_Context* context);

private:
    struct UpdateRecord {
        GFX_UpdateRecord record;
        GFX_UpdateHandler handler;
        uint32_t extra;
    };
    void InitRecord();

    LineDrawer* drawer_ = nullptr;
    GFX_Surface* surface_ = nullptr;
    UpdateRecord update_ = {};
};
