// What another program may ask of the screen ("navi-send cell", "navi-send
// controls"): the top screen, and the visible controls in the order a tap
// reaches them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

int32_t ScreenQuery_TopCell();   // -1 when no screen is open
// One line per visible control of the shown forms, top-most first:
// ID TYPE X Y W H STATE "TEXT" (ID as 0x%08X, TEXT in UTF-8).
std::string ScreenQuery_Controls();
// A GBK text of the interface in UTF-8.
std::string ScreenQuery_Utf8(const std::string& gbk);
// The window station's query handler.
size_t ScreenQuery_Answer(uint32_t query, char* answer, size_t max);
