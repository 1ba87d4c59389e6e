#include "Source/TGProxy/TPProxy/RCProxy.h"

#include "Source/Library/SF_Assert.h"
#include "platform/edbs/EDBS.h"
#include "platform/vkl/VKL.h"

namespace {
const uint32_t kRcpErrorCategory = 0x10510200;
}

int SF_RCProxy_Initialize(void) { return 0; }
int SF_RCProxy_Start(void) { return 0; }
int SF_RCProxy_Stop(void) { return 0; }
int SF_RCProxy_Finalize(void) { return 0; }

int RCP_CreateCourseID(CourseID* id) {
    if (!id) {
        SF_ASSERT_FAIL();
        return -1;
    }
    CourseID created = EDBA_INVALID_COURSEID;
    if (EDBS_CreateCourse(&created) != EDBS_OK) {
        SF_ASSERT_FAIL();
        VKL_Error_Report_Write_SrcFile(__FILE__, __LINE__, kRcpErrorCategory, 4,
                                       "[SF]-[RCP]: create couresid failure !! \n");
        return -1;
    }
    *id = created;
    VKL_Fenrik_DebugPrintf("[UG]-[SF]-创建Course[%d]\n", created);
    return 0;
}

int RCP_DeleteCourseID(CourseID* id) {
    if (!id) {
        SF_ASSERT_FAIL();
        return -1;
    }
    const CourseID course = *id;
    VKL_Fenrik_DebugPrintf("[UG]-[SF]RCP_DeleteCourseID() CourseID[%d]\n", course);
    int ret = EDBS_DeleteCourse(course);
    if (ret != EDBS_OK) {
        SF_ASSERT_FAIL();
        VKL_Fenrik_DebugPrintf("[UG]-[SF]-删除Course[%d]失败iRet[%d]\n", course, ret);
        VKL_Error_Report_Write_SrcFile(__FILE__, __LINE__, kRcpErrorCategory, 2,
                                       "[SF]-[RCP]: pstCourseID[%d] iRet[%d] !! \n", course, ret);
        // A refused argument (-1, a course no longer stored) leaves nothing behind;
        // after a storage failure the course may still be stored and stays named,
        // or it would leak in the database.
        if (ret != EDBS_ERR_PARAM) return -1;
    }
    VKL_Fenrik_DebugPrintf("[UG]-[SF]-删除Course[%d]\n", course);
    *id = EDBA_INVALID_COURSEID;
    return ret == EDBS_OK ? 0 : -1;
}
