// A real main window, the framework started, and the skin of the build loaded
// through the skin manager: tests drive the platform's input call and read the
// composed screen.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <filesystem>
#include <string>
#include <vector>

#include "Cell/Cell.h"
#include "Cell/CellController.h"
#include "Cell/CellFactory.h"
#include "Cell/EventManager.h"
#include "Cell/UIFW.h"
#include "Form/Components/Button.h"
#include "Form/Components/Form.h"
#include "Form/FormManager.h"
#include "Form/SkinManager/SkinManager.h"
#include "SkinIds.h"
#include "platform/gfx/GFX.h"
#include "platform/wince/wince.h"
#include "shell/ShellState.h"

namespace formtest {

constexpr uint32_t kCloseEvent = 0x2FFFF;
constexpr int32_t kNoCell = 25;

struct Seen {
    uint32_t id, param1;
};

// The one screen of the tests: records what reaches it and consumes it.
class RecordingCell : public Cell {
public:
    int OnEvent(uint32_t id, uint32_t p1, uint32_t) override {
        if (id == kCloseEvent) {
            JumpCell(kNoCell, -1);   // empties the stack
            return 0;
        }
        if (during) during(id);
        seen.push_back({id, p1});
        return 0;
    }
    int OnCreate(int32_t) override { return 0; }
    int OnShow(int32_t) override { return 0; }
    int OnHide(int32_t) override { return 0; }
    int OnDestroy(int32_t) override { return 0; }
    static std::vector<Seen> seen;
    static std::function<void(uint32_t id)> during;   // what the screen does with an event
};

class OneCellFactory : public CellFactory {
public:
    Cell* CreateCell(int32_t id, int32_t) override {
        if (id == kNoCell) return nullptr;
        RecordingCell* c = new RecordingCell;
        if (c) c->SetID(7);
        return c;
    }
    int DestroyCell(Cell* cell) override {
        delete cell;
        return 0;
    }
};

std::string SkinFile(int style, const char* name);
std::vector<std::string>& Lines();
bool SawLine(const std::string& part);

// Approximate 8-bit channels of a 565 pixel.
inline bool Near(uint16_t pixel, uint32_t rgb, int tolerance = 12) {
    const int r = (pixel >> 11 & 31) * 255 / 31, g = (pixel >> 5 & 63) * 255 / 63, b = (pixel & 31) * 255 / 31;
    return std::abs(r - int(rgb >> 16 & 255)) <= tolerance && std::abs(g - int(rgb >> 8 & 255)) <= tolerance &&
           std::abs(b - int(rgb & 255)) <= tolerance;
}

class FormsTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    static uint16_t Pixel(int x, int y) {
        uint16_t p = 0;
        GFX_ReadScreenPixel(x, y, &p);
        return p;
    }
    // Columns of [x0, x1) in rows [y0, y1) holding a pixel that differs from `ground`.
    static bool Inked(int x0, int x1, int y0, int y1, uint16_t ground);
    FormManager& fm() { return FormManager::GetInstance(); }
    Form* form(uint32_t index) { return fm().GetForm(static_cast<int32_t>(index)); }
    template <typename T>
    T* Control(uint32_t formIndex, uint32_t id);
    void Show(uint32_t index, int32_t layer) {
        ASSERT_EQ(fm().ShowForm(static_cast<int32_t>(index), layer, 0), 0);
        fm().Flush();
    }
    void Touch(uint32_t code, int x, int y) { UIFW_HDKeyEvent(code, x, y); }
    std::string Path(const std::string& name) const { return dir_ + "/" + name; }

    HWND window_ = nullptr;
    std::string dir_;
};

template <typename T>
T* FormsTest::Control(uint32_t formIndex, uint32_t id) {
    Form* f = form(formIndex);
    return f ? static_cast<T*>(f->FindChild(id)) : nullptr;
}

// Skin colours of the fixtures (Skin1, Skin2).
constexpr uint32_t kButton1 = 0x3A78C8, kPressed1 = 0x1F4F90, kDisabled = 0x808080;
constexpr uint32_t kPanel1 = 0xF4F8FC, kAccent1 = 0xE07020, kText1 = 0x102030;
constexpr uint32_t kButton2 = 0x2A4060;

}  // namespace formtest
