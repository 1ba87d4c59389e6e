/*
 * Passes each lifecycle step on to the modules of four groups and keeps no state of its own. The
 * system director drives the steps: Initialize, Start, Stop, Finalize. Within a group the members
 * are taken in the same order in all four steps, so stops and teardowns do not run in reverse. A
 * returned 0 therefore says that the members were called, not that they succeeded.
 */
#include "Source/Proxy/SF_ModuleGroup.h"

#include "Source/SysProxy/SysSetting.h"
#include "Source/TGProxy/MMProxy/DSProxy.h"
#include "Source/TGProxy/MMProxy/MMSetting.h"
#include "Source/TGProxy/MMProxy/RMProxy.h"
#include "Source/TGProxy/TPProxy/CEProxy.h"
#include "Source/TGProxy/TPProxy/RCProxy.h"
#include "Source/TGProxy/TPProxy/TPData.h"
#include "Source/TGProxy/TPProxy/TravelSetting.h"
#include "Source/TGProxy/UGProxy/GCProxy.h"
#include "Source/TGProxy/UGProxy/GuideSetting.h"
#include "Source/TGProxy/UGProxy/RGProxy.h"
#include "Source/TGProxy/UGProxy/UGData.h"

int SF_MMGroup_Initialize(int32_t mode) {
    // Only the driving simulator takes the mode. SF_SysDirector_Suspend leaves this group alone,
    // which is why SF_SysDirector_Resume does not initialize it again.
    SF_DSProxy_Initialize(mode);
    SF_RMProxy_Initialize();
    SF_MMSetting_Initialize();
    return 0;
}

int SF_MMGroup_Start(void) {
    SF_DSProxy_Start();
    SF_RMProxy_Start();
    SF_MMSetting_Start();
    return 0;
}

int SF_MMGroup_Stop(void) {
    SF_DSProxy_Stop();
    SF_RMProxy_Stop();
    SF_MMSetting_Stop();
    return 0;
}

int SF_MMGroup_Finalize(void) {
    SF_DSProxy_Finalize();
    SF_RMProxy_Finalize();
    SF_MMSetting_Finalize();
    return 0;
}

// The mode is accepted so that the four groups share one signature; nothing here depends on it.
int SF_SysGroup_Initialize(int32_t /*mode*/) {
    SF_SystemSetting_Initialize();
    return 0;
}

int SF_SysGroup_Start(void) {
    // Started right after the proxy thread and before the other groups; in a full stop it is the
    // last one stopped.
    SF_SystemSetting_Start();
    return 0;
}

int SF_SysGroup_Stop(void) {
    SF_SystemSetting_Stop();
    return 0;
}

int SF_SysGroup_Finalize(void) {
    SF_SystemSetting_Finalize();
    return 0;
}

int SF_UGGroup_Initialize(int32_t mode) {
    // The mode goes to guidance control alone; the other three members start without it.
    SF_GCProxy_Initialize(mode);
    SF_RGProxy_Initialize();
    SF_GuideSetting_Initialize();
    SF_UGData_Initialize();
    return 0;
}

int SF_UGGroup_Start(void) {
    SF_GCProxy_Start();
    SF_RGProxy_Start();
    SF_GuideSetting_Start();
    SF_UGData_Start();
    return 0;
}

int SF_UGGroup_Stop(void) {
    SF_GCProxy_Stop();
    SF_RGProxy_Stop();
    SF_GuideSetting_Stop();
    SF_UGData_Stop();
    return 0;
}

int SF_UGGroup_Finalize(void) {
    SF_GCProxy_Finalize();
    SF_RGProxy_Finalize();
    SF_GuideSetting_Finalize();
    SF_UGData_Finalize();
    return 0;
}

int SF_TPGroup_Initialize(int32_t /*mode*/) {
    SF_RCProxy_Initialize();
    SF_CEProxy_Initialize();
    SF_TPData_Initialize();
    SF_TravelSetting_Initialize();
    return 0;
}

int SF_TPGroup_Start(void) {
    SF_RCProxy_Start();
    SF_CEProxy_Start();
    SF_TPData_Start();
    SF_TravelSetting_Start();
    return 0;
}

int SF_TPGroup_Stop(void) {
    SF_RCProxy_Stop();
    SF_CEProxy_Stop();
    SF_TPData_Stop();
    SF_TravelSetting_Stop();
    return 0;
}

int SF_TPGroup_Finalize(void) {
    SF_RCProxy_Finalize();
    SF_CEProxy_Finalize();
    SF_TPData_Finalize();
    SF_TravelSetting_Finalize();
    return 0;
}
