// Type 12: the small overview of a route. A background, the route as a 3-pixel
// polyline through points in screen pixels, a start marker on the first point,
// an end marker on the last, a position marker, and a caption of one or more
// lines over it. The screen hands over the points and the position, then
// invalidates the panel; the panel only draws. Parameter record 28 of the skin
// gives the vertical offset of the drawing (its last 16-bit value).
#pragma once

#include "Cell/UIString.h"
#include "Form/Components/PanelPicture.h"
#include "Form/Components/UIComponent.h"
#include "platform/vkl/VKL.h"

struct BirdViewPoint {
    uint32_t x;
    uint32_t y;
};
static_assert(sizeof(BirdViewPoint) == 8, "bird-view point");

class BirdViewPanel : public UIComponent {
public:
    enum { kOffsetRecord = 28 };

    BirdViewPanel() {}
    BirdViewPanel(uint32_t id, uint32_t order, UIComponent* parent, uint32_t state, uint32_t drawMode,
                  uint8_t alpha)
        : UIComponent(id, order, parent, state, drawMode, alpha) {}
    ~BirdViewPanel() override;

    void Draw(GFX_Context* context) override;
    uint32_t GetType() const override { return 12; }
    BirdViewPanel* AsBirdViewPanel() override { return this; }
    int LoadAttributes(const uint8_t* data, uint32_t size) override;
    uint32_t SaveAttributes(uint8_t* buffer) override;
    // The markers' drawing mode and alpha.
    virtual int SetImageMode(uint32_t value, int redrawMode) { return Change(markerMode_, value, redrawMode); }
    virtual int SetImageAlpha(uint8_t value, int redrawMode) { return Change(markerAlpha_, value, redrawMode); }

    // Neither of these redraws: the screen invalidates the panel when it is done.
    void SetEntries(int32_t count, const BirdViewPoint* points);
    void GetEntries(BirdViewPoint* out);   // GetEntryCount() points
    int32_t GetEntryCount();
    void SetPair(const BirdViewPoint& pair);
    void GetPair(BirdViewPoint* out);
    int SetCaption(UIString text, int redrawMode);
    // A picture of raw pixels shown over the background, fitted to the control
    // (16, 24 or 32 bits); null pixels change nothing. -1 when it cannot be held.
    int SetImage(int32_t width, int32_t height, uint32_t bitsPerPixel, const void* pixels, int redrawMode);

    // Fields that screens write directly (day and night styles, the position
    // picture), then invalidate the panel.
    void SetTextStyles(int32_t list) { textStyles_ = list; }
    void SetPositionMarker(int32_t image) { positionMarker_ = image; }
    int32_t GetPositionMarker() const { return positionMarker_; }
    // The margin of the route drawing area: screens read the low 16 bits.
    uint32_t GetInset() const { return inset_; }

private:
    void DrawMarker(GFX_Context* context, int32_t image, int32_t x, int32_t y, bool centred);
    void DrawCaption(GFX_Context* context);

    UIString caption_;
    int32_t align_ = -1;
    int32_t textStyles_ = -1;     // value list: its first value is the caption's style
    int32_t startMarker_ = -1;
    int32_t positionMarker_ = -1;
    int32_t endMarker_ = -1;
    uint32_t markerMode_ = 0;
    uint8_t markerAlpha_ = 0xFF;
    int32_t backgrounds_ = -1;    // value list: its first value is the background
    UIString spare_;
    VKL_Thread_Mutex lock_;
    int32_t count_ = 0;
    BirdViewPoint* points_ = nullptr;
    BirdViewPoint pair_{0, 0};
    uint32_t inset_ = 0;
    PanelPicture picture_;
};
