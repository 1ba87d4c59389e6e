// Route-calculation engine.
#pragma once

#include <cstdint>

int32_t RC_Initialize(int32_t mode);
int32_t RC_Start();
int32_t RC_Stop();
int32_t RC_Finalize();
