// Course backup: the current course's points kept in the engine database so that
// the route survives a power cycle, plus the persisted route-active flag, the course
// saved while the simulator runs and the course last shown on the map views.
#pragma once

#include <cstdint>

#include "platform/edbs/EDBS_Records.h"

// Restores the backed-up course as the current course; 0 or -1.
int SF_SAVE_Initialize(void);
// Clears the copy in memory; the stored backup and flag stay.
int SF_SAVE_Finalize(void);

int SF_SAVE_PutCourseID(CourseID id);
int SF_SAVE_GetCourseID(CourseID* id);
int SF_SAVE_PutShownCourseID(CourseID id);
int SF_SAVE_GetShownCourseID(CourseID* id);
int SF_SAVE_IsRouteActive(uint32_t* active);
int SF_SAVE_SetRouteActive(uint32_t active);
int SF_SAVE_CopyBackup(CoursePointList* out);
int SF_SAVE_SaveCourse(CourseID id);
// Rebuilds the current course from the backup; -1 and nothing changed when no
// valid backup is held.
int SF_SAVE_RestoreCourse(void);

// Same points: the compared fields of all six points are equal.
int sf_save_IsSamePoints(const CoursePointList* a, const CoursePointList* b);
