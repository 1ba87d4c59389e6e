// Temporary program folder, storage card and window station for one test process.
#pragma once

#include <string>

#include "platform/wince/wince.h"

struct ShellTestEnv {
    std::string base, home, card, station;
};

// Created on first use (before any platform call of the test) and removed at exit.
const ShellTestEnv& ShellTestDirs();

// A fresh top-level window of the test class whose procedure is the shell's;
// it becomes the main window (word 0).
HWND ShellTestWindow();

// Writes `text` into a file of the program folder.
void ShellTestWriteHome(const char* name, const char* text);

// Lines of the error report on the card.
int ShellTestReportLines(const char* containing);
