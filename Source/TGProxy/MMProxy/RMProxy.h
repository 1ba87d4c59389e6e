// Map-matching proxy: the map-matching engine's notifications and match state.
#pragma once

int SF_RMProxy_Initialize(void);
int SF_RMProxy_Start(void);
int SF_RMProxy_Stop(void);
int SF_RMProxy_Finalize(void);
