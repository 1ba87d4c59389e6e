// Graphics library: RGB565 surfaces, drawing contexts, blits, text, layered
// composition of the screen and its presentation (an SDL2 window when a display
// is there, headless otherwise).
//
// Screen layers, bottom to top: the map-view surfaces (layer 4 view 0, layer 3
// view 1 shown in the split layout only, layer 2 the guidance sub-view shown
// while its guide layer is on), then the interface surfaces in the order they
// were attached (GFX_AttachSurface). On an interface surface the pixel value 0
// is transparent; opaque black is stored as 0x0001 so that it stays visible.
//
// Pixel formats handed to the blits and scalers (rows packed, top row first):
//   16 bits: 1-5-5-5, bit 15 set on every opaque pixel, 0 transparent;
//   24 bits: bytes R, G, B, (0, 0, 0) transparent;
//   32 bits: bytes B, G, R, A, B = G = R = 0 transparent; A is used as the
//            pixel's opacity only when the blit's `extra` is nonzero.
// Results: 0 on success, -1 on bad input, unless stated otherwise.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/wince/wince.h"

struct GFX_Surface;
struct GFX_Context;

// Completion callback run by GFX_UpdateScreen with the context of the surface.
typedef int (*GFX_UpdateCallback)(GFX_Context* context);
struct GFX_UpdateHandler {
    GFX_UpdateCallback callback;
    uint32_t value;      // passed through (300 from the interface)
    uint32_t reserved;
};
struct GFX_UpdateRecord {
    uint32_t count;      // 1: one handler
    const GFX_UpdateHandler* handler;
};

// Palette: descriptor {capacity, 0, 0, entries}; the descriptor is its own handle.
enum {
    GFX_PALETTE_ORDINARY = 1,
    GFX_PALETTE_PATTERN = 2,       // not a plain colour: GFX_GetPaletteColor gives 0x801
    GFX_PALETTE_TRANSPARENT = 3,   // fills with it clear to transparent
};
#define GFX_NOT_PLAIN_COLOR 0x801u
struct GFX_PaletteEntry {
    uint32_t color;   // 0x00RRGGBB
    uint32_t mode;    // GFX_PALETTE_*; 0 unused
    uint32_t reserved;
};
static_assert(sizeof(GFX_PaletteEntry) == 12, "palette entry layout");
struct GFX_PaletteDescriptor {
    uint32_t capacity;   // entries in `entries`, at most 256
    uint32_t reserved1;
    uint32_t reserved2;
    GFX_PaletteEntry* entries;
};

// Font descriptor of the skin's text styles (20 bytes).
enum {
    GFX_FACE_DEFAULT = 0,   // the CJK font file; the built-in font when it is missing
    GFX_FACE_BUILTIN = 1,   // fixed advance w = size/2 (single byte), 2w (double byte); height size
};
struct GFX_FontDescriptor {
    uint32_t face;        // GFX_FACE_*
    uint32_t pixelSize;   // default size, 0 = 16
    uint32_t reserved[3];
};
static_assert(sizeof(GFX_FontDescriptor) == 20, "font descriptor layout");
static_assert(offsetof(GFX_FontDescriptor, pixelSize) == 4, "font descriptor layout");

// Text attributes: filled by GFX_GetFontAttributes, then adjusted by the caller.
enum {
    GFX_TEXT_EFFECT_OUTLINE = 0x1,   // effect bit 1: one-pixel outline in effectColor
    GFX_TEXT_EFFECT_SHADOW = 0x2,    // effect bit 2: shadow one pixel down-right
};
#define GFX_TEXT_FLAGS_DRAW 0x801u
struct GFX_TextAttributes {
    uint32_t face;
    uint32_t flags;         // GFX_TEXT_FLAGS_DRAW when drawing
    uint16_t color;         // 1-5-5-5 like the 16-bit pixels
    uint8_t fontSize;       // pixels; 0 takes the descriptor's size
    uint8_t charSpacing;    // pixels between characters
    uint8_t lineSpacing;    // pixels between lines ('\n' breaks a line)
    uint8_t effects;        // GFX_TEXT_EFFECT_*
    uint16_t reserved;
    uint32_t effectColor;   // 0xAARRGGBB
};
struct GFX_TextExtent {
    int32_t width;
    int32_t height;
};

