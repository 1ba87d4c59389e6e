#include "Lib/UILib_Status.h"

UILib_Status& UILib_Status::Instance() {
    static UILib_Status status;
    return status;
}
