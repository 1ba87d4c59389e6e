// What the search service reads from the guidance side, set by the tests: the area code of
// the vehicle position (guidance information) and the guided course (guidance state store).
#pragma once
#include <cstdint>

extern uint32_t g_carArea;
extern int g_carAreaResult;      // what the read answers (0 success)
extern int32_t g_guidedCourse;   // -1: no course is guided
