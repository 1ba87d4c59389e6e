// The route engine's work behind its lifecycle calls.
#pragma once

#include <cstdint>

int32_t RCEngine_Initialize(int32_t mode);
int32_t RCEngine_Start();
int32_t RCEngine_Stop();
int32_t RCEngine_Finalize();
