// Screens under test: a main window on the shell's window procedure (so taps,
// presses and keys take the real input path), the framework, the compiled skin
// of the build, the engine database on a private card, and a virtual clock
// that advances in 100 ms ticks.
//
//   class MyScreen : public ScreenHarness {};
//   TEST_F(MyScreen, GoesBack) {
//       OpenCell(59);
//       Tap(0x23000001);
//       EXPECT_EQ(TopCell(), 2);
//   }
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Cell/Cell.h"
#include "Cell/CellFactory.h"
#include "platform/wince/wince.h"

class UIComponent;

class ScreenHarness : public ::testing::Test {
public:
    typedef Cell* (*Maker)();

protected:
    void SetUp() override;
    void TearDown() override;
    // Closes every screen on the stack, the harness's and those the program opened, and hides
    // their forms.
    void CloseScreens();
    // Cleared before SetUp by a fixture whose boot starts the engine database.
    bool startDatabase_ = true;

    // Screens. A test may stand in a class of its own for an id.
    void UseCell(int32_t id, Maker make) { makers_[id] = make; }
    // A fresh stack holding only this screen; false when the id makes none.
    bool OpenCell(int32_t id);
    int32_t TopCell() const;   // -1 when no screen is open
    Cell* Top() const;
    size_t Depth() const;      // screens open

    // Input through the window procedure, at the centre of a visible control. A
    // pen down comes at least 200 ms after the one before (the clock runs on).
    bool Tap(uint32_t controlId);
    bool Press(uint32_t controlId, uint32_t ms);   // held, the clock running meanwhile
    void TapAt(int x, int y);
    void PenDown(int x, int y);
    // A pen down now, not waiting for a screen that came by itself to settle (a finger
    // already on its way).
    void PenDownAtOnce(int x, int y);
    void PenMove(int x, int y);
    void PenUp(int x, int y);
    void Key(uint32_t virtualKey);

    // Time and events.
    void Tick(uint32_t ms);   // in 100 ms steps, each dispatched
    void PostModel(uint32_t modelId);
    void PostUI(uint32_t id, uint32_t param1 = 0, uint32_t param2 = 0);
    void Pump();              // hands every queued message to the window procedure
    bool QuitRequested() const { return quit_; }

    // Reading the screen.
    UIComponent* Control(uint32_t controlId);
    bool FormShown(uint32_t formIndex);
    bool Visible(uint32_t controlId);     // on a shown form and visible
    bool Pressable(uint32_t controlId);
    std::string Text(uint32_t controlId);       // as stored (GBK)
    std::string TextUtf8(uint32_t controlId);
    // A button's text (wrapped when it wraps), or a multi-text button's first text, as its first
    // state draws it: cut with ".." when it does not fit (GBK); a label's text as it
    // draws it, cut or wrapped ("\n" where a line breaks).
    std::string DrawnText(uint32_t controlId);
    // DrawnText holds the whole text: nothing cut (the line breaks of a wrapping control aside).
    bool ShownWhole(uint32_t controlId);
    // The texts of a multi-text button that its first state draws, when no two of them
    // overlap; -1 when two do.
    int TextsApart(uint32_t controlId);
    int32_t Picture(uint32_t controlId);        // image index, -1 none
    // The image a button's icon or a multi-text button's picture shows in its visual state
    // now, -1 none; ListImage: the image at a state of a value list of the skin.
    int32_t ShownIcon(uint32_t controlId);
    static int32_t ListImage(int32_t list, int state);
    bool Capture(const std::string& pngPath);

    const std::string& Home() const { return home_; }
    const std::string& Card() const { return card_; }
    // Debug lines written since the test began.
    const std::vector<std::string>& Lines() const;
    bool SawLine(const std::string& part) const;

private:
    class Factory;
    friend class Factory;
    std::map<int32_t, Maker> makers_;
    std::string root_, home_, card_;
    HWND window_ = nullptr;
    uint32_t now_ = 0;
    uint32_t lastDown_ = 0;
    bool quit_ = false;
};
