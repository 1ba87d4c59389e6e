#include "Form/Components/HandwritingPad.h"

#include <cstring>

#include "Cell/UIAllocator.h"
#include "Cell/UIMutexLock.h"
#include "Form/Components/ScreenLineDrawer.h"
#include "Form/FormManager.h"
#include "Form/ResourceManager.h"

namespace {

// The program-wide stroke state. `allocated` is the size the points were
// allocated with: a form loaded later may change the configured capacity, but
// never the bound of a buffer that exists.
struct Strokes {
    StrokePoint* points = nullptr;
    uint32_t allocated = 0;
    uint32_t count = 0;
    uint32_t drawPosition = 0;
    uint32_t capacity = 0;
    uint16_t penStyle = 2;
    uint8_t penWidth = 1;
    HandwritingPad* owner = nullptr;   // the open pad
    GFX_Context* context = nullptr;    // of the open pad's surface
};

Strokes& S() {
    static Strokes strokes;
    return strokes;
}

// Guards the points, the count and the drawing position; taken after the
// form manager's screen mutex where both are held. Never destroyed: pads on
// the forms of the form manager are deleted at exit, after function statics.
VKL_Thread_Mutex& StrokeLock() {
    static VKL_Thread_Mutex* mutex = new VKL_Thread_Mutex;
    return *mutex;
}

bool IsZero(const StrokePoint& p) { return p.x == 0 && p.y == 0; }
bool IsEndPoint(const StrokePoint& p) {
    return p.x == HandwritingPad::kStrokeEnd && p.y == HandwritingPad::kStrokeEnd;
}

void Append(uint16_t x, uint16_t y) { S().points[S().count++] = StrokePoint{x, y}; }

}  // namespace

HandwritingPad::HandwritingPad() : drawer_(new ScreenLineDrawer) { InitRecord(); }

HandwritingPad::HandwritingPad(uint32_t id, uint32_t order, UIComponent* parent, uint32_t state,
                               uint32_t drawMode, uint8_t alpha)
    : UIComponent(id, order, parent, state, drawMode, alpha), drawer_(new ScreenLineDrawer) {
    InitRecord();
}

HandwritingPad::~HandwritingPad() {
    bool mine;
    {
        UIMutexLock lock(StrokeLock());
        mine = S().owner == this;
    }
    if (mine) Close();
    delete drawer_;
}

void HandwritingPad::InitRecord() {
    update_.record.count = 1;
    update_.record.handler = &update_.handler;
    update_.handler = GFX_UpdateHandler{&HandwritingPad::OnUpdateDone, 300, 0};
    update_.extra = 0;
}

bool HandwritingPad::IsOpen() const {
    UIMutexLock lock(StrokeLock());
    return S().owner == this;
}

void HandwritingPad::Open() {
    {
        UIMutexLock lock(StrokeLock());
        if (S().points) return;
        const uint32_t capacity = S().capacity;
        // calloc-like: zeroed; at least one entry so that the block is real.
        S().points = static_cast<StrokePoint*>(
            VKL_Malloc(UIFW_GetAllocator(), (capacity ? capacity : 1) * sizeof(StrokePoint)));
        if (!S().points) {
            VKL_Fenrik_AssertHook(0);
            return;
        }
        std::memset(S().points, 0, (capacity ? capacity : 1) * sizeof(StrokePoint));
        S().allocated = capacity;
        S().count = 0;
        S().drawPosition = 0;
        S().owner = this;
    }
    FormManager& fm = FormManager::GetInstance();
    int x = 0, y = 0, width = 0, height = 0;
    if (!fm.GetSurface() || GFX_GetSurfaceInfo(fm.GetSurface(), &x, &y, &width, &height) != 0)
        GFX_GetScreenSize(&width, &height);
    GFX_Surface* surface = GFX_CreateSurface(x, y, width, height, 0);
    if (!surface) {
        VKL_Fenrik_AssertHook(0);
    } else {
        if (GFX_AttachSurface(surface, &update_.record,
                              ResourceManager::GetInstance().GetPalette()->GetDescriptor()) != 0)
            VKL_Fenrik_AssertHook(0);
        UIMutexLock screen(fm.GetScreenMutex());
        UIMutexLock lock(StrokeLock());
        surface_ = surface;
        S().context = GFX_GetContext(surface);
    }
    const uint16_t style = S().penStyle;
    if (style == kDarkInk) {
        drawer_->Begin(S().penWidth, 0, 0, 0);
    } else if (style == kLightInk) {
        drawer_->Begin(S().penWidth, 232, 232, 232);
    } else {
        VKL_Fenrik_AssertHook(0);
    }
}

void HandwritingPad::Close() {
    // The completion callback may be walking the buffer on another thread: it
    // holds the screen mutex for the whole walk, so nothing is freed before it
    // is done, and it finds the pad closed afterwards.
    GFX_Surface* surface;
    {
        UIMutexLock screen(FormManager::GetInstance().GetScreenMutex());
        UIMutexLock lock(StrokeLock());
        if (!S().points || S().owner != this) return;
        S().count = 0;
        VKL_Free(UIFW_GetAllocator(), S().points);
        S().points = nullptr;
        S().allocated = 0;
        S().drawPosition = 0;
        S().owner = nullptr;
        S().context = nullptr;
        surface = surface_;
        surface_ = nullptr;
        if (surface) GFX_DetachSurface(surface, &update_.record, 0, 0);
    }
    if (surface) GFX_DestroySurface(surface);
    drawer_->End();
}

