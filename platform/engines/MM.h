// Map-matching engine with the driving simulator.
#pragma once

#include <cstdint>

int32_t MM_Initialize(int32_t mode);   // -1 when refused
int32_t MM_Start();
int32_t MM_Stop();
int32_t MM_Finalize();

int32_t MM_DS_Stop();   // stop the simulated drive; -1 when refused

// Tests: make MM_DS_Stop refuse (1) or work again (0).
void MM_Test_FailDSStop(int32_t fail);
