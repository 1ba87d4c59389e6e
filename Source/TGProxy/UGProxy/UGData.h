// Guidance state store.
#pragma once

#include <cstdint>

int SF_UGData_Initialize(void);
int SF_UGData_Start(void);
int SF_UGData_Stop(void);
int SF_UGData_Finalize(void);

// Guide status: 1 while guidance runs, else 0.
int UGD_PutGuideStatus(uint32_t status);
uint32_t UGD_GetGuideStatus(void);
