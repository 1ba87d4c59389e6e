// Input handlers: touch and key messages of the main window become the
// interface's 16-bit input codes, handed on through UIFW_HDKeyEvent.
#pragma once

#include <cstdint>
#include <deque>

#include "platform/wince/wince.h"

enum {
    KEYINPUT_TOUCH_DOWN = 0x2801,
    KEYINPUT_TOUCH_MOVE = 0x2C01,
    KEYINPUT_TOUCH_UP = 0xA801,
    KEYINPUT_CLOSE = 0x9201,
    KEYINPUT_SEQUENCE1 = 0x1609,
    KEYINPUT_SEQUENCE2 = 0x160E,
    KEYINPUT_KEY_UP = 0x8000,
};

// Key characters of the hidden sequences, oldest first, at most 7.
struct KeyHistory {
    std::deque<char> keys;
    uint32_t stamp = 0;   // tick of the last M or S press
    bool used = false;
};

void KeyInput_PostKey(uint32_t code, uint32_t ignored, LPARAM point);
// `downTime` is when the pen went down (VKL_Fenrik_GetTickCount's clock): a busy
// program handles two touches late and together, yet they came far apart.
void KeyInput_OnTouchDown(LPARAM point, uint32_t downTime);
void KeyInput_OnTouchUp(LPARAM point);
void KeyInput_OnTouchMove(HWND window, WPARAM buttons, LPARAM point);
void KeyInput_OnRightButtonDown(LPARAM point);
void KeyInput_OnRightButtonUp(LPARAM point);
void KeyInput_OnClose();
void KeyInput_OnKeyDown(uint32_t virtualKey);
void KeyInput_OnKeyUp(uint32_t virtualKey);
void KeyInput_OnHotKey(uint32_t modifiers, uint32_t virtualKey);

KeyHistory& KeyInput_History1();
KeyHistory& KeyInput_History2();
void KeyInput_RecordSequence1(char key);
void KeyInput_RecordSequence2(char key);
bool KeyInput_MatchSequence1();
bool KeyInput_MatchSequence2();

// Reads the two sequences from "navi.ini" ("COMMON"/"HIDDEN_SEQUENCE_1" and
// "HIDDEN_SEQUENCE_2", seven characters M or S; empty disables one). Read on
// first use when not called.
void KeyInput_LoadSequences();