// ---------------------------------------------------------------------------
// Library and window
// ---------------------------------------------------------------------------
// Binds the library to the main window; the screen takes its client size
// (800 x 480 when it has none). Returns the handle for GFX_Initialize, or null.
void* GFX_BindWindow(HWND window);
// Creates the screen, opens the SDL2 window when a display is there (DISPLAY, or a video
// driver named by SDL_VIDEODRIVER such as "dummy"; not with NAVI_HEADLESS=1) and installs the
// input pump, the capture handler and the screen's line drawing.
int GFX_Initialize(void* handle);
int GFX_Shutdown(int value);
void GFX_HandlePaint(HWND window, const MSG* message);   // presents the current screen
int GFX_IsHeadless();                                    // 1 without a window
int GFX_GetScreenSize(int* width, int* height);

// ---------------------------------------------------------------------------
// Surfaces and contexts
// ---------------------------------------------------------------------------
GFX_Surface* GFX_CreateSurface(int x, int y, int width, int height, uint32_t flags);
int GFX_DestroySurface(GFX_Surface* surface);
int GFX_AttachSurface(GFX_Surface* surface, const GFX_UpdateRecord* record,
                      GFX_PaletteDescriptor* palette);
int GFX_DetachSurface(GFX_Surface* surface, const GFX_UpdateRecord* record, int a, int b);
int GFX_GetSurfaceInfo(GFX_Surface* surface, int* x, int* y, int* width, int* height);
int GFX_GetSurfaceSize(GFX_Surface* surface, int* width, int* height, int flags);
GFX_Context* GFX_GetContext(GFX_Surface* surface);   // the surface's own context
int GFX_ReadPixel(GFX_Surface* surface, int x, int y, uint16_t* rgb565);
int GFX_ReadScreenPixel(int x, int y, uint16_t* rgb565);   // the last composed frame

// Clip: read exclusive {left, top, right, bottom}; set inclusive; (0, 0, -1, -1)
// is the whole surface. A clip outside the surface leaves nothing to draw.
int GFX_GetClipRect(GFX_Context* context, RECT* clip);
int GFX_SetClipRect(GFX_Context* context, int left, int top, int right, int bottom);

int GFX_BeginMode(GFX_Context* context, uint32_t mode);
int GFX_EndMode(GFX_Context* context, uint32_t mode);
int GFX_SetColor(GFX_Context* context, int red, int green, int blue, int alpha);
int GFX_SetPenWidth(GFX_Context* context, int width);

// ---------------------------------------------------------------------------
// Drawing (points are i16 pairs x, y)
// ---------------------------------------------------------------------------
int GFX_Blit16(GFX_Context* context, const void* pixels, int x, int y, int width, int height);
int GFX_Blit24(GFX_Context* context, const void* pixels, int x, int y, int width, int height);
// 32 bits: `extra` turns the picture about its middle, clockwise on the screen, in 1/65536
// of a full turn (as a signed 16-bit value; 0 draws it as it is); it stays in its box. The
// compass is turned so by the map direction less 16384, which counts counter-clockwise.
int GFX_Blit32(GFX_Context* context, const void* pixels, int x, int y, int width, int height,
               int extra);
// Opaque copy of RGB565 pixels (the surface's own format, no key), clipped like the others.
int GFX_Blit565(GFX_Context* context, const uint16_t* pixels, int x, int y, int width, int height);
// The same for a whole surface without a copy: the surface takes the width x height pixels
// and `pixels` gets what the surface held. -1, and nothing changed, unless the pixels are
// exactly the surface's size and its clip is the whole surface.
int GFX_SwapPixels565(GFX_Context* context, std::vector<uint16_t>* pixels, int width, int height);
int GFX_ScaleImage16(const void* src, int srcWidth, int srcHeight, void* dst, int dstWidth,
                     int dstHeight);
int GFX_ScaleImage24(const void* src, int srcWidth, int srcHeight, void* dst, int dstWidth,
                     int dstHeight);
int GFX_ScaleImage32(const void* src, int srcWidth, int srcHeight, void* dst, int dstWidth,
                     int dstHeight);
int GFX_FillPolygon(GFX_Context* context, int count, const int16_t* points);
// Pattern from the attached palette: flag 0 fills with colorA; flag 1 a checker
// of colorA and colorB in cells of (param & 0xFF) pixels (0 = 1).
int GFX_FillPattern(GFX_Context* context, const int16_t* points, int count, int colorA,
                    int colorB, int flag, int param, int a, int b);
int GFX_DrawPolyline(GFX_Context* context, int count, const int16_t* points);
// Pen style 0x802 dark ink, 0x803 light ink, anything else the colour set last.
int GFX_DrawSegment(GFX_Context* context, const int16_t* points, int count, int penStyle,
                    int penWidth, int a, int b);
