// Screens driven from outside: a main window on the shell's window procedure (so taps,
// presses and keys take the real input path), the framework, the compiled skin of the build,
// the engine database on a private card, and a virtual clock that advances in 100 ms ticks.
// The screen tests use it through their fixture ScreenHarness, the screen benchmarks as it
// is; it needs no test framework.
//
//   ScreenSession s;
//   if (s.Start() && s.OpenCell(59) && s.Tap(0x23000001)) ... s.TopCell() ...
//   s.Stop();
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Cell/Cell.h"
#include "Cell/CellFactory.h"
#include "platform/wince/wince.h"

class UIComponent;

class ScreenSession {
public:
    typedef Cell* (*Maker)();

    virtual ~ScreenSession() = default;
    // The program folder, card, window and skin ready; false when something could not be
    // made (said through Fail). Stop undoes what Start did, also after a failed Start.
    bool Start();
    void Stop();
    // What went wrong (`fatal`: the session cannot go on): Failed holds from then on, and
    // Report tells it.
    void Fail(const std::string& what, bool fatal);
    bool Failed() const { return failed_; }

    // Closes every screen on the stack, the session's and those the program opened, and hides
    // their forms.
    void CloseScreens();
    // Cleared before Start by a session whose boot starts the engine database.
    bool startDatabase_ = true;

    // Screens. A class of its own may stand in for the screen of an id.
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
    bool Capture(const std::string& pngPath);

    const std::string& Home() const { return home_; }
    const std::string& Card() const { return card_; }
    // Debug lines written since the start.
    const std::vector<std::string>& Lines() const;
    bool SawLine(const std::string& part) const;

protected:
    // Written to the error output here; a test fixture makes it a failure of the test.
    virtual void Report(const std::string& what, bool fatal);

private:
    class Factory;
    bool failed_ = false;
    friend class Factory;
    std::map<int32_t, Maker> makers_;
    std::string root_, home_, card_;
    HWND window_ = nullptr;
    uint32_t now_ = 0;
    uint32_t lastDown_ = 0;
    bool quit_ = false;
};
