// Lines on the whole-screen drawing context of the window system, with a solid
// pen chosen at Begin; points are converted from the main window's client area.
#pragma once

#include "Form/Components/LineDrawer.h"

class ScreenLineDrawer : public LineDrawer {
public:
    ScreenLineDrawer() {}
    ~ScreenLineDrawer() override;
    ScreenLineDrawer(const ScreenLineDrawer&) = delete;
    ScreenLineDrawer& operator=(const ScreenLineDrawer&) = delete;

    // Nothing while a context is held already.
    void Begin(int width, int red, int green, int blue) override;
    void End() override;
    void DrawLine(POINT from, POINT to) override;
    bool IsDrawing() const { return dc_ != nullptr; }

private:
    HDC dc_ = nullptr;
    HGDIOBJ oldPen_ = nullptr;
    HPEN pen_ = nullptr;
};