int HandwritingPad::ClearStrokes(int redrawMode) {
    {
        UIMutexLock lock(StrokeLock());
        if (!S().points) return 0;
        std::memset(S().points, 0, (S().allocated ? S().allocated : 1) * sizeof(StrokePoint));
        S().count = 0;
        S().drawPosition = 0;
    }
    Invalidate(redrawMode);
    return 0;
}

int HandwritingPad::EndStroke() {
    UIMutexLock lock(StrokeLock());
    Strokes& s = S();
    if (!s.points || s.count == 0 || s.count >= s.allocated || IsEndPoint(s.points[s.count - 1]))
        return 0;
    Append(kStrokeEnd, kStrokeEnd);
    return 1;
}

int HandwritingPad::AcceptsEvent(const UIEventRecord& record) {
    // The hit test hands the pen position packed into the second parameter.
    const uint16_t x = static_cast<uint16_t>(record.param2 & 0xFFFF);
    const uint16_t y = static_cast<uint16_t>(record.param2 >> 16);
    bool pass = false;
    {
        UIMutexLock lock(StrokeLock());
        Strokes& s = S();
        if (!s.points) return 0;
        const uint32_t cap = s.allocated;   // capacity 0: nothing is ever taken
        const bool open = s.count > 0 && !IsEndPoint(s.points[s.count - 1]);
        switch (record.id) {
        case kPenDown:
            // A stroke whose pen up landed outside the pad ends here, so that
            // the new stroke does not continue it.
            if (open && s.count < cap) Append(kStrokeEnd, kStrokeEnd);
            if (s.count + 1 < cap) {
                Append(x, y);
                pass = true;
            }
            break;
        case kPenMove: {
            if (!open || s.count >= cap) break;
            const int32_t l = GetLeft(), t = GetTop();
            if (x < l || x > l + GetWidth() - 1 || y < t || y > t + GetHeight() - 1) break;
            if (s.count + 1 < cap) {
                const StrokePoint from = s.points[s.count - 1];
                Append(x, y);
                drawer_->DrawLine(POINT{from.x, from.y}, POINT{x, y});
            } else {
                Append(kStrokeEnd, kStrokeEnd);
            }
            pass = true;
            break;
        }
        case kPenUp:
            if (!open || s.count >= cap) break;
            Append(kStrokeEnd, kStrokeEnd);
            pass = true;
            break;
        default: break;
        }
    }
    if (pass) NotifyParentEvent(record);
    return 0;
}

int HandwritingPad::OnUpdateDone(GFX_Context* context) {
    UIMutexLock screen(FormManager::GetInstance().GetScreenMutex());
    UIMutexLock lock(StrokeLock());
    Strokes& s = S();
    // Only the open pad's surface is drawn on; a callback that was on its way
    // while the pad closed finds nothing to do.
    if (!s.points || !context || context != s.context) return 0;
    const uint32_t end = s.count < s.allocated ? s.count : s.allocated;
    uint32_t at = s.drawPosition;
    while (at + 1 < end) {
        const StrokePoint p = s.points[at], next = s.points[at + 1];
        if (IsZero(p) || IsZero(next)) break;
        if (IsEndPoint(p)) {
            at += 1;
        } else if (IsEndPoint(next)) {
            at += 2;
        } else {
            const int16_t segment[4] = {static_cast<int16_t>(p.x), static_cast<int16_t>(p.y),
                                        static_cast<int16_t>(next.x), static_cast<int16_t>(next.y)};
            if (GFX_DrawSegment(context, segment, 2, s.penStyle, s.penWidth, 255, 255) != 0)
                VKL_Fenrik_AssertHook(0);
            at += 1;
        }
        s.drawPosition = at;
    }
    return 0;
}

uint32_t HandwritingPad::GetStrokeCount() {
    UIMutexLock lock(StrokeLock());
    return S().points ? S().count : 0;
}

uint32_t HandwritingPad::CopyStrokes(StrokePoint* into, uint32_t max) {
    UIMutexLock lock(StrokeLock());
    if (!S().points || !into) return 0;
    const uint32_t n = S().count < max ? S().count : max;
    std::memcpy(into, S().points, n * sizeof(StrokePoint));
    return n;
}

uint32_t HandwritingPad::GetDrawPosition() {
    UIMutexLock lock(StrokeLock());
    return S().drawPosition;
}

uint32_t HandwritingPad::GetCapacity() { return S().capacity; }
uint16_t HandwritingPad::GetPenStyle() { return S().penStyle; }
uint8_t HandwritingPad::GetPenWidth() { return S().penWidth; }

int HandwritingPad::LoadAttributes(const uint8_t* data, uint32_t size) {
    if (!LoadRect(data, size, 16)) return 0;
    UIMutexLock lock(StrokeLock());
    S().capacity = ReadField<uint32_t>(data, 8);
    S().penStyle = ReadField<uint16_t>(data, 12);
    S().penWidth = data[14];
    SetVisibleFlag(data[15]);
    return 1;
}

uint32_t HandwritingPad::SaveAttributes(uint8_t* buffer) {
    if (buffer) {
        __builtin_memset(buffer, 0, 16);
        SaveRect(buffer);
        WriteField(buffer, 8, S().capacity);
        WriteField(buffer, 12, S().penStyle);
        buffer[14] = S().penWidth;
        buffer[15] = IsVisible() ? 1 : 0;
    }
    return 16;
}
