// The area code of the vehicle position that the search interface reads from the guidance
// information, set by the tests.
#pragma once
#include <cstdint>

extern uint32_t g_carArea;
extern int g_carAreaResult;   // what the read answers (0 success)
