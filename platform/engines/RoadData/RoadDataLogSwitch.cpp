// The data-log switches (kept apart from the log itself so that a caller may bring its own).
#include "platform/engines/RoadData/RoadDataCourse.h"

int32_t RoadDataService_StartDataLog(uint32_t a, uint32_t b, uint32_t c, uint32_t d) { return rds::LogStart(a, b, c, d); }
int32_t RoadDataService_DataLogOn(uint32_t, uint32_t, uint32_t, uint32_t) { return rds::LogSwitch(true); }
int32_t RoadDataService_DataLogOff(uint32_t, uint32_t, uint32_t, uint32_t) { return rds::LogSwitch(false); }
