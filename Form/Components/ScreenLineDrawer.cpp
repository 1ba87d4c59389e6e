/*
 * Draws lines straight onto the screen through a device context held from Begin to End. DrawLine
 * does nothing outside that span. The destructor calls End, so a held context is still released.
 */
#include "Form/Components/ScreenLineDrawer.h"

#include "shell/ShellState.h"

ScreenLineDrawer::~ScreenLineDrawer() { End(); }

void ScreenLineDrawer::Begin(int width, int red, int green, int blue) {
    if (dc_) return;
    dc_ = GetWindowDC(nullptr);
    if (!dc_) return;
    pen_ = CreatePen(PS_SOLID, width, RGB(static_cast<BYTE>(red), static_cast<BYTE>(green),
                                          static_cast<BYTE>(blue)));
    oldPen_ = pen_ ? SelectObject(dc_, pen_) : nullptr;
}

void ScreenLineDrawer::End() {
    if (!dc_) return;
    if (pen_) {
        // The old pen goes back first, because a pen must not be deleted while it is selected into
        // a context.
        SelectObject(dc_, oldPen_);
        DeleteObject(pen_);
    }
    ReleaseDC(nullptr, dc_);
    dc_ = nullptr;
    pen_ = nullptr;
    oldPen_ = nullptr;
}

void ScreenLineDrawer::DrawLine(POINT from, POINT to) {
    if (!dc_) return;
    HWND window = Shell_GetMainWindow();
    ClientToScreen(window, &from);
    ClientToScreen(window, &to);
    MoveToEx(dc_, from.x, from.y, nullptr);
    LineTo(dc_, to.x, to.y);
}
