#include "Source/TGProxy/UGProxy/GCProxy.h"

#include "Source/TGProxy/UGProxy/UGData.h"
#include "platform/engines/UG.h"

int SF_GCProxy_Initialize(int32_t mode) {
    UG_Initialize(mode);
    return 0;
}

int SF_GCProxy_Start(void) {
    UG_Start();
    return 0;
}

int SF_GCProxy_Stop(void) {
    UG_Stop();
    return 0;
}

int SF_GCProxy_Finalize(void) {
    UG_Finalize();
    return 0;
}

int GCP_StopGuide(CourseID /*course*/) {
    UGD_PutGuideStatus(0);
    return 0;
}