// A symbol icon: a framed 24 x 24 box in a colour of the handle.
int GFX_DrawObject(GFX_Context* context, uint32_t handle, int x, int y, int flags, int* width,
                   int* height);

// Palette
GFX_PaletteDescriptor* GFX_OpenPalette(GFX_PaletteDescriptor* descriptor);
int GFX_SetPaletteEntry(GFX_PaletteDescriptor* palette, int index, uint32_t color, int mode,
                        int reserved);
uint32_t GFX_GetPaletteColor(GFX_PaletteDescriptor* palette, int index, uint32_t* color);

// Text: GBK bytes; y is the top of the text box.
int GFX_GetFontAttributes(const GFX_FontDescriptor* font, GFX_TextAttributes* attributes);
int GFX_MeasureText(const GFX_TextAttributes* attributes, const char* text, int length,
                    int flags, GFX_TextExtent* extent);
int GFX_DrawText(GFX_Context* context, const GFX_TextAttributes* attributes, const char* text,
                 int length, int x, int y, int flags);
// A text laid out and rasterised once, effects included, for drawing many times into an
// RGB565 image (rows of `width` pixels): the pixels come out as those of GFX_DrawText with
// the same attributes at the same place, within rounding where several partial writes meet.
// Null on bad input; free with GFX_ReleasePreparedText.
struct GFX_PreparedText;
GFX_PreparedText* GFX_PrepareText(const GFX_TextAttributes* attributes, const char* text,
                                  int length);
int GFX_GetPreparedTextExtent(const GFX_PreparedText* text, GFX_TextExtent* extent);
// The memory the prepared text holds, in bytes (0 for null): for caches of them to keep a bound.
size_t GFX_GetPreparedTextBytes(const GFX_PreparedText* text);
// Top left at (x, y), clipped to the image.
int GFX_DrawPreparedText(const GFX_PreparedText* text, uint16_t* pixels, int width, int height,
                         int x, int y);
void GFX_ReleasePreparedText(GFX_PreparedText* text);

// ---------------------------------------------------------------------------
// Screen update and capture
// ---------------------------------------------------------------------------
// Runs the completion callback of every attached surface (the record given is
// used for `surface` when it is not attached), then composes and presents.
int GFX_UpdateScreen(GFX_Surface* surface, const GFX_UpdateRecord* record, uint32_t effect);
int GFX_IsUpdateDone();               // 1 once an update has completed
uint32_t GFX_GetLastEffect();          // the effect word of the last update
// The composed screen as the bytes of a 24-bit BMP file; free with GFX_FreeCapture.
int GFX_CaptureScreen(unsigned char** data, uint32_t* size);
int GFX_FreeCapture(unsigned char* data);
int GFX_Test_CapturesHeld();   // captures given out and not freed yet
// The picture the window presents, read back from it (RGB565, rows top first); -1 headless.
int GFX_Test_ReadWindow(std::vector<uint16_t>* pixels, int* width, int* height);
int GFX_WriteScreenPng(const char* path);
// "navi-send capture NAME.png": writes <program folder>/Capture/NAME.png.
int GFX_CaptureToProgramFolder(const char* name);

// ---------------------------------------------------------------------------
// Map layers
// ---------------------------------------------------------------------------
int GFX_SetLayerSwitch(int group, int item, int on);
int GFX_GetLayerSwitch(int group, int item);   // 1 on, 0 off, -1 bad

// Whether the overlays above the map are redrawn with it (on at start); the map screens turn it
// off while the map moves under the finger.
int GFX_SetOverlayUpdates(int on);
int GFX_GetOverlayUpdates(void);   // 1 on, 0 off
int GFX_SetGuideLayer(int a, int layer, int c, int on);
int GFX_SetScreenLayout(int layout);   // 0 single map, 1 split, 2 maps paused
int GFX_MoveLayer(int layer, int x, int y);
int GFX_AdjustLayerPosition(GFX_Surface* surface, int* x, int* y);   // keeps it on screen
int GFX_NoteViewAreaChange();
int GFX_StartMotion(int framesPerSecond);
int GFX_StopMotion();
int GFX_IsMoving();
int GFX_ScrollStarted();
int GFX_ScrollStopped();
int GFX_Call203(int on);
// Whether the map is laid out as a single map (1) or otherwise (0), told when the start-up
// warning goes; nothing here draws differently for it. GFX_GetCall190 gives what was told last.
int GFX_Call190(int on);
int GFX_GetCall190(void);
