// Route-guidance proxy: guidance information from the guidance engine.
#pragma once

int SF_RGProxy_Initialize(void);
int SF_RGProxy_Start(void);
int SF_RGProxy_Stop(void);
int SF_RGProxy_Finalize(void);
