// Search proxy: the search engine's lifecycle.
#pragma once

#include <cstdint>

int SP_Initialize(int32_t mode);
int SP_Start(void);
int SP_Stop(void);          // stops the search engine at service stop
int SP_UnInitialize(void);
