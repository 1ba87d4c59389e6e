// Temporary program folder, storage card and window station for one test process.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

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

// ---- the built program, started as a black box ----

// Starts `program` with its standard error (and output) appended to `log`; `env`
// entries "NAME=value" replace those of this process. -1 when it cannot start.
pid_t ShellTestSpawn(const std::string& program, const std::vector<std::string>& args, const std::string& log,
                     const std::vector<std::string>& env = {});
// Waits for the condition until the deadline, checking every few milliseconds.
bool ShellTestWaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit);
// Exit code of the process (128 + signal when killed), or -1 when it did not end in
// time (it is killed then).
int ShellTestWaitExit(pid_t pid, std::chrono::milliseconds limit);
std::string ShellTestReadFile(const std::string& path);
