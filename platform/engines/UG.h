// Guidance engine.
#pragma once

#include <cstdint>

int32_t UG_Initialize(int32_t mode);
int32_t UG_Start();
int32_t UG_Stop();
int32_t UG_Finalize();
