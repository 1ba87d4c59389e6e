// A new route calculation, from the point the driver chose to its screen: the course as it
// stood before is kept (committing the new point replaces it and stops guidance on it), so
// that a calculation that is refused, fails, times out or is cancelled puts it back; and the
// commit's start (the UI status's commit mode) is set here, for every screen that commits a
// course.
#pragma once

#include <cstdint>
#include <functional>

class CellNavi;
struct UIPointRec;

// Where the next commit of the course takes the start from.
enum RouteStart : int32_t {
    ROUTE_START_NONE = 0,      // no calculation is being prepared
    ROUTE_START_KEPT = 1,      // the course's own start stands
    ROUTE_START_VEHICLE = 2,   // the vehicle's position
    ROUTE_START_DEMO = 3,      // a demonstration drive's own start
    ROUTE_START_UNDER_WAY = -1 // the vehicle's while guiding (a route rebuilt under way starts
                               // where the car is), else the course's own
};
void RouteCalc_StartFrom(RouteStart start);

// The one way a new point becomes the course and is calculated: the course kept, the start set,
// `commit` puts the point in (1 committed, 0 start and destination too close, -1 no course made),
// the multi-route calculation started and its screen pushed. Too close: the kept course stands
// and the screen says so (text 28); no course or no calculation: the kept course is put back
// and the screen says the calculation failed (text 106). 0 when the calculation screen was pushed.
int RouteCalc_Calculate(CellNavi* screen, RouteStart start, const std::function<int()>& commit);
// The point made the destination.
int RouteCalc_RouteTo(CellNavi* screen, const UIPointRec& point, RouteStart start = ROUTE_START_UNDER_WAY);
// A place of a list or a page made the destination: flags 2 (6 from the car parks), the place
// kinds' flag added; the road position where the place meets the road.
int RouteCalc_RouteToPlace(CellNavi* screen, const char* name, const char* address, uint16_t kind, int32_t x,
                           int32_t y, int32_t roadX, int32_t roadY, int32_t flags);

// Takes a copy of the committed route points and whether guidance ran on them.
void RouteCalc_KeepCourse();
// The kept course was being guided: leaving the new calculation puts it back.
bool RouteCalc_KeptCourseGuided();
bool RouteCalc_HasKeptCourse();
void RouteCalc_DropKeptCourse();
// Commits the kept points again and, when guidance ran on them, calculates the course anew from
// where the vehicle is now (the navigation base's in-place result then starts guidance again).
// False when nothing was kept.
bool RouteCalc_PutKeptCourseBack();
// Cancel of a new calculation: a course guided before is guided on from the vehicle; with nothing
// guided the course planned stays as it is.
void RouteCalc_CancelNewCourse();
// The calculation screen is gone: nothing is kept and no commit start is pending.
void RouteCalc_End();
