// Route-calculation proxy: the service layer's door to the route engine and to the
// courses of the engine database.
#pragma once

#include <cstdint>

#include "platform/edbs/EDBS_Records.h"

// Lifecycle of the travel-planning group.
int SF_RCProxy_Initialize(void);
int SF_RCProxy_Start(void);
int SF_RCProxy_Stop(void);
int SF_RCProxy_Finalize(void);

// Creates a course in the engine database; 0 with its id, or -1.
int RCP_CreateCourseID(CourseID* id);
// Deletes the course and sets *id to -1. When the database could not delete a
// course it may still hold, *id keeps it (not lost track of) and the result is -1.
int RCP_DeleteCourseID(CourseID* id);
