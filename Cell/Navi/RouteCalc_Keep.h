// The driver's course as it stood before a point was committed for a new route
// calculation. Committing the point replaces the course (and stops guidance on it),
// so a calculation that is refused, fails or times out puts the kept one back.
#pragma once

// Takes a copy of the committed route points and whether guidance ran on them.
void RouteCalc_KeepCourse();
// Before a new point is committed for a calculation: the course kept, and the commit set to
// start at the vehicle while guiding (else at the course's start).
void RouteCalc_KeepCourseForNewPoint();
// The kept course was being guided: leaving the new calculation puts it back.
bool RouteCalc_KeptCourseGuided();
bool RouteCalc_HasKeptCourse();
void RouteCalc_DropKeptCourse();
// Commits the kept points again and, when guidance ran on a course, calculates it anew
// (the navigation base's in-place result then starts guidance again). False when
// nothing was kept.
bool RouteCalc_PutKeptCourseBack();
