// Immediate drawing of lines straight onto the screen (the handwriting ink).
#pragma once

#include "platform/wince/wince.h"

class LineDrawer {
public:
    virtual ~LineDrawer() {}
    virtual void Begin(int width, int red, int green, int blue) = 0;
    virtual void End() = 0;
    // Points in the main window's client coordinates.
    virtual void DrawLine(POINT from, POINT to) = 0;
};
