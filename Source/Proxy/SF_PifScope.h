// Pieces shared by the service layer's interface files: the trace markers around
// one interface operation, "C_SF_COMMON" held for one scope, and the course reads
// and display steps that the route-plan and guidance operations all take.
#pragma once

#include <cstdint>

#include "Source/Library/SF_Assert.h"
#include "Source/Library/SF_Save.h"
#include "Source/Proxy/SF_Common.h"
#include "Source/Proxy/SF_ProxyThread.h"
#include "Source/Proxy/TravelPlan.h"
#include "Source/Proxy/TravelPlan_Pending.h"
#include "Source/TGProxy/TPProxy/RCProxy.h"
#include "platform/vkl/VKL.h"

class SF_PifTrace {
public:
    SF_PifTrace(uint32_t base, uint32_t number) : m_number(base + number) { SF_TraceIn(m_number); }
    ~SF_PifTrace() { SF_TraceOut(m_number); }
    SF_PifTrace(const SF_PifTrace&) = delete;
    SF_PifTrace& operator=(const SF_PifTrace&) = delete;

private:
    uint32_t m_number;
};

class SF_CommonScope {
public:
    SF_CommonScope() { SF_Common_Lock(); }
    ~SF_CommonScope() { SF_Common_Unlock(); }
    SF_CommonScope(const SF_CommonScope&) = delete;
    SF_CommonScope& operator=(const SF_CommonScope&) = delete;
};

inline CourseID SF_PIF_CurrentCourse() {
    CourseID course = EDBA_INVALID_COURSEID;
    RCP_GetCourseID(&course);
    return course;
}

inline CourseID SF_PIF_TemporaryCourse() {
    CourseID course = EDBA_INVALID_COURSEID;
    RCP_GetCourseIDTemp(&course);
    return course;
}

// Shows one course on the map views and records it as the shown course.
inline void SF_PIF_ShowCourse(CourseID course) {
    ISP_VIEW_SetCourse(1, &course);
    SF_SAVE_PutShownCourseID(course);
}

// Calc types 4, 5, 7, 8 and 12: automatic reroute, automatic detour, roundabout, ITS detour.
inline bool SF_PIF_IsAutomaticCalcType(uint32_t type) {
    return type == 4 || type == 5 || type == 7 || type == 8 || type == 12;
}

inline void SF_PIF_FireModelEvent(uint32_t id) { UIFW_fireModelEvent(id, 0, 256); }

// The failure lines of a route-plan operation: the debug line, the assertion lines and
// the error report, at the calling file and line.
inline void SF_PIF_ReportFailure(const char* file, int line, const char* name) {
    VKL_Fenrik_DebugPrintf("[UG]-[SF]: %s() : function failure\n", name);
    SF_AssertFail(file, line);
    VKL_Error_Report_Write_SrcFile(file, line, SF_REPORT_CATEGORY, SF_REPORT_LEVEL,
                                   "[UG]-[SF]: %s() : function failure\n", name);
}

// The shape of every locked route-plan operation: "C_SF_COMMON" over the body, and when
// the body fails the failure lines and the recovery.
template <class Body>
int SF_PIF_RunLocked(const char* file, int line, const char* name, Body body) {
    SF_CommonScope lock;
    const int ret = body();
    if (ret != 0) {
        SF_PIF_ReportFailure(file, line, name);
        proxy_TP_RecoverFromFailure();
    }
    return ret;
}
