// Destination-edit store.
#pragma once

int SF_CEProxy_Initialize(void);
int SF_CEProxy_Start(void);
int SF_CEProxy_Stop(void);
int SF_CEProxy_Finalize(void);
